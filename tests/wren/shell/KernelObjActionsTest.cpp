// CKernelObj's central action handler on the simulated board: which code
// (with its kind, parameter and the state of the unit) reaches which step of
// ViewCenter, which actions it queues, what it sends to the micom, the audio
// processor and the display, and which layers it opens and closes.
#include "Source/models/PlayMark.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/shell/MainWndCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/OkPopup.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/car/Display.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"
#include "tests/wren/shell/ViewSteps.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace modeltest;

// CKernelObj with ViewCenter's activity and save steps logged instead of run.
class ActionsKernelObj : public CKernelObj {
public:
    // The log belongs to the fixture and must outlive this object; SetActivity and SaveLastStatus
    // append to it, and Steps() reads it after the screen steps.
    explicit ActionsKernelObj(Log* log) : log(log) {}
    // Overrides ViewCenter's activity step so it only records "SetActivity activity where fid" and
    // reports 1, so no real activity change runs; the table's "SetActivity 1 1 3101" is such a
    // line.
    int SetActivity(int activity, int where, ViewId fid) override
    {
        log->push_back(Say("SetActivity ", activity) + Say(" ", where) + Say(" ", fid));
        return 1;
    }
    // Records the save step as "SaveLastStatus when" instead of writing anything, so cases can
    // check which moment the handler asked to save.
    void SaveLastStatus(int when) override { log->push_back(Say("SaveLastStatus ", when)); }
    // These setters write the protected screen and power fields directly, so a case can set up a
    // state without going through the actions that normally set it.
    void SetMode(ViewMode mode) { m_screen.nMode = mode; }
    // A shown map stores FID_NAVI as the navigation view and a hidden one stores 0, which is what
    // the handler's "over the map" cases tell apart.
    void SetNaviShown(bool shown) { m_screen.fidNavi = shown ? FID_NAVI : 0; }
    void SetActivityWord(int activity) { m_screen.nActivity = activity; }
    void SetCamera(int fid) { m_power.fidCamera = AsViewId(fid); }
    // Resets the flag a back under the rear camera sets, so each loop case in the camera test
    // starts with it false.
    void ClearBackToMenu() { m_screen.bBackToMenu = FALSE; }
    void SetPermanent(ViewId fid) { m_screen.fidPermanent = fid; }

    Log* log;
};

// A page, or a layer, with children the handler looks for.
class Page : public IxView {
public:
    // Sets the id field directly, so the frame and the handler find the page by the number given.
    explicit Page(int id) { m_nId = id; }
    // Adds a child with the given id and flags (second flag argument 0) to the page; the child is
    // handed to AddChild and nothing here deletes it.
    void Child(int id, DWORD flags)
    {
        auto* child = new IxView;
        child->SetId(id);
        child->SetFlags(flags, 0);
        AddChild(child);
    }
};

class KernelObjActionsTest : public ModelFixture {
protected:
    // Installs the simulated micom, audio processor, connection status and display before opening
    // the unit's devices, then hooks the kernel object into the frame and attaches it inside a
    // busy scope.
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        display = sim::CDisplay::Install();
        GetUnitLink().OpenDevices();
        core = new ActionsKernelObj(&log);
        frame->SetHook(core);
        {
            IxBusyScope busy(frame);
            core->OnEvent(IXEV_ATTACHED, 0);
        }
        Pump();
        // Mode, activity word and volume are set after the attach; the volume cases' expected
        // values (26 up, 24 down) follow from the volume set here.
        core->SetMode(ViewMode::Run);
        core->SetActivityWord(1);
        core->GetCenter().SetVolume(5000);
        // Draining the queue and clearing the log here leaves each test seeing only the actions
        // and steps its own calls cause.
        Queued();
        log.clear();
        // The capture starts last, so Steps() never returns screen steps written during setup.
        output = std::make_unique<platform::DebugCapture>();
    }
    // Teardown runs roughly in reverse of setup: the capture goes first, the layers and active
    // page are cleared before the page is deleted, the hook is removed before the object is
    // detached and deleted, and the devices close before the simulators are uninstalled.
    void TearDown() override
    {
        output.reset();
        frame->PopAllLayers();
        frame->SetActivePage(nullptr, 0, 0);
        delete page;
        frame->SetHook(nullptr);
        core->OnEvent(IXEV_DETACHED, 0);
        delete core;
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CDisplay::Uninstall();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // The top page (view 0: none), with a child shown or hidden.
    Page* Show(int view)
    {
        // The old page is taken off the frame before it is deleted, so the frame never holds a
        // deleted page; view 0 leaves no active page and returns nullptr.
        frame->SetActivePage(nullptr, 0, 0);
        delete page;
        page = nullptr;
        if (view == 0)
            return nullptr;
        page = new Page(view);
        frame->AddPage(page);
        frame->SetActivePage(page, 0, 0);
        return page;
    }
    void PushLayer(int id)
    {
        // Each layer is a Page sized to the full 800 by 480 screen and pushed as a screen layer;
        // tests remove it with PopLayer or the fixture's PopAllLayers.
        auto* layer = new Page(id);
        layer->SetRectNow(RECT{0, 0, 800, 480});
        frame->PushLayer(layer, nullptr, IXLAYER_SCREEN);
    }
    // Called as the kernel calls a listener, outside a message handler: what
    // it queues waits on the queue.
    int Invoke(int code, int kind, LPARAM param) { return core->ActionIsInvoked(code, kind, param); }
    // The view center's screen steps since the last call (read from the
    // unit's output), then the steps the kernel object logged.
    Log Steps()
    {
        // The captured output is parsed into step lines first, then the kernel object's logged
        // lines are appended, so screen steps always come before SetActivity and SaveLastStatus
        // lines in the result.
        Log steps = viewsteps::ViewSteps(output->Take());
        for (const std::string& step : Take(log))
            steps.push_back(step);
        return steps;
    }
    // What is waiting on the kernel's action queue, as "code kind value",
    // taken off it.
    Log Queued()
    {
        // Pops until the queue is empty, so each call also clears what it reports.
        Log out;
        IxRingEntry entry{};
        while (kernel->GetQueue()->Pop(&entry))
            out.push_back(N(entry.dwAction & 0xFFFF) + " " + N(entry.dwAction >> 16) + " " + N(entry.lValue));
        return out;
    }

    // Each simulator is the shared pointer returned by Install; the matching Uninstall runs in
    // TearDown.
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CDisplay> display;
    // Created in SetUp and deleted in TearDown after it has been detached.
    ActionsKernelObj* core = nullptr;
    // Owned by the fixture: Show replaces and deletes it, TearDown deletes the last one.
    Page* page = nullptr;
    Log log;
    std::unique_ptr<platform::DebugCapture> output;
};

// The unit's state a case starts from.
struct State {
    // Each field defaults to off or 0, so a row's designated initializers name only what differs
    // from that plain start.
    int top = 0;        // the top page
    int element = 0;    // a child of the top page, shown
    bool navi = false;  // the navigation map is on screen
    bool voice = false; // voice recognition runs
    bool disc = false;  // a disc is in the tilt's slot
};

// One row of the table: the code, kind and parameter passed to the handler, the state set up
// first, and the exact step and queue logs expected, so order matters and an empty log means
// nothing may happen.
struct ActionCase {
    const char* name;
    int code;
    int kind;
    LPARAM param;
    State state;
    Log steps;  // ViewCenter's steps reached ("exec": a view asked for)
    Log queued; // actions left on the queue
};

// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActionTable : public KernelObjActionsTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTable, CodeReachesItsStepsAndQueuesItsActions)
{
    const ActionCase& c = GetParam();
    // The element is added only when a top page exists; a row with an element but top 0 gets no
    // child.
    if (Page* top = Show(c.state.top); top && c.state.element)
        top->Child(c.state.element, 0);
    core->SetNaviShown(c.state.navi);
    CUnitStateWriter::Set(UnitState::VoiceActive, c.state.voice);
    // The disc is set only when the row asks for it; otherwise the board's own disc state stays.
    if (c.state.disc)
        connection->SetDisc(BoardDiscValue::Inserted);
    // Every case starts with FID_AM as the permanent view, so a FID_NONE after the call shows the
    // handler cleared it and the row expects "permanent cleared".
    core->SetPermanent(FID_AM);
    Pump();
    // Called once and thrown away so the steps from setting up the state are not counted with the
    // invocation's.
    Steps();
    // The handler's return value is not checked here; only its steps and queued actions are.
    Invoke(c.code, c.kind, c.param);
    Log steps = Steps();
    if (core->Screen().fidPermanent == FID_NONE)
        steps.push_back("permanent cleared");
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(Queued(), c.queued);
}

// A short name for the default kind, so the rows stay readable.
constexpr int C = AEV_DEFAULT;

// Rows for screen keys and views. The two DvdSettings rows differ only in the disc: without one
// the settings view runs, with one no step runs and a single action is queued instead.
const ActionCase kScreenKeys[] = {
    {"DvdSubScreenIsTheDvdScreen", 5345, C, 0, {}, {"exec 5341", "permanent cleared"}, {}},
    {"SourceKeyRunsTheSourceSwitch", FID_FM, C, 0, {}, {"exec 5202", "permanent cleared"}, {}},
    {"FrontCameraRunsTheSourceSwitch", FID_FRONTCAMERA, C, 0, {}, {"exec 10058", "permanent cleared"}, {}},
    {"DualZoneRunsTheSourceSwitch", FID_DUALZONE, C, 0, {}, {"exec 10410", "permanent cleared"}, {}},
    {"SettingsPageRuns", FID_SET_DISPLAY, C, 0, {}, {"exec 10041"}, {}},
    {"ScreenSaverRuns", FID_PICTURESAVER, C, 0, {}, {"exec 10043"}, {}},
    {"EngineeringModeRuns", FID_ENGINEERING, C, 0, {}, {"exec 10056"}, {}},
    {"DvdSettingsRunWithoutDisc", FID_SET_DVD, C, 0, {}, {"exec 10046"}, {}},
    {"DvdSettingsRefusedWithDisc", FID_SET_DVD, C, 0, {.disc = true}, {}, {"10069 4096 0"}},
    {"MenuKeyOpensTheMenu", FID_EXT_MODEBUTTON, C, 0, {.top = FID_FM}, {"exec 3101"}, {}},
    {"MenuKeyOverTheMapIsAv", FID_EXT_MODEBUTTON, C, 0, {.navi = true}, {"SetActivity 1 1 3101"}, {}},
    {"MenuKeyWaitsForTheCallPopup", FID_EXT_MODEBUTTON, C, 0, {.top = FID_FM, .element = ACMD_BTCALLPOPUP}, {}, {}},
    {"GateKeyOnTheMenuGoesBack", FID_EXT_GATEKEY, C, 0, {.top = FID_GATE}, {"back 4 3101", "SaveLastStatus 1"}, {}},
    {"GateKeyOpensTheMenu", FID_EXT_GATEKEY, C, 0, {.top = FID_FM, .element = ACMD_BTCALLPOPUP}, {"exec 3101"}, {}},
    {"GateKeyOverTheMapIsAv", FID_EXT_GATEKEY, C, 0, {.navi = true}, {"SetActivity 1 1 3101"}, {}},
    {"NaviMenuButtonIsAv", FID_EXT_3DMENU, C, 0, {}, {"SetActivity 1 1 3101"}, {}},
    {"BackKeyQueuesBack", FID_EXT_BACKKEY, C, 0, {}, {}, {"201 4096 0"}},
    {"BackGoesToTheBase", IXA_BACK, C, FID_FM, {.top = FID_FM}, {"back 4 5202", "SaveLastStatus 1"}, {}},
    {"BackOnTheMenuWithoutCamera", IXA_BACK, C, 0, {.top = FID_GATE}, {"back 4 0", "SaveLastStatus 1"}, {}},
    {"RemoteStopShowsTheVideoControls",
     FID_EXT_REMOTESTOP,
     C,
     0,
     {.top = FID_MOVIE, .element = IXPAGE_C_FIRST},
     {},
     {"3403 4096 0"}},
    {"RemoteStopShowsPageC", FID_EXT_REMOTESTOP, C, 0, {.top = FID_MOVIE}, {}, {"3402 4096 0"}},
    {"RemoteStopOnPhotos", FID_EXT_REMOTESTOP, C, 0, {.top = FID_PHOTO}, {}, {"3402 4096 0"}},
    {"RemoteStopOnPhotosWithAPage",
     FID_EXT_REMOTESTOP,
     C,
     0,
     {.top = FID_PHOTO, .element = IXPAGE_C_FIRST + 1},
     {},
     {}},
    {"RemoteKeyAKeepsItsKind", KEY_SEEKUPHELD, AEV_SHORTPRESS, 0, {}, {}, {"10101 4111 0"}},
    {"RemoteKeyBKeepsItsKind", KEY_SEEKDOWNHELD, AEV_LONGPRESS, 0, {}, {}, {"10102 4113 0"}},
    {"PhoneKeyLong", KEY_PHONEOFFHELD, AEV_LONGPRESS, 0, {}, {}, {"10103 4113 0"}},
    {"PhoneKeyShortEnd", KEY_PHONEOFFHELD, AEV_SHORTEND, 0, {}, {}, {"10103 4112 0"}},
    {"PhoneKeyOtherKind", KEY_PHONEOFFHELD, AEV_SHORTPRESS, 0, {}, {}, {}},
    {"VoiceRandomOnTheIpod", FID_EXT_VOICERANDOM, C, 0, {.top = FID_IPOD}, {}, {"10136 4108 0"}},
    {"VoiceRandomElsewhere", FID_EXT_VOICERANDOM, C, 0, {.top = FID_MUSIC}, {}, {"3765 4096 0"}},
};
// Each test takes its row's name, so names must be unique and usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(ScreenKeys, ActionTable, testing::ValuesIn(kScreenKeys),
                         [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// With the volume from SetUp, the short-press, hold-repeat and long-press rows step it and save
// with 3, while the default-kind rows do nothing at all.
const ActionCase kAudioAndPower[] = {
    {"VolumeUpKeySteps", BTN_VOLUP, AEV_SHORTPRESS, 0, {}, {"SaveLastStatus 3"}, {"8000 102 26"}},
    {"VolumeDownKeyRepeats", BTN_VOLDOWN, AEV_HOLDREPEAT, 0, {}, {"SaveLastStatus 3"}, {"8000 102 24"}},
    {"VolumeKeyPressAlone", BTN_VOLUP, C, 0, {}, {}, {}},
    {"VolumeCommandSteps", ACMD_VOLUMEUP, AEV_LONGPRESS, 0, {}, {"SaveLastStatus 3"}, {"8000 102 26"}},
    {"VolumeCommandPressAlone", ACMD_VOLUMEDOWN, C, 0, {}, {}, {}},
    {"MuteKeyShort", KEY_STEERINGMUTEHELD, AEV_SHORTPRESS, 0, {}, {}, {"400 4096 0"}},
    {"MuteKeyOtherKind", KEY_STEERINGMUTEHELD, C, 0, {}, {}, {}},
    {"BridgeMuteClickIsTheMasterMute", ACMD_BRIDGEMUTE, C, 0, {}, {}, {"8000 106 1"}},
    {"BridgeMuteAttach", ACMD_BRIDGEMUTE, AEV_ATTACH, 0, {}, {}, {"8000 107 0"}},
    {"UserActivityOnASaverGoesBack", FID_OCCUR_USER_EVENT, C, 0, {.top = FID_SPECTRUMSAVER}, {}, {"201 4096 0"}},
    {"UserActivityElsewhere", FID_OCCUR_USER_EVENT, C, 1, {.top = FID_FM}, {}, {}},
    {"NavigationEndKillsTheWait", ACMD_NAVITERMINATED, C, 0, {}, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(AudioAndPower, ActionTable, testing::ValuesIn(kAudioAndPower),
                         [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// The display-off puts the colour-key cover up wherever it comes; on the
// menu the menu is left too (the back the handler queued runs as the cover
// goes up).
TEST_F(KernelObjActionsTest, CoverShowPutsTheCoverUpAndLeavesTheMenuFirst)
{
    // The cover goes up in both cases; only on the menu page does the queued back also reach
    // ViewCenter's back step.
    const struct {
        const char* name;
        int top;
        Log steps;
    } cases[] = {
        {"on the menu", FID_GATE, {"back 4 0", "SaveLastStatus 0"}},
        {"elsewhere", FID_FM, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.top);
        Pump();
        Invoke(ACMD_COVERSHOW, AEV_DEFAULT, 0);
        EXPECT_TRUE(core->Osd().IsColorKeyCoverUp());
        // IsLayerShown returns the shown layer or nullptr, so non-null means the cover layer is on
        // the frame.
        EXPECT_NE(frame->IsLayerShown(FID_COLORKEYCOVER), nullptr);
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(Queued(), Log{});
        // Removing the cover at the end of each case leaves the next one to put it up from
        // scratch.
        core->Osd().RemoveColorKeyCover();
        EXPECT_EQ(frame->IsLayerShown(FID_COLORKEYCOVER), nullptr);
    }
}

// A listener for the voice recognition action records the values sent with it, showing whether the
// back stopped recognition.
TEST_F(KernelObjActionsTest, VoiceRecognitionStopsOnBackAwayFromTheMenu)
{
    struct Recorder : IxElement {
        // Registers in the constructor and unregisters in the destructor, so it hears only what
        // this test invokes.
        Recorder() { IxGetKernel()->AddListener(filter, this); }
        ~Recorder() override { IxGetKernel()->RemoveListener(filter, this); }
        int ActionIsInvoked(int, int, LPARAM value) override
        {
            heard.push_back(value);
            return 0;
        }
        void Draw(IxPaintRecord*) override {}
        // The listener's filter is the action word for FID_EXT_VC_RECOG with kind 0, followed by a
        // 0 entry.
        DWORD filter[2] = {IxActionWord(FID_EXT_VC_RECOG, 0), 0};
        std::vector<LPARAM> heard;
    };
    Recorder recorder;
    CUnitStateWriter::Set(UnitState::VoiceActive, 1);
    Show(FID_FM);
    // With voice active, a back from the FM page sends the recognition action once, with value 0.
    Invoke(IXA_BACK, AEV_DEFAULT, 0);
    EXPECT_EQ(recorder.heard, std::vector<LPARAM>{0});
    Show(FID_GATE);
    // A back on the menu page sends nothing more, so the count stays at 1.
    Invoke(IXA_BACK, AEV_DEFAULT, 0);
    EXPECT_EQ(recorder.heard.size(), 1u);
}

TEST_F(KernelObjActionsTest, BackOnTheMenuUnderTheRearCameraLeavesTheMenuForTheCameraEnd)
{
    // The menu is left for the camera only when the camera is FID_CAMERAREADY and the rear camera
    // device is mounted; an absent device or no camera takes the ordinary back.
    const struct {
        int camera;
        int state;
        bool leaves;
    } cases[]
        = {{FID_CAMERAREADY, IXDS_MOUNTED, true}, {FID_CAMERAREADY, IXDS_ABSENT, false}, {0, IXDS_MOUNTED, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " " << c.state);
        Show(FID_GATE);
        core->SetCamera(c.camera);
        // Sets the rear camera device's state directly in the center's device manager before the
        // back is invoked.
        core->GetCenter().Devices().GetDeviceManager()->FindDevice(DEVNO_REARCAMERA)->nState = c.state;
        Invoke(IXA_BACK, AEV_DEFAULT, 0);
        EXPECT_EQ(core->IsBackToMenu(), c.leaves);
        // Leaving the menu for the camera leaves no active page, while an ordinary back keeps one.
        EXPECT_EQ(frame->GetActivePage() == nullptr, c.leaves);
        EXPECT_EQ(Steps(), (c.leaves ? Log{} : Log{"back 4 0", "SaveLastStatus 0"}));
        // Camera and flag are reset after each case, since the loop shares one fixture.
        core->SetCamera(0);
        core->ClearBackToMenu();
    }
}

// Sends to the micom, the audio processor and the display.
TEST_F(KernelObjActionsTest, MainSourceStateGoesToTheMicomWhenItChanges)
{
    struct Case {
        ViewMode mode;
        int owner;
        std::array<BYTE, 2> state;
        int stored;
    };
    // In Run, FM and AM send {1, 0} and store 1 as the radio source, Music sends {2, 0} and stores
    // 0, and PowerOff or Stopped send {2, 0} even for FM; the last row, AM again in Run after
    // Stopped, shows the value is sent again once it changes back.
    const Case cases[] = {
        {ViewMode::Run, MODELID_FM, {1, 0}, 1},     {ViewMode::Run, MODELID_AM, {1, 0}, 1},
        {ViewMode::Run, MODELID_MUSIC, {2, 0}, 0},  {ViewMode::PowerOff, MODELID_FM, {2, 0}, 0},
        {ViewMode::Stopped, MODELID_FM, {2, 0}, 0}, {ViewMode::Run, MODELID_AM, {1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << ModeNumber(c.mode) << " owner " << c.owner);
        core->SetMode(c.mode);
        // The new owner arrives as the parameter of the center's owner-changed action.
        Invoke(MODELID_CENTER, MCN_OWNERCHANGED, c.owner);
        EXPECT_EQ(micom->State2(), c.state);
        EXPECT_EQ(core->Signals().GetRadioSource(), c.stored);
    }
}

TEST_F(KernelObjActionsTest, SystemEventsSetTheMicomStateAndTheCleanUpWord)
{
    // The cleanup word in block 0 is zeroed first, so the rows can expect 0 until a cleanup sets
    // it.
    BYTE* block = GetBlock0();
    ASSERT_NE(block, nullptr);
    platform::PutRawWord(block + B0_CLEANUP, 0);
    struct Case {
        int code;
        LPARAM param;
        std::array<BYTE, 2> state;
        DWORD cleanUp;
        BOOL prepared;
    };
    // Rows run in order and share the word: prepare with 1 sets the micom state to 255 and marks
    // the unit prepared, cleanup with 1 leaves the word 0, and cleanup with 0 or 2 sets it to 1;
    // prepared stays TRUE throughout.
    const Case cases[] = {
        {ACMD_APPPREPARE, 1, {255, 0}, 0, TRUE},
        {ACMD_APPCLEANUP, 1, {0, 0}, 0, TRUE},
        {ACMD_APPCLEANUP, 0, {0, 0}, 1, TRUE},
        {ACMD_APPCLEANUP, 2, {0, 0}, 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.param);
        // Heard as a subscriber: the others subscribed go on hearing it.
        IxBroadcast(static_cast<WORD>(c.code), AEV_DEFAULT, c.param);
        EXPECT_EQ(micom->State2(), c.state);
        EXPECT_EQ(platform::GetRawWord(block + B0_CLEANUP), c.cleanUp);
        EXPECT_EQ(core->IsPrepared(), c.prepared);
    }
}

TEST_F(KernelObjActionsTest, GuidanceLevelGoesToTheAudioProcessorAsOneByte)
{
    BYTE* block = GetBlock0();
    ASSERT_NE(block, nullptr);
    const struct {
        int word;
        int sent;
    } cases[] = {{7, 7}, {0, 0}, {-1, 3}, {1000, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The level is written to block 0 before each invocation, and the ready action reads it
        // from there.
        platform::PutRawWord(block + B0_GUIDANCE, static_cast<DWORD>(c.word));
        Invoke(FID_EXT_VC_READY, AEV_DEFAULT, 0);
        EXPECT_EQ(audio->Last(AudioIoctl::GuidanceLevel), std::vector<BYTE>{static_cast<BYTE>(c.sent)});
    }
}

TEST_F(KernelObjActionsTest, TailLampSetsTheDisplaysDayMode)
{
    const std::size_t before = display->Calls().size(); // the settings sent at start
    // Parameter 1 turns the tail lamp on, which the display sees as day mode 0.
    Invoke(FID_EXT_TAIL, AEV_DEFAULT, 1);
    EXPECT_EQ(display->DayMode(), 0);
    EXPECT_TRUE(core->Signals().IsTailLampOn());
    Invoke(FID_EXT_TAIL, AEV_DEFAULT, 0);
    EXPECT_EQ(display->DayMode(), 1);
    EXPECT_FALSE(core->Signals().IsTailLampOn());
    const auto calls = display->Calls();
    // The two changes make four display calls; the third is the day mode of the second change,
    // sent as the four bytes 1, 0, 0, 0.
    ASSERT_EQ(calls.size(), before + 4);
    EXPECT_EQ(calls[before + 2].code, static_cast<int>(DisplayEscape::DayMode));
    EXPECT_EQ(calls[before + 2].input, (std::vector<unsigned char>{1, 0, 0, 0}));
    // Each change sends the stored level for day or night after it.
    for (int at : {1, 3}) {
        EXPECT_EQ(calls[before + at].code, static_cast<int>(DisplayEscape::Brightness));
        // The brightness after the lamp goes on is the stored contrast for 1, and after it goes
        // off the one for 0; it is sent as one byte followed by three zeros.
        const int expected = SettingGetContrastValue(at == 1 ? 1 : 0);
        EXPECT_EQ(calls[before + at].input,
                  (std::vector<unsigned char>{static_cast<unsigned char>(expected), 0, 0, 0}));
    }
}

// The popup's end resets the unit through the micom. The song that had just
// started did not end the unit: the unit starting anew plays it again.
TEST_F(KernelObjActionsTest, CardRemovalPopupsEndResetsTheMicom)
{
    const WCHAR song[] = u"\\Storage Card2\\Music\\one.mp3";
    // The data directory under the unit's root is created before the mark is started, and Forget
    // clears any mark left over.
    std::filesystem::create_directories(std::filesystem::path(unit.Root()) / "NAND" / "DATA");
    CPlayMark::Forget();
    ASSERT_TRUE(CPlayMark::Start(song));
    ASSERT_TRUE(CPlayMark::IsMarked());
    PushLayer(FID_NAVI_DETACH_POPUP);
    // The default kind leaves the popup shown and does not reset the micom; only the complete kind
    // below does.
    Invoke(FID_NAVI_DETACH_POPUP, AEV_DEFAULT, 0);
    EXPECT_TRUE(micom->Resets().empty());
    EXPECT_TRUE(frame->IsLayerShown(FID_NAVI_DETACH_POPUP));
    Invoke(FID_NAVI_DETACH_POPUP, AEV_COMPLETE, 0);
    // One reset is sent, with value 0; the Pump after it lets the popup's removal run.
    EXPECT_EQ(micom->Resets(), std::vector<DWORD>{0});
    Pump();
    EXPECT_FALSE(frame->IsLayerShown(FID_NAVI_DETACH_POPUP));
    EXPECT_FALSE(CPlayMark::IsMarked());
    CPlayMark::Forget();
    // Start succeeding again shows the mark was cleared, not kept as a song that ended the unit;
    // Played and Forget then clear it for other tests.
    EXPECT_TRUE(CPlayMark::Start(song)) << "the song is skipped as if it had ended the unit";
    CPlayMark::Played();
    CPlayMark::Forget();
}

TEST_F(KernelObjActionsTest, AliveActionGoesToTheMicomAtOnce)
{
    // The count is read before the call, so only the increase is checked, whatever setup sent.
    const int before = micom->Alives();
    Invoke(FID_ALIVEINVOKE, AEV_DEFAULT, 0);
    EXPECT_EQ(micom->Alives(), before + 1);
}

TEST_F(KernelObjActionsTest, BacklightRequestGoesToTheMainWindow)
{
    // Kept static because the window procedure below is a captureless lambda, turned into a plain
    // function pointer by the unary plus, and can reach only statics; heard is cleared since
    // statics persist across runs.
    static std::vector<std::pair<WPARAM, LPARAM>> heard;
    static WNDPROC previous = nullptr;
    heard.clear();
    const UINT fromMain = RegisterWindowMessageW(kFromMainName);
    static UINT s_fromMain = 0;
    s_fromMain = fromMain;
    // SetWindowLongW swaps in the lambda and returns the old procedure, which the lambda passes
    // every message on to, so the window keeps working while the test listens.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongW(
        hwnd, GWL_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == s_fromMain)
                heard.emplace_back(wParam, lParam);
            return CallWindowProcW(previous, window, message, wParam, lParam);
        })));
    Invoke(MCA_REQUESTB, AEV_DEFAULT, 1);
    Invoke(MCA_REQUESTB, AEV_DEFAULT, 0);
    // The old procedure is restored before the check, so a failing expectation never leaves the
    // window hooked.
    SetWindowLongW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    EXPECT_EQ(heard, (std::vector<std::pair<WPARAM, LPARAM>>{{FROMMAIN_BACKLIGHT, 1}, {FROMMAIN_BACKLIGHT, 0}}));
}

TEST_F(KernelObjActionsTest, ParkSignalForcesTheParkNotice)
{
    struct Case {
        int unused;
        int parked;
        BOOL park;
        const char* queued;
    };
    // Park is set only when ParkSignalOff is 0 and Parked is 1; every row queues code 34 with
    // value 102, and the kind differs between the parked row and the others.
    const Case cases[] = {
        {0, 1, TRUE, "34 4096 102"},
        {0, 0, FALSE, "34 4129 102"},
        {1, 1, FALSE, "34 4129 102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unused << " " << c.parked);
        // Both unit state flags are written before each invocation, since the park action reads
        // them when it runs.
        CUnitStateWriter::Set(UnitState::ParkSignalOff, c.unused);
        CUnitStateWriter::Set(UnitState::Parked, c.parked);
        Invoke(FID_EXT_PARKSIGNAL, AEV_DEFAULT, 0);
        EXPECT_EQ(core->Signals().IsParked(), c.park);
        EXPECT_EQ(Queued(), Log{c.queued});
    }
}

TEST_F(KernelObjActionsTest, UserActivityIsNotCountedUnderItsPopups)
{
    // On a saver page a user event would queue a back; each popup pushed over it stops that.
    Show(FID_SPECTRUMSAVER);
    for (int popup : {FID_POPUP_SAVERERROR, FID_IPOD_WAITVIEW}) {
        SCOPED_TRACE(popup);
        PushLayer(popup);
        Invoke(FID_OCCUR_USER_EVENT, AEV_DEFAULT, 0);
        EXPECT_EQ(Queued(), Log{});
        // Each popup is popped and the frame pumped before the next, so only one popup is on
        // screen at a time.
        frame->PopLayer(popup);
        Pump();
    }
    // With both popups gone the same event queues the back.
    Invoke(FID_OCCUR_USER_EVENT, AEV_DEFAULT, 0);
    EXPECT_EQ(Queued(), Log{"201 4096 0"});
}

TEST_F(KernelObjActionsTest, BareSourceTakesTheSecondZoneOnPowerOffNotice)
{
    // With no bare model on the center, the power-off notice logs nothing.
    Invoke(FID_EXT_POWEROFF, AEV_DEFAULT, 0); // no model: nothing
    EXPECT_EQ(Take(log), Log{});
    // The fake model logs to the same log, so its line shows the notice reached it; the models are
    // released before it is deleted.
    auto* bare = new FakeModel(MODELID_BARE, &log);
    Invoke(FID_EXT_POWEROFF, AEV_DEFAULT, 0);
    EXPECT_EQ(Take(log), Log{"8801 take 5 zone 1"});
    core->GetCenter().Models().ReleaseAllModels();
    delete bare;
}

// Timers, flags and layers.
TEST_F(KernelObjActionsTest, NavigationCloseWaitRunsUntilTheProgramEnds)
{
    // The wait starts its timer, which only the navigation's end stops.
    Invoke(FID_EXT_WAIT_NAVICLOSE, AEV_DEFAULT, 0);
    EXPECT_TRUE(core->Timers().IsTimerRunning(TM_WAITNAVICLOSE));
    // This capture starts after the wait was begun, so it holds only what the end's handling
    // prints.
    platform::DebugCapture output;
    Invoke(ACMD_NAVITERMINATED, AEV_DEFAULT, 0);
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_WAITNAVICLOSE));
    // The navigation's end step ran too.
    EXPECT_TRUE(output.Contains("[IxKernelAppPlayer] NaviIsTerminated()"));
    // Neither SetActivity nor SaveLastStatus ran on the way.
    EXPECT_EQ(Take(log), Log{});
}

TEST_F(KernelObjActionsTest, KeyPressClosesTheVolumeOverlay)
{
    // Both the key press and the voice random code close the volume overlay; the Queued() at the
    // end drains what they queued, so the next pass starts empty.
    for (int code : {FID_EXT_KEYPRESS, FID_EXT_VOICERANDOM}) {
        SCOPED_TRACE(code);
        PushLayer(FID_VOLUME);
        Invoke(code, AEV_DEFAULT, 0);
        Pump();
        EXPECT_FALSE(frame->IsLayerShown(FID_VOLUME));
        Queued();
    }
}

TEST_F(KernelObjActionsTest, DualZoneMessageShowsOnceForItsTime)
{
    Invoke(MCA_SECONDZONEMOVED, AEV_DEFAULT, 0);
    Pump();
    auto* popup = dynamic_cast<COkPopup*>(frame->IsLayerShown(FID_DUALZONEPOPUP));
    ASSERT_NE(popup, nullptr);
    // The popup closes itself after 5000 ms and shows its message in two lines over the full 800
    // by 480 screen.
    EXPECT_EQ(popup->GetTimeout(), 5000);
    ASSERT_EQ(popup->GetLines().Count(), 2);
    EXPECT_EQ(std::u16string(popup->GetLines().TextAt(0)), u"AVN의 멀티미디어 모드가 다른 모드로");
    EXPECT_EQ(std::u16string(popup->GetLines().TextAt(1)), u"변경되면 듀얼죤 화면이 오프로 됩니다.");
    RECT rect{};
    popup->GetRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 480);
    const int layers = frame->Layers().Count();
    // A second move while the popup is shown adds no layer.
    Invoke(MCA_SECONDZONEMOVED, AEV_DEFAULT, 0);
    Pump();
    EXPECT_EQ(frame->Layers().Count(), layers);
    // The clock is moved past the timeout, then the frame's timers are synced and pumped so the
    // expired popup closes.
    clock.Advance(5000);
    Pump();
    frame->SyncTimers();
    Pump();
    EXPECT_FALSE(frame->IsLayerShown(FID_DUALZONEPOPUP));
}

TEST_F(KernelObjActionsTest, ModePopupOpensOnceAndTheVolumeKeyClosesIt)
{
    Show(FID_FM);
    // The handler returns 1 when it takes the action.
    EXPECT_EQ(Invoke(FID_EXT_MODEPOPUP, AEV_DEFAULT, 0), 1);
    Pump();
    ASSERT_TRUE(frame->IsLayerShown(FID_MODEPOPUP));
    const int layers = frame->Layers().Count();
    // Shown: 10100 takes it and opens nothing; 10152 asks it to close.
    EXPECT_EQ(Invoke(FID_EXT_MODEPOPUP, AEV_DEFAULT, 0), 1);
    EXPECT_EQ(Queued(), Log{});
    EXPECT_EQ(Invoke(FID_EXT_NAVIMODEPOPUP, AEV_DEFAULT, 0), 1);
    EXPECT_EQ(Queued(), Log{"10424 4096 0"});
    Pump();
    // Asking the popup to close left no new layer on the frame.
    EXPECT_EQ(frame->Layers().Count(), layers);
    // A short press of volume up closes the popup once the frame is pumped.
    Invoke(ACMD_VOLUMEUP, AEV_SHORTPRESS, 0);
    Pump();
    EXPECT_FALSE(frame->IsLayerShown(FID_MODEPOPUP));
}

TEST_F(KernelObjActionsTest, ModePopupOverTheMenuPostsTheBackCommandFirst)
{
    // Over the menu page the popup opens and the back step reaches ViewCenter too.
    Show(FID_GATE);
    EXPECT_EQ(Invoke(FID_EXT_NAVIMODEPOPUP, AEV_DEFAULT, 0), 1);
    Pump();
    EXPECT_TRUE(frame->IsLayerShown(FID_MODEPOPUP));
    // The posted back command reaches ViewCenter's back step.
    EXPECT_EQ(Steps(), (Log{"back 4 0", "SaveLastStatus 0"}));
}

// ---------------------------------------------------------------------------
// The Bluetooth call popup

class CallPopupActionsTest : public KernelObjActionsTest {
protected:
    // The Bluetooth model on the center, over a bridge whose tree holds a
    // call from the number and a contact with it.
    void MakeModel(const char16_t* number)
    {
        // The tree holds a received call from the given number and a contact with a dashed mobile
        // number, so the popup shows the contact's name for an undashed number that matches it.
        root = std::make_unique<CDataNode>(static_cast<int>(bttest::BtNode::Root), u"BTRoot");
        CDataNode* calls = bttest::AddNode(root.get(), bttest::BtNode::CallList, u"BTCallList");
        bttest::AddNode(calls, bttest::BtNode::Received, number);
        CDataNode* phonebook = bttest::AddNode(root.get(), bttest::BtNode::Phonebook, u"BTPhonebook");
        CDataNode* contact = bttest::AddNode(phonebook, bttest::BtNode::Contact, u"홍길동");
        bttest::AddNode(contact, bttest::BtNode::Mobile, u"010-1234-5678");
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        auto* bridge = new bttest::ScriptedBridgeObject(target, &info, &operations, root.get());
        // The target is released after it has been handed to the bridge, and the model's own
        // reference is released once it is made.
        target->Release();
        (new CBluetoothModel(bridge, DEVNO_BLUETOOTH))->Release(); // the center's list holds it
    }
    std::u16string Name()
    {
        // Returns an empty string when there is no popup, no name label or no text.
        IxElement* popup = frame->IsLayerShown(ACMD_BTCALLPOPUP);
        IxElement* label = popup ? popup->FindElement(IXFIND_ID, BTC_NAME, nullptr, nullptr, nullptr) : nullptr;
        IxString text;
        if (label)
            label->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }

    std::unique_ptr<CDataNode> root;
    // The scripted bridge gets pointers to info and operations, so values set in info later, such
    // as the call state, are the ones it sees.
    std::map<int, int> info;
    std::vector<int> operations;
};

TEST_F(CallPopupActionsTest, ARingingCallShowsThePopupWithTheCallersNameOverTheScreen)
{
    // A settings page is the screen under the popup.
    Show(FID_SET_AUDIO);
    Invoke(ACMD_BTCALLPOPUP, AEV_DEFAULT, 0); // no Bluetooth model: no call to show
    EXPECT_EQ(nullptr, frame->IsLayerShown(ACMD_BTCALLPOPUP));

    MakeModel(u"01012345678");
    // With the model made and the call ringing, the same action now shows the popup.
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    Invoke(ACMD_BTCALLPOPUP, AEV_DEFAULT, 0);
    Pump();
    EXPECT_NE(nullptr, frame->IsLayerShown(ACMD_BTCALLPOPUP));
    EXPECT_EQ(u"홍길동", Name());
    // While the call popup is shown, the small call popup and a second call popup do not open
    // another one.
    Invoke(FID_BTCALLSMALL, AEV_DEFAULT, 0); // one call popup at a time
    Invoke(ACMD_BTCALLPOPUP, AEV_DEFAULT, 0);
    Pump();
    EXPECT_EQ(nullptr, frame->IsLayerShown(FID_BTCALLSMALL));

    // The call ends: the popup goes and the screens hear it.
    info[BTQ_CALLSTATE] = CALLSTATE_NONE;
    // The call-ended notice is queued as a global action, then the queue is drained inside a busy
    // scope and pumped, which removes the popup.
    PushGlobalAction(MODELID_BLUETOOTH, BTNT_CALLENDED, 0);
    {
        IxBusyScope busy(frame); // the popup's removal runs at the handler's end
        kernel->DrainQueue();
    }
    Pump();
    EXPECT_EQ(nullptr, frame->IsLayerShown(ACMD_BTCALLPOPUP));
}

} // namespace

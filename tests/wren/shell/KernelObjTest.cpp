// CKernelObj on the simulated board: its listener filter, each of its
// timers on the manual clock (the ACC check among them), the key-to-button
// mapping, the power key and the view slots it overrides.
#include "Source/shell/KernelObj.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/PendingVideo.h"
#include "Source/screens/overlays/OSDMain.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/shell/ModePopup.h"
#include "Source/ui/GateUiLayer.h"
#include "platform/base/Debug.h"
#include "sim/micom/Micom.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace modeltest;

// CKernelObj with every action it hears recorded.
class KernelObjUnderTest : public CKernelObj {
public:
    int ActionIsInvoked(int code, int kind, LPARAM param) override
    {
        heard.push_back(Say("", code) + Say(" ", kind));
        return CKernelObj::ActionIsInvoked(code, kind, param);
    }
    void SetMode(ViewMode mode) { m_screen.nMode = mode; }
    void SetNaviMode(int mode) { m_navi.nMode = mode; }
    void SetDaemons(int count) { m_power.nDaemons = count; }
    void SetNaviCloseCode(int code) { m_navi.nCloseCode = code; }
    void SetFactoryReset() { Settings().AskFactoryReset(); }
    BOOL IsFactoryReset() { return Settings().IsFactoryResetAsked(); }
    BOOL IsNaviAtFirst() const { return m_navi.bAtFirst; }
    int FirstWait() const { return m_navi.nFirstWait; }
    int Retry() const { return m_navi.nRetry; }
    int RetryLimit() const { return m_navi.nRetryLimit; }
    BOOL SecondGate() const { return m_power.bSecondGate; }
    using CKernelObj::NaviIsShown;

    Log heard;
};

// A page with a few children that the key mapping looks at.
class KernelPage : public IxView {
public:
    explicit KernelPage(int id) { m_nId = id; }
    IxElement* Child(int id, DWORD flags)
    {
        auto* child = new IxView;
        child->SetId(id);
        child->SetFlags(flags, 0);
        AddChild(child);
        return child;
    }
};

// A page that counts the recalls it gets and their codes.
class RecalledPage : public KernelPage {
public:
    using KernelPage::KernelPage;
    LRESULT OnEvent(int code, LPARAM param) override
    {
        if (code == IXEV_RECALL)
            recalls.push_back(param);
        return KernelPage::OnEvent(code, param);
    }
    std::vector<LPARAM> recalls;
};

// The colour-key layer with the video frame's pages.
class VideoFrame : public IxFrameView {
public:
    explicit VideoFrame(int id) { m_nId = id; }
};

class KernelObjTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        GetUnitLink().OpenDevices();
        core = new KernelObjUnderTest;
        frame->SetHook(core);
        {
            IxBusyScope busy(frame);
            core->OnEvent(IXEV_ATTACHED, 0);
        }
        Pump();
        core->heard.clear();
        log.clear();
    }
    void TearDown() override
    {
        frame->SetHook(nullptr);
        core->OnEvent(IXEV_DETACHED, 0);
        delete core;
        frame->SetActivePage(nullptr, 0, 0);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    void Drain()
    {
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Pump();
    }
    void Start(KernelTimer id, int ms)
    {
        IxBusyScope busy(frame);
        core->Timers().BeginTimer(id, ms);
    }
    void Wait(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        Drain();
    }
    Log Heard()
    {
        Log out;
        out.swap(core->heard);
        return out;
    }
    KernelPage* Show(int view)
    {
        auto* page = new KernelPage(view);
        frame->AddPage(page);
        frame->SetActivePage(page, 0, 0);
        return page;
    }

    std::shared_ptr<sim::CMicom> micom;
    KernelObjUnderTest* core = nullptr;
    Log log;
};

TEST_F(KernelObjTest, ConstructionSetsTheNavigationFirstStartAndTheLaunchRetries)
{
    EXPECT_EQ(CKernelObj::GetInstance(), core);
    EXPECT_TRUE(core->IsNaviAtFirst());
    EXPECT_EQ(core->FirstWait(), -1);
    EXPECT_EQ(core->Retry(), 1000);
    EXPECT_EQ(core->RetryLimit(), 3);
    EXPECT_FALSE(core->SecondGate());
    EXPECT_TRUE(core->Screen().dwOptions & VCOPT_PERMANENTRUN);
    EXPECT_EQ(core->GetCenter().GetEnableWord(0), 1);
    EXPECT_EQ(core->GetCenter().GetEnableWord(1), 1);
    EXPECT_EQ(CModelCenter::GetCenter(), &core->GetCenter());
}

TEST_F(KernelObjTest, ListenerFilterIsMadeFromTheActionTable)
{
    const auto routes = CKernelObj::Routes();
    ASSERT_EQ(routes.size(), static_cast<size_t>(CKernelObj::kFilterRows));
    const DWORD* filter = CKernelObj::ListenerFilter();
    std::set<int> codes;
    for (size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(routes[i].code);
        EXPECT_EQ(filter[i], IxActionWord(routes[i].code, routes[i].kind));
        EXPECT_TRUE(routes[i].kind == 0 || routes[i].kind == AEV_DEFAULT);
        EXPECT_NE(routes[i].handler, nullptr);
        // One row a code, and none of ViewCenter's fixed filter: a code in
        // both filters is heard twice.
        EXPECT_TRUE(codes.insert(routes[i].code).second);
        EXPECT_FALSE(CListenedCodes::IsInFixedFilter(routes[i].code));
    }
    EXPECT_EQ(filter[routes.size()], 0u);
}

TEST_F(KernelObjTest, FilterRowsReachTheObjectByTheirKind)
{
    struct Case {
        int code;
        int kind;
        bool heard;
    };
    const Case cases[] = {
        {FID_EXT_MODEBUTTON, AEV_DEFAULT, true},     {FID_EXT_MODEBUTTON, AEV_SHORTPRESS, false},
        {IXA_MODELBROADCAST, AEV_SHORTPRESS, true},  {480, AEV_LONGPRESS, true},
        {FID_NAVI_DETACH_POPUP, AEV_ATTACH, true},   {FID_EXT_VC_NOTREADY, AEV_DEFAULT, true},
        {FID_EXT_VC_NOTREADY, AEV_LONGPRESS, false}, {10999, AEV_DEFAULT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PushGlobalAction(c.code, c.kind, 0);
        Drain();
        const Log heard = Heard();
        EXPECT_EQ(heard.size(), c.heard ? 1u : 0u);
        if (c.heard && !heard.empty()) {
            EXPECT_EQ(heard[0], Say("", c.code) + Say(" ", c.kind));
        }
    }
    // The voice program's message (10464) is a popup on a window of its
    // own: it goes before the frame does.
    frame->PopLayer(FID_VOICEPREPAREPOPUP);
    Drain();
}

TEST_F(KernelObjTest, AliveCheckGoesToTheMicomEveryThreeSecondsFromCreation)
{
    const int before = micom->Alives();
    Wait(2999);
    EXPECT_EQ(micom->Alives(), before);
    Wait(1);
    EXPECT_EQ(micom->Alives(), before + 1);
    Wait(3000);
    EXPECT_EQ(micom->Alives(), before + 2);
    // Detached, the object stops it.
    core->OnEvent(IXEV_DETACHED, 0);
    Wait(6000);
    EXPECT_EQ(micom->Alives(), before + 2);
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_ALIVECHECK));
}

TEST_F(KernelObjTest, OneShotTimersFireOnceAtTheirInterval)
{
    struct Case {
        KernelTimer id;
        int ms;
    };
    const Case cases[] = {{TM_SCREENSAVER, 30000},  {TM_FACTORYRESET, 3000}, {TM_TILTSETTLE, 10000},
                          {TM_DVDEXTRELOAD, 15000}, {TM_NAVICLOSE, 200},     {TM_WAITNAVICLOSE, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToTimerId(c.id));
        Start(c.id, c.ms);
        Wait(c.ms - 1);
        EXPECT_TRUE(core->Timers().IsTimerRunning(c.id));
        Wait(1);
        EXPECT_FALSE(core->Timers().IsTimerRunning(c.id));
    }
}

TEST_F(KernelObjTest, ScreenSaverTimerQueuesTheScreenSaverStart)
{
    Start(TM_SCREENSAVER, 5000);
    Wait(4999);
    EXPECT_EQ(Heard(), Log{});
    Wait(1);
    EXPECT_EQ(Heard(), Log{"10257 4096"});
    Wait(10000);
    EXPECT_EQ(Heard(), Log{});
}

TEST_F(KernelObjTest, FactoryResetTimerClearsTheResetFlag)
{
    core->SetFactoryReset();
    Start(TM_FACTORYRESET, 3000);
    Wait(3000);
    EXPECT_FALSE(core->IsFactoryReset());
}

TEST_F(KernelObjTest, NavigationCloseStepQueuesTheStoredCode)
{
    struct Case {
        int stored;
        const char* queued;
    };
    const Case cases[] = {{FID_FM, "5202 4096"}, {FID_TILTSCREEN, "13165 4096"}, {0x20000 | FID_DVD, "5341 4096"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        core->SetNaviCloseCode(c.stored);
        Start(TM_NAVICLOSE, 200);
        Wait(200);
        EXPECT_EQ(Heard(), Log{c.queued});
        EXPECT_TRUE(core->IsNaviCloseSent());
    }
}

TEST_F(KernelObjTest, DiscReloadWaitStartsWithTheInsertAndEndsWithTheLoad)
{
    PushGlobalAction(FID_EXT_TILT_INSERT, AEV_DEFAULT, 0);
    Drain();
    EXPECT_TRUE(core->Timers().IsTimerRunning(TM_DVDEXTRELOAD));
    Wait(14999);
    PushGlobalAction(FID_EXT_TILT_INSERTDONE, AEV_DEFAULT, 0);
    Drain();
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_DVDEXTRELOAD));
}

TEST_F(KernelObjTest, AccCheckPollsUntilAccReturnsOrTheWaitIsOver)
{
    struct Case {
        const char* name;
        int accOn;
        int powerOff;
        int accOnAt; // ms after the start when ACC comes back, 0 never
        int stopsAfter;
        ViewMode mode; // the unit's mode afterwards: stopped by the ACC-off step, or still running
    };
    const Case cases[] = {
        {"ACC already on stops at the first tick", 1, 0, 0, 1000, ViewMode::Run},
        {"micom power off", 0, 1, 0, 1000, ViewMode::Stopped},
        {"ACC back after 3 s", 0, 0, 3000, 3000, ViewMode::Run},
        {"ACC stays off: 6001 ms", 0, 0, 0, 7000, ViewMode::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->SetMode(ViewMode::Run);
        CUnitStateWriter::Set(UnitState::AccOn, c.accOn);
        CUnitStateWriter::Set(UnitState::NecPowerOff, c.powerOff);
        PushGlobalAction(FID_EXT_ACC_CHECK, AEV_DEFAULT, 1);
        Drain();
        EXPECT_EQ(core->GetAccOffTick(), GetTickCount());
        int elapsed = 0;
        while (core->Timers().IsTimerRunning(TM_ACCCHECK) && elapsed < 20000) {
            Wait(1000);
            elapsed += 1000;
            if (c.accOnAt && elapsed >= c.accOnAt - 1000)
                CUnitStateWriter::Set(UnitState::AccOn, 1);
        }
        EXPECT_EQ(elapsed, c.stopsAfter);
        EXPECT_EQ(core->Screen().nMode, c.mode);
    }
}

// A voice controller that stops taking messages holds the close request
// at most the programs' send time-out, and the wait goes on.
TEST_F(KernelObjTest, AHungVoiceControllerHoldsTheCloseAtMostTheSendTimeOut)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"KernelObjTestHungVoice";
    RegisterClassW(&wc);
    std::atomic<HWND> voice{nullptr};
    std::atomic<bool> release{false};
    std::thread program([&] {
        voice = CreateWindowExW(0, u"KernelObjTestHungVoice", u"VoiceController", 0, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
        while (!release) // never looks at its messages
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DestroyWindow(voice);
    });
    ASSERT_TRUE(WaitUntil([&] { return voice.load() != nullptr; }, testwait::kLimit, std::chrono::milliseconds(1)));
    platform::DebugCapture log;
    std::uint64_t spent = 0;
    {
        // The clock moves just as far as the send waits.
        const ClockFollower follower(clock);
        const std::uint64_t before = clock.Now();
        core->Voice().CloseVoiceController();
        spent = clock.Now() - before;
    }
    release = true;
    program.join();
    EXPECT_EQ(spent, CKernelVoice::kProgramSendTimeoutMs);
    EXPECT_TRUE(log.Contains("VC Close not answered in 500 ms"));
    EXPECT_TRUE(core->Timers().IsTimerRunning(TM_WAIT_VCCLOSE));
    UnregisterClassW(u"KernelObjTestHungVoice", nullptr);
}

TEST_F(KernelObjTest, VoiceControllerCloseRepeatsWhileItsWindowIsThere)
{
    static int closes = 0;
    closes = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE) {
            ++closes; // refuses to close
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = u"KernelObjTestVoice";
    RegisterClassW(&wc);
    HWND voice = CreateWindowExW(0, u"KernelObjTestVoice", u"VoiceController", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(voice, nullptr);
    Start(TM_WAIT_VCCLOSE, 3000);
    Wait(3000);
    EXPECT_EQ(closes, 1);
    Wait(3000);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(core->Timers().IsTimerRunning(TM_WAIT_VCCLOSE));
    DestroyWindow(voice);
    Wait(3000);
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_WAIT_VCCLOSE));
    Wait(3000);
    EXPECT_EQ(closes, 2);
    UnregisterClassW(u"KernelObjTestVoice", nullptr);
}

TEST_F(KernelObjTest, KeysMapToTheButtonsOfTheScreen)
{
    enum Setup { None, Jog, PlayShown, PlayHidden2, DvdPanel, FmTuning, FmIdle };
    struct Case {
        int view;
        Setup setup;
        int key;
        int button;
    };
    const Case cases[] = {
        {FID_FM, None, BTN_LEFTUP, 0},
        {FID_PHOTO, None, BTN_LEFTUP, BTN_NEXT},
        {FID_PHOTO, None, BTN_LEFTDOWN, BTN_PREV},
        {FID_DMB, None, BTN_LEFTUP, BTN_PREV},
        {FID_DAB, None, BTN_LEFTDOWN, BTN_NEXT},
        {FID_MUSIC, None, BTN_LEFTUP, BTN_LEFTUP},
        {FID_MUSIC, Jog, BTN_NEXT, BTN_JOGLEFT},
        {FID_MUSIC, Jog, BTN_PREV, BTN_JOGRIGHT},
        {FID_FM, None, BTN_NEXT, 0},
        {FID_DMB, None, BTN_NEXT, BTN_PREV},
        {FID_MUSIC, None, BTN_PREV, BTN_PREV},
        {FID_MUSIC, PlayShown, BTN_PLAYPAUSE, BTN_PLAYPAUSE},
        {FID_MUSIC, PlayHidden2, BTN_PLAYPAUSE, BTN_PAUSE},
        {FID_MUSIC, None, BTN_PLAYPAUSE, 0},
        {FID_FM, FmTuning, BTN_NAVI, BTN_RADIO_SCANSTOP},
        {5203, FmIdle, BTN_NAVI, BTN_RADIO_SCAN},
        {FID_AM, None, BTN_NAVI, 0}, // no AM model
        {FID_DVD, None, BTN_NAVI, FID_EXT_DVDSCAN},
        {FID_MUSIC, None, BTN_NAVI, BTN_NAVI},
        {5342, DvdPanel, BTN_RANDOM, BTN_DVD_PADRANDOM},
        {5342, None, BTN_RANDOM, BTN_RANDOM},
        {FID_BLUETOOTH, None, BTN_JOGLEFT, 0},
        {FID_DVD, DvdPanel, BTN_JOGLEFT, BTN_DVD_PADLEFT},
        {FID_DVD, DvdPanel, BTN_JOGRIGHT, BTN_DVD_PADRIGHT},
        {FID_MUSIC, None, BTN_JOGRIGHT, BTN_JOGRIGHT},
        {FID_DVD, DvdPanel, BTN_ZOOM, BTN_ZOOM},
        {FID_DVD, None, BTN_JOGUP, 0},
        {FID_MUSIC, None, 3999, 3999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " key " << c.key);
        KernelPage* page = Show(c.view);
        FakeModel* fm = nullptr;
        switch (c.setup) {
        case Jog:
            page->Child(BTN_JOGLEFT, 0);
            page->Child(BTN_JOGRIGHT, 0);
            break;
        case PlayShown:
            page->Child(BTN_PLAYPAUSE, 0);
            break;
        case PlayHidden2:
            page->Child(BTN_PLAYPAUSE, IXF_HIDDEN);
            page->Child(BTN_PAUSE, 0);
            break;
        case DvdPanel:
            page->Child(FID_DVD_PAD, 0);
            break;
        case FmTuning:
        case FmIdle:
            fm = new FakeModel(MODELID_FM, &log);
            fm->tuning = c.setup == FmTuning;
            break;
        case None:
            break;
        }
        EXPECT_EQ(core->KeyMap().MapKeyToButton(c.key), c.button);
        EXPECT_EQ(core->KeyToButton(c.key, TRUE), c.button);
        if (fm) {
            core->GetCenter().Models().ReleaseAllModels();
            delete fm;
        }
        frame->SetActivePage(nullptr, 0, 0);
        delete page;
    }
}

TEST_F(KernelObjTest, KeyOverTheColourKeyLayerCountsTheVideoPage)
{
    auto* layer = new VideoFrame(FID_COLORKEY);
    frame->AddPage(layer);
    frame->SetActivePage(layer, 0, 0);
    EXPECT_EQ(core->KeyMap().MapKeyToButton(BTN_LEFTUP), BTN_LEFTUP); // no video page: -1, no screen's rule
    auto* video = new KernelPage(FID_PHOTO);
    layer->AddPage(video);
    layer->SetActivePage(video, 0, 0);
    EXPECT_EQ(core->KeyMap().MapKeyToButton(BTN_LEFTUP), BTN_NEXT);
}

TEST_F(KernelObjTest, PowerKeyInRunMutesOnItsShortKindAndSwitchesOffOnTheOthers)
{
    // The keys come as the main window's posted actions, as from the micom.
    auto key = [this](int kind, DWORD stamp = 0) {
        app.SetLastMessageTime(stamp ? stamp : GetTickCount()); // the application's loop stamps each message
        frame->PostAction(ACMD_KEY_POWER, kind, 0);
        Pump();
        Drain();
    };
    auto heard = [this](int code) {
        Log out;
        for (const std::string& h : Heard()) {
            if (h.rfind(Say("", code) + " ", 0) == 0)
                out.push_back(h);
        }
        return out;
    };
    core->SetDaemons(0); // keys reach the key hook once no daemon is awaited
    core->SetMode(ViewMode::Run);
    key(AEV_SHORTPRESS);
    EXPECT_EQ(heard(ACMD_MASTERMUTE), Log{"400 4096"});
    EXPECT_EQ(frame->IsLayerShown(FID_SCREENOFF), nullptr);

    clock.Advance(500);
    key(AEV_LONGPRESS);
    EXPECT_NE(frame->IsLayerShown(FID_SCREENOFF), nullptr);
    EXPECT_EQ(core->Screen().nMode, ViewMode::PowerOff);
    EXPECT_EQ(core->GetPowerKeyTick(), GetTickCount());
    EXPECT_EQ(heard(ACMD_MASTERMUTE), Log{});

    // Out of the run modes the key switches the unit on again.
    core->SetMode(ViewMode::PowerOff);
    clock.Advance(500);
    key(AEV_DEFAULT);
    EXPECT_EQ(frame->IsLayerShown(FID_SCREENOFF), nullptr);
    EXPECT_EQ(core->Screen().nMode, ViewMode::Run);

    // A key that waited while the last one was handled is dropped.
    core->SetMode(ViewMode::Run);
    key(AEV_LONGPRESS, core->GetPowerKeyTick() - 1);
    EXPECT_EQ(frame->IsLayerShown(FID_SCREENOFF), nullptr);
    EXPECT_EQ(core->Screen().nMode, ViewMode::Run);
}

// The menu's "display off" puts the colour-key cover up; the power key held
// then only takes the cover away, held again switches the unit off, and a
// press switches it on with the screen showing: exactly one black layer
// went up and came down.
TEST_F(KernelObjTest, PowerKeyAfterTheCoverLeavesNoBlackLayerBehind)
{
    auto key = [this](int kind) {
        clock.Advance(500);
        app.SetLastMessageTime(GetTickCount());
        frame->PostAction(ACMD_KEY_POWER, kind, 0);
        Pump();
        Drain();
    };
    auto blackLayers = [this] {
        int count = 0;
        const IxArray<IxLayerEntry>& layers = frame->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            count += layers[i].pView && layers[i].pView->GetId() == FID_SCREENOFF ? 1 : 0;
        return count;
    };
    core->SetDaemons(0);
    core->SetMode(ViewMode::Run);
    frame->PostAction(ACMD_COVERSHOW, AEV_DEFAULT, 0);
    Pump();
    Drain();
    ASSERT_TRUE(core->Osd().IsColorKeyCoverUp());

    key(AEV_LONGPRESS);
    EXPECT_FALSE(core->Osd().IsColorKeyCoverUp());
    EXPECT_EQ(blackLayers(), 0);
    EXPECT_EQ(core->Screen().nMode, ViewMode::Run);

    key(AEV_LONGPRESS);
    EXPECT_EQ(blackLayers(), 1);
    EXPECT_EQ(core->Screen().nMode, ViewMode::PowerOff);

    key(AEV_DEFAULT);
    EXPECT_EQ(blackLayers(), 0);
}

// The keys the tables hand on as the screen-off key and the mode key reach
// the object: the screen goes black, the mode popup opens.
TEST_F(KernelObjTest, ScreenOffAndModeKeysAreHeard)
{
    auto post = [this](int code, int kind) {
        clock.Advance(500);
        app.SetLastMessageTime(GetTickCount());
        frame->PostAction(code, kind, 0);
        Pump();
        Drain();
    };
    core->SetDaemons(0);
    core->SetMode(ViewMode::Run);
    post(ACMD_KEY_SCREENOFF, AEV_LONGPRESS);
    EXPECT_NE(frame->IsLayerShown(FID_SCREENOFF), nullptr);
    EXPECT_EQ(core->Screen().nMode, ViewMode::PowerOff);
    frame->PopLayer(FID_SCREENOFF);
    core->SetMode(ViewMode::Run);

    post(FID_EXT_MODEKEY, AEV_SHORTPRESS);
    EXPECT_NE(frame->IsLayerShown(FID_MODEPOPUP), nullptr);
    frame->PopLayer(FID_MODEPOPUP);
    Drain();
    // The steering wheel's end-call key is no mode key: it opens nothing.
    post(FID_EXT_ENDCALLKEY, AEV_DEFAULT);
    EXPECT_EQ(frame->IsLayerShown(FID_MODEPOPUP), nullptr);
}

TEST_F(KernelObjTest, ScreenOffKeyWithAvOffOnlyTurnsAvOn)
{
    core->SetMode(ViewMode::Run);
    core->Views().RecordView(FID_AVOFF);
    ASSERT_TRUE(core->Views().IsAvOff());
    EXPECT_EQ(core->ExtKeyIsInvoked(ACMD_KEY_SCREENOFF, AEV_SHORTPRESS), 1);
    Drain();
    // AV on's application switch and nothing of the key's own: no mute, no
    // screen-off layer.
    EXPECT_EQ(Heard(), (Log{Say("", ACMD_APPPREPARE) + " 4096", Say("", FID_ALIVEINVOKE) + " 4096"}));
    EXPECT_EQ(frame->IsLayerShown(FID_SCREENOFF), nullptr);
    EXPECT_FALSE(core->Views().IsAvOff());
    EXPECT_EQ(core->Screen().nMode, ViewMode::Run);
}

// The mode key opens the mode popup on a short press, then moves its
// highlight; a long press takes the highlighted source; while the
// navigation program starts the key does nothing.
TEST_F(KernelObjTest, ModeKeyOpensTheModePopupAndMovesItsHighlight)
{
    core->SetMode(ViewMode::Run);
    core->SetNaviMode(NAVI_LAUNCHING);
    EXPECT_EQ(core->ExtKeyIsInvoked(FID_EXT_MODEKEY, AEV_SHORTPRESS), 1);
    Drain();
    EXPECT_EQ(frame->IsLayerShown(FID_MODEPOPUP), nullptr);

    core->SetNaviMode(NAVI_NONE);
    EXPECT_EQ(core->ExtKeyIsInvoked(FID_EXT_MODEKEY, AEV_SHORTPRESS), 1);
    Drain();
    auto* popup = dynamic_cast<CModePopup*>(frame->IsLayerShown(FID_MODEPOPUP));
    ASSERT_NE(popup, nullptr);
    const int first = popup->GetHighlight();
    core->ExtKeyIsInvoked(FID_EXT_MODEKEY, AEV_SHORTPRESS);
    Drain();
    EXPECT_EQ(popup->GetHighlight(), (first + 1) % CModePopup::kButtonCount);
    core->ExtKeyIsInvoked(FID_EXT_MODEKEY, AEV_LONGPRESS);
    Drain();
    EXPECT_EQ(frame->IsLayerShown(FID_MODEPOPUP), nullptr); // taken: the popup closed
}

TEST_F(KernelObjTest, ViewSlots)
{
    // Recorded views.
    const int recorded[] = {5342, 0, FID_IPOD_VIDEO, FID_SET_AUDIO, FID_DUALZONE, FID_TILTSCREEN, FID_PHOTO, FID_MUSIC};
    for (int view : recorded)
        core->Views().RecordView(AsViewId(view));
    EXPECT_EQ(core->Views().History().Count(), 2);
    EXPECT_EQ(core->Views().History().Entry(0), FID_MUSIC);
    EXPECT_EQ(core->Views().History().Entry(1), FID_DVD);

    int selection = 7;
    EXPECT_EQ(core->Views().ResolveView(FID_GROUP_FILES, &selection, FALSE), FID_MUSIC);
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(core->Views().ResolveView(FID_AM, &selection, TRUE), FID_AM);

    struct Case {
        ViewId view;
        BOOL mediaPlay;
        BOOL menu;
    };
    const Case cases[] = {{FID_FILES, FALSE, TRUE}, {FID_PHOTO, FALSE, FALSE},      {FID_MOVIE, TRUE, FALSE},
                          {FID_FM, TRUE, FALSE},    {FID_SET_DISPLAY, FALSE, TRUE}, {FID_SET_BUTTONLIGHT, FALSE, TRUE},
                          {FID_GATE, FALSE, TRUE},  {FID_SOURCE_BASE, FALSE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(core->Views().IsMediaPlayView(c.view), c.mediaPlay);
        EXPECT_EQ(core->Views().IsMenuView(c.view), c.menu);
        EXPECT_TRUE(core->Views().IsViewDevicePresent(c.view));
    }
}

} // namespace

namespace {

// The overlay layer of each activity: the on-screen display's bar at the
// top with the full map, the picture-in-picture panel at the right half
// beside the map at the left, none for another layout; each hidden, with
// the id 3030.
TEST_F(KernelObjTest, TheOverlayLayerOfEachActivity)
{
    const struct {
        int activity;
        bool osd, pip;
        RECT rect;
    } rows[] = {
        {0, true, false, RECT{0, 0, 800, 90}},
        {1, false, true, RECT{400, 0, 800, 480}},
        {2, false, false, RECT{}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "activity " << row.activity);
        COverlaySheet* layer = core->MakeOsdLayer(row.activity);
        EXPECT_EQ(dynamic_cast<COSDMain*>(layer) != nullptr, row.osd);
        EXPECT_EQ(dynamic_cast<CPIPMain*>(layer) != nullptr, row.pip);
        if (!layer)
            continue;
        RECT rc{};
        layer->GetRect(&rc);
        EXPECT_EQ(rc.left, row.rect.left);
        EXPECT_EQ(rc.top, row.rect.top);
        EXPECT_EQ(rc.right, row.rect.right);
        EXPECT_EQ(rc.bottom, row.rect.bottom);
        EXPECT_EQ(layer->GetId(), FID_OSD);
        EXPECT_FALSE(layer->IsShown());
        delete layer;
    }
}

TEST_F(KernelObjTest, TheVolumeBoxIsMadeForAVolumeReportAndNeverOverThe3DMenu)
{
    IxElement* kept = nullptr;
    const struct {
        int view;
        int kind;
        bool made;
    } rows[] = {
        {FID_FM, MCN_VOLUME, true},    {FID_FM, MCN_VOLUMESAME, true},      {FID_FM, MCN_MUTE, false},
        {FID_GATE, MCN_VOLUME, false}, {FID_MENU_FIRST, MCN_VOLUME, false}, {FID_MENU_LAST, MCN_VOLUMESAME, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "view " << row.view << " kind " << row.kind);
        KernelPage* page = Show(row.view);
        IxElement* box = core->MakeVolumePopup(row.kind);
        EXPECT_EQ(box != nullptr, row.made);
        if (box) {
            EXPECT_EQ(box->GetId(), FID_VOLUME);
            // Made once, then kept by the object and opened again.
            EXPECT_TRUE(!kept || box == kept);
            kept = box;
        }
        frame->SetActivePage(nullptr, 0, 0);
        delete page;
    }
}

} // namespace

namespace {

// The view-activated step runs once after the message that activated a
// view: the word's life, the recall of the top view (none for the map),
// the navigation display toggle consuming the word, and the 3D menu's layer
// brought back when the menu is up.
TEST_F(KernelObjTest, TheViewActivatedStepRunsOnceAfterTheSwitch)
{
    auto* fm = new RecalledPage(FID_FM);
    frame->AddPage(fm);
    frame->SetActivePage(fm, 0, 0);
    const LPARAM self = reinterpret_cast<LPARAM>(core);
    struct Case {
        const char* what;
        int how;
        bool toggle; // the navigation display toggle runs before the step
        std::size_t recalls;
        int after;
    };
    const Case cases[] = {
        {"a screen of the unit", kViewActivatedScreen, false, 1, -1},
        {"the map", kViewActivatedMap, false, 0, -1},
        {"consumed by the map's show", kViewActivatedScreen, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fm->recalls.clear();
        {
            IxBusyScope busy(frame);
            core->ViewIsActivated(c.how);
        }
        EXPECT_EQ(core->GetViewActivated(), c.how);
        if (c.toggle) {
            IxBusyScope busy(frame);
            core->NaviIsShown();
        }
        Drain();
        Drain();
        EXPECT_EQ(core->GetViewActivated(), c.after);
        ASSERT_EQ(fm->recalls.size(), c.recalls);
        if (c.recalls) {
            EXPECT_EQ(fm->recalls[0], self);
        }
    }

    // The menu up with its layer switched off (another program's window
    // took the screen): the step switches it on again.
    auto* menu = new RecalledPage(FID_GATE);
    frame->AddPage(menu);
    frame->SetActivePage(menu, 0, 0);
    gate::SetGateUILayer(1);
    ASSERT_FALSE(gate::GetGateUILayerFlag());
    {
        IxBusyScope busy(frame);
        core->ViewIsActivated(kViewActivatedScreen);
    }
    Drain();
    Drain();
    EXPECT_TRUE(gate::GetGateUILayerFlag());
    gate::SetGateUILayer(1);
}

// A video placement that waits for the deferred work, counting its runs and
// whether the view's recall had come before it.
class WaitingPlacement : public devices::IxPendingVideo {
public:
    explicit WaitingPlacement(const RecalledPage* page) : page(page) {}
    BOOL HasPendingVideo() override { return waiting; }
    void ApplyPendingVideo() override
    {
        waiting = FALSE;
        ++applied;
        recallsBefore = page->recalls.size();
    }
    const RecalledPage* page;
    BOOL waiting = TRUE;
    int applied = 0;
    std::size_t recallsBefore = 0;
};

// The movie screen switched in while its player's placement waits: the
// placement runs once, after the message that switched the view and before
// the view's recall; a later step with nothing waiting runs nothing again.
TEST_F(KernelObjTest, AWaitingVideoPlacementRunsOnceInTheStep)
{
    auto* movie = new RecalledPage(FID_MOVIE);
    frame->AddPage(movie);
    frame->SetActivePage(movie, 0, 0);
    WaitingPlacement placement(movie);
    devices::JoinPendingVideo(&placement);
    {
        IxBusyScope busy(frame);
        core->ViewIsActivated(kViewActivatedScreen);
        EXPECT_EQ(placement.applied, 0) << "placed in the middle of the switch";
    }
    Drain();
    Drain();
    EXPECT_EQ(placement.applied, 1);
    EXPECT_EQ(placement.recallsBefore, 0u);
    EXPECT_EQ(movie->recalls.size(), 1u);
    EXPECT_FALSE(devices::HasAnyPendingVideo());
    {
        IxBusyScope busy(frame);
        core->ViewIsActivated(kViewActivatedScreen);
    }
    Drain();
    Drain();
    EXPECT_EQ(placement.applied, 1);
    EXPECT_EQ(movie->recalls.size(), 2u);
    devices::LeavePendingVideo(&placement);
}

} // namespace

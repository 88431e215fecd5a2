// The link to the navigation program against the simulated program: the
// bytes of each command as the program receives them, the effect of each
// notification, the hold, the delayed close after the start, and a hung
// program that costs the user-interface thread no more than the time-out.
#include "Source/shell/LumoBridge.h"
#include "Source/base/ModelCodes.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/Process.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/programs/NaviProgram.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One command as the simulated program recorded it: its data word and payload bytes. The defaulted
// equality lets whole vectors of them be compared in a single EXPECT_EQ.
struct Sent {
    ULONG_PTR data;
    Bytes bytes;
    bool operator==(const Sent&) const = default;
};

// Fake owner handed to the bridge. The bridge reads the enabled, call and guidance answers through
// the overrides, and every notice it reports is kept as an int in arrival order, so tests compare
// it with lists such as {12, 13, 34}.
class Owner : public CLumoOwner {
public:
    void AddRef() override { ++refs; }
    // Returns the count after the decrement. Nothing is deleted at zero, since the owner is a
    // fixture member.
    int Release() override { return --refs; }
    void OnLumoNotice(LumoNotice notice) override { notices.push_back(static_cast<int>(notice)); }
    BOOL IsNaviEnabled() const override { return enabled; }
    BOOL IsCallActive() const override { return call; }
    BOOL IsGuidanceAllowed() const override { return guidance; }

    // Starts at 1 for the fixture's own hold.
    int refs = 1;
    BOOL enabled = TRUE;
    BOOL guidance = TRUE;
    BOOL call = FALSE;
    std::vector<int> notices;
};

// Hears every plain action, broadcast or queued.
class Recorder : public IxElement {
public:
    // Registration happens in the constructor, so the kernel must already exist. SetUp builds the
    // recorder only after FrameWindowTest::SetUp for that reason.
    Recorder() { IxGetKernel()->AddListener(filter, this); }
    ~Recorder() override
    {
        // The kernel is looked up again rather than kept. When none is there, no removal is tried.
        if (IxKernel* kernel = IxGetKernel())
            kernel->RemoveListener(filter, this);
    }
    // Keeps only the code; kind and parameter are dropped, so counts by code are all the tests can
    // check.
    int ActionIsInvoked(int code, int, LPARAM) override
    {
        heard.push_back(code);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    int Count(int code) const { return static_cast<int>(std::count(heard.begin(), heard.end(), code)); }

    // Zero-terminated filter list with a single action word.
    DWORD filter[2]{IxActionWord(0, AEV_DEFAULT), 0};
    std::vector<int> heard;
};

// Fixture order matters. The unit must be open, then the frame and recorder exist, then the
// simulated program is installed, placed on the card, launched and awaited before the bridge is
// made.
class LumoBridgeTest : public frametest::FrameWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        FrameWindowTest::SetUp();
        recorder = std::make_unique<Recorder>();
        navi.Install();
        navi.PutOnCard(unit.Host("Storage Card"));
        PROCESS_INFORMATION info{};
        // Launches the program from the card path that PutOnCard filled. The thread handle is
        // closed at once; the process handle is kept until TearDown.
        ASSERT_TRUE(CreateProcessW(u"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe", nullptr, nullptr, nullptr,
                                   FALSE, 0, nullptr, nullptr, nullptr, &info));
        CloseHandle(info.hThread);
        process = info.hProcess;
        // The bridge is created only once the program runs, allowing up to 10000 to pass.
        ASSERT_TRUE(navi.WaitUntilRunning(10000));
        bridge = std::make_unique<LumoBridge>(&owner);
        // What an earlier bridge of the process left behind goes.
        Notice(NaviNotice::Destroy);
        // GetNaviWindow and IsNaviHeld are static and outlive a bridge. A hold left by an earlier
        // test, as LifeCycleNotices leaves one, is cleared here.
        Notice(NaviNotice::HoldOff);
        // Drops what these two notices produced, so each test starts with empty records.
        owner.notices.clear();
        recorder->heard.clear();
    }
    void TearDown() override
    {
        // The fault is cleared first, so the closing notices and the bridge's teardown do not meet
        // a hung program.
        navi.SetFault(sim::ProgramFault::None);
        Notice(NaviNotice::Destroy);
        Notice(NaviNotice::HoldOff);
        bridge.reset();
        navi.Uninstall();
        if (process)
            CloseHandle(process);
        recorder.reset();
        FrameWindowTest::TearDown();
    }
    // Builds the three-word record {0, code, value} and passes it as AEV_ARGS. It then drains the
    // kernel queue and syncs the frame's timers, so queued actions reach the recorder and any
    // timer the notice began is registered before the caller checks. The return value tells
    // whether the bridge took the record.
    BOOL Notice(NaviNotice code, LPARAM value = 0)
    {
        const LPARAM record[3] = {0, static_cast<LPARAM>(code), value};
        const BOOL taken = bridge->Notify(AEV_ARGS, record);
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
        return taken;
    }
    // Init and start, as the program reports them.
    void Connect()
    {
        // As LifeCycleNotices shows, Init finds the program's window and Start gives the owner 12,
        // 13 and 34. Those are cleared so tests see only their own notices.
        Notice(NaviNotice::Init);
        Notice(NaviNotice::Start);
        ASSERT_EQ(LumoBridge::GetNaviWindow(), navi.Window());
        owner.notices.clear();
    }
    // Moves the manual clock, then pumps both before and after the timer sync. Work due at the new
    // time, and whatever that work posts, are both handled before the test looks.
    void Tick(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        frame->SyncTimers();
        Pump();
    }
    // The commands the program received since the last call.
    std::vector<Sent> NewCommands()
    {
        std::vector<Sent> out;
        const auto all = navi.Commands();
        for (std::size_t i = seen; i < all.size(); ++i)
            out.push_back({all[i].data, all[i].bytes});
        seen = all.size();
        return out;
    }

    TempUnit unit{"wren-lumo"};
    // The start time 100000 is the stamp LifeCycleNotices expects in the start's log line.
    platform::ManualClock clock{100000};
    sim::CNaviProgram navi;
    HANDLE process = nullptr;
    Owner owner;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<LumoBridge> bridge;
    std::size_t seen = 0;
};

// Cases run in order on shared state: each relies on the layout the previous ones left. A layout
// or show the program already has sends nothing. The 4-byte value 0x01020304 arrives as {4, 3, 2,
// 1}, low byte first. The key state is two 4-byte words: attach gives 1 and 1, the detach row
// gives zeros, and any other kind sends nothing.
TEST_F(LumoBridgeTest, EachCommandReachesTheProgramWithItsBytes)
{
    Connect();
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Sent> sent;
    } cases[] = {
        {"layout pip", [&] { bridge->SendLayout(LUMO_PIP); }, {{1036, {}}}},
        {"layout pip again, the program has it",
         [&] {
             Notice(NaviNotice::Resize, 0);
             bridge->SendLayout(LUMO_PIP);
         },
         {}},
        {"hide from pip", [&] { bridge->SendHide(); }, {{1038, {}}}},
        {"layout full from pip", [&] { bridge->SendLayout(LUMO_FULL); }, {{1038, {}}}},
        {"show full, the program has it",
         [&] {
             Notice(NaviNotice::Resize, 2);
             bridge->SendShow(LUMO_FULL);
         },
         {{1325, {}}}},
        {"hide while full", [&] { bridge->SendHide(); }, {}},
        {"navigation keys",
         [&] {
             bridge->SendCommand(NaviCommand::KeyA, nullptr, 0);
             bridge->SendCommand(NaviCommand::KeyB, nullptr, 0);
         },
         {{1041, {}}, {1042, {}}}},
        {"warning value", [&] { bridge->SendValue(NaviCommand::WarningValue, 0x01020304, 4); }, {{1069, {4, 3, 2, 1}}}},
        {"key attached",
         [&] { bridge->SendValue(NaviCommand::KeyState, AEV_ATTACH, 0, KEY_REMOTE_SEARCHHELD); },
         {{1088, {1, 0, 0, 0, 1, 0, 0, 0}}}},
        {"key 8218 detached",
         [&] { bridge->SendValue(NaviCommand::KeyState, AEV_DETACH, 0, MODELID_DMB); },
         {{1088, {0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"key with another kind",
         [&] { bridge->SendValue(NaviCommand::KeyState, AEV_DEFAULT, 0, KEY_REMOTE_SEARCHHELD); },
         {}},
        {"activated", [&] { Notice(NaviNotice::Activate, 1); }, {{1325, {}}}},
        {"activate with another value", [&] { Notice(NaviNotice::Activate, 0); }, {}},
        {"warning closed: the guidance word (3 without a block)",
         [&] { Notice(NaviNotice::WarningClosed); },
         {{1069, {3, 0, 0, 0}}}},
        {"factory reset close", [&] { bridge->RequestClose(0); }, {{1035, {0, 0, 0, 0}}}},
    };
    // No reset between cases, so reordering the table changes what each case should expect.
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(NewCommands(), c.sent) << c.what;
    }
}

// Before Init each call returns 0 and reaches nothing, yet the alive signal still goes out twice
// per command. SendCommand is one command and SendShow is two (layout and show), so 3 × 2 = 6.
TEST_F(LumoBridgeTest, BeforeInitNothingIsSentButTheAliveSignalGoesOut)
{
    EXPECT_EQ(bridge->SendCommand(NaviCommand::UpdateScreen, nullptr, 0), 0);
    EXPECT_EQ(bridge->SendShow(LUMO_PIP), 0);
    EXPECT_TRUE(NewCommands().empty());
    EXPECT_EQ(recorder->Count(FID_ALIVEINVOKE), 6); // two per command
    Connect();
    EXPECT_EQ(bridge->SendCommand(NaviCommand::UpdateScreen, nullptr, 0), 1);
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1325, {}}}));
}

// A Resize to pip (0) or full (2) while a visible layout is wished moves the wish to the program's
// layout and gives the owner 34. A hidden wish stays hidden. Value 1 gives PIP2 and keeps the
// wish; -1 and unlisted values give full, with no notice.
TEST_F(LumoBridgeTest, ResizeAndVisibilityNotices)
{
    Connect();
    const struct {
        int wish; // LUMO_HIDDEN, or the layout asked for before
        NaviNotice code;
        LPARAM value;
        std::vector<int> notices;
        int programLayout;
        int wishAfter;
    } cases[] = {
        {LUMO_HIDDEN, NaviNotice::Resize, 0, {}, LUMO_PIP, LUMO_HIDDEN},
        {LUMO_FULL, NaviNotice::Resize, 0, {34}, LUMO_PIP, LUMO_PIP},
        {LUMO_PIP, NaviNotice::Resize, 2, {34}, LUMO_FULL, LUMO_FULL},
        {LUMO_HIDDEN, NaviNotice::Resize, 2, {}, LUMO_FULL, LUMO_HIDDEN},
        {LUMO_PIP, NaviNotice::Resize, 1, {}, LUMO_PIP2, LUMO_PIP},
        {LUMO_PIP, NaviNotice::Resize, -1, {}, LUMO_FULL, LUMO_PIP},
        {LUMO_PIP, NaviNotice::Resize, 7, {}, LUMO_FULL, LUMO_PIP}, // unlisted: full, nobody told
        {LUMO_PIP, NaviNotice::Hide, 0, {36}, LUMO_FULL, LUMO_HIDDEN},
        {LUMO_FULL, NaviNotice::Topmost, 0, {34}, LUMO_FULL, LUMO_FULL},
    };
    for (const auto& c : cases) {
        Notice(NaviNotice::Resize, -1); // the program full screen
        if (c.wish == LUMO_HIDDEN)
            bridge->SendHide();
        else
            bridge->SendLayout(c.wish);
        owner.notices.clear();
        Notice(c.code, c.value);
        EXPECT_EQ(owner.notices, c.notices) << static_cast<int>(c.code) << " " << c.value;
        EXPECT_EQ(bridge->GetProgramLayout(), c.programLayout) << static_cast<int>(c.code) << " " << c.value;
        EXPECT_EQ(bridge->GetLayoutWish(), c.wishAfter) << static_cast<int>(c.code) << " " << c.value;
    }
    // Unknown codes are refused, and so is a record that does not come with AEV_ARGS.
    EXPECT_FALSE(Notice(static_cast<NaviNotice>(1000)));
    EXPECT_FALSE(Notice(static_cast<NaviNotice>(1028)));
    const LPARAM record[3] = {0, 1013, 0};
    EXPECT_FALSE(bridge->Notify(AEV_DEFAULT, record)); // only forwarded broadcasts
}

TEST_F(LumoBridgeTest, LifeCycleNotices)
{
    // Captures debug output for the start-time line checked below.
    platform::DebugCapture log;
    // Init finds the window; with navigation disabled it is forgotten again.
    owner.enabled = FALSE;
    Notice(NaviNotice::Init);
    EXPECT_EQ(LumoBridge::GetNaviWindow(), nullptr);
    owner.enabled = TRUE;
    Notice(NaviNotice::Init);
    EXPECT_EQ(LumoBridge::GetNaviWindow(), navi.Window());
    Notice(NaviNotice::Start);
    EXPECT_TRUE(bridge->IsStarted());
    EXPECT_EQ(owner.notices, (std::vector<int>{12, 13, 34}));
    EXPECT_TRUE(log.Contains("[LumoBridge] BM_NOTIFY_START : at [100000]"));

    // The program's menu button: the 3D menu, or the call screen during a call.
    Notice(NaviNotice::MainMenuCall);
    owner.call = TRUE;
    // The same notice broadcasts a different action depending on the owner's call answer, so each
    // is counted once.
    Notice(NaviNotice::MainMenuCall);
    EXPECT_EQ(recorder->Count(FID_EXT_3DMENU), 1);
    EXPECT_EQ(recorder->Count(FID_BLUETOOTH), 1);

    // The warning: the value at once, the owner and the broadcast 100 ms later.
    owner.notices.clear();
    Notice(NaviNotice::WarningClosed);
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1069, {3, 0, 0, 0}}}));
    // The delay's edge: nothing at 99 ms, everything at 100.
    Tick(99);
    EXPECT_TRUE(owner.notices.empty());
    Tick(1);
    EXPECT_EQ(owner.notices, std::vector<int>{10});
    EXPECT_EQ(recorder->Count(ACMD_NAVIWARNINGCLOSED), 1);

    // The navigation hold: show and hide send nothing while it is set.
    Notice(NaviNotice::Resize, 0);
    // Resize 0 first puts the program at pip, so the hide after the hold ends has something to
    // send.
    Notice(NaviNotice::HoldOn);
    EXPECT_TRUE(LumoBridge::IsNaviHeld());
    EXPECT_EQ(bridge->SendShow(LUMO_FULL), 1);
    EXPECT_EQ(bridge->SendHide(), 1);
    EXPECT_TRUE(NewCommands().empty());
    Notice(NaviNotice::HoldOff);
    bridge->SendHide();
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1038, {}}}));

    // Destroy forgets the window and the start; destroy end is queued.
    Notice(NaviNotice::HoldOn);
    Notice(NaviNotice::Destroy);
    EXPECT_EQ(LumoBridge::GetNaviWindow(), nullptr);
    EXPECT_FALSE(bridge->IsStarted());
    // Destroy sets the program layout back to full.
    EXPECT_EQ(bridge->GetProgramLayout(), LUMO_FULL);
    EXPECT_EQ(recorder->Count(ACMD_NAVICLOSED), 1);
    Notice(NaviNotice::DestroyEnd);
    EXPECT_FALSE(LumoBridge::IsNaviHeld());
    EXPECT_EQ(recorder->Count(ACMD_NAVITERMINATED), 1);

    // A start reported before the window is known reaches the owner once
    // the window is.
    owner.notices.clear();
    // With no known window, the start is kept and its notices come only with the next Init.
    Notice(NaviNotice::Start);
    EXPECT_TRUE(owner.notices.empty());
    Notice(NaviNotice::Init);
    EXPECT_EQ(owner.notices, (std::vector<int>{12, 13, 34}));
}

TEST_F(LumoBridgeTest, GuidanceFollowsTheProgramUnlessACallRuns)
{
    // The simulated audio processor must be installed before the device is opened, and the
    // guidance values are read back from it.
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    ASSERT_TRUE(GetUnitLink().m_hAudio.Open(u"ASP1:"));
    const struct {
        const char* what;
        BOOL call;
        BOOL allowed;
        NaviNotice code;
        LPARAM value;
        int mixing; // the guidance mixing the audio processor has afterwards
        int level;
    } cases[] = {
        {"guidance on", FALSE, TRUE, NaviNotice::GuidanceOn, 0, 1, -1},
        {"guidance off", FALSE, TRUE, NaviNotice::GuidanceOff, 0, 0, -1},
        {"on during a call", TRUE, TRUE, NaviNotice::GuidanceOn, 0, 0, -1},
        {"on, switched off in the settings", FALSE, FALSE, NaviNotice::GuidanceOn, 0, 0, -1},
        {"the program's level, low byte", FALSE, TRUE, NaviNotice::GuidanceVolume, 0x1207, 0, 7},
        {"warning closed: the stored level (3 without a block)", FALSE, TRUE, NaviNotice::WarningClosed, 0, 0, 3},
    };
    for (const auto& c : cases) {
        owner.call = c.call;
        owner.guidance = c.allowed;
        // Mixing is on only with no call and guidance allowed. For the level, 0x1207 gives 7
        // because only the low byte is taken; -1 marks rows where no level is expected.
        Notice(c.code, c.value);
        EXPECT_EQ(audio->Value(AudioIoctl::GuidanceAudio), c.mixing) << c.what;
        EXPECT_EQ(audio->Value(AudioIoctl::GuidanceLevel), c.level) << c.what;
    }
    GetUnitLink().m_hAudio.CloseHandleSafe();
    sim::CAudioProcessor::Uninstall();
}

TEST_F(LumoBridgeTest, SetVisibleShowsAndTellsTheOwner)
{
    Connect();
    // From hidden, pip sends two commands. The second call, with full, sends none, yet the owner
    // gets 35 both times.
    bridge->SetVisible(TRUE, LUMO_PIP);
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1036, {}}, {1325, {}}}));
    bridge->SetVisible(TRUE, LUMO_FULL);
    EXPECT_TRUE(NewCommands().empty());
    EXPECT_EQ(owner.notices, (std::vector<int>{35, 35}));
}

TEST_F(LumoBridgeTest, HeldRequestsRunWhenTheHoldEnds)
{
    Connect();
    // While held, the three deferred requests only replace one another. The release runs the
    // newest, the pip layout, and a second release finds nothing left.
    bridge->Hold();
    bridge->ShowDeferred(LUMO_PIP);
    bridge->HideDeferred();
    bridge->SetLayoutDeferred(LUMO_PIP);
    EXPECT_TRUE(NewCommands().empty());
    bridge->ReleaseHold();
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1036, {}}})); // only the newest
    bridge->ReleaseHold();
    EXPECT_TRUE(NewCommands().empty());
}

TEST_F(LumoBridgeTest, ACloseBeforeTheStartIsDeliveredOnce500msAfterIt)
{
    Notice(NaviNotice::Init);
    // Before the start, a close returns 0 and waits. Start clears the pending state and holds back
    // its other owner notices. The close goes out once, exactly 500 ms later, with its argument 2
    // as the first payload byte.
    EXPECT_EQ(bridge->RequestClose(2), 0);
    EXPECT_TRUE(bridge->IsClosePending());
    EXPECT_TRUE(NewCommands().empty());
    Notice(NaviNotice::Start);
    EXPECT_FALSE(bridge->IsClosePending());
    EXPECT_EQ(owner.notices, std::vector<int>{12}); // no start notices: it is closing
    Tick(499);
    EXPECT_TRUE(NewCommands().empty());
    Tick(1);
    EXPECT_EQ(NewCommands(), (std::vector<Sent>{{1035, {2, 0, 0, 0}}}));
    Tick(2000);
    EXPECT_TRUE(NewCommands().empty());
}

TEST_F(LumoBridgeTest, AHungProgramCostsAtMostTheTimeOut)
{
    Connect();
    platform::DebugCapture log;
    navi.SetFault(sim::ProgramFault::Hang);
    // The clock moves just as far as the sends wait.
    LRESULT answer = 0;
    std::uint64_t spent = 0;
    {
        // The follower moves the manual clock as far as the sends wait, so `spent` is exactly two
        // time-outs: one for the layout and one for the show.
        const ClockFollower follower(clock);
        const std::uint64_t before = clock.Now();
        answer = bridge->SendShow(LUMO_PIP);
        spent = clock.Now() - before;
    }
    EXPECT_EQ(answer, 0);
    // Two commands (layout and show), each given up after the time-out.
    EXPECT_EQ(spent, 2 * LumoBridge::kSendTimeoutMs);
    EXPECT_TRUE(log.Contains("CMD[WMUSER + 12] dropped: no answer in 500 ms"));
    EXPECT_TRUE(log.Contains("CMD[WMUSER + 301] dropped: no answer in 500 ms"));
    navi.SetFault(sim::ProgramFault::None);
    // Both sends were given up, but the commands stay with the program,
    // which handles them in their order once it goes on, before the next.
    EXPECT_EQ(bridge->SendCommand(NaviCommand::KeyA, nullptr, 0), 1);
    const std::vector<Sent> seen = NewCommands();
    // The given-up commands stay queued in the program. Once it resumes they arrive first, in
    // their order, named by their data words, before KeyA.
    EXPECT_EQ(seen, (std::vector<Sent>{{WM_USER + 12, {}}, {WM_USER + 301, {}}, {1041, {}}}))
        << seen.size() << " commands, the first " << (seen.empty() ? 0 : seen.front().data);
}

} // namespace

namespace {

TEST_F(LumoBridgeTest, TheNavigationModelsOperations)
{
    Connect();
    // Drives the bridge only through the IxExtAppBridge interface; cases again run in order on
    // shared state.
    IxExtAppBridge& link = *bridge;
    const LPARAM topmost[3] = {0, static_cast<LPARAM>(NaviNotice::Topmost), 0};
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Sent> sent;
    } cases[] = {
        {"launch: the program is started elsewhere", [&] { EXPECT_EQ(link.AppLaunch(), 1); }, {}},
        {"show in picture-in-picture", [&] { link.AppShow(FID_NAVI, LUMO_PIP); }, {{1036, {}}, {1325, {}}}},
        {"sync: the wish again, the program has the layout",
         [&] {
             Notice(NaviNotice::Resize, 0);
             link.AppSync();
         },
         {}},
        {"held: show and layout wait",
         [&] {
             link.AppHold(TRUE, 0);
             link.AppSetLayout(LUMO_FULL);
             link.AppShow(FID_NAVI, LUMO_FULL);
         },
         {}},
        {"sync ends the hold: the newest request runs", [&] { link.AppSync(); }, {{1038, {}}, {1325, {}}}},
        {"a withdrawn show hides",
         [&] {
             Notice(NaviNotice::Resize, 0);
             link.AppHold(TRUE, 0);
             link.AppShow(FID_NAVI, LUMO_PIP);
             link.AppCancelShow();
             // A show withdrawn while held becomes a hide when the hold ends.
             link.AppHold(FALSE, 0);
         },
         {{1038, {}}}},
        {"hide from full: nothing to send",
         [&] {
             Notice(NaviNotice::Resize, 2);
             link.AppHide();
         },
         {}},
        {"stop without closing", [&] { EXPECT_EQ(link.AppStop(0), 1); }, {}},
        {"stop closing", [&] { link.AppStop(1); }, {{1035, {2, 0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(NewCommands(), c.sent) << c.what;
    }
    EXPECT_EQ(link.AppGetLayout(), LUMO_HIDDEN);
    link.AppSetLayout(LUMO_PIP);
    EXPECT_EQ(link.AppGetLayout(), LUMO_PIP);
    owner.notices.clear();
    // AppEvent with AEV_ARGS takes the same three-word record as Notify, so Topmost again gives
    // the owner 34.
    EXPECT_TRUE(link.AppEvent(AEV_ARGS, reinterpret_cast<LPARAM>(topmost)));
    EXPECT_EQ(owner.notices, (std::vector<int>{34}));
}

} // namespace

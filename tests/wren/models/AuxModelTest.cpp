// The device-source model against a scripted bridge, on the manual clock:
// opening and connecting with their time-outs, request sequences with the
// exact bridge calls and notifications (the deferred request where the last
// one wins), option requests, every play mode, the browse scan with its
// automatic start, position interpolation, detach, and foreign reports.
#include "Lib_cpp/frame/KernelFrame.h"
#include "platform/base/Debug.h"
#include "tests/wren/models/DeviceSourceFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace modeltest;
using devices::BridgeReport;

constexpr int Ev(BridgeReport report)
{
    return static_cast<int>(report);
}

class AuxModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        heard = std::make_unique<frametest::ActionListener>(MODELID_DVD);
        device = std::make_unique<frametest::ActionListener>(IXA_DEVICENOTICE);
    }
    void TearDown() override
    {
        if (model)
            model->Release();
        heard.reset();
        device.reset();
        ModelFixture::TearDown();
    }
    // A model over a fake bridge; with a tree the bridge's root is the
    // test's tree, holding one list "L" of three entries.
    void Make(DWORD options, bool withTree = true)
    {
        if (model) { // a test that starts over gives back the model it had
            model->Release();
            model = nullptr;
        }
        bridge = MakeFakeBridge(&log);
        auto root = std::make_unique<TestNode>();
        root->name = u"Root";
        list = root->Add(u"L", true);
        list->Fill(3, u"t");
        list->expected = 3;
        rootNode = root.get();
        bridge->roots.push_back(std::move(root));
        model = new TestAuxModel(bridge, DEVNO_DVD, withTree ? new TestTree(&deleted) : nullptr, &log);
        model->SetOptions(options);
    }
    // Connected, holding the main zone's audio and video.
    void Ready(DWORD options = 0)
    {
        Make(options);
        Run([&] { model->Connection().ConnectDevice(); });
        Send(Ev(BridgeReport::Initialized));
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        log.clear();
        Notices();
    }
    template <class F> void Run(F f)
    {
        IxBusyScope busy(frame);
        f();
    }
    void Send(int event)
    {
        bridge->Send(event);
        Pump();
    }
    void After(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
    }
    // The model's notifications and broadcasts since the last call, as
    // "code value" with the code in hex.
    Log Notices()
    {
        kernel->DrainQueue();
        Log out;
        for (const auto& h : heard->heard) {
            char text[48];
            std::snprintf(text, sizeof text, "0x%02x %ld", h.kind, static_cast<long>(h.value));
            out.push_back(text);
        }
        heard->heard.clear();
        return out;
    }
    Log DeviceActions()
    {
        Pump();
        kernel->DrainQueue();
        Log out;
        for (const auto& h : device->heard)
            out.push_back(N(h.kind) + " " + N(h.value));
        device->heard.clear();
        return out;
    }
    // Runs one step of a request sequence ("select 1", "continue", "pause",
    // "stop", "ev N", "fail N", "refuse Play").
    void Step(const std::string& step)
    {
        std::istringstream in(step);
        std::string op;
        int value = 0;
        in >> op;
        if (op == "refuse") {
            std::string what;
            in >> what;
            bridge->Script(what, {0});
            return;
        }
        in >> value;
        if (op == "select")
            Run([&] { model->SelectTarget(AsNode(list), value, TRUE); });
        else if (op == "continue")
            Run([&] { model->PlayCurrent(); });
        else if (op == "pause")
            Run([&] { model->RequestPause(); });
        else if (op == "stop")
            Run([&] { model->Playback().Stop(0, 0); });
        else if (op == "ev")
            Send(value);
        else if (op == "fail") {
            bridge->SendFailure(static_cast<DWORD>(value));
            Pump();
        } else
            ADD_FAILURE() << "unknown step " << step;
    }

    Log log;
    FakeBridgeObject* bridge = nullptr;
    TestAuxModel* model = nullptr;
    TestNode* rootNode = nullptr;
    TestNode* list = nullptr;
    int deleted = 0;
    std::unique_ptr<frametest::ActionListener> heard;
    std::unique_ptr<frametest::ActionListener> device;
};

TEST_F(AuxModelTest, OpenAndConnectReachTheBridgeAndPostTheDeviceActions)
{
    Make(0);
    EXPECT_EQ(model->GetRoot(), AsNode(rootNode));
    EXPECT_EQ(model->GetCurrentNode(), AsNode(rootNode));
    Run([&] { EXPECT_EQ(model->Connection().ActivateDevice(0), 1); });
    EXPECT_EQ(model->GetState(), AUXS_OPENING);
    Send(Ev(BridgeReport::Opened));
    EXPECT_EQ(model->GetState(), AUXS_IDLE);
    EXPECT_EQ(DeviceActions(), (Log{"4128 40"}));

    bridge->SetDeviceInfo(77);
    Run([&] { EXPECT_EQ(model->Connection().ConnectDevice(), 1); });
    EXPECT_EQ(model->GetState(), AUXS_CONNECTING);
    EXPECT_FALSE(model->Connection().IsDeviceReady());
    Send(Ev(BridgeReport::Initialized));
    EXPECT_TRUE(model->Connection().IsDeviceReady());
    EXPECT_EQ(model->Connection().GetDeviceInfo(), 77);
    EXPECT_EQ(DeviceActions(), (Log{"4096 40"}));
    EXPECT_EQ(Notices(), (Log{"0x0a 3"}));
    // Connected already: nothing more is asked of the bridge.
    EXPECT_EQ(model->Connection().ConnectDevice(), 1);
    EXPECT_EQ(Take(log), (Log{"Connect window", "Initialize window"}));
}

TEST_F(AuxModelTest, OpenAndConnectRetryOnTheirTimeOutsUntilTheDeviceAnswers)
{
    Make(0);
    model->SetIntervals(5000, 60000, 0);
    Run([&] { model->Connection().ActivateDevice(0); });
    After(4999);
    After(1);
    After(5000);
    Send(Ev(BridgeReport::Opened));
    After(20000);
    EXPECT_EQ(Take(log), (Log{"Connect window", "Connect 0", "Connect 0"}));

    Run([&] { model->Connection().ConnectDevice(); });
    After(60000);
    Send(Ev(BridgeReport::Initialized));
    After(120000);
    EXPECT_EQ(Take(log), (Log{"Initialize window", "Initialize 0"}));
    EXPECT_TRUE(model->Connection().IsDeviceReady());

    // A bridge that refuses to initialize fails the connection at once.
    Notices();
    DeviceActions();
    model->Release();
    model = nullptr;
    log.clear();
    Make(0);
    bridge->Script("Initialize", {0});
    Run([&] { EXPECT_EQ(model->Connection().ConnectDevice(), 0); });
    EXPECT_TRUE(model->Connection().IsDeviceFailed());
    EXPECT_EQ(model->GetState(), AUXS_FAILED);
    EXPECT_EQ(Notices(), (Log{"0x02 8"}));
    EXPECT_EQ(DeviceActions(), (Log{"4129 40"}));
}

// Request sequences: the steps, then the bridge calls, the notifications
// and broadcasts (in the order heard), the state and the play state shown.
struct SequenceCase {
    const char* name;
    std::vector<std::string> steps;
    Log calls;
    Log notices;
    int state;
    int playState;
};

const SequenceCase kSequences[] = {
    {"a new target plays",
     {"select 1", "ev 8"},
     {"Play L 1 0", "SetLevel 0"},
     {"0x0c 1", "0x0c 1", "0x0d 0"},
     AUXS_PLAYING,
     AUXS_PLAYING},
    {"pause, then paused",
     {"select 0", "ev 8", "pause", "ev 20"},
     {"Play L 0 0", "SetLevel 0", "Pause", "save 2 20"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x20 0", "0x14 0"},
     AUXS_PAUSED,
     AUXS_PAUSED},
    {"a pause while the play is pending runs when playback starts",
     {"select 0", "pause", "ev 8", "ev 20"},
     {"Play L 0 0", "SetLevel 0", "Pause", "save 2 20"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x20 0", "0x14 0"},
     AUXS_PAUSED,
     AUXS_PAUSED},
    {"a play during a pending pause wins",
     {"select 0", "ev 8", "pause", "continue", "ev 20", "ev 16"},
     {"Play L 0 0", "SetLevel 0", "Pause", "save 2 20", "Play - -1 -1", "save 2 0"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x20 0", "0x14 0", "0x10 0"},
     AUXS_PLAYING,
     AUXS_PLAYING},
    {"a pause while a continue is pending runs when playing is reported",
     {"select 0", "ev 8", "pause", "ev 20", "continue", "pause", "ev 16", "ev 20"},
     {"Play L 0 0", "SetLevel 0", "Pause", "save 2 20", "Play - -1 -1", "save 2 0", "Pause", "save 2 20"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x20 0", "0x14 0", "0x10 0", "0x20 0", "0x14 0"},
     AUXS_PAUSED,
     AUXS_PAUSED},
    {"stop pauses first, then stops",
     {"select 0", "ev 8", "stop", "ev 18"},
     {"Play L 0 0", "SetLevel 0", "Pause", "Stop"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x12 0"},
     AUXS_IDLE,
     AUXS_PLAYING},
    {"the device stops on its own",
     {"select 2", "ev 8", "ev 18"},
     {"Play L 2 0", "SetLevel 0"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x0c 0", "0x12 0"},
     AUXS_IDLE,
     AUXS_PLAYING},
    {"a refused play leaves the state", {"refuse Play", "select 0"}, {"Play L 0 0"}, {"0x0c 1"}, AUXS_IDLE, 16},
    {"a play failure stops",
     {"select 0", "fail 12"},
     {"Play L 0 0", "Stop"},
     {"0x0c 1", "0x02 12"},
     AUXS_FAILED,
     AUXS_PLAYING},
    {"another failure while playing is a play failure",
     {"select 0", "ev 8", "fail 3"},
     {"Play L 0 0", "SetLevel 0", "Stop"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x02 12"},
     AUXS_FAILED,
     AUXS_PLAYING},
    {"a failure while paused stops with the bridge's error",
     {"select 0", "ev 8", "pause", "ev 20", "fail 6"},
     {"Play L 0 0", "SetLevel 0", "Pause", "save 2 20", "Stop"},
     {"0x0c 1", "0x0c 1", "0x0d 0", "0x20 0", "0x14 0", "0x02 6"},
     AUXS_FAILED,
     AUXS_PAUSED},
    {"an acknowledged request starts playback",
     {"select 0", "ev 64"},
     {"Play L 0 0", "SetLevel 0"},
     {"0x0c 1", "0x0d 0"},
     AUXS_PLAYING,
     AUXS_PLAYING},
    {"playback begun applies the video window",
     {"select 0", "ev 13"},
     {"Play L 0 0", "SetVideo 3 2 0 -2 0 0 0 0 0", "SetLevel 0"},
     {"0x0c 1", "0x0d 0"},
     AUXS_PLAYING,
     AUXS_PLAYING},
};

TEST_F(AuxModelTest, RequestSequencesCallTheBridgeAndNotifyInOrder)
{
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(c.name);
        Ready();
        for (const std::string& step : c.steps)
            Step(step);
        EXPECT_EQ(Take(log), c.calls);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(model->GetState(), c.state);
        EXPECT_EQ(model->GetPlayState(), c.playState);
        model->Release();
        model = nullptr;
        log.clear();
    }
}

TEST_F(AuxModelTest, ThePlayStateShowsTheRequestThatWillWin)
{
    Ready();
    Step("select 0");
    Step("ev 8");
    Step("pause");
    EXPECT_EQ(model->GetState(), AUXS_PAUSING);
    EXPECT_EQ(model->GetPlayState(), AUXS_PAUSED);
    Step("continue");
    EXPECT_EQ(model->Requests().GetDeferredRequest(), AUXR_PLAY);
    EXPECT_EQ(model->GetPlayState(), AUXS_PLAYING);
    EXPECT_TRUE(model->IsPlaying());
    // Not connected: a play is refused and told; idle is not playing.
    Make(0);
    Notices();
    EXPECT_EQ(model->Playback().PlayTarget(nullptr, -1), 0);
    EXPECT_EQ(Notices(), (Log{"0x0c 0"}));
    EXPECT_EQ(model->GetPlayState(), AUXS_PLAYING);
    EXPECT_FALSE(model->IsPlaying());
}

TEST_F(AuxModelTest, EveryPlayModeIsAskedOnceAndConfirmedByTheDevice)
{
    for (int mode = AUXM_A_FIRST; mode <= AUXM_B_OFF; ++mode) {
        SCOPED_TRACE(mode);
        Ready();
        // Before playback has started no mode is asked.
        EXPECT_EQ(model->Requests().RequestPlayMode(mode), 0);
        Step("select 0");
        Step("ev 8");
        log.clear();
        Notices();
        EXPECT_EQ(model->Requests().RequestPlayMode(mode), 1);
        EXPECT_EQ(model->Requests().GetPendingPlayMode(), mode);
        // Unconfirmed: a second request is refused, and so is a command.
        EXPECT_EQ(model->Requests().RequestPlayMode(AUXM_A_FIRST), 0);
        EXPECT_EQ(model->SendCommand(99, 1), 0);
        Send(mode);
        EXPECT_EQ(model->Requests().GetPendingPlayMode(), 0);
        EXPECT_TRUE(model->Requests().IsPlayMode(mode));
        const bool groupA = mode <= AUXM_A_OFF;
        const bool off = mode == AUXM_A_OFF || mode == AUXM_B_OFF;
        EXPECT_EQ(groupA ? model->Requests().GetPlayModeA() : model->Requests().GetPlayModeB(), mode);
        EXPECT_EQ(Notices(), (Log{std::string(groupA ? "0xce " : "0xcf ") + (off ? "0" : "1")}));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind(Say("SetOperation ", mode) + " 0 at", 0), 0u);
        // A bridge that answers -1 carries the mode out without a report.
        bridge->Script(Say("SetOperation ", mode), {-1});
        EXPECT_EQ(model->Requests().RequestPlayMode(mode), 1);
        EXPECT_EQ(model->Requests().GetPendingPlayMode(), 0);
        model->Release();
        model = nullptr;
        log.clear();
    }
}

TEST_F(AuxModelTest, OptionRequestsWaitForEachOtherAndTheLastOneWins)
{
    Ready();
    Step("select 0");
    Step("ev 8");
    log.clear();
    Notices();
    EXPECT_EQ(model->Requests().RequestOption8(5), 1);
    // In flight: the next request waits, the newest replaces it.
    EXPECT_EQ(model->Requests().RequestOption8(6), 0);
    EXPECT_EQ(model->Requests().RequestOption52(2), 0);
    EXPECT_EQ(model->Requests().GetDeferredRequest(), AUXR_OPTION52);
    EXPECT_EQ(model->Requests().RequestOption8(7), 0);
    EXPECT_EQ(model->RequestPause(), 0);
    EXPECT_EQ(model->Requests().GetDeferredRequest(), AUXR_PAUSE);
    EXPECT_EQ(model->Requests().RequestOption8(8), 0);
    // The reply runs the waiting request: the option goes out again.
    Send(Ev(BridgeReport::NameChanged));
    EXPECT_EQ(model->Requests().GetDeferredRequest(), 0);
    Send(Ev(BridgeReport::NameChanged));
    EXPECT_EQ(model->Requests().RequestOption52(3), 1);
    EXPECT_EQ(model->Requests().GetOption52Argument(), 3);
    Send(Ev(BridgeReport::Option52Done));
    // A failed option clears it; the next one goes out at once.
    EXPECT_EQ(model->Requests().RequestOption6(4), 1);
    Send(Ev(BridgeReport::OptionsFailed));
    EXPECT_EQ(model->Requests().RequestOption8(9), 1);
    // A play asked while an option is in flight waits for it.
    EXPECT_EQ(model->PlayCurrent(), 0);
    EXPECT_EQ(model->Requests().GetDeferredRequest(), AUXR_PLAY);
    Log calls;
    for (const std::string& line : Take(log))
        calls.push_back(line.substr(0, line.find(" at ")));
    EXPECT_EQ(
        calls,
        (Log{"SetOperation 8 5", "SetOperation 8 8", "SetOperation 52 3", "SetOperation 8 4", "SetOperation 8 9"}));
    // A bridge that refuses an option leaves nothing in flight.
    Send(Ev(BridgeReport::NameChanged));
    bridge->Script("SetOperation 52", {0});
    EXPECT_EQ(model->Requests().RequestOption52(1), 0);
    EXPECT_EQ(model->Requests().RequestOption8(2), 1);
}

TEST_F(AuxModelTest, TheScanLoadsEveryPlayableListAndStartsWhenTheDelayAllows)
{
    enum Start { Never, Early, AtEnd };
    struct Case {
        const char* name;
        int delay;
        int waitBeforeSecondPart;
        Start start;
    } cases[] = {
        {"delay 0 starts once the scan ends", 0, 0, AtEnd},
        {"a delay that ran out starts at the next load", 3000, 3000, Early},
        {"a delay not run out waits for the end", 3000, 1000, AtEnd},
        {"a negative delay never starts", -1, 5000, Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ready();
        model->Playback().SetAutoStartDelay(c.delay);
        // Root: "L" (complete), "Music" / "A" (3 entries), "Music" / "B"
        // (4 entries in two parts), "Empty".
        TestNode* music = rootNode->Add(u"Music");
        TestNode* a = music->Add(u"A", true);
        TestNode* b = music->Add(u"B", true);
        rootNode->Add(u"Empty");
        Run([&] { EXPECT_EQ(model->Browse().ScanTarget(AsNode(music)), 1); });
        a->Fill(3, u"a");
        a->expected = 3;
        Send(Ev(BridgeReport::NodeLoaded));
        b->Fill(2, u"b");
        b->expected = 4;
        After(c.waitBeforeSecondPart);
        Send(Ev(BridgeReport::NodeLoaded));
        // The next part waits while the play request is under way.
        EXPECT_EQ(model->GetState() == AUXS_PLAYNEW, c.start == Early);
        if (c.start == Early)
            Send(Ev(BridgeReport::TargetStarted));
        b->Fill(2, u"b");
        Send(Ev(BridgeReport::NodeLoaded));
        const std::string nodeA = N(reinterpret_cast<LPARAM>(a));
        const std::string nodeB = N(reinterpret_cast<LPARAM>(b));
        Log calls{"Request A 1", "Request B 1", "Request B 1"};
        Log notices{"0x06 0", "0x06 " + nodeA, "0x07 " + nodeB, "0x06 " + nodeB};
        if (c.start == Early) {
            calls = {"Request A 1", "Request B 1", "Play A 0 0", "SetLevel 0", "Request B 1"};
            notices = {"0x06 0", "0x06 " + nodeA, "0x0c 1", "0x07 " + nodeB, "0x0c 1", "0x0d 0", "0x06 " + nodeB};
        } else if (c.start == AtEnd) {
            calls.push_back("Play A 0 0");
            notices.insert(notices.end() - 1, "0x0c 1");
        }
        EXPECT_EQ(Take(log), calls);
        EXPECT_EQ(Notices(), notices);
        EXPECT_EQ(model->Browse().GetTargetListCount(), 2);
        EXPECT_EQ(model->Browse().GetTargetList(0), AsNode(a));
        EXPECT_EQ(model->Browse().GetTargetList(1), AsNode(b));
        model->Release();
        model = nullptr;
        log.clear();
    }
}

TEST_F(AuxModelTest, LoadingANodeAndResumingAScanAfterTheSourceCameBack)
{
    Ready();
    TestNode* music = rootNode->Add(u"Music");
    TestNode* a = music->Add(u"A", true);
    a->expected = 2;
    TestNode* b = rootNode->Add(u"B", true);
    b->expected = 1;
    Run([&] { EXPECT_EQ(model->Browse().LoadNode(AsNode(a)), 1); });
    // The same node again is refused; another cancels the first.
    EXPECT_EQ(model->Browse().LoadNode(AsNode(a)), 0);
    Run([&] { EXPECT_EQ(model->Browse().LoadNode(AsNode(b)), 1); });
    EXPECT_EQ(Take(log), (Log{"Request A 1", "CancelScan", "Request B 1"}));
    EXPECT_EQ(Notices(), (Log{"0x06 0", "0x06 0"}));
    Run([&] { model->Browse().LoadNode(nullptr); });
    // A scan under way when the source goes is taken up when it is back.
    Run([&] { model->Browse().ScanTarget(AsNode(music)); });
    DWORD granted = 0;
    model->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    log.clear();
    Run([&] { model->Browse().ResumeScan(); });
    EXPECT_EQ(Take(log), (Log{"Request A 1"}));
    // The device's contents changed: the current node is scanned.
    model->SetCurrentNode(AsNode(b));
    b->Add(u"b0");
    Send(Ev(BridgeReport::ScanCurrent));
    EXPECT_EQ(Take(log), (Log{"CancelScan", "Play B 0 0"}));
}

// A list that reloads on the load's start and asks for the node it shows
// again (the node is not complete yet) finds it loading: the bridge is
// asked once, and the asking does not go round.
TEST_F(AuxModelTest, ANodeAskedForAgainWhenItsLoadStartsIsLoadingAlready)
{
    Ready();
    TestNode* a = rootNode->Add(u"A", true);
    a->expected = 2;
    struct Reloader : frametest::ActionListener {
        Reloader(TestAuxModel* m, CDataNode* n) : ActionListener(MODELID_DVD), model(m), node(n) {}
        int ActionIsInvoked(int code, int kind, LPARAM value) override
        {
            if (kind == AUXK_LOADSTART && value == 0 && ++asked < 5)
                model->Browse().LoadNode(node);
            return ActionListener::ActionIsInvoked(code, kind, value);
        }
        TestAuxModel* model;
        CDataNode* node;
        int asked = 0;
    } reloader(model, AsNode(a));
    Run([&] { EXPECT_EQ(model->Browse().LoadNode(AsNode(a)), 1); });
    kernel->DrainQueue();
    EXPECT_EQ(1, reloader.asked);
    EXPECT_EQ(Take(log), (Log{"Request A 1"}));
}

TEST_F(AuxModelTest, AScanWithoutAReportFailsAfterItsTimeOut)
{
    Ready();
    model->SetIntervals(0, 0, 10000);
    TestNode* music = rootNode->Add(u"Music");
    music->Add(u"A", true);
    Run([&] { model->Browse().ScanTarget(AsNode(music)); });
    platform::DebugCapture debug;
    After(10000);
    EXPECT_TRUE(debug.Contains("[AuxModel] IsTimerForResScan() : failed to refresh Target by time out, at ["));
    EXPECT_EQ(model->GetState(), AUXS_FAILED);
    Log notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "0x02 9");
    // A scan of a tree without lists finds nothing and says so.
    TestNode* empty = rootNode->Add(u"Empty");
    EXPECT_EQ(model->Browse().ScanTarget(AsNode(empty)), 1);
    EXPECT_EQ(Notices(), (Log{"0x06 " + N(reinterpret_cast<LPARAM>(empty))}));
}

TEST_F(AuxModelTest, ThePositionGrowsBetweenReportsAndNeverPassesTheLength)
{
    Ready(AUXO_INTERPOLATE);
    Step("select 0");
    Step("ev 8");
    bridge->hasInfo = true;
    bridge->target.total = 300;
    bridge->target.elapsed = 10;
    Send(Ev(BridgeReport::TimesChanged));
    EXPECT_EQ(model->GetLength(), 300);
    struct Tick {
        int advance;
        int shown;
    } ticks[] = {{0, 10}, {999, 10}, {1, 11}, {2500, 13}, {500, 14}};
    for (const auto& s : ticks) {
        clock.Advance(static_cast<std::uint64_t>(s.advance));
        EXPECT_EQ(model->GetPlayPosition(), s.shown);
    }
    // A new report starts over from its value.
    bridge->target.elapsed = 295;
    Send(Ev(BridgeReport::TimesChanged));
    clock.Advance(9000);
    EXPECT_EQ(model->GetPlayPosition(), 300);
    // Paused, the position stands still.
    Step("pause");
    Step("ev 20");
    clock.Advance(5000);
    EXPECT_EQ(model->GetPlayPosition(), 300);
    // A seek of -5 is a seek to 0.
    model->SetPlayPosition(-5);
    EXPECT_EQ(log.back(), "Seek 0");
    EXPECT_EQ(model->GetPlayPosition(), 0);
}

TEST_F(AuxModelTest, ThePositionTimerTellsTheInterpolatedPosition)
{
    Ready(AUXO_INTERPOLATE);
    Step("select 0");
    Step("ev 8");
    bridge->hasInfo = true;
    bridge->target.total = 100;
    bridge->target.elapsed = 40;
    Send(Ev(BridgeReport::TimesChanged));
    Notices();
    Run([&] { model->Playback().SetPositionInterval(1000); });
    After(1000);
    After(1000);
    EXPECT_EQ(Notices(), (Log{"0x20 40", "0x20 41", "0x20 42"}));
}

TEST_F(AuxModelTest, TargetInformationIsNotifiedOnlyWhenItChanges)
{
    Ready();
    Step("select 0");
    Step("ev 8");
    Notices();
    bridge->hasInfo = true;
    bridge->title = u"Song";
    bridge->target.trackCount = 12;
    bridge->target.trackNumber = 3;
    Send(Ev(BridgeReport::InfoChanged));
    EXPECT_EQ(Notices(), (Log{"0xca 0", "0xcc 12", "0xcd 3"}));
    // The same values again: the title is new text, the counts are not new.
    Send(Ev(BridgeReport::InfoChanged));
    EXPECT_EQ(Notices(), (Log{"0xca 0"}));
    bridge->title.clear();
    bridge->target.trackNumber = -1;
    Send(Ev(BridgeReport::InfoChanged));
    EXPECT_EQ(Notices(), Log{});
    EXPECT_EQ(std::u16string(model->GetTitle().Text()), u"Song");
    EXPECT_EQ(model->GetTrackNumber(), 3);
}

TEST_F(AuxModelTest, ADetachWhilePausedKeepsTheResumeStateAndResetsTheDevice)
{
    Ready();
    bridge->roots.push_back(std::make_unique<TestNode>());
    Step("select 0");
    Step("ev 8");
    Step("pause");
    Step("ev 20");
    log.clear();
    Notices();
    model->DeviceStateIsChanged(DEVNO_DVD, AEV_DETACH);
    EXPECT_EQ(Take(log), (Log{"save 1 20", "Stop", "Cleanup"}));
    EXPECT_EQ(Notices(), (Log{"0x0a 1"}));
    EXPECT_FALSE(model->Connection().IsDeviceReady());
    EXPECT_EQ(deleted, 1);
    EXPECT_NE(model->GetRoot(), nullptr);
    EXPECT_EQ(model->Browse().GetTargetListCount(), 0);
    // Another device number and the plain kind change nothing.
    model->DeviceStateIsChanged(DEVNO_IPOD, AEV_DETACH);
    model->DeviceStateIsChanged(DEVNO_DVD, AEV_DEFAULT);
    EXPECT_TRUE(log.empty());
    // An attach is told and, when the model asks for it, connects.
    model->SetOptions(AUXO_CONNECTONATTACH);
    model->DeviceStateIsChanged(DEVNO_DVD, AEV_ATTACH);
    EXPECT_EQ(Notices(), (Log{"0x0a 2"}));
    EXPECT_EQ(Take(log), (Log{"Initialize window"}));
}

TEST_F(AuxModelTest, ReportsOfAnotherBridgeAreRefused)
{
    Ready();
    Log otherLog;
    FakeBridgeObject* other = MakeFakeBridge(&otherLog);
    const LPARAM word = IxWeakRef<IxWorkerThread>(other).Word();
    EXPECT_EQ(model->ActionIsInvoked(MLA_DEVICEREPORT, Ev(BridgeReport::Playing), word), 0);
    EXPECT_EQ(model->ActionIsInvoked(MLA_DEVICEREPORT, Ev(BridgeReport::Playing), 0), 0);
    EXPECT_EQ(model->GetState(), AUXS_IDLE);
    delete other;
    // A report that arrives after its bridge went resolves to nothing.
    EXPECT_EQ(model->ActionIsInvoked(MLA_DEVICEREPORT, Ev(BridgeReport::Playing), word), 0);
}

TEST_F(AuxModelTest, GivingUpTheSourceStopsAndSavesAndTakingItBackLoads)
{
    Ready(AUXO_OPENONTAKE);
    Step("select 0");
    Step("ev 8");
    log.clear();
    DWORD granted = 0;
    model->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    EXPECT_EQ(granted, MRF_AUDIO | MRF_VIDEO);
    EXPECT_EQ(Take(log), (Log{"SetVideo 1 2 0 -2 0 0 0 0 0", "save 0 0", "Stop", "Activate 0"}));
    EXPECT_EQ(model->GetState(), AUXS_IDLE);
    Run([&] { model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN); });
    EXPECT_EQ(Take(log), (Log{"load", "Connect window", "Activate 1"}));
    EXPECT_EQ(model->GetState(), AUXS_OPENING);
}

// A model that played before goes on where it was when the source comes
// back: the views shown meanwhile are told that it plays (or stays paused),
// since the device's own report of the play then changes nothing more.
TEST_F(AuxModelTest, GoingOnAfterTheSourceCameBackTellsTheViewsThePlayState)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        Ready(AUXO_RESUMEAUTOSTART);
        Step("select 0");
        Step("ev 8");
        if (paused)
            Step("ev 21");
        DWORD granted = 0;
        model->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        EXPECT_FALSE(model->IsPlaying());
        Notices();
        Run([&] { EXPECT_EQ(model->Playback().AutoStart(FALSE), 1); });
        EXPECT_EQ(model->IsPlaying(), !paused);
        EXPECT_EQ(Notices(), (Log{paused ? "0x14 0" : "0x10 0"}));
        // The device's report that it plays changes nothing more.
        if (!paused) {
            Send(Ev(BridgeReport::Playing));
            EXPECT_TRUE(Notices().empty());
        }
    }
}

TEST_F(AuxModelTest, TheVideoWindowFollowsTheVideoReports)
{
    Ready(AUXO_BROADCASTHIDE);
    const RECT full{0, 0, 800, 480};
    model->Video().SetLayoutRect(1, full);
    model->Video().SetVideoScreen(3);
    Send(Ev(BridgeReport::CameraView));
    EXPECT_EQ(Take(log), (Log{"SetVideo 6 0 0 3 1 0 0 800 480"}));
    EXPECT_EQ(Notices(), (Log{"0x23 0"}));
    Send(Ev(BridgeReport::Running));
    EXPECT_EQ(Notices(), (Log{"0x22 0"}));
    Run([&] { model->HideVideo(TRUE); });
    EXPECT_EQ(Take(log), (Log{"HideVideo 1", "SetVideo 2 0 0 3 1 0 0 800 480"}));
    Send(Ev(BridgeReport::Ended));
    EXPECT_EQ(Take(log), (Log{"SetVideo 7 0 0 3 1 0 0 800 480"}));
    EXPECT_EQ(Notices(), (Log{"0x26 0", "0x24 1"}));
}

TEST_F(AuxModelTest, AVideoOffDelayHoldsTheVideoBackUntilItRunsOut)
{
    Ready();
    model->Video().SetVideoOffDelay(-1500);
    Send(Ev(BridgeReport::CameraView));
    EXPECT_EQ(Notices(), Log{});
    After(1499);
    EXPECT_EQ(Notices(), Log{});
    After(1);
    EXPECT_EQ(Notices(), (Log{"0x23 0"}));
    // Marked off while shown: suspended until cleared.
    model->Video().MarkVideoOff(2000, TRUE);
    EXPECT_EQ(Notices(), (Log{"0x24 1"}));
    model->Video().ClearVideoOff(FALSE, TRUE);
    EXPECT_EQ(Notices(), (Log{"0x23 0"}));
    After(5000);
    EXPECT_EQ(Notices(), Log{});
}

} // namespace

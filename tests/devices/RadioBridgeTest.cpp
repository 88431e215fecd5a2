// The FM/AM radio bridge on the simulated micom: tuning, the seek and BSM
// searches on its worker, stopping, the silence that ends a search, failed
// calls and the stereo indication. The clock is the manual one: the waits
// of the bridge (power, tune, the 200 ms silence) move only when told.
#include "Source/devices/tuner/RadioBridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"

#include "tests/common/FrameWindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace devices;

namespace {

// This is the code of the notify target the bridges report through, and the only code the kernel
// listener lets through kFilter.
constexpr WORD kTunerListener = 81;
using Station = sim::CMicomTuner::Station;

class TestApp : public IxApp {
public:
    TestApp() : IxApp(u"RadioBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// The radio model's receiver: the reports that reach a live bridge.
class Owner : public IxElement {
public:
    // A report is kept only when it carries the tuner listener's code and its value still
    // resolves, through a weak reference, to a live bridge. Reports from a bridge already gone are
    // dropped.
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kTunerListener && IxWeakRef<XxRadioBridgeDevice>::Adopt(value).Get())
            reports.push_back(kind);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
};

// The fixture provides a manual clock, a frame window, the owner listening for tuner reports, and
// one notify target. It also loads a simulated band of three FM stations (8910, 9510, 10490) and
// two AM stations (603, 1530), each with its level.
class RadioBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        IxFrameWnd* window = frametest::OpenFrameWindow(u"RadioBridgeTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kTunerListener);
        // The third field matches the stereo indication the stereo test reads back: 8910 (true)
        // gives 1, 9510 (false) gives 0.
        micom->Tuner().SetStations(true, {{8910, 60, true, 0, {}}, {9510, 40, false, 0, {}}, {10490, 30, true, 0, {}}});
        micom->Tuner().SetStations(false, {{603, 20, false, 0, {}}, {1530, 50, false, 0, {}}});
        // Drains whatever the window's opening queued, so no test sees it.
        Pump();
    }
    void TearDown() override
    {
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"RadioBridgeTestClass");
    }
    // Reports reach owner.reports only when this thread dispatches its queued messages. Settle
    // therefore pumps only after the worker has come to rest.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Waits until the worker sleeps with no search left, then takes the
    // reports posted so far.
    std::vector<int> Settle(XxRadioBridgeDevice& bridge)
    {
        // The loop spins until no search is left and the worker is neither executing nor about to
        // start. Only then are all of a search's reports queued.
        while (bridge.State() != SearchState::None || bridge.GetState() == IXTHREAD_EXECUTING
               || bridge.GetState() == IXTHREAD_START_REQUESTED)
            std::this_thread::yield();
        Pump();
        std::vector<int> taken;
        // Swapping empties the list, so each Settle returns only the reports since the previous
        // one.
        taken.swap(owner.reports);
        return taken;
    }
    // Waits until one more thread than before the search (the worker)
    // blocks in its wait for a report.
    static void UntilWaiting(std::size_t before)
    {
        // The worker is known to wait once the count of blocked waiters rises above the count
        // taken before the search started.
        while (platform::BlockedWaiterCount() <= before)
            std::this_thread::yield();
    }
    static int Code(TunerReport report) { return static_cast<int>(report); }

    static constexpr DWORD kFilter[] = {kTunerListener, 0};
    platform::ManualClock clock;
    // Members are built before SetUp runs, so the micom and connection simulations exist when
    // SetUp loads the stations.
    std::shared_ptr<sim::CMicom> micom = sim::CMicom::Install();
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    TestApp app;
    HWND hwnd = nullptr;
    Owner owner;
    IxNotifyTarget* target = nullptr;
};

// Initializes and activates one bridge for a test. Deactivation and cleanup run in the destructor,
// even after a failed EXPECT, so no active bridge outlives its test.
struct Radio {
    Radio(bool fm, IxNotifyTarget* target) : bridge(fm, 0, target)
    {
        EXPECT_EQ(bridge.Initialize(0), TunerResult::Done);
        bridge.Activate(true, 0);
    }
    ~Radio()
    {
        bridge.Activate(false, 0);
        bridge.Cleanup();
    }
    IxFinalThread<XxRadioBridgeDevice> bridge;
};

} // namespace

// Activating an FM bridge powers the tuner and sets the noise filter to 1. A tune to 9510 reaches
// the micom and is reported once, as Tuned.
TEST_F(RadioBridgeTest, ATuneIsReadBackAndReported)
{
    Radio radio(true, target);
    EXPECT_TRUE(micom->Tuner().Powered());
    EXPECT_EQ(connection->TunerFilter(), 1);
    EXPECT_EQ(radio.bridge.SetFreq(9510), TunerResult::Done);
    EXPECT_EQ(micom->Tuner().Frequency(), 9510);
    EXPECT_EQ(Settle(radio.bridge), std::vector<int>{Code(TunerReport::Tuned)});
}

// On AM, 603 sets the filter to 0 and 1602 sets it back to 1.
TEST_F(RadioBridgeTest, AnAmTuneSwitchesTheNoiseFilter)
{
    Radio radio(false, target);
    EXPECT_FALSE(micom->Tuner().IsFm());
    ASSERT_EQ(radio.bridge.SetFreq(603), TunerResult::Done);
    EXPECT_EQ(connection->TunerFilter(), 0);
    ASSERT_EQ(radio.bridge.SetFreq(1602), TunerResult::Done);
    EXPECT_EQ(connection->TunerFilter(), 1);
}

// The tuner starts at the band start, 8750. A seek up answers Busy because it runs on the worker.
// It finds 8910 at level 60, the first station above, and reports it before SearchEnded.
TEST_F(RadioBridgeTest, ASeekUpFromTheBandStartFindsTheNextStation)
{
    Radio radio(true, target);
    EXPECT_EQ(micom->Tuner().Frequency(), 8750);
    EXPECT_EQ(radio.bridge.StartSeek(SearchKind::Seek, true), TunerResult::Busy);
    EXPECT_EQ(Settle(radio.bridge),
              (std::vector<int>{Code(TunerReport::StationFound), Code(TunerReport::SearchEnded)}));
    std::vector<FoundStation> found;
    radio.bridge.TakeFoundList(&found, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].frequency, 8910);
    EXPECT_EQ(found[0].level, 60);
}

// A BSM reports its start, one StationFound per station, then its end. The list it leaves is in
// rising frequency.
TEST_F(RadioBridgeTest, ABsmReportsEveryStationOfTheBandInOrder)
{
    Radio radio(true, target);
    ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Bsm, true), TunerResult::Busy);
    const int found = Code(TunerReport::StationFound);
    EXPECT_EQ(Settle(radio.bridge),
              (std::vector<int>{Code(TunerReport::BsmStarted), found, found, found, Code(TunerReport::SearchEnded)}));
    std::vector<FoundStation> list;
    radio.bridge.TakeFoundList(&list, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].frequency, 8910);
    EXPECT_EQ(list[1].frequency, 9510);
    EXPECT_EQ(list[2].frequency, 10490);
}

// The tuner is kept silent, so the search never finds anything. The stop then comes while the
// worker is known to be blocked in its wait. Only BsmStarted is ever reported; a stopped search
// posts no end.
TEST_F(RadioBridgeTest, AStopEndsARunningSearch)
{
    Radio radio(true, target);
    micom->Tuner().KeepSilent();
    const std::size_t before = platform::BlockedWaiterCount();
    ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Bsm, true), TunerResult::Busy);
    UntilWaiting(before);
    EXPECT_EQ(radio.bridge.Stop(), TunerResult::Done);
    EXPECT_EQ(Settle(radio.bridge), std::vector<int>{Code(TunerReport::BsmStarted)});
}

TEST_F(RadioBridgeTest, SilenceEndsABsmAfter200Ms)
{
    Radio radio(true, target);
    micom->Tuner().KeepSilent();
    const std::size_t before = platform::BlockedWaiterCount();
    ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Bsm, true), TunerResult::Busy);
    UntilWaiting(before);
    // One millisecond short of the silence limit the BSM still runs; the next millisecond ends it.
    clock.Advance(kSearchSilenceMs - 1);
    EXPECT_EQ(radio.bridge.State(), SearchState::BsmRunning);
    clock.Advance(1);
    // The silent end reports once, the final read once more.
    const int ended = Code(TunerReport::SearchEnded);
    EXPECT_EQ(Settle(radio.bridge), (std::vector<int>{Code(TunerReport::BsmStarted), ended, ended}));
}

// The model ends a BSM as soon as its silence is reported and tunes the
// station it chose, while the worker still reads the final frequency on the
// shared port: whichever comes first, the port ends with the station tuned.
TEST_F(RadioBridgeTest, ATuneRightAfterABsmsSilentEndKeepsItsFrequency)
{
    // The race is repeated over 30 rounds, alternating 10490 (even rounds) and 9510 (odd rounds),
    // so each round's tune differs from the last.
    constexpr int kRounds = 30;
    Radio radio(true, target);
    XxTunerPort* port = AcquireTunerPort();
    ASSERT_NE(port, nullptr);
    micom->Tuner().KeepSilent();
    for (int round = 0; round < kRounds; ++round) {
        const int station = round % 2 ? 9510 : 10490;
        ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Bsm, true), TunerResult::Busy);
        // The clock is moved only once the BSM is running and the bridge is at rest, and the test
        // then waits until the silence has ended it.
        while (radio.bridge.State() != SearchState::BsmRunning || !radio.bridge.IsAtRest())
            std::this_thread::yield();
        clock.Advance(kSearchSilenceMs);
        while (radio.bridge.State() == SearchState::BsmRunning)
            std::this_thread::yield();
        // The tune follows the BSM's end at once, while the worker may still be reading the final
        // frequency through the same port.
        radio.bridge.EndSeek(SearchKind::Bsm, true);
        ASSERT_EQ(radio.bridge.SetFreq(station), TunerResult::Done) << "round " << round;
        Settle(radio.bridge);
        EXPECT_EQ(micom->Tuner().Frequency(), station) << "round " << round;
        // Both the simulated tuner and the shared port must hold the station tuned, whichever side
        // won.
        EXPECT_EQ(port->Frequency(), station) << "round " << round;
    }
    ReleaseTunerPort(port);
}

TEST_F(RadioBridgeTest, SilenceEndsASeek)
{
    Radio radio(true, target);
    micom->Tuner().KeepSilent();
    const std::size_t before = platform::BlockedWaiterCount();
    ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Seek, false), TunerResult::Busy);
    // A second start while a seek runs also answers Busy, and the running seek stays as it was.
    EXPECT_EQ(radio.bridge.StartSeek(SearchKind::Seek, true), TunerResult::Busy); // running: nothing changes
    UntilWaiting(before);
    clock.Advance(kSearchSilenceMs);
    // Unlike a BSM, an ended seek reports only SearchEnded.
    EXPECT_EQ(Settle(radio.bridge), std::vector<int>{Code(TunerReport::SearchEnded)});
}

TEST_F(RadioBridgeTest, AFailedCallAnswersThreeAndAWrongFrequencyOne)
{
    Radio radio(true, target);
    // A failed micom call makes SetFreq answer DeviceFailure. A read-back 10 away from the asked
    // frequency makes it answer OtherValue. Neither tune posts a report.
    micom->Tuner().FailNextCall();
    EXPECT_EQ(radio.bridge.SetFreq(9510), TunerResult::DeviceFailure);
    micom->Tuner().AnswerOffBy(10);
    EXPECT_EQ(radio.bridge.SetFreq(9510), TunerResult::OtherValue);
    EXPECT_TRUE(Settle(radio.bridge).empty());
}

TEST_F(RadioBridgeTest, AFailedSearchStartReportsTheError)
{
    Radio radio(true, target);
    micom->Tuner().FailNextCall();
    // The start still answers Busy. The failure shows up only later, as an Error report and as
    // LastError.
    ASSERT_EQ(radio.bridge.StartSeek(SearchKind::Seek, true), TunerResult::Busy);
    EXPECT_EQ(Settle(radio.bridge), std::vector<int>{Code(TunerReport::Error)});
    EXPECT_EQ(radio.bridge.LastError(), TunerResult::DeviceFailure);
}

TEST_F(RadioBridgeTest, StereoFollowsTheMicomWhileActive)
{
    Radio radio(true, target);
    for (int frequency : {8910, 9510}) {
        SCOPED_TRACE(frequency);
        micom->ClearRecord();
        ASSERT_EQ(radio.bridge.SetFreq(frequency), TunerResult::Done);
        auto posts = micom->Posts();
        ASSERT_EQ(posts.size(), 1u);
        ASSERT_EQ(posts[0].code, static_cast<DWORD>(MicomNotice::RadioStMono));
        // The notice the micom posted is fed back to the bridge by hand, as its tuner event record
        // {0, code, value}.
        const DWORD record[] = {0, posts[0].code, posts[0].value};
        radio.bridge.Event(kMicomTunerEvent, record, 3);
        TunerStatus status;
        ASSERT_EQ(radio.bridge.GetStatus(&status), TunerResult::Done);
        EXPECT_EQ(status.c, frequency == 8910 ? 1 : 0);
    }
    // After deactivation, a stereo notice with value 1 is ignored, and the status keeps reading 0.
    radio.bridge.Activate(false, 0);
    const DWORD stereo[] = {0, static_cast<DWORD>(MicomNotice::RadioStMono), 1};
    radio.bridge.Event(kMicomTunerEvent, stereo, 3);
    TunerStatus status;
    radio.bridge.GetStatus(&status);
    EXPECT_EQ(status.c, 0);
}

// These bridges were never initialized, so there is no tuner port. Tune, region and status answer
// Busy, and a search start answers DeviceFailure.
TEST_F(RadioBridgeTest, WithoutAPortTheOperationsAnswerSixOrThree)
{
    IxFinalThread<XxRadioBridgeDevice> bridge(true, 0, target);
    EXPECT_EQ(bridge.SetFreq(8910), TunerResult::Busy);
    EXPECT_EQ(bridge.SetRegion(0), TunerResult::Busy);
    EXPECT_EQ(bridge.StartSeek(SearchKind::Seek, true), TunerResult::DeviceFailure);
    TunerStatus status;
    EXPECT_EQ(bridge.GetStatus(&status), TunerResult::Busy);
}

// The radio screens' band switch: the bridge let go keeps the tuner the two
// bands share powered, the other band's takes it over powered and so ends
// the switch: its own deactivation then powers the tuner down.
TEST_F(RadioBridgeTest, TheSharedTunerStaysPoweredThroughABandSwitchAndOnlyThrough)
{
    IxFinalThread<XxRadioBridgeDevice> fm(true, 0, target), am(false, 0, target);
    ASSERT_EQ(fm.Initialize(0), TunerResult::Done);
    ASSERT_EQ(am.Initialize(0), TunerResult::Done);
    fm.Activate(true, 0);
    ASSERT_TRUE(micom->Tuner().Powered());
    // This is asked for before FM's deactivation. That deactivation then leaves the tuner powered,
    // and AM's activation takes it over, so AM's deactivation is the one that powers it down.
    fm.KeepPoweredThroughSwitch();
    fm.Activate(false, 0);
    EXPECT_TRUE(micom->Tuner().Powered());
    am.Activate(true, 0);
    EXPECT_TRUE(micom->Tuner().Powered());
    am.Activate(false, 0);
    EXPECT_FALSE(micom->Tuner().Powered());
    fm.Cleanup();
    am.Cleanup();
    // Dispatches what the cleanups queued before TearDown closes the window.
    Pump();
}

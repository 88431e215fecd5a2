// The DMB and DAB bridges against the board's module on the manual clock:
// a tune and its report, a tune never echoed (two attempts, the module's
// reset through "DMB1:", reports 86 and 13), tunes refused unsent, the scan
// on the worker with each of its failures and its cancels, the DAB label
// reported only when it changed, and the picture's placements through a
// recording capture port (the second waits for the kernel's deferred work,
// switching off never does).
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/ExDeviceDMB.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/devices/PendingVideo.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/Device.h"
#include "platform/io/Serial.h"
#include "platform/ui/Window.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"
#include "tests/devices/dmb/DmbBoard.h"
#include "tests/devices/video/RecordingPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace devices;
using Bytes = std::vector<BYTE>;
// The link's commands, not the module loader's (platform/io/DmbDriver.h).
using devices::DmbCommand;

// Notification code shared by the target the bridges report through, the kernel listener's filter
// and the owner's check, so all three must stay equal.
constexpr WORD kDmbTunerListener = 81;

// Application object the frame window and kernel run under; its class name matches the one the
// fixture opens and closes, and it creates no window of its own.
class DmbApp : public IxApp {
public:
    DmbApp() : IxApp(u"DmbBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// The models' receiver: each report with the live bridge it names.
class DmbOwner : public IxElement {
public:
    // The LPARAM carries a weak reference to the reporting bridge; a report is kept only when that
    // reference still resolves, so a report from a bridge already destroyed is dropped, and other
    // codes are ignored.
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kDmbTunerListener)
            if (IxWorkerThread* bridge = IxWeakRef<IxWorkerThread>::Adopt(value).Get())
                reports.emplace_back(kind, bridge);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    // Filled when the fixture dispatches window messages on this thread, and emptied by Reports,
    // which swaps it out.
    std::vector<std::pair<int, IxWorkerThread*>> reports;
};

// Seoul carries two ensembles: frequency index 12 with KBS1 (television, sub channel 1, level 60)
// and FM4U (radio, sub channel 2, level 45, its label cycling through the three texts), and index
// 0 with MBC (sub channel 5, level 50). The stores SetUp writes name exactly these entries.
constexpr const char* kBroadcasts = "region Seoul\n"
                                    "ensemble 12\n"
                                    "tv 1 60 KBS1\n"
                                    "radio 2 45 FM4U | label AB | label ab | label FM\n"
                                    "ensemble 0\n"
                                    "tv 5 50 MBC\n";

// Builds a store entry by hand so a test can tune without scanning first; the kind is stored as
// its integer value.
DmbChannelRecord Record(int index, int frequency, DmbKind kind, int sub, LPCWSTR name)
{
    DmbChannelRecord record;
    record.index = index;
    record.frequencyIndex = frequency;
    record.kind = static_cast<int>(kind);
    record.subChannel = sub;
    record.SetName(name);
    return record;
}

// Creates and initializes one bridge for a test and cleans it up at scope exit; dmb picks the DMB
// or the DAB side and its store. Bridges given the same family share the notice of a scan's end.
struct Bridge {
    Bridge(bool dmb, IxNotifyTarget* target, std::shared_ptr<DmbFamily> family)
        : bridge(dmb, dmb ? 1 : 0, target, 3, std::move(family))
    {
        // EXPECT rather than ASSERT, because a constructor cannot return from the test.
        EXPECT_EQ(bridge.Initialize(0), TunerResult::Done);
    }
    // Cleanup runs before the thread object is destroyed, so a scan still on the worker is ended
    // first.
    ~Bridge() { bridge.Cleanup(); }
    IxFinalThread<XxDMBBridgeDevice> bridge;
};

class DmbBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores' files go under NAND/DATA of the temporary root, and the directory must exist
        // before a scan's end writes them.
        std::filesystem::create_directories(std::filesystem::path(root.Root()) / "NAND" / "DATA");
        ChannelStore(true).clear();
        ChannelStore(false).clear();
        IxFrameWnd* window = frametest::OpenFrameWindow(u"DmbBridgeTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        // The listener is added before the target exists, so no report sent during the test can be
        // missed.
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kDmbTunerListener);

        // The program port is closed so the link reopens it against the board's run time
        // registered on COM1 below; the board is shared by every test, so its state carries over
        // unless reset here.
        CloseDmbProgramPort();
        platform::RegisterSerialPeer(u"COM1:", runTime);
        platform::RegisterDevice(u"DMB1:", module);
        // Records whether the driver was closed before this test; TearDown closes it only then,
        // leaving a handle opened elsewhere as it was.
        openedDriver = !GetUnitLink().m_hDmb.IsOpen();
        GetUnitLink().m_hDmb.Open(u"DMB1:");
        runTime->Faults().Clear();
        std::string error;
        // Reloaded for each test, since a test may move to another region or change the
        // broadcasts.
        ASSERT_TRUE(runTime->LoadBroadcasts(kBroadcasts, &error)) << error;
        // An earlier test may have left the module resetting; it is waited back on air before the
        // stores are written.
        OnAir();
        ChannelStore(true)
            = {Record(0, 0, DmbKind::Television, 5, u"MBC"), Record(1, 12, DmbKind::Television, 1, u"KBS1")};
        ChannelStore(false) = {Record(0, 12, DmbKind::Radio, 2, u"FM4U")};
        // Both records are cleared last, so Sent, UnitFrames and Resets count only the test's own
        // traffic and none of SetUp's.
        runTime->ClearRecord();
        module->ClearRecord();
    }
    void TearDown() override
    {
        // Faults and silence are cleared first so the module can come back on air and answer.
        runTime->Faults().Clear();
        runTime->SetSilent(false);
        OnAir();
        // Board work still queued for the shared run time is cancelled so it cannot fire during
        // the next test's clock moves.
        sim::CBoardScheduler::Shared().Cancel(runTime.get());
        if (openedDriver)
            GetUnitLink().m_hDmb.CloseHandleSafe();
        platform::UnregisterDevice(u"DMB1:");
        // Clears the version text the link may have stored so the next test starts without it.
        SetModuleVersionText(ModuleText::Dmb, nullptr);
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"DmbBridgeTestClass");
        ChannelStore(true).clear();
        ChannelStore(false).clear();
    }
    void OnAir()
    {
        // Resetting only when off air keeps an extra reset out of Resets when the module is
        // already fine.
        if (runTime->AirState() != sim::CDmbRunTime::Air::OnAir) {
            runTime->Reset();
            Pass(sim::CDmbRunTime::kResetMs);
        }
    }
    // Moves the manual clock, then runs every board job now due; Pass(20) lets a 20 ms wait expire
    // and a reply due in it arrive.
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }
    void Pump()
    {
        // Reports arrive as window messages, so they reach the owner only once dispatched on this
        // thread.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // The reports so far, each with the bridge it names.
    std::vector<std::pair<int, IxWorkerThread*>> Reports()
    {
        Pump();
        std::vector<std::pair<int, IxWorkerThread*>> taken;
        taken.swap(owner.reports);
        return taken;
    }
    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const auto& report : Reports())
            codes.push_back(report.first);
        return codes;
    }
    // Moves the board's clock while the worker waits, until the bridge is
    // free again.
    void RunWorker(XxDMBBridgeDevice& bridge)
    {
        // Ends only when the bridge is free and its worker no longer executing; the clock moves 20
        // ms at a time only while the worker is at rest with a job still held, otherwise this
        // thread yields so the worker can reach its wait.
        while (bridge.Busy() != DmbBusy::Free || bridge.GetState() == IXTHREAD_EXECUTING) {
            if (bridge.IsAtRest() && bridge.Busy() != DmbBusy::Free)
                Pass(20);
            else
                std::this_thread::yield();
        }
    }
    void Fault(const std::string& what)
    {
        std::vector<std::string> words{"dmb", "fault"};
        // Splits at single spaces: "scanstep 3" gives the words dmb fault scanstep 3; the last
        // word runs to the end because a missing space yields npos, capped at the size.
        for (std::size_t at = 0, next = 0; at < what.size(); at = next + 1) {
            next = std::min(what.find(' ', at), what.size());
            words.push_back(what.substr(at, next - at));
        }
        sim::CConsoleRegistry console;
        const auto entries = runTime->AddConsole(console);
        // Any answer but "OK" ends the test, naming the fault asked for.
        ASSERT_EQ(console.Run(words), "OK") << what;
    }
    // The frames the unit wrote of one command.
    int Sent(DmbCommand command) const
    {
        int count = 0;
        // The command is the frame's second byte, after the lead byte, so frames shorter than two
        // bytes are skipped.
        for (const auto& traffic : runTime->Record())
            if (traffic.fromUnit && traffic.bytes.size() > 1 && traffic.bytes[1] == static_cast<BYTE>(command))
                ++count;
        return count;
    }
    int UnitFrames() const
    {
        int count = 0;
        for (const auto& traffic : runTime->Record())
            count += traffic.fromUnit ? 1 : 0;
        return count;
    }
    // Counts the reset requests the module received through its driver.
    std::size_t Resets() const { return module->CallsOf(static_cast<DWORD>(DmbIoctl::Reset)).size(); }
    static int Code(TunerReport report) { return static_cast<int>(report); }

    // Zero-terminated list of the codes the owner is registered for.
    static constexpr DWORD kFilter[] = {kDmbTunerListener, 0};
    TempRoot root;
    platform::ManualClock clock;
    DmbApp app;
    HWND hwnd = nullptr;
    DmbOwner owner;
    IxNotifyTarget* target = nullptr;
    std::shared_ptr<DmbFamily> family = std::make_shared<DmbFamily>();
    bool openedDriver = false;
    // Taken from the board shared by the whole program, not made per test, since the open port
    // keeps the peer it opened with.
    std::shared_ptr<sim::CDmbModule> module = dmbtest::TheBoard().module;
    std::shared_ptr<sim::CDmbRunTime> runTime = dmbtest::TheBoard().runTime;
};

TEST_F(DmbBridgeTest, ATuneIsEchoedAndReported)
{
    Bridge dmb(true, target, family);
    // Store index 1 is KBS1 on ensemble 12; the call returns only once the tune was echoed, so the
    // run time already names it as tuned.
    EXPECT_EQ(dmb.bridge.SetFreq(1, 1, 0, 0, 0, 0), TunerResult::Done);
    EXPECT_EQ(runTime->TunedName(), "KBS1");
    EXPECT_EQ(Codes(), std::vector<int>{Code(TunerReport::Tuned)});
    EXPECT_EQ(dmb.bridge.Busy(), DmbBusy::Free);
    EXPECT_EQ(dmb.bridge.Channel(), 1);
    TunerStatus status;
    EXPECT_EQ(dmb.bridge.GetStatus(&status), TunerResult::Done);
    // The status carries KBS1's level of 60 from the broadcasts.
    EXPECT_EQ(status.a, 60);
    EXPECT_EQ(status.c, -1);
}

TEST_F(DmbBridgeTest, ATuneNeverEchoedResetsTheModule)
{
    Bridge dmb(true, target, family);
    // With noecho, no SetChannel gets its matching echo.
    Fault("noecho");
    EXPECT_EQ(dmb.bridge.SetFreq(1, 1, 0, 0, 0, 0), TunerResult::DeviceFailure);
    // The tune is sent kDmbRetryCount times before the bridge gives up and resets the module once;
    // the reports show the reset, then a Tuned report, and the bridge is left free.
    EXPECT_EQ(Sent(DmbCommand::SetChannel), kDmbRetryCount);
    EXPECT_EQ(Resets(), 1u);
    EXPECT_EQ(Codes(), (std::vector<int>{Code(TunerReport::ModuleReset), Code(TunerReport::Tuned)}));
    EXPECT_EQ(dmb.bridge.Busy(), DmbBusy::Free);
}

TEST_F(DmbBridgeTest, TunesOutsideTheStoreOrDuringTheOtherBridgesScanAreNotSent)
{
    Bridge dmb(true, target, family);
    Bridge dab(false, target, family);
    // The DMB store holds indices 0 and 1: -1 lies below it, 2 is one past its end and 40 far
    // beyond; each is refused as Busy with nothing written.
    for (int channel : {-1, 2, 40})
        EXPECT_EQ(dmb.bridge.SetFreq(channel, 0, 0, 0, 0, 0), TunerResult::Busy) << channel;
    ChannelStore(false).clear();
    EXPECT_EQ(dab.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Busy) << "an empty store";
    EXPECT_EQ(Sent(DmbCommand::SetChannel), 0);
    EXPECT_EQ(Resets(), 0u);

    Fault("scanstep 3"); // the scan stalls, and stays on the line a while
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    // total stays negative until the worker has begun the scan, so the checks below run while the
    // scan holds the line.
    while (dmb.bridge.ScanProgress().total < 0)
        std::this_thread::yield();
    // Counted now, so any frame the refused calls below wrote would show.
    const int written = UnitFrames();
    TunerStatus status;
    IxString text;
    EXPECT_EQ(dmb.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Busy) << "its own scan";
    EXPECT_EQ(dmb.bridge.GetStatus(&status), TunerResult::Busy);
    EXPECT_EQ(dab.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Busy) << "the other bridge's scan";
    EXPECT_EQ(dab.bridge.GetStatus(&status), TunerResult::Busy);
    // AudioIsChanged is called on both bridges during the scan; the unchanged frame count shows
    // that nothing was sent for it either.
    dab.bridge.AudioIsChanged(0, 0);
    dmb.bridge.AudioIsChanged(0, 0);
    EXPECT_EQ(dmb.bridge.ScanFreq(), TunerResult::Busy);
    EXPECT_EQ(dab.bridge.ScanFreq(), TunerResult::Busy);
    EXPECT_EQ(UnitFrames(), written) << "nothing sent while the scan holds the line";
    // The cancel, then the clock run until the worker is free, ends the scan before the bridges
    // are destroyed.
    dmb.bridge.ScanFreqCancel(1, 0);
    RunWorker(dmb.bridge);
}

TEST_F(DmbBridgeTest, AScanReportsItsStepsAndItsEndToEveryBridge)
{
    Bridge dmb(true, target, family);
    Bridge dab(false, target, family);
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    // All reports but ScanComplete must form one sequence, a count and then one ScanChannel per
    // run-time scan step; the ScanComplete reports are checked apart, with the bridge each names.
    const auto reports = Reports();
    std::vector<int> codes;
    for (const auto& report : reports)
        if (report.first != Code(TunerReport::ScanComplete))
            codes.push_back(report.first);
    std::vector<int> expected{Code(TunerReport::ScanCount)};
    expected.insert(expected.end(), sim::CDmbRunTime::kScanSteps, Code(TunerReport::ScanChannel));
    EXPECT_EQ(codes, expected);
    std::vector<IxWorkerThread*> completed;
    for (const auto& report : reports)
        if (report.first == Code(TunerReport::ScanComplete))
            completed.push_back(report.second);
    // The scanning bridge hears the end first, then the other bridge of its family.
    EXPECT_EQ(completed, (std::vector<IxWorkerThread*>{&dmb.bridge, &dab.bridge}));
    EXPECT_EQ(ChannelStore(true).size(), 2u);
    EXPECT_EQ(ChannelStore(false).size(), 1u);
    // Each bridge is told what the scan found for its own store.
    EXPECT_EQ(dmb.bridge.ScanProgress().found, 2);
    EXPECT_EQ(dab.bridge.ScanProgress().found, 1);
    // The line is free again.
    EXPECT_EQ(dab.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Done);
}

// A scan's end rewrites both stores on the scanning bridge's worker while
// the user-interface thread reads them for either bridge (the names of the
// preset list and the frequency text, the band): every read sees a whole
// store, the one before the end or the one after it. Each round starts from
// stores that hold no room, so that the end's list moves them.
TEST_F(DmbBridgeTest, TheStoresAreReadWhileAScanEndRewritesThem)
{
    // Twenty rounds give the reads many chances to overlap a rewrite of the stores.
    constexpr int kRounds = 20;
    Bridge dmb(true, target, family);
    Bridge dab(false, target, family);
    // Every label either store can give before or after an end; a read of a half-written store
    // would show some other text.
    const std::vector<std::u16string> labels{u"[CH 07] MBC", u"[CH 11] KBS1", u"[CH 11] FM4U"};
    const auto read = [&](XxDMBBridgeDevice& bridge, int channel) {
        IxString name;
        // A channel missing from a store is allowed, but a label that is read must be whole;
        // GetBand is called only for its read of the store, its answer unchecked.
        if (bridge.GetChannelName(channel, &name)) {
            EXPECT_NE(std::find(labels.begin(), labels.end(), std::u16string(name.Text())), labels.end())
                << platform::ToUtf8(name.Text());
        }
        TunerBandPlan plan{};
        bridge.GetBand(1, &plan);
    };
    // One deadline for all rounds, so a worker that never finishes fails the test instead of
    // hanging it.
    const auto end = std::chrono::steady_clock::now() + testwait::kLimit;
    for (int round = 0; round < kRounds; ++round) {
        // Swapping with an empty temporary frees each store's storage, so the end must allocate
        // anew and the buffers move while the reads run.
        DmbChannelStore().swap(ChannelStore(true));
        DmbChannelStore().swap(ChannelStore(false));
        ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
        while (dmb.bridge.Busy() != DmbBusy::Free || dmb.bridge.GetState() == IXTHREAD_EXECUTING) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "round " << round;
            for (int channel : {0, 1}) {
                read(dmb.bridge, channel);
                read(dab.bridge, channel);
            }
            // As in RunWorker, the clock moves only while the worker waits.
            if (dmb.bridge.IsAtRest() && dmb.bridge.Busy() != DmbBusy::Free)
                Pass(20);
        }
        // Each round's scan finds both DMB channels again.
        ASSERT_EQ(dmb.bridge.ScanProgress().found, 2) << "round " << round;
    }
}

// The end of a scan goes to the bridges of the scanning bridge's family
// alone: a bridge another maker made hears nothing of it.
TEST_F(DmbBridgeTest, AScanEndIsToldOnlyToTheBridgesOfItsFamily)
{
    Bridge dmb(true, target, family);
    // A fresh family, so the two bridges share nothing.
    Bridge elsewhere(false, target, std::make_shared<DmbFamily>());
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    std::vector<IxWorkerThread*> completed;
    for (const auto& report : Reports())
        if (report.first == Code(TunerReport::ScanComplete))
            completed.push_back(report.second);
    EXPECT_EQ(completed, std::vector<IxWorkerThread*>{&dmb.bridge});
}

// Another area's channels stored and a scan where nothing is on the air:
// the module's list is empty, so the stores keep what they held, but each
// bridge is told that the scan found nothing.
TEST_F(DmbBridgeTest, AScanWhereNothingIsOnTheAirFindsNothingWhateverTheStoresHold)
{
    Bridge dmb(true, target, family);
    Bridge dab(false, target, family);
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    ASSERT_EQ(ChannelStore(true).size(), 2u);
    std::string error;
    // Jeju is added with no ensembles, so once the module moves there nothing is on the air.
    ASSERT_TRUE(runTime->LoadBroadcasts(std::string(kBroadcasts) + "region Jeju\n", &error)) << error;
    ASSERT_TRUE(runTime->MoveTo("Jeju"));
    // Drops the first scan's reports so the counts below see only the second scan's.
    Codes();
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    // found is -1 while the scan is still running, before the worker reached its end.
    EXPECT_EQ(dmb.bridge.ScanProgress().found, -1);
    RunWorker(dmb.bridge);
    EXPECT_EQ(ChannelStore(true).size(), 2u);
    // Both bridges see 0 found, though the DMB store still holds the two entries from the first
    // scan.
    EXPECT_EQ(dmb.bridge.ScanProgress().found, 0);
    EXPECT_EQ(dab.bridge.ScanProgress().found, 0);
    const std::vector<int> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ScanComplete)), 2);
    // The run also reports exactly one module reset.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ModuleReset)), 1);
}

TEST_F(DmbBridgeTest, EachFailureOfAScanEndsAsItShould)
{
    Bridge dmb(true, target, family);
    Bridge dab(false, target, family);
    // The begin refused twice: the module is reset.
    Fault("scanbegin");
    // ScanFreq only starts the worker, so it returns Done although the scan's begin will fail.
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    EXPECT_EQ(Sent(DmbCommand::Scan), kDmbRetryCount);
    EXPECT_EQ(Resets(), 1u);
    EXPECT_EQ(Codes(), (std::vector<int>{Code(TunerReport::ModuleReset), Code(TunerReport::Tuned)}));
    // Waits out the reset so the next section's scan starts with the module on air.
    OnAir();

    // A step that fails twice goes to the end, which stops the module's
    // scan; the stores stay.
    Fault("scanstep 3");
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    std::vector<int> codes = Codes();
    // Steps 1 and 2 are reported; the third stalls and the end follows, told to both bridges.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ScanChannel)), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ScanComplete)), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ModuleReset)), 0);
    EXPECT_FALSE(runTime->Scanning());

    // The list cut short at the end: the list is fetched again.
    Fault("listcut");
    // Emptied so that its refill shows the list was fetched.
    ChannelStore(true).clear();
    ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
    RunWorker(dmb.bridge);
    codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ModuleReset)), 0);
    // The record is not cleared between sections, so this counts ChannelList requests over the
    // whole test: one.
    EXPECT_EQ(Sent(DmbCommand::ChannelList), 1);
    EXPECT_EQ(ChannelStore(true).size(), 2u);
}

TEST_F(DmbBridgeTest, ACancelReportsOnlyWhenAskedTo)
{
    Bridge dmb(true, target, family);
    for (const int silent : {0, 1}) {
        // scanstep 5 stalls the scan at its fifth step, so it is still running when the cancel
        // comes.
        Fault("scanstep 5");
        ASSERT_EQ(dmb.bridge.ScanFreq(), TunerResult::Done);
        // The clock moves only while the worker waits; two searched steps show the scan is under
        // way.
        while (dmb.bridge.ScanProgress().searched < 2) {
            if (dmb.bridge.IsAtRest())
                Pass(20);
            std::this_thread::yield();
        }
        // The first argument is the silent flag: 0 gives one ScanCancelled report and 1 none;
        // neither gives ScanComplete, and the module's scan is stopped each time.
        dmb.bridge.ScanFreqCancel(silent, 0);
        RunWorker(dmb.bridge);
        const std::vector<int> codes = Codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ScanCancelled)), silent ? 0 : 1);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), Code(TunerReport::ScanComplete)), 0);
        EXPECT_FALSE(runTime->Scanning());
    }
    // A cancel with no scan running leaves the bridge free.
    dmb.bridge.ScanFreqCancel(0, 0);
    EXPECT_EQ(dmb.bridge.Busy(), DmbBusy::Free) << "no scan to cancel";
}

TEST_F(DmbBridgeTest, TheDabLabelIsReportedOnlyWhenItChanged)
{
    Bridge dab(false, target, family);
    ASSERT_EQ(dab.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Done);
    // Drops the Tuned report so each read below sees only its own reports.
    Reports();
    // The module sends "AB", "ab", "FM" in turn.
    const struct {
        std::u16string text;
        bool reported;
    } reads[] = {{u"AB", true}, {u"AB", false}, {u"FM", true}, {u"AB", true}};
    for (const auto& read : reads) {
        TunerStatus status;
        ASSERT_EQ(dab.bridge.GetStatus(&status), TunerResult::Done);
        // 45 is FM4U's level in the broadcasts.
        EXPECT_EQ(status.a, 45);
        IxString text;
        ASSERT_EQ(dab.bridge.GetTextData(&text), TunerResult::Done);
        EXPECT_EQ(std::u16string(text.Text()), read.text);
        EXPECT_EQ(Codes(), read.reported ? std::vector<int>{Code(TunerReport::TextChanged)} : std::vector<int>{});
    }
}

TEST_F(DmbBridgeTest, ThePictureIsPlacedAndMovedAfterTheCurrentMessage)
{
    auto port = std::make_shared<videotest::Port>();
    // The recording port takes the bridges' video calls as text; the inner block destroys the
    // bridges before the port is unregistered.
    platform::media::RegisterCapturePort(port);
    {
        Bridge dmb(true, target, family);
        Bridge dab(false, target, family);
        const struct {
            XxDMBBridgeDevice* bridge;
            std::string region;
        } cases[] = {{&dmb.bridge, "region 101 80 0 720 480"}, {&dab.bridge, "region 101 7 83 407 383"}};
        for (const auto& c : cases) {
            XxVideoPlacement placement;
            placement.planeState = 1; // a fixed placement
            placement.x = 10;
            placement.y = 10;
            placement.width = 100;
            placement.height = 100;
            port->calls.clear();
            // A fixed placement is applied at once: the region and run calls are already recorded
            // and VideoOn reported.
            ASSERT_EQ(c.bridge->SetVideo(placement), 0);
            EXPECT_TRUE(c.bridge->HasVideo());
            EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), c.region), port->calls.end()) << c.region;
            EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), "run"), port->calls.end());
            EXPECT_EQ(Codes(), std::vector<int>{Code(TunerReport::VideoOn)});
        }

        // Placed again while shown: it waits for the deferred work.
        XxVideoPlacement moved;
        moved.x = 7;
        moved.y = 83;
        moved.width = 400;
        moved.height = 300;
        port->calls.clear();
        // Placed again while shown, nothing reaches the port yet; it waits as pending until
        // ApplyPendingVideos runs the deferred work.
        ASSERT_EQ(dmb.bridge.SetVideo(moved), 0);
        EXPECT_TRUE(port->calls.empty());
        EXPECT_TRUE(HasAnyPendingVideo());
        ApplyPendingVideos();
        EXPECT_FALSE(dmb.bridge.HasPendingVideo());
        // The region runs from 7,83 to 7 + 400 = 407 and 83 + 300 = 383.
        EXPECT_EQ(port->calls, (std::vector<std::string>{"plane 1", "region 1 7 83 407 383"}));
        RECT rect{};
        dmb.bridge.GetVideoRect(&rect);
        EXPECT_EQ(rect.right, 407);

        // Switched off at once, a waiting placement forgotten.
        ASSERT_EQ(dmb.bridge.SetVideo(moved), 0);
        XxVideoPlacement off;
        off.hideA = 1;
        port->calls.clear();
        ASSERT_EQ(dmb.bridge.SetVideo(off), 0);
        EXPECT_FALSE(dmb.bridge.HasVideo());
        EXPECT_FALSE(dmb.bridge.HasPendingVideo());
        EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), "stop"), port->calls.end());
        XxVideoPlacement unknown;
        unknown.mode = 3;
        // An unknown mode is refused as Busy, as is a capture with no picture shown.
        EXPECT_EQ(dmb.bridge.SetVideo(unknown), static_cast<int>(TunerResult::Busy));
        EXPECT_EQ(dmb.bridge.Capture(u"\\NAND\\still.jpg"), TunerResult::Busy) << "no picture";
    }
    platform::media::RegisterCapturePort(nullptr);
}

TEST_F(DmbBridgeTest, CleanupEndsAScanWaitingOnTheModule)
{
    // The DAB bridge is made first and kept, to check the line after the DMB bridge is gone.
    Bridge dab(false, target, family);
    auto dmb = std::make_unique<Bridge>(true, target, family);
    // silent makes the module answer nothing, so the scan's worker waits at rest.
    Fault("silent");
    ASSERT_EQ(dmb->bridge.ScanFreq(), TunerResult::Done);
    while (!dmb->bridge.IsAtRest())
        std::this_thread::yield();
    // Cleanup ends the waiting worker without resetting the module.
    dmb->bridge.Cleanup();
    EXPECT_FALSE(dmb->bridge.IsRunning());
    EXPECT_EQ(dmb->bridge.Busy(), DmbBusy::Free);
    EXPECT_EQ(Resets(), 0u) << "the module is not at fault";
    dmb.reset();
    // Replies restored before the DAB tune, which needs its echo.
    runTime->SetSilent(false);
    // The line is free for the other bridge, and still open.
    EXPECT_EQ(dab.bridge.SetFreq(0, 0, 0, 0, 0, 0), TunerResult::Done);
}

} // namespace

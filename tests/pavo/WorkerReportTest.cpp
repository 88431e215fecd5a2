// A worker's reports reach its owner as weak handles: a report still queued
// when its worker is deleted is dropped on receipt, never dereferenced (the
// AddressSanitizer build would catch the use of the freed worker).
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/ui/Window.h"

#include "tests/common/FrameWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr WORD kTargetId = 77;

class WorkerApp : public IxApp {
public:
    WorkerApp() : IxApp(u"WorkerReportTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// A device bridge: reports once per round, and counts on its own members
// what its owner tells it back.
class Bridge : public IxWorkerThread {
public:
    Bridge(IxNotifyTarget* target, std::string name) : IxWorkerThread(target), name(std::move(name)) {}

    int Execute() override
    {
        ReportPlaying();
        ++rounds;
        return 0;
    }
    // The owner's answer to a report, on the user-interface thread.
    void Heard(int code) { heard.push_back(code); }

    const std::string name;
    std::atomic<int> rounds{0};
    std::vector<int> heard;
};

// The owner's receiver: resolves each report's handle and tells the bridge
// that is still there.
class Owner : public IxElement {
public:
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code != kTargetId)
            return 0;
        ++reports;
        if (Bridge* bridge = IxWeakRef<Bridge>::Adopt(value).Get()) {
            bridge->Heard(kind);
            reached.push_back(bridge->name);
        } else {
            ++dropped;
        }
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

    int reports = 0;
    int dropped = 0;
    std::vector<std::string> reached;
};

class WorkerReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IxFrameWnd* window = frametest::OpenFrameWindow(u"WorkerReportTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        ASSERT_NE(IxGetKernel(), nullptr);
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kTargetId);
        Pump();
    }
    void TearDown() override
    {
        if (target)
            target->Release();
        frametest::CloseFrameWindow(hwnd, u"WorkerReportTestClass");
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Starts the bridge and waits (without pumping) until its report is in
    // the window's queue.
    static void ReportOnce(Bridge& bridge)
    {
        ASSERT_TRUE(bridge.Start());
        while (bridge.rounds == 0)
            std::this_thread::yield();
    }

    static constexpr DWORD kFilter[] = {kTargetId, 0};
    WorkerApp app;
    HWND hwnd = nullptr;
    Owner owner;
    IxNotifyTarget* target = nullptr;
};

TEST_F(WorkerReportTest, AReportReachesItsLiveWorker)
{
    IxFinalThread<Bridge> bridge(target, "tuner");
    ReportOnce(bridge);
    Pump();
    EXPECT_EQ(owner.reports, 1);
    EXPECT_EQ(owner.reached, std::vector<std::string>{"tuner"});
    EXPECT_EQ(bridge.heard, std::vector<int>{IXWORKER_REPORT_PLAYING});
}

TEST_F(WorkerReportTest, AReportQueuedForAWorkerThatIsThenDeletedIsDropped)
{
    auto* gone = new IxFinalThread<Bridge>(target, "disc");
    IxFinalThread<Bridge> staying(target, "phone");
    ReportOnce(*gone);
    ReportOnce(staying);
    // Both reports wait in the queue; the first worker goes before they are
    // delivered.
    delete gone;
    Pump();
    EXPECT_EQ(owner.reports, 2);
    EXPECT_EQ(owner.dropped, 1);
    EXPECT_EQ(owner.reached, std::vector<std::string>{"phone"});
    EXPECT_EQ(staying.heard, std::vector<int>{IXWORKER_REPORT_PLAYING});
}

TEST_F(WorkerReportTest, ANewWorkerAtTheSameAddressDoesNotReceiveTheOldOnesReport)
{
    // The second worker is built where the first one was: the report queued
    // by the first names a slot generation that has moved on.
    alignas(IxFinalThread<Bridge>) unsigned char storage[sizeof(IxFinalThread<Bridge>)];
    auto* first = new (storage) IxFinalThread<Bridge>(target, "first");
    ReportOnce(*first);
    std::destroy_at(first);
    auto* second = new (storage) IxFinalThread<Bridge>(target, "second");
    const IxWeakRef<Bridge> handle(second); // the reused slot, a new generation
    Pump();
    EXPECT_EQ(owner.reports, 1);
    EXPECT_EQ(owner.dropped, 1);
    EXPECT_TRUE(second->heard.empty());
    EXPECT_EQ(handle.Get(), second);
    std::destroy_at(second);
}

TEST_F(WorkerReportTest, ReportsWithoutATargetPostNothing)
{
    IxFinalThread<Bridge> lone(nullptr, "lone");
    ReportOnce(lone);
    Pump();
    EXPECT_EQ(owner.reports, 0);
}

} // namespace

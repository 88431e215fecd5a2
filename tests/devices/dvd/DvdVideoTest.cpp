// The DVD bridge's picture over a capture port that records what it is
// asked: a show at once, a second show kept for the deferred work, a hide
// dropping a kept show, mode 3 changing nothing, the plane by layer, the
// reports of a moved picture outside the start-up, each failing step's
// result and a good show after a failed one, and the capture with and
// without a picture.
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/ui/Window.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"
#include "tests/devices/video/RecordingPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace devices;

namespace {

constexpr WORD kDvdListener = 89;

class TestApp : public IxApp {
public:
    TestApp() : IxApp(u"DvdVideoTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

class Owner : public IxElement {
public:
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kDvdListener && IxWeakRef<IxDVDBridge>::Adopt(value).Get())
            reports.push_back(kind);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
};

XxVideoPlacement Place(int mode, int layer, int x = 0, int y = 0, int width = 800, int height = 480)
{
    XxVideoPlacement p;
    p.mode = mode, p.planeState = layer, p.x = x, p.y = y, p.width = width, p.height = height;
    return p;
}

XxVideoPlacement Hide(int mode, int layer)
{
    XxVideoPlacement p = Place(mode, layer);
    p.hideA = 1;
    return p;
}

constexpr int Code(BridgeResult result)
{
    return static_cast<int>(result);
}

const std::vector<std::string> kBringUp = {"open",    "capture", "renderer", "getsetting",       "setsetting 1 7 9",
                                           "setup 0", "connect", "reset 0",  "format 720 480 30"};
const std::vector<std::string> kTakeDown = {"stop", "stop", "disconnect", "remove", "close"};

std::vector<std::string> Join(std::vector<std::string> calls, const std::vector<std::string>& more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

class DvdVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(unit.Host("HDD/CAPTURE"));
        platform::media::RegisterCapturePort(port);
        IxFrameWnd* window = frametest::OpenFrameWindow(u"DvdVideoTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &owner);
        target = new IxNotifyTarget(kDvdListener);
        bridge = std::make_unique<IxFinalThread<IxDVDBridge>>(target);
        bridge->RunRoundsByCaller();
    }
    void TearDown() override
    {
        bridge.reset();
        IxGetKernel()->RemoveListener(kFilter, &owner);
        target->Release();
        frametest::CloseFrameWindow(hwnd, u"DvdVideoTestClass");
        platform::media::RegisterCapturePort(nullptr);
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> taken;
        taken.swap(port->calls);
        return taken;
    }
    std::vector<int> Reports()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        IxGetKernel()->DrainQueue();
        std::vector<int> taken;
        taken.swap(owner.reports);
        return taken;
    }

    static constexpr DWORD kFilter[] = {kDvdListener, 0};
    TempUnit unit;
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
    TestApp app;
    HWND hwnd = nullptr;
    Owner owner;
    IxNotifyTarget* target = nullptr;
    std::unique_ptr<IxFinalThread<IxDVDBridge>> bridge;
};

const std::vector<int> kMoved = {static_cast<int>(DvdReport::PlayBegun), static_cast<int>(DvdReport::Refresh)};

TEST_F(DvdVideoTest, ASecondShowWaitsForTheDeferredWorkAndAHideDropsIt)
{
    ASSERT_EQ(bridge->SetVideo(Place(0, 0)), 0);
    EXPECT_EQ(Calls(), Join(kBringUp, {"plane 1", "region 101 0 0 800 480", "run"}));
    EXPECT_TRUE(bridge->HasVideo());

    // While the picture is shown a show only waits; the newest wins.
    EXPECT_EQ(bridge->SetVideo(Place(0, 0, 10, 20, 300, 200)), 0);
    EXPECT_EQ(bridge->SetVideo(Place(0, 0, 100, 60, 400, 240)), 0);
    EXPECT_TRUE(Calls().empty());
    Reports();
    EXPECT_TRUE(bridge->HasPendingVideo());
    EXPECT_TRUE(HasAnyPendingVideo());
    ApplyPendingVideos();
    EXPECT_FALSE(bridge->HasPendingVideo());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"plane 1", "region 1 100 60 500 300"}));
    EXPECT_EQ(Reports(), kMoved);

    // Mode 3 changes nothing, shown or waiting.
    EXPECT_EQ(bridge->SetVideo(Place(0, 0, 1, 1, 10, 10)), 0);
    EXPECT_EQ(bridge->SetVideo(Place(3, 0)), Code(BridgeResult::NotAvailable));
    EXPECT_EQ(bridge->SetVideo(Hide(3, 0)), Code(BridgeResult::NotAvailable));
    EXPECT_TRUE(bridge->HasPendingVideo());
    EXPECT_TRUE(bridge->HasVideo());
    EXPECT_TRUE(Calls().empty());

    // A hide acts at once and drops the waiting show.
    EXPECT_EQ(bridge->SetVideo(Hide(0, 0)), 0);
    EXPECT_FALSE(bridge->HasPendingVideo());
    EXPECT_FALSE(bridge->HasVideo());
    EXPECT_EQ(Calls(), Join({"plane 1"}, kTakeDown));
    ApplyPendingVideos();
    EXPECT_TRUE(Calls().empty());
    // A hide with nothing shown does nothing.
    XxVideoPlacement hide = Place(1, 0);
    hide.hideB = 1;
    EXPECT_EQ(bridge->SetVideo(hide), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DvdVideoTest, ThePlaneFollowsTheLayerForModesZeroToTwoAndThePictureCome)
{
    struct Case {
        int mode;
        int layer;
        std::vector<std::string> shown; // after the format
        std::vector<std::string> moved; // a second show
        std::vector<std::string> taken; // before the take-down
    };
    const Case cases[] = {
        {0, 0, {"plane 1", "region 101 0 0 800 480", "run"}, {"plane 1", "region 1 0 0 800 480"}, {"plane 1"}},
        {1, -1, {"region 101 0 0 800 480", "run", "plane 0"}, {"region 1 0 0 800 480", "plane 0"}, {"plane 0"}},
        {2, 1, {"region 101 0 0 800 480", "run", "plane 0"}, {"region 1 0 0 800 480", "plane 0"}, {"plane 0"}},
        {2, -2, {"region 101 0 0 800 480", "run"}, {"region 1 0 0 800 480"}, {}},
        // Moves and the picture gone leave the plane alone.
        {4, 0, {"region 101 0 0 800 480", "run"}, {"region 1 0 0 800 480"}, {}},
        {5, 1, {"region 101 0 0 800 480", "run"}, {"region 1 0 0 800 480"}, {}},
        {7, 0, {"region 101 0 0 800 480", "run"}, {"region 1 0 0 800 480"}, {}},
        // The picture come switches it as the modes 0 to 2 do: on a screen
        // that held the video before the deck had a picture (the DVD
        // screen's manager page, then its video page) it is the first
        // placement, and the graph it brings up must show on the plane.
        {6, 0, {"plane 1", "region 101 0 0 800 480", "run"}, {"plane 1", "region 1 0 0 800 480"}, {"plane 1"}},
        {6, 1, {"region 101 0 0 800 480", "run", "plane 0"}, {"region 1 0 0 800 480", "plane 0"}, {"plane 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.layer));
        ASSERT_EQ(bridge->SetVideo(Place(c.mode, c.layer)), 0);
        EXPECT_EQ(Calls(), Join(kBringUp, c.shown));
        ASSERT_EQ(bridge->SetVideo(Place(c.mode, c.layer)), 0);
        ApplyPendingVideos();
        EXPECT_EQ(Calls(), c.moved);
        ASSERT_EQ(bridge->SetVideo(Hide(c.mode, c.layer)), 0);
        EXPECT_EQ(Calls(), Join(c.taken, kTakeDown));
    }
}

// A graph brought up by a move has its plane off; the picture come turns it
// on after the deferred work. A move arriving before that work (a busy
// unit) replaces the waiting request's place but keeps its plane switch.
TEST_F(DvdVideoTest, AMoveWaitingAfterThePictureComeKeepsItsPlaneSwitch)
{
    const struct {
        int layer;
        std::vector<std::string> applied;
    } cases[] = {
        {0, {"plane 1", "region 1 100 60 400 240"}},
        {1, {"region 1 100 60 400 240", "plane 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        ASSERT_EQ(bridge->SetVideo(Place(4, c.layer)), 0);
        EXPECT_EQ(Calls(), Join(kBringUp, {"region 101 0 0 800 480", "run"}));
        ASSERT_EQ(bridge->SetVideo(Place(6, c.layer)), 0);
        ASSERT_EQ(bridge->SetVideo(Place(5, -1, 100, 60, 300, 180)), 0);
        ApplyPendingVideos();
        EXPECT_EQ(Calls(), c.applied);
        ASSERT_EQ(bridge->SetVideo(Hide(4, 0)), 0);
        Calls();
    }
}

TEST_F(DvdVideoTest, AMovedPictureIsNotReportedWhileTheDeckStartsUp)
{
    ASSERT_EQ(bridge->SetVideo(Place(0, 0)), 0);
    Reports();
    bridge->Initialize(0, 0); // the deck started, then the disc information gathered
    ASSERT_TRUE(bridge->State() == DvdState::StartUp || bridge->State() == DvdState::DiscInfo);
    Reports();
    ASSERT_EQ(bridge->ShowVideo(TRUE, TRUE, Place(0, 0, 0, 0, 400, 240)), 0);
    EXPECT_EQ(Calls().back(), "region 1 0 0 400 240");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DvdVideoTest, FailuresArePassedBackAndTheNextShowBuildsTheGraphAgain)
{
    struct Case {
        const char* refused;
        BridgeResult result;
    };
    const Case cases[] = {
        {"capture", BridgeResult::DeviceFailure}, {"connect", BridgeResult::Refused},
        {"format", BridgeResult::DeviceFailure},  {"plane", BridgeResult::DeviceFailure},
        {"region", BridgeResult::DeviceFailure},  {"run", BridgeResult::DeviceFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        port->refuse = {c.refused};
        EXPECT_EQ(bridge->SetVideo(Place(0, 0)), Code(c.result));
        EXPECT_FALSE(bridge->HasVideo());
        EXPECT_EQ(Calls().back(), "close");
        // The next show builds the graph anew, not a move of nothing.
        port->refuse.clear();
        ASSERT_EQ(bridge->SetVideo(Place(0, 0, 0, 0, 400, 240)), 0);
        EXPECT_EQ(Calls(), Join(kBringUp, {"plane 1", "region 101 0 0 400 240", "run"}));
        ASSERT_EQ(bridge->SetVideo(Hide(0, 0)), 0);
        Calls();
    }
    // A graph that does not stop stays, and answers the stop's failure.
    ASSERT_EQ(bridge->SetVideo(Place(1, 0)), 0);
    port->refuse = {"stop"};
    EXPECT_EQ(bridge->SetVideo(Hide(1, 0)), Code(BridgeResult::DeviceFailure));
    EXPECT_TRUE(bridge->HasVideo());
    port->refuse.clear();
    port->opens = false;
    ASSERT_EQ(bridge->SetVideo(Hide(1, 0)), 0);
    EXPECT_EQ(bridge->SetVideo(Place(0, 0)), Code(BridgeResult::DeviceFailure));
}

TEST_F(DvdVideoTest, CaptureWritesTheShownFrameAndNothingWithoutAPicture)
{
    const char16_t file[] = u"\\HDD\\CAPTURE\\dvd.jpg";
    port->frame = videotest::GreyFrame(720, 480);
    EXPECT_EQ(bridge->Capture(file, 0), 0);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(bridge->SetVideo(Place(0, 0)), 0);
    Calls();
    EXPECT_EQ(bridge->Capture(file, 500), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"grab 2500"}));
    EXPECT_GT(std::filesystem::file_size(unit.Host("HDD/CAPTURE/dvd.jpg")), 695u);
    std::filesystem::remove(unit.Host("HDD/CAPTURE/dvd.jpg"));
    port->refuse = {"grab"};
    EXPECT_EQ(bridge->Capture(file, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(unit.Host("HDD/CAPTURE/dvd.jpg")));
}

} // namespace

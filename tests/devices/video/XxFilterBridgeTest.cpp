// The video-input bridge over a capture port that records what it is asked:
// placements (at once, hidden at once, or waiting for the deferred work
// while a graph runs), the plane states, each failing bring-up step's
// result, SwitchVideo under the reverse camera, the play and stop reports,
// the input signals it takes and those it leaves, and the GPS stamp of its
// capture with the navigation program's notice.
#include "Source/devices/video/XxFilterBridge.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/PendingVideo.h"
#include "platform/base/Debug.h"
#include "platform/io/ProgramLinks.h"
#include "platform/ui/Window.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempRoot.h"
#include "tests/devices/video/RecordingPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using devices::BridgeReport;
using devices::BridgeResult;
using devices::XxFilterBridge;
using devices::XxVideoPlacement;

// The notify target is made with this id and it leads the listener filter; HeardElement sorts the
// actions carrying it into the bridge's reports.
constexpr WORD kReportId = 82;

// The bridge answers plain ints; these turn the enums into the values the calls and reports are
// compared with.
constexpr int Code(BridgeResult result)
{
    return static_cast<int>(result);
}

constexpr int Ev(BridgeReport report)
{
    return static_cast<int>(report);
}

// Supplies the class name the frame window is opened under; InitInstance makes no window, since
// SetUp opens the frame window itself.
class TestApp : public IxApp {
public:
    TestApp() : IxApp(u"VideoBridgeTestClass") {}
    HWND InitInstance() override { return nullptr; }
};

// What the kernel hears: the bridge's reports, the activation broadcasts
// and the devices forced present.
class HeardElement : public IxElement {
public:
    // Reports keep only the kind, so a test compares just the sequence of BridgeReport values;
    // every other action keeps its code, kind and value, the value cut to an int.
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        if (code == kReportId)
            reports.push_back(kind);
        else
            actions.push_back({code, kind, static_cast<int>(value)});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<int> reports;
    std::vector<std::vector<int>> actions;
};

// The navigation program's window: the notices it gets.
std::vector<ULONG_PTR> g_notices;
// Records the dwData of each WM_COPYDATA and answers 1; the stamp test creates a window of this
// class under kNaviWindowTitle to receive the bridge's notice.
LRESULT NaviProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        g_notices.push_back(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The bridge reads the reverse camera through RearCameraOn; SetUp puts it back to FALSE so one
// test's setting does not carry into the next.
BOOL g_rearCameraOn = FALSE;
BOOL RearCameraOn()
{
    return g_rearCameraOn;
}

// Defaults to the full 800 x 480 screen at the origin; hideA and hideB stay as the placement's
// defaults, so a hide is asked for only by setting one of them.
XxVideoPlacement Place(int mode, int planeState, int x = 0, int y = 0, int width = 800, int height = 480)
{
    XxVideoPlacement p;
    p.mode = mode, p.planeState = planeState, p.x = x, p.y = y, p.width = width, p.height = height;
    return p;
}

class XxFilterBridgeTest : public ::testing::Test {
protected:
    // The port is registered and the listener added before the bridge is built, so the bridge's
    // first graph and first activation broadcast reach the recorders.
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(m_root.Root()) / "NAND");
        platform::media::RegisterCapturePort(m_port);
        IxFrameWnd* window = frametest::OpenFrameWindow(u"VideoBridgeTestClass");
        ASSERT_NE(window, nullptr);
        m_hwnd = window->GetHandle();
        IxGetKernel()->AddListener(kFilter, &m_heard);
        m_target = new IxNotifyTarget(kReportId);
        g_rearCameraOn = FALSE;
        g_notices.clear();
        m_bridge = std::make_unique<IxFinalThread<XxFilterBridge>>(
            m_target, devices::XxVideoInput{MODELID_AUX, FID_AUX, DEVNO_AUX}, RearCameraOn);
    }
    // Undoes SetUp in reverse, the bridge first, because it was handed the notify target and its
    // graph is closed through the registered port.
    void TearDown() override
    {
        m_bridge.reset();
        IxGetKernel()->RemoveListener(kFilter, &m_heard);
        m_target->Release();
        frametest::CloseFrameWindow(m_hwnd, u"VideoBridgeTestClass");
        platform::media::RegisterCapturePort(nullptr);
    }

    // Reports and actions arrive through the window message queue and the kernel queue, so both
    // are drained before they are read.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        IxGetKernel()->DrainQueue();
    }
    // Takes the reports and clears them, so each call returns only what came since the previous
    // one.
    std::vector<int> Reports()
    {
        Pump();
        std::vector<int> taken;
        taken.swap(m_heard.reports);
        return taken;
    }
    std::vector<std::vector<int>> Actions()
    {
        Pump();
        std::vector<std::vector<int>> taken;
        taken.swap(m_heard.actions);
        return taken;
    }
    // No pumping here: the port records its calls as the bridge makes them.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> taken;
        taken.swap(m_port->calls);
        return taken;
    }
    // The record lives on the stack and its address goes in the LPARAM, so the bridge must read it
    // during OnEvent. For a signal the first entry is the input and the third its state, 1 on and
    // 0 off; for FID_CAMERAGUIDE the second is longitude and the third latitude, as the stamp
    // test's log line shows.
    void Event(LPARAM view, LPARAM second, LPARAM third, int code = AEV_ARGS)
    {
        LPARAM record[3] = {view, second, third};
        m_bridge->OnEvent(code, reinterpret_cast<LPARAM>(record));
    }
    // Active with the AUX input's signal: the video is on.
    void VideoOn()
    {
        // The activation broadcast and the signal's reports are discarded so each test starts from
        // empty records.
        m_bridge->Activate(TRUE);
        Event(FID_AUX, 0, 1);
        Reports();
        Actions();
    }
    // Reads a file under the host NAND folder; a missing file gives an empty vector.
    std::vector<BYTE> File(const char* name) const
    {
        std::ifstream in(std::filesystem::path(m_root.Root()) / "NAND" / name, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }

    // Zero-ended list of the action codes the listener is given.
    static constexpr DWORD kFilter[] = {kReportId, IXA_MODELBROADCAST, IXA_FORCENOTICE, 0};
    TempRoot m_root;
    std::shared_ptr<videotest::Port> m_port = std::make_shared<videotest::Port>();
    TestApp m_app;
    HWND m_hwnd = nullptr;
    HeardElement m_heard;
    IxNotifyTarget* m_target = nullptr;
    std::unique_ptr<IxFinalThread<XxFilterBridge>> m_bridge;
};

// Every bring-up starts with these calls; what follows depends on the mode and the plane state.
const std::vector<std::string> kBringUp = {"open",    "capture", "renderer", "getsetting",       "setsetting 1 7 9",
                                           "setup 0", "connect", "reset 0",  "format 720 480 30"};

std::vector<std::string> With(std::vector<std::string> calls, std::initializer_list<std::string> more)
{
    calls.insert(calls.end(), more);
    return calls;
}

TEST_F(XxFilterBridgeTest, APlacementShowsAtOnceOrWaitsForTheDeferredWorkWhileAGraphRuns)
{
    // Unsupported mode; without the video on, only the rectangle is kept.
    EXPECT_EQ(m_bridge->SetVideo(Place(3, 0)), Code(BridgeResult::NotAvailable));
    // With the video off, a placement returns 0 and asks the port nothing; GetVideoRect turns
    // width and height into right and bottom: 10 + 300 = 310, 20 + 200 = 220.
    EXPECT_EQ(m_bridge->SetVideo(Place(0, 0, 10, 20, 300, 200)), 0);
    EXPECT_TRUE(Calls().empty());
    RECT rect{};
    EXPECT_EQ(m_bridge->GetVideoRect(&rect), 1);
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{10, 20, 310, 220}));

    // Modes 0, 2 and 6 show (the plane is switched on), 1 does not.
    VideoOn();
    struct Case {
        int mode;
        bool plane;
    };
    // Each mode brings up a fresh graph, because the hide at the end of each pass takes the
    // previous one down at once.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{6, true}}) {
        SCOPED_TRACE(c.mode);
        XxVideoPlacement hide = Place(c.mode, 0);
        hide.hideA = 1;
        ASSERT_EQ(m_bridge->SetVideo(Place(c.mode, 0)), 0);
        std::vector<std::string> expected = kBringUp;
        if (c.plane)
            expected.push_back("plane 1");
        // The first region after a bring-up carries 101 and the full screen; later moves carry 1,
        // as the deferred placement below shows.
        expected.insert(expected.end(), {"region 101 0 0 800 480", "run"});
        EXPECT_EQ(Calls(), expected);
        // A hide request acts at once.
        ASSERT_EQ(m_bridge->SetVideo(hide), 0);
        EXPECT_FALSE(m_bridge->HasGraph());
        Calls();
    }

    // A second placement while the graph runs waits; the newest one wins.
    ASSERT_EQ(m_bridge->SetVideo(Place(0, 0)), 0);
    Calls();
    // Both placements wait while the graph runs; only the last is applied: 200 + 400 = 600, 100 +
    // 240 = 340.
    EXPECT_EQ(m_bridge->SetVideo(Place(0, 0, 100, 50, 400, 240)), 0);
    EXPECT_EQ(m_bridge->SetVideo(Place(0, 0, 200, 100, 400, 240)), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(devices::HasAnyPendingVideo());
    devices::ApplyPendingVideos();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"plane 1", "region 1 200 100 600 340"}));
    EXPECT_FALSE(devices::HasAnyPendingVideo());
    // A hide request forgets the waiting placement.
    EXPECT_EQ(m_bridge->SetVideo(Place(0, 0, 1, 1, 10, 10)), 0);
    XxVideoPlacement hide = Place(0, 0);
    hide.hideB = 1;
    EXPECT_EQ(m_bridge->SetVideo(hide), 0);
    EXPECT_FALSE(devices::HasAnyPendingVideo());
}

TEST_F(XxFilterBridgeTest, ThePlaneFollowsThePlaneState)
{
    VideoOn();
    struct Case {
        int planeState;
        std::vector<std::string> placed; // after the bring-up
        std::vector<std::string> taken;  // the take-down
    };
    const std::vector<std::string> down = {"stop", "stop", "disconnect", "remove", "close"};
    // State 0 switches the plane on before the region, 1 and -1 switch it off after run, and -2
    // leaves the plane alone both going up and coming down.
    const Case cases[] = {
        {0, {"plane 1", "region 101 0 0 800 480", "run"}, {"plane 1"}},
        {1, {"region 101 0 0 800 480", "run", "plane 0"}, {"plane 0"}},
        {-1, {"region 101 0 0 800 480", "run", "plane 0"}, {"plane 0"}},
        {-2, {"region 101 0 0 800 480", "run"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planeState);
        ASSERT_EQ(m_bridge->ShowVideo(TRUE, TRUE, Place(0, c.planeState)), 0);
        std::vector<std::string> expected = kBringUp;
        expected.insert(expected.end(), c.placed.begin(), c.placed.end());
        EXPECT_EQ(Calls(), expected);
        ASSERT_EQ(m_bridge->ShowVideo(FALSE, TRUE, Place(0, c.planeState)), 0);
        expected = c.taken;
        expected.insert(expected.end(), down.begin(), down.end());
        EXPECT_EQ(Calls(), expected);
    }
    // A graph that does not stop stays.
    ASSERT_EQ(m_bridge->ShowVideo(TRUE, FALSE, Place(1, 0)), 0);
    m_port->refuse = {"stop"};
    // A refused stop answers DeviceFailure and keeps the graph, so a later call can still reach
    // it.
    EXPECT_EQ(m_bridge->ShowVideo(FALSE, FALSE, Place(1, 0)), Code(BridgeResult::DeviceFailure));
    EXPECT_TRUE(m_bridge->HasGraph());
}

TEST_F(XxFilterBridgeTest, EachFailingBringUpStepAnswersItsResultAndLeavesNoGraph)
{
    VideoOn();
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
        m_port->refuse = {c.refused};
        EXPECT_EQ(m_bridge->SetVideo(Place(0, 0)), Code(c.result));
        EXPECT_FALSE(m_bridge->HasGraph());
        // SwitchVideo's bring-up never touches the plane, so refusing "plane" lets it succeed with
        // 0 while every other refused step answers the same result as SetVideo.
        EXPECT_EQ(m_bridge->SwitchVideo(TRUE), c.refused == std::string("plane") ? 0 : Code(c.result));
        m_bridge->SwitchVideo(FALSE);
    }
    m_port->refuse.clear();
    // A port that gives no graph fails at the first step.
    m_port->opens = false;
    EXPECT_EQ(m_bridge->SetVideo(Place(0, 0)), Code(BridgeResult::DeviceFailure));
}

TEST_F(XxFilterBridgeTest, SwitchVideoFillsTheScreenUnlessTheReverseCameraIsOn)
{
    g_rearCameraOn = TRUE;
    // With the reverse camera on, SwitchVideo answers 0 yet asks the port nothing and builds no
    // graph.
    EXPECT_EQ(m_bridge->SwitchVideo(TRUE), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(m_bridge->HasGraph());
    g_rearCameraOn = FALSE;
    EXPECT_EQ(m_bridge->SwitchVideo(TRUE), 0);
    EXPECT_EQ(Calls(), With(kBringUp, {"region 101 0 0 800 480", "run"}));
    EXPECT_EQ(m_bridge->SwitchVideo(FALSE), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop", "stop", "disconnect", "remove", "close"}));
}

TEST_F(XxFilterBridgeTest, PlayAndStopReportTheGraphsState)
{
    // Without a graph, Play and Stop answer 0 and report nothing.
    EXPECT_EQ(m_bridge->Play(nullptr, -1, 0), 0);
    EXPECT_EQ(m_bridge->Stop(), 0);
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(m_bridge->SwitchVideo(TRUE), 0);
    EXPECT_EQ(m_bridge->Play(nullptr, -1, 0), 1);
    EXPECT_EQ(m_bridge->Stop(), 1);
    EXPECT_EQ(Reports(), (std::vector<int>{Ev(BridgeReport::Running), Ev(BridgeReport::Ended)}));
    m_port->refuse = {"run", "stop"};
    // Refused run and stop each answer 0 and report Failure, and LastError keeps DeviceFailure.
    EXPECT_EQ(m_bridge->Play(nullptr, -1, 0), 0);
    EXPECT_EQ(m_bridge->LastError(), static_cast<DWORD>(BridgeResult::DeviceFailure));
    EXPECT_EQ(m_bridge->Stop(), 0);
    EXPECT_EQ(Reports(), (std::vector<int>{Ev(BridgeReport::Failure), Ev(BridgeReport::Failure)}));
    EXPECT_EQ(m_bridge->Initialize(1, 2), 1);
    EXPECT_EQ(Reports(), (std::vector<int>{Ev(BridgeReport::Initialized)}));
}

TEST_F(XxFilterBridgeTest, ItTakesOnlyItsOwnInputsSignalWhileActive)
{
    struct Case {
        const char* what;
        bool active;
        int code;
        LPARAM view;
        LPARAM state;
        std::vector<int> reports;
        bool videoOn;
    };
    const std::vector<int> on = {Ev(BridgeReport::Running), Ev(BridgeReport::CameraView)};
    // Only state 1 of the AUX input while active turns the video on; state 2, other inputs, an
    // inactive bridge and any code but AEV_ARGS report nothing.
    const Case cases[] = {
        {"own signal on", true, AEV_ARGS, FID_AUX, 1, on, true},
        {"own signal off", true, AEV_ARGS, FID_AUX, 0, {Ev(BridgeReport::Ended)}, false},
        {"own other state", true, AEV_ARGS, FID_AUX, 2, {}, false},
        {"front camera", true, AEV_ARGS, FID_FRONTCAMERA, 1, {}, false},
        {"rear camera", true, AEV_ARGS, FID_REARCAMERA, 1, {}, false},
        {"iPod", true, AEV_ARGS, FID_IPOD, 1, {}, false},
        {"not active", false, AEV_ARGS, FID_AUX, 1, {}, false},
        {"another code", true, AEV_DEFAULT, FID_AUX, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_bridge->Activate(c.active);
        Reports();
        const std::vector<std::vector<int>> activation = Actions();
        // Every Activate broadcasts attach or detach for MODELID_AUX, whatever signal follows.
        EXPECT_EQ(
            activation,
            (std::vector<std::vector<int>>{{IXA_MODELBROADCAST, c.active ? AEV_ATTACH : AEV_DETACH, MODELID_AUX}}));
        Event(c.view, 0, c.state, c.code);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(m_bridge->IsVideoOn(), c.videoOn);
        const std::vector<std::vector<int>> attached = Actions();
        // Turning the video on also forces DEVNO_AUX present; the cases that leave it off send no
        // action.
        if (c.videoOn) {
            EXPECT_EQ(attached, (std::vector<std::vector<int>>{{IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_AUX}}));
        } else {
            EXPECT_TRUE(attached.empty());
        }
        // Each case ends with the AUX input's off signal so the next starts with the video off.
        Event(FID_AUX, 0, 0);
        Reports();
    }
}

TEST_F(XxFilterBridgeTest, APositionStampsTheLastCaptureOnceAndTellsTheNavigationProgram)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = NaviProc;
    wc.lpszClassName = u"VideoBridgeNavi";
    RegisterClassW(&wc);
    HWND navi
        = CreateWindowExW(0, u"VideoBridgeNavi", kNaviWindowTitle, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(navi, nullptr);
    platform::DebugCapture log;
    VideoOn();
    // Before any capture: logged, nothing sent.
    Event(FID_CAMERAGUIDE, 127012345, 37301234);
    EXPECT_TRUE(log.Contains("[GPS Data] Latitude=[37301234], Longitude=[127012345]"));
    EXPECT_TRUE(log.Contains("[XxFilterBridge] SaveLocationData() : is not capture"));
    EXPECT_TRUE(g_notices.empty());

    ASSERT_EQ(m_bridge->SetVideo(Place(0, 0)), 0);
    m_port->frame = videotest::GreyFrame(720, 480);
    // The capture name is kept, and the next position report stamps that file.
    ASSERT_EQ(m_bridge->Capture(u"\\NAND\\photo.jpg", 0), 1);
    EXPECT_EQ(std::u16string(m_bridge->CaptureFile().Text()), u"\\NAND\\photo.jpg");
    const std::vector<BYTE> captured = File("photo.jpg");
    // Not active: nothing.
    m_bridge->Activate(FALSE);
    // While inactive the report is ignored and the file keeps its bytes.
    Event(FID_CAMERAGUIDE, 127012345, 37301234);
    EXPECT_EQ(File("photo.jpg"), captured);
    m_bridge->Activate(TRUE);
    Event(FID_CAMERAGUIDE, 127012345, 37301234);
    const std::vector<BYTE> stamped = File("photo.jpg");
    // The stamp replaces the capture's first 108 bytes, its start marker and APP1 as the
    // LocationStamp tests check, with the 180-byte location block.
    EXPECT_EQ(stamped.size(), captured.size() - 108 + 180);
    EXPECT_EQ(g_notices, (std::vector<ULONG_PTR>{kNaviPhotoStamped}));
    // The name is cleared once stamped, so the next report logs "is not capture" and sends no
    // second notice.
    EXPECT_TRUE(m_bridge->CaptureFile().IsEmpty());
    // A second report changes nothing.
    log.Clear();
    Event(FID_CAMERAGUIDE, 1, 1);
    EXPECT_EQ(File("photo.jpg"), stamped);
    EXPECT_TRUE(log.Contains("is not capture"));
    EXPECT_EQ(g_notices.size(), 1u);
    // A capture that fails keeps no name.
    m_port->refuse = {"grab"};
    // With the grab refused, Capture answers 0 and keeps no name, so no later position can stamp a
    // file that was never written.
    EXPECT_EQ(m_bridge->Capture(u"\\NAND\\other.jpg", 0), 0);
    EXPECT_TRUE(m_bridge->CaptureFile().IsEmpty());
    DestroyWindow(navi);
    UnregisterClassW(u"VideoBridgeNavi", nullptr);
}

} // namespace

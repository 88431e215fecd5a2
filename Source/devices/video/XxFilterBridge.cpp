#include "Source/devices/video/XxFilterBridge.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/PendingVideo.h"
#include "Source/devices/video/LocationStamp.h"
#include "Source/devices/video/XxFilter.h"
#include "platform/base/Debug.h"
#include "platform/io/ProgramLinks.h"
#include "platform/ui/Window.h"

namespace devices {

namespace {

constexpr DWORD kXxFilterBridgeDone = static_cast<DWORD>(BridgeResult::Done);
constexpr DWORD kNotAvailable = static_cast<DWORD>(BridgeResult::NotAvailable);

// The full screen a switched-on video fills.
constexpr int kXxFilterBridgeScreenWidth = 800;
constexpr int kXxFilterBridgeScreenHeight = 480;

} // namespace

// The placement waiting for the kernel's deferred work, with ShowVideo's
// show flag. One for every video-input bridge.
class XxFilterBridge::Pending final : public IxPendingVideo {
public:
    XxWaitingPlacement<XxFilterBridge> waiting;

    void Wait(XxFilterBridge* bridge, BOOL show, const XxVideoPlacement& where)
    {
        waiting = {bridge, show, where};
        JoinPendingVideo(this);
        RequestDeferredPlacement();
    }

    BOOL HasPendingVideo() override { return waiting.Waits() ? TRUE : FALSE; }
    void ApplyPendingVideo() override
    {
        if (const auto taken = waiting.Take(); taken.owner)
            taken.owner->ShowVideo(TRUE, taken.planeFlag, taken.placement);
    }
};

namespace {

XxFilterBridge::Pending& Waiting()
{
    static XxFilterBridge::Pending pending;
    return pending;
}

} // namespace

XxFilterBridge::XxFilterBridge(IxNotifyTarget* target, const XxVideoInput& input, RearCameraQuery rearCameraOn)
    : IxDeviceBridge(target), m_input(input), m_rearCameraOn(rearCameraOn)
{
}

XxFilterBridge::~XxFilterBridge()
{
    if (Waiting().waiting.owner == this)
        Waiting().waiting.Forget();
    m_graph.Release(true);
}

int XxFilterBridge::Initialize(DWORD first, DWORD second)
{
    m_dwInit[0] = first;
    m_dwInit[1] = second;
    Post(BridgeReport::Initialized);
    return 1;
}

void XxFilterBridge::Cleanup(DWORD, DWORD)
{
    m_dwInit[0] = m_dwInit[1] = 0;
    Stop();
    if (Waiting().waiting.owner == this)
        Waiting().waiting.Forget();
    m_graph.Release(false);
}

void XxFilterBridge::Activate(BOOL on)
{
    m_bActive = on != FALSE;
    IxPostEvent(IXA_MODELBROADCAST, on ? AEV_ATTACH : AEV_DETACH, m_input.modelId);
    // Taken again while its signal stands without a picture: the video is
    // reported on afresh, so that its placement builds the graph once more.
    if (m_bActive && m_bVideoOn && m_bPictureFailed) {
        m_bPictureFailed = FALSE;
        Post(BridgeReport::Running);
        Post(BridgeReport::CameraView);
    }
}

int XxFilterBridge::Play(CDataNode*, int, int)
{
    if (!m_graph.Shown())
        return 0;
    if (const DWORD result = m_graph.Graph()->Run(); result != kXxFilterBridgeDone) {
        Fail(static_cast<BridgeResult>(result));
        return 0;
    }
    Post(BridgeReport::Running);
    return 1;
}

int XxFilterBridge::Stop()
{
    m_bVideoOn = FALSE;
    if (!m_graph.Shown())
        return 0;
    if (const DWORD result = m_graph.Graph()->StopGraph(); result != kXxFilterBridgeDone) {
        Fail(static_cast<BridgeResult>(result));
        return 0;
    }
    Post(BridgeReport::Ended);
    return 1;
}

void XxFilterBridge::OnEvent(int code, LPARAM record)
{
    if (!m_bActive || code != AEV_ARGS || record == 0)
        return;
    const auto* values = reinterpret_cast<const LPARAM*>(record);
    if (values[0] == FID_CAMERAGUIDE) {
        const auto latitude = static_cast<DWORD>(values[2]);
        const auto longitude = static_cast<DWORD>(values[1]);
        NKDbgPrintfW(u"[GPS Data] Latitude=[%d], Longitude=[%d] \r\n", static_cast<int>(latitude),
                     static_cast<int>(longitude));
        SaveLocationData(latitude, longitude);
        return;
    }
    VideoSignal(static_cast<ViewId>(values[0]), static_cast<int>(values[2]));
}

void XxFilterBridge::VideoSignal(ViewId view, int state)
{
    // Every model that hears the forwarded events hands them all on: the
    // other inputs' signals are not this one's.
    if (view != m_input.viewId)
        return;
    m_bPictureFailed = FALSE;
    if (state == 0) {
        m_bVideoOn = FALSE;
        Post(BridgeReport::Ended);
    } else if (state == 1) {
        m_bVideoOn = TRUE;
        if (IxKernel* kernel = IxGetKernel())
            kernel->PostAction(IXA_FORCENOTICE, AEV_DEFAULT, m_input.device);
        Post(BridgeReport::Running);
        Post(BridgeReport::CameraView);
    }
}

int XxFilterBridge::GetVideoRect(RECT* rect)
{
    if (rect) {
        rect->left = m_placement.x;
        rect->top = m_placement.y;
        rect->right = m_placement.x + m_placement.width;
        rect->bottom = m_placement.y + m_placement.height;
    }
    return 1;
}

int XxFilterBridge::SetVideo(const XxVideoPlacement& placement)
{
    if (placement.mode == XXV_UNSUPPORTED)
        return static_cast<int>(kNotAvailable);
    const BOOL show = placement.mode == XXV_SHOW || placement.mode == XXV_SHOWAGAIN || placement.mode == XXV_SHOWLAST;
    if (placement.hideA || placement.hideB) {
        Waiting().waiting.Forget();
        return ShowVideo(FALSE, show, placement);
    }
    if (m_graph.Shown()) {
        // A running graph is moved after the current message.
        Waiting().Wait(this, show, placement);
        return 0;
    }
    Waiting().waiting.Forget();
    return ShowVideo(TRUE, show, placement);
}

int XxFilterBridge::ShowVideo(BOOL on, BOOL show, const XxVideoPlacement& placement)
{
    if (on) {
        m_placement = placement;
        // A graph is made only while the input's video is on.
        if (!m_bVideoOn)
            return 0;
    }
    XxVideoSteps steps;
    steps.bringUpFailed = [this](DWORD) {
        // No graph, no picture: the input's signal alone must not leave the
        // model showing its video window (the colour key). The signal stays,
        // so the next placement tries again.
        if (!m_bPictureFailed) {
            m_bPictureFailed = TRUE;
            Post(BridgeReport::Ended);
        }
    };
    steps.broughtUp = [this](BOOL) {
        if (m_bPictureFailed) {
            m_bPictureFailed = FALSE;
            Post(BridgeReport::Running);
            Post(BridgeReport::CameraView);
        }
    };
    return static_cast<int>(m_graph.Show({on, show, placement.planeState, placement}, steps));
}

int XxFilterBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    if (!m_graph.Shown())
        return 0;
    if (const DWORD result = m_graph.Capture(file, 0, 0, static_cast<DWORD>(extraWaitMs));
        result != kXxFilterBridgeDone) {
        // A frame that could not be saved is the caller's to tell (it hears
        // 0): a failure report would make the model stop the input, and its
        // picture would go while the signal stands.
        m_dwError = result;
        return 0;
    }
    m_strCapture.Assign(file);
    return 1;
}

int XxFilterBridge::SwitchVideo(BOOL on)
{
    if (on) {
        if (m_rearCameraOn && m_rearCameraOn())
            return 0;
        if (m_graph.Shown())
            return 0;
        return static_cast<int>(
            m_graph.BringUp(FALSE, {.width = kXxFilterBridgeScreenWidth, .height = kXxFilterBridgeScreenHeight}));
    }
    return static_cast<int>(m_graph.TakeDown());
}

void XxFilterBridge::SaveLocationData(DWORD latitude, DWORD longitude)
{
    if (m_strCapture.IsEmpty()) {
        NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : is not capture \r\n");
        return;
    }
    if (StampLocation(m_strCapture.Text(), latitude, longitude) != StampResult::Stamped)
        return;
    // Stamped once: a later report must not stamp the stamped file again.
    m_strCapture.Release();
    if (HWND navi = FindWindowW(nullptr, kNaviWindowTitle)) {
        const IxApp* app = IxGetApp();
        COPYDATASTRUCT notice{kNaviPhotoStamped, 0, nullptr};
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(navi, WM_COPYDATA, reinterpret_cast<WPARAM>(app ? app->GetMainWindow() : nullptr),
                                 reinterpret_cast<LPARAM>(&notice), SMTO_ABORTIFHUNG, kNaviSendTimeoutMs, &result))
            NKDbgPrintfW(u"[XxFilterBridge] SaveLocationData() : notice dropped, Error=[%ld]\r\n",
                         static_cast<long>(GetLastError()));
    }
}

} // namespace devices

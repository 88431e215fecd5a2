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

#include <new>

namespace devices {

namespace {

constexpr DWORD kDone = static_cast<DWORD>(BridgeResult::Done);
constexpr DWORD kNotAvailable = static_cast<DWORD>(BridgeResult::NotAvailable);
constexpr DWORD kOutOfMemory = static_cast<DWORD>(BridgeResult::OutOfMemory);

// The full screen a switched-on video fills.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

} // namespace

// The placement waiting for the kernel's deferred work: its bridge (null:
// none waits) and ShowVideo's arguments. One for every video-input bridge.
class XxFilterBridge::Pending final : public IxPendingVideo {
public:
    XxFilterBridge* bridge = nullptr;
    BOOL on = FALSE;
    BOOL show = FALSE;
    XxVideoPlacement placement;

    void Wait(XxFilterBridge* waiting, BOOL placeOn, BOOL showIt, const XxVideoPlacement& where)
    {
        bridge = waiting, on = placeOn, show = showIt, placement = where;
        JoinPendingVideo(this);
        if (IxKernel* kernel = IxGetKernel())
            kernel->RequestDeferredWork();
    }
    void Forget() { bridge = nullptr; }

    BOOL HasPendingVideo() override { return bridge != nullptr; }
    void ApplyPendingVideo() override
    {
        XxFilterBridge* waiting = bridge;
        bridge = nullptr;
        if (waiting)
            waiting->ShowVideo(on, show, placement);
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
    if (Waiting().bridge == this)
        Waiting().Forget();
    if (m_graph) {
        m_graph->StopGraph();
        m_graph->Destroy();
    }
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
    if (Waiting().bridge == this)
        Waiting().Forget();
    if (m_graph) {
        m_graph->Destroy();
        m_graph.reset();
    }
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
    if (!m_graph)
        return 0;
    if (const DWORD result = m_graph->Run(); result != kDone) {
        Fail(static_cast<BridgeResult>(result));
        return 0;
    }
    Post(BridgeReport::Running);
    return 1;
}

int XxFilterBridge::Stop()
{
    m_bVideoOn = FALSE;
    if (!m_graph)
        return 0;
    if (const DWORD result = m_graph->StopGraph(); result != kDone) {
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
        Waiting().Forget();
        return ShowVideo(FALSE, show, placement);
    }
    if (m_graph) {
        // A running graph is moved after the current message.
        Waiting().Wait(this, TRUE, show, placement);
        return 0;
    }
    Waiting().Forget();
    return ShowVideo(TRUE, show, placement);
}

int XxFilterBridge::ShowVideo(BOOL on, BOOL show, const XxVideoPlacement& placement)
{
    const int planeState = placement.planeState;
    if (on) {
        m_placement = placement;
        if (m_bVideoOn) {
            const BOOL planeOn = planeState == XXP_PLANEON && show;
            if (m_graph) {
                if (planeOn)
                    m_graph->SetPlane(TRUE);
                m_graph->SetVideoRegion(FALSE, placement.x, placement.y, placement.width, placement.height);
            } else if (const DWORD result
                       = BringUp(planeOn, placement.x, placement.y, placement.width, placement.height);
                       result != kDone) {
                // No graph, no picture: the input's signal alone must not
                // leave the model showing its video window (the colour key).
                // The signal stays, so the next placement tries again.
                if (!m_bPictureFailed) {
                    m_bPictureFailed = TRUE;
                    Post(BridgeReport::Ended);
                }
                return static_cast<int>(result);
            } else if (m_bPictureFailed) {
                m_bPictureFailed = FALSE;
                Post(BridgeReport::Running);
                Post(BridgeReport::CameraView);
            }
            if ((planeState == XXP_PLANEOFF || planeState == XXP_PLANEKEEP) && show)
                m_graph->SetPlane(FALSE);
        }
    } else if (m_graph) {
        if (planeState >= XXP_PLANEKEEP && show)
            m_graph->SetPlane(planeState == XXP_PLANEON ? TRUE : FALSE);
        if (const DWORD result = TakeDown(); result != kDone)
            return static_cast<int>(result);
    }
    return 0;
}

DWORD XxFilterBridge::BringUp(BOOL planeOn, int x, int y, int width, int height)
{
    std::unique_ptr<XxFilter> graph(new (std::nothrow) XxFilter());
    if (!graph) {
        IxRecordError(IXERR_NOMEMORY);
        return kOutOfMemory;
    }
    if (const DWORD result = graph->BringUp(planeOn, x, y, width, height); result != kDone)
        return result;
    m_graph = std::move(graph);
    return kDone;
}

DWORD XxFilterBridge::TakeDown()
{
    if (const DWORD result = m_graph->TakeDown(); result != kDone)
        return result;
    m_graph.reset();
    return kDone;
}

int XxFilterBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    if (!m_graph)
        return 0;
    if (const DWORD result = m_graph->Capture(file, 0, 0, static_cast<DWORD>(extraWaitMs)); result != kDone) {
        Fail(static_cast<BridgeResult>(result));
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
        if (m_graph)
            return 0;
        return static_cast<int>(BringUp(FALSE, 0, 0, kScreenWidth, kScreenHeight));
    }
    if (m_graph)
        return static_cast<int>(TakeDown());
    return 0;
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

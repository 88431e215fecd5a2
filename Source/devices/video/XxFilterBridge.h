// The bridge of a live video input: the AUX input and the two cameras. It
// shows the input's picture through a video graph (XxFilter) at the
// placement its model asks for, switches the renderer's plane, captures the
// picture into a JPEG file, and stamps the last capture with the position
// the navigation program reports (LocationStamp.h), then tells the program.
//
// The input's signal reaches the bridge as a forwarded event (OnEvent, kind
// AEV_ARGS, a record {view, notice, state}): state 1 turns the video on
// (the input's device is forced present, reports Running and CameraView),
// 0 off (Ended). A bridge takes only its own input's view; every model that
// hears the forwarded events hands them all to its bridge. A record whose
// view is the camera guide's carries a position {guide, longitude,
// latitude}.
//
// A placement asked for while a graph runs waits for the kernel's deferred
// work (PendingVideo.h): one placement for all video-input bridges, the
// newest replacing an older one. Everything runs on the user-interface
// thread; the worker has no work.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/video/VideoOutput.h"
#include "platform/base/Types.h"

namespace devices {

// What tells one video input from another.
struct XxVideoInput {
    int modelId = 0; // broadcast on activation
    int viewId = 0;  // the view whose signal is the input's
    int device = 0;  // forced present when the video comes on
};

// Plane states of a placement.
enum : int {
    XXP_PLANEON = 0,   // the renderer's plane on
    XXP_PLANEOFF = 1,  // the plane off
    XXP_PLANEKEEP = -1 // the plane off when placed, left alone when taken down
};

// Modes of SetVideo.
enum : int {
    XXV_SHOW = 0,
    XXV_HIDE = 1,
    XXV_SHOWAGAIN = 2,
    XXV_UNSUPPORTED = 3,
    XXV_SHOWLAST = 6,
};

class XxFilterBridge : public IxDeviceBridge {
public:
    // Whether the rear camera is on (then SwitchVideo leaves the screen to
    // it); null: never.
    using RearCameraQuery = BOOL (*)();

    XxFilterBridge(IxNotifyTarget* target, const XxVideoInput& input, RearCameraQuery rearCameraOn);
    ~XxFilterBridge() override;

    int Initialize(DWORD first, DWORD second) override;
    void Cleanup(DWORD first, DWORD second) override;
    void Activate(BOOL on) override;
    int Play(CDataNode* node, int index, int start) override;
    int Stop() override;
    void OnEvent(int code, LPARAM record) override;
    int GetVideoRect(RECT* rect) override;
    int SetVideo(const XxVideoPlacement& placement) override;
    // The picture into a JPEG file; 1 when written. A failure is kept as
    // the last error and posts no failure report: the picture goes on.
    int Capture(LPCWSTR file, int extraWaitMs) override;
    int SwitchVideo(BOOL on) override;

    // Places the picture (on) or takes the graph down (off); a graph is
    // made only while the video is on. 0, or the failing step's result.
    int ShowVideo(BOOL on, BOOL show, const XxVideoPlacement& placement);

    BOOL IsActive() const { return m_bActive; }
    BOOL IsVideoOn() const { return m_bVideoOn; }
    // The signal stands and the video is on, but its graph could not be
    // built: the next placement tries again.
    BOOL IsPictureFailed() const { return m_bPictureFailed; }
    BOOL HasGraph() const { return m_graph.Shown() ? TRUE : FALSE; }
    const IxString& CaptureFile() const { return m_strCapture; }

    // Stamps the last capture with the position (values as LocationStamp.h
    // reads them) and sends the navigation program the stamped notice; the
    // capture is forgotten once stamped.
    void SaveLocationData(DWORD latitude, DWORD longitude);

    class Pending;

private:
    void VideoSignal(ViewId view, int state);

    XxVideoInput m_input;
    RearCameraQuery m_rearCameraOn;
    XxVideoOutput m_graph;
    DWORD m_dwInit[2] = {0, 0};
    IxString m_strCapture;
    BOOL m_bVideoOn = FALSE;
    BOOL m_bPictureFailed = FALSE; // the signal is there but its graph could not be built
    BOOL m_bActive = FALSE;
    XxVideoPlacement m_placement;
};

} // namespace devices

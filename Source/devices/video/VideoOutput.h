// A device's picture on the screen: the video graph (XxFilter) a bridge
// owns while its picture shows, and the show/hide core the DVD, DMB and
// video-input bridges share. The core brings the graph up or moves its
// picture, switches the renderer's plane by the request's layer and takes
// the graph down; a bridge hangs its own reports and log lines on the core's
// steps (XxVideoSteps). A bridge whose steps come in another order (the
// iPod's window) runs them itself over the same graph. User-interface thread.
#pragma once

#include "Source/devices/VideoPlacement.h"
#include "platform/base/Types.h"

#include <functional>
#include <memory>

namespace devices {

class XxFilter;

// A show or hide request as the core takes it.
struct XxVideoShow {
    BOOL on = FALSE;          // show (or move) the picture, else take it down
    BOOL planeSwitch = FALSE; // the request may switch the renderer's plane
    int layer = 0;            // 0: the plane on; -1 or 1: off once placed
    XxVideoPlacement where;   // the picture's rectangle
};

// What a bridge does at the core's steps; an empty step does nothing.
struct XxVideoSteps {
    // Just before the plane is switched on for a show (first: while the
    // graph is being brought up).
    std::function<void(bool first)> planeOn;
    // After a running graph's picture moved.
    std::function<void()> moved;
    // After the graph came up (planeOn: with its plane switched on).
    std::function<void(BOOL planeOn)> broughtUp;
    // A bring-up failed with this result (the graph is let go again).
    std::function<void(DWORD result)> bringUpFailed;
    // Just before the plane is switched off after a show.
    std::function<void()> planeOff;
    // A hide set the plane (on or off) before the stop.
    std::function<void(BOOL on)> hidePlaneSet;
    // Just before a hide stops the graph.
    std::function<void()> stopping;
    // After a hide let the graph go.
    std::function<void()> takenDown;
};

class XxVideoOutput {
public:
    XxVideoOutput();
    ~XxVideoOutput();
    XxVideoOutput(const XxVideoOutput&) = delete;
    XxVideoOutput& operator=(const XxVideoOutput&) = delete;

    // Whether a graph stands, and the graph itself (null without one).
    bool Shown() const { return m_graph != nullptr; }
    XxFilter* Graph() const { return m_graph.get(); }

    // A graph made with none of its steps run, for a bridge that runs them
    // in its own order: Done (also when one stands), or OutOfMemory with
    // the last error recorded.
    DWORD Make();
    // The whole bring-up in the graph's order (XxFilter::BringUp), the plane
    // switched on before the first placement when planeOn (beforePlane just
    // before it): Done, or the failing step's result with the graph let go.
    DWORD BringUp(BOOL planeOn, const XxVideoPlacement& where, const std::function<void()>& beforePlane = {});
    // The renderer's plane, when a graph stands.
    void SetPlane(BOOL on);
    // Stops the graph and lets it go: Done, or the stop's failure (the
    // graph stays then). Done without a graph.
    DWORD TakeDown();
    // Lets the graph go whatever its stop answers (stopped first when stop).
    void Release(bool stop);
    // The picture into a JPEG file (XxFilter::Capture): NotAvailable
    // without a graph.
    DWORD Capture(LPCWSTR file, DWORD width, DWORD height, DWORD extraWaitMs);

    // The show/hide core:
    // - show, with a graph: the plane on for layer 0 when the plane may be
    //   switched, the region moved; without: the bring-up (its failure is
    //   answered). Then, for layer -1 or 1 when the plane may be switched,
    //   the plane off.
    // - hide, with a graph: for layer -1 or above when the plane may be
    //   switched, the plane on for layer 0 and off otherwise; the take-down
    //   (a failed stop is answered, the graph stays).
    // Done, or the failing step's result.
    DWORD Show(const XxVideoShow& show, const XxVideoSteps& steps);

private:
    DWORD Hide(const XxVideoShow& show, const XxVideoSteps& steps);

    std::unique_ptr<XxFilter> m_graph;
};

} // namespace devices

// The video graph: a live video input on the screen. The board's capture
// port (platform/media/CapturePort.h) gives the graph its capture filter
// and renderer; the renderer draws into the port's video plane at a region
// of the screen, and the graph grabs the frame it holds into a JPEG file
// (JpegEncoder.h). A file to play goes over the media engine.
//
// Bringing a video up: Create, AddFilters, ConnectPins (0: the caller
// answers Refused), SetCaptureFormat, SetPlane(1) where wanted,
// SetVideoRegion(first, ...), Run. Taking it down: StopGraph, Destroy.
//
// Every operation answers a BridgeResult (as a DWORD) unless it says
// otherwise. Runs on the caller's thread; a capture blocks it up to the
// frame's wait.
#pragma once

#include "Source/devices/DeviceBridge.h"
#include "platform/base/Types.h"
#include "platform/media/CapturePort.h"
#include "platform/media/MediaEngine.h"

#include <functional>
#include <memory>

namespace devices {

class XxFilter {
public:
    using EngineFactory = std::function<std::unique_ptr<platform::media::MediaEngine>()>;

    // The time a capture waits for the frame beyond the caller's extra wait.
    static constexpr DWORD kFrameWaitMs = 2000;

    // Files play over engines of the factory (FFmpeg's by default).
    explicit XxFilter(EngineFactory factory = {});
    ~XxFilter();
    XxFilter(const XxFilter&) = delete;
    XxFilter& operator=(const XxFilter&) = delete;

    // A graph on the board's capture port: Done, or DeviceFailure without
    // one. A graph already made stays.
    DWORD Create();
    // The capture filter and the renderer join the graph, the renderer's
    // setting gets its first value 1 and its set-up 0: Done, NotAvailable
    // without a graph, DeviceFailure when a step fails (what joined so far
    // leaves again).
    DWORD AddFilters();
    // 1 when the capture filter's output went to the renderer's input, 0
    // when not.
    int ConnectPins();
    // 1 when the graph stopped and both pins came apart.
    int DisconnectPins();
    // Disconnects and removes both filters, then lets the graph go.
    void Destroy();
    // The capture format 720 x 480 at 30 a second: Done, or DeviceFailure.
    DWORD SetCaptureFormat();
    // The renderer's region: the first placement (first non-zero) or a
    // move. NotAvailable without a renderer, DeviceFailure when refused.
    DWORD SetVideoRegion(BOOL first, int x, int y, int width, int height);
    // The renderer's plane switch: NotAvailable without a renderer.
    DWORD SetPlane(BOOL on);
    // Run or stop the graph (and the file played): NotAvailable without a
    // graph, DeviceFailure when it failed.
    DWORD Run();
    DWORD StopGraph();
    // A file to play on the graph: NotAvailable without a graph,
    // DeviceFailure when it cannot be played.
    DWORD RenderFile(LPCWSTR file);
    // The played file's duration in whole seconds; 0 without one.
    DWORD GetDuration() const;
    // The renderer's frame into a JPEG file at the unit path. Done;
    // NotAvailable without a renderer; DeviceFailure when no frame came
    // within extraWaitMs + kFrameWaitMs or it could not be encoded and
    // written whole (no file is left then).
    DWORD Capture(LPCWSTR file, DWORD reserved1, DWORD reserved2, DWORD extraWaitMs);

    // The whole bring-up in the callers' order, the plane switched on before
    // the first placement when planeOn (beforePlane called just before it):
    // Done, or the failing step's result (Refused when the pins do not
    // connect), what was made let go again.
    DWORD BringUp(BOOL planeOn, int x, int y, int width, int height, const std::function<void()>& beforePlane = {});
    // The take-down: Done, or StopGraph's failure (the graph stays then).
    DWORD TakeDown();

private:
    EngineFactory m_factory;
    std::unique_ptr<platform::media::CaptureGraph> m_graph;
    bool m_bCaptureFilter = false;
    bool m_bRenderer = false;
    std::unique_ptr<platform::media::MediaEngine> m_engine;
};

} // namespace devices

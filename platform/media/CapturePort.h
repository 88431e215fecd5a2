// The board's capture port: the one live video input of the unit (the AV
// switch behind it chooses what it carries), as a video graph sees it. A
// graph opened on the port adds the port's capture filter and its renderer,
// connects them, sets the capture format, places the renderer's picture at
// a region of the screen on the port's own video plane (kCapturePlane),
// runs and stops, and grabs the frame the renderer holds. The board serves
// the port (registered here); without one no graph opens.
//
// Each graph is its own: the screen shows the picture of the graph that
// runs last with its plane on, at its region. A graph going takes its
// picture with it.
#pragma once

#include "platform/base/Types.h"
#include "platform/media/MediaEngine.h"

#include <memory>

namespace platform::media {

// What the port carries: 720 x 480 frames, 30 a second.
inline constexpr int kCaptureWidth = 720;
inline constexpr int kCaptureHeight = 480;
inline constexpr int kCaptureRate = 30;
// The port's video plane: above the players' (0), below the reverse
// camera's (7).
inline constexpr int kCapturePlane = 1;

// How a region is set: the first placement of a graph, and a move.
enum class RegionMode : DWORD {
    Move = 1,
    First = 101,
};

class CaptureGraph {
public:
    virtual ~CaptureGraph();

    // The capture filter and the renderer join the graph; false when the
    // port has none to give.
    virtual bool AddCaptureFilter() = 0;
    virtual bool AddRenderer() = 0;
    // The renderer's setting of three values (read, written back).
    virtual bool RendererSetting(DWORD values[3]) = 0;
    virtual bool SetRendererSetting(const DWORD values[3]) = 0;
    // The renderer's set-up with its one value.
    virtual bool SetUpRenderer(DWORD value) = 0;
    // Both filters leave the graph (disconnected first).
    virtual void RemoveFilters() = 0;
    // The capture filter's output to the renderer's input, and apart.
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    // The capture filter's format: its reset (the one value), then the size
    // and rate.
    virtual bool ResetFormat(DWORD value) = 0;
    virtual bool SetFormat(int width, int height, int rate) = 0;
    // The renderer's region on the screen and its plane switch.
    virtual bool SetRegion(RegionMode mode, const RECT& area) = 0;
    virtual bool SetPlane(bool on) = 0;
    virtual bool Run() = 0;
    virtual bool Stop() = 0;
    // The frame the renderer holds (planar YUV 4:2:0, at its own size),
    // waiting for one up to timeoutMs of the platform clock; false when
    // none came.
    virtual bool Grab(CapturedFrame& frame, DWORD timeoutMs) = 0;
};

class CapturePort {
public:
    virtual ~CapturePort();
    // A new graph on the port; null when it cannot make one.
    virtual std::unique_ptr<CaptureGraph> OpenGraph() = 0;
};

// Registers the board's port (null: none). A graph keeps the port it was
// opened on.
void RegisterCapturePort(std::shared_ptr<CapturePort> port);
std::shared_ptr<CapturePort> RegisteredCapturePort();

} // namespace platform::media

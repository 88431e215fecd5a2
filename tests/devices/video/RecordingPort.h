// A capture port for the tests of the video graph and its bridges: every
// call recorded in order, the steps named in `refuse` refused, the grab
// answering `frame`.
#pragma once

#include "platform/media/CapturePort.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace videotest {

using platform::media::CapturedFrame;
using platform::media::CaptureGraph;
using platform::media::CapturePort;
using platform::media::RegionMode;

// The bridge and graph tests register one Port and read `calls` afterwards; with `opens` set to
// false, OpenGraph still records "open" but hands back null, which is how a port with no graph to
// give is shown.
struct Port : CapturePort {
    std::vector<std::string> calls;
    std::set<std::string> refuse;
    CapturedFrame frame;
    bool opens = true;

    struct Graph : CaptureGraph {
        explicit Graph(Port& port) : m_port(port) {}
        ~Graph() override { m_port.calls.push_back("close"); }
        // Records the whole call with its arguments, but matches `refuse` only on the text before
        // the first space, so refusing "format" refuses "format 720 480 30" whatever the size; a
        // call with no space is matched whole.
        bool Step(const std::string& call)
        {
            m_port.calls.push_back(call);
            return m_port.refuse.count(call.substr(0, call.find(' '))) == 0;
        }
        bool AddCaptureFilter() override { return Step("capture"); }
        bool AddRenderer() override { return Step("renderer"); }
        bool RendererSetting(DWORD values[3]) override
        {
            // The values are filled before Step, so the caller gets 0 7 9 even when the step is
            // refused; the bridge tests then expect "setsetting 1 7 9", the first value changed by
            // the caller.
            values[0] = 0, values[1] = 7, values[2] = 9;
            return Step("getsetting");
        }
        bool SetRendererSetting(const DWORD values[3]) override
        {
            return Step("setsetting " + std::to_string(values[0]) + " " + std::to_string(values[1]) + " "
                        + std::to_string(values[2]));
        }
        bool SetUpRenderer(DWORD value) override { return Step("setup " + std::to_string(value)); }
        // Nothing to return, so a refused "remove" is recorded and has no other effect.
        void RemoveFilters() override { Step("remove"); }
        bool Connect() override { return Step("connect"); }
        bool Disconnect() override { return Step("disconnect"); }
        bool ResetFormat(DWORD value) override { return Step("reset " + std::to_string(value)); }
        bool SetFormat(int w, int h, int rate) override
        {
            return Step("format " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(rate));
        }
        bool SetRegion(RegionMode mode, const RECT& r) override
        {
            return Step("region " + std::to_string(static_cast<DWORD>(mode)) + " " + std::to_string(r.left) + " "
                        + std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
        }
        bool SetPlane(bool on) override { return Step(std::string("plane ") + (on ? "1" : "0")); }
        bool Run() override { return Step("run"); }
        bool Stop() override { return Step("stop"); }
        bool Grab(CapturedFrame& frame, DWORD timeoutMs) override
        {
            // Fails when refused or when `frame` has no bytes, leaving the caller's frame
            // untouched; the timeout shows in the call, as in "grab 2500".
            if (!Step("grab " + std::to_string(timeoutMs)) || m_port.frame.yuv.empty())
                return false;
            frame = m_port.frame;
            return true;
        }
        Port& m_port;
    };

    std::unique_ptr<CaptureGraph> OpenGraph() override
    {
        calls.push_back("open");
        return opens ? std::make_unique<Graph>(*this) : nullptr;
    }
};

// A full plane of width x height bytes and two planes of half the width and half the height,
// rounded up, all 128: 720 x 480 gives 345600 + 2 x 86400 = 518400 bytes.
inline CapturedFrame GreyFrame(int width, int height)
{
    CapturedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.yuv.assign(static_cast<std::size_t>(width) * height
                         + 2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2),
                     128);
    return frame;
}

} // namespace videotest

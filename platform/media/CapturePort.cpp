/*
 * Holds the board's registered capture port in one shared pointer, which is set and read only
 * under one mutex.
 */
#include "platform/media/CapturePort.h"

#include <mutex>

namespace platform::media {
namespace {

std::mutex g_lock;
std::shared_ptr<CapturePort> g_port;

} // namespace

CaptureGraph::~CaptureGraph() = default;
CapturePort::~CapturePort() = default;

void RegisterCapturePort(std::shared_ptr<CapturePort> port)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_port = std::move(port);
}

std::shared_ptr<CapturePort> RegisteredCapturePort()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The returned copy keeps the port alive even after another port is registered.
    return g_port;
}

} // namespace platform::media

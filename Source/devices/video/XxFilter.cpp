/*
 * Drives a capture graph opened on the registered capture port and, for files, a media engine made
 * by m_factory. The two flags record whether the capture filter and the renderer joined.
 * Operations that need a filter check its flag rather than m_graph, and Destroy uses the flags to
 * decide whether to disconnect and remove. BringUp runs Create, AddFilters, ConnectPins,
 * SetCaptureFormat, SetPlane, SetVideoRegion and Run, stops at the first failure and destroys what
 * was made; TakeDown stops the graph, then destroys it.
 */
#include "Source/devices/video/XxFilter.h"

#include "Source/devices/video/JpegEncoder.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"

namespace devices {
namespace {

using platform::media::RegionMode;

constexpr DWORD Code(BridgeResult result)
{
    return static_cast<DWORD>(result);
}

} // namespace

XxFilter::XxFilter(EngineFactory factory) : m_factory(std::move(factory))
{
    // An empty factory falls back to the FFmpeg engine, so m_factory is never empty when
    // RenderFile calls it.
    if (!m_factory)
        m_factory = [] { return platform::media::CreateFfmpegEngine(); };
}

XxFilter::~XxFilter()
{
    Destroy();
}

DWORD XxFilter::Create()
{
    if (m_graph)
        return Code(BridgeResult::Done);
    const std::shared_ptr<platform::media::CapturePort> port = platform::media::RegisteredCapturePort();
    // Without a registered port, m_graph stays null and Create answers DeviceFailure.
    if (port)
        m_graph = port->OpenGraph();
    return Code(m_graph ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::AddFilters()
{
    if (!m_graph)
        return Code(BridgeResult::NotAvailable);
    if (!m_graph->AddCaptureFilter())
        return Code(BridgeResult::DeviceFailure);
    m_bCaptureFilter = true;
    DWORD setting[3] = {};
    // The && chain runs each step only after the previous one succeeded. The comma expression sets
    // the first value after RendererSetting has filled the array and before it is written back.
    const bool ok = m_graph->AddRenderer() && m_graph->RendererSetting(setting)
        && (setting[0] = 1, m_graph->SetRendererSetting(setting)) && m_graph->SetUpRenderer(0);
    if (!ok) {
        // What joined so far leaves again.
        m_graph->RemoveFilters();
        m_bCaptureFilter = false;
        return Code(BridgeResult::DeviceFailure);
    }
    m_bRenderer = true;
    return Code(BridgeResult::Done);
}

int XxFilter::ConnectPins()
{
    // The flags are tested before m_graph is used; they are only true while a graph stands.
    return m_bCaptureFilter && m_bRenderer && m_graph->Connect() ? 1 : 0;
}

int XxFilter::DisconnectPins()
{
    // The stop comes first, and a failed stop answers 0 without touching the pins.
    if (!m_graph || StopGraph() != Code(BridgeResult::Done) || !m_bCaptureFilter || !m_bRenderer)
        return 0;
    return m_graph->Disconnect() ? 1 : 0;
}

void XxFilter::Destroy()
{
    if (m_bCaptureFilter && m_bRenderer) {
        DisconnectPins();
        m_graph->RemoveFilters();
    }
    // Clearing the flags and both pointers means a second Destroy, such as the destructor's after
    // TakeDown, does nothing.
    m_bCaptureFilter = m_bRenderer = false;
    if (m_engine)
        m_engine->Stop();
    m_engine.reset();
    m_graph.reset();
}

DWORD XxFilter::SetCaptureFormat()
{
    if (!m_bCaptureFilter)
        return Code(BridgeResult::DeviceFailure);
    const bool ok = m_graph->ResetFormat(0)
        && m_graph->SetFormat(platform::media::kCaptureWidth, platform::media::kCaptureHeight,
                              platform::media::kCaptureRate);
    return Code(ok ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::SetVideoRegion(BOOL first, int x, int y, int width, int height)
{
    if (!m_bRenderer)
        return Code(BridgeResult::NotAvailable);
    // Width and height become the right and bottom edges: x 10, y 20 and 300 x 200 give {10, 20,
    // 310, 220}.
    const RECT area{x, y, x + width, y + height};
    // A playing file's engine gets the same area, so its picture follows the renderer's region.
    if (m_engine)
        m_engine->SetVideoArea(platform::media::kCapturePlane, area);
    const bool ok = m_graph->SetRegion(first ? RegionMode::First : RegionMode::Move, area);
    return Code(ok ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::SetPlane(BOOL on)
{
    if (!m_bRenderer)
        return Code(BridgeResult::NotAvailable);
    return Code(m_graph->SetPlane(on != FALSE) ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::Run()
{
    if (!m_graph)
        return Code(BridgeResult::NotAvailable);
    bool ok = m_graph->Run();
    // The engine runs only after the graph ran, while StopGraph stops the engine first.
    if (ok && m_engine)
        ok = m_engine->Run();
    return Code(ok ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::StopGraph()
{
    if (!m_graph)
        return Code(BridgeResult::NotAvailable);
    if (m_engine)
        m_engine->Stop();
    return Code(m_graph->Stop() ? BridgeResult::Done : BridgeResult::DeviceFailure);
}

DWORD XxFilter::RenderFile(LPCWSTR file)
{
    if (!m_graph)
        return Code(BridgeResult::NotAvailable);
    const std::string host = file ? platform::HostPath(file, true) : std::string();
    if (host.empty())
        return Code(BridgeResult::DeviceFailure);
    std::unique_ptr<platform::media::MediaEngine> engine = m_factory();
    // The new engine is opened before the old one stops, so a file that fails to open leaves the
    // current one playing.
    if (!engine || engine->Open(host) != platform::media::OpenResult::Ok)
        return Code(BridgeResult::DeviceFailure);
    if (m_engine)
        m_engine->Stop();
    m_engine = std::move(engine);
    return Code(BridgeResult::Done);
}

DWORD XxFilter::GetDuration() const
{
    if (!m_graph || !m_engine || m_engine->Info().durationUs < 0)
        return 0;
    // Truncates to whole seconds: 125900000 microseconds gives 125.
    return static_cast<DWORD>(m_engine->Info().durationUs / 1000000);
}

DWORD XxFilter::BringUp(BOOL planeOn, int x, int y, int width, int height, const std::function<void()>& beforePlane)
{
    DWORD result = Create();
    if (result == Code(BridgeResult::Done))
        result = AddFilters();
    if (result == Code(BridgeResult::Done) && !ConnectPins())
        result = Code(BridgeResult::Refused);
    if (result == Code(BridgeResult::Done))
        result = SetCaptureFormat();
    if (result == Code(BridgeResult::Done) && planeOn) {
        if (beforePlane)
            beforePlane();
        result = SetPlane(TRUE);
    }
    if (result == Code(BridgeResult::Done))
        result = SetVideoRegion(TRUE, x, y, width, height);
    if (result == Code(BridgeResult::Done))
        result = Run();
    // Any failed step destroys everything made so far, so the next BringUp starts again from
    // Create.
    if (result != Code(BridgeResult::Done))
        Destroy();
    return result;
}

DWORD XxFilter::TakeDown()
{
    if (const DWORD result = StopGraph(); result != Code(BridgeResult::Done))
        return result;
    Destroy();
    return Code(BridgeResult::Done);
}

// The width and height arguments are not used; the frame's own size decides the JPEG's size.
DWORD XxFilter::Capture(LPCWSTR file, DWORD, DWORD, DWORD extraWaitMs)
{
    if (!m_bRenderer)
        return Code(BridgeResult::NotAvailable);
    const DWORD started = GetTickCount();
    platform::media::CapturedFrame frame;
    if (!m_graph->Grab(frame, extraWaitMs + kFrameWaitMs))
        return Code(BridgeResult::DeviceFailure);
    const std::size_t lumaBytes = static_cast<std::size_t>(frame.width) * frame.height;
    const std::size_t chromaBytes = static_cast<std::size_t>((frame.width + 1) / 2) * ((frame.height + 1) / 2);
    // The frame must hold planar 4:2:0 data: a full Y plane, then U and V planes of rounded-up
    // half size each. For example, 720 x 480 needs 345600 + 2 x 86400 = 518400 bytes.
    if (frame.width <= 0 || frame.height <= 0 || frame.yuv.size() < lumaBytes + 2 * chromaBytes)
        return Code(BridgeResult::DeviceFailure);
    JpegFrame planes;
    planes.y = frame.yuv.data();
    planes.u = planes.y + lumaBytes;
    planes.v = planes.u + chromaBytes;
    planes.width = frame.width;
    planes.height = frame.height;
    // A frame refused or a file not written whole leaves no file.
    if (!XxJpegEncoder::EncodeToFile(file, planes))
        return Code(BridgeResult::DeviceFailure);
    NKDbgPrintfW(u"[XxFilter] Capture Success, captrue time=[%ld] \r\n", static_cast<long>(GetTickCount() - started));
    return Code(BridgeResult::Done);
}

} // namespace devices

/*
 * Runs one media file at a time through a Graph that Open builds fresh from the factory's engine,
 * and forwards the player operations to it, answering a fixed not-available value with none open.
 * Open, Stop, Close and a failed Play all drop the graph, so every later call until the next Open
 * sees none. The notify window stored by SetNotifyWindow is read only by Open, which decides from
 * it how engine events come back; MessageIsInvoked drains those events into reports to the target.
 */
#include "Source/devices/media/DSTCC.h"

#include "Source/devices/media/FrameCapture.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/WeakRef.h"
#include "platform/base/Clock.h"

namespace devices {

// The graph: the player base over one engine, made for one file.
class IxDSTCC::Graph : public IxDSObject {
public:
    // The hooks go to the player base and the engine is moved into it, so the graph owns its
    // engine.
    Graph(IxFilterHooks* hooks, std::unique_ptr<platform::media::MediaEngine> engine) : IxDSObject(hooks)
    {
        SetEngine(std::move(engine));
    }
};

IxDSTCC::IxDSTCC(int id, IxNotifyTarget* target, IxFilterHooks* hooks, MediaEngineFactory factory, BOOL audio)
    : IxPlayer(id, IxString()), m_pTarget(IxRef<IxNotifyTarget>::Share(target)),
      m_pHooks(IxRef<IxFilterHooks>::Share(hooks)), m_factory(std::move(factory)), m_bAudio(audio)
{
}

IxDSTCC::~IxDSTCC()
{
    m_graph.reset();
}

// Without a target, reports are dropped; the value posted is the player's weak handle rather than
// its address.
void IxDSTCC::Report(PlayerReport report)
{
    if (m_pTarget)
        m_pTarget->Post(static_cast<WORD>(report), IxWeakRef<IxPlayer>(this).Word());
}

void IxDSTCC::Fail(int error)
{
    m_nError = error;
    Report(PlayerReport::Failure);
}

// Only stored: an open graph keeps the route it was opened with, and the next Open passes these to
// RenderFile.
int IxDSTCC::SetNotifyWindow(HWND window, UINT message)
{
    m_hWnd = window;
    m_uMessage = message;
    return 0;
}

void IxDSTCC::Close()
{
    m_graph.reset();
    m_hWnd = nullptr;
    m_uMessage = 0;
}

// Answers 1 when there is no graph, no hooks or no chosen hook; otherwise the chosen hook's
// answer, with the value narrowed to int.
int IxDSTCC::AskHook(int code, LPARAM value)
{
    if (!m_graph || !m_pHooks)
        return 1;
    IxFilterHook* chosen = m_pHooks->ChosenHook();
    return chosen ? chosen->Ask(code, static_cast<int>(value)) : 1;
}

int IxDSTCC::Open(LPCWSTR file, int, BOOL video)
{
    // A graph already open is stopped and dropped before the new one is made.
    if (m_graph) {
        m_graph->Stop();
        m_graph.reset();
    }
    std::unique_ptr<platform::media::MediaEngine> engine = m_factory ? m_factory() : nullptr;
    if (engine)
        m_graph = std::make_unique<Graph>(m_pHooks, std::move(engine));
    // Both no factory and a factory giving no engine land here: the last error is set and nothing
    // is reported.
    if (!m_graph) {
        IxSetLastError(IxLastError{IXERR_NOMEMORY, 0});
        return kPlayerNotAvailable;
    }
    int result = m_graph->RenderFile(file, m_hWnd, m_uMessage, m_nId);
    if (result == IXDS_OK) {
        // An audio player refuses a file with video, and a video player one
        // without.
        int width = 0, height = 0;
        const bool hasVideo = m_graph->GetVideoSize(&width, &height) == IXDS_OK;
        if (hasVideo != (video != FALSE))
            result = IXDS_ENGINEFAILED;
    }
    // A render error or a video mismatch (IXDS_ENGINEFAILED) leaves no name and no graph, and
    // reports failure with that code.
    if (result != IXDS_OK) {
        m_strName.Release();
        m_graph.reset();
        Fail(result);
        return result;
    }
    // Without a notify window, engine events are posted as kPlayerGraphEvent with the graph's
    // instance as kind; the instance is copied into the callback, so MessageIsInvoked can tell a
    // replaced graph's events apart.
    if (!m_hWnd) {
        const WORD instance = static_cast<WORD>(m_graph->Instance());
        m_graph->Engine()->SetEventNotify([instance] { IxPostEvent(kPlayerGraphEvent, instance, 0); });
    }
    m_strName = IxString(file);
    Report(PlayerReport::Opened);
    return 0;
}

int IxDSTCC::Play(int startSecond)
{
    if (!m_graph)
        return kPlayerNotAvailable;
    const int result = m_graph->Play(startSecond);
    // A failed start drops the graph before the failure report, so the player must be opened
    // again.
    if (result != IXDS_OK) {
        Stop();
        Fail(result);
    }
    return result;
}

int IxDSTCC::Stop()
{
    if (!m_graph)
        return 0;
    m_graph->Stop();
    m_graph.reset();
    return 0;
}

int IxDSTCC::Pause()
{
    return m_graph ? m_graph->Pause() : kPlayerNotAvailable;
}

int IxDSTCC::GetLength()
{
    return m_graph ? m_graph->GetDuration() : -1;
}

int IxDSTCC::GetPosition()
{
    return m_graph ? m_graph->GetPosition() : -1;
}

int IxDSTCC::Seek(int second)
{
    return m_graph ? m_graph->Seek(second) : kPlayerNotAvailable;
}

int IxDSTCC::SetRate(double rate)
{
    return m_graph ? m_graph->SetRate(rate) : kPlayerNotAvailable;
}

void IxDSTCC::MessageIsInvoked(int instance)
{
    if (!m_graph || instance != m_graph->Instance())
        return;
    for (;;) {
        // A report may close the graph (the owner stops at the end of a file).
        if (!m_graph)
            return;
        // Each round takes one event, and the loop ends only on IXDSE_NONE; an abort reports
        // failure with error 1 and keeps draining, and unknown kinds are passed over.
        const int result = m_graph->Event(nullptr, nullptr, nullptr);
        switch (result) {
        case IXDSE_NONE:
            return;
        case IXDSE_ABORT:
            Fail(1);
            break;
        case IXDSE_CLOCKCHANGED:
            Report(PlayerReport::ClockChanged);
            break;
        case IXDSE_COMPLETE:
            Report(PlayerReport::Complete);
            break;
        case IXDSE_HOOKCOMPLETE:
            Report(PlayerReport::HookComplete);
            break;
        case IXDSE_STREAMNOTICE:
            Report(PlayerReport::Running);
            break;
        default:
            break;
        }
    }
}

// The outputs are zeroed first, so without a graph the caller gets 0 by 0 and a result of 0.
int IxDSTCC::GetVideoSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    return m_graph ? m_graph->GetVideoSize(width, height) : 0;
}

int IxDSTCC::GetCodecName(IxString* name)
{
    *name = IxString();
    const platform::media::MediaEngine* engine = Engine();
    const std::uint32_t fourcc = engine ? engine->Info().fourcc : 0;
    if (fourcc == 0)
        return 0;
    WCHAR text[5] = {};
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<WCHAR>((fourcc >> (8 * i)) & 0xFF);
    *name = IxString(text);
    return 0;
}

int IxDSTCC::GetVideoRect(RECT* rect)
{
    if (!m_graph)
        return 0;
    *rect = m_graph->VideoRect();
    return 1;
}

int IxDSTCC::QueryVideoRect(int mode, int x, int y, int width, int height, RECT* rect)
{
    if (!m_graph)
        return 0;
    m_graph->QueryVideoRect(mode, x, y, width, height, rect);
    return 1;
}

int IxDSTCC::SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height)
{
    // Mode 8 places nothing; the others place the picture when there is an
    // area.
    if (!m_graph)
        return kPlayerNotAvailable;
    if (mode != kPlaceNothing)
        m_graph->SetVideoRect(fitMode, x, y, width, height);
    // The stored rectangle is applied only for a mode other than 8 with a positive width; mode 3
    // with width 0 and plane state 2 changes nothing, while plane state 0 or 1 still shows or
    // hides the plane.
    PlaceVideo(planeState, mode != kPlaceNothing && width > 0, mode);
    return 0;
}

void IxDSTCC::PlaceVideo(int planeState, bool apply, int applyMode)
{
    if (!m_graph)
        return;
    // The plane switched on shows the stored rectangle, and one switched
    // off shows none: the engine is told once either way.
    if (planeState == 0)
        m_graph->ShowWindow(true);
    else if (planeState == 1 || planeState == -1)
        m_graph->ShowWindow(false);
    else if (apply)
        m_graph->ApplyVideoRect(applyMode);
}

IxDSObject* IxDSTCC::GraphObject() const
{
    return m_graph.get();
}

int IxDSTCC::SetVolume(int level)
{
    if (!m_bAudio || !m_graph)
        return 0;
    // The level becomes an offset from full: 10000 gives 0 and 0 gives -10000. A player made
    // without audio control, or one with no graph, answers 0 and changes nothing.
    m_graph->SetVolume(level - kPlayerFullLevel);
    return 1;
}

platform::media::MediaEngine* IxDSTCC::Engine() const
{
    return m_graph ? m_graph->Engine() : nullptr;
}

int IxDSTCC::Instance() const
{
    return m_graph ? m_graph->Instance() : -1;
}

int IxDSTCC::Capture(LPCWSTR file)
{
    if (!m_graph)
        return kPlayerNotAvailable;
    return CaptureFrame(*m_graph, file, IxCaptureFormat::Bitmap);
}

} // namespace devices

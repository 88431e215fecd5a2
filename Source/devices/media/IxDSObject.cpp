/*
 * Plays one file through the engine a subclass supplies, and answers in whole seconds and a small
 * set of result codes. RenderFile must come first. It routes the engine's event signal to the
 * owner's window as a posted message and lets the filter hooks claim or refuse the file, before
 * and after the engine opens it. The hook chosen there is told of later play, pause, stop, seek
 * and end events through NotifyHook. Event then drains the engine's queue when the owner gets the
 * message. m_rect keeps the video area that SetVideoRect computes, and ApplyVideoRect and
 * ShowWindow hand it to the engine.
 */
#include "Source/devices/media/IxDSObject.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <atomic>

using namespace platform::media;

namespace {

// Counts the players made; the value each one takes ends up in the high 16 bits of its event
// cookie.
std::atomic<short> g_instances{0};

constexpr std::int64_t kUsPerSecond = 1000000;
// After a stop that follows a pause, the engine is given this long.
constexpr DWORD kStopSettleMs = 100;

} // namespace

// m_instance takes the counter's value before the increment, so the first player is numbered 0.
IxDSObject::IxDSObject(IxFilterHooks* hooks) : m_instance(g_instances++), m_hooks(IxRef<IxFilterHooks>::Share(hooks)) {}

IxDSObject::~IxDSObject()
{
    // Muted first so the engine posts no more event messages for a player being destroyed.
    if (m_engine)
        m_engine->MuteEvents();
    // Clears the engine's video area; as a call in the base destructor, VideoPlane resolves to the
    // base version here, plane 0.
    ShowWindow(false);
}

int IxDSObject::AskApplyPre(LPCWSTR file)
{
    // Forgets the choice of a previous file, then lets every hook prepare the engine before any is
    // asked.
    m_hooks->ClearChosen();
    for (const auto& hook : m_hooks->Hooks())
        hook->Attach(m_engine.get());
    int answer = IXHOOK_NOTMINE;
    // Hooks are asked in list order, and only MINE or REFUSE stops the loop. The result is the
    // answer of the hook that stopped it, or else of the last hook asked. With no hooks it is
    // NOTMINE.
    for (const auto& hook : m_hooks->Hooks()) {
        answer = hook->ApplyPre(file);
        if (answer == IXHOOK_MINE) {
            m_hooks->Choose(hook.get());
            break;
        }
        if (answer == IXHOOK_REFUSE) {
            m_hooks->ChooseNone();
            break;
        }
    }
    return answer;
}

int IxDSObject::AskApplyPost(LPCWSTR file, bool rendered)
{
    // A hook that claimed the file in ApplyPre is the only one asked now.
    if (IxFilterHook* chosen = m_hooks->ChosenHook())
        return chosen->ApplyPost(file, rendered);
    // After a refusal no hook is asked again.
    if (m_hooks->IsNone())
        return IXHOOK_NOTMINE;
    int answer = IXHOOK_NOTMINE;
    for (const auto& hook : m_hooks->Hooks()) {
        answer = hook->ApplyPost(file, rendered);
        if (answer == IXHOOK_MINE) {
            m_hooks->Choose(hook.get());
            break;
        }
        if (answer == IXHOOK_REFUSE) {
            m_hooks->ChooseNone();
            break;
        }
    }
    return answer;
}

int IxDSObject::RenderFile(LPCWSTR file, HWND window, UINT message, int id)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    // Low 16 bits carry the id and high 16 the instance: id 5 on player 2 gives 0x00020005, so the
    // owner can tell which player and which file the message is about.
    const LPARAM cookie = static_cast<LPARAM>((id & 0xFFFF) | (static_cast<std::uint32_t>(m_instance) << 16));
    m_engine->SetEventNotify([window, message, cookie] { PostMessageW(window, message, 0, cookie); });
    const DWORD tick = GetTickCount();
    if (m_hooks) {
        int pre = AskApplyPre(file);
        if (pre == IXHOOK_REFUSE || pre == IXHOOK_FAILURE) {
            NKDbgPrintfW(
                u"[IxDSObject] RenderFile() : failed to apply Filter for ApplyPre(), file=[%s], error=[%d], at "
                u"[%ld]\r\n",
                file, pre, tick);
            return IXDS_REFUSED;
        }
    }
    // A unit path is opened at its place on the host; anything else is left
    // to the engine to find (or not).
    std::string host = platform::HostPath(file, true);
    // A path that is not a unit path is passed on as UTF-8.
    if (host.empty())
        host = platform::ToUtf8(file);
    const bool rendered = m_engine->Open(host) == OpenResult::Ok;
    // Without hooks the engine's own result is final.
    m_opened = rendered;
    if (!m_hooks) {
        if (rendered)
            return IXDS_OK;
        IxSetLastError(IxLastError{IXERR_COM, 0});
        NKDbgPrintfW(u"[IxDSObject] RenderFile() : failed to render file, file=[%s], at [%ld]\r\n", file, tick);
        return IXDS_RENDERFAILED;
    }
    int post = AskApplyPost(file, rendered);
    if (post == IXHOOK_REFUSE || post == IXHOOK_FAILURE) {
        NKDbgPrintfW(u"[IxDSObject]  RenderFile() : failed to apply Filter for ApplyPost(), file=[%s], error=[%d], at "
                     u"[%ld]\r\n",
                     file, post, tick);
        return IXDS_REFUSED;
    }
    // A failed open is only fatal when no hook took the file; a hook answering MINE makes the file
    // count as opened even though the engine could not open it.
    if (post == IXHOOK_NOTMINE && !rendered) {
        IxSetLastError(IxLastError{IXERR_COM, 0});
        NKDbgPrintfW(u"[IxDSObject]  RenderFile() : file error to apply Filter for ApplyPost(), file=[%s], error=[%d], "
                     u"at [%ld]\r\n",
                     file, post, tick);
        return IXDS_RENDERFAILED;
    }
    m_opened = true;
    return IXDS_OK;
}

int IxDSObject::NotifyHook(int code, int position)
{
    // Without a holder, the play notice answers 1 so Play is not refused, and every other notice
    // answers 0.
    return m_hooks ? m_hooks->Notify(code, &position) : (code == IXHOOK_BEFOREPLAY ? 1 : 0);
}

int IxDSObject::Play(int start)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    // Only a chosen hook can refuse the play, by answering 0 to the notice.
    if (m_hooks && m_hooks->ChosenHook() && NotifyHook(IXHOOK_BEFOREPLAY, GetPosition()) == 0)
        return IXDS_REFUSED;
    if (!m_engine->Run()) {
        IxSetLastError(IxLastError{IXERR_COM, 0});
        NKDbgPrintfW(u"[DSHOW] Play() : failed to run Graph, at [%ld]\r\n", GetTickCount());
        return IXDS_ENGINEFAILED;
    }
    // The seek comes after Run. A failing seek still leaves the player running and returns
    // IXDS_OK.
    if (start >= 0)
        Seek(start);
    return IXDS_OK;
}

int IxDSObject::Pause()
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    if (!m_engine->Pause()) {
        IxSetLastError(IxLastError{IXERR_COM, 0});
        return IXDS_ENGINEFAILED;
    }
    NotifyHook(IXHOOK_PAUSED, GetPosition());
    return IXDS_OK;
}

int IxDSObject::Stop()
{
    // A player that is already stopped sends no STOPPED notice.
    if (m_engine && m_engine->State() != EngineState::Stopped) {
        m_engine->Stop();
        NotifyHook(IXHOOK_STOPPED, GetPosition());
    }
    return IXDS_OK;
}

int IxDSObject::StopAfterPause(DWORD delayMs)
{
    if (m_engine && m_engine->State() != EngineState::Stopped) {
        // Pauses first, waits delayMs, then stops only if the engine has not stopped on its own
        // meanwhile.
        m_engine->Pause();
        Sleep(delayMs);
        if (m_engine->State() != EngineState::Stopped) {
            m_engine->Stop();
            Sleep(kStopSettleMs);
        }
        // The notice carries the position read after the stop.
        NotifyHook(IXHOOK_STOPPED, GetPosition());
    }
    return IXDS_OK;
}

// The wait argument is not used; the state is read at once.
int IxDSObject::GetState(DWORD) const
{
    if (!m_engine)
        return IXDS_STOPPED;
    switch (m_engine->State()) {
    case EngineState::Running:
        return IXDS_RUNNING;
    case EngineState::Paused:
        return IXDS_PAUSED;
    default:
        return IXDS_STOPPED;
    }
}

// Rounds to the nearest second: 2,500,000 µs gives (2,500,000 + 500,000) / 1,000,000 = 3. A
// negative duration means unknown and gives -1.
int IxDSObject::GetDuration() const
{
    if (!m_engine || m_engine->Info().durationUs < 0)
        return -1;
    return static_cast<int>((m_engine->Info().durationUs + kUsPerSecond / 2) / kUsPerSecond);
}

int IxDSObject::GetPosition() const
{
    // Truncates instead: 2,999,999 µs gives 2.
    return m_engine ? static_cast<int>(m_engine->PositionUs() / kUsPerSecond) : -1;
}

int IxDSObject::Seek(int seconds)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    NotifyHook(IXHOOK_BEFORESEEK, GetPosition());
    // Widened to 64 bits first, since seconds × 1,000,000 overflows an int past about 2147 s; the
    // engine lands on a key frame, not the exact second.
    if (!m_engine->Seek(static_cast<std::int64_t>(seconds) * kUsPerSecond, SeekMode::KeyFrame))
        return IXDS_ENGINEFAILED;
    // The after notice carries the target asked for, not the position reached, and is skipped when
    // the seek fails.
    NotifyHook(IXHOOK_AFTERSEEK, seconds);
    return IXDS_OK;
}

int IxDSObject::SetRate(double rate)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    m_engine->Pause();
    // Re-seeking to the current whole second (and so sending both seek notices) happens before the
    // rate changes and playing resumes; the result of the seek is ignored.
    Seek(GetPosition());
    m_engine->SetRate(rate);
    return m_engine->Run() ? IXDS_OK : IXDS_ENGINEFAILED;
}

int IxDSObject::SetVolume(long volume)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    m_engine->SetVolume(volume);
    return IXDS_OK;
}

int IxDSObject::GetVideoSize(int* width, int* height) const
{
    *width = 0;
    *height = 0;
    if (!m_engine)
        return IXDS_NOGRAPH;
    // Outputs are zeroed first so a failure always leaves 0 × 0.
    if (!m_opened || !m_engine->Info().hasVideo)
        return IXDS_ENGINEFAILED;
    *width = m_engine->Info().width;
    *height = m_engine->Info().height;
    return IXDS_OK;
}

int IxDSObject::GrabFrame(std::uint8_t* buffer, std::size_t capacity, int* width, int* height) const
{
    *width = 0;
    *height = 0;
    if (!m_engine)
        return IXDS_NOGRAPH;
    platform::media::CapturedFrame frame;
    if (!m_opened || !m_engine->CaptureFrame(frame) || frame.width <= 0 || frame.height <= 0)
        return IXDS_ENGINEFAILED;
    const std::size_t luma = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    // Planar 4:2:0: 320 × 240 needs 76,800 luma bytes plus 2 × 160 × 120 = 38,400 chroma bytes,
    // 115,200 in all; odd sides round the chroma planes down.
    const std::size_t chroma = static_cast<std::size_t>(frame.width / 2) * static_cast<std::size_t>(frame.height / 2);
    const std::size_t bytes = luma + 2 * chroma;
    // The engine's frame must be exactly that size and must fit the buffer, or nothing is copied.
    if (frame.yuv.size() != bytes || bytes > capacity || !buffer)
        return IXDS_ENGINEFAILED;
    std::copy(frame.yuv.begin(), frame.yuv.end(), buffer);
    *width = frame.width;
    *height = frame.height;
    return IXDS_OK;
}

int IxDSObject::SetVideoRect(int mode, int x, int y, int width, int height)
{
    int vw = 0, vh = 0;
    // Mode 0, or no video size to work from, keeps the rectangle as given.
    if (mode == 0 || GetVideoSize(&vw, &vh) != IXDS_OK) {
        m_rect = RECT{x, y, x + width, y + height};
        return IXDS_OK;
    }
    int w = vw, h = vh;
    // A positive mode keeps the video's native size, centred in the given area; a negative one
    // fits it, unless a video side is 0.
    if (mode < 0 && vw != 0 && vh != 0) {
        // Fitted, keeping the aspect ratio.
        if (static_cast<double>(width) / vw > static_cast<double>(height) / vh) {
            h = height;
            w = IxMulDiv(vw, height, vh);
        } else {
            w = width;
            h = IxMulDiv(vh, width, vw);
        }
    }
    // Centres the result; a video larger than the area gives a negative offset.
    const int left = x + (width - w) / 2;
    const int top = y + (height - h) / 2;
    m_rect = RECT{left, top, left + w, top + h};
    return IXDS_OK;
}

int IxDSObject::QueryVideoRect(int mode, int x, int y, int width, int height, RECT* out)
{
    // Runs the (possibly overridden) computation without keeping its result: m_rect is restored
    // afterwards.
    const RECT kept = m_rect;
    SetVideoRect(mode, x, y, width, height);
    *out = m_rect;
    m_rect = kept;
    return IXDS_OK;
}

int IxDSObject::ApplyVideoRect(int)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    m_engine->SetVideoArea(VideoPlane(), m_rect);
    return IXDS_OK;
}

int IxDSObject::ShowWindow(bool visible)
{
    if (!m_engine)
        return IXDS_NOGRAPH;
    // An empty rectangle hides the video without losing m_rect.
    m_engine->SetVideoArea(VideoPlane(), visible ? m_rect : RECT{});
    return IXDS_OK;
}

int IxDSObject::ExposeEvent(long code)
{
    switch (code) {
    case kMediaEventComplete:
        // The end counts as handled by the hook only when one is chosen and answers 1 to the
        // notice.
        return m_hooks && m_hooks->ChosenHook() && NotifyHook(IXHOOK_COMPLETE, GetPosition()) == 1 ? IXDSE_HOOKCOMPLETE
                                                                                                   : IXDSE_COMPLETE;
    case kMediaEventUserAbort:
    case kMediaEventVideoSizeChanged:
    case kMediaEventActivate:
        // -1 marks events Event skips, going on to the next one in the queue.
        return -1;
    case kMediaEventErrorAbort:
        return IXDSE_ABORT;
    case kMediaEventClockChanged:
        return IXDSE_CLOCKCHANGED;
    case kMediaEventPaused:
        return IXDSE_PAUSED;
    case kMediaEventStreamNotice:
        return IXDSE_STREAMNOTICE;
    default:
        return IXDSE_UNKNOWN;
    }
}

int IxDSObject::Event(long* code, long* param1, long* param2)
{
    if (!m_engine)
        return IXDSE_NONE;
    MediaEvent e;
    // The outputs are overwritten by each event taken, skipped ones included; when the queue runs
    // dry they keep the last event's values and IXDSE_NONE is returned.
    while (m_engine->TakeEvent(e)) {
        if (code)
            *code = e.code;
        if (param1)
            *param1 = e.param1;
        if (param2)
            *param2 = e.param2;
        if (e.code == kMediaEventUnsupported) {
            // An unsupported stream mutes all further engine events before aborting.
            m_engine->MuteEvents();
            NKDbgPrintfW(u"[IxDSObject] Event() : TCC Unsupported [0x%lx], param1=[%ld], at [%ld]\r\n", e.code,
                         e.param1, GetTickCount());
            return IXDSE_ABORT;
        }
        int result = ExposeEvent(e.code);
        if (result == IXDSE_UNKNOWN)
            NKDbgPrintfW(u"[IxDSObject] Event() : unknown [0x%lx], param1=[%ld], at [%ld]\r\n", e.code, e.param1,
                         GetTickCount());
        // Unknown events (1) are returned too; only the -1 results continue the loop.
        if (result >= 0)
            return result;
    }
    return IXDSE_NONE;
}

/*
 * Emulates the waveIn capture calls over one registered WaveInSource, with at most one open input
 * at a time. All state lives in a process-wide object behind one mutex. waveInOpen asks the source
 * to Open, issues a handle and posts MM_WIM_OPEN to the callback window. The caller prepares
 * buffers and adds them to a queue, then waveInStart calls the source's Start. Bytes handed to
 * WaveInDeliver fill the queued buffers front first, and each full buffer is posted as
 * MM_WIM_DATA. Stop returns at most a partly filled front buffer, and Reset returns all of them.
 * Close needs an empty queue. The source's Open, Start, Stop and Close always run with the lock
 * released.
 */
#include "platform/io/WaveIn.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

WaveInSource::~WaveInSource() = default;

namespace {

struct WaveInState {
    std::mutex lock;
    std::shared_ptr<WaveInSource> registered;
    // The open input: its handle value (0: none is open), the source it
    // opened, the callback window and the buffers queued, front first.
    UINT_PTR handle = 0;
    // Counts every handle ever issued, so a reopened input gets a new value and a handle from an
    // earlier open fails IsOpen.
    UINT_PTR lastHandle = 0;
    // Set before handle, while the source's Open runs, so a concurrent open sees it and gets
    // MMSYSERR_ALLOCATED.
    std::shared_ptr<WaveInSource> source;
    HWND window = nullptr;
    bool started = false;
    std::deque<WAVEHDR*> queue;
};

WaveInState& State()
{
    static WaveInState state;
    return state;
}

HWAVEIN HandleOf(UINT_PTR value)
{
    return reinterpret_cast<HWAVEIN>(value);
}

// A handle value of 0 means closed, so no input matches then.
bool IsOpen(const WaveInState& state, HWAVEIN input)
{
    return state.handle != 0 && HandleOf(state.handle) == input;
}

// Marks the header done and posts it; the state's lock is held.
void Return(WaveInState& state, WAVEHDR* header)
{
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    // The WPARAM carries the handle value and the LPARAM carries the header.
    PostMessageW(state.window, MM_WIM_DATA, static_cast<WPARAM>(state.handle), reinterpret_cast<LPARAM>(header));
}

bool HeaderValid(const WAVEHDR* header, UINT size)
{
    return header && size >= sizeof(WAVEHDR) && header->lpData && header->dwBufferLength > 0;
}

} // namespace

// Replacing the registration does not touch an open input, which keeps its own source.
void RegisterWaveInSource(std::shared_ptr<WaveInSource> source)
{
    std::lock_guard<std::mutex> hold(State().lock);
    State().registered = std::move(source);
}

std::shared_ptr<WaveInSource> RegisteredWaveInSource()
{
    std::lock_guard<std::mutex> hold(State().lock);
    return State().registered;
}

// Returns the bytes taken: 0 when closed or not started, and fewer than size once the queue runs
// out. For example, with two queued 100-byte buffers and the first holding 60, delivering 150
// fills and posts both and takes 140. The last 10 bytes are not taken.
std::size_t WaveInDeliver(const BYTE* data, std::size_t size)
{
    WaveInState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.handle == 0 || !state.started)
        return 0;
    std::size_t taken = 0;
    while (taken < size && !state.queue.empty()) {
        WAVEHDR* header = state.queue.front();
        // Room is always positive, because a buffer is popped as soon as it fills and added
        // buffers have a nonzero length.
        const std::size_t room = header->dwBufferLength - header->dwBytesRecorded;
        const std::size_t part = std::min(room, size - taken);
        std::memcpy(header->lpData + header->dwBytesRecorded, data + taken, part);
        header->dwBytesRecorded += static_cast<DWORD>(part);
        taken += part;
        if (header->dwBytesRecorded == header->dwBufferLength) {
            state.queue.pop_front();
            Return(state, header);
        }
    }
    return taken;
}

} // namespace platform

using platform::State;
using platform::WaveInState;

UINT waveInGetNumDevs()
{
    std::lock_guard<std::mutex> hold(State().lock);
    // There is one device while a source is registered, otherwise none.
    return State().registered ? 1 : 0;
}

MMRESULT waveInOpen(HWAVEIN* input, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR /*instance*/,
                    DWORD flags)
{
    if (!input || !format)
        return MMSYSERR_INVALPARAM;
    if (device != WAVE_MAPPER && device != 0)
        return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->nBlockAlign == 0)
        return WAVERR_BADFORMAT;
    WaveInState& state = State();
    std::shared_ptr<platform::WaveInSource> source;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.registered)
            return MMSYSERR_NODRIVER;
        // A set source without a handle means another open is still asking the source.
        if (state.handle != 0 || state.source)
            return MMSYSERR_ALLOCATED;
        source = state.registered;
        state.source = source; // taken while the source is asked
    }
    // The lock is released here, so the source runs without it held.
    const MMRESULT result = source->Open(*format);
    std::lock_guard<std::mutex> hold(state.lock);
    // A refused open releases the claim, so a later open may try again.
    if (result != MMSYSERR_NOERROR) {
        state.source.reset();
        return result;
    }
    // Handle values start at 1 and grow with each successful open.
    state.handle = ++state.lastHandle;
    state.window = reinterpret_cast<HWND>(callback);
    state.started = false;
    state.queue.clear();
    *input = platform::HandleOf(state.handle);
    PostMessageW(state.window, MM_WIM_OPEN, static_cast<WPARAM>(state.handle), 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN input)
{
    WaveInState& state = State();
    std::shared_ptr<platform::WaveInSource> source;
    bool wasStarted = false;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!platform::IsOpen(state, input))
            return MMSYSERR_INVALHANDLE;
        // Queued buffers must first be returned, for example by waveInReset.
        if (!state.queue.empty())
            return WAVERR_STILLPLAYING;
        // The message is posted before the handle and window are cleared, because it needs both.
        PostMessageW(state.window, MM_WIM_CLOSE, static_cast<WPARAM>(state.handle), 0);
        wasStarted = state.started;
        state.handle = 0;
        state.started = false;
        state.window = nullptr;
        source = std::move(state.source);
    }
    // Stop is called only if capture was running, then Close, both after the lock is released.
    if (wasStarted)
        source->Stop();
    source->Close();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN input, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::mutex> hold(State().lock);
    if (!platform::IsOpen(State(), input))
        return MMSYSERR_INVALHANDLE;
    if (!platform::HeaderValid(header, size))
        return MMSYSERR_INVALPARAM;
    // Replaces all flags, so WHDR_DONE from an earlier use is cleared.
    header->dwFlags = WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN input, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::mutex> hold(State().lock);
    if (!platform::IsOpen(State(), input))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    // A queued buffer cannot be unprepared until it has been returned.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN input, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::mutex> hold(State().lock);
    if (!platform::IsOpen(State(), input))
        return MMSYSERR_INVALHANDLE;
    if (!platform::HeaderValid(header, size))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // Buffers fill in the order they are added, each starting from 0 recorded bytes.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    State().queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN input)
{
    WaveInState& state = State();
    std::shared_ptr<platform::WaveInSource> source;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!platform::IsOpen(state, input))
            return MMSYSERR_INVALHANDLE;
        // A repeated start leaves the source alone, so Start is called once per run.
        if (state.started)
            return MMSYSERR_NOERROR;
        state.started = true;
        source = state.source;
    }
    source->Start();
    return MMSYSERR_NOERROR;
}

namespace {

// Stops capturing; with returnAll, also hands back every queued buffer.
MMRESULT StopInput(HWAVEIN input, bool returnAll)
{
    WaveInState& state = State();
    std::shared_ptr<platform::WaveInSource> source;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!platform::IsOpen(state, input))
            return MMSYSERR_INVALHANDLE;
        // The source is stopped only if it was running, but buffers are handled in either case.
        if (state.started)
            source = state.source;
        state.started = false;
        // A buffer holding part of a recording goes back at a stop too.
        while (!state.queue.empty() && (returnAll || state.queue.front()->dwBytesRecorded > 0)) {
            // Without returnAll, only the front buffer goes back, and only if it holds bytes;
            // empty buffers stay queued for the next start. With returnAll, every buffer is posted
            // with whatever count it reached.
            WAVEHDR* header = state.queue.front();
            state.queue.pop_front();
            platform::Return(state, header);
            if (!returnAll)
                break;
        }
    }
    if (source)
        source->Stop();
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT waveInStop(HWAVEIN input)
{
    return StopInput(input, false);
}

// This empties the queue, which waveInClose requires.
MMRESULT waveInReset(HWAVEIN input)
{
    return StopInput(input, true);
}

// Wave input: the waveIn calls that record from the unit's microphone.
//
// One input device sits behind the wave mapper: the board's microphone,
// registered here as a WaveInSource. waveInOpen asks the source for the
// format (PCM only) and gives one handle; buffers prepared and added are
// filled in order as the source hands in what it captured (WaveInDeliver),
// and each buffer filled is marked done and posted to the callback window
// as MM_WIM_DATA (wParam the handle, lParam the header). waveInReset and
// waveInClose-by-reset return the buffers still queued with what they hold.
// Only window callbacks are offered; the device opens once at a time.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <memory>

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
using MMRESULT = UINT;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD CALLBACK_WINDOW = 0x00010000;

inline constexpr UINT MM_WIM_OPEN = 0x3BE;
inline constexpr UINT MM_WIM_CLOSE = 0x3BF;
inline constexpr UINT MM_WIM_DATA = 0x3C0;

inline constexpr DWORD WHDR_DONE = 0x00000001;
inline constexpr DWORD WHDR_PREPARED = 0x00000002;
inline constexpr DWORD WHDR_INQUEUE = 0x00000010;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// The number of input devices: 1 while a source is registered, else 0.
UINT waveInGetNumDevs();
// Opens the input (WAVE_MAPPER or device 0) with a window callback:
// MMSYSERR_NODRIVER with no source, MMSYSERR_ALLOCATED while open already,
// MMSYSERR_INVALFLAG for another callback kind, WAVERR_BADFORMAT for what
// is not PCM, else what the source answers. MM_WIM_OPEN is posted.
MMRESULT waveInOpen(HWAVEIN* input, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
// Fails with WAVERR_STILLPLAYING while buffers are queued; posts MM_WIM_CLOSE.
MMRESULT waveInClose(HWAVEIN input);
MMRESULT waveInPrepareHeader(HWAVEIN input, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN input, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN input, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN input);
MMRESULT waveInStop(HWAVEIN input);
// Stops and returns every queued buffer, done, with what it holds.
MMRESULT waveInReset(HWAVEIN input);

namespace platform {

// The microphone behind the wave mapper. Its calls come without the wave
// input's lock held, so a source may call WaveInDeliver from its own work.
class WaveInSource {
public:
    virtual ~WaveInSource();
    // An open with this format: MMSYSERR_NOERROR, or the error to answer.
    virtual MMRESULT Open(const WAVEFORMATEX& format) = 0;
    // Capturing starts or stops; between them the source delivers.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The input was closed.
    virtual void Close() = 0;
};

// Registers the source behind the wave mapper (null: none). An open input
// keeps the source it opened.
void RegisterWaveInSource(std::shared_ptr<WaveInSource> source);
std::shared_ptr<WaveInSource> RegisteredWaveInSource();

// The source hands in bytes it captured (whole frames of the open format).
// They fill the queued buffers in order; each buffer filled is posted as
// MM_WIM_DATA. Returns the bytes taken: 0 when the input is not started;
// what finds no buffer stays with the source (its FIFO) for later.
std::size_t WaveInDeliver(const BYTE* data, std::size_t size);

} // namespace platform

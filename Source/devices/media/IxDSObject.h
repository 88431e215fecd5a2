// The player base: one media engine playing one file. It turns the engine's
// events into a small set of results, speaks in whole seconds, fits the
// video into a rectangle and lets the filter hooks take part in opening the
// file. The engine itself is made by a subclass (SetEngine). Every operation
// runs on the user-interface thread; the engine's events reach the owner
// window as a posted message, on which the owner calls Event.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/devices/media/IxFilterHooks.h"
#include "platform/media/MediaEngine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Results of the player's operations.
enum : int {
    IXDS_OK = 0,
    IXDS_ENGINEFAILED = 3, // the engine refused
    IXDS_RENDERFAILED = 4, // the file could not be opened
    IXDS_REFUSED = 5,      // a hook refused
    IXDS_NOGRAPH = 6,      // nothing is open
};

// Results of Event.
enum : int {
    IXDSE_NONE = 0,    // no event left
    IXDSE_UNKNOWN = 1, // an event without meaning here
    IXDSE_ABORT = 3,   // playing failed or the stream is unsupported
    IXDSE_CLOCKCHANGED = 4,
    IXDSE_COMPLETE = 5,     // played to the end
    IXDSE_HOOKCOMPLETE = 6, // the end, handled by the chosen hook
    IXDSE_PAUSED = 7,
    IXDSE_STREAMNOTICE = 8,
};

// Engine events beside those the engine itself raises (MediaEngine.h).
inline constexpr long kMediaEventVideoSizeChanged = 11;
inline constexpr long kMediaEventClockChanged = 13;
inline constexpr long kMediaEventPaused = 14;
inline constexpr long kMediaEventActivate = 19;
inline constexpr long kMediaEventStreamNotice = 73;

// Player states of GetState.
enum : int { IXDS_STOPPED = 0, IXDS_PAUSED = 1, IXDS_RUNNING = 2 };

class IxDSObject {
public:
    explicit IxDSObject(IxFilterHooks* hooks);
    virtual ~IxDSObject();
    IxDSObject(const IxDSObject&) = delete;
    IxDSObject& operator=(const IxDSObject&) = delete;

    int RenderFile(LPCWSTR file, HWND window, UINT message, int id);
    int Play(int start);
    int Pause();
    int Stop();
    int StopAfterPause(DWORD delayMs);
    int GetState(DWORD waitMs) const;
    int GetDuration() const;
    int GetPosition() const;
    int Seek(int seconds);
    int SetRate(double rate);
    int SetVolume(long volume);
    int GetVideoSize(int* width, int* height) const;
    virtual int SetVideoRect(int mode, int x, int y, int width, int height);
    int QueryVideoRect(int mode, int x, int y, int width, int height, RECT* out);
    virtual int ApplyVideoRect(int mode);
    int ShowWindow(bool visible);
    // Copies the frame last shown (planar YUV 4:2:0) into the buffer of
    // capacity bytes. A frame larger than the buffer is refused whole
    // (IXDS_ENGINEFAILED, nothing copied), as is a missing or malformed frame;
    // IXDS_NOGRAPH without an engine.
    int GrabFrame(std::uint8_t* buffer, std::size_t capacity, int* width, int* height) const;
    int Event(long* code, long* param1, long* param2);

    short Instance() const { return m_instance; }
    const RECT& VideoRect() const { return m_rect; }
    platform::media::MediaEngine* Engine() const { return m_engine.get(); }

protected:
    // The subclass's engine: made before RenderFile.
    void SetEngine(std::unique_ptr<platform::media::MediaEngine> engine) { m_engine = std::move(engine); }
    IxFilterHooks* Hooks() const { return m_hooks; }
    // The screen plane the video goes into.
    virtual int VideoPlane() const { return 0; }

private:
    int AskApplyPre(LPCWSTR file);
    int AskApplyPost(LPCWSTR file, bool rendered);
    int NotifyHook(int code, int position);
    int ExposeEvent(long code);

    short m_instance;
    std::unique_ptr<platform::media::MediaEngine> m_engine;
    IxRef<IxFilterHooks> m_hooks;
    RECT m_rect{};
    bool m_opened = false;
};

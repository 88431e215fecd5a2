// The busy animation: nine pictures shown in turn at one place of the
// window, every 300 ms, while the update runs. It is a timed part
// (TimedPart.h): it draws on the window thread that started it, from that
// thread's timer while it waits for messages and from the update step's
// waits while a step blocks it.
#pragma once

#include "platform/base/Types.h"
#include "platform/gfx/Gdi.h"
#include "updater/TimedPart.h"

class CBusyAnimation : public updater::CTimedPart {
public:
    static constexpr int kFrames = 9;
    static constexpr int kX = 352;
    static constexpr int kY = 109;
    static constexpr int kWidth = 114;
    static constexpr int kHeight = 109;
    static constexpr DWORD kFirstDelayMs = 250;
    static constexpr DWORD kFrameMs = 300;

    CBusyAnimation() = default;
    ~CBusyAnimation() override;

    // Shows the first frame kFirstDelayMs after the start, then the next
    // every kFrameMs, on the calling thread. False when it runs already.
    // Without a window it ends at once and shows nothing.
    BOOL Start(HWND window, LPVOID data);
    // Ends the animation: no frame is shown after it. Call it on the thread
    // that started it.
    void Stop();
    bool IsRunning() const { return m_running; }
    // Frames shown since the start.
    int FramesShown() const { return m_framesShown; }

private:
    void Poll(std::uint64_t nowMs) override;
    void LoadFrames();
    void ReleaseFrames();

    bool m_running = false;
    int m_framesShown = 0;
    int m_current = 0;
    HWND m_hWnd = nullptr;
    LPVOID m_data = nullptr;
    bool m_loaded = false;
    HDC m_frames[kFrames] = {};
    HBITMAP m_bitmaps[kFrames] = {};
    HGDIOBJ m_old[kFrames] = {};
};

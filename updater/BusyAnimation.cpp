/*
 * Cycles a window's busy picture through its frame bitmaps. Start records the window and schedules
 * the first Poll. Each Poll draws the current frame, moves to the next one and schedules itself
 * again. Stop cancels the schedule and frees the bitmaps. Frames are loaded lazily on the first
 * Poll, so a Start without a window never loads them.
 */
#include "updater/BusyAnimation.h"

#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "updater/Resources.h"

CBusyAnimation::~CBusyAnimation()
{
    Stop();
}

BOOL CBusyAnimation::Start(HWND window, LPVOID data)
{
    if (m_running)
        return FALSE;
    m_hWnd = window;
    m_data = data;
    m_framesShown = 0;
    m_current = 0;
    if (!window)
        return TRUE;
    m_running = true;
    // Without a window the method returned before this point, leaving m_running false and nothing
    // scheduled.
    Schedule(platform::NowMs() + kFirstDelayMs);
    return TRUE;
}

void CBusyAnimation::Stop()
{
    m_running = false;
    Unschedule();
    ReleaseFrames();
}

void CBusyAnimation::LoadFrames()
{
    for (int i = 0; i < kFrames; ++i) {
        m_frames[i] = CreateCompatibleDC(nullptr);
        m_bitmaps[i] = LoadBitmapW(nullptr, IDB_BUSY_FIRST + i);
        if (m_bitmaps[i])
            m_old[i] = SelectObject(m_frames[i], m_bitmaps[i]);
    }
    m_loaded = true;
}

void CBusyAnimation::ReleaseFrames()
{
    if (!m_loaded)
        return;
    for (int i = 0; i < kFrames; ++i) {
        if (m_bitmaps[i]) {
            SelectObject(m_frames[i], m_old[i]);
            DeleteObject(m_bitmaps[i]);
        }
        DeleteDC(m_frames[i]);
        m_frames[i] = nullptr;
        m_bitmaps[i] = nullptr;
        m_old[i] = nullptr;
    }
    m_loaded = false;
}

void CBusyAnimation::Poll(std::uint64_t nowMs)
{
    if (!m_running)
        return;
    if (!m_loaded)
        LoadFrames();
    if (HDC dc = GetDC(m_hWnd)) {
        if (m_bitmaps[m_current])
            BitBlt(dc, kX, kY, kWidth, kHeight, m_frames[m_current], 0, 0, SRCCOPY);
        ReleaseDC(m_hWnd, dc);
    }
    ++m_framesShown;
    m_current = (m_current + 1) % kFrames;
    // The next frame is timed from nowMs, the time of this poll, so drawing time does not push the
    // schedule back.
    Schedule(nowMs + kFrameMs);
}

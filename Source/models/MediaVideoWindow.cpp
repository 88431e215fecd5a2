// The video window of a media model and the picture's rectangle.
#include "Source/models/MediaVideoWindow.h"

void MediaVideoWindow::SetRectangle(int mode, int left, int top, int right, int bottom)
{
    // The window-mode slot 0 is kept; slots 1 to 4 take left, top, width and height, so (10, 20,
    // 110, 80) gives width 100 and height 60.
    m_nDisplayMode = mode;
    m_rcVideo = RECT{left, top, right, bottom};
    m_requested[1] = left;
    m_requested[2] = top;
    m_requested[3] = right - left;
    m_requested[4] = bottom - top;
    m_bRequestedIsStored = TRUE;
}

void MediaVideoWindow::SetMode(int windowMode, const RECT* rect)
{
    m_nWindowMode = windowMode;
    m_requested[0] = windowMode;
    // A null rect asks for the stored rectangle; a given rect is asked for without being stored,
    // so SetDisplayMode leaves it alone.
    const RECT& r = rect ? *rect : m_rcVideo;
    m_requested[1] = r.left;
    m_requested[2] = r.top;
    m_requested[3] = r.right - r.left;
    m_requested[4] = r.bottom - r.top;
    m_bRequestedIsStored = rect == nullptr;
    // Stale until Apply passes the new window to the player.
    m_bStale = TRUE;
}

void MediaVideoWindow::SetDisplayMode(int mode)
{
    m_nDisplayMode = mode;
    // The request is rebuilt from the stored rectangle only while it is the stored one.
    if (m_bRequestedIsStored)
        SetRectangle(mode, m_rcVideo.left, m_rcVideo.top, m_rcVideo.right, m_rcVideo.bottom);
}

void MediaVideoWindow::SetInsets(int left, int top, int right, int bottom)
{
    m_insets[0] = left;
    m_insets[1] = top;
    m_insets[2] = right;
    m_insets[3] = bottom;
}

void MediaVideoWindow::ForgetMode()
{
    m_nWindowMode = kMediaWindowUnset;
    m_requested[0] = kMediaWindowUnset;
}

void MediaVideoWindow::GetRect(devices::IxPlayer* player, BOOL started, RECT* out) const
{
    // The player is asked only once started on the stored rectangle; display mode 0, a missing
    // player or a failed query gives the stored rectangle.
    if (started && m_bRequestedIsStored) {
        if (m_nDisplayMode == 0 || !player) {
            *out = m_rcVideo;
            return;
        }
        RECT picture{};
        if (!player->QueryVideoRect(m_nDisplayMode, m_rcVideo.left, m_rcVideo.top, m_rcVideo.right - m_rcVideo.left,
                                    m_rcVideo.bottom - m_rcVideo.top, &picture)) {
            *out = m_rcVideo;
            return;
        }
        // Edges inside the stored rectangle move inwards by the insets.
        if (picture.left > m_rcVideo.left)
            picture.left += m_insets[0];
        if (picture.top > m_rcVideo.top)
            picture.top += m_insets[1];
        if (picture.right < m_rcVideo.right)
            picture.right -= m_insets[2];
        if (picture.bottom < m_rcVideo.bottom)
            picture.bottom -= m_insets[3];
        *out = picture;
        return;
    }
    *out = RECT{m_requested[1], m_requested[2], m_requested[1] + m_requested[3], m_requested[2] + m_requested[4]};
}

void MediaVideoWindow::Apply(devices::IxPlayer& player, int reason, int visibility)
{
    // kMediaNoVideo is passed to the player as fit 0.
    const int fit = m_nDisplayMode == kMediaNoVideo ? 0 : m_nDisplayMode;
    player.SetVideo(reason, visibility, fit, m_requested[1], m_requested[2], m_requested[3], m_requested[4]);
    m_bStale = FALSE;
}

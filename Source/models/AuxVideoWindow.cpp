// The video window of a device-source model: where the source shows, what
// the bridge is handed, and the video state reports.
#include "Source/models/AuxVideoWindow.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"

#include <cstdlib>

BOOL AuxVideoWindow::OnTimer(UINT_PTR id)
{
    if (id != IxTimerId(&m_nVideoOffDelay))
        return FALSE;
    VideoOffTimer();
    return TRUE;
}

void AuxVideoWindow::Hide(BOOL hide)
{
    if (!m_model.m_pBridge || !(m_model.m_dwStatus & AUXB_MAINZONE))
        return;
    if (hide && (m_model.m_dwOptions & AUXO_BROADCASTHIDE)) {
        m_model.m_dwStatus |= MSB_VIDEOHIDDEN;
        m_model.Broadcast(AUXK_VIDEOHIDDEN, 0);
    }
    if (m_model.m_pBridge->HideVideo(hide) == 0 && (m_model.m_dwStatus & MSB_VIDEO0))
        ApplyVideoWindow(2);
    if (!hide && (m_model.m_dwOptions & AUXO_BROADCASTHIDE)) {
        m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOHIDDEN);
        m_model.Broadcast(AUXK_VIDEOSHOWN, 0);
    }
}

void AuxVideoWindow::ComputeWindow(const RECT* rect)
{
    const RECT& r = rect ? *rect : m_rcLayout;
    m_applied.layout = m_nLayout;
    m_applied.x = r.left;
    m_applied.y = r.top;
    m_applied.width = r.right - r.left;
    m_applied.height = r.bottom - r.top;
}

void AuxVideoWindow::SetVideoScreen(int screen, const RECT* rect)
{
    m_nScreen = screen;
    ComputeWindow(rect);
    m_bViewWindow = FALSE;
    m_bWindowApplied = TRUE;
}

void AuxVideoWindow::ResumeVideoScreen(int screen)
{
    // The window beside the map is its page's: the page and its container
    // resume after a screen over them (the rear view) with the page still
    // there, and the picture shown again after that screen goes is put
    // where the window stands, not over the whole screen.
    if (!m_bViewWindow) {
        SetVideoScreen(screen);
        return;
    }
    m_nScreen = screen;
    m_bWindowApplied = TRUE;
}

void AuxVideoWindow::WithdrawVideoScreen(BOOL keep)
{
    if (keep)
        return;
    // The view whose window held the picture goes: the picture is handed
    // back on the layout's rectangle (the screen that follows, such as the
    // DVD screen after the page beside the map, takes it there).
    if (m_bViewWindow)
        ComputeWindow(nullptr);
    m_bViewWindow = FALSE;
    m_bWindowApplied = FALSE;
    m_model.m_dwStatus |= AUXB_REAPPLYVIDEO;
    if (m_model.m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(0);
}

void AuxVideoWindow::SetVideoLayout(int layout, BOOL full)
{
    m_nLayout = layout;
    const BOOL onLayout = m_applied.x == m_rcLayout.left && m_applied.y == m_rcLayout.top
        && m_applied.width == m_rcLayout.right - m_rcLayout.left
        && m_applied.height == m_rcLayout.bottom - m_rcLayout.top;
    if (onLayout)
        SetVideoRect(nullptr, full);
}

void AuxVideoWindow::SetVideoRect(const RECT* rect, BOOL full)
{
    if (m_nLayout == kNoLayout)
        return;
    const devices::XxVideoPlacement before = m_applied;
    ComputeWindow(rect);
    m_bViewWindow = rect != nullptr;
    const BOOL changed = before.layout != m_applied.layout || before.x != m_applied.x || before.y != m_applied.y
        || before.width != m_applied.width || before.height != m_applied.height;
    if (changed && (m_model.m_dwStatus & MSB_VIDEO0))
        ApplyVideoWindow(full ? 5 : 4);
}

int AuxVideoWindow::ApplyVideoWindow(int mode)
{
    if (!m_model.m_pBridge)
        return 0;
    devices::XxVideoPlacement placement = m_applied;
    placement.mode = mode;
    if (m_nLayout == kNoLayout)
        placement.hideA = 2;
    else
        placement.hideA = mode == 1 || !(m_model.m_dwStatus & AUXB_ANYVIDEO) ? 1 : 0;
    // The zone the picture goes to: the main screen whenever the main zone
    // holds the video, also while another zone plays the same source (else
    // the main screen would show the colour key over a source it plays).
    const DWORD status = m_model.m_dwStatus;
    placement.hideB = (status & MSB_VIDEO0) ? ZONE_MAIN
        : (status & MSB_VIDEO1)             ? ZONE_SECOND
                                            : ((status & MSB_VIDEO2) ? ZONE_OTHER : ZONE_MAIN);
    placement.planeState = m_nScreen;
    return m_model.m_pBridge->SetVideo(placement) ? 0 : 1;
}

BOOL AuxVideoWindow::VideoShowing() const
{
    return (m_model.m_dwStatus & MSB_VIDEOON) && !(m_model.m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT));
}

void AuxVideoWindow::VideoOn()
{
    if (m_model.m_dwStatus & MSB_VIDEOON)
        return;
    m_model.m_dwStatus |= MSB_VIDEOON;
    if (m_model.m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(6);
    if ((m_model.m_dwStatus & AUXB_MAINZONE) && m_nVideoOffDelay != 0) {
        m_model.m_dwStatus |= MSB_VIDEOOFFWAIT;
        m_model.ArmTimer(&m_nVideoOffDelay, std::abs(m_nVideoOffDelay));
    }
    if (VideoShowing())
        m_model.Notify(AUXN_VIDEOVISIBLE, 0);
}

void AuxVideoWindow::VideoOff()
{
    if (!(m_model.m_dwStatus & MSB_VIDEOON))
        return;
    m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOON);
    if (!(m_model.m_dwStatus & MSB_VIDEOOFFWAIT))
        m_model.Broadcast(AUXK_VIDEOOFF, 1);
    if (m_model.m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(7);
}

void AuxVideoWindow::VideoReady()
{
    const BOOL seen = (m_model.m_dwStatus & MSB_VIDEOREADY) != 0;
    const BOOL held = (m_model.m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)) != 0;
    m_model.m_dwStatus |= MSB_VIDEOREADY;
    if (m_nLayout != kNoLayout && (m_model.m_dwStatus & MSB_VIDEO0) && (!seen || held))
        m_model.Notify(AUXN_VIDEOREADY, 0);
}

void AuxVideoWindow::MarkVideoOff(int delay, BOOL post)
{
    if (!VideoShowing())
        return;
    m_nVideoOffDelay = delay;
    m_model.m_dwStatus |= MSB_VIDEOOFFWAIT;
    if (post)
        m_model.Notify(AUXN_VIDEOSUSPEND, 1);
}

void AuxVideoWindow::ClearVideoOff(BOOL keep, BOOL post)
{
    if (keep || m_nVideoOffDelay == 0)
        return;
    m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOOFFWAIT);
    m_model.KillTimer(&m_nVideoOffDelay);
    m_nVideoOffDelay = 0;
    if (post && VideoShowing())
        m_model.Notify(AUXN_VIDEOVISIBLE, 0);
}

void AuxVideoWindow::VideoOffTimer()
{
    m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOOFFWAIT);
    m_model.KillTimer(&m_nVideoOffDelay);
    m_nVideoOffDelay = 0;
    if (VideoShowing())
        m_model.Notify(AUXN_VIDEOVISIBLE, 0);
}

// The control overlay's hide timer of a media model.
#include "Source/models/MediaOverlayTimer.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/models/MediaModel.h"

void MediaOverlayTimer::Start(int intervalMs, BOOL notify)
{
    // A negative interval only counts before the first picture: once MMSB_VIDEOSHOWN is set it is
    // ignored. Zero never starts the timer. The field keeps the sign, and the kernel gets the
    // absolute value.
    const BOOL shown = (m_model.m_dwStatus & MMSB_VIDEOSHOWN) != 0;
    if (intervalMs == 0 || (intervalMs < 0 && shown))
        return;
    m_nHideInterval = intervalMs;
    // This is read before the bit is set, so MMN_OVERLAYON goes out only when neither the overlay
    // nor the hold was already up.
    const BOOL before = (m_model.m_dwStatus & (MMSB_OVERLAY | MMSB_HOLD)) != 0;
    m_model.m_dwStatus |= MMSB_OVERLAY;
    IxSetTimer(&m_model, IxTimerId(&m_nHideInterval), intervalMs > 0 ? intervalMs : -intervalMs);
    if (notify && shown && !before)
        m_model.Notify(MMN_OVERLAYON, 1);
}

void MediaOverlayTimer::Stop(BOOL notify)
{
    m_model.m_dwStatus &= ~MMSB_OVERLAY;
    IxKillTimer(&m_model, IxTimerId(&m_nHideInterval));
    m_nHideInterval = 0;
    // The hide notice needs a shown picture and no hold, the same conditions Start uses for its
    // notice.
    if (notify && (m_model.m_dwStatus & MMSB_VIDEOSHOWN) && !(m_model.m_dwStatus & MMSB_HOLD))
        m_model.Notify(MMN_OVERLAYOFF, 1);
}

void MediaOverlayTimer::Cancel()
{
    // Without a running timer Stop is skipped, so MMSB_OVERLAY keeps whatever value it has.
    if (IxIsTimerSet(&m_model, IxTimerId(&m_nHideInterval)))
        Stop(FALSE);
}

void MediaOverlayTimer::VideoShown()
{
    // A picture shown while the state is MMS_HELD or lower is ignored entirely.
    if (m_model.m_nState <= MMS_HELD)
        return;
    const BOOL was = (m_model.m_dwStatus & MMSB_VIDEOSHOWN) != 0;
    m_model.m_dwStatus |= MMSB_VIDEOSHOWN;
    if (!was && m_model.m_video.HasVideo() && (m_model.m_dwStatus & MMSB_HOLDSVIDEO))
        m_model.Notify(MMN_VIDEOSHOWN, 1);
    // While a source is held, the timer restarts with the stored interval, its sign dropped.
    if ((m_model.m_dwStatus & MMSB_HOLDSANY) && m_nHideInterval != 0)
        IxSetTimer(&m_model, IxTimerId(&m_nHideInterval), m_nHideInterval > 0 ? m_nHideInterval : -m_nHideInterval);
}

BOOL MediaOverlayTimer::TimerFired(UINT_PTR id)
{
    if (id != IxTimerId(&m_nHideInterval))
        return FALSE;
    Stop(TRUE);
    return TRUE;
}

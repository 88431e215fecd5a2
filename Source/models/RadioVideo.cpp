// The video of a television source: rectangles, placement, mode and the
// video state.
#include "Source/models/RadioVideo.h"

#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/models/RadioModel.h"

namespace {

void RadioVideoBroadcast(int id, LPARAM value)
{
    // Broadcasts only while a kernel exists.
    if (IxGetKernel())
        IxBroadcast(static_cast<WORD>(id), static_cast<WORD>(AEV_DEFAULT), value);
}

} // namespace

// The video mode stays kRadioNoVideoMode until SetVideoRect or SetVideoMode sets one, which
// HasVideoMode tells apart.
RadioVideo::RadioVideo(RadioModel& model, int readyDelayMs)
    : m_model(model), m_nVideoReadyDelay(readyDelayMs), m_nVideoRequest(kRadioNoVideoRequest),
      m_nVideoMode(kRadioNoVideoMode)
{
}

BOOL RadioVideo::HasVideoMode() const
{
    return m_nVideoMode != kRadioNoVideoMode;
}

BOOL RadioVideo::HoldsVideo() const
{
    return (m_model.m_dwStatus & RSB_VIDEOHELD) != 0;
}

void RadioVideo::Released()
{
    // Drops the layout request that ApplyVideo hands to the bridge.
    m_nVideoRequest = kRadioNoVideoRequest;
}

void RadioVideo::Stopped()
{
    // The ready timer is killed either way; ready and on are cleared unless m_bKeepVideo is set.
    IxKillTimer(&m_model, IxTimerId(&m_nVideoReadyTimer));
    if (!m_bKeepVideo)
        m_model.m_dwStatus &= ~(MSB_VIDEOREADY | MSB_VIDEOON);
}

void RadioVideo::TuneTaken()
{
    // Acts only after HideVideoFor with a negative delay, a hide that lasts until a tune: the wait
    // and its timer end, the delay returns to 0, and video still on and not hidden is announced
    // again.
    if (m_nVideoOffDelay >= 0)
        return;
    DWORD& status = m_model.m_dwStatus;
    status &= ~MSB_VIDEOOFFWAIT;
    IxKillTimer(&m_model, IxTimerId(&m_nVideoOffTimer));
    m_nVideoOffDelay = 0;
    if ((status & MSB_VIDEOON) && !(status & MSB_VIDEOHIDDEN))
        m_model.Notify(RN_VIDEOON, m_model.m_reception.GetSignalLevel() > 0);
}

BOOL RadioVideo::ReadyPending() const
{
    return IxIsTimerSet(&m_model, IxTimerId(&m_nVideoReadyTimer));
}

void RadioVideo::Tuned()
{
    // When the model holds the video, the placement is sent with mode 3; the ready timer starts
    // only with a video mode and a positive delay.
    if (HoldsVideo())
        ApplyVideo(3);
    if (HasVideoMode() && m_nVideoReadyDelay > 0)
        IxSetTimer(&m_model, IxTimerId(&m_nVideoReadyTimer), m_nVideoReadyDelay);
}

void RadioVideo::VideoOn()
{
    DWORD& status = m_model.m_dwStatus;
    // The on bit is set in every case but announced only when video is neither hidden nor waiting
    // to go off.
    status |= MSB_VIDEOON;
    if (!(status & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
        m_model.Notify(RN_VIDEOON, m_model.m_reception.GetSignalLevel() > 0);
}

void RadioVideo::VideoOff()
{
    DWORD& status = m_model.m_dwStatus;
    status &= ~MSB_VIDEOON;
    if (!(status & MSB_VIDEOOFFWAIT))
        m_model.Notify(RN_VIDEOOFF, m_model.m_reception.GetSignalLevel() > 0);
}

BOOL RadioVideo::OnTimer(UINT_PTR id)
{
    IxKernel* kernel = IxGetKernel();
    DWORD& status = m_model.m_dwStatus;
    // The ready timer makes the video ready if it was not, or if it is hidden or waiting, turns it
    // on if needed, and tells reception the video settled; the off timer ends the wait and
    // announces video that is on and not hidden.
    if (id == IxTimerId(&m_nVideoReadyTimer)) {
        if (kernel)
            IxKillTimer(&m_model, id);
        if (!(status & MSB_VIDEOREADY) || (status & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
            VideoReady();
        if (!(status & MSB_VIDEOON))
            VideoOn();
        m_model.m_reception.VideoSettled();
        return TRUE;
    }
    if (id == IxTimerId(&m_nVideoOffTimer)) {
        if (kernel)
            IxKillTimer(&m_model, id);
        status &= ~MSB_VIDEOOFFWAIT;
        if ((status & MSB_VIDEOON) && !(status & MSB_VIDEOHIDDEN))
            m_model.Notify(RN_VIDEOON, m_model.m_reception.GetSignalLevel() > 0);
        return TRUE;
    }
    return FALSE;
}

void RadioVideo::SetVideoRect(int mode, int left, int top, int right, int bottom)
{
    // The first rectangle also gives a missing video mode the value 0. Mode 0 sets slot 0 and
    // resets the placement to it: (10, 20, 330, 260) gives x 10, y 20, width 320, height 240; mode
    // 1 uses slot 1 and any other mode slot 2.
    if (m_nVideoMode == kRadioNoVideoMode)
        m_nVideoMode = 0;
    const RadioRect rect{left, top, right, bottom};
    if (mode == 0) {
        m_videoRect[0] = rect;
        m_placed.x = left;
        m_placed.y = top;
        m_placed.width = right - left;
        m_placed.height = bottom - top;
    } else {
        m_videoRect[mode == 1 ? 1 : 2] = rect;
    }
}

BOOL RadioVideo::IsDefaultPlacement() const
{
    const RadioRect& r = m_videoRect[0];
    return m_placed.x == r.left && m_placed.y == r.top && m_placed.width == r.right - r.left
        && m_placed.height == r.bottom - r.top;
}

BOOL RadioVideo::GetVideoRect(RadioRect* rect) const
{
    if (!rect)
        return FALSE;
    // A placement moved off slot 0 is returned as a rectangle; otherwise mode -1 picks slot 2,
    // mode 1 slot 1 and any other mode slot 0, and an empty or inverted rectangle gives FALSE.
    if (!IsDefaultPlacement()) {
        *rect = {m_placed.x, m_placed.y, m_placed.x + m_placed.width, m_placed.y + m_placed.height};
        return TRUE;
    }
    const RadioRect& chosen = m_nVideoMode == -1 ? m_videoRect[2] : m_nVideoMode == 1 ? m_videoRect[1] : m_videoRect[0];
    if (chosen.right <= chosen.left || chosen.bottom <= chosen.top)
        return FALSE;
    *rect = chosen;
    return TRUE;
}

BOOL RadioVideo::ComputePlacement(int x, int y, int cx, int cy)
{
    if (!HasVideoMode())
        return FALSE;
    devices::XxVideoPlacement placement;
    // A positive size places the video in that window with plane state 0; otherwise it goes to
    // slot 0 with the video mode as plane state.
    if (cx > 0 && cy > 0) {
        placement = {.planeState = 0, .x = x, .y = y, .width = cx, .height = cy};
    } else {
        const RadioRect& r = m_videoRect[0];
        placement = {.planeState = m_nVideoMode,
                     .x = r.left,
                     .y = r.top,
                     .width = r.right - r.left,
                     .height = r.bottom - r.top};
    }
    // TRUE only when the placement changed, so callers send nothing to the bridge when it did not.
    if (placement == m_placed)
        return FALSE;
    m_placed = placement;
    return TRUE;
}

void RadioVideo::ApplyVideo(int when)
{
    if (!m_model.m_pBridge)
        return;
    devices::XxVideoPlacement placement = m_placed;
    placement.mode = when;
    // hideA is 2 without a video mode, 0 while the model holds the video and 1 otherwise; sending
    // clears any pending placement.
    placement.hideA = !HasVideoMode() ? 2 : HoldsVideo() ? 0 : 1;
    placement.layout = m_nVideoRequest;
    m_model.m_dwStatus &= ~RSB_PLACEPENDING;
    m_model.m_pBridge->SetVideo(placement);
}

void RadioVideo::SetVideoMode(int mode, int when)
{
    m_nVideoMode = mode;
    // The new placement is sent only when video is on, the placement changed and the model holds
    // the video.
    if ((m_model.m_dwStatus & MSB_VIDEOON) && ComputePlacement(0, 0, 0, 0) && HoldsVideo())
        ApplyVideo(when ? 5 : 4);
}

void RadioVideo::PlaceVideo(const RadioRect* window)
{
    // A null window means slot 0; a changed placement is sent at once when the video is held, else
    // marked pending.
    const BOOL changed = window
        ? ComputePlacement(window->left, window->top, window->right - window->left, window->bottom - window->top)
        : ComputePlacement(0, 0, 0, 0);
    if (!changed)
        return;
    if (HoldsVideo())
        ApplyVideo(4);
    else
        m_model.m_dwStatus |= RSB_PLACEPENDING;
}

int RadioVideo::PlacementMode() const
{
    // 0 for a custom placement or no video mode, else the mode.
    if (!IsDefaultPlacement())
        return 0;
    return HasVideoMode() ? m_nVideoMode : 0;
}

void RadioVideo::VideoReady()
{
    // Only in the tuned state; RN_VIDEOREADY goes out only when the ready bit is first set, with a
    // video mode and the video held.
    if (m_model.m_nState != RADIO_TUNED)
        return;
    const BOOL before = (m_model.m_dwStatus & MSB_VIDEOREADY) != 0;
    m_model.m_dwStatus |= MSB_VIDEOREADY;
    if (HasVideoMode() && HoldsVideo() && !before)
        m_model.Notify(RN_VIDEOREADY, m_model.m_reception.GetSignalLevel() > 0);
}

void RadioVideo::HideVideoFor(int delay, BOOL notify)
{
    // A negative delay is refused while tuned, and nothing happens unless video is on, not hidden
    // and not already waiting. A positive delay arms the off timer; 0 or a negative delay waits
    // without a timer.
    if (m_model.m_nState == RADIO_TUNED && delay < 0)
        return;
    if (!(m_model.m_dwStatus & MSB_VIDEOON) || (m_model.m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
        return;
    m_nVideoOffDelay = delay;
    m_model.m_dwStatus |= MSB_VIDEOOFFWAIT;
    if (delay > 0)
        IxSetTimer(&m_model, IxTimerId(&m_nVideoOffTimer), delay);
    if (notify)
        m_model.Notify(RN_VIDEOOFF, m_model.m_reception.GetSignalLevel() > 0);
}

void RadioVideo::StartVideoIn(int ms)
{
    const DWORD status = m_model.m_dwStatus;
    // Skips when video is already on and visible or the model is not tuned; otherwise restarts the
    // ready timer with ms.
    if ((status & MSB_VIDEOON) && !(status & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
        return;
    if (m_model.m_nState != RADIO_TUNED)
        return;
    IxKillTimer(&m_model, IxTimerId(&m_nVideoReadyTimer));
    IxSetTimer(&m_model, IxTimerId(&m_nVideoReadyTimer), ms);
}

void RadioVideo::ShowVideo(BOOL now, BOOL notify)
{
    // Does nothing when now is TRUE or the off delay is 0; otherwise ends the wait and its timer
    // and, with notify, announces video still on.
    if (now || m_nVideoOffDelay == 0)
        return;
    m_model.m_dwStatus &= ~MSB_VIDEOOFFWAIT;
    IxKillTimer(&m_model, IxTimerId(&m_nVideoOffTimer));
    m_nVideoOffDelay = 0;
    if (notify && (m_model.m_dwStatus & MSB_VIDEOON))
        m_model.Notify(RN_VIDEOON, m_model.m_reception.GetSignalLevel() > 0);
}

void RadioVideo::SetVideoHold(BOOL keep)
{
    // TRUE changes nothing; FALSE marks the placement pending and sends it with mode 0 when the
    // video is held.
    if (keep)
        return;
    m_model.m_dwStatus |= RSB_PLACEPENDING;
    if (HoldsVideo())
        ApplyVideo(0);
}

void RadioVideo::PauseVideo(BOOL on)
{
    // Needs a bridge and the source held. With m_bVideoPause, pausing hides and broadcasts before
    // the bridge call and resuming unhides after it; the placement is sent with mode 2 only when
    // the bridge call returns true.
    if (!m_model.m_pBridge || !m_model.HoldsSource())
        return;
    if (m_bVideoPause && on) {
        m_model.m_dwStatus |= MSB_VIDEOHIDDEN;
        RadioVideoBroadcast(RKE_VIDEOPAUSED, 0);
    }
    if (m_model.m_pBridge->PauseVideo(on != 0))
        ApplyVideo(2);
    if (m_bVideoPause && !on) {
        m_model.m_dwStatus &= ~MSB_VIDEOHIDDEN;
        RadioVideoBroadcast(RKE_VIDEORESUMED, 0);
    }
}

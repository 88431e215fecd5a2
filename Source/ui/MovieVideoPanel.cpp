/*
 * Draws a movie model's video area and drives the base panel's idle timer from the model's
 * notifications. Draw picks one of three layouts: the surround framing the inner picture at the
 * video rectangle, the surround filling the panel, or the inner picture filling it. OnModelNotice
 * redraws on state changes and holds the idle timer (HoldTimer(kHeld)) while the model prepares,
 * steps, skips or searches or the overlay is on, and drops the hold (HoldTimer(0)) only once
 * ShowsVideo is true. Listening starts on the first attach while a kernel exists and stops on
 * detach.
 */
#include "Source/ui/MovieVideoPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"

namespace {

// The trick modes during which the video is not shown.
constexpr DWORD kVideoHidingTricks = MTB_FASTSEARCH | MTB_AUTOSTEP | MTB_SKIP;
// The holder word of the panel's own holds.
constexpr LPARAM kHeld = 1;

} // namespace

CMovieVideoPanel::CMovieVideoPanel(MMediaModel* model, int idleMs)
    : CVideoPlanePanel(idleMs), m_pModel(IxRef<MMediaModel>::Share(model))
{
    // The park-brake action and the model's id are registered here, but they are heard only once
    // OnEvent calls Listen.
    m_heard.Hear(ACMD_PARKBRAKE, 0);
    if (m_pModel)
        m_heard.Subscribe(m_pModel->GetModelId());
}

CMovieVideoPanel::~CMovieVideoPanel() = default;

BOOL CMovieVideoPanel::ShowsVideo() const
{
    // Trick bits are tested first: a fast search hides the video even when the status says it is
    // shown.
    if (!m_pModel || (m_pModel->TrickPlay().GetBits() & kVideoHidingTricks))
        return FALSE;
    const DWORD status = m_pModel->GetStatus();
    return (status & MMSB_VIDEOSHOWN) && !(status & (MMSB_HOLD | MMSB_OVERLAY));
}

BOOL CMovieVideoPanel::VideoAllowed() const
{
    if (!m_pModel)
        return FALSE;
    const DWORD status = m_pModel->GetStatus();
    if (!(status & MMSB_VIDEOSHOWN) || (status & (MMSB_HOLD | MMSB_OVERLAY)))
        return FALSE;
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a model center the video is allowed.
    return !(center && center->Devices().IsDeviceMounted102());
}

BOOL CMovieVideoPanel::VideoRectInPanel(RECT* out) const
{
    RECT video{};
    // A rectangle with no area counts as none; for example, left and right both 100 gives FALSE.
    if (!m_pModel || !m_pModel->GetVideoRect(&video) || video.right <= video.left || video.bottom <= video.top)
        return FALSE;
    // The model's rectangle is on the screen; the panel draws in its own
    // coordinates.
    *out = ScreenToPanel(video);
    return TRUE;
}

void CMovieVideoPanel::Draw(IxPaintRecord* record)
{
    if (m_pInner && record) {
        const RECT whole{0, 0, Width(), Height()};
        RECT video{};
        // With video allowed but no rectangle, the surround fills the panel when it exists; in
        // every other case the inner picture fills it.
        if (VideoAllowed() && VideoRectInPanel(&video))
            DrawFramed(record, m_pInner, video, m_pSurround);
        else if (VideoAllowed() && m_pSurround)
            m_pSurround->Draw(record->dc, whole, &record->clip);
        else
            m_pInner->Draw(record->dc, whole, &record->clip);
    }
    // The base panel draws after the chosen background, over it.
    CVideoPlanePanel::Draw(record);
}

void CMovieVideoPanel::Redraw()
{
    // The panel's own drawing needs the inner picture, so without it there is nothing to
    // invalidate.
    if (m_pInner)
        InvalidateArea(nullptr, IXINV_UPDATE);
}

void CMovieVideoPanel::Hold()
{
    HoldTimer(kHeld);
}

void CMovieVideoPanel::ReleaseWhenShowing()
{
    // When the video still does not show, the hold stays until a later notice releases it.
    if (ShowsVideo())
        HoldTimer(0);
}

LRESULT CMovieVideoPanel::OnEvent(int code, LPARAM param)
{
    // The attach is handled only while not already listening; the hold is set after the base's
    // attach handling, so the model's state decides it.
    if (code == IXEV_ATTACHED && IxGetKernel() && !IsListening()) {
        Listen();
        const LRESULT r = CVideoPlanePanel::OnEvent(code, param);
        HoldTimer(ShowsVideo() ? 0 : kHeld);
        return r;
    }
    if (code == IXEV_DETACHED)
        StopListening();
    return CVideoPlanePanel::OnEvent(code, param);
}

int CMovieVideoPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The model's notices and the park brake both return 0 after handling; everything else goes to
    // the base panel.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        OnModelNotice(kind, param);
        return 0;
    }
    if (code == ACMD_PARKBRAKE) {
        // The park brake feeds the device check in VideoAllowed, so only a redraw is needed.
        Redraw();
        return 0;
    }
    return CVideoPlanePanel::ActionIsInvoked(code, kind, param);
}

void CMovieVideoPanel::OnModelNotice(int kind, LPARAM param)
{
    switch (kind) {
    case MME_PREPARING:
    case MMN_OVERLAYON:
        Redraw();
        Hold();
        break;
    case MME_STOPPED:
    case MME_HOLDEND:
    case MME_HOLDBEGIN:
        Redraw();
        break;
    case MMN_VIDEOSHOWN:
    case MMN_OVERLAYOFF:
        Redraw();
        ReleaseWhenShowing();
        break;
    case MMN_AUTOSTEPBEGIN:
    case MMN_SKIPBEGIN:
        Hold();
        break;
    case MMN_SEARCHBEGIN:
        // A search holds or releases only when its notice's param is nonzero.
        if (param)
            Hold();
        break;
    case MMN_AUTOSTEPEND:
    case MMN_SKIPEND:
        ReleaseWhenShowing();
        break;
    case MMN_SEARCHEND:
        if (param)
            ReleaseWhenShowing();
        break;
    case MMN_NOSTORAGE:
        Redraw();
        // With no storage the hold is worked out again from the model's state, and the idle time
        // restarts.
        HoldTimer(ShowsVideo() ? 0 : kHeld);
        RestartTimer();
        break;
    default:
        break;
    }
}

/*
 * Shows the media model's current file as one picture, decoded large enough for the highest zoom
 * and fitted to the view, then scaled, centred and clamped by zoom, rotation and pan. Buttons and
 * the model's preparing notification arrive as actions. The slide show is an element timer whose
 * ticks step the model through NextSlide until a counter reaches the limit; SlideShowEnded then
 * steps once more and restarts the show. The listen scope opens on attach and closes on detach,
 * when the timer, picture and path are also dropped.
 */
#include "Source/ui/SlideShowView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr int kQuarterTurn = 90;
constexpr int kFullTurn = 360;

// Kinds that move the picture: a hold's repeats act as well as a single press.
bool IsPanKind(int kind)
{
    return kind == AEV_DEFAULT || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT;
}

} // namespace

// The zoom range is at least 1 to 1, even for a zero or negative maximum; the button ids 3800 to
// 3809 and the model's id are registered now but heard only once attached.
CSlideShowView::CSlideShowView(MMediaModel* model, int maxZoom, int panStepX, int panStepY, int idleMs)
    : IxIdleTimerView(idleMs), m_pModel(IxRef<MMediaModel>::Share(model)), m_nMaxZoom(std::max(1, maxZoom)),
      m_nPanX(panStepX), m_nPanY(panStepY)
{
    for (int id = SSV_SLIDESHOW; id <= SSV_PANUP; ++id)
        m_listen.Hear(id, 0);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CSlideShowView::~CSlideShowView() = default;

void CSlideShowView::SetStandIn(IxRef<IxImage> image)
{
    m_pStandIn = std::move(image);
}

LRESULT CSlideShowView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED && !m_listen.IsListening()) {
        m_listen.Listen(this, TRUE);
        // An empty rectangle makes the next zoom start centred instead of keeping an old centre
        // point.
        m_rcPicture = RECT{};
    } else if (code == IXEV_CHILDRENATTACHED) {
        // Loaded once the children exist, since loading enables and shows the buttons found among
        // them.
        LoadCurrent();
    } else if (code == IXEV_DETACHED) {
        StopSlideShow();
        // Dropping the path as well makes the next load decode the file again, even when it is the
        // same one.
        m_pPicture = nullptr;
        m_strPath = IxString(u"");
        m_listen.Listen(this, FALSE);
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == SlideTimerId()) {
        SlideTick();
        return 1;
    }
    return IxIdleTimerView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// The picture

void CSlideShowView::LoadCurrent()
{
    if (!m_pModel || m_pModel->Targets().IsTargetListEmpty() || !m_pModel->Targets().HasCurrentIndex())
        return;
    const IxString path = m_pModel->Targets().GetCurrentTargetName();
    // Same file with a decoded picture: zoom, rotation and pan are kept.
    if (path.Equals(m_strPath.Text()) && m_pPicture)
        return;
    m_strPath = path;
    // Decoded at the largest size a zoom shows, so that zooming stays sharp.
    const int side = std::max(Width(), Height()) * m_nMaxZoom;
    m_pPicture = IxMakeRef<IxDecodedImage>(path.Text(), side, side, IXLM_FITTED, nullptr);
    m_nRotation = 0;
    FitPicture();
    PictureChanged();
    InvalidateArea(nullptr, IXINV_UPDATE);
}

void CSlideShowView::FitPicture()
{
    SIZE size{};
    if (m_pPicture)
        m_pPicture->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    int w = Width();
    int h = Height();
    // Example: a 1200x800 picture in a 400x240 view scales by min(0.333, 0.3) = 0.3 to 360x240. A
    // picture without a size keeps the view's size.
    if (size.cx > 0 && size.cy > 0) {
        // Fitted into the view, also when smaller: the view shows the whole
        // picture at zoom 1.
        const double scale = std::min(static_cast<double>(w) / size.cx, static_cast<double>(h) / size.cy);
        w = std::max(1, static_cast<int>(size.cx * scale));
        h = std::max(1, static_cast<int>(size.cy * scale));
    }
    m_fitted = SIZE{w, h};
    m_rcPicture = RECT{};
    ZoomPicture();
    UpdateButtons();
}

void CSlideShowView::ClampPicture(RECT* rc) const
{
    const int w = rc->right - rc->left;
    const int h = rc->bottom - rc->top;
    int x = rc->left;
    int y = rc->top;
    // A side that fits is centred; a larger one shows no gap.
    x = w <= Width() ? (Width() - w) / 2 : std::clamp(x, Width() - w, 0);
    y = h <= Height() ? (Height() - h) / 2 : std::clamp(y, Height() - h, 0);
    *rc = RECT{x, y, x + w, y + h};
}

void CSlideShowView::ZoomPicture()
{
    const int w = m_fitted.cx * m_nZoom;
    const int h = m_fitted.cy * m_nZoom;
    const RECT old = m_rcPicture;
    RECT rc{0, 0, w, h};
    if (old.right > old.left && old.bottom > old.top) {
        // The picture point at the view's centre stays there.
        const double fx = (Width() / 2.0 - old.left) / (old.right - old.left);
        const double fy = (Height() / 2.0 - old.top) / (old.bottom - old.top);
        rc.left = static_cast<int>(Width() / 2.0 - fx * w);
        rc.top = static_cast<int>(Height() / 2.0 - fy * h);
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
    }
    ClampPicture(&rc);
    m_rcPicture = rc;
}

BOOL CSlideShowView::IsLarger() const
{
    return m_rcPicture.right - m_rcPicture.left > Width() || m_rcPicture.bottom - m_rcPicture.top > Height();
}

void CSlideShowView::EnableChild(int id, BOOL on)
{
    if (IxElement* child = FindElement(IXFIND_ID, id, nullptr, this, this))
        child->Enable(on, 0);
}

void CSlideShowView::UpdateButtons()
{
    EnableChild(SSV_ZOOMOUT, m_nZoom >= 2);
    EnableChild(SSV_ZOOMIN, m_nZoom < m_nMaxZoom);
    SetChildVisible(this, SSV_ZOOMRESET, m_nZoom != 1, TRUE);
    // Panning is off while the slide show runs, even when the picture is larger than the view.
    const BOOL pan = IsLarger() && !m_bRunning;
    for (int id = SSV_PANRIGHT; id <= SSV_PANUP; ++id)
        EnableChild(id, pan);
}

void CSlideShowView::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, 1, m_nMaxZoom);
    if (zoom == m_nZoom)
        return;
    m_nZoom = zoom;
    ZoomPicture();
    UpdateButtons();
    InvalidateArea(nullptr, IXINV_UPDATE);
}

void CSlideShowView::Rotate(int degrees)
{
    // Kept in 0..359: from 0, a turn of -90 gives (-90 % 360 + 360) % 360 = 270.
    m_nRotation = ((m_nRotation + degrees) % kFullTurn + kFullTurn) % kFullTurn;
    // The image itself is turned by the step, then refitted because its sides may swap.
    if (m_pPicture)
        m_pPicture->Control(IXIC_ROTATE, degrees);
    FitPicture();
    InvalidateArea(nullptr, IXINV_UPDATE);
}

void CSlideShowView::Pan(int dx, int dy)
{
    RECT rc{m_rcPicture.left + dx, m_rcPicture.top + dy, m_rcPicture.right + dx, m_rcPicture.bottom + dy};
    ClampPicture(&rc);
    // A pan already at the edge moves nothing and draws nothing.
    if (rc.left == m_rcPicture.left && rc.top == m_rcPicture.top)
        return;
    m_rcPicture = rc;
    InvalidateArea(nullptr, IXINV_UPDATE);
}

void CSlideShowView::Draw(IxPaintRecord* record)
{
    SIZE size{};
    if (m_pPicture)
        m_pPicture->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    if (record && size.cx > 0 && size.cy > 0 && m_rcPicture.right > m_rcPicture.left) {
        m_pPicture->Draw(record->dc, m_rcPicture, &record->clip);
    } else if (record && m_pPicture && m_pStandIn && size.cx <= 0) {
        // A file that did not decode shows the stand-in, not an empty view.
        SIZE own{};
        m_pStandIn->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&own));
        const int x = (Width() - own.cx) / 2;
        const int y = (Height() - own.cy) / 2;
        m_pStandIn->Draw(record->dc, RECT{x, y, x + own.cx, y + own.cy}, &record->clip);
    }
    IxIdleTimerView::Draw(record);
}

// ---------------------------------------------------------------------------
// The slide show

void CSlideShowView::StartSlideShow(BOOL running, int intervalMs, int limit)
{
    // Each start resets the zoom to 1 and turns the picture back to 0 before the timer runs.
    StopSlideShow();
    SetZoom(1);
    if (m_nRotation)
        Rotate(-m_nRotation);
    m_bRunning = running;
    m_nInterval = intervalMs;
    // Stored one below the limit. kSlideLimit 1 gives 0, so the first tick ends the show without
    // NextSlide and SlideShowEnded steps the model instead. A limit of 3 lets two ticks call
    // NextSlide first.
    m_nLimit = std::max(0, limit - 1);
    m_nCounter = 0;
    UpdateButtons();
    // A view just shown may still wait for its layout: the timer runs all
    // the same (only a hidden view has no slide show ticking).
    if (!HasFlag(IXF_HIDDEN) && m_nInterval > 0)
        SetElementTimer(this, SlideTimerId(), m_nInterval);
}

void CSlideShowView::StopSlideShow()
{
    KillElementTimer(this, SlideTimerId());
    m_bRunning = FALSE;
    UpdateButtons();
}

void CSlideShowView::SlideTick()
{
    // Both hooks get the running state as it was at the tick.
    const BOOL running = m_bRunning;
    const BOOL more = m_nCounter < m_nLimit && NextSlide(running);
    ++m_nCounter;
    if (!more) {
        KillElementTimer(this, SlideTimerId());
        SlideShowEnded(running);
    }
}

BOOL CSlideShowView::NextSlide(BOOL)
{
    return m_pModel && m_pModel->Targets().StepTarget(TRUE, TRUE);
}

void CSlideShowView::SlideShowEnded(BOOL running)
{
    if (!m_pModel || !m_pModel->Targets().StepTarget(TRUE, TRUE)) {
        StopSlideShow();
        return;
    }
    // m_nLimit + 1 undoes the decrement in StartSlideShow, so the restarted show keeps the same
    // limit and interval.
    StartSlideShow(running, m_nInterval, m_nLimit + 1);
}

// ---------------------------------------------------------------------------
// Buttons and the model

int CSlideShowView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        // Every model notification returns 0. Only preparing acts: it reloads at zoom 1 and
        // resumes the timer if the show was running, without clearing m_bRunning in between.
        if (kind == MME_PREPARING) {
            const BOOL running = m_bRunning;
            KillElementTimer(this, SlideTimerId());
            SetZoom(1);
            m_nRotation = 0;
            LoadCurrent();
            if (running && m_nInterval > 0)
                SetElementTimer(this, SlideTimerId(), m_nInterval);
        }
        return 0;
    }
    if (code < SSV_SLIDESHOW || code > SSV_PANUP)
        return IxIdleTimerView::ActionIsInvoked(code, kind, param);
    if (code >= SSV_PANRIGHT) {
        // Pan buttons act on the press, short, long and hold-repeat kinds; other kinds are
        // consumed without a move.
        if (IsPanKind(kind))
            Pan(code == SSV_PANRIGHT      ? m_nPanX
                    : code == SSV_PANLEFT ? -m_nPanX
                                          : 0,
                code == SSV_PANDOWN     ? m_nPanY
                    : code == SSV_PANUP ? -m_nPanY
                                        : 0);
        return 1;
    }
    // The other buttons act only on the default kind.
    if (kind != AEV_DEFAULT)
        return 1;
    switch (code) {
    case SSV_SLIDESHOW:
        if (m_bRunning)
            StopSlideShow();
        else
            StartSlideShow(TRUE, kSlideIntervalMs, kSlideLimit);
        break;
    case SSV_TURNRIGHT:
    case SSV_TURNLEFT:
        // Turning and zooming stop a running slide show first.
        StopSlideShow();
        Rotate(code == SSV_TURNRIGHT ? kQuarterTurn : -kQuarterTurn);
        break;
    case SSV_ZOOMOUT:
    case SSV_ZOOMIN:
        StopSlideShow();
        SetZoom(m_nZoom + (code == SSV_ZOOMIN ? 1 : -1));
        break;
    default:
        SetZoom(1);
        break;
    }
    return 1;
}

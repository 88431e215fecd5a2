/*
 * Keeps one current panel in a file-scope pointer that attach sets and that detach or destruction
 * clears. It turns the model's notices and the park-brake action into redraws and into holding or
 * releasing the idle timer. Draw asks the model for its video rectangle on every paint and draws
 * the fill framed at that spot in local coordinates. Without a rectangle it draws the frame image
 * alone, and in both cases it paints the children last.
 */
#include "Source/ui/VideoPanel.h"

#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/SheetCodes.h"

namespace {

// Names the last attached panel; a later attach overwrites it, and only the panel it names clears
// it.
CVideoPanel* g_pCurrent = nullptr;

} // namespace

CVideoPanel::CVideoPanel(int period, IxSourceModel* model, IxImage* frame, IxImage* fill)
    : IxIdleTimerView(period), m_pModel(IxRef<IxSourceModel>::Share(model)), m_pFrame(IxRef<IxImage>::Adopt(frame)),
      m_pFill(IxRef<IxImage>::Adopt(fill)), m_listen{{ACMD_PARKBRAKE, 0}}
{
    // The scope always holds the park-brake action; the model's id is added only when a model was
    // given.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CVideoPanel::~CVideoPanel()
{
    // A panel destroyed while still current must not leave GetCurrent returning a dangling
    // pointer.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

CVideoPanel* CVideoPanel::GetCurrent()
{
    return g_pCurrent;
}

LRESULT CVideoPanel::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        g_pCurrent = this;
        Redraw();
        break;
    case IXEV_DETACHED:
        if (g_pCurrent == this)
            g_pCurrent = nullptr;
        break;
    default:
        break;
    }
    return IxIdleTimerView::OnEvent(code, param);
}

void CVideoPanel::RedrawVideo()
{
    // Only a panel with a frame image asks for a redraw here.
    if (m_pFrame)
        Redraw();
}

void CVideoPanel::Hold(BOOL on)
{
    // Holding passes the panel's own address as a non-zero value; releasing passes 0.
    HoldTimer(on ? reinterpret_cast<LPARAM>(this) : 0);
}

int CVideoPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == ACMD_PARKBRAKE && kind == AEV_DEFAULT) {
        RedrawVideo();
        return 0;
    }
    // Any action other than the model's own id goes to the base unchanged.
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxIdleTimerView::ActionIsInvoked(code, kind, param);
    switch (kind) {
    case SMN_PLAYOUTCOME:
    case SMN_VIDEOSHOWN:
    case SMN_VIDEOHIDDEN:
        RedrawVideo();
        break;
    case SMN_VIDEOSUSPENDED:
        RedrawVideo();
        Hold(TRUE);
        break;
    case SMN_PANELHOLD:
    case SMN_PANELHOLD2:
        Hold(TRUE);
        break;
    case SMN_PANELHOLDIF:
        // The conditional variants act only when param is non-zero.
        if (param)
            Hold(TRUE);
        break;
    case SMN_VIDEOVISIBLE:
        RedrawVideo();
        // The hold is released only while the model reports it shows video; otherwise the controls
        // stay held.
        if (m_pModel->ShowsVideo())
            Hold(FALSE);
        break;
    case SMN_PANELRELEASE:
    case SMN_PANELRELEASE2:
    case SMN_PANELRELEASE3:
        if (m_pModel->ShowsVideo())
            Hold(FALSE);
        break;
    case SMN_PANELRELEASEIF:
        if (param && m_pModel->ShowsVideo())
            Hold(FALSE);
        break;
    default:
        break;
    }
    return 0;
}

void CVideoPanel::Draw(IxPaintRecord* record)
{
    RECT video{0, 0, 0, 0};
    // This flag is recomputed on every paint, so HasNoVideoRect reports the outcome of the last
    // Draw.
    m_bNoVideoRect = !(m_pModel && m_pModel->GetVideoRect(&video));
    if (m_pFrame && !m_bNoVideoRect) {
        // The model's rectangle is in screen coordinates and must be converted before it is drawn
        // into the panel.
        ScreenToLocalRect(&video);
        DrawFramed(record, m_pFill, video, m_pFrame);
    } else if (m_pFrame) {
        DrawImage(record, m_pFrame);
    }
    PaintChildren(record);
}

/*
 * Shows a source model's play position on an image slider and turns thumb drags into seeks. Model
 * notices lead to ShowPosition, which sets the range to the model's length and the value to the
 * position, redrawing only when the thumb's pixel moves. A thumb drag pauses the model, sets its
 * position while moving and plays from the final value on release.
 */
#include "Source/ui/ModelProgressBar.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/SheetCodes.h"

CModelProgressBar::CModelProgressBar(IxSourceModel* model) : m_pModel(IxRef<IxSourceModel>::Share(model))
{
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CModelProgressBar::~CModelProgressBar() {}

LRESULT CModelProgressBar::OnEvent(int code, LPARAM param)
{
    // Every event is given to the listen scope before the attach handling below.
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED && m_pModel) {
        SetReportEvents(TRUE, 0);
        Refresh();
    }
    return IxImageSliderView::OnEvent(code, param);
}

int CModelProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxImageSliderView::ActionIsInvoked(code, kind, param);
    switch (kind) {
    case SMN_PLAYOUTCOME:
    case SMN_LENGTH:
        Refresh();
        break;
    case SMN_PLAYING:
        ShowPosition(m_pModel->GetPlayPosition());
        break;
    case SMN_POSITION:
    case SMN_SEEKPOSITION:
        ShowPosition(static_cast<int>(param));
        break;
    case SMN_POSITIONNOW:
    case SMN_SEEKPOSITIONNOW:
        ShowPosition(static_cast<int>(param));
        MarkUpdate();
        break;
    default:
        break;
    }
    return 0; // the model's other screens hear it too
}

void CModelProgressBar::Refresh()
{
    if (!m_pModel)
        return;
    ShowPosition(m_pModel->GetPlayPosition());
}

void CModelProgressBar::ShowPosition(int position)
{
    // While the user drags, model positions are ignored so they do not move the thumb under the
    // finger.
    if (!m_pModel || IsDragging())
        return;
    const int length = m_pModel->GetLength() > 0 ? m_pModel->GetLength() : 0;
    // A negative length counts as 0. A position past the length, e.g. 5 with length 0, empties the
    // bar (range 0, value -1).
    if (length < position) {
        SetRange(0);
        SetValue(-1);
        Redraw();
        return;
    }
    if (GetRange() != length) {
        SetRange(length);
        m_nPixel = m_nMin - 1; // the thumb is placed anew
    }
    const int before = GetPixel();
    SetValue(position < 0 ? -1 : position);
    // After a range change the pixel was reset below the minimum, so this comparison differs and
    // the bar redraws.
    if (GetPixel() != before)
        Redraw();
}

void CModelProgressBar::DragBegun(int mode, int value)
{
    // Only thumb drags seek; other grab modes go straight to the base.
    if (mode == GRAB_THUMB && m_pModel)
        m_pModel->RequestPause();
    IxImageSliderView::DragBegun(mode, value);
}

void CModelProgressBar::Dragged(int mode, int value)
{
    if (mode == GRAB_THUMB && m_pModel)
        m_pModel->SetPlayPosition(value);
    IxImageSliderView::Dragged(mode, value);
}

void CModelProgressBar::DragEnded(int mode, int value)
{
    if (mode == GRAB_THUMB && m_pModel) {
        // The final value is set before play resumes, so playback starts where the thumb was
        // released.
        m_pModel->SetPlayPosition(value);
        m_pModel->PlayCurrent();
    }
    IxImageSliderView::DragEnded(mode, value);
}

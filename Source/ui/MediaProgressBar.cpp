/*
 * Keeps a slider's range, thumb and two handles in step with the media model. Model notices arrive
 * as actions on the model's id: preparing and prepared reread the length, play and position
 * notices move the thumb, and the A-B notices move the handles through SetMarks. SetMarks keeps
 * the marks in seconds and turns them into pixels against the current length. The slider's press
 * and drag callbacks go back to the model as seeks.
 */
#include "Source/ui/MediaProgressBar.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/ui/MediaViewCodes.h"

CMediaProgressBar::CMediaProgressBar(MMediaModel* model)
    : m_pModel(IxRef<MMediaModel>::Share(model)), m_pServices(FacesOf(model).services)
{
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CMediaProgressBar::~CMediaProgressBar() {}

LRESULT CMediaProgressBar::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED && m_pModel) {
        Refresh();
        // The A and B points are read again at each attach, since notices are not heard while the
        // bar is away.
        if (m_pServices)
            SetMarks(m_pServices->GetAPoint(), m_pServices->GetBPoint());
    }
    return IxImageSliderView::OnEvent(code, param);
}

int CMediaProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxImageSliderView::ActionIsInvoked(code, kind, param);
    // Read before the switch; with no services, both are -1.
    const int a = m_pServices ? m_pServices->GetAPoint() : -1;
    const int b = m_pServices ? m_pServices->GetBPoint() : -1;
    switch (kind) {
    case MME_PREPARING:
    case MMN_PREPARED:
        Refresh();
        break;
    case MMN_PLAYING:
    case MMN_POSITION:
    case MMN_SEARCHPOS:
        ShowPosition(m_pModel->GetPosition());
        break;
    case MVN_POSITIONNOW:
    case MVN_SEARCHPOSNOW:
        ShowPosition(m_pModel->GetPosition());
        MarkUpdate();
        break;
    case MVN_STORAGECHANGED:
        // A storage change empties the range and the value, as with a model that has not started.
        m_nLength = 0;
        SetRange(0);
        SetValue(-1);
        Redraw();
        break;
    case MVN_APOINT:
        // Setting A keeps whatever second mark is already shown.
        SetMarks(a, m_nSecondMark);
        break;
    case MVN_APOINTCLEARED:
        SetMarks(-1, m_nSecondMark);
        break;
    case MVN_BPOINT:
        SetMarks(a, b);
        break;
    case MVN_ABCLEARED:
        SetMarks(-1, -1);
        break;
    default:
        break;
    }
    return 0; // the model's views hear it too
}

void CMediaProgressBar::Refresh()
{
    if (!m_pModel)
        return;
    m_nLength = m_pModel->IsStarted() ? m_pModel->GetLength() : 0;
    SetRange(m_nLength);
    m_nPixel = m_nMin - 1; // the thumb is placed anew
    ShowPosition(m_pModel->IsStarted() ? m_pModel->GetPosition() : -1);
    // The stored marks are placed again against the new length.
    SetMarks(m_nFirstMark, m_nSecondMark);
}

void CMediaProgressBar::ShowPosition(int seconds)
{
    // While the thumb is held, the model's position does not move it.
    if (IsDragging())
        return;
    const int before = GetPixel();
    // With length 300, 301 seconds or -5 seconds give -1, as does any value while the length is 0.
    SetValue(m_nLength > 0 && seconds >= 0 && seconds <= m_nLength ? seconds : -1);
    // Redraws only when the thumb's pixel changed.
    if (GetPixel() != before)
        Redraw();
}

void CMediaProgressBar::SetMarks(int first, int second)
{
    m_nFirstMark = first;
    m_nSecondMark = second;
    // A mark with no length, below 0 or past the length gets no handle (-1).
    auto pixel = [&](int s) { return s >= 0 && m_nLength > 0 && s <= m_nLength ? ValueToPixel(s) : -1; };
    SetHandles(pixel(first), pixel(second));
}

void CMediaProgressBar::ReportValue(int value)
{
    // A press on the bar: seek there and play on.
    if (m_pModel && m_nLength > 0) {
        m_pModel->SeekTo(value);
        m_pModel->TargetScanTimerStep();
    }
    IxImageSliderView::ReportValue(value);
}

void CMediaProgressBar::Dragged(int mode, int value)
{
    // Only drags of the thumb seek; the base gets every drag.
    if (mode == GRAB_THUMB && m_pModel && m_nLength > 0)
        m_pModel->SeekTo(value);
    IxImageSliderView::Dragged(mode, value);
}

void CMediaProgressBar::DragEnded(int mode, int value)
{
    if (mode == GRAB_THUMB && m_pModel && m_nLength > 0) {
        // Trick modes end before the final seek to the drop point.
        m_pModel->EndTrickMode();
        m_pModel->SeekTo(value);
    }
    IxImageSliderView::DragEnded(mode, value);
}

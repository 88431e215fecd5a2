/*
 * Adds the layout buttons, the idle restart and a dark picture on the way out to the generic video
 * panel. The panel is given the film model, a dark image and a colour-key image. On attach, the
 * view clears its leaving flag, starts hearing the layout requests and the subscribed screens, and
 * shows the button of the other layout. On detach, it stops hearing them and kills the layout
 * timer. ChangeLayout holds the picture off, starts the one-shot layout timer whose firing clears
 * the hold, and moves the window. A request for another source paints the view dark at once and
 * lets the request carry on.
 */
#include "Source/screens/media/IpodVideoView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/IpodModel.h"
#include "Source/screens/media/AuxVideoView.h"
#include "Source/ui/SheetCodes.h"

#include <new>

namespace {

// The source screens whose request takes the film away; the broadcast
// screens are heard as they pass by.
constexpr int kIpodVideoSubscribed[] = {FID_IPOD_MUSIC, FID_BLUETOOTH, FID_DVD};
// Matched in ActionIsInvoked's default case. Any of these codes makes the view leave while the
// request still goes on to others.
constexpr int kIpodVideoOtherSources[] = {FID_BLUETOOTH, FID_DMB, FID_DAB, FID_IPOD_MUSIC, FID_DVD};

} // namespace

CiPodVideoView::CiPodVideoView(CiPodMovieModel* model)
    : CVideoPanel(kIdleMs, model, new (std::nothrow) IxColorImage(CAuxVideoView::kDark, 10, 10),
                  new (std::nothrow) IxColorImage(CAuxVideoView::kColourKey, 10, 10)),
      m_pMovie(model), m_pDark(IxRef<IxImage>::Adopt(new (std::nothrow) IxColorImage(CAuxVideoView::kDark, 10, 10)))
{
    // Only the default kind of each code is heard. Hearing starts at attach, not here.
    m_heard.Hear({{IPV_RESTARTIDLE, AEV_DEFAULT}, {IPV_TOFULL, AEV_DEFAULT}, {IPV_TOBASIC, AEV_DEFAULT}});
    m_heard.Subscribe(kIpodVideoSubscribed);
}

CiPodVideoView::~CiPodVideoView() = default;

LRESULT CiPodVideoView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // A view attached again after leaving paints the film again.
        m_bLeaving = FALSE;
        m_heard.Listen(this, TRUE);
        ShowLayoutButton();
        break;
    case IXEV_DETACHED:
        m_heard.Listen(this, FALSE);
        // Killing the timer here keeps a pending layout hold from being cleared by a timer that
        // fires while detached.
        KillElementTimer(this, LayoutTimerId());
        break;
    case IXEV_TIMER:
        // The layout timer is one-shot: it is killed before the hold set by ChangeLayout is
        // lifted. Returning 1 keeps the base from seeing it.
        if (static_cast<UINT_PTR>(param) == LayoutTimerId()) {
            KillElementTimer(this, LayoutTimerId());
            if (m_pMovie)
                m_pMovie->Video().ClearVideoOff(FALSE, TRUE);
            return 1;
        }
        break;
    default:
        break;
    }
    return CVideoPanel::OnEvent(code, param);
}

void CiPodVideoView::ShowLayoutButton()
{
    // basic is FALSE without a model, so the basic button shows and the full-screen one hides.
    const BOOL basic = m_pMovie && m_pMovie->GetVideoLayout() != CiPodMovieModel::kLayoutFull;
    SetChildVisibleInside(this, IPV_TOFULL, basic, FALSE);
    SetChildVisibleInside(this, IPV_TOBASIC, !basic, FALSE);
}

void CiPodVideoView::ChangeLayout(BOOL full)
{
    if (!m_pMovie)
        return;
    // The picture rests while the window moves, so that it does not show
    // stretched on the way.
    if (m_pMovie->ShowsVideo()) {
        // The hold lasts kLayoutOffMs. The timer uses m_nLayoutOff, which starts at the same 500
        // ms.
        m_pMovie->Video().MarkVideoOff(kLayoutOffMs, TRUE);
        SetElementTimer(this, LayoutTimerId(), m_nLayoutOff);
    }
    SetChildVisibleInside(this, IPV_TOFULL, !full, FALSE);
    SetChildVisibleInside(this, IPV_TOBASIC, full, FALSE);
    m_pMovie->SetVideoLayout(full ? CiPodMovieModel::kLayoutFull : CiPodMovieModel::kLayoutWide);
    // The window onto the layout's rectangle, handed to the bridge as moved.
    m_pMovie->Video().SetVideoRect(nullptr, FALSE);
    Redraw();
}

void CiPodVideoView::Leave()
{
    // The flag is set before the repaint, so Draw picks the dark image. RepaintNow paints it
    // before the request travels further.
    m_bLeaving = TRUE;
    Redraw();
    RepaintNow(FALSE);
}

int CiPodVideoView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case IPV_RESTARTIDLE:
        RestartTimer();
        return 1;
    case IPV_TOFULL:
    case IPV_TOBASIC:
        // Only a plain tap changes the layout; press and hold notices fall through to the base.
        if (kind != AEV_DEFAULT)
            break;
        ChangeLayout(code == IPV_TOFULL);
        return 1;
    default:
        for (int id : kIpodVideoOtherSources)
            if (code == id) {
                Leave();
                return 0; // the request goes on
            }
        break;
    }
    return CVideoPanel::ActionIsInvoked(code, kind, param);
}

void CiPodVideoView::Draw(IxPaintRecord* record)
{
    // Dark, not the colour key, on the way out and while the drive picture
    // withholds the film.
    const IxElement* drive = FindElement(IXFIND_ID, MSC_PARKBRAKE, nullptr, this, this);
    // The film is drawn only when the view is not leaving and no visible park-brake element is
    // found. Otherwise the dark image is drawn and the children are painted over it.
    if (!m_bLeaving && !(drive && !drive->HasFlag(IXF_HIDDEN))) {
        CVideoPanel::Draw(record);
        return;
    }
    DrawImage(record, m_pDark);
    PaintChildren(record);
}

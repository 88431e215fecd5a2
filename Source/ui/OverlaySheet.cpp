/*
 * Keeps an overlay frame view shown only while its active page has something visible, and hides it
 * after m_nAutoHide ms unless holds keep it up. SetPage records the change's at and extra, works
 * out the visible area and calls ShowLayer; ShowLayer arms or kills the auto-hide timer, which is
 * keyed by the address of m_nAutoHide, and broadcasts each real show or hide. Holds arrive as
 * indicator actions: a nonzero param adds one, a zero param removes one, and the last removal
 * re-arms the timer. Suppression forces the layer hidden and stops its drawing, and the
 * navigation-first flag blocks every visibility change. An IxElementWatch guards each call that
 * can destroy the sheet.
 */
#include "Source/ui/OverlaySheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/Draw.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Rect.h"

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    // Rectangles count as the same only when all four edges match.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

COverlaySheet::COverlaySheet(int autoHide)
    : m_nAutoHide(autoHide), m_listen{{ACMD_OVERLAYSHOW, 0}, {IXA_INDICATOREVENT, 0}}
{
}

LRESULT COverlaySheet::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // The home rectangle is taken when the sheet attaches.
        GetRect(&m_rcHome);
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == AutoHideTimerId()) {
            ShowLayer(FALSE);
            return 1;
        }
        break;
    default:
        break;
    }
    return IxFrameView::OnEvent(code, param);
}

int COverlaySheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only default-kind actions are handled, and each path returns 0.
    if (kind != AEV_DEFAULT)
        return 0;
    if (code == ACMD_OVERLAYSHOW) {
        // A show request is dropped while disabled.
        if (m_bEnabled)
            ShowLayer(TRUE);
        return 0;
    }
    if (code != IXA_INDICATOREVENT)
        return 0;
    // The test uses the at and extra of the last SetPage with the page shown now.
    if (!AcceptsPage(m_nLastAt, GetPage(), m_nLastExtra))
        return 0;
    if (param) {
        // Each hold adds one; for example, two holds give 2, and only the second release re-arms
        // the timer.
        ++m_nHold;
        KillElementTimer(this, AutoHideTimerId());
        if (m_bEnabled)
            ShowLayer(TRUE);
    } else if (m_nHold > 0 && --m_nHold == 0 && m_nAutoHide > 0 && IsShown()) {
        SetElementTimer(this, AutoHideTimerId(), m_nAutoHide);
    }
    return 0;
}

void COverlaySheet::Draw(IxPaintRecord* record)
{
    if (m_bSuppressed)
        return;
    // With no offset the frame draws unshifted.
    if (m_bHiddenForNaviFirst || (m_nHomeX == 0 && m_nHomeY == 0)) {
        IxFrameView::Draw(record);
        return;
    }
    // The shift applies for as long as it lives, around the base draw.
    IxOriginShift shift(*record->dc, &record->clip, m_nHomeX, m_nHomeY);
    IxFrameView::Draw(record);
}

BOOL COverlaySheet::AcceptsPage(int, int page, int) const
{
    // Accepts every page but none (0); at and extra are unused here.
    return page != 0;
}

BOOL COverlaySheet::OsdBarAcceptsPage(int at, int page, int extra)
{
    // For example, a change at OVC_START, or one that comes from OVC_MOVIEVIEW, is refused even
    // with a page.
    return at != OVC_START && at != OVC_BACK && page != 0 && extra != OVC_MOVIEVIEW;
}

RECT COverlaySheet::VisibleArea() const
{
    RECT area{0, 0, 0, 0};
    auto* page = dynamic_cast<IxView*>(m_pActivePage);
    if (!page || page->HasFlag(IXF_HIDDEN))
        return area;
    RECT origin{0, 0, 0, 0};
    page->GetRect(&origin);
    const auto add = [&](IxElement* child) {
        if (child->HasFlag(IXF_HIDDEN))
            return;
        RECT rc{0, 0, 0, 0};
        // Children's rectangles are relative to the page, so the page's origin is added to reach
        // the layer's coordinates.
        child->GetRect(&rc);
        rc.left += origin.left;
        rc.right += origin.left;
        rc.top += origin.top;
        rc.bottom += origin.top;
        if (rc.right <= rc.left || rc.bottom <= rc.top)
            return;
        // The first visible child replaces the empty area; later ones widen it.
        area = platform::IsEmpty(area) ? rc : platform::Union(area, rc);
    };
    for (IxListNode* node = page->Children().Head(); node; node = node->m_pNext)
        add(FromNode(node));
    // A page that shows pages of its own (the movie PIP's control page)
    // counts the one it shows.
    if (auto* frame = dynamic_cast<IxFrameView*>(page); frame && frame->GetActivePage())
        add(frame->GetActivePage());
    return area;
}

void COverlaySheet::SetPage(int at, int page, int extra)
{
    // Changing the page can destroy the sheet, so it checks that it is still alive before touching
    // its fields.
    IxElementWatch self(this);
    // Only 0 clears the page: an id without a page keeps the one there.
    if (page == 0)
        SetActivePage(nullptr, TRUE, TRUE);
    else if (GetPage() != page)
        SetActivePageById(page, TRUE, TRUE);
    if (!self.Alive())
        return;
    m_nLastAt = at;
    m_nLastExtra = extra;
    RECT own{0, 0, 0, 0};
    if (m_pActivePage)
        m_pActivePage->GetRect(&own);
    const RECT area = VisibleArea();
    // Showing needs no suppression, an accepted page, a page rectangle with area and at least one
    // visible child.
    const BOOL show
        = !m_bSuppressed && AcceptsPage(at, GetPage(), extra) && !platform::IsEmpty(own) && !platform::IsEmpty(area);
    // The same page shown again with the same area keeps its time running.
    if (!show || !IsShown() || !SameRect(area, m_rcVisible))
        ShowLayer(show);
    m_rcVisible = area;
}

void COverlaySheet::ShowLayer(BOOL on)
{
    // A suppressed layer is never shown.
    if (on && m_bSuppressed)
        on = FALSE;
    // The timer starts only when no hold is counted; any hide kills it.
    if (on && m_nAutoHide > 0 && m_nHold == 0)
        SetElementTimer(this, AutoHideTimerId(), m_nAutoHide);
    else if (!on)
        KillElementTimer(this, AutoHideTimerId());
    // A hold keeps the layer up (it never keeps it from coming up), but not
    // under a main screen: a suppressed layer goes at once, and its hold's
    // end then has nothing to time out.
    if (m_bHiddenForNaviFirst || (!on && m_nHold > 0 && !m_bSuppressed) || (on != FALSE) == IsShown())
        return;
    IxElementWatch self(this);
    Show(on, TRUE);
    // Show can destroy the sheet, so the broadcast goes out only when it is still alive.
    if (self.Alive())
        IxBroadcast(on ? ACMD_OSDSHOWN : ACMD_OSDHIDDEN, AEV_DEFAULT, m_nId);
}

void COverlaySheet::Disable()
{
    if (!m_bEnabled)
        return;
    IxElementWatch self(this);
    SetActivePage(nullptr, TRUE, TRUE);
    if (!self.Alive())
        return;
    // Holds are dropped first so that they cannot keep the hide from happening.
    m_nHold = 0;
    ShowLayer(FALSE);
    m_bEnabled = FALSE;
}

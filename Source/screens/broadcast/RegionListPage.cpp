/*
 * Puts the region list on its page and ties both to the radio model. Each attach rebuilds the
 * region tree at the model's region and shows the band and area titles. The model's region notice
 * redraws the title and refills the list. Choosing a city area row hands its code to the model.
 * Choosing a province or ".." only moves the list to another level, and back pops the page.
 */
#include "Source/screens/broadcast/RegionListPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastChannelPage.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"

#include <new>

namespace {

// The page keys the list turns pages with, and back; the page hears them only between attach and
// detach.
constexpr int kRegionListHeard[] = {BCC_FIRSTPAGE, BCC_PREVPAGE, BCC_NEXTPAGE, BCC_LASTPAGE, MSC_VIDEOCONTROLS};

} // namespace

// ---------------------------------------------------------------------------
// CRegionList

void CRegionList::Build()
{
    // With no model the region is -1, which matches no city area, so the tree shows nothing and
    // RowCount is 0.
    const int region = m_pModel ? m_pModel->GetRegion() : -1;
    m_tree = std::make_unique<CRegionTree>(region);
    SetCurrent(m_tree->CurrentRow(region));
}

int CRegionList::RowCount() const
{
    return m_tree ? m_tree->RowCount() : 0;
}

void CRegionList::FillRow(CBroadcastRow* row, int index)
{
    const WCHAR* text = m_tree ? m_tree->RowText(index) : nullptr;
    row->SetText(IxString(text ? text : u""));
}

void CRegionList::SelectRow(int index)
{
    if (!m_tree)
        return;
    // Choose answers -1 for the ".." row, for a province and for a row outside the list; after the
    // first two the tree shows another level.
    const int code = m_tree->Choose(index);
    if (code >= 0) {
        // The model tells the tuner and announces the change (nothing when
        // the area is already set); the page stays open.
        if (m_pModel)
            m_pModel->SetRegion(code);
        return;
    }
    // The rows now belong to another level: the current row goes to the model's region when it is
    // among them, else to row 0.
    SetCurrent(m_tree->CurrentRow(m_pModel ? m_pModel->GetRegion() : -1));
}

// ---------------------------------------------------------------------------
// CRegionListPage

CRegionListPage::CRegionListPage(BOOL fm, RadioModel* model) : m_bFm(fm), m_pModel(IxRef<RadioModel>::Share(model))
{
    m_listen.Subscribe(kRegionListHeard);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CRegionListPage::~CRegionListPage() = default;

int CRegionListPage::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    BcAddListFrame(this, m_bFm, TRUE);
    m_pList = BcPlace(this, new (std::nothrow) CRegionList(m_pModel), BCC_REGIONLIST, BcBox(84, 154, 552, 300));
    return result;
}

LRESULT CRegionListPage::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED) {
        // The tree is made again on every attach, so the list opens on the model's current region,
        // not on the level it was left at.
        if (m_pList)
            m_pList->Build();
        if (m_pModel)
            BcShowBandTitle(this, m_bFm, m_pModel->GetBandIndex());
        ShowTitle();
    }
    return IxView::OnEvent(code, param);
}

void CRegionListPage::ShowTitle()
{
    if (!m_pModel)
        return;
    const CRegionRecord* area = FindCityArea(m_pModel->GetRegion());
    SetChildText(this, BCC_TITLETEXT, BcTitleText(m_bFm, m_pModel->GetFrequency(), area ? area->name : nullptr, TRUE),
                 TRUE);
}

int CRegionListPage::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (m_pModel && code == m_pModel->GetModelId()) {
        if (kind == RN_REGION) {
            ShowTitle();
            if (m_pList)
                m_pList->Refill();
        }
        // Every notice of the model ends here whatever its kind; only the region notice changes
        // anything.
        return 0;
    }
    // The buttons act on their click alone: the press-tracking notices of
    // a tap (pressed, released) are no presses of them.
    if (kind != AEV_CLICK)
        return 0;
    if (code == MSC_VIDEOCONTROLS) {
        // Back from the region list is back to the channel page.
        PopLayerLater(GetId());
        return 1;
    }
    // The page keys go to the list; 1 when the list took the key.
    return m_pList && m_pList->Page(code) ? 1 : 0;
}

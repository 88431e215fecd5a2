/*
 * Builds a settings sheet's pages on each creation and ties the sheet's listener and setting
 * record to attach and detach through its CSettingLink.
 */
#include "Source/screens/settings/SettingSheet.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/screens/settings/SettingParts.h"

#include <utility>

CSettingSheet::CSettingSheet(std::span<const int> pageIds, std::vector<DWORD> heard, BOOL keepsRecord)
    : m_pageIds(pageIds), m_link(std::move(heard)), m_bKeepsRecord(keepsRecord)
{
    // IXF_CREATEONACTIVATE defers OnCreate to activation.
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

int CSettingSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxFrameView::OnCreate(params);
    if (m_bKeepsRecord)
        m_link.TakeModel();
    for (int id : m_pageIds) {
        IxView* page = NewPage(id);
        // A null page is left out; the first id is still the one activated below.
        if (!page)
            continue;
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, kPageWidth, kPageHeight, id, 0);
        page->Create(&place);
        AddPage(page);
    }
    if (!m_pageIds.empty())
        SetActivePageById(m_pageIds.front(), 0, 0);
    return result;
}

IxView* CSettingSheet::Page(int id) const
{
    // Linear search over the added pages; each was added as a view made by NewPage.
    for (int i = 0; i < m_pages.Count(); ++i) {
        auto* page = static_cast<IxElement*>(m_pages.At(i));
        if (page->GetId() == id)
            return static_cast<IxView*>(page);
    }
    return nullptr;
}

int CSettingSheet::GetActivePageId() const
{
    return m_pActivePage ? m_pActivePage->GetId() : 0;
}

LRESULT CSettingSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        m_link.Listen(this);
        SheetAttached();
    } else if (code == IXEV_DETACHED) {
        m_link.StopListening();
        SheetDetached();
        // The record is written after SheetDetached so values a sheet stores while detaching are
        // saved.
        m_link.SaveRecord();
    }
    return IxFrameView::OnEvent(code, param);
}

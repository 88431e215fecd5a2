#include "Source/screens/settings/SettingSheet.h"

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingParts.h"

#include <utility>

CSettingSheet::CSettingSheet(std::span<const int> pageIds, std::vector<DWORD> heard)
    : m_pageIds(pageIds), m_filter(std::move(heard))
{
    m_filter.push_back(0);
}

CSettingSheet::~CSettingSheet()
{
    if (m_bListening)
        if (IxKernel* kernel = IxGetKernel())
            kernel->RemoveListener(m_filter.data(), this);
    if (m_pModel)
        m_pModel->Release();
}

int CSettingSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxFrameView::OnCreate(params);
    if (!m_pModel) {
        m_pModel = GetSettingModel();
        if (m_pModel)
            m_pModel->AddRef();
    }
    for (int id : m_pageIds) {
        IxView* page = NewPage(id);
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

BYTE* CSettingSheet::Status() const
{
    return m_pModel ? m_pModel->GetStatus() : nullptr;
}

IxView* CSettingSheet::Page(int id) const
{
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
    IxKernel* kernel = IxGetKernel();
    if (code == IXEV_ATTACHED) {
        if (kernel && !m_bListening)
            m_bListening = kernel->AddListener(m_filter.data(), this);
        SheetAttached();
    } else if (code == IXEV_DETACHED) {
        if (kernel && m_bListening)
            kernel->RemoveListener(m_filter.data(), this);
        m_bListening = FALSE;
        SheetDetached();
        if (m_pModel)
            m_pModel->SaveLastStatus();
    }
    return IxFrameView::OnEvent(code, param);
}

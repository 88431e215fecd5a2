#include "Source/screens/settings/SystemSettingSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/CalendarView.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/screens/settings/SystemInfoView.h"
#include "Source/screens/settings/SystemPages.h"
#include "Source/screens/settings/UpdateStart.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/MicomDriver.h"

#include <new>

namespace {

constexpr int kPageIds[] = {SYS_PAGE_MENU,  SYS_PAGE_CAMAMP,     SYS_PAGE_BACKGROUND, SYS_PAGE_INFO,
                            SYS_PAGE_CLOCK, SYS_PAGE_REMOTETYPE, SYS_PAGE_REMOTELEARN};

// The codes the sheet hears (kind 4096); 9010, 9011 and the spare camera
// code are heard and let pass.
constexpr int kHeard[] = {SYS_MENU_CAMAMP,
                          SYS_MENU_BACKGROUND,
                          SYS_MENU_INFO,
                          SYS_MENU_CLOCK,
                          SYS_MENU_REMOTE,
                          SID_PAGEBACK,
                          SYS_REMOTE_USER,
                          SYS_INFO_RESET,
                          SYS_INFO_UPGRADE,
                          9010,
                          9011,
                          SYS_CAM_FRONT,
                          SYS_CAM_REAR,
                          SYS_AMP_INTERNAL,
                          SYS_AMP_ANALOG,
                          SYS_CAM_SPARE,
                          SYS_CLOCK_TODAY,
                          SYS_POPUP_RESETASK,
                          SYS_POPUP_UPGRADEASK,
                          SYS_MENU_NAVIRUN};

} // namespace

CSystemSettingSheet::CSystemSettingSheet()
{
    int row = 0;
    for (int code : kHeard)
        m_filter[row++] = IxActionWord(code, AEV_DEFAULT);
    m_filter[row] = 0;
}

CSystemSettingSheet::~CSystemSettingSheet()
{
    if (m_bListening)
        if (IxKernel* kernel = IxGetKernel())
            kernel->RemoveListener(m_filter, this);
    if (m_pModel)
        m_pModel->Release();
}

IxElement* CSystemSettingSheet::NewScreen(IxElementParams& params)
{
    auto* sheet = new (std::nothrow) CSystemSettingSheet;
    if (!sheet)
        return nullptr;
    params.dwFlags |= IXF_CREATEONACTIVATE;
    sheet->Create(&params);
    return sheet;
}

int CSystemSettingSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxFrameView::OnCreate(params);
    if (!m_pModel) {
        m_pModel = GetSettingModel();
        if (m_pModel)
            m_pModel->AddRef();
    }
    for (int id : kPageIds) {
        IxView* page = CSystemPage::New(id);
        if (!page)
            continue;
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, 800, 480, id, 0);
        page->Create(&place);
        AddPage(page);
    }
    SetActivePageById(SYS_PAGE_MENU, 0, 0);
    return result;
}

int CSystemSettingSheet::GetActivePageId() const
{
    return m_pActivePage ? m_pActivePage->GetId() : 0;
}

IxElement* CSystemSettingSheet::Page(int id) const
{
    for (int i = 0; i < m_pages.Count(); ++i) {
        auto* page = static_cast<IxElement*>(m_pages.At(i));
        if (page->GetId() == id)
            return page;
    }
    return nullptr;
}

void CSystemSettingSheet::ShowPage(int id)
{
    if (GetActivePageId() == id)
        return;
    if (SetActivePageById(id, 0, 0))
        MarkUpdate();
}

LRESULT CSystemSettingSheet::OnEvent(int code, LPARAM param)
{
    IxKernel* kernel = IxGetKernel();
    if (code == IXEV_ATTACHED) {
        if (kernel && !m_bListening)
            m_bListening = kernel->AddListener(m_filter, this);
    } else if (code == IXEV_DETACHED) {
        if (kernel && m_bListening)
            kernel->RemoveListener(m_filter, this);
        m_bListening = FALSE;
        if (m_pModel)
            m_pModel->SaveLastStatus();
    }
    return IxFrameView::OnEvent(code, param);
}

void CSystemSettingSheet::ToggleNaviRun()
{
    const int on = SysGetNaviExecute() ? 0 : 1;
    SysSetNaviExecute(on);
    if (IxElement* menu = Page(SYS_PAGE_MENU))
        SetChildSelected(menu, SYS_MENU_NAVIRUN, on, TRUE);
}

void CSystemSettingSheet::SwitchCamera(int id)
{
    IxElement* page = Page(SYS_PAGE_CAMAMP);
    const BOOL on = page ? !ChildHasFlags(page, id, IXF_SELECTED) : FALSE;
    SysSetOptionFlag(id == SYS_CAM_FRONT ? 1 : 0, on);
    if (page)
        SetChildSelected(page, id, on, TRUE);
}

void CSystemSettingSheet::ChooseAmplifier(BOOL internal)
{
    if (IxElement* page = Page(SYS_PAGE_CAMAMP)) {
        SetChildSelected(page, SYS_AMP_INTERNAL, internal, TRUE);
        SetChildSelected(page, SYS_AMP_ANALOG, !internal, TRUE);
    }
    SysSetAmplifierType(internal ? 1 : 0);
    BYTE byte = internal ? 0 : 1;
    if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::AmpInfo), &byte, 1, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\SettingSystem", __LINE__);
        NKDbgPrintfW(u"IOCTL_DEVICE_NECMICOM_AMP_INFO %d\r\n", static_cast<int>(GetLastError()));
    }
}

int CSystemSettingSheet::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (kind != AEV_DEFAULT)
        return 0;
    switch (code) {
    case SID_PAGEBACK:
        ShowPage(SYS_PAGE_MENU);
        break;
    case SYS_MENU_CAMAMP:
    case SYS_MENU_BACKGROUND:
    case SYS_MENU_INFO:
    case SYS_MENU_CLOCK:
    case SYS_MENU_REMOTE:
        ShowPage(SYS_PAGE_CAMAMP + (code - SYS_MENU_CAMAMP));
        break;
    case SYS_REMOTE_USER:
        ShowPage(SYS_PAGE_REMOTELEARN);
        break;
    case SYS_MENU_NAVIRUN:
        ToggleNaviRun();
        break;
    case SYS_CAM_FRONT:
    case SYS_CAM_REAR:
        SwitchCamera(code);
        break;
    case SYS_AMP_INTERNAL:
    case SYS_AMP_ANALOG:
        ChooseAmplifier(code == SYS_AMP_INTERNAL);
        break;
    case SYS_CLOCK_TODAY:
        PushGlobalAction(CCalendarView::ACT_TODAY, AEV_DEFAULT, 0);
        break;
    case SYS_INFO_RESET:
        AskFactoryReset(this);
        break;
    case SYS_POPUP_RESETASK:
        StartFactoryReset(this);
        break;
    case SYS_INFO_UPGRADE:
        AskUpgrade(this);
        break;
    case SYS_POPUP_UPGRADEASK:
        StartUpdate(this);
        break;
    default:
        break;
    }
    return 0;
}

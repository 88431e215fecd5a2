/*
 * Runs the system settings sheet. Its pages come from CSystemPage::New, and the base sheet
 * receives the page ids and the heard action words. Each heard code of kind AEV_DEFAULT is
 * dispatched to one of three things: a page switch, a setting write through the Sys* setters with
 * the matching element's selected state updated, or the reset and update helpers in UpdateStart.
 * Those helpers run in two steps: a question popup first, then its OK, which comes back as the
 * popup's own id.
 */
#include "Source/screens/settings/SystemSettingSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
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
#include <vector>

namespace {

// The order here matters to ShowPage's arithmetic. A menu code's distance from SYS_MENU_CAMAMP is
// added to SYS_PAGE_CAMAMP, so the five menu codes and the pages from SYS_PAGE_CAMAMP to
// SYS_PAGE_REMOTETYPE must keep the same order and spacing.
constexpr int kSystemSettingPageIds[] = {SYS_PAGE_MENU,  SYS_PAGE_CAMAMP,     SYS_PAGE_BACKGROUND, SYS_PAGE_INFO,
                                         SYS_PAGE_CLOCK, SYS_PAGE_REMOTETYPE, SYS_PAGE_REMOTELEARN};

// The codes the sheet hears (kind AEV_DEFAULT); the shared popup's OK and
// Cancel and the spare camera code are heard and let pass.
constexpr int kSystemSettingHeard[]
    = {SYS_MENU_CAMAMP,  SYS_MENU_BACKGROUND, SYS_MENU_INFO,      SYS_MENU_CLOCK,       SYS_MENU_REMOTE,
       SID_PAGEBACK,     SYS_REMOTE_USER,     SYS_INFO_RESET,     SYS_INFO_UPGRADE,     BTN_POPUP_OK,
       BTN_POPUP_CANCEL, SYS_CAM_FRONT,       SYS_CAM_REAR,       SYS_AMP_INTERNAL,     SYS_AMP_ANALOG,
       SYS_CAM_SPARE,    SYS_CLOCK_TODAY,     SYS_POPUP_RESETASK, SYS_POPUP_UPGRADEASK, SYS_MENU_NAVIRUN};

// Each code becomes one listener word of kind AEV_DEFAULT, in the table's order.
std::vector<DWORD> SystemSettingHeardActions()
{
    std::vector<DWORD> heard;
    for (int code : kSystemSettingHeard)
        heard.push_back(IxActionWord(code, AEV_DEFAULT));
    return heard;
}

} // namespace

CSystemSettingSheet::CSystemSettingSheet() : CSettingSheet(kSystemSettingPageIds, SystemSettingHeardActions()) {}

IxView* CSystemSettingSheet::NewPage(int id)
{
    return CSystemPage::New(id);
}

void CSystemSettingSheet::ShowPage(int id)
{
    // Choosing the page already shown does nothing. Otherwise the sheet repaints only when
    // SetActivePageById reports that the switch happened.
    if (GetActivePageId() == id)
        return;
    if (SetActivePageById(id, 0, 0))
        MarkUpdate();
}

void CSystemSettingSheet::ToggleNaviRun()
{
    // Flips the stored flag: a nonzero value becomes 0 and zero becomes 1. If the menu page is not
    // built, only the setting changes.
    const int on = SysGetNaviExecute() ? 0 : 1;
    SysSetNaviExecute(on);
    if (IxElement* menu = Page(SYS_PAGE_MENU))
        SetChildSelected(menu, SYS_MENU_NAVIRUN, on, TRUE);
}

void CSystemSettingSheet::SwitchCamera(int id)
{
    IxElement* page = Page(SYS_PAGE_CAMAMP);
    // The new state is the inverse of the checkbox's selected flag, so without the camera page it
    // is always FALSE and the option is cleared. Option index 1 is the front camera and 0 the
    // rear.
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
    // The micom byte is the opposite of the stored type: internal stores 1 but sends 0. A failed
    // ioctl is only logged, and the setting and the checkboxes keep the new choice.
    BYTE byte = internal ? 0 : 1;
    if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::AmpInfo), &byte, 1, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\SettingSystem", __LINE__);
        NKDbgPrintfW(u"IOCTL_DEVICE_NECMICOM_AMP_INFO %d\r\n", static_cast<int>(GetLastError()));
    }
}

int CSystemSettingSheet::ActionIsInvoked(int code, int kind, LPARAM)
{
    // Every path, handled or not, returns 0.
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
        // For example, SYS_MENU_CAMAMP opens SYS_PAGE_CAMAMP, and SYS_MENU_REMOTE opens the page
        // lying as far past SYS_PAGE_CAMAMP as that code lies past SYS_MENU_CAMAMP.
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
        // The calendar view receives the today action as a global action, not a direct call.
        PushGlobalAction(CCalendarView::ACT_TODAY, AEV_DEFAULT, 0);
        break;
    case SYS_INFO_RESET:
        AskFactoryReset(this);
        break;
    case SYS_POPUP_RESETASK:
        // This arrives as the OK of the popup that AskFactoryReset opened with this id.
        StartFactoryReset(this);
        break;
    case SYS_INFO_UPGRADE:
        AskUpgrade(this);
        break;
    case SYS_POPUP_UPGRADEASK:
        // The result is not used here; StartUpdate reports each failure in its own popup.
        StartUpdate(this);
        break;
    default:
        break;
    }
    return 0;
}

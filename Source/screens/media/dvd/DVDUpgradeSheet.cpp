/*
 * Shows the deck's firmware upgrade on a page of the DVD screen, then leaves the DVD source once
 * the upgrade is complete. The page is built on its first IXSS_BUILD state. Each attach, and each
 * UpgradeStatus notice from the DVD model, runs ShowUpgradeProgress. That method reads the status,
 * sets the text, pushes the status as a global tilt action and, on kComplete, arms the leave
 * timer. The timer is killed as it fires and then calls LeaveDvdSource; a detach also kills it.
 */
#include "Source/screens/media/dvd/DVDUpgradeSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDStatusBar.h"

#include <new>

namespace {

constexpr WCHAR kRunningText[] = u"DVD 업그레이드 중입니다.";
constexpr WCHAR kCompleteText[] = u"DVD 업그레이드가 완료되었습니다.";
constexpr RECT kTextBox = MediaBox(159, 122, 482, 236);
// The second line, below the first in a smaller font.
constexpr RECT kSecondLineBox = MediaBox(159, 162, 482, 236);

} // namespace

// Hears every notice of the DVD model; ActionIsInvoked picks out the upgrade reports.
CDVDUpgradeSheet::CDVDUpgradeSheet() : m_listen{{MODELID_DVD, 0}} {}

CDVDUpgradeSheet::~CDVDUpgradeSheet() = default;

void CDVDUpgradeSheet::SetState(int state, LPARAM param)
{
    // The page is built once, before the base class sees the state.
    if (state == IXSS_BUILD && !m_bBuilt)
        Build();
    IxView::SetState(state, param);
}

void CDVDUpgradeSheet::Build()
{
    m_bBuilt = TRUE;
    m_pModel = IxRef<CDVDModel>::Adopt(GetDVDModel());
    SetDvdPageBackground(this);
    AddDvdTopBar(this, new (std::nothrow) CDVDStatusBar);
    AddDvdMessageBox(this, DVDC_UPGRADETEXT, kTextBox, mediafont::FONT_ALBUMTITLE);
    AddMediaText(this, DVDC_UPGRADETEXT, kSecondLineBox, mediafont::FONT_SMALL, IXF_HCENTER | IXF_VCENTER);
}

LRESULT CDVDUpgradeSheet::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        ShowUpgradeProgress();
        break;
    case IXEV_DETACHED:
        // A leave still waiting would send back to whatever screen came next.
        KillElementTimer(this, LeaveTimerId());
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == LeaveTimerId()) {
            // The timer is killed first so that the leave runs only once.
            KillElementTimer(this, LeaveTimerId());
            LeaveDvdSource();
            return 1;
        }
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

int CDVDUpgradeSheet::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (code == MODELID_DVD && kind == static_cast<int>(devices::DvdReport::UpgradeStatus))
        ShowUpgradeProgress();
    return 0;
}

void CDVDUpgradeSheet::ShowUpgradeProgress()
{
    if (!m_pModel)
        return;
    // Reads part 0 of the upgrade status; any value other than kComplete shows the running text.
    const int status = m_pModel->GetBridgeStatus(static_cast<int>(devices::DvdInfo::UpgradeStatus), 0);
    IxString text(status == kComplete ? kCompleteText : kRunningText);
    SetChildProperty(this, DVDC_UPGRADETEXT, IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
    PushGlobalAction(FID_EXT_TILT_UPGRADE, AEV_DEFAULT, status);
    // A second kComplete report rearms the timer, so the leave comes m_nLeaveMs after the last
    // report.
    if (status == kComplete)
        SetElementTimer(this, LeaveTimerId(), m_nLeaveMs);
}

/*
 * Adds to the media view the file count and number texts, the storage-choice and scan popups, and
 * the repeat and random controls; CMediaOSDView, CMediaPIPView and CZoneMediaView then vary how
 * the source is taken. StartScanWatch chooses the scan mode from the model and opens the matching
 * popup. Each popup's state goes from MVS_NONE to MVS_POPUP or MVS_PANEL and back through
 * OpenPopup and ClosePopup, and a panel stands in when no popup element is made. Model notices
 * pass through OnSheetNotice before the base view sees them. The scan timer collects scan results
 * and updates the count text.
 */
#include "Source/ui/MediaSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/SourceRequest.h"

#include <string>

namespace {

// The file count and number texts' absent bits.
constexpr DWORD kNoCount = 0x1;
constexpr DWORD kNoNumber = 0x2;

// Gives "a", or "a/b" when b >= 0; ASCII digits are widened unit by unit, so NumberText(3, 12) is
// "3/12".
IxString NumberText(int a, int b = -1)
{
    std::string text = std::to_string(a);
    if (b >= 0)
        text += "/" + std::to_string(b);
    std::u16string wide(text.begin(), text.end());
    return IxString(wide.c_str());
}

} // namespace

CMediaSheet::CMediaSheet(int scanInterval, int animationInterval, MMediaModel* model)
    : CMediaView(model, animationInterval), m_nScanInterval(scanInterval)
{
    // Between StartScanWatch and StopListening, this close message closes the view.
    m_closeWatch.Hear(MSC_MESSAGECLOSE1 + 1, 0);
}

BOOL CMediaSheet::IsScanning() const
{
    return m_pServices && m_pServices->IsScanning();
}

// ---------------------------------------------------------------------------
// Texts and modes

void CMediaSheet::BindChildren()
{
    CMediaView::BindChildren();
    // The mask is taken after the base has bound the children; a text that is absent is never set.
    m_dwTextMask = (Child(MVC_COUNT) ? 0 : kNoCount) | (Child(MVC_NUMBER) ? 0 : kNoNumber);
    ShowFileCount();
    ShowFileNumber();
}

void CMediaSheet::ShowFileCount()
{
    if ((m_dwTextMask & kNoCount) || !m_pModel)
        return;
    const int count = m_pModel->Targets().GetTargetList().Count();
    // A count of 0 shows empty text instead of "0".
    SetText(MVC_COUNT, count ? NumberText(count) : IxString());
}

void CMediaSheet::ShowFileNumber()
{
    if ((m_dwTextMask & kNoNumber) || !m_pModel)
        return;
    const int count = m_pModel->Targets().GetTargetList().Count();
    const int number = m_pModel->Targets().GetCurrentIndex() + 1;
    if (count == 0)
        SetText(MVC_NUMBER, IxString());
    else
        SetText(MVC_NUMBER, (m_dwTextMask & kNoCount) ? NumberText(number, count) : NumberText(number));
}

void CMediaSheet::ShowCountText()
{
    // The count goes to whichever of the two texts shows it.
    if (m_dwTextMask & kNoCount)
        ShowFileNumber();
    else
        ShowFileCount();
}

void CMediaSheet::RefreshModes()
{
    CMediaView::RefreshModes();
    // In auto-step mode only the base's indicators stand. Otherwise random wins over repeat, and
    // only one of the two is shown.
    if (!m_pModel || (m_pModel->TrickPlay().GetBits() & MVT_AUTOSTEP))
        return;
    if (m_pModel->Targets().IsRandom())
        ShowRandomIndicator(TRUE);
    else if (m_pModel->Targets().IsRepeatOne() || m_pModel->Targets().IsRepeatFolder())
        ShowRepeatIndicator(TRUE);
}

// ---------------------------------------------------------------------------
// The scan watch

void CMediaSheet::StartScanWatch()
{
    m_closeWatch.Listen(this, TRUE);
    // Both popup states are reset, so OpenPopup can open them again.
    m_nStoragePopup = m_nScanPopup = MVS_NONE;
    if (!m_pModel)
        return;
    if (!IsScanning()) {
        // Not scanning: with files there is nothing to show; an empty list with no storage waiting
        // asks for a storage; an empty list with storage waiting shows the scan popup.
        if (!m_pModel->Targets().IsTargetListEmpty()) {
            m_nScanMode = MVS_HASFILES;
        } else if (!m_pServices || !m_pServices->HasStorageWaiting()) {
            m_nScanMode = MVS_NOSTORAGE;
            OpenPopup(MVP_STORAGECHOICE);
        } else {
            m_nScanMode = MVS_SCANNING;
            OpenPopup(MVP_SCAN);
        }
    } else {
        m_nScanMode = MVS_SCANNING;
        // During a scan, the scan popup opens only while the model is not in its active state.
        if (!m_pModel->IsActiveState())
            OpenPopup(MVP_SCAN);
    }
    // The target is cleared when the model is not ready, has no current index and has an empty
    // list.
    if (!m_pModel->IsReady() && !m_pModel->Targets().HasCurrentIndex() && m_pModel->Targets().IsTargetListEmpty())
        m_pModel->Targets().SetTarget(nullptr);
}

void CMediaSheet::ResumeScanTimer()
{
    if (IsScanning())
        StartScanTimer();
    if (m_pModel && m_pModel->IsReady())
        m_pModel->Targets().SkipTarget(FALSE);
}

void CMediaSheet::StartScanTimer()
{
    // An interval of 0 or less means no scan timer; zone views are built with 0.
    if (m_nScanInterval > 0)
        SetElementTimer(this, ScanTimerId(), m_nScanInterval);
}

void CMediaSheet::StopListening()
{
    m_closeWatch.Listen(this, FALSE);
    KillElementTimer(this, 0);
}

void CMediaSheet::OpenPopup(int key)
{
    // The storage-choice key picks its own state, and any other key uses the scan state.
    int& state = key == MVP_STORAGECHOICE ? m_nStoragePopup : m_nScanPopup;
    // Opening a popup that is already open does nothing, so repeated notices cannot stack popups.
    if (state != MVS_NONE)
        return;
    IxElement* popup = key == MVP_STORAGECHOICE ? MakeStoragePopup() : MakeScanPopup();
    // With no popup element, the panel of the same key stands in, and its state records which of
    // the two to close.
    if (popup) {
        ShowPopup(this, popup, FALSE);
        state = MVS_POPUP;
    } else {
        ShowPanel(key, TRUE);
        state = MVS_PANEL;
    }
    // The scan timer starts each time the scan popup or panel opens.
    if (key == MVP_SCAN)
        StartScanTimer();
}

void CMediaSheet::ClosePopup(int key)
{
    int& state = key == MVP_STORAGECHOICE ? m_nStoragePopup : m_nScanPopup;
    if (state == MVS_NONE)
        return;
    if (state == MVS_POPUP)
        ::ClosePopup();
    else
        ShowPanel(key, FALSE);
    // The state is none before the closed callbacks run, so a callback can open the popup again.
    state = MVS_NONE;
    if (key == MVP_STORAGECHOICE)
        StoragePopupClosed();
    else
        ScanPopupClosed();
}

// ---------------------------------------------------------------------------
// Events and notifications

LRESULT CMediaSheet::OnEvent(int code, LPARAM param)
{
    // Only the scan timer is taken here, and returning 1 keeps it from the base.
    if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == ScanTimerId()) {
        if (m_pServices)
            m_pServices->TakeScanResults();
        ShowCountText();
        return 1;
    }
    return CMediaView::OnEvent(code, param);
}

int CMediaSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        // The sheet handles the notice first, and the base view still gets it.
        OnSheetNotice(kind, param);
        return CMediaView::ActionIsInvoked(code, kind, param);
    }
    if (code == MSC_MESSAGECLOSE1 + 1) {
        PostCloseView(m_nId);
        return 1;
    }
    return CMediaView::ActionIsInvoked(code, kind, param);
}

void CMediaSheet::OnSheetNotice(int kind, LPARAM param)
{
    switch (kind) {
    case MMN_TARGET:
    case MVN_NAMES:
        // The number is only updated while the sheet is visible.
        if (IsVisible())
            ShowFileNumber();
        break;
    case MME_PREPARING:
        if (param >= 0 && IsVisible())
            ShowFileNumber();
        // Preparing to play ends the scan popup even when the number is not shown.
        ClosePopup(MVP_SCAN);
        break;
    case MVN_SCANSTART:
        // A starting scan replaces the storage choice with the scan popup.
        ClosePopup(MVP_STORAGECHOICE);
        ShowStorageIndicator();
        OpenPopup(MVP_SCAN);
        break;
    case MVN_SCANEND:
        KillElementTimer(this, ScanTimerId());
        ShowCountText();
        // m_pModel is non-null here: this code is reached only through the model-id check. The
        // scan popup closes at the end of a scan only when nothing was found, and the sheet then
        // goes to its empty mode.
        if (m_pModel->Targets().IsTargetListEmpty()) {
            ClosePopup(MVP_SCAN);
            ChangeMode(MVG_EMPTY, 0);
        }
        ShowStorageIndicator();
        break;
    case MVN_STORAGECHOICE:
        // The storage-choice panel is hidden before the popup opens, so the choice is not shown
        // twice.
        ShowPanel(MVP_STORAGECHOICE, FALSE);
        OpenPopup(MVP_STORAGECHOICE);
        break;
    case MVN_STORAGECHANGED:
        // With files and no scan running, a storage change shows the storage choice and resets
        // repeat and random.
        if (!m_pModel->Targets().IsTargetListEmpty() && !IsScanning()) {
            ShowPanel(MVP_STORAGECHOICE, TRUE);
            LoopOff();
            RandomOff();
            ShowCountText();
            Refresh();
        }
        ShowStorageIndicator();
        break;
    case MVN_LISTCHANGED:
        ShowCountText();
        Refresh();
        break;
    case MVN_COUNTCHANGED:
        ShowCountText();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Repeat and random: "silent" changes go without the model's refresh and
// notification, "posted" ones with them; random leaves through the posted
// change so that its indicator follows the model's notification.

void CMediaSheet::ToggleLoop(BOOL toggle)
{
    MMediaModel* m = m_pModel;
    if (!m)
        return;
    // In random, the toggle leaves random through the posted change after clearing repeat-one.
    // With the toggle, an active repeat is cleared; without it, repeat-one is set unless it is
    // already on.
    if (m->Targets().IsRandom()) {
        m->Targets().SetRepeatOne(FALSE);
        m->Targets().SetRandom(FALSE, TRUE);
    } else if (toggle && (m->Targets().IsRepeatOne() || m->Targets().IsRepeatFolder())) {
        m->Targets().ClearRepeat(TRUE);
        ShowRepeatIndicator(FALSE);
    } else if (toggle || !m->Targets().IsRepeatOne()) {
        ShowRepeatIndicator(FALSE);
        m->Targets().SetRepeatOne(TRUE);
        ShowRepeatIndicator(TRUE);
    }
}

void CMediaSheet::SelectRepeat(BOOL folder)
{
    MMediaModel* m = m_pModel;
    if (!m)
        return;
    if (m->Targets().IsRandom()) {
        m->Targets().SetRandom(FALSE, TRUE);
        // From random, the repeat flag is cleared silently and random is left with a posting; then
        // the repeat indicator is shown.
        folder ? m->Targets().SetRepeatFolder(FALSE) : m->Targets().SetRepeatOne(FALSE);
        ShowRepeatIndicator(TRUE);
        return;
    }
    // Asking for the repeat already in force does nothing.
    if (folder ? m->Targets().IsRepeatFolder() : m->Targets().IsRepeatOne())
        return;
    // Switching from one repeat to the other hides the old indicator before the new one is set.
    if (folder ? m->Targets().IsRepeatOne() : m->Targets().IsRepeatFolder())
        ShowRepeatIndicator(FALSE);
    folder ? m->Targets().SetRepeatFolder(TRUE) : m->Targets().SetRepeatOne(TRUE);
    ShowRepeatIndicator(TRUE);
}

void CMediaSheet::SetRepeatOneMode()
{
    SelectRepeat(FALSE);
}

void CMediaSheet::SetRepeatFolderMode()
{
    SelectRepeat(TRUE);
}

void CMediaSheet::SetRepeatAllMode()
{
    // Repeating all is having neither repeat-one nor repeat-folder.
    LoopOff();
}

void CMediaSheet::LoopOff()
{
    if (!m_pModel || !(m_pModel->Targets().IsRepeatOne() || m_pModel->Targets().IsRepeatFolder()))
        return;
    m_pModel->Targets().ClearRepeat(TRUE);
    ShowRepeatIndicator(FALSE);
}

void CMediaSheet::ToggleRandom(BOOL toggle)
{
    MMediaModel* m = m_pModel;
    if (!m)
        return;
    // With the toggle in random, repeat is cleared silently and random is left with a posting.
    if (m->Targets().IsRandom() && toggle) {
        m->Targets().ClearRepeat(FALSE);
        m->Targets().SetRandom(FALSE, TRUE);
    } else if (m->Targets().IsRandom()) {
        // Without the toggle, random over the whole list stays, and folder random becomes
        // whole-list random.
        if (m->Targets().IsRepeatWholeList())
            return;
        ShowRandomIndicator(FALSE); // the folder's entry goes before the list's comes
        m->Targets().ClearRepeat(TRUE);
        ShowRandomIndicator(TRUE);
    } else {
        SelectRandom(FALSE);
    }
}

void CMediaSheet::SelectRandom(BOOL folder)
{
    MMediaModel* m = m_pModel;
    if (!m)
        return;
    if (m->Targets().IsRandom()) {
        // Asking for the random mode already in force does nothing.
        if (folder ? m->Targets().IsRepeatFolder() : m->Targets().IsRepeatWholeList())
            return;
        ShowRandomIndicator(FALSE);
        folder ? m->Targets().SetRepeatFolder(TRUE) : m->Targets().ClearRepeat(TRUE);
        ShowRandomIndicator(TRUE);
        return;
    }
    // Random replaces repeat, so an active repeat's indicator is hidden first.
    if (m->Targets().IsRepeatOne() || m->Targets().IsRepeatFolder())
        ShowRepeatIndicator(FALSE);
    folder ? m->Targets().SetRepeatFolder(FALSE) : m->Targets().ClearRepeat(FALSE);
    m->Targets().SetRandom(TRUE, TRUE);
}

void CMediaSheet::SetRandomFolderMode()
{
    SelectRandom(TRUE);
}

void CMediaSheet::SetRandomAllMode()
{
    SelectRandom(FALSE);
}

void CMediaSheet::RandomOff()
{
    MMediaModel* m = m_pModel;
    if (!m)
        return;
    // Does nothing when neither random nor any repeat is on.
    if (!m->Targets().IsRandom()) {
        if (!(m->Targets().IsRepeatOne() || m->Targets().IsRepeatFolder()))
            return;
        ShowRepeatIndicator(FALSE);
    }
    m->Targets().ClearRepeat(FALSE);
    m->Targets().SetRandom(FALSE, TRUE);
}

// ---------------------------------------------------------------------------
// The variants

CMediaOSDView::CMediaOSDView(int scanInterval, MMediaModel* model) : CMediaSheet(scanInterval, 0, model)
{
    m_nVideoLayout = 0;
}

void CMediaOSDView::PostAutoStep(BOOL on)
{
    // The folder's auto-step indicator is used only when the sheet has it and repeat-folder is on.
    const int key = HasIndicator(MVP_AUTOSTEPFOLDER) && m_pModel && m_pModel->Targets().IsRepeatFolder()
        ? MVP_AUTOSTEPFOLDER
        : MVP_AUTOSTEP;
    PostIndicatorEvent(key, on ? 1 : 0);
}

LRESULT CMediaOSDView::OnEvent(int code, LPARAM param)
{
    const BOOL stepping = m_pModel && (m_pModel->TrickPlay().GetBits() & MVT_AUTOSTEP);
    // The auto-step indicator is posted on at attach and off at detach, but only while auto-step
    // is running.
    if (code == IXEV_ATTACHED && stepping)
        PostAutoStep(TRUE);
    else if (code == IXEV_DETACHED && stepping)
        PostAutoStep(FALSE);
    return CMediaSheet::OnEvent(code, param);
}

int CMediaOSDView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == MVN_AUTOSTEPON || kind == MVN_AUTOSTEPOFF))
        PostAutoStep(kind == MVN_AUTOSTEPON);
    return CMediaSheet::ActionIsInvoked(code, kind, param);
}

void CMediaOSDView::TakeSource()
{
    // Announces the view by id before asking the centre for audio on the main zone.
    BroadcastPipViewEntered(m_nId);
    RequestCenterSource(m_pModel, MRF_AUDIO, ZONE_MAIN);
}

void CMediaOSDView::ReleaseSource()
{
    ReleaseCenterSource(m_pModel, MRF_AUDIO, ZONE_MAIN);
}

void CMediaOSDView::StartTargetScan(int direction)
{
    CMediaSheet::StartTargetScan(direction);
    // A target scan on this view also shows the overlay.
    PushGlobalAction(ACMD_OVERLAYSHOW, AEV_DEFAULT, 0);
}

CMediaPIPView::CMediaPIPView(int scanInterval, int animationInterval, MMediaModel* model)
    : CMediaSheet(scanInterval, animationInterval, model)
{
}

void CMediaPIPView::TakeSource()
{
    BroadcastPipViewEntered(m_nId);
    if (m_pModel) // its flags are read from it
        RequestCenterSource(m_pModel, RouteFlags(), m_nZone);
}

CZoneMediaView::CZoneMediaView(int zone, MMediaModel* model) : CMediaSheet(0, 0, model)
{
    // With a scan interval of 0, zone views never start the scan timer.
    m_nZone = zone;
}

void CZoneMediaView::TakeSource()
{
    RequestCenterSource(m_pModel, MRF_AUDIO, m_nZone);
}

void CZoneMediaView::ReleaseSource()
{
    ReleaseCenterSource(m_pModel, MRF_AUDIO, m_nZone);
}

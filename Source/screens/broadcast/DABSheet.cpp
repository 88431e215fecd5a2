/*
 * Builds and drives the DAB radio screen on top of the shared broadcast screen. Build takes the
 * DAB model if none was given, then adds the page frame, the channel page and the driving notice.
 * OnShown reacts to state left by other screens, through flags shared with the DMB screen: a
 * source handed over from there, and a picture lost while this screen was away. UpdateSearchState
 * runs after the base has worked out the search state and chooses between hiding, blanking and the
 * first picture's settle wait. Model notices and tune starts keep the info page's dynamic text in
 * step with the tuned channel.
 */
#include "Source/screens/broadcast/DABSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/DABPanel.h"

#include <new>

namespace {

constexpr RECT kNoticeBox = BcBox(138, 175, 524, 129);
// The DAB screen's own codes for the shared base; the DMB screen passes its counterparts in the
// same order.
constexpr BroadcastScreenCodes kDabCodes{BCC_WAIT, BCM_SEARCHAGAIN, BDA_DABIDLERELEASE, BDA_DABIDLEHOLD, FID_DMB};

} // namespace

// The base gets s_fDABToDMB, the flag that CDMBFull::OnShown checks and clears before it takes the
// handed source; the DMB screen passes s_fDMBToDAB, which OnShown here reads.
CDABSheet::CDABSheet(RadioModel* model) : CBroadcastScreen(model, kDabCodes, &s_fDABToDMB)
{
    // The list includes BDA_DABNOCHANNEL, which OnShown pushes and ScreenAction answers. The DMB
    // screen passes TRUE where this passes FALSE.
    SetHeard({BDA_FIRSTWAIT, BDA_SECONDWAIT, BCM_RESET, BDA_DABNOCHANNEL, BCM_SEARCHAGAIN}, FALSE);
}

CDABSheet::~CDABSheet() {}

CDABPanel* CDABSheet::GetPanel() const
{
    return static_cast<CDABPanel*>(PicturePage());
}

void CDABSheet::Build()
{
    // A null model at construction means the DAB model is taken here, at the first build.
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(GetDABModel());
    AddPicturePage(new (std::nothrow) CDABPanel(m_pModel));
    AddChannelPage(TRUE);
    // BcPlace can give null, for example when the nothrow new fails, so the picture and flags are
    // applied only to a notice that was placed.
    if (IxElement* notice = BcPlace(this, new (std::nothrow) IxView, BDC_DRIVENOTICE, kNoticeBox)) {
        BcAddPicture(static_cast<IxView*>(notice), 0, BcBox(0, 0, 524, 129),
                     BcPicture(u"\\NAND\\Wren\\Images\\etc\\drive01.bmp", 1));
        notice->SetFlags(IXF_HIDDEN, 0);
    }
}

void CDABSheet::OnShown()
{
    // With an empty store there is no picture to wait for, so the lost flag is cleared and no wait
    // is queued for it.
    if (HasNoChannel()) {
        PushGlobalAction(BDA_DABNOCHANNEL, AEV_DEFAULT, 0);
        s_fDABVideoLost = 0;
    }
    // The DMB screen set this flag when it handed its source over. It is cleared before the source
    // is taken, so the source is taken only once.
    if (s_fDMBToDAB) {
        s_fDMBToDAB = 0;
        TakeHandedSource();
    }
    // A picture blanked now, or lost while the screen was away: one wait
    // (two queued at once would stack two animations).
    if ((!HasNoChannel() && !BcPictureVisible(m_pModel)) || s_fDABVideoLost) {
        s_fDABVideoLost = 0;
        PushGlobalAction(BDA_SECONDWAIT, AEV_DEFAULT, 0);
    }
}

void CDABSheet::OnSettled()
{
    // The first picture's blank ends now rather than at the model's timer.
    m_pModel->Video().ShowVideo(FALSE, TRUE);
    CBroadcastScreen::OnSettled();
}

void CDABSheet::ShowText(BOOL clear)
{
    if (CDABPanel* panel = GetPanel())
        if (CDABInfoPage* info = panel->GetInfoPage())
            info->ShowText(clear);
}

void CDABSheet::OnModelNotice(int kind)
{
    if (kind == RN_TEXT1)
        ShowText(FALSE);
    else if (kind == RN_TUNED)
        ShowText(TRUE);
}

void CDABSheet::OnTuneStart()
{
    ShowText(TRUE);
}

int CDABSheet::ScreenAction(int code, int kind, LPARAM param)
{
    if (code == BDA_DABNOCHANNEL) {
        if (m_pModel && !m_pModel->IsScanning() && !IsLayerShown(BCM_NOCHANNEL))
            PushMessage(CBroadcastMessagePopup::NoChannel, 0, BCM_NOCHANNEL);
        return 0;
    }
    return CBroadcastScreen::ScreenAction(code, kind, param);
}

int CDABSheet::UpdateSearchState()
{
    // The base's state is returned unchanged; this override only drives the picture.
    const int state = CRadioView::UpdateSearchState();
    if (!m_pModel)
        return state;
    const BOOL visible = BcPictureVisible(m_pModel);
    // A picture that is not visible outside the activity-enter state is remembered, so the next
    // OnShown queues a wait.
    if (!GetUnitLink().Is(UnitState::ActivityEnter) && !visible)
        s_fDABVideoLost = 1;
    // These checks come before the first-picture check. With an empty store at start,
    // s_fDABFirstPicture therefore stays set until a real channel shows a picture.
    if (m_pModel->IsScanning() || HasNoChannel()) {
        m_pModel->Video().HideVideoFor(-1, FALSE);
        return state;
    }
    // An invisible picture is blanked and the first-picture handling is left for a later call.
    if (!visible) {
        BlankPicture();
        return state;
    }
    // Only the first visible picture of the run is blanked and starts the settle timer; OnSettled
    // ends the blank.
    if (s_fDABFirstPicture) {
        s_fDABFirstPicture = 0;
        BlankPicture();
        StartSettleTimer();
    }
    return state;
}

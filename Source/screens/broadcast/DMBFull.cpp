/*
 * Builds and drives the DMB television screen on the shared broadcast screen. Build makes the DMB
 * model and picture page; when the main zone already plays a broadcast source, it also marks the
 * source as handed over, so OnShown takes it. UpdateSearchState hides the picture while scanning
 * or with no channel. It blanks the first picture of the run (starting the settle timer), any
 * invisible picture, and a picture after the source was released. SendVoicePage encodes a page of
 * the channel list with the channels' names and sends it to the voice controller's window as
 * WM_COPYDATA.
 */
#include "Source/screens/broadcast/DMBFull.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"
#include "Source/screens/broadcast/DMBVideoPanel.h"
#include "Source/screens/broadcast/DMBVoicePage.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

// Upper bound on how long SendVoicePage waits for the voice controller to take the data.
constexpr int kVoiceSendTimeoutMs = 1000;

} // namespace

namespace {

// The DMB counterparts of the DAB screen's codes, in the same order.
constexpr BroadcastScreenCodes kDmbCodes{BDL_DMBWAIT, BDL_DMBSEARCHAGAIN, BDA_IDLERELEASE, BDA_IDLEHOLD, FID_DAB};

} // namespace

// s_fDMBToDAB is the flag that CDABSheet::OnShown checks and clears to take the source over.
CDMBFull::CDMBFull(RadioModel* model) : CBroadcastScreen(model, kDmbCodes, &s_fDMBToDAB)
{
    SetHeard({BDA_FIRSTWAIT, BDA_SECONDWAIT, BCM_RESET, BDL_DMBSEARCHAGAIN}, TRUE);
}

CDMBFull::~CDMBFull() {}

CDMBVideoPanel* CDMBFull::GetPicturePage() const
{
    return static_cast<CDMBVideoPanel*>(PicturePage());
}

void CDMBFull::Build()
{
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(GetDMBModel());
    AddPicturePage(new (std::nothrow) CDMBVideoPanel(m_pModel, CDMBVideoPanel::kIdleMs));
    AddChannelPage(FALSE);
    // Coming from a broadcast source, the screen takes the source over.
    if (MainZoneIsBroadcast())
        s_fDABToDMB = 1;
}

void CDMBFull::OnShown()
{
    // Unlike the DAB screen, only a picture lost while away queues the wait here; the picture's
    // current visibility is not checked.
    if (s_fDMBVideoLost) {
        s_fDMBVideoLost = 0;
        PushGlobalAction(BDA_SECONDWAIT, AEV_DEFAULT, 0);
    }
    if (s_fDABToDMB) {
        s_fDABToDMB = 0;
        TakeHandedSource();
    }
}

int CDMBFull::ScreenAction(int code, int kind, LPARAM param)
{
    if (code == BDA_VOICEPAGE) {
        // The action's param carries the page number.
        SendVoicePage(static_cast<int>(param));
        return 1;
    }
    return CBroadcastScreen::ScreenAction(code, kind, param);
}

int CDMBFull::UpdateSearchState()
{
    const int state = CRadioView::UpdateSearchState();
    if (!m_pModel)
        return state;
    RadioVideo& video = m_pModel->Video();
    const BOOL visible = BcPictureVisible(m_pModel);
    if (!GetUnitLink().Is(UnitState::ActivityEnter) && !visible)
        s_fDMBVideoLost = 1;
    // Scanning or an empty store hides the picture and skips every blank below.
    if (m_pModel->IsScanning() || HasNoChannel()) {
        video.HideVideoFor(-1, FALSE);
        return state;
    }
    // Every matching case below runs, one after another. A first picture that is also invisible is
    // therefore blanked twice in one call, and a third time after a release.
    if (s_fDMBFirstPicture) {
        s_fDMBFirstPicture = 0;
        StartSettleTimer();
        BlankPicture();
    }
    if (!visible)
        BlankPicture();
    // Consumed once, so only the first update after the source was released blanks the picture for
    // that reason.
    if (s_fBroadcastSourceReleased) {
        s_fBroadcastSourceReleased = 0;
        BlankPicture();
    }
    return state;
}

void CDMBFull::SendVoicePage(int page)
{
    // Without a band or its plan, nothing is sent.
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (!band || !band->HasPlan())
        return;
    // The page is built from the band's range and current channel, together with the requested
    // page number.
    const DmbVoicePage voice = MakeDmbVoicePage(band->first, band->last, band->current, page);
    HWND controller = FindWindowW(nullptr, u"VoiceController");
    // Without the voice controller's window, no data is encoded or sent.
    if (!controller)
        return;
    RadioModel* model = m_pModel;
    // Channel numbers in the page are turned into names through the model.
    std::vector<BYTE> bytes = EncodeDmbVoicePage(voice, [model](int channel) {
        IxString name;
        model->GetChannelName(channel, name);
        return name;
    });
    // dwData tags the data as a voice page; cbData and lpData describe the local buffer, which
    // lives until the send returns.
    COPYDATASTRUCT copy{kDmbVoiceData, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR result = 0;
    // As WM_COPYDATA expects, wParam is the sender's window. SMTO_ABORTIFHUNG and the 1000 ms cap
    // stop a hung controller from blocking the user-interface thread; result is not read.
    SendMessageTimeoutW(controller, WM_COPYDATA, reinterpret_cast<WPARAM>(WindowOf(this)),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, kVoiceSendTimeoutMs, &result);
}

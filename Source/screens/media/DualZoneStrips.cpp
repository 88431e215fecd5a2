#include "Source/screens/media/DualZoneStrips.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"

namespace {

using namespace mediafont;

// The second zone's hard keys the strips hear.
constexpr int kZoneKeys[] = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD, KEY_REMOTE_LEFTUPHELD,   KEY_REMOTE_89HELD,
                             KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_105HELD,   KEY_REMOTE_PLAYPAUSEHELD};

// The mode message that skips to the next file at once.
constexpr int kSkipMessage = 13;

} // namespace

// ---------------------------------------------------------------------------
// AUX

int CDualZoneAUXPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneSourcePanel::OnCreate(params);
    SetActivePage(nullptr, 0, 0);
    return r;
}

// ---------------------------------------------------------------------------
// Multimedia

CDualZoneMediaPanel::CDualZoneMediaPanel(int zone, MMediaModel* model) : CZoneMediaView(zone, model)
{
    int n = 0;
    for (int key : kZoneKeys)
        m_keyFilter[n++] = IxActionWord(key, 0);
}

int CDualZoneMediaPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneMediaView::OnCreate(params);
    AddMediaButton(this, MSC_PREVIOUS, MediaBox(0, 0, 98, 67),
                   MediaPicture(MultiMediaPath(u"video_rere_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MVC_SEARCHBACKSTEP, MediaBox(98, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_re_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_PLAY, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_play_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_PAUSE, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_pause_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MVC_SEARCHBACKRUN, MediaBox(284, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_ff_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_NEXT, MediaBox(377, 0, 88, 67),
                   MediaPicture(MultiMediaPath(u"video_ffff_btn_all.bmp").Text(), 2));
    return r;
}

LRESULT CDualZoneMediaPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        if (IxKernel* kernel = IxGetKernel(); kernel && !m_bKeysHeard)
            m_bKeysHeard = kernel->AddListener(m_keyFilter, this);
    } else if (code == IXEV_DETACHED) {
        if (IxKernel* kernel = IxGetKernel(); kernel && m_bKeysHeard)
            kernel->RemoveListener(m_keyFilter, this);
        m_bKeysHeard = FALSE;
    }
    return CZoneMediaView::OnEvent(code, param);
}

int CDualZoneMediaPanel::KeyButton(int code, int kind) const
{
    if (!IsKindOf(kind, {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT}))
        return 0;
    switch (code) {
    case KEY_REMOTE_LEFTUPHELD:
        return MVC_SEARCHBACKSTEP;
    case KEY_REMOTE_89HELD:
        return MVC_SEARCHBACKRUN;
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        return MSC_NEXT;
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_105HELD:
        return MSC_PREVIOUS;
    case KEY_REMOTE_PLAYPAUSEHELD: {
        if (kind != AEV_SHORTPRESS)
            return 0;
        const int state = m_pModel ? m_pModel->GetState() : MMS_IDLE;
        const bool playing = state == MMS_PLAYING || state == MMS_SEARCHPLAYING || state == MMS_STEPPLAYING;
        return playing ? MSC_PAUSE : MSC_PLAY;
    }
    default:
        return 0;
    }
}

int CDualZoneMediaPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    for (int key : kZoneKeys) {
        if (key != code)
            continue;
        const int button = KeyButton(code, kind);
        if (button == 0)
            return 0;
        // The search keys keep the hold's kind; the others are a press.
        const bool search = button == MVC_SEARCHBACKSTEP || button == MVC_SEARCHBACKRUN;
        return CZoneMediaView::ActionIsInvoked(button, search ? kind : AEV_PRESS, 0);
    }
    return CZoneMediaView::ActionIsInvoked(code, kind, param);
}

void CDualZoneMediaPanel::ChangeMode(int message, LPARAM parameter)
{
    if (message != kSkipMessage || !m_pModel) {
        CZoneMediaView::ChangeMode(message, parameter);
        return;
    }
    if (m_pModel->SkipTarget(FALSE))
        return;
    SetText(MSC_INFO2, IxString());
    SetText(MSC_INFO1, IxString());
    ShowFileNumber();
    CZoneMediaView::ChangeMode(MVG_EMPTY, 0);
}

// ---------------------------------------------------------------------------
// Off

CDualZoneOffPage::CDualZoneOffPage() : m_pModel(IxRef<IxModel>::Share(GetDummySourceModel())) {}

LRESULT CDualZoneOffPage::OnEvent(int code, LPARAM param)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (code == IXEV_ATTACHED && center && m_pModel && !m_bHolding) {
        center->RequestSource(m_pModel, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        m_bHolding = TRUE;
    } else if (code == IXEV_DETACHED && m_bHolding) {
        if (center && m_pModel)
            center->ReleaseSource(m_pModel, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        m_bHolding = FALSE;
    }
    return IxView::OnEvent(code, param);
}

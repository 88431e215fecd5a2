#include "Source/screens/media/DualZoneStrips.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/VideoInModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"

#include <algorithm>

namespace {

using namespace mediafont;

// The second zone's hard keys the strips hear.
constexpr int kZoneKeys[] = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD, KEY_REMOTE_LEFTUPHELD,   KEY_REMOTE_89HELD,
                             KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_105HELD,   KEY_REMOTE_PLAYPAUSEHELD};

BOOL IsZoneKey(int code)
{
    for (int key : kZoneKeys)
        if (key == code)
            return TRUE;
    return FALSE;
}

// The mode message that skips to the next file at once.
constexpr int kSkipMessage = 13;

// The key kinds each strip takes.
constexpr int kMediaKinds[] = {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT};
constexpr int kDiscKinds[] = {AEV_SHORTPRESS, AEV_LONGRELEASE};

// The disc's play states in which the play key pauses: the model's playing
// state and two play states of the deck's own.
constexpr int kDiscPlayingStates[] = {AUXS_PLAYING, 32, 52};

// The transport row of a strip: previous, search back, play and pause on
// one place, search forward, next.
void AddTransportRow(IxView* strip)
{
    AddMediaButton(strip, MSC_PREVIOUS, MediaBox(0, 0, 98, 67),
                   MediaPicture(MultiMediaPath(u"video_rere_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MVC_SEARCHBACKSTEP, MediaBox(98, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_re_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_PLAY, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_play_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_PAUSE, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_pause_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MVC_SEARCHBACKRUN, MediaBox(284, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_ff_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_NEXT, MediaBox(377, 0, 88, 67),
                   MediaPicture(MultiMediaPath(u"video_ffff_btn_all.bmp").Text(), 2));
}

} // namespace

// ---------------------------------------------------------------------------
// The zone's hard keys

CZoneKeyListener::CZoneKeyListener(std::initializer_list<DWORD> extra)
{
    int n = 0;
    for (int key : kZoneKeys)
        m_filter[n++] = IxActionWord(key, 0);
    for (DWORD word : extra)
        m_filter[n++] = word;
}

void CZoneKeyListener::Attach(IxReceiver* receiver)
{
    if (IxKernel* kernel = IxGetKernel(); kernel && !m_bListening)
        m_bListening = kernel->AddListener(m_filter, receiver);
}

void CZoneKeyListener::Detach(IxReceiver* receiver)
{
    if (IxKernel* kernel = IxGetKernel(); kernel && m_bListening)
        kernel->RemoveListener(m_filter, receiver);
    m_bListening = FALSE;
}

int ZoneKeyButton(int code, int kind, std::span<const int> kinds, BOOL playing)
{
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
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
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind != AEV_SHORTPRESS)
            return 0;
        return playing ? MSC_PAUSE : MSC_PLAY;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// AUX

int CDualZoneAUXPanel::OnCreate(const IxElementParams* params)
{
    if (!m_pModel)
        m_pModel = IxAdopt<IxSourceModel>(GetAuxInModel());
    const int r = CZoneSourcePanel::OnCreate(params);
    SetActivePage(nullptr, 0, 0);
    return r;
}

// ---------------------------------------------------------------------------
// The disc

CDualZoneDVDPanel::CDualZoneDVDPanel(int zone, IxSourceModel* model)
    : CZoneSourcePanel(zone, model),
      m_keys({IxActionWord(MVC_SEARCHBACKSTEP, AEV_PRESS), IxActionWord(MVC_SEARCHBACKRUN, AEV_PRESS)})
{
}

int CDualZoneDVDPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneSourcePanel::OnCreate(params);
    AddTransportRow(this);
    return r;
}

LRESULT CDualZoneDVDPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        m_keys.Attach(this);
    else if (code == IXEV_DETACHED)
        m_keys.Detach(this);
    return CZoneSourcePanel::OnEvent(code, param);
}

int CDualZoneDVDPanel::KeyButton(int code, int kind) const
{
    BOOL playing = FALSE;
    if (m_pModel)
        for (int state : kDiscPlayingStates)
            playing = playing || m_pModel->GetPlayState() == state;
    return ZoneKeyButton(code, kind, kDiscKinds, playing);
}

int CDualZoneDVDPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsZoneKey(code)) {
        const int button = KeyButton(code, kind);
        return button == 0 ? 0 : ActionIsInvoked(button, AEV_PRESS, 0);
    }
    if (code == MVC_SEARCHBACKSTEP || code == MVC_SEARCHBACKRUN) {
        // The deck runs its fast search by itself, once a press: the first
        // search key sends 1, the second 0.
        if (kind != AEV_PRESS)
            return 0;
        using devices::DvdOperation;
        using devices::DvdSearch;
        const DvdSearch search = code == MVC_SEARCHBACKSTEP ? DvdSearch::Forward : DvdSearch::Backward;
        if (auto* deck = dynamic_cast<AuxModel*>(m_pModel.Get()))
            deck->SendCommand(static_cast<int>(DvdOperation::FastSearch), static_cast<LPARAM>(search));
        return 0;
    }
    return CZoneSourcePanel::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// Multimedia

CDualZoneMediaPanel::CDualZoneMediaPanel(int zone, MMediaModel* model) : CZoneMediaView(zone, model) {}

int CDualZoneMediaPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneMediaView::OnCreate(params);
    AddTransportRow(this);
    return r;
}

LRESULT CDualZoneMediaPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        m_keys.Attach(this);
    else if (code == IXEV_DETACHED)
        m_keys.Detach(this);
    return CZoneMediaView::OnEvent(code, param);
}

int CDualZoneMediaPanel::KeyButton(int code, int kind) const
{
    const int state = m_pModel ? m_pModel->GetState() : MMS_IDLE;
    const bool playing = state == MMS_PLAYING || state == MMS_SEARCHPLAYING || state == MMS_STEPPLAYING;
    return ZoneKeyButton(code, kind, kMediaKinds, playing);
}

int CDualZoneMediaPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsZoneKey(code)) {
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

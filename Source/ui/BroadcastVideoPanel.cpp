#include "Source/ui/BroadcastVideoPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/SheetCodes.h"

namespace {

// The model's video states that keep the video plane dark.
constexpr DWORD kVideoBlocked = MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT;

} // namespace

CBroadcastVideoPanel::CBroadcastVideoPanel(RadioModel* model, int idleMs)
    : CVideoPlanePanel(idleMs), m_pModel(IxRef<RadioModel>::Share(model))
{
    // The model broadcasts its tune start and the video's pause and resume
    // to every view; the park brake is everyone's news.
    m_heard.Hear({{RKE_TUNESTART, AEV_DEFAULT},
                  {RKE_VIDEORESUMED, AEV_DEFAULT},
                  {RKE_VIDEOPAUSED, AEV_DEFAULT},
                  {ACMD_PARKBRAKE, 0},
                  {MCA_SOURCECHANGED, AEV_DEFAULT}});
    if (m_pModel)
        m_heard.Subscribe(m_pModel->GetModelId());
}

CBroadcastVideoPanel::~CBroadcastVideoPanel()
{
    Detach();
}

BOOL CBroadcastVideoPanel::VideoAllowed() const
{
    if (!m_pModel || m_pModel->IsScanning())
        return FALSE;
    const DWORD status = m_pModel->GetStatus();
    if (!(status & MSB_VIDEOON) || (status & kVideoBlocked))
        return FALSE;
    IxModelCenter* center = IxModelCenter::GetInstance();
    return !(center && center->Devices().IsDeviceMounted102()) && !InputTaken();
}

BOOL CBroadcastVideoPanel::InputTaken() const
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    return m_pModel && center && center->Sources().GetZoneOwner(ZONE_MAIN) == m_pModel.Get()
        && center->Sources().GetRequestedPath(ZONE_MAIN) != m_pModel->GetModelId();
}

BOOL CBroadcastVideoPanel::ShowsVideo() const
{
    return m_pInner && !m_bVideoHidden && VideoAllowed();
}

BOOL CBroadcastVideoPanel::VideoRectInPanel(RECT* out) const
{
    RadioRect video{};
    if (!m_pModel || !out || !m_pModel->Video().GetVideoRect(&video))
        return FALSE;
    // The model's rectangle is on the screen; the panel draws in its own
    // coordinates.
    *out = ScreenToPanel(RECT{video.left, video.top, video.right, video.bottom});
    return TRUE;
}

void CBroadcastVideoPanel::Draw(IxPaintRecord* record)
{
    if (record) {
        const RECT whole{0, 0, Width(), Height()};
        RECT video{};
        if (ShowsVideo() && VideoRectInPanel(&video))
            DrawFramed(record, m_pInner, video, m_pSurround);
        else if (m_pSurround)
            m_pSurround->Draw(record->dc, whole, &record->clip);
    }
    CVideoPlanePanel::Draw(record);
}

void CBroadcastVideoPanel::Attach()
{
    if (!IxGetKernel() || IsListening())
        return;
    Listen();
    m_bVideoHidden = !VideoAllowed();
    // The control panel comes as it must be now, whatever it was when the
    // panel last went (its idle time may have hidden it while channels
    // played): a panel that stays up shows, and a hold left from then goes.
    m_bControlsKept = !KeepsControls();
    FollowControls();
    ShowDriveNotice();
}

void CBroadcastVideoPanel::Detach()
{
    StopListening();
}

LRESULT CBroadcastVideoPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        Detach();
    return CVideoPlanePanel::OnEvent(code, param);
}

int CBroadcastVideoPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        OnNotice(kind);
        return 0;
    }
    if (code == ACMD_PARKBRAKE
        || ((code == RKE_TUNESTART || code == RKE_VIDEORESUMED || code == RKE_VIDEOPAUSED || code == MCA_SOURCECHANGED)
            && kind == AEV_DEFAULT)) {
        OnNotice(code);
        return 0; // everyone's news
    }
    return CVideoPlanePanel::ActionIsInvoked(code, kind, param);
}

void CBroadcastVideoPanel::OnNotice(int kind)
{
    switch (kind) {
    case RKE_TUNESTART:
        RepaintVideo();
        break;
    // Every change of what lets the video show looks again whether it may:
    // a panel that came while the video was off shows it once it is on.
    case RN_VIDEOON:
    case RN_VIDEOOFF:
    case RKE_VIDEORESUMED:
    case RKE_VIDEOPAUSED:
    case ACMD_PARKBRAKE:
        if (m_pInner)
            m_bVideoHidden = !VideoAllowed();
        RepaintVideo();
        break;
    // A scan's end may have brought channels or taken them; the main
    // zone's input may have gone to a call or come back.
    case RN_SCANEND:
    case RN_SCANEND + 1:
    case MCA_SOURCECHANGED:
        if (m_pInner)
            m_bVideoHidden = !VideoAllowed();
        FollowControls();
        RepaintVideo();
        break;
    case RN_SCANCOUNT:
        m_bVideoHidden = TRUE;
        RepaintVideo();
        break;
    default:
        break;
    }
}

void CBroadcastVideoPanel::RepaintVideo()
{
    ShowDriveNotice();
    if (m_pInner)
        InvalidateArea(nullptr, IXINV_UPDATE);
}

void CBroadcastVideoPanel::ShowDriveNotice()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    const BOOL driving = center && center->Devices().IsDeviceMounted102();
    const BOOL pictureOn = m_pModel && !m_pModel->IsScanning() && (m_pModel->GetStatus() & MSB_VIDEOON) != 0;
    SetChildVisibleInside(this, MSC_PARKBRAKE, driving && pictureOn, TRUE);
}

BOOL CBroadcastVideoPanel::KeepsControls() const
{
    return InputTaken() || (m_pModel && m_pModel->GetBandChannelCount() <= 0);
}

int CBroadcastVideoPanel::ShowPanel(BOOL show)
{
    if (!show && KeepsControls())
        return 0;
    return CVideoPlanePanel::ShowPanel(show);
}

void CBroadcastVideoPanel::ReleaseControls()
{
    FollowControls();
    if (!m_bControlsKept)
        HoldTimer(0);
}

void CBroadcastVideoPanel::FollowControls()
{
    const BOOL keep = KeepsControls();
    if (keep == m_bControlsKept)
        return;
    m_bControlsKept = keep;
    if (keep) {
        RestartTimer();
        HoldTimer(1);
    } else {
        HoldTimer(0);
    }
}

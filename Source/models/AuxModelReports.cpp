// The device-source model: what the bridge reports (connection, playback,
// failures, option replies, target information), each handed to the
// collaborator it concerns.
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"

#include <cstdlib>

using devices::BridgeReport;

namespace {

} // namespace

// ---------------------------------------------------------------------------
// Reports

void AuxModel::OnBridgeReport(int event)
{
    // Connection and failure reports are handled first, whatever the connection state. A failure
    // is routed by the bridge's last error: connection, refresh and play failures go to their own
    // handlers, and anything else goes to the playback's general failure handling.
    switch (event) {
    case Code(BridgeReport::Opened):
        m_connection.Opened();
        return;
    case Code(BridgeReport::Initialized):
        m_connection.Initialized();
        return;
    case Code(BridgeReport::Failure):
        switch (static_cast<int>(m_pBridge->LastError())) {
        case AUXF_CONNECTION:
            m_connection.Failed();
            break;
        case AUXF_REFRESH:
            m_playback.RefreshFailed();
            break;
        case AUXF_PLAY:
            m_playback.PlayFailed();
            break;
        default:
            m_playback.OnFailure();
            break;
        }
        return;
    default:
        break;
    }
    // Codes above AUXN_LASTOWN are passed on as mode reports and forwarded to listeners unchanged,
    // before any connection check.
    if (event > AUXN_LASTOWN) {
        m_requests.ModeReported(event);
        Notify(event, 0);
        return;
    }
    // Other reports count only while connected and only up to RequestsFailed. The playback's state
    // reports are tried first, then the model's own.
    if (!m_connection.IsConnected() || event > Code(BridgeReport::RequestsFailed))
        return;
    if (!m_playback.HandleStateEvent(event))
        HandleOwnEvent(event);
}

BOOL AuxModel::HandleOwnEvent(int event)
{
    // Play-mode codes are claimed before the switch, so they also answer TRUE.
    if (m_requests.PlayModeIsReported(event))
        return TRUE;
    switch (event) {
    case Code(BridgeReport::NodeLoaded):
        m_browse.NodeIsLoaded();
        return TRUE;
    case Code(BridgeReport::ScanCurrent):
        if (CDataNode* node = GetCurrentNode())
            m_browse.ScanTarget(node);
        return TRUE;
    case Code(BridgeReport::Seekable):
        m_playback.Seekable();
        return TRUE;
    // A name change also confirms a pending option 8 request before the target information is
    // refreshed.
    case Code(BridgeReport::NameChanged):
        m_requests.Option8Replied();
        m_playback.RefreshTargetInfo(event);
        return TRUE;
    case Code(BridgeReport::TimesChanged):
    case Code(BridgeReport::InfoChanged):
        m_playback.RefreshTargetInfo(event);
        return TRUE;
    case Code(BridgeReport::OptionsFailed):
        m_requests.OptionsReplied(FALSE);
        return TRUE;
    case Code(BridgeReport::Running):
        m_video.VideoReady();
        return TRUE;
    case Code(BridgeReport::CameraView):
        m_video.VideoOn();
        return TRUE;
    case Code(BridgeReport::Ended):
        m_video.VideoOff();
        return TRUE;
    case Code(BridgeReport::DeviceVideo):
        Notify(AUXN_DEVICEVIDEO, 0);
        return TRUE;
    case Code(BridgeReport::Option52Done):
        m_requests.Option52Replied();
        return TRUE;
    default:
        return FALSE;
    }
}

void AuxModel::SetCurrentNode(CDataNode* node)
{
    // Listeners hear of a node change only when the browse says the current node changed.
    if (m_browse.SetCurrent(node))
        Notify(AUXN_NODECHANGED, 0);
}

void AuxModel::HideVideo(BOOL hide)
{
    m_video.Hide(hide);
}

// A device-source model as its screens see it (IxSourceModel): one way for
// every model on AuxModel. The screens' requests go to the model's own
// operations and collaborators; its notifications (AUXN_*) and status bits
// are the codes the screens hear and read (SMN_*, SMS_*).
#include "Source/models/AuxModel.h"

#include "Source/base/ModelCodes.h"

BOOL AuxModel::PlayPendingSelection()
{
    // A target chosen while the model was idle (on a list, before the
    // screen came up) plays now; a running play step takes it as its
    // deferred request.
    if (IsActiveState() || !GetTargetNode() || m_browse.GetTargetIndex() < 0)
        return TRUE;
    return m_playback.PlayTarget(GetTargetNode(), m_browse.GetTargetIndex());
}

BOOL AuxModel::RequestSkip(int direction)
{
    // The entry before or after the target in its list; the list's ends
    // are where the skip stops (SelectTarget refuses an index past the
    // last entry without a change).
    CDataNode* list = GetTargetNode();
    const int index = m_browse.GetTargetIndex() + (direction ? 1 : -1);
    if (!list || index < 0)
        return FALSE;
    return SelectTarget(list, index, TRUE);
}

BOOL AuxModel::RequestSearch(int)
{
    // A device source has no fast search of its own: the device plays at
    // its speed.
    return FALSE;
}

int AuxModel::GetSearchDirection() const
{
    return -1;
}

BOOL AuxModel::IsPlayMode(int mode) const
{
    return m_requests.IsPlayMode(mode);
}

BOOL AuxModel::RequestPlayMode(int mode)
{
    return m_requests.RequestPlayMode(mode);
}

BOOL AuxModel::IsDeviceReady() const
{
    return m_connection.IsDeviceReady();
}

BOOL AuxModel::IsDeviceFailed() const
{
    return m_connection.IsDeviceFailed();
}

BOOL AuxModel::IsConnecting() const
{
    return GetState() == AUXS_OPENING || GetState() == AUXS_CONNECTING;
}

BOOL AuxModel::ConnectDevice()
{
    return m_connection.ConnectDevice();
}

BOOL AuxModel::HasError() const
{
    return GetState() == AUXS_FAILED;
}

BOOL AuxModel::HasRootNode() const
{
    return GetRoot() != nullptr;
}

BOOL AuxModel::IsListLoaded() const
{
    // A model without a browse tree has nothing to list: its one input is
    // its list.
    return !GetRoot() || m_browse.GetTargetListCount() > 0;
}

BOOL AuxModel::IsTargetPending() const
{
    return m_browse.IsScanning();
}

BOOL AuxModel::HasValidTarget() const
{
    return !GetRoot() || (GetTargetNode() && m_browse.GetTargetIndex() >= 0);
}

void AuxModel::SelectFirstTarget()
{
    m_browse.TargetFirstList();
}

void AuxModel::SelectCurrentIndex()
{
    // The entry the device plays becomes the target.
    CDataNode* node = nullptr;
    int index = -1;
    if (m_pBridge && GetRoot() && m_pBridge->GetPlayingTarget(GetRoot(), &node, &index) && node && index >= 0)
        m_browse.SetTarget(node, index);
}

void AuxModel::FollowCurrentNode()
{
    if (GetTargetNode())
        SetCurrentNode(GetTargetNode());
}

BOOL AuxModel::HasList() const
{
    return m_browse.GetTree() && GetCurrentNode() && m_connection.IsConnected();
}

void AuxModel::RequestList()
{
    m_browse.LoadNode(GetCurrentNode());
}

IxString AuxModel::GetInfoText(int which) const
{
    if (which != 0)
        return GetTitle();
    IxString name;
    m_browse.NodeName(GetCurrentNode(), name);
    return name;
}

BOOL AuxModel::HasVideoLayout() const
{
    return m_video.HasLayout();
}

BOOL AuxModel::GetVideoRect(RECT* out) const
{
    const devices::XxVideoPlacement& window = m_video.GetAppliedWindow();
    if (!m_video.HasLayout() || window.width <= 0 || window.height <= 0)
        return FALSE;
    *out = RECT{window.x, window.y, window.x + window.width, window.y + window.height};
    return TRUE;
}

void AuxModel::SetUpdateInterval(int ms)
{
    m_playback.SetPositionInterval(ms);
}

void AuxModel::FirstShow(int arg)
{
    // A full screen (arg 1) hands the model its window on the main screen;
    // a bar over another screen (0) leaves the window where it is.
    if (arg)
        m_video.SetVideoScreen(ZONE_MAIN);
}

void AuxModel::ResumeScreen(int zone)
{
    // A panel of the second zone shows on another screen: the main
    // screen's plane stays as the main zone's screens set it (else a strip
    // of the second zone would put the plane off under the main screen's
    // film).
    if (zone == ZONE_SECOND || zone == ZONE_OTHER)
        return;
    m_video.ResumeVideoScreen(zone);
}

void AuxModel::PauseScreen(int)
{
    // The screen stands: a scan that waited for it starts.
    m_browse.ResumeScan();
}

void AuxModel::DetachScreen()
{
    // The screen goes: the next grant of video hands the window again.
    m_video.WithdrawVideoScreen(FALSE);
}

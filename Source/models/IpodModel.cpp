#include "Source/models/IpodModel.h"

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/ipod/IpodBrowseTree.h"
#include "Source/models/IpodUnit.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Clock.h"

#include <memory>
#include <new>
#include <utility>

using devices::IpodInfo;
using devices::IpodOperation;
using devices::IpodReport;

namespace {

// The codes the iPod models listen to besides the device-source model's.
const DWORD kIpodListen[] = {
    IxActionWord(FID_EXT_IPODSHUFFLEALBUMS, AEV_DEFAULT),
    IxActionWord(FID_EXT_IPODSHUFFLETRACKS, AEV_DEFAULT),
    IxActionWord(IPA_UNITREQUEST, 0),
    IxActionWord(ACMD_APPPREPARE, AEV_DEFAULT),
    0,
};

constexpr RECT kIpodModelFullScreen = {0, 0, 800, 480};
constexpr RECT kWideScreen = {80, 0, 720, 480};
// The device manager's states of the connector.
constexpr int kIpodModelDevicePresent = 2;

IxModelCenter* IpodModelCenter()
{
    return IxModelCenter::GetInstance();
}

// The iPod models of one center share its connector.
std::shared_ptr<devices::IpodConnector> ConnectorOfCenter()
{
    IxModelCenter* center = IpodModelCenter();
    return center ? center->Bridges().ipod : std::make_shared<devices::IpodConnector>();
}

int ZoneOwner(int zone)
{
    const IxModelCenter* center = IpodModelCenter();
    return center ? center->Sources().GetSourceOwnerId(zone) : 0;
}

constexpr int Code(IpodReport report)
{
    return static_cast<int>(report);
}

} // namespace

// ---------------------------------------------------------------------------
// The shared part

CiPodModel::CiPodModel(int modelId, devices::IxDeviceBridge* bridge, CiPodUnit* unit, BOOL movie)
    : AuxModel(modelId, bridge, DEVNO_IPOD, new (std::nothrow) devices::XxiPodBrowseTree), m_record(movie),
      m_pUnit(unit), m_connector(ConnectorOfCenter())
{
    m_record.Load();
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kIpodListen, this);
    TargetFirstChild();
    RefreshUnit();
}

CiPodModel::~CiPodModel()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->RemoveListener(kIpodListen, this);
}

BOOL CiPodModel::IsIpodAttached() const
{
    return m_connector->Attached() ? TRUE : FALSE;
}

void CiPodModel::SetAttached()
{
    m_connector->SetAttached(true);
    // An iPod that comes opens its music first.
    s_fiPodAttached = 1;
}

void CiPodModel::ClearSharedState()
{
    m_connector->SetAttached(false);
    m_connector->ResetModeEntered();
}

void CiPodModel::RefreshUnit()
{
    if (!m_pUnit)
        return;
    m_pUnit->Refresh();
    m_pUnit->SetDeviceState(IsIpodAttached() ? 1 : 0);
}

void CiPodModel::TargetFirstChild()
{
    CDataNode* root = GetRoot();
    Browse().SetTarget(root ? root->FirstChild() : nullptr, -1);
}

BOOL CiPodModel::IsDevicePresent() const
{
    const IxModelCenter* center = IpodModelCenter();
    return IsIpodAttached() || (center && center->Devices().GetState(DEVNO_IPOD) >= kIpodModelDevicePresent);
}

void CiPodModel::StartOnTake()
{
    if (!IsDevicePresent())
        return;
    if (!Connection().IsConnected()) {
        if (GetState() != AUXS_CONNECTING)
            Connection().ConnectDevice();
        if (!Connection().IsConnected())
            return;
    }
    Connected();
}

void CiPodModel::Connected()
{
    if (!(m_dwStatus & AUXB_ANYRESOURCE))
        return;
    if (Browse().GetTargetListCount() > 0) {
        if (!Playback().AutoStart(FALSE))
            PlayTargetAgain();
        return;
    }
    CDataNode* from = GetTargetNode() ? GetTargetNode() : GetRoot();
    if (from)
        Browse().ScanTarget(from);
}

int CiPodModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case MLA_DEVICEREPORT: {
        if (!IsOwnBridge(param))
            return 0;
        // A model that let the source go has its bridge off the link: what
        // the bridge posted before it let go arrives now and is no longer
        // this model's playback (the iPod plays for the other model).
        const BOOL stale = !(m_dwStatus & AUXB_ANYRESOURCE)
            && (kind <= static_cast<int>(devices::BridgeReport::RequestsFailed)
                || kind == Code(IpodReport::SingleTrackChanged));
        if (stale)
            return 1;
        if (kind == Code(IpodReport::SingleTrackChanged)) {
            PlayNextShuffled();
            return 1;
        }
        const BOOL wasConnected = Connection().IsConnected();
        const int answer = AuxModel::ActionIsInvoked(code, kind, param);
        if (!wasConnected && Connection().IsConnected()) {
            m_bSetUpAgain = FALSE;
            Connected();
        }
        const BOOL started = kind == static_cast<int>(devices::BridgeReport::PlayBegun)
            || kind == static_cast<int>(devices::BridgeReport::TargetStarted);
        if (started) {
            m_bPlayed = TRUE;
            // A unit that was paused when it went off comes back paused.
            if (m_bResumePaused) {
                m_bResumePaused = FALSE;
                Playback().Pause();
            }
        }
        RefreshUnit();
        return answer;
    }
    case FID_EXT_IPODSHUFFLEALBUMS:
        SendCommand(static_cast<int>(IpodOperation::ShuffleAlbums), 0);
        return 1;
    case FID_EXT_IPODSHUFFLETRACKS:
        SendCommand(static_cast<int>(IpodOperation::ShuffleTracks), 0);
        return 1;
    case ACMD_APPPREPARE:
        ResumeAfterOff();
        return 1;
    case IPA_UNITREQUEST:
        if (param != m_nModelId)
            return 0;
        CiPodUnit::ApplyRequest(kind);
        RefreshUnit();
        return 1;
    default:
        return AuxModel::ActionIsInvoked(code, kind, param);
    }
}

DWORD CiPodModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    const DWORD result = AuxModel::ReleaseSource(granted, flags, zone);
    if (!(m_dwStatus & AUXB_ANYRESOURCE)) {
        m_bPlayAfterOff = FALSE;
        // The change to the other model's page drops the shuffle order once
        // this model lets the iPod go (while a zone still plays it, the
        // order goes on). The track stays the target: the page shown again
        // plays on from the song it showed.
        if (m_bResetOnRelease) {
            m_bResetOnRelease = FALSE;
            m_bShuffle = FALSE;
            m_shuffle.Clear();
        }
    }
    RefreshUnit();
    return result;
}

void CiPodModel::DeviceStateIsChanged(int device, int kind)
{
    // The model tells its own failed set-up as the device's detach. While
    // it holds its source the set-up starts again once, whatever view is
    // shown (the iPod's page, shown again, would start it only then).
    const BOOL setUpFailed = device == m_nDevice && (kind == AEV_DETACH || kind == AEV_ABORT)
        && Connection().IsDeviceFailed() && (m_dwStatus & AUXB_ANYRESOURCE) && !m_bSetUpAgain;
    if (device == m_nDevice) {
        if (kind == AEV_ATTACH)
            Attached();
        else if (kind == AEV_DETACH || kind == AEV_ABORT)
            Detached();
    }
    AuxModel::DeviceStateIsChanged(device, kind);
    if (setUpFailed) {
        m_bSetUpAgain = TRUE;
        Connection().ConnectDevice();
    }
    RefreshUnit();
}

void CiPodModel::Reset()
{
    m_bPlayAfterOff = FALSE;
    AuxModel::Reset();
    TargetFirstChild();
}

int CiPodModel::StartPlayback()
{
    return (m_dwStatus & AUXB_ANYRESOURCE) ? AuxModel::StartPlayback() : 1;
}

BOOL CiPodModel::PlayPendingSelection()
{
    return (m_dwStatus & AUXB_ANYRESOURCE) ? AuxModel::PlayPendingSelection() : TRUE;
}

int CiPodModel::PlayCurrent()
{
    return AuxModel::PlayCurrent() ? 1 : PlayTargetAgain();
}

int CiPodModel::PlayTargetAgain()
{
    CDataNode* list = GetTargetNode();
    const int index = Browse().GetTargetIndex();
    const int state = GetState();
    const BOOL stepOrPlay = state >= AUXS_PLAYNEW && state < AUXS_PAUSED;
    if (!(m_dwStatus & AUXB_ANYRESOURCE) || !Connection().IsConnected() || !list || index < 0 || stepOrPlay
        || Browse().IsScanning())
        return 0;
    return SelectTarget(list, index, TRUE);
}

IxString CiPodModel::GetInfoText(int which) const
{
    const CDataNode* current = GetCurrentNode();
    if (which != 0 || (current && current->GetParent()))
        return AuxModel::GetInfoText(which);
    const CDataNode* list = GetTargetNode();
    return list && list->GetParent() ? list->GetName() : IxString();
}

void CiPodModel::Cleanup(LPARAM, LPARAM value)
{
    if (value != 0)
        return;
    // The unit goes off. The main zone's source was given up (its take at
    // the start plays again); the rear zone keeps its source through the
    // off, so the model that plays for it stops here and plays again when
    // the unit starts.
    const BOOL rear = ZoneOwner(ZONE_SECOND) == m_nModelId && ZoneOwner(ZONE_MAIN) != m_nModelId;
    const BOOL playing = GetState() >= AUXS_PLAYNEW && GetPlayState() == AUXS_PLAYING;
    GetBridgeStatus(static_cast<int>(IpodInfo::Stop), 0);
    if (rear && playing) {
        m_bPlayAfterOff = TRUE;
        Playback().BridgeStop();
    }
}

void CiPodModel::ResumeAfterOff()
{
    if (!m_bPlayAfterOff)
        return;
    m_bPlayAfterOff = FALSE;
    if ((m_dwStatus & AUXB_ANYRESOURCE) && Connection().IsConnected() && !Playback().PlayTarget(nullptr, -1))
        PlayTargetAgain();
}

void CiPodModel::LoadLastStatus()
{
    Playback().SetResumeState(m_record.GetResumeState());
    // Until the first playback of this model, a paused record pauses the
    // start (later takes resume through the base's automatic start).
    m_bResumePaused = !m_bPlayed && Playback().GetResumeState() == AUXS_PAUSED;
}

void CiPodModel::SaveLastStatus(int reason, int resumeState)
{
    switch (reason) {
    case AUXSAVE_DETACHED:
        m_record.SetResumeState(0);
        break;
    case AUXSAVE_RELEASED:
    case AUXSAVE_PLAYSTATE:
        m_record.SetResumeState(resumeState);
        break;
    default:
        return;
    }
    m_record.Save();
}

// ---------------------------------------------------------------------------
// The shuffle order

int CiPodModel::CurrentListCount() const
{
    const devices::IxBrowseTree* tree = Browse().GetTree();
    CDataNode* list = GetTargetNode();
    return tree && list ? tree->EntryCount(list) : 0;
}

void CiPodModel::IPodSetShuffle(BOOL on, BOOL rebuild)
{
    m_bShuffle = on == kShuffleAlbums ? kShuffleAlbums : (on ? TRUE : FALSE);
    if (!m_bShuffle)
        m_shuffle.SetPosition(-1);
    GetBridgeStatus(static_cast<int>(IpodInfo::SingleTrack), m_bShuffle);
    Notify(AUXN_SHUFFLE, m_bShuffle);
    if (rebuild) {
        const int track = Browse().GetTargetIndex();
        IPodBuildShuffle(TRUE, track);
        Notify(AUXN_SHUFFLETRACK, track);
    }
}

void CiPodModel::IPodBuildShuffle(BOOL reset, int first)
{
    if (m_bShuffle)
        m_shuffle.Seed(GetTickCount());
    if (first == -1)
        first = Browse().GetTargetIndex();
    m_shuffle.Build(CurrentListCount(), reset, first);
}

int CiPodModel::IPodGetShuffledTrack(int position)
{
    if (m_shuffle.GetCount() != CurrentListCount())
        IPodBuildShuffle(FALSE, -1);
    return m_shuffle.GetTrack(position);
}

int CiPodModel::IPodSelectAndReshuffle(CDataNode* list, int index, BOOL play)
{
    const int answer = SelectTarget(list, index, play);
    if (answer)
        IPodBuildShuffle(TRUE, index);
    return answer;
}

void CiPodModel::PlayNextShuffled()
{
    CDataNode* list = GetTargetNode();
    if (!list)
        return;
    int position = m_shuffle.GetPosition() + 1;
    if (position < 0 || position >= CurrentListCount())
        position = 0;
    m_shuffle.SetPosition(position);
    const int track = IPodGetShuffledTrack(position);
    if (track >= 0)
        SelectTarget(list, track, TRUE);
}

// ---------------------------------------------------------------------------
// The music model

CiPodMusicModel::CiPodMusicModel(devices::IxDeviceBridge* bridge, CiPodUnit* unit)
    : CiPodModel(MODELID_IPODAUDIO, bridge, unit, FALSE)
{
    SetOptions(AUXO_RESUMEAUTOSTART);
}

DWORD CiPodMusicModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    IxModelCenter* center = IpodModelCenter();
    if (center && (zone == ZONE_MAIN || zone == ZONE_DEFAULT) && !center->GetBridgeMute()
        && ZoneOwner(ZONE_SECOND) != MODELID_IPODAUDIO)
        center->SetBridgeMute(TRUE);
    const DWORD result = AuxModel::TakeSource(granted, flags, zone);
    RefreshUnit();
    StartOnTake();
    return result;
}

void CiPodMusicModel::Attached()
{
    SetAttached();
    // A new iPod connects again, unless the movie model plays it.
    if (ZoneOwner(ZONE_MAIN) != MODELID_IPODVIDEO)
        Connection().Drop();
    if (ZoneOwner(ZONE_SECOND) == MODELID_IPODVIDEO) {
        if (IxModelCenter* center = IpodModelCenter())
            center->Sources().RequestSource(this, MRF_AUDIO, ZONE_SECOND);
    }
}

void CiPodMusicModel::Detached()
{
    ClearSharedState();
}

// ---------------------------------------------------------------------------
// The movie model

CiPodMovieModel::CiPodMovieModel(devices::IxDeviceBridge* bridge, CiPodUnit* unit)
    : CiPodModel(MODELID_IPODVIDEO, bridge, unit, TRUE)
{
    SetOptions(AUXO_BROADCASTHIDE | AUXO_RESUMEAUTOSTART);
    m_nLayout = m_record.GetVideoLayout();
    Video().SetLayoutRect(m_nLayout, m_nLayout == kLayoutWide ? kWideScreen : kIpodModelFullScreen);
}

DWORD CiPodMovieModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    const DWORD result = AuxModel::TakeSource(granted, flags, zone);
    RefreshUnit();
    StartOnTake();
    return result;
}

void CiPodMovieModel::SetVideoLayout(int layout)
{
    if (layout != kLayoutFull && layout != kLayoutWide)
        return;
    m_nLayout = layout;
    Video().SetLayoutRect(layout, layout == kLayoutWide ? kWideScreen : kIpodModelFullScreen);
    SaveLastStatus(IPODSAVE_LAYOUT, Playback().GetResumeState());
}

void CiPodMovieModel::LoadLastStatus()
{
    CiPodModel::LoadLastStatus();
    m_nLayout = m_record.GetVideoLayout();
}

void CiPodMovieModel::SaveLastStatus(int reason, int resumeState)
{
    if (reason == IPODSAVE_LAYOUT) {
        m_record.SetVideoLayout(m_nLayout);
        m_record.Save();
        return;
    }
    CiPodModel::SaveLastStatus(reason, resumeState);
}

void CiPodMovieModel::Attached()
{
    SetAttached();
}

void CiPodMovieModel::Detached()
{
    Playback().Stop(0, 0);
    ClearSharedState();
    if (ZoneOwner(ZONE_SECOND) == MODELID_IPODVIDEO) {
        if (IxModelCenter* center = IpodModelCenter())
            center->Sources().ReleaseSource(this, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    }
}

// ---------------------------------------------------------------------------
// Get-or-create

namespace {

// The two bridges share the center's iPod; without a center a bridge has
// one of its own.
template <BOOL Audio> IxWorkerThread* MakeIpodBridge(IxNotifyTarget* target)
{
    IxModelCenter* center = IpodModelCenter();
    std::shared_ptr<devices::IpodDevice> device
        = center ? center->Bridges().ipod->Hold() : std::make_shared<devices::IpodDevice>();
    return new (std::nothrow) IxFinalThread<XxiPodModelBridge>(target, Audio, std::move(device));
}

template <class Model> IxModel* MakeIpodModel(IxWorkerThread* device)
{
    auto* bridge = dynamic_cast<XxiPodModelBridge*>(device);
    return bridge ? new (std::nothrow) Model(bridge, &bridge->Unit()) : nullptr;
}

// The music model's bridge carries the iPod's audio; the movie model's has
// the audio flag clear and places the video.
const ModelFactoryRow kiPodMusicRow = {
    MODELID_IPODAUDIO, MFL_DEVICE, MakeIpodBridge<TRUE>, MakeIpodModel<CiPodMusicModel>, nullptr, 0,
};
const ModelFactoryRow kiPodMovieRow = {
    MODELID_IPODVIDEO, MFL_DEVICE, MakeIpodBridge<FALSE>, MakeIpodModel<CiPodMovieModel>, nullptr, 0,
};

} // namespace

CiPodMusicModel* GetiPodMusicModel()
{
    return GetOrCreate<CiPodMusicModel>(kiPodMusicRow);
}

CiPodMovieModel* GetiPodMovieModel()
{
    return GetOrCreate<CiPodMovieModel>(kiPodMovieRow);
}

void SwitchIpodModels(BOOL video)
{
    // Held to the end: the model left is let go before the pages change.
    auto left = IxAdopt(video ? static_cast<CiPodModel*>(GetiPodMusicModel()) : GetiPodMovieModel());
    if (!left)
        return;
    left->GetBridgeStatus(static_cast<int>(IpodInfo::StopAtPowerOff), 0);
    left->IPodResetShuffleOnRelease();
    IxModelCenter* center = IpodModelCenter();
    if (!center || ZoneOwner(ZONE_SECOND) != left->GetModelId())
        return;
    center->Sources().ReleaseSource(left, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    if (auto other = IxAdopt(video ? static_cast<CiPodModel*>(GetiPodMovieModel()) : GetiPodMusicModel()))
        center->Sources().RequestSource(other, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
}

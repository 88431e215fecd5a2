// The device-source model: what the bridge reports (connection, playback,
// failures, option replies, target information), and the video state the
// model hears of before its video window does.
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"

#include <cstdlib>

using devices::BridgeReport;

namespace {

constexpr int Code(BridgeReport report)
{
    return static_cast<int>(report);
}

} // namespace

// ---------------------------------------------------------------------------
// Reports

void AuxModel::OnBridgeReport(int event)
{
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
            RefreshFailed();
            break;
        case AUXF_PLAY:
            PlayFailed();
            break;
        default:
            OnFailure();
            break;
        }
        return;
    default:
        break;
    }
    if (event > AUXN_LASTOWN) {
        m_requests.ModeReported(event);
        Notify(event, 0);
        return;
    }
    if (!m_connection.IsConnected() || event > Code(BridgeReport::RequestsFailed))
        return;
    if (!HandleStateEvent(event))
        HandleOwnEvent(event);
}

BOOL AuxModel::HandleStateEvent(int event)
{
    switch (event) {
    case Code(BridgeReport::TargetStarted):
        TargetIsStarted();
        return TRUE;
    case Code(BridgeReport::PlayBegun):
        if (m_nState == AUXS_IDLE || m_nState == AUXS_PLAYNEW) {
            if (m_dwStatus & MSB_VIDEO0)
                m_video.ApplyVideoWindow(3);
            PlayIsStarted();
        }
        return TRUE;
    case Code(BridgeReport::PlayingAfter):
        if (m_nState == AUXS_IDLE || m_nState == AUXS_CONTINUE)
            PlayStateIsChanged(TRUE);
        return TRUE;
    case Code(BridgeReport::Playing):
        PlayStateIsChanged(TRUE);
        return TRUE;
    case Code(BridgeReport::Stopped):
        PlayIsStopped();
        return TRUE;
    case Code(BridgeReport::Paused):
        if (m_nState == AUXS_IDLE || m_nState == AUXS_PAUSING)
            PlayStateIsChanged(FALSE);
        return TRUE;
    case Code(BridgeReport::PausedNow):
        PlayStateIsChanged(FALSE);
        return TRUE;
    case Code(BridgeReport::AckPlaying):
    case Code(BridgeReport::AckPaused):
        Acknowledge(event);
        return TRUE;
    case Code(BridgeReport::RequestsFailed):
        m_requests.OptionsReplied(FALSE);
        if (m_nState > AUXS_PLAYNEW2)
            PlayIsStarted();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL AuxModel::HandleOwnEvent(int event)
{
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
        m_bSeekable = TRUE;
        Notify(AUXN_SEEKABLE, 0);
        return TRUE;
    case Code(BridgeReport::NameChanged):
        m_requests.Option8Replied();
        RefreshTargetInfo(event);
        return TRUE;
    case Code(BridgeReport::TimesChanged):
    case Code(BridgeReport::InfoChanged):
        RefreshTargetInfo(event);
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

void AuxModel::OnFailure()
{
    if (m_browse.IsLoadingScan()) {
        RefreshFailed();
        return;
    }
    switch (m_nState) {
    case AUXS_OPENING:
        return;
    case AUXS_CONNECTING:
        m_connection.Failed();
        return;
    case AUXS_PLAYNEW:
    case AUXS_PLAYNEW2:
    case AUXS_PLAYING:
        PlayFailed();
        return;
    default:
        BridgeStop();
        m_nState = AUXS_FAILED;
        Notify(AUXN_FAILED, static_cast<LPARAM>(m_pBridge->LastError()));
        return;
    }
}

void AuxModel::RefreshFailed()
{
    m_browse.LoadFailed();
    m_nState = AUXS_FAILED;
    Notify(AUXN_FAILED, AUXF_REFRESH);
}

void AuxModel::PlayFailed()
{
    BridgeStop();
    m_nState = AUXS_FAILED;
    Notify(AUXN_FAILED, AUXF_PLAY);
}

void AuxModel::PlayIsStarted()
{
    if (m_nState == AUXS_PLAYING)
        return;
    m_bSeekable = FALSE;
    m_bFirstPlay = FALSE;
    m_nState = AUXS_PLAYING;
    SetPosition(m_nPosition);
    if (m_nLength < 1)
        m_nLength = m_pBridge->QueryLength(AUXS_PLAYING, 0);
    Notify(AUXN_STARTLENGTH, m_nLength);
    LevelStep();
    m_requests.RunDeferred();
}

void AuxModel::PlayStateIsChanged(BOOL playing)
{
    if (playing && m_nState != AUXS_PLAYING) {
        m_bFirstPlay = FALSE;
        m_nState = AUXS_PLAYING;
        // The position grows again from now.
        SetPosition(m_nPosition);
        Notify(AUXN_PLAYING, 0);
        m_nResumeState = 0;
        SaveLastStatus(AUXSAVE_PLAYSTATE, 0);
        if (m_nPositionInterval > 0 && !TimerRuns(&m_nPositionInterval))
            ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    } else if (!playing && m_nState != AUXS_PAUSED) {
        m_bFirstPlay = FALSE;
        m_nState = AUXS_PAUSED;
        Notify(AUXN_PAUSED, 0);
        KillTimer(&m_nPositionInterval);
        m_nResumeState = AUXS_PAUSED;
        SaveLastStatus(AUXSAVE_PLAYSTATE, AUXS_PAUSED);
    }
    m_requests.RunDeferred();
}

void AuxModel::TargetIsStarted()
{
    // A target starts from its beginning; the bridge reports where it is
    // through its target information.
    m_bSeekable = FALSE;
    CDataNode* node = nullptr;
    int index = -1;
    if (m_pBridge->GetPlayingTarget(m_browse.GetRoot(), &node, &index)) {
        m_browse.SetTarget(node, index);
        TakeTitle(node, index);
    }
    Notify(AUXN_PLAYOUTCOME, 1);
    if (m_nState != AUXS_PAUSED)
        m_nState = AUXS_PLAYING;
    SetPosition(0);
    m_bFirstPlay = FALSE;
    m_nLength = m_pBridge->QueryLength(AUXS_PLAYING, 0);
    Notify(AUXN_STARTLENGTH, m_nLength);
    LevelStep();
    if (m_requests.GetDeferredRequest() == AUXR_PAUSE)
        BridgePause();
    m_requests.ClearDeferred();
    // A load that waited for the play step goes on now.
    if (!PlayStepPending())
        m_browse.RunWaitingLoad();
}

void AuxModel::PlayIsStopped()
{
    if (m_nState == AUXS_IDLE)
        return;
    m_nPosition = -1;
    m_dwPositionTick = 0;
    m_nLength = 0;
    m_browse.SetTarget(nullptr, -1);
    m_strTitle.Release();
    Notify(AUXN_PLAYOUTCOME, 0);
    m_nState = AUXS_IDLE;
    Notify(AUXN_STOPPED, 0);
    m_requests.ClearDeferred();
}

void AuxModel::LevelStep()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    SetVolume(center ? center->GetPlayerLevel() : 0);
    if (m_video.HasLayout() && (m_dwOptions & AUXO_VIDEOREADYONPLAY))
        m_video.VideoReady();
}

void AuxModel::Acknowledge(int event)
{
    if (m_requests.Option8Replied())
        RefreshTargetInfo(Code(BridgeReport::NameChanged));
    m_requests.Option52Replied();
    const BOOL playing = event == Code(BridgeReport::AckPlaying);
    if (m_nState < AUXS_STARTED) {
        PlayIsStarted();
        if (!playing)
            PlayStateIsChanged(FALSE);
    } else {
        PlayStateIsChanged(playing);
    }
}

void AuxModel::RefreshTargetInfo(int code)
{
    XxTargetInfo info;
    if (!QueryTargetInfo(code, &info))
        return;
    if (!info.name.IsEmpty() && info.name.Data() != m_strTitle.Data()) {
        m_strTitle = info.name;
        Notify(AUXN_TITLE, 0);
        if (m_nPositionInterval > 0 && !TimerRuns(&m_nPositionInterval))
            ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    }
    if (info.total >= 1) {
        m_nLength = info.total;
        if (info.elapsed >= 0)
            SetPosition(info.elapsed < m_nLength ? info.elapsed : m_nLength);
        Notify(AUXN_LENGTH, m_nLength);
    } else if (m_nLength > 0 && info.elapsed >= 0) {
        SetPosition(info.elapsed > m_nLength ? m_nLength : info.elapsed);
        SaveLastStatus(AUXSAVE_POSITION, m_nResumeState);
    }
    if (info.trackCount >= 0 && info.trackCount != m_nTrackTotal) {
        m_nTrackTotal = info.trackCount;
        Notify(AUXN_TRACKTOTAL, m_nTrackTotal);
    }
    if (info.trackNumber >= 0 && info.trackNumber != m_nTrackNumber) {
        m_nTrackNumber = info.trackNumber;
        SaveLastStatus(AUXSAVE_TRACKNUMBER, m_nResumeState);
        Notify(AUXN_TRACKNUMBER, m_nTrackNumber);
    }
}

void AuxModel::TakeTitle(CDataNode* node, int index)
{
    m_strTitle.Release();
    if (index >= 0)
        m_browse.EntryName(node, index, m_strTitle);
}

void AuxModel::SetCurrentNode(CDataNode* node)
{
    if (m_browse.SetCurrent(node))
        Notify(AUXN_NODECHANGED, 0);
}

void AuxModel::HideVideo(BOOL hide)
{
    m_video.Hide(hide);
}

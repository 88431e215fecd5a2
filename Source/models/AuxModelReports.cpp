// The device-source model: what the bridge reports (connection, playback,
// failures, option replies, target information), the browse tree (loads,
// scans, automatic start) and the video window of the source.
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
        KillTimer(&m_nOpenInterval);
        if (m_nState == AUXS_OPENING) {
            m_nState = AUXS_IDLE;
            PostDeviceAction(AEV_ATTACH);
        }
        return;
    case Code(BridgeReport::Initialized):
        KillTimer(&m_nConnectInterval);
        if (m_nState == AUXS_CONNECTING) {
            m_nState = AUXS_IDLE;
            m_nDeviceInfo = m_pBridge->DeviceInfo();
            PostDeviceAction(AEV_DEFAULT);
            m_nConnection = 1;
            Notify(AUXN_CONNECTION, AUXC_CONNECTED);
        }
        return;
    case Code(BridgeReport::Failure):
        switch (static_cast<int>(m_pBridge->LastError())) {
        case AUXF_CONNECTION:
            ConnectionFailed();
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
        if (m_nModeRequest == event)
            m_nModeRequest = 0;
        Notify(event, 0);
        return;
    }
    if (m_nConnection != 1 || event > Code(BridgeReport::RequestsFailed))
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
                ApplyVideoWindow(3);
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
        if (m_dwOptionRequests & kOpt8)
            OptionIsReplied(kOpt8, FALSE);
        if (m_dwOptionRequests & kOpt52)
            OptionIsReplied(kOpt52, FALSE);
        if (m_nState > AUXS_PLAYNEW2)
            PlayIsStarted();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL AuxModel::HandleOwnEvent(int event)
{
    if (IsAuxPlayMode(event)) {
        if (m_nModeRequest == event)
            m_nModeRequest = 0;
        if (event <= AUXM_A_OFF) {
            m_nModeA = event;
            Notify(AUXN_PLAYMODEA, event != AUXM_A_OFF ? 1 : 0);
        } else {
            m_nModeB = event;
            Notify(AUXN_PLAYMODEB, event != AUXM_B_OFF ? 1 : 0);
        }
        return TRUE;
    }
    switch (event) {
    case Code(BridgeReport::NodeLoaded):
        NodeIsLoaded();
        return TRUE;
    case Code(BridgeReport::ScanCurrent):
        if (CDataNode* node = GetCurrentNode())
            ScanTarget(node);
        return TRUE;
    case Code(BridgeReport::Seekable):
        m_bSeekable = TRUE;
        Notify(AUXN_SEEKABLE, 0);
        return TRUE;
    case Code(BridgeReport::NameChanged):
        if (m_dwOptionRequests & kOpt8)
            OptionIsReplied(kOpt8, TRUE);
        RefreshTargetInfo(event);
        return TRUE;
    case Code(BridgeReport::TimesChanged):
    case Code(BridgeReport::InfoChanged):
        RefreshTargetInfo(event);
        return TRUE;
    case Code(BridgeReport::OptionsFailed):
        if (m_dwOptionRequests & kOpt8)
            OptionIsReplied(kOpt8, FALSE);
        if (m_dwOptionRequests & kOpt52)
            OptionIsReplied(kOpt52, FALSE);
        return TRUE;
    case Code(BridgeReport::Running):
        VideoReady();
        return TRUE;
    case Code(BridgeReport::CameraView):
        VideoOn();
        return TRUE;
    case Code(BridgeReport::Ended):
        VideoOff();
        return TRUE;
    case Code(BridgeReport::DeviceVideo):
        Notify(AUXN_DEVICEVIDEO, 0);
        return TRUE;
    case Code(BridgeReport::Option52Done):
        if (m_dwOptionRequests & kOpt52)
            OptionIsReplied(kOpt52, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

void AuxModel::OnFailure()
{
    if (m_pLoading && m_pScanTarget) {
        RefreshFailed();
        return;
    }
    switch (m_nState) {
    case AUXS_OPENING:
        return;
    case AUXS_CONNECTING:
        ConnectionFailed();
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
    KillTimer(&m_nScanInterval);
    m_nState = AUXS_FAILED;
    m_dwLoad = 0;
    m_pLoading = nullptr;
    m_pScanTarget = nullptr;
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
    RunDeferredRequest();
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
    RunDeferredRequest();
}

void AuxModel::TargetIsStarted()
{
    // A target starts from its beginning; the bridge reports where it is
    // through its target information.
    m_bSeekable = FALSE;
    CDataNode* node = nullptr;
    int index = -1;
    if (m_pBridge->GetPlayingTarget(m_pRoot, &node, &index)) {
        m_pTargetNode = node;
        m_nTargetIndex = index;
        m_strTitle.Release();
        if (index >= 0)
            EntryName(node, index, m_strTitle);
    }
    Notify(AUXN_PLAYOUTCOME, 1);
    if (m_nState != AUXS_PAUSED)
        m_nState = AUXS_PLAYING;
    SetPosition(0);
    m_bFirstPlay = FALSE;
    m_nLength = m_pBridge->QueryLength(AUXS_PLAYING, 0);
    Notify(AUXN_STARTLENGTH, m_nLength);
    LevelStep();
    if (m_nDeferred == AUXR_PAUSE)
        BridgePause();
    m_nDeferred = 0;
    m_lDeferred = 0;
    // A load that waited for the play step goes on now.
    if ((m_dwLoad & kLoadWaiting) && !PlayStepPending()) {
        m_dwLoad &= ~kLoadWaiting;
        RequestLoad(m_pLoading, FALSE);
    }
}

void AuxModel::PlayIsStopped()
{
    if (m_nState == AUXS_IDLE)
        return;
    m_nPosition = -1;
    m_nTargetIndex = -1;
    m_dwPositionTick = 0;
    m_nLength = 0;
    m_pTargetNode = nullptr;
    m_strTitle.Release();
    Notify(AUXN_PLAYOUTCOME, 0);
    m_nState = AUXS_IDLE;
    Notify(AUXN_STOPPED, 0);
    m_nDeferred = 0;
    m_lDeferred = 0;
}

void AuxModel::LevelStep()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    SetVolume(center ? center->GetPlayerLevel() : 0);
    if (m_nLayout != kNoLayout && (m_dwOptions & AUXO_VIDEOREADYONPLAY))
        VideoReady();
}

void AuxModel::Acknowledge(int event)
{
    if (m_dwOptionRequests & kOpt8) {
        OptionIsReplied(kOpt8, TRUE);
        RefreshTargetInfo(Code(BridgeReport::NameChanged));
    }
    if (m_dwOptionRequests & kOpt52)
        OptionIsReplied(kOpt52, TRUE);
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

// ---------------------------------------------------------------------------
// The browse tree

BOOL AuxModel::NodeName(CDataNode* node, IxString& name) const
{
    return m_pTree && node ? m_pTree->NodeName(node, name) : FALSE;
}

int AuxModel::NodeChildren(CDataNode* node, IxArray<CDataNode*>* out) const
{
    return m_pTree && node ? m_pTree->Children(node, out) : 0;
}

BOOL AuxModel::EntryName(CDataNode* node, int index, IxString& name) const
{
    return m_pTree && node ? m_pTree->EntryName(node, index, name) : FALSE;
}

void AuxModel::SetCurrentNode(CDataNode* node)
{
    if (node == m_pCurrentNode)
        return;
    m_pCurrentNode = node;
    Notify(AUXN_NODECHANGED, 0);
}

void AuxModel::CancelLoad()
{
    if (!(m_dwLoad & kLoadRunning))
        return;
    if (m_pBridge)
        m_pBridge->CancelScan();
    KillTimer(&m_nScanInterval);
    m_dwLoad &= ~kLoadRunning;
    m_pLoading = nullptr;
}

void AuxModel::AddTargetList(CDataNode* node)
{
    if (m_targetLists.IndexOfValue(node) < 0)
        m_targetLists.Add(node);
}

int AuxModel::LoadNode(CDataNode* node)
{
    if (m_nConnection != 1)
        return 0;
    m_dwLoad &= ~kLoadWaiting;
    if ((m_dwLoad & kLoadRunning) && m_pLoading == node)
        return 0;
    CancelLoad();
    if (!node)
        return 1;
    m_dwScanStart = GetTickCount();
    return RequestLoad(node, TRUE);
}

int AuxModel::RequestLoad(CDataNode* node, BOOL notify)
{
    if (!node || !m_pTree || !(m_dwStatus & AUXB_ANYRESOURCE))
        return 0;
    if (m_pTree->IsComplete(node)) {
        if (notify)
            Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
        return 1;
    }
    m_pLoading = node;
    if (PlayStepPending()) {
        m_dwLoad |= kLoadWaiting;
        return 1;
    }
    if (notify)
        Broadcast(AUXK_LOADSTART, 0);
    m_dwLoad |= kLoadRunning;
    if (m_pBridge)
        m_pBridge->Request(node, static_cast<int>(m_dwLoad));
    if (m_nScanInterval > 0)
        ArmTimer(&m_nScanInterval, m_nScanInterval);
    return 1;
}

int AuxModel::ScanTarget(CDataNode* node)
{
    if (m_nConnection != 1 || node == m_pScanTarget)
        return 0;
    m_dwLoad &= ~kLoadWaiting;
    CancelLoad();
    if (!node)
        return 1;
    m_pScanTarget = node;
    CDataNode* found = m_pTree ? m_pTree->FindPlayableList(node, nullptr) : nullptr;
    if (!found && m_pTree && m_pRoot && node != m_pRoot)
        found = m_pTree->FindPlayableList(m_pRoot, node);
    if (!found) {
        Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
        m_pScanTarget = nullptr;
        if (m_nAutoStartDelay >= 0)
            AutoStart(FALSE);
        return 1;
    }
    m_dwScanStart = GetTickCount();
    if (m_pTree->IsComplete(found)) {
        // Nothing to load there: it is a target list as it is.
        AddTargetList(found);
        NodeFinished(found);
        return 1;
    }
    return RequestLoad(found, TRUE);
}

void AuxModel::ResumeScan()
{
    if (!m_pRoot || m_nConnection != 1 || !m_pPendingScan)
        return;
    CDataNode* pending = m_pPendingScan;
    m_pPendingScan = nullptr;
    ScanTarget(pending);
}

void AuxModel::NodeIsLoaded()
{
    KillTimer(&m_nScanInterval);
    CDataNode* asked = m_pLoading;
    CDataNode* loaded = m_pBridge->TakeRequest(asked);
    if (!loaded)
        loaded = asked;
    if (!loaded || !m_pTree)
        return;
    if (m_pTree->EntryCount(loaded) > 0) {
        AddTargetList(loaded);
        if (m_dwStatus & AUXB_ANYRESOURCE)
            AutoStart(TRUE);
    }
    if (loaded != asked) {
        Notify(AUXN_NODEPARTIAL, reinterpret_cast<LPARAM>(loaded));
        if (!m_pScanTarget && asked) {
            m_dwLoad &= ~kLoadRunning;
            RequestLoad(asked, FALSE);
        }
        return;
    }
    m_dwLoad &= ~kLoadRunning;
    if (m_pTree->IsComplete(loaded)) {
        NodeFinished(loaded);
        return;
    }
    // The next part of the same list.
    Notify(AUXN_NODEPARTIAL, reinterpret_cast<LPARAM>(loaded));
    RequestLoad(loaded, FALSE);
}

void AuxModel::NodeFinished(CDataNode* node)
{
    Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
    if (m_pScanTarget) {
        // A scan goes on with the next playable list below its start.
        for (CDataNode* next = m_pTree->FindPlayableList(m_pScanTarget, node); next;
             next = m_pTree->FindPlayableList(m_pScanTarget, next)) {
            if (!m_pTree->IsComplete(next)) {
                RequestLoad(next, FALSE);
                return;
            }
            AddTargetList(next);
        }
        m_pScanTarget = nullptr;
    }
    m_pLoading = nullptr;
    if (m_nAutoStartDelay >= 0)
        AutoStart(FALSE);
}

// ---------------------------------------------------------------------------
// Video

void AuxModel::HideVideo(BOOL hide)
{
    if (!m_pBridge || !(m_dwStatus & AUXB_MAINZONE))
        return;
    if (hide && (m_dwOptions & AUXO_BROADCASTHIDE)) {
        m_dwStatus |= MSB_VIDEOHIDDEN;
        Broadcast(AUXK_VIDEOHIDDEN, 0);
    }
    if (m_pBridge->HideVideo(hide) == 0 && (m_dwStatus & MSB_VIDEO0))
        ApplyVideoWindow(2);
    if (!hide && (m_dwOptions & AUXO_BROADCASTHIDE)) {
        m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOHIDDEN);
        Broadcast(AUXK_VIDEOSHOWN, 0);
    }
}

void AuxModel::ComputeWindow(const RECT* rect)
{
    const RECT& r = rect ? *rect : m_rcLayout;
    m_applied.layout = m_nLayout;
    m_applied.x = r.left;
    m_applied.y = r.top;
    m_applied.width = r.right - r.left;
    m_applied.height = r.bottom - r.top;
}

void AuxModel::SetVideoScreen(int screen, const RECT* rect)
{
    m_nScreen = screen;
    ComputeWindow(rect);
    m_bWindowApplied = TRUE;
}

void AuxModel::WithdrawVideoScreen(BOOL keep)
{
    if (keep)
        return;
    m_bWindowApplied = FALSE;
    m_dwStatus |= AUXB_REAPPLYVIDEO;
    if (m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(0);
}

void AuxModel::SetVideoLayout(int layout, BOOL full)
{
    m_nLayout = layout;
    const BOOL onLayout = m_applied.x == m_rcLayout.left && m_applied.y == m_rcLayout.top
        && m_applied.width == m_rcLayout.right - m_rcLayout.left
        && m_applied.height == m_rcLayout.bottom - m_rcLayout.top;
    if (onLayout)
        SetVideoRect(nullptr, full);
}

void AuxModel::SetVideoRect(const RECT* rect, BOOL full)
{
    if (m_nLayout == kNoLayout)
        return;
    const devices::XxVideoPlacement before = m_applied;
    ComputeWindow(rect);
    const BOOL changed = before.layout != m_applied.layout || before.x != m_applied.x || before.y != m_applied.y
        || before.width != m_applied.width || before.height != m_applied.height;
    if (changed && (m_dwStatus & MSB_VIDEO0))
        ApplyVideoWindow(full ? 5 : 4);
}

int AuxModel::ApplyVideoWindow(int mode)
{
    if (!m_pBridge)
        return 0;
    devices::XxVideoPlacement placement = m_applied;
    placement.mode = mode;
    if (m_nLayout == kNoLayout)
        placement.hideA = 2;
    else
        placement.hideA = mode == 1 || !(m_dwStatus & AUXB_ANYVIDEO) ? 1 : 0;
    placement.hideB = (m_dwStatus & MSB_VIDEO1) ? ZONE_SECOND : ((m_dwStatus & MSB_VIDEO2) ? ZONE_OTHER : ZONE_MAIN);
    placement.planeState = m_nScreen;
    return m_pBridge->SetVideo(placement) ? 0 : 1;
}

BOOL AuxModel::VideoShowing() const
{
    return (m_dwStatus & MSB_VIDEOON) && !(m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT));
}

void AuxModel::VideoOn()
{
    if (m_dwStatus & MSB_VIDEOON)
        return;
    m_dwStatus |= MSB_VIDEOON;
    if (m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(6);
    if ((m_dwStatus & AUXB_MAINZONE) && m_nVideoOffDelay != 0) {
        m_dwStatus |= MSB_VIDEOOFFWAIT;
        ArmTimer(&m_nVideoOffDelay, std::abs(m_nVideoOffDelay));
    }
    if (VideoShowing())
        Notify(AUXN_VIDEOVISIBLE, 0);
}

void AuxModel::VideoOff()
{
    if (!(m_dwStatus & MSB_VIDEOON))
        return;
    m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOON);
    if (!(m_dwStatus & MSB_VIDEOOFFWAIT))
        Broadcast(AUXK_VIDEOOFF, 1);
    if (m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(7);
}

void AuxModel::VideoReady()
{
    const BOOL seen = (m_dwStatus & MSB_VIDEOREADY) != 0;
    const BOOL held = (m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)) != 0;
    m_dwStatus |= MSB_VIDEOREADY;
    if (m_nLayout != kNoLayout && (m_dwStatus & MSB_VIDEO0) && (!seen || held))
        Notify(AUXN_VIDEOREADY, 0);
}

void AuxModel::MarkVideoOff(int delay, BOOL post)
{
    if (!VideoShowing())
        return;
    m_nVideoOffDelay = delay;
    m_dwStatus |= MSB_VIDEOOFFWAIT;
    if (post)
        Notify(AUXN_VIDEOSUSPEND, 1);
}

void AuxModel::ClearVideoOff(BOOL keep, BOOL post)
{
    if (keep || m_nVideoOffDelay == 0)
        return;
    m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOOFFWAIT);
    KillTimer(&m_nVideoOffDelay);
    m_nVideoOffDelay = 0;
    if (post && VideoShowing())
        Notify(AUXN_VIDEOVISIBLE, 0);
}

void AuxModel::VideoOffTimer()
{
    m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOOFFWAIT);
    KillTimer(&m_nVideoOffDelay);
    m_nVideoOffDelay = 0;
    if (VideoShowing())
        Notify(AUXN_VIDEOVISIBLE, 0);
}

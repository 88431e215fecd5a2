// The device-source model: construction, the connection, the play requests,
// the timers and the source's resources. The bridge's reports are in
// AuxModelReports.cpp; the browse tree, the requests and the video window in
// their own classes.
#include "Source/models/AuxModel.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <cstdlib>

using devices::IxBrowseTree;
using devices::IxDeviceBridge;

namespace {

// The kernel codes every device-source model listens to.
const DWORD kAuxListen[] = {
    IxActionWord(MLA_DEVICEREPORT, 0),
    IxActionWord(MLA_DEVICEEVENT, 0),
    IxActionWord(ACMD_APPCLEANUP, AEV_DEFAULT),
    0,
};

long Now()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

AuxModel::AuxModel(int modelId, IxDeviceBridge* bridge, int device, IxBrowseTree* tree)
    : IxSourceModel(modelId), m_pBridge(bridge), m_nDevice(device), m_connection(*this), m_browse(*this, tree),
      m_requests(*this), m_video(*this)
{
    m_browse.TakeRoot();
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kAuxListen, this);
}

AuxModel::~AuxModel()
{
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->KillTimer(this, 0);
        kernel->RemoveListener(kAuxListen, this);
    }
    m_connection.Drop();
    if (m_pBridge) {
        m_pBridge->Cleanup(0, 0);
        delete m_pBridge;
        m_pBridge = nullptr;
    }
    m_browse.DropRoot();
}

// ---------------------------------------------------------------------------
// Helpers

BOOL AuxModel::IsOwnBridge(LPARAM sender) const
{
    if (!m_pBridge || sender == 0)
        return FALSE;
    return IxWeakRef<IxWorkerThread>::Adopt(sender).Get() == m_pBridge;
}

void AuxModel::PostDeviceAction(int kind) const
{
    if (m_nDevice == 0)
        return;
    if (IxKernel* kernel = IxGetKernel())
        kernel->PostAction(IXA_DEVICENOTICE, kind, m_nDevice);
}

void AuxModel::Broadcast(int kind, LPARAM value)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(m_nModelId, kind, value);
}

void AuxModel::ArmTimer(int* interval, int ms)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->SetTimer(this, IxTimerId(interval), ms);
}

void AuxModel::KillTimer(const int* interval)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, IxTimerId(interval));
}

BOOL AuxModel::TimerRuns(const int* interval) const
{
    const IxKernel* kernel = IxGetKernel();
    return kernel && kernel->IsTimerSet(const_cast<AuxModel*>(this), IxTimerId(interval));
}

BOOL AuxModel::PlayStepPending() const
{
    return m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING
        || m_requests.GetPendingPlayMode() != 0;
}

void AuxModel::SetPosition(int seconds)
{
    m_nPosition = seconds;
    if (!(m_dwOptions & AUXO_INTERPOLATE))
        return;
    // The position grows from here while playing (a tick of 0 means none).
    const DWORD now = GetTickCount();
    m_dwPositionTick = m_nState == AUXS_PLAYING && seconds >= 0 ? (now ? now : 1) : 0;
}

// ---------------------------------------------------------------------------
// The kernel's entries

LRESULT AuxModel::MessageIsInvoked(int message, LPARAM parameter)
{
    if (message != IXEV_TIMER)
        return IxModel::MessageIsInvoked(message, parameter);
    const auto id = static_cast<UINT_PTR>(parameter);
    if (id == IxTimerId(&m_nPositionInterval)) {
        if (m_nState == AUXS_PLAYING)
            Notify(AUXN_POSITION, GetPlayPosition());
    } else if (m_browse.IsScanTimer(id)) {
        NKDbgPrintfW(u"[AuxModel] IsTimerForResScan() : failed to refresh Target by time out, at [%ld]\r\n", Now());
        RefreshFailed();
    } else if (!m_connection.OnTimer(id) && !m_video.OnTimer(id)) {
        return IxModel::MessageIsInvoked(message, parameter);
    }
    return 1;
}

int AuxModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case MLA_DEVICEREPORT:
        if (!IsOwnBridge(param))
            return 0;
        OnBridgeReport(kind);
        return 1;
    case MLA_DEVICEEVENT:
        if (m_pBridge)
            m_pBridge->OnEvent(kind, param);
        return 1;
    case ACMD_APPCLEANUP:
        Cleanup(kind, param);
        return 1;
    default:
        return 0;
    }
}

void AuxModel::DeviceStateIsChanged(int device, int kind)
{
    if (m_nDevice == 0 || device != m_nDevice || kind == AEV_DEFAULT)
        return;
    if (kind == AEV_ATTACH) {
        Notify(AUXN_CONNECTION, AUXC_ATTACHED);
        if (m_dwOptions & AUXO_CONNECTONATTACH)
            m_connection.ConnectDevice();
        return;
    }
    if (kind != AEV_DETACH && kind != AEV_ABORT)
        return;
    m_connection.Detached();
    m_nResumeState = GetPlayState() == AUXS_PAUSED ? AUXS_PAUSED : 0;
    SaveLastStatus(AUXSAVE_DETACHED, m_nResumeState);
    Reset();
    m_connection.Drop();
    Notify(AUXN_CONNECTION, AUXC_DETACHED);
}

DWORD AuxModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    const BOOL hadAny = (m_dwStatus & AUXB_ANYRESOURCE) != 0;
    DWORD given = 0;
    const DWORD result = IxModel::TakeSource(&given, flags, zone);
    if (granted)
        *granted = given;
    const BOOL mainZone = zone == ZONE_MAIN || zone == ZONE_DEFAULT;
    if (mainZone && (m_dwStatus & AUXB_REAPPLYVIDEO) && (given & MRF_VIDEO)) {
        m_dwStatus &= ~static_cast<DWORD>(AUXB_REAPPLYVIDEO);
        m_video.ApplyVideoWindow(0);
    }
    if (!hadAny) {
        m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOHIDDEN);
        LoadLastStatus();
        if (m_dwOptions & AUXO_OPENONTAKE)
            m_connection.ActivateDevice(0);
        if (m_pBridge)
            m_pBridge->Activate(TRUE);
    }
    return result;
}

DWORD AuxModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    DWORD given = 0;
    const DWORD result = IxModel::ReleaseSource(&given, flags, zone);
    if (granted)
        *granted = given;
    if ((zone == ZONE_MAIN || zone == ZONE_DEFAULT) && (given & MRF_VIDEO))
        m_video.ApplyVideoWindow(1);
    if (m_dwStatus & AUXB_ANYRESOURCE)
        return result;
    m_nResumeState = GetPlayState() == AUXS_PAUSED ? AUXS_PAUSED : 0;
    SaveLastStatus(AUXSAVE_RELEASED, m_nResumeState);
    if (m_dwOptions & AUXO_OPENONTAKE)
        m_connection.CancelOpen();
    m_browse.Suspend();
    m_requests.DropOptions();
    BridgeStop();
    if (m_pBridge)
        m_pBridge->Activate(FALSE);
    m_video.Released();
    return result;
}

int AuxModel::SetVolume(int level)
{
    if (m_nState < AUXS_PLAYING || !m_pBridge)
        return 0;
    const int answer = m_pBridge->SetLevel(level);
    ApplyAudioLevel(answer ? -1 : level);
    return answer;
}

// ---------------------------------------------------------------------------
// Hooks

void AuxModel::Cleanup(LPARAM, LPARAM) {}

int AuxModel::QueryTargetInfo(int code, XxTargetInfo* info)
{
    return m_browse.GetTree() && m_pBridge ? m_pBridge->GetTargetInfo(code, info) : 0;
}

void AuxModel::LoadLastStatus() {}

void AuxModel::SaveLastStatus(int, int) {}

void AuxModel::ApplyAudioLevel(int) {}

// ---------------------------------------------------------------------------
// Playing

int AuxModel::PlayTarget(CDataNode* node, int index)
{
    if (!m_pBridge)
        return 0;
    if (!m_connection.IsConnected()) {
        Notify(AUXN_PLAYOUTCOME, 0);
        return 0;
    }
    if (m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING) {
        m_requests.Defer(AUXR_PLAY, 0);
        return 1;
    }
    if (!node && m_nState == AUXS_PLAYING)
        return 1;
    return BridgePlay(node, index, -1);
}

int AuxModel::SelectTarget(CDataNode* list, int index, BOOL play)
{
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PLAY);
        return 0;
    }
    const devices::IxBrowseTree* tree = m_browse.GetTree();
    if (!list || !tree || index < 0 || index >= tree->EntryCount(list))
        return 1;
    m_browse.SetTarget(list, index);
    return play ? PlayTarget(list, index) : 1;
}

int AuxModel::PlayCurrent()
{
    if (!m_pBridge)
        return 0;
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PLAY);
        return 0;
    }
    return PlayTarget(nullptr, -1);
}

int AuxModel::StartPlayback()
{
    return m_browse.GetRoot() ? AutoStart(TRUE) : PlayTarget(nullptr, -1);
}

int AuxModel::RequestPause()
{
    if (!m_pBridge)
        return 0;
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PAUSE);
        return 0;
    }
    return Pause();
}

int AuxModel::Pause()
{
    if (m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING) {
        m_requests.Defer(AUXR_PAUSE, 0);
    } else if (m_nState == AUXS_PLAYING) {
        BridgePause();
    }
    return 1;
}

int AuxModel::PauseBeforeStop(int, int)
{
    if (m_pBridge && m_nState >= AUXS_PLAYING && m_nState <= AUXS_PAUSEDLAST && m_nState != AUXS_PAUSED)
        m_pBridge->Pause();
    return 1;
}

int AuxModel::Stop(int a, int b)
{
    if (!m_pBridge)
        return 0;
    PauseBeforeStop(a, b);
    Notify(AUXN_STOPPED, 0);
    return BridgeStop();
}

int AuxModel::BridgeStop()
{
    if (m_nState == AUXS_IDLE)
        return 1;
    KillTimer(&m_nPositionInterval);
    m_nState = AUXS_IDLE;
    m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOON | MSB_VIDEOREADY);
    return m_pBridge ? m_pBridge->Stop() : 0;
}

int AuxModel::BridgePlay(CDataNode* node, int index, int start)
{
    if (node) {
        m_nPosition = -1;
        m_bSeekable = FALSE;
        m_nLength = 0;
        m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOREADY);
        if (!(m_dwStatus & AUXB_ANYRESOURCE))
            return 0;
        TakeTitle(node, index);
        IxString name;
        m_browse.NodeName(node, name);
        const auto address = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(node));
        NKDbgPrintfW(
            u"[AuxModel] BridgePlay() : play new Target, node=[%s:0x%lx], index=[%d], title=[%s], at [%ld]\r\n",
            name.Text(), address, index, m_strTitle.Text(), Now());
        Broadcast(AUXK_PLAYNEW, 1);
        const int answer = m_pBridge->Play(node, index, start < 0 ? 0 : start);
        if (answer == 0) {
            NKDbgPrintfW(u"!!! [AuxModel] BridgePlay() : failed play new Target, node=[%s:0x%lx], index=[%d], "
                         u"title=[%s], at [%ld]\r\n",
                         name.Text(), address, index, m_strTitle.Text(), Now());
            return 0;
        }
        if (answer == 1)
            m_nState = AUXS_PLAYNEW;
    } else {
        NKDbgPrintfW(u"[AuxModel] BridgePlay() : play continue, at [%ld]\r\n", Now());
        const int answer = m_pBridge->Play(nullptr, -1, -1);
        if (answer == 0)
            return 0;
        if (answer == 1)
            m_nState = AUXS_CONTINUE;
    }
    if (start >= 1)
        SetPosition(start);
    else if (m_nPosition < 0)
        SetPosition(0);
    if (m_nPositionInterval > 0)
        ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    return 1;
}

int AuxModel::BridgePause()
{
    NKDbgPrintfW(u"[AuxModel] BridgePause() : pause, at [%ld]\r\n", Now());
    const int position = GetPlayPosition();
    m_nPosition = position;
    m_dwPositionTick = 0;
    Notify(AUXN_POSITION, position);
    const int answer = m_pBridge ? m_pBridge->Pause() : 0;
    if (answer == 0)
        return 0;
    if (answer == 1)
        m_nState = AUXS_PAUSING;
    if (m_nPositionInterval > 0)
        KillTimer(&m_nPositionInterval);
    return 1;
}

void AuxModel::SetPlayPosition(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    if (m_nState == AUXS_PLAYING || m_nState == AUXS_PAUSED || m_nState == AUXS_ENDED) {
        if (m_pBridge)
            m_pBridge->Seek(seconds);
        SetPosition(seconds);
    } else {
        m_nStartPosition = seconds;
    }
}

void AuxModel::SetPositionInterval(int ms)
{
    if (ms == m_nPositionInterval)
        return;
    m_nPositionInterval = ms;
    if (m_nState != AUXS_PLAYING)
        return;
    if (ms > 0)
        ArmTimer(&m_nPositionInterval, ms);
    else
        KillTimer(&m_nPositionInterval);
    Notify(AUXN_POSITION, GetPlayPosition());
}

int AuxModel::GetPlayState() const
{
    switch (m_nState) {
    case AUXS_IDLE:
    case AUXS_FAILED:
        return m_nResumeState == AUXS_PAUSED ? AUXS_PAUSED : AUXS_PLAYING;
    case AUXS_CONTINUE:
        return m_requests.GetDeferredRequest() == AUXR_PAUSE ? AUXS_PAUSED : AUXS_PLAYING;
    case AUXS_PLAYING:
        return AUXS_PLAYING;
    case AUXS_PAUSING:
        return m_requests.GetDeferredRequest() == AUXR_PLAY ? AUXS_PLAYING : AUXS_PAUSED;
    case AUXS_PAUSED:
        return AUXS_PAUSED;
    default:
        return 0;
    }
}

int AuxModel::GetPlayPosition() const
{
    if (m_nState == AUXS_FAILED)
        return -1;
    const BOOL shown = m_nState == AUXS_CONTINUE || m_nState == AUXS_PLAYING || m_nState == AUXS_PAUSING
        || m_nState == AUXS_PAUSED || m_nState == AUXS_ENDED;
    if (!shown)
        return m_nStartPosition;
    int position = m_nPosition;
    if ((m_dwOptions & AUXO_INTERPOLATE) && m_nState == AUXS_PLAYING && position >= 0 && m_dwPositionTick != 0) {
        position += static_cast<int>((GetTickCount() - m_dwPositionTick) / 1000);
        if (m_nLength > 0 && position > m_nLength)
            position = m_nLength;
    }
    return position;
}

int AuxModel::AutoStart(BOOL wait)
{
    if (m_nState >= AUXS_PLAYNEW)
        return 1;
    if (wait) {
        if (m_nAutoStartDelay < 0)
            return 0;
        if (m_browse.IsScanning()) {
            if (m_nAutoStartDelay == 0)
                return 0;
            if (m_nAutoStartDelay > 1 && GetTickCount() - m_browse.ScanStart() < static_cast<DWORD>(m_nAutoStartDelay))
                return 0;
        }
    }
    const BOOL first = (m_dwOptions & AUXO_RESUMEAUTOSTART) ? m_bFirstPlay : TRUE;
    m_browse.TargetFirstList();
    if (!first) {
        if (m_nResumeState == AUXS_PAUSED) {
            m_nState = AUXS_PAUSED;
            return 1;
        }
        if (!PlayTarget(nullptr, -1))
            return 0;
        m_nState = AUXS_PLAYING;
        return 1;
    }
    if (m_browse.GetTargetNode() && m_browse.GetTargetIndex() >= 0)
        return PlayTarget(m_browse.GetTargetNode(), m_browse.GetTargetIndex());
    return 0;
}

// ---------------------------------------------------------------------------
// Access

int AuxModel::GetBridgeStatus(int code, LPARAM argument)
{
    return m_pBridge ? m_pBridge->GetInfo(code, argument, 0) : 0;
}

int AuxModel::BridgeCapture(LPCWSTR file, int extraWaitMs)
{
    return m_pBridge ? m_pBridge->Capture(file, extraWaitMs) : 0;
}

void AuxModel::Reset()
{
    m_bFirstPlay = TRUE;
    m_connection.CancelOpen();
    m_browse.Forget();
    m_requests.DropOptions();
    BridgeStop();
    m_connection.Drop();
    if (m_pBridge)
        m_pBridge->Cleanup(0, 0);
    m_requests.Forget();
    m_nTrackTotal = -1;
    m_nTrackNumber = -1;
    m_nResumeState = 0;
    m_browse.DropRoot();
    m_browse.TakeRoot();
}

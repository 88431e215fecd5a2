// The device-source model: construction, the kernel's entries, the timers
// and the source's resources. The bridge's reports are in
// AuxModelReports.cpp; the browse tree, the requests, the connection, the
// playback and the video window in their own classes.
#include "Source/models/AuxModel.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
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
    // The tick count as a long, for the debug print of a scan time-out.
    return static_cast<long>(GetTickCount());
}

} // namespace

AuxModel::AuxModel(int modelId, IxDeviceBridge* bridge, int device, IxBrowseTree* tree)
    : IxSourceModel(modelId), m_pBridge(bridge), m_nDevice(device), m_connection(*this), m_playback(*this),
      m_browse(*this, tree), m_requests(*this), m_video(*this)
{
    // The members are built first, so the bridge is already set when TakeRoot reads it.
    m_pDeviceControl = this;
    m_browse.TakeRoot();
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kAuxListen, this);
}

AuxModel::~AuxModel()
{
    if (IxKernel* kernel = IxGetKernel()) {
        // Timers and the listener are removed only while a kernel exists.
        IxKillTimer(this, 0);
        kernel->RemoveListener(kAuxListen, this);
    }
    m_connection.Drop();
    // The bridge is cleaned up and deleted before DropRoot, which deletes the root through the
    // tree, not through the bridge.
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
    // The sender is a weak handle to a worker thread; only a handle that resolves to this model's
    // bridge counts as its own.
    return IxWeakRef<IxWorkerThread>::Adopt(sender).Get() == m_pBridge;
}

void AuxModel::PostDeviceAction(int kind, int code) const
{
    // A device number of 0 means no device, so nothing is posted.
    if (m_nDevice == 0)
        return;
    if (IxKernel* kernel = IxGetKernel())
        kernel->PostAction(code, kind, m_nDevice);
}

void AuxModel::Broadcast(int kind, LPARAM value)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(m_nModelId, kind, value);
}

void AuxModel::ArmTimer(int* interval, int ms)
{
    // Each interval field's address gives a distinct timer id, so one model can run several
    // timers.
    IxSetTimer(this, IxTimerId(interval), ms);
}

void AuxModel::KillTimer(const int* interval)
{
    IxKillTimer(this, IxTimerId(interval));
}

// ---------------------------------------------------------------------------
// The kernel's entries

LRESULT AuxModel::MessageIsInvoked(int message, LPARAM parameter)
{
    // Only timer messages are handled here; any other message goes to the base.
    if (message != IXEV_TIMER)
        return IxModel::MessageIsInvoked(message, parameter);
    const auto id = static_cast<UINT_PTR>(parameter);
    // The scan timer is checked first, then the playback, the connection and the video each get a
    // chance; a timer none of them claims goes to the base, and every handled one returns 1.
    if (m_browse.IsScanTimer(id)) {
        NKDbgPrintfW(u"[AuxModel] IsTimerForResScan() : failed to refresh Target by time out, at [%ld]\r\n", Now());
        m_playback.RefreshFailed();
    } else if (!m_playback.OnTimer(id) && !m_connection.OnTimer(id) && !m_video.OnTimer(id)) {
        return IxModel::MessageIsInvoked(message, parameter);
    }
    return 1;
}

int AuxModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case MLA_DEVICEREPORT:
        // A report from any other bridge is left unhandled and gives 0.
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
    // Ignores a model with no device, other devices and the AEV_DEFAULT kind; of the remaining
    // kinds only attach, detach and abort act.
    if (m_nDevice == 0 || device != m_nDevice || kind == AEV_DEFAULT)
        return;
    if (kind == AEV_ATTACH) {
        Notify(AUXN_CONNECTION, AUXC_ATTACHED);
        if (m_dwOptions & AUXO_CONNECTONATTACH)
            m_connection.DeviceAttached();
        return;
    }
    if (kind != AEV_DETACH && kind != AEV_ABORT)
        return;
    m_connection.Detached();
    // The last status is saved with the resume state before Reset forgets the playback; the detach
    // is announced only after the reset.
    SaveLastStatus(AUXSAVE_DETACHED, m_playback.KeepResumeState());
    Reset();
    m_connection.Drop();
    Notify(AUXN_CONNECTION, AUXC_DETACHED);
}

DWORD AuxModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    // Read before the base call, so the setup below runs only on the first resource taken when
    // none was held: taking main audio from nothing loads the last status, while taking video
    // afterwards in another zone skips it.
    const BOOL hadAny = (m_dwStatus & AUXB_ANYRESOURCE) != 0;
    DWORD given = 0;
    const DWORD result = IxModel::TakeSource(&given, flags, zone);
    if (granted)
        *granted = given;
    const BOOL mainZone = zone == ZONE_MAIN || zone == ZONE_DEFAULT;
    // The video window is handed again only in the main or default zone when video is granted, and
    // the flag is cleared so this happens once.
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
    // While any resource is still held, nothing else changes; only the last release saves the
    // status, suspends the scan, drops options and stops the bridge.
    if (m_dwStatus & AUXB_ANYRESOURCE)
        return result;
    SaveLastStatus(AUXSAVE_RELEASED, m_playback.KeepResumeState());
    if (m_dwOptions & AUXO_OPENONTAKE)
        m_connection.CancelOpen();
    m_browse.Suspend();
    m_requests.DropOptions();
    m_playback.BridgeStop();
    if (m_pBridge)
        m_pBridge->Activate(FALSE);
    m_video.Released();
    return result;
}

int AuxModel::SetVolume(int level)
{
    // Volume goes to the bridge only in states at or after AUXS_PLAYING.
    if (GetState() < AUXS_PLAYING || !m_pBridge)
        return 0;
    return m_pBridge->SetLevel(level);
}

// ---------------------------------------------------------------------------
// Hooks

void AuxModel::Cleanup(LPARAM, LPARAM) {}

int AuxModel::QueryTargetInfo(int code, XxTargetInfo* info)
{
    // The target information needs both a tree and a bridge; otherwise 0.
    return m_browse.GetTree() && m_pBridge ? m_pBridge->GetTargetInfo(code, info) : 0;
}

void AuxModel::LoadLastStatus() {}

void AuxModel::SaveLastStatus(int, int) {}

// ---------------------------------------------------------------------------
// Playing

int AuxModel::SelectTarget(CDataNode* list, int index, BOOL play)
{
    // While option requests are pending, the play is deferred and 0 returned.
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PLAY);
        return 0;
    }
    const devices::IxBrowseTree* tree = m_browse.GetTree();
    // A bad list or index gives 1 without touching the target: index 5 in a list of 5 entries is
    // refused.
    if (!list || !tree || index < 0 || index >= tree->EntryCount(list))
        return 1;
    m_browse.SetTarget(list, index);
    return play ? m_playback.PlayTarget(list, index) : 1;
}

int AuxModel::PlayCurrent()
{
    if (!m_pBridge)
        return 0;
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PLAY);
        return 0;
    }
    return m_playback.PlayTarget(nullptr, -1);
}

int AuxModel::StartPlayback()
{
    // A browse model starts on its own through auto-start; without a root the current target is
    // played.
    return m_browse.GetRoot() ? m_playback.AutoStart(TRUE) : m_playback.PlayTarget(nullptr, -1);
}

int AuxModel::RequestPause()
{
    if (!m_pBridge)
        return 0;
    if (m_requests.OptionsPending()) {
        m_requests.Defer(AUXR_PAUSE);
        return 0;
    }
    return m_playback.Pause();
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
    m_connection.CancelOpen();
    m_browse.Forget();
    m_requests.DropOptions();
    m_playback.BridgeStop();
    m_connection.Drop();
    if (m_pBridge)
        m_pBridge->Cleanup(0, 0);
    m_requests.Forget();
    m_playback.Forget();
    // DropRoot comes before TakeRoot so the old root is deleted through the tree and the tree
    // number moves on with the new root.
    m_browse.DropRoot();
    m_browse.TakeRoot();
}

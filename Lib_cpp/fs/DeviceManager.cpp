/*
 * Keeps a table of numbered devices and aliases and drives each device through a state machine:
 * presence notices make it present, TryMount mounts it at once or starts a poll timer, detach and
 * failure notices start delay timers, and OnTimerStep finishes those steps when the timers fire.
 * Each transition is reported as a global device action whose value is the device number or the
 * number of the alias bound to it. ActionIsInvoked is the entry point for kernel actions and
 * OnEvent for kernel timers. Aliases bind on attach, in BindAlias, to one member of a ten-number
 * family whose path starts with the alias prefix. Subclass probes and hooks run in the middle of
 * transitions, so the methods look entries up again after calling them.
 */
#include "Lib_cpp/fs/DeviceManager.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "platform/base/Text.h"

#include <new>

namespace {

// The process-wide manager returned by IxGetDeviceManager; only the first manager constructed
// takes it, and only that manager's destructor clears it.
IxDeviceManager* g_pManager = nullptr;
// Set while SetMounted mounts the other waiting devices of an alias's family,
// so that those mounts do not start the same walk again.
bool g_bMountingFamily = false;

// The actions the manager listens to.
const DWORD kListenFilter[] = {
    IxActionWord(IXA_FILENOTICE, 0),  IxActionWord(IXA_DEVICENOTICE, 0),   IxActionWord(IXA_ALIASNOTICE, 0),
    IxActionWord(IXA_FORCENOTICE, 0), IxActionWord(IXA_PLATFORMNOTICE, 0), 0,
};

// Rounds down to the multiple of ten that names the family, e.g. 12 gives 10 and 75 gives 70.
int FamilyBase(int number)
{
    return number / 10 * 10;
}

// Kind goes in the high bits and the low 16 bits of the device number in the low bits, e.g. kind 8
// with device 11 gives 0x8000B; OnTimerStep splits the id the same way, so the number must fit in
// 16 bits to find its entry again.
UINT_PTR TimerId(int kind, int number)
{
    return (static_cast<UINT_PTR>(kind) << 16) | (static_cast<UINT_PTR>(number) & 0xFFFF);
}

// The timer kind that belongs to a state; 0 for states without a timer.
int TimerKindOf(int state)
{
    // Each timed state has exactly one timer kind, so CancelTimer can stop a device's timer
    // knowing only its state.
    switch (state) {
    case IXDS_POLLING:
        return IXDT_POLL;
    case IXDS_DETACHING:
        return IXDT_DETACH;
    case IXDS_FAILED:
        return IXDT_FAILURE;
    default:
        return 0;
    }
}

} // namespace

IxDeviceManager* IxGetDeviceManager()
{
    return g_pManager;
}

IxDeviceManager::IxDeviceManager(BOOL globalNotice) : m_bGlobalNotice(globalNotice)
{
    // A second manager made while the first lives does not replace it.
    if (!g_pManager)
        g_pManager = this;
}

IxDeviceManager::~IxDeviceManager()
{
    // Stopping first deletes the watcher, removes the listener and kills the timers while the
    // kernel still knows this receiver.
    Stop();
    if (IxKernel* kernel = IxGetKernel())
        kernel->ForgetReceiver(this);
    // Only the manager that holds the global slot clears it.
    if (g_pManager == this)
        g_pManager = nullptr;
}

// ---------------------------------------------------------------------------
// Set-up

IxDeviceEntry* IxDeviceManager::AddDevice(int number, LPCWSTR path, int pollInterval, int pollCount, int detachDelay,
                                          int failureWait)
{
    IxDeviceEntry entry;
    entry.nNumber = number;
    // A null or empty path leaves both path and display name empty, which IsFolderPresent and
    // ProcessFileNotices treat as no file-system root.
    if (path && *path) {
        if (!entry.strPath.Assign(path))
            return nullptr;
        // The display name starts as the path; SetDisplayName can replace it later.
        entry.strDisplayName = entry.strPath;
    }
    entry.nPollInterval = pollInterval;
    entry.nPollCount = pollCount;
    entry.nDetachDelay = detachDelay;
    entry.nFailureWait = failureWait;
    // No check for a duplicate number is made; FindDevice returns the earliest entry with a given
    // number.
    if (!m_devices.Add(entry))
        return nullptr;
    return &m_devices[m_devices.Count() - 1];
}

IxDeviceAlias* IxDeviceManager::AddAlias(int number, LPCWSTR name, LPCWSTR prefix, DWORD flags)
{
    IxDeviceAlias alias;
    alias.nNumber = number;
    alias.dwFlags = flags;
    // A failure to assign either string returns null before the table is touched.
    if (!alias.strName.Assign(name) || !alias.strPrefix.Assign(prefix))
        return nullptr;
    if (!m_aliases.Add(alias))
        return nullptr;
    return &m_aliases[m_aliases.Count() - 1];
}

BOOL IxDeviceManager::SetDisplayName(int device, LPCWSTR text)
{
    IxDeviceEntry* entry = FindDevice(device);
    return entry ? entry->strDisplayName.Assign(text) : FALSE;
}

BOOL IxDeviceManager::Start(BOOL probeAll, LPCWSTR watchPath)
{
    // Probing comes before listening; StartDevice sets the state directly, so devices already
    // present report a mount through SetMounted but no attach.
    if (probeAll) {
        for (int i = 0; i < m_devices.Count(); ++i)
            StartDevice(m_devices[i]);
    }
    IxKernel* kernel = IxGetKernel();
    // m_bListening records a successful registration, so repeated Start calls do not register the
    // listener twice.
    if (!m_bListening && kernel)
        m_bListening = kernel->AddListener(kListenFilter, this);
    // WatchPath's own result does not affect Start's return value.
    if (watchPath)
        WatchPath(watchPath);
    return m_bListening;
}

void IxDeviceManager::Stop()
{
    // With the pointer null, ProcessFileNotices does nothing afterwards.
    if (m_pWatcher) {
        delete m_pWatcher;
        m_pWatcher = nullptr;
    }
    if (IxKernel* kernel = IxGetKernel()) {
        if (m_bListening)
            kernel->RemoveListener(kListenFilter, this);
        IxKillTimer(this, 0);
    }
    // Cleared even without a kernel, so a later Start tries to register again.
    m_bListening = FALSE;
}

// ---------------------------------------------------------------------------
// Queries

IxDeviceEntry* IxDeviceManager::FindDevice(int number) const
{
    // Linear scan in table order; the first entry with the number wins.
    for (int i = 0; i < m_devices.Count(); ++i) {
        if (m_devices[i].nNumber == number)
            return const_cast<IxDeviceEntry*>(&m_devices[i]);
    }
    return nullptr;
}

IxDeviceAlias* IxDeviceManager::FindAlias(int number) const
{
    for (int i = 0; i < m_aliases.Count(); ++i) {
        if (m_aliases[i].nNumber == number)
            return const_cast<IxDeviceAlias*>(&m_aliases[i]);
    }
    return nullptr;
}

IxDeviceAlias* IxDeviceManager::FindAliasBoundTo(int device) const
{
    // nBound uses 0 for unbound, so device 0 must not match every unbound alias.
    if (device == 0)
        return nullptr;
    for (int i = 0; i < m_aliases.Count(); ++i) {
        if (m_aliases[i].nBound == device)
            return const_cast<IxDeviceAlias*>(&m_aliases[i]);
    }
    return nullptr;
}

int IxDeviceManager::GetState(int device) const
{
    const IxDeviceEntry* entry = FindDevice(device);
    if (!entry)
        return IXDEV_UNKNOWN;
    // Detaching, failed, present and polling all fold into present: e.g. a device waiting out its
    // detach delay answers 2.
    switch (entry->nState) {
    case IXDS_REGISTERED:
    case IXDS_ABSENT:
        return IXDEV_ABSENT;
    case IXDS_MOUNTED:
        return IXDEV_MOUNTED;
    default:
        return IXDEV_PRESENT;
    }
}

int IxDeviceManager::GetAliasState(int number) const
{
    // An unbound alias answers 0 rather than the state of a device that shares its number.
    if (const IxDeviceAlias* alias = FindAlias(number))
        return alias->nBound ? GetState(alias->nBound) : 0;
    return GetState(number);
}

int IxDeviceManager::GetAliasTarget(int alias) const
{
    const IxDeviceAlias* entry = FindAlias(alias);
    return entry ? entry->nBound : 0;
}

// Used for every report, so events name the alias whenever one is bound.
int IxDeviceManager::ResolveAlias(int device) const
{
    const IxDeviceAlias* alias = FindAliasBoundTo(device);
    return alias ? alias->nNumber : device;
}

BOOL IxDeviceManager::GetPath(int number, IxString& path) const
{
    // An unbound alias maps to 0, which the next line turns into a failure without searching.
    if (const IxDeviceAlias* alias = FindAlias(number))
        number = alias->nBound;
    const IxDeviceEntry* entry = number ? FindDevice(number) : nullptr;
    if (!entry)
        return FALSE;
    path = entry->strPath;
    return TRUE;
}

int IxDeviceManager::GetDisplayName(const WCHAR* text, int length, IxString& out) const
{
    // A null text or negative length yields 0 with out unchanged.
    if (!text || length < 0)
        return 0;
    for (int i = 0; i < m_devices.Count(); ++i) {
        const IxDeviceEntry& entry = m_devices[i];
        // The path length must equal length, so with path \S1 and text \S1\Maps, length 3 matches
        // and length 8 does not.
        if ((entry.strPath.Length() != length || !IxStartsWithNoCase(entry.strPath.Text(), text, length)))
            continue;
        out = entry.strDisplayName;
        if (const IxDeviceAlias* alias = FindAliasBoundTo(entry.nNumber)) {
            out = alias->strName;
            return alias->nNumber;
        }
        // A match without a bound alias writes the display name but returns 0, the same number as
        // no match.
        return 0;
    }
    return 0;
}

int IxDeviceManager::FindMountedInFamily(int base) const
{
    for (int i = 0; i < m_devices.Count(); ++i) {
        const IxDeviceEntry& entry = m_devices[i];
        // Devices carrying alias flags in dwReserved are skipped.
        if (entry.nNumber >= base && entry.nNumber <= base + 9 && !entry.dwReserved && entry.nState == IXDS_MOUNTED)
            return entry.nNumber;
    }
    return 0;
}

BOOL IxDeviceManager::CollectFamily(int base, IxArray<int>* out, BOOL includeReserved) const
{
    // A null output counts as success without scanning.
    if (!out)
        return TRUE;
    for (int i = 0; i < m_devices.Count(); ++i) {
        const IxDeviceEntry& entry = m_devices[i];
        if (entry.nNumber < base || entry.nNumber > base + 9)
            continue;
        // States below 2 are registered and absent; every other state, detaching and failed
        // included, is listed.
        if ((entry.dwReserved && !includeReserved) || entry.nState < 2)
            continue;
        // Mounted devices go in positive, others negated, e.g. mounted 11 and polling 12 give 11
        // and -12.
        if (!out->Add(entry.nState == IXDS_MOUNTED ? entry.nNumber : -entry.nNumber))
            return FALSE;
    }
    return TRUE;
}

BOOL IxDeviceManager::IsFolderPresent(int index) const
{
    // The index is relative to the storage family, e.g. index 2 looks up device 12.
    const IxDeviceEntry* entry = FindDevice(IXDF_STORAGE + index);
    return entry && !entry->strPath.IsEmpty() && IxFolderExists(entry->strPath.Text());
}

// ---------------------------------------------------------------------------
// Probes and hooks

int IxDeviceManager::PreferredTarget(int)
{
    // Returning 0 lets BindAlias choose by state and folder presence.
    return 0;
}

void IxDeviceManager::OnVolumeNotice(int device, BOOL arrived)
{
    // Goes through the global action queue and comes back to ActionIsInvoked as a device notice,
    // since the listen filter includes that action.
    PushGlobalAction(IXA_DEVICENOTICE, arrived ? AEV_ATTACH : AEV_DETACH, device);
}

BOOL IxDeviceManager::ProbeFamily60(int index)
{
    // By default a family 60 device is present when its readiness probe answers for poll count 0.
    return ProbeFamily60Ready(index, 0);
}

BOOL IxDeviceManager::ProbeStorage(int index)
{
    return ProbeStorageReady(index, 0);
}

BOOL IxDeviceManager::ProbePresence(int number)
{
    // The index is the offset within the family, e.g. number 12 gives ProbeStorage index 2;
    // families without a case, such as DVD and Bluetooth, get the whole number.
    int index = number - FamilyBase(number);
    switch (FamilyBase(number)) {
    case IXDF_FAMILY60:
        return ProbeFamily60(index);
    case IXDF_IPOD:
        return ProbeIpod(index);
    case IXDF_FAMILY20:
        return ProbeFamily20(index);
    case IXDF_STORAGE:
        return ProbeStorage(index);
    case IXDF_CAMERA:
        return ProbeCamera(index);
    default:
        return ProbeOther(number);
    }
}

BOOL IxDeviceManager::ProbeReady(const IxDeviceEntry& entry)
{
    int number = entry.nNumber;
    // The entry's poll count is passed on so subclass probes can use it.
    int count = entry.nPollCount;
    int index = number - FamilyBase(number);
    switch (FamilyBase(number)) {
    case IXDF_FAMILY60:
        return ProbeFamily60Ready(index, count);
    case IXDF_IPOD:
        return ProbeIpodReady(index, count);
    case IXDF_FAMILY20:
        return ProbeFamily20Ready(index, count);
    case IXDF_STORAGE:
        return ProbeStorageReady(index, count);
    case IXDF_CAMERA:
        return ProbeCameraReady(index, count);
    default:
        return ProbeOtherReady(number, count);
    }
}

// ---------------------------------------------------------------------------
// Events and timers

void IxDeviceManager::Report(int kind, int number)
{
    // Each life-cycle report is one global device-event action with the change as kind and the
    // device or alias number as value.
    PushGlobalAction(IXA_DEVICEEVENT, kind, number);
}

void IxDeviceManager::StartTimer(const IxDeviceEntry& entry, int kind, int interval)
{
    // Since the id combines kind and number, each device has at most one timer of each kind.
    IxSetTimer(this, TimerId(kind, entry.nNumber), interval);
}

void IxDeviceManager::KillTimer(const IxDeviceEntry& entry, int kind)
{
    IxKillTimer(this, TimerId(kind, entry.nNumber));
}

void IxDeviceManager::CancelTimer(const IxDeviceEntry& entry)
{
    // States without a timer kind (registered, absent, present, mounted) kill nothing.
    if (int kind = TimerKindOf(entry.nState))
        KillTimer(entry, kind);
}

LRESULT IxDeviceManager::OnEvent(int code, LPARAM param)
{
    // Timer events carry the timer id in param; all other events are ignored and answer 0.
    if (code == IXEV_TIMER)
        OnTimerStep(static_cast<UINT_PTR>(param));
    return 0;
}

void IxDeviceManager::OnTimerStep(UINT_PTR id)
{
    int number = static_cast<int>(id & 0xFFFF);
    int kind = static_cast<int>((id >> 16) & 0xFFFF);
    IxDeviceEntry* entry = FindDevice(number);
    // Only the timer of the entry's current state acts; any other one is
    // stale and only goes.
    if (!entry || kind == 0 || TimerKindOf(entry->nState) != kind) {
        // The stale timer is killed here so it stops firing, e.g. a detach tick for a device that
        // has meanwhile become mounted again.
        IxKillTimer(this, id);
        return;
    }
    switch (kind) {
    case IXDT_POLL: {
        // The counter was reset to 0 when polling began, so the first tick makes it 1.
        ++entry->nPollCounter;
        if (entry->nPollCount < 0) {
            // Mounted a fixed number of intervals after becoming present.
            if (entry->nPollCounter >= -entry->nPollCount) {
                KillTimer(*entry, IXDT_POLL);
                SetMounted(*entry, TRUE);
            }
            return;
        }
        // For positive counts each tick probes; with count 5, a probe that still fails on the
        // fifth tick gives up.
        if (ProbeReady(*entry)) {
            KillTimer(*entry, IXDT_POLL);
            SetMounted(*entry, TRUE);
        } else if (entry->nPollCounter >= entry->nPollCount) {
            KillTimer(*entry, IXDT_POLL);
            // Resolved before SetAbsent unbinds the alias, so the abort report and the give-up
            // hook still name the alias.
            int reported = ResolveAlias(number);
            Report(AEV_ABORT, reported);
            SetAbsent(*entry, TRUE);
            OnMountGaveUp(reported);
        }
        return;
    }
    case IXDT_DETACH:
        // The delay ran out without the device coming back, so it becomes absent and the detach is
        // reported.
        KillTimer(*entry, IXDT_DETACH);
        SetAbsent(*entry, TRUE);
        return;
    case IXDT_FAILURE:
        KillTimer(*entry, IXDT_FAILURE);
        // A device that has gone during the failure wait becomes absent; one still there goes back
        // through TryMount.
        if (!ProbePresence(number)) {
            SetAbsent(*entry, TRUE);
            return;
        }
        // Still there: try the mount again from the present state, so that
        // the device does not stay in the failure state for ever.
        entry->nState = IXDS_PRESENT;
        TryMount(number);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Listener entry

int IxDeviceManager::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // For every handled action the value is a device or alias number.
    int number = static_cast<int>(param);
    switch (code) {
    case IXA_PLATFORMNOTICE:
        // Platform notices are acknowledged even when the manager ignores them.
        if (m_bGlobalNotice) {
            if (kind == AEV_ATTACH)
                RescanAttach();
            else if (kind == AEV_DETACH)
                RescanDetach();
        }
        return 1;
    case IXA_DEVICENOTICE:
        OnDeviceNotice(number, kind, TRUE);
        return 1;
    case IXA_ALIASNOTICE:
        if (kind == AEV_ATTACH) {
            // Attaching through an alias binds it first; an already bound alias yields device 0,
            // which OnDeviceNotice ignores.
            BindResult bound = BindAlias(number);
            OnDeviceNotice(bound.nDevice, kind, bound.bMount);
        } else if (const IxDeviceAlias* alias = FindAlias(number)) {
            OnDeviceNotice(alias->nBound, kind, TRUE);
        }
        return 1;
    case IXA_FORCENOTICE:
        // Default kind forces mounted and attach forces present without mounting; any other kind
        // takes the normal notice path.
        if (kind == AEV_DEFAULT)
            ForceMounted(number);
        else if (kind == AEV_ATTACH)
            ForcePresent(number);
        else
            OnDeviceNotice(number, kind, TRUE);
        return 1;
    case IXA_FILENOTICE:
        // The file action only signals that the watcher has something; the notices themselves are
        // taken from the watcher.
        ProcessFileNotices();
        return 1;
    default:
        return 0;
    }
}

void IxDeviceManager::OnDeviceNotice(int device, int kind, BOOL mount)
{
    // 0 stands for no device, e.g. an unbound alias or an alias bound already.
    if (device == 0)
        return;
    switch (kind) {
    case AEV_DEFAULT:
        OnReady(device);
        break;
    case AEV_FAILED:
        OnFailed(device);
        break;
    case AEV_ATTACH:
        // A mount follows only when the state actually changed and the caller allows it; BindAlias
        // forbids it while another matching family member is present or polling.
        if (OnPresentNotice(device, TRUE) && mount)
            TryMount(device);
        break;
    case AEV_DETACH:
        BeginDetach(device, TRUE);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Life cycle

BOOL IxDeviceManager::OnPresentNotice(int device, BOOL notify)
{
    IxDeviceEntry* entry = FindDevice(device);
    if (!entry)
        return FALSE;
    switch (entry->nState) {
    case IXDS_REGISTERED:
    case IXDS_ABSENT:
        entry->nState = IXDS_PRESENT;
        // Only the step out of registered or absent reports an attach.
        if (notify)
            Report(AEV_ATTACH, ResolveAlias(device));
        return TRUE;
    case IXDS_DETACHING:
    case IXDS_FAILED:
        // A device returning during its detach delay or failure wait goes straight back to mounted
        // with a begin report, not an attach; CancelTimer reads the state, so it must run before
        // the state changes.
        CancelTimer(*entry);
        entry->nState = IXDS_MOUNTED;
        Report(AEV_BEGIN, ResolveAlias(device));
        return TRUE;
    default:
        // Present, polling and mounted devices stay as they are and answer FALSE, so no second
        // mount begins.
        return FALSE;
    }
}

BOOL IxDeviceManager::TryMount(int device)
{
    IxDeviceEntry* entry = FindDevice(device);
    // States below 5 (registered, absent, detaching, failed) refuse; polling and mounted answer
    // TRUE without doing anything.
    if (!entry || entry->nState < 5)
        return FALSE;
    if (entry->nState != IXDS_PRESENT)
        return TRUE;
    OnPresent(ResolveAlias(device));
    // The hook may have changed the table's view of the device; go on only
    // from the present state.
    entry = FindDevice(device);
    if (!entry || entry->nState != IXDS_PRESENT)
        return TRUE;
    if (entry->nPollCount == 0) {
        SetMounted(*entry, TRUE);
        return TRUE;
    }
    // With a non-zero poll count and no interval, the device stays present and unmounted.
    if (entry->nPollInterval <= 0)
        return TRUE;
    // Only positive counts probe at once; a negative count always starts the timer.
    if (entry->nPollCount > 0 && ProbeReady(*entry)) {
        SetMounted(*entry, TRUE);
        return TRUE;
    }
    // The state is set before the timer starts so the first tick matches TimerKindOf.
    entry->nState = IXDS_POLLING;
    entry->nPollCounter = 0;
    StartTimer(*entry, IXDT_POLL, entry->nPollInterval);
    return TRUE;
}

void IxDeviceManager::SetMounted(IxDeviceEntry& entry, BOOL notify)
{
    // The state is set before reporting and before the family walk, so TryMount calls during the
    // walk see this device as mounted.
    entry.nState = IXDS_MOUNTED;
    int number = entry.nNumber;
    IxDeviceAlias* alias = FindAliasBoundTo(number);
    if (!alias) {
        if (notify)
            Report(AEV_DEFAULT, number);
        return;
    }
    if (notify)
        Report(AEV_DEFAULT, alias->nNumber);
    // A mount reached from inside the walk reports but starts no nested walk.
    if (g_bMountingFamily)
        return;
    // The alias has its device: the other waiting devices of the family that
    // its binding held back may mount now.
    IxString prefix = alias->strPrefix;
    g_bMountingFamily = true;
    int base = FamilyBase(number);
    // Only present devices whose path starts with the prefix are tried, in number order, e.g. 10
    // to 19 for base 10.
    for (int n = base; n <= base + 9; ++n) {
        IxDeviceEntry* other = FindDevice(n);
        if (!other || other->nState != IXDS_PRESENT
            || !IxStartsWithNoCase(other->strPath.Text(), prefix.Text(), prefix.Length()))
            continue;
        TryMount(n);
        other = FindDevice(n);
        // The walk stops at the first device that begins polling, leaving the rest present.
        if (other && other->nState == IXDS_POLLING)
            break;
    }
    g_bMountingFamily = false;
}

void IxDeviceManager::SetAbsent(IxDeviceEntry& entry, BOOL notify)
{
    // Clearing dwReserved means FindMountedInFamily and CollectFamily no longer treat the device
    // as reserved.
    entry.nState = IXDS_ABSENT;
    entry.dwReserved = 0;
    int number = entry.nNumber;
    if (IxDeviceAlias* alias = FindAliasBoundTo(number)) {
        int aliasNumber = alias->nNumber;
        // The hook runs before the alias is unbound, and the alias is looked up again afterwards
        // because the hook may change the table.
        OnAbsent(aliasNumber);
        alias = FindAlias(aliasNumber);
        // Unbinds only if still bound to this device, so a binding changed by the hook is kept.
        if (alias && alias->nBound == number)
            alias->nBound = 0;
        if (notify)
            Report(AEV_DETACH, aliasNumber);
        return;
    }
    OnAbsent(number);
    if (notify)
        Report(AEV_DETACH, number);
}

void IxDeviceManager::BeginDetach(int device, BOOL notify)
{
    IxDeviceEntry* entry = FindDevice(device);
    // Registered and absent devices have nothing to detach.
    if (!entry || entry->nState < IXDS_DETACHING)
        return;
    // A detach already under way goes on as it is: a repeated notice neither
    // restarts the delay nor reports again.
    if (entry->nState == IXDS_DETACHING)
        return;
    // Stops a poll or failure-wait timer before the state changes.
    CancelTimer(*entry);
    if (entry->nDetachDelay > 0) {
        entry->nState = IXDS_DETACHING;
        // With a delay the detach is announced with a complete report now and a detach report when
        // the delay ends.
        Report(AEV_COMPLETE, ResolveAlias(device));
        StartTimer(*entry, IXDT_DETACH, entry->nDetachDelay);
        return;
    }
    SetAbsent(*entry, notify);
}

void IxDeviceManager::OnFailed(int device)
{
    IxDeviceEntry* entry = FindDevice(device);
    // Only present, polling or mounted devices can fail.
    if (!entry || entry->nState < IXDS_PRESENT)
        return;
    CancelTimer(*entry);
    // With a wait, OnTimerStep later probes presence and either retries the mount or makes the
    // device absent.
    if (entry->nFailureWait > 0) {
        entry->nState = IXDS_FAILED;
        StartTimer(*entry, IXDT_FAILURE, entry->nFailureWait);
        return;
    }
    SetAbsent(*entry, TRUE);
}

void IxDeviceManager::OnReady(int device)
{
    IxDeviceEntry* entry = FindDevice(device);
    // A ready notice only ends mount polling; in every other state it is ignored.
    if (!entry || entry->nState != IXDS_POLLING)
        return;
    CancelTimer(*entry);
    SetMounted(*entry, TRUE);
}

void IxDeviceManager::ForcePresent(int device)
{
    IxDeviceEntry* entry = FindDevice(device);
    if (!entry)
        return;
    // Whatever timer the current state runs (poll, detach delay, failure
    // wait) would otherwise act on a device that is now present.
    CancelTimer(*entry);
    // Never mounts; from any other state, mounted included, the device becomes present and an
    // attach is reported.
    if (entry->nState == IXDS_PRESENT)
        return;
    entry->nState = IXDS_PRESENT;
    Report(AEV_ATTACH, ResolveAlias(device));
}

void IxDeviceManager::ForceMounted(int device)
{
    IxDeviceEntry* entry = FindDevice(device);
    if (!entry)
        return;
    CancelTimer(*entry);
    // From any state other than mounted, absent included, the device mounts directly.
    if (entry->nState == IXDS_MOUNTED)
        return;
    SetMounted(*entry, TRUE);
}

IxDeviceManager::BindResult IxDeviceManager::BindAlias(int number)
{
    IxDeviceAlias* alias = FindAlias(number);
    // A number with no alias passes through as a plain device with mounting allowed.
    if (!alias)
        return {number, TRUE};
    // A bound alias returns device 0 so a repeated attach does nothing.
    if (alias->nBound)
        return {0, TRUE};
    int preferred = PreferredTarget(number);
    // Looked up again because PreferredTarget is virtual and may change the alias table.
    alias = FindAlias(number);
    if (!alias)
        return {0, TRUE};

    BOOL mount = TRUE;
    int fallback = 0;
    int candidate = 0;
    int base = FamilyBase(number);
    // The scan stops at the first unregistered number, so with devices 10 and 12 registered only
    // 10 is examined.
    for (int n = base; n <= base + 9; ++n) {
        IxDeviceEntry* entry = FindDevice(n);
        if (!entry)
            break;
        if (!IxStartsWithNoCase(entry->strPath.Text(), alias->strPrefix.Text(), alias->strPrefix.Length()))
            continue;
        // Without a preferred target, absent or never-probed matching members are candidates; the
        // first becomes the fallback.
        if (!preferred && (entry->nState == IXDS_REGISTERED || entry->nState == IXDS_ABSENT)) {
            if (!fallback)
                fallback = n;
            // In the storage family a candidate whose folder already exists wins over the plain
            // fallback.
            if (base == IXDF_STORAGE && !candidate && !entry->strPath.IsEmpty()
                && IxFolderExists(entry->strPath.Text()))
                candidate = n;
        }
        // Any matching member already present or polling holds back this mount; SetMounted's
        // family walk can mount it later.
        if (entry->nState == IXDS_PRESENT || entry->nState == IXDS_POLLING)
            mount = FALSE;
    }

    // Choice order: preferred, existing folder, first absent member, then the alias number itself,
    // e.g. alias 10 with nothing found tries device 10.
    int chosen = preferred ? preferred : (candidate ? candidate : (fallback ? fallback : number));
    IxDeviceEntry* device = FindDevice(chosen);
    // Only a registered device is bound: an alias bound to nothing would
    // refuse every later attach.
    if (!device)
        return {number, mount};
    alias->nBound = chosen;
    // The alias flags mark the device as reserved until SetAbsent clears them.
    device->dwReserved = alias->dwFlags;
    return {chosen, mount};
}

void IxDeviceManager::StartDevice(IxDeviceEntry& entry)
{
    int number = entry.nNumber;
    // Only never-probed devices are probed; the rest keep their state.
    if (entry.nState == IXDS_REGISTERED)
        entry.nState = ProbePresence(number) ? IXDS_PRESENT : IXDS_ABSENT;
    // Looked up again since ProbePresence runs subclass probes.
    IxDeviceEntry* current = FindDevice(number);
    if (current && current->nState == IXDS_PRESENT)
        TryMount(number);
}

void IxDeviceManager::RescanAttach()
{
    for (int i = 0; i < m_devices.Count(); ++i) {
        int number = m_devices[i].nNumber;
        // Skips devices at state 5 or above (present, polling, mounted) and those whose probe
        // fails.
        if (m_devices[i].nState >= 5 || !ProbePresence(number))
            continue;
        // From absent this reports an attach; from detaching or failed it returns the device to
        // mounted.
        OnPresentNotice(number, TRUE);
        IxDeviceEntry* entry = FindDevice(number);
        if (entry && entry->nState == IXDS_PRESENT)
            TryMount(number);
    }
}

void IxDeviceManager::RescanDetach()
{
    for (int i = 0; i < m_devices.Count(); ++i) {
        int number = m_devices[i].nNumber;
        // Every present, polling or mounted device whose probe now fails begins to detach.
        if (m_devices[i].nState >= IXDS_PRESENT && !ProbePresence(number))
            BeginDetach(number, TRUE);
    }
}

// ---------------------------------------------------------------------------
// Folder watch

BOOL IxDeviceManager::WatchPath(LPCWSTR path)
{
    // The earlier watcher is deleted first, so a failed call leaves no watch at all.
    if (m_pWatcher) {
        delete m_pWatcher;
        m_pWatcher = nullptr;
    }
    auto* target = new (std::nothrow) IxNotifyTarget(IXA_FILENOTICE);
    if (!target) {
        IxRecordNoMemory();
        return FALSE;
    }
    auto* watcher = new (std::nothrow) IxFinalThread<IxFileWatcher>(target, IXWATCH_FOLDERS, FALSE, TRUE);
    target->Release(); // the watcher holds its own reference
    if (!watcher) {
        IxRecordNoMemory();
        return FALSE;
    }
    // A watcher that fails to start is deleted and m_pWatcher stays null.
    if (!watcher->Start(path)) {
        delete watcher;
        return FALSE;
    }
    m_pWatcher = watcher;
    return TRUE;
}

void IxDeviceManager::ProcessFileNotices()
{
    if (!m_pWatcher)
        return;
    // The devices are told from the notices taken out of the watcher: the
    // hook may do anything, stopping the watch included.
    struct Hit {
        int nDevice;
        BOOL bArrived;
    };
    IxArray<Hit> hits(8);
    const IxFileNoticeList notices = m_pWatcher->TakeNotices();
    for (int i = 0; i < notices.Count(); ++i) {
        const IxFileNotice& notice = notices[i];
        for (int d = 0; d < m_devices.Count(); ++d) {
            const IxDeviceEntry& entry = m_devices[d];
            // Paths compare whole, ignoring case; each notice matches at most one device, the
            // first in table order.
            if (!entry.strPath.IsEmpty() && lstrcmpiW(entry.strPath.Text(), notice.strPath.Text()) == 0) {
                // An appeared notice counts as arrived; every other kind counts as vanished.
                hits.Add(Hit{entry.nNumber, notice.nKind == IXFC_APPEARED});
                break;
            }
        }
    }
    // The hits are handed on only after the scan, so hooks run once the notices are already out of
    // the watcher.
    for (int i = 0; i < hits.Count(); ++i)
        OnVolumeNotice(hits[i].nDevice, hits[i].bArrived);
}

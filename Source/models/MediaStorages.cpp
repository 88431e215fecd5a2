// The storages of the media model and its media scan: the storage list of
// the model's device family, the choice of the storage to scan, the scan on
// a scan thread with the early start (the first files play while the scan
// goes on, the remembered file first, even before the scan reaches it), and
// storages that come and go, during playback too.
#include "Source/models/MediaStorages.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "platform/base/Debug.h"

#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <new>

namespace {

// Growth of the scan thread's found-file list.
constexpr int kScanResultGrowth = 100;
// Directory entries with these attributes (hidden, system) are skipped.
constexpr DWORD kScanSkippedAttributes = 6;
// The per-model poll runs at least this often.
constexpr int kScanPollFloorMs = 100;

// The path without its first folder ("\Storage Card\Music\a.mp3" gives
// "\Music\a.mp3").
LPCWSTR AfterFirstFolder(LPCWSTR path)
{
    // A leading backslash is skipped, then the scan runs to the next backslash. A path with a
    // single folder gives the empty tail at its end.
    int i = path[0] == u'\\' ? 1 : 0;
    while (path[i] && path[i] != u'\\')
        ++i;
    return path + i;
}

// The storage's root: the device's own path (its number may also name an
// alias, which the center's path lookup would follow instead).
IxString StoragePath(int device)
{
    IxString path;
    IxModelCenter* center = IxModelCenter::GetInstance();
    IxDeviceManager* manager = center ? center->Devices().GetDeviceManager() : nullptr;
    // The device manager's entry path is used first. The center's GetPath is the fallback when
    // there is no entry. With neither, the path stays empty.
    if (const IxDeviceEntry* entry = manager ? manager->FindDevice(device) : nullptr)
        path = entry->strPath;
    else if (center)
        center->Devices().GetPath(device, path);
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up and the storage list.

MediaStorages::~MediaStorages() = default;

void MediaStorages::SetStorageScan(int firstDevice, LPCWSTR root, int depth, int limit)
{
    // Any root gives MSM_ROOT and a null root gives MSM_NOROOT. The root text is stored only when
    // one is given.
    m_nStorageMode = root ? MSM_ROOT : MSM_NOROOT;
    if (root)
        m_strScanRoot.Assign(root);
    m_nFirstDevice = firstDevice;
    m_nScanDepth = depth;
    m_nScanLimit = limit;
    BuildStorageList();
}

void MediaStorages::BuildStorageList()
{
    m_storages.RemoveAll();
    IxModelCenter* center = IxModelCenter::GetInstance();
    // The family is asked for from its base: the first device rounded down to a multiple of
    // kStorageFamilySpan. With a span of 10, device 23 gives 20. The loop drops the devices below
    // the first one.
    IxArray<int> family(8);
    // The storages the device events would add are all here, the first
    // card's slot (reserved for the navigation program) too: a model made
    // after a card came sees it as if it had come now.
    if (!center
        || !center->Devices().CollectFamily(m_nFirstDevice - m_nFirstDevice % kStorageFamilySpan, &family, TRUE))
        return;
    for (int i = 0; i < family.Count(); ++i) {
        MediaStorage entry;
        entry.nDevice = std::abs(family[i]);
        if (entry.nDevice < m_nFirstDevice)
            continue;
        // A positive family entry is a present device, waiting for its scan. A negative one is
        // only known.
        entry.nState = family[i] > 0 ? MSS_PENDING : MSS_KNOWN;
        entry.strPath = StoragePath(entry.nDevice);
        m_storages.Add(entry);
    }
}

int MediaStorages::StorageIndex(int device) const
{
    for (int i = 0; i < m_storages.Count(); ++i) {
        if (m_storages[i].nDevice == device)
            return i;
    }
    return -1;
}

MediaStorage* MediaStorages::FindStorage(int device)
{
    const int i = StorageIndex(device);
    return i >= 0 ? &m_storages[i] : nullptr;
}

MediaStorage* MediaStorages::FindScanningStorage()
{
    for (int i = 0; i < m_storages.Count(); ++i) {
        if (m_storages[i].nState == MSS_SCANNING)
            return &m_storages[i];
    }
    return nullptr;
}

int MediaStorages::CountStorages(int state) const
{
    int count = 0;
    for (int i = 0; i < m_storages.Count(); ++i)
        count += m_storages[i].nState == state ? 1 : 0;
    return count;
}

BOOL MediaStorages::HasStorage(int device) const
{
    const int i = StorageIndex(device);
    // A storage that is only MSS_KNOWN does not count. Only states at or above MSS_PENDING do.
    return i >= 0 && m_storages[i].nState >= MSS_PENDING;
}

BOOL MediaStorages::IsTargetOnStorage(int device) const
{
    const int i = StorageIndex(device);
    // Only the first target is looked at. The root must be followed by a backslash, so a root of
    // "\Card" does not match "\Card2\a.mp3". Case is ignored.
    if (m_model.m_targets.m_arrTargets.Count() == 0 || i < 0 || m_storages[i].strPath.IsEmpty())
        return FALSE;
    const IxString& path = m_storages[i].strPath;
    LPCWSTR first = m_model.m_targets.m_arrTargets.TextAt(0);
    return IxStartsWithNoCase(first, path.Text(), path.Length()) && first[path.Length()] == u'\\';
}

int MediaStorages::GetTargetStorageId() const
{
    for (int i = 0; i < m_storages.Count(); ++i) {
        // This is the first storage, in list order, that holds the first target. 0 when there is
        // none.
        if (IsTargetOnStorage(m_storages[i].nDevice))
            return m_storages[i].nDevice;
    }
    return 0;
}

int MediaStorages::GetFirstMountedStorageId() const
{
    for (int i = 0; i < m_storages.Count(); ++i) {
        // This is the device whose state is MSS_SCANNING, or 0 when no storage is being scanned.
        if (m_storages[i].nState == MSS_SCANNING)
            return m_storages[i].nDevice;
    }
    return 0;
}

int MediaStorages::GetActiveStorageId() const
{
    const int target = GetTargetStorageId();
    return target ? target : GetFirstMountedStorageId();
}

int MediaStorages::ResetStorage(int device)
{
    // When the targets lie elsewhere, nothing is cleared and the storage that holds them (or 0) is
    // returned.
    if (!IsTargetOnStorage(device))
        return GetTargetStorageId();
    // The list and all three indices are cleared, and the storage goes back to pending for a fresh
    // scan. FindStorage cannot fail here, since IsTargetOnStorage found the entry.
    m_model.m_targets.m_arrTargets.RemoveAll();
    m_model.m_targets.m_nCurrent = m_model.m_targets.m_nPrev = m_model.m_targets.m_nNext = -1;
    FindStorage(device)->nState = MSS_PENDING;
    return device;
}

// ---------------------------------------------------------------------------
// The path shown before a target is chosen.

IxString MediaStorages::GetRememberedPath(const MediaStorage& storage) const
{
    IxString path;
    if (m_model.m_strRemembered.IsEmpty())
        return path;
    // The remembered path's first folder is replaced by the storage's root. A file remembered
    // under one mount path is thus looked for under this storage's path.
    LPCWSTR rest = AfterFirstFolder(m_model.m_strRemembered.Text());
    if (path.Assign(storage.strPath.Text()))
        path.Append(rest, lstrlenW(rest));
    return path;
}

IxString MediaStorages::GetDisplayTargetPath() const
{
    if (m_storages.Count() == 0)
        return IxString();
    IxString path = m_model.m_targets.GetCurrentTargetName();
    // The choices, in order: the current target; the remembered file under its storage's root, but
    // only when that storage is present and active; then the first target. With no storages the
    // path is empty.
    if (path.IsEmpty() && !m_model.m_strRemembered.IsEmpty() && HasStorage(m_nRememberedStorage)
        && GetActiveStorageId() == m_nRememberedStorage)
        path = GetRememberedPath(m_storages[StorageIndex(m_nRememberedStorage)]);
    if (path.IsEmpty())
        path = m_model.m_targets.m_arrTargets.At(0);
    return path;
}

int MediaStorages::GetDisplayTargetIndex() const
{
    const IxString path = GetDisplayTargetPath();
    // -1 when no path is shown, else FindTarget's answer.
    return path.IsEmpty() ? -1 : m_model.m_targets.FindTarget(path.Text());
}

IxString MediaStorages::GetCurrentFolderName() const
{
    const IxString path = GetDisplayTargetPath();
    int last = -1;
    for (int i = 0; i < path.Length(); ++i) {
        if (path.Text()[i] == u'\\')
            last = i;
    }
    IxString folder;
    // The folder is everything before the last backslash. A path whose only backslash is its first
    // character gives an empty folder.
    if (last > 0)
        folder.AssignChars(path.Text(), last);
    return folder;
}

// ---------------------------------------------------------------------------
// Choosing and scanning a storage.

void MediaStorages::ChooseStorage()
{
    // A pending storage that holds the remembered file moves to the list's end, so the backward
    // loop below picks it first.
    if (!m_model.m_strRemembered.IsEmpty() && m_nRememberedStorage != 0) {
        const int i = StorageIndex(m_nRememberedStorage);
        if (i >= 0 && m_storages[i].nState == MSS_PENDING) {
            const MediaStorage moved = m_storages[i];
            m_storages.RemoveAt(i);
            m_storages.Add(moved);
        }
    }
    // Only the last pending storage is tried, and only once. A pending entry with device 0 ends
    // the choice without a scan.
    for (int i = m_storages.Count() - 1; i >= 0; --i) {
        if (m_storages[i].nState != MSS_PENDING)
            continue;
        if (m_storages[i].nDevice != 0)
            ScanStorage(m_storages[i].nDevice);
        return;
    }
}

BOOL MediaStorages::CanStartScan() const
{
    // A scan needs a storage mode, no scan running and a held source. Modes at or below 0 scan
    // even with targets listed. Positive modes scan only into an empty list.
    return m_nStorageMode != MSM_NONE && (m_nStorageMode <= 0 || m_model.m_targets.m_arrTargets.Count() == 0)
        && m_nScanState != MSC_SCANNING && (m_model.m_dwStatus & MMSB_HOLDSANY) != 0;
}

BOOL MediaStorages::ScanStorage(int device)
{
    MediaStorage* entry = FindStorage(device);
    if (!entry || !CanStartScan())
        return FALSE;
    // The storage is marked scanning before SetAsideOrTakeBack, which swaps the remembered file
    // for this device before the scan reads it.
    entry->nState = MSS_SCANNING;
    m_nScanState = MSC_NONE;
    SetAsideOrTakeBack(device);
    const IxString path = entry->strPath;
    return StartMediaScan(path.Text(), m_nScanDepth, m_nScanLimit);
}

void MediaStorages::ForgetRemembered()
{
    m_model.m_strRemembered.Release();
    m_model.m_dwRememberedSize = m_model.m_dwRememberedTime = 0;
}

void MediaStorages::SetAsideOrTakeBack(int device)
{
    // When the storage coming back is the one whose file was set aside, that file, its resume
    // position and its pre-state replace the remembered ones, and the aside slot is emptied.
    if (!m_aside.strPath.IsEmpty() && m_aside.nStorage == device) {
        // Fresher than what the record keeps: the file and second it had
        // reached when it went out.
        m_model.m_strRemembered = m_aside.strPath;
        m_model.m_dwRememberedSize = m_aside.dwSize;
        m_model.m_dwRememberedTime = m_aside.dwTime;
        m_model.m_nResumePos = m_aside.nResumePos;
        m_model.m_nPreState = m_aside.nPreState;
        m_nRememberedStorage = device;
        m_aside = MediaAsideTarget();
        return;
    }
    // Otherwise, the remembered file is set aside only when its storage has left the list and is
    // not the one being scanned. It then waits there for that storage's return instead of being
    // dropped by the scan of another storage.
    if (m_model.m_strRemembered.IsEmpty() || m_nRememberedStorage == 0 || m_nRememberedStorage == device
        || StorageIndex(m_nRememberedStorage) >= 0)
        return;
    m_aside.strPath = m_model.m_strRemembered;
    m_aside.dwSize = m_model.m_dwRememberedSize;
    m_aside.dwTime = m_model.m_dwRememberedTime;
    m_aside.nResumePos = m_model.m_nResumePos;
    m_aside.nPreState = m_model.m_nPreState;
    m_aside.nStorage = m_nRememberedStorage;
}

void MediaStorages::RememberCurrent()
{
    m_model.m_strRemembered = m_model.m_targets.GetCurrentTargetName();
    const IxFileSizeTime sizeTime = IxGetFileSizeTime(m_model.m_strRemembered.Text());
    // When the size and time both read 0, the previous values are kept.
    if (sizeTime.dwSize != 0 || sizeTime.dwTime != 0) {
        m_model.m_dwRememberedSize = sizeTime.dwSize;
        m_model.m_dwRememberedTime = sizeTime.dwTime;
    }
    // The remembered storage changes only when the targets lie on a listed storage.
    if (const int storage = GetTargetStorageId())
        m_nRememberedStorage = storage;
    m_model.m_nResumePos = m_model.GetRawPosition();
    // Only a paused state is kept as the pre-state. Every other state is kept as 0.
    m_model.m_nPreState = m_model.GetPlayState() == MMS_PAUSED ? MMS_PAUSED : 0;
}

BOOL MediaStorages::StartMediaScan(LPCWSTR root, int depth, int limit)
{
    if (!root)
        return FALSE;
    const int rootLength = lstrlenW(root);
    // The remembered file counts only when it lies under the root followed by a backslash and
    // IxFileMatches accepts its stored size and time. Otherwise it is dropped, together with its
    // start, resume and pre-state values.
    const BOOL under = !m_model.m_strRemembered.IsEmpty()
        && IxStartsWithNoCase(m_model.m_strRemembered.Text(), root, rootLength)
        && m_model.m_strRemembered.Text()[rootLength] == u'\\';
    if (!under
        || !IxFileMatches(m_model.m_strRemembered.Text(), m_model.m_dwRememberedSize, m_model.m_dwRememberedTime)) {
        if (!m_model.m_strRemembered.IsEmpty()) {
            m_model.m_nStartPos = -1;
            m_model.m_nPreState = 0;
            m_model.m_nResumePos = 0;
            ForgetRemembered();
        }
    }
    m_strProvisional.Release();
    m_strSkipped.Release();
    // The start position is the resume position, which is 0 once the file has been forgotten.
    m_model.m_nStartPos = m_model.m_nResumePos;
    // The MMA_SCAN notify target is made once and reused by every later scan. Its reports come
    // back through ScanReport.
    if (!m_pStorageTarget) {
        m_pStorageTarget = IxMakeRef<IxNotifyTarget>(MMA_SCAN);
        if (!m_pStorageTarget) {
            IxRecordNoMemory();
            return FALSE;
        }
    }
    auto* scan
        = new (std::nothrow) IxFinalThread<IxScanThread>(kScanResultGrowth, m_pStorageTarget, kScanSkippedAttributes);
    if (!scan) {
        IxRecordNoMemory();
        return FALSE;
    }
    m_pStorageScan = scan;
    m_nScanState = MSC_SCANNING;
    m_model.Deliver(MME_SCANSTARTED, 0);
    NKDbgPrintfW(u"[MMediaModel] StartMediaScan() : root=[%s], remembered=[%s], pos=[%d], at [%ld]\r\n", root,
                 m_model.m_strRemembered.IsEmpty() ? u"" : m_model.m_strRemembered.Text(), m_model.m_nStartPos,
                 GetTickCount());
    // A scan that cannot start is ended with the cancel notice (EndScan with TRUE).
    if (!scan->Scan(root, m_model.GetFilter(), m_model.GetFilterCount(), depth, 0, limit)) {
        EndScan(TRUE, kScanEndWaitMs);
        return FALSE;
    }
    // The poll timer runs only with an interval of 2 or more, and never faster than
    // kScanPollFloorMs. An interval of 50 gives 100, and 250 stays 250.
    if (m_nScanPollInterval >= 2)
        IxSetTimer(&m_model, IxTimerId(&m_nScanPollInterval),
                   m_nScanPollInterval > kScanPollFloorMs ? m_nScanPollInterval : kScanPollFloorMs);
    // The watchdog is armed only while nothing is being prepared or played.
    if (m_nScanWatchdog > 0 && m_model.m_nState < MMS_PREPARING)
        IxSetTimer(&m_model, IxTimerId(&m_nScanWatchdog), m_nScanWatchdog);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The early start.

void MediaStorages::MergeScanResults(const IxStringArray& found)
{
    for (int i = 0; i < found.Count(); ++i) {
        // A found file that equals the provisional entry, ignoring case, replaces it at the list's
        // end, and the current index follows. Example: [x, P, y] with current 2 (y). Removing P
        // gives [x, y], appending gives [x, y, P], and current drops to 1, which is still y.
        if (!m_strProvisional.IsEmpty() && lstrcmpiW(found.TextAt(i), m_strProvisional.Text()) == 0) {
            // The provisional entry leaves its place at the end and the
            // found file takes the place the scan gives it.
            const int at = m_model.m_targets.FindTarget(m_strProvisional.Text());
            if (at >= 0)
                m_model.m_targets.m_arrTargets.RemoveAt(at);
            m_model.m_targets.m_arrTargets.Add(found.At(i));
            if (m_model.m_targets.m_nCurrent == at)
                m_model.m_targets.m_nCurrent = m_model.m_targets.m_arrTargets.Count() - 1;
            else if (at >= 0 && m_model.m_targets.m_nCurrent > at)
                --m_model.m_targets.m_nCurrent;
            m_strProvisional.Release();
            m_model.Notify(MMN_PROVISIONALFOUND, 0);
            continue;
        }
        // Every other found file is appended in the order the scan gives.
        m_model.m_targets.m_arrTargets.Add(found.At(i));
    }
}

void MediaStorages::MergePartial()
{
    if (m_nScanState != MSC_SCANNING || !m_pStorageScan)
        return;
    // This is read before the merge, so MMN_FIRSTFILES goes out only for the first batch.
    const BOOL wasEmpty = m_model.m_targets.m_arrTargets.Count() == 0;
    BOOL merged = FALSE;
    {
        // Results are taken and cleared under the scan thread's lock. A file found meanwhile lands
        // in the next batch.
        IxLockGuard hold(m_pStorageScan->ResultLock());
        if (m_pStorageScan->GetResults().Count() > 0) {
            MergeScanResults(m_pStorageScan->GetResults());
            m_pStorageScan->ClearResults();
            merged = TRUE;
        }
    }
    if (!merged)
        return;
    if (m_model.m_targets.m_nCurrent >= 0)
        m_model.m_targets.RefreshNeighboursFrom(FALSE);
    if (wasEmpty)
        m_model.Notify(MMN_FIRSTFILES, 0);
    m_model.Notify(MMN_FILESMERGED, 0);
}

BOOL MediaStorages::ScanPoll()
{
    MergePartial();
    // Without a held source, the poll only merges and answers FALSE, so the polling goes on.
    if (!(m_model.m_dwStatus & MMSB_HOLDSANY))
        return FALSE;
    // Once a target is being prepared or played, the wait past a skipped file is dropped and the
    // poll counts as done.
    if (m_model.m_nState >= MMS_PREPARING) {
        m_strSkipped.Release();
        return TRUE;
    }
    if (m_model.m_targets.m_arrTargets.Count() > 0 && m_model.m_targets.m_nCurrent < 0) {
        const MediaStorage* storage = FindScanningStorage();
        // The remembered path is placed under the scanning storage's root, or else under the
        // remembered storage's root if that storage is still listed.
        const int kept = StorageIndex(m_nRememberedStorage);
        if (!storage && kept >= 0)
            storage = &m_storages[kept];
        const IxString remembered = storage ? GetRememberedPath(*storage) : IxString();
        // There are three cases. A remembered file already listed becomes the target. One that
        // exists but is not scanned yet is added provisionally. Otherwise SetTarget(nullptr) is
        // called.
        if (!remembered.IsEmpty() && m_model.m_targets.FindTarget(remembered.Text()) >= 0) {
            m_model.Targets().SetTarget(remembered.Text());
        } else if (!remembered.IsEmpty() && m_model.FileExists(remembered.Text())) {
            // Not scanned yet: it plays now and keeps its place until the
            // scan finds it.
            m_strProvisional = remembered;
            m_model.m_targets.m_arrTargets.Add(remembered);
            m_model.Targets().SetTarget(remembered.Text());
        } else {
            m_model.Targets().SetTarget(nullptr);
        }
        // Forgotten only once it had its chance: a poll that comes before
        // the scan's first files keeps it for the next one.
        ForgetRemembered();
    }
    // With no current target the answer is FALSE, and the polling goes on.
    if (m_model.m_targets.m_nCurrent < 0)
        return FALSE;
    // A start that waits past the refused file polls on while the scan runs.
    if (!MovePastSkipped())
        return !IsScanning();
    // Both poll timers stop once a target is picked. With the video hidden, the start is left
    // waiting and m_bHeldPaused is cleared. Otherwise TargetScanTimerStep starts it.
    IxKillTimer(&m_model, IxTimerId(&m_nScanPollInterval));
    IxKillTimer(&m_model, IxTimerId(&m_nScanFastPoll));
    if (m_model.IsVideoHidden())
        m_model.m_bHeldPaused = FALSE;
    else
        m_model.TargetScanTimerStep();
    return TRUE;
}

BOOL MediaStorages::WaitPastSkipped(const IxString& skipped)
{
    // The wait happens only while a scan runs. FALSE tells the caller nothing will move past the
    // file.
    if (!IsScanning())
        return FALSE;
    m_strSkipped = skipped;
    return TRUE;
}

BOOL MediaStorages::MovePastSkipped()
{
    if (m_strSkipped.IsEmpty())
        return TRUE;
    MediaTargets& targets = m_model.m_targets;
    const int at = targets.m_nCurrent;
    // When the current target is the skipped file, it is left only if another target exists and
    // MoveNext really changes the index. If it cannot be left, the poll waits while the scan runs.
    // After the scan it gives up with MMN_FAILED and MMR_PLAYERFAILED.
    if (lstrcmpiW(targets.GetCurrentTargetName().Text(), m_strSkipped.Text()) == 0
        && !(targets.TargetCount() > 1 && targets.MoveNext(FALSE) && targets.m_nCurrent != at)) {
        if (IsScanning())
            return FALSE;
        m_strSkipped.Release();
        m_model.Notify(MMN_FAILED, MMR_PLAYERFAILED);
        return FALSE;
    }
    m_strSkipped.Release();
    return TRUE;
}

BOOL MediaStorages::ScanTimerFired(UINT_PTR id)
{
    // Whether the watchdog is running is read before the dispatch.
    const BOOL watchdog = IxIsTimerSet(&m_model, IxTimerId(&m_nScanWatchdog));
    if (id == IxTimerId(&m_nScanPollInterval)) {
        IxKillTimer(&m_model, id);
        // The regular poll fires once. The fast poll takes over when the watchdog is still running
        // or the poll picked no target.
        if (watchdog || !ScanPoll())
            IxSetTimer(&m_model, IxTimerId(&m_nScanFastPoll), m_nScanFastPoll);
        return TRUE;
    }
    if (id == IxTimerId(&m_nScanFastPoll)) {
        const BOOL chosen = ScanPoll();
        // The fast poll stops once a target is chosen and no watchdog is running, or once the scan
        // is no longer running.
        if ((chosen && !watchdog) || m_nScanState != MSC_SCANNING)
            IxKillTimer(&m_model, id);
        return TRUE;
    }
    if (id == IxTimerId(&m_nScanWatchdog)) {
        IxKillTimer(&m_model, id);
        // When the watchdog finds that the thread has stopped without reporting, the scan is ended
        // and completed as if it had found its files.
        if (m_pStorageScan && !m_pStorageScan->IsRunning() && m_nScanState == MSC_SCANNING) {
            EndScan(FALSE, kScanEndWaitMs);
            CompleteScan(TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// The end of a scan.

int MediaStorages::ScanReport(int kind, LPARAM param)
{
    // Reports from any other thread, or with no scan running, go to the tree model's own handling.
    if (!m_pStorageScan || IxWeakRef<IxScanThread>::Adopt(param).Get() != m_pStorageScan)
        return m_model.MediaTreeModel::ActionIsInvoked(MMA_SCAN, kind, param);
    // A report that comes after the scan has ended is swallowed.
    if (m_nScanState != MSC_SCANNING)
        return 1;
    if (kind == AEV_COMPLETE) {
        const BOOL wasEmpty = m_model.m_targets.m_arrTargets.Count() == 0;
        {
            IxLockGuard hold(m_pStorageScan->ResultLock());
            MergeScanResults(m_pStorageScan->GetResults());
            m_pStorageScan->ClearResults();
        }
        if (m_model.m_targets.m_nCurrent >= 0)
            m_model.m_targets.RefreshNeighboursFrom(FALSE);
        if (wasEmpty)
            m_model.Notify(MMN_FIRSTFILES, 0);
        m_model.Notify(MMN_LISTCHANGED, 0);
        EndScan(FALSE, kScanEndWaitMs);
        CompleteScan(TRUE);
    } else if (kind == AEV_FAILED) {
        // A failed scan clears the list and completes without a final poll.
        m_model.m_targets.ClearTargets();
        m_model.Notify(MMN_LISTCHANGED, 0);
        EndScan(FALSE, kScanEndWaitMs);
        CompleteScan(FALSE);
    }
    return 1;
}

void MediaStorages::CompleteScan(BOOL found)
{
    m_model.Notify(MMN_SCANENDED, 0);
    m_nScanState = MSC_ENDED;
    // The final poll can still pick a start target now that all files are in.
    if (found)
        ScanPoll();
    // A positive storage mode that has targets stops here. Otherwise the next pending storage is
    // chosen, so an empty storage moves on to the next one.
    if (!(m_model.m_targets.m_arrTargets.Count() > 0 && m_nStorageMode > 0))
        ChooseStorage();
}

void MediaStorages::EndScan(BOOL notify, DWORD timeoutMs)
{
    if (m_pStorageScan) {
        // Cancel waits up to timeoutMs before the thread object is deleted. The poll and watchdog
        // timers stop with it. The fast poll stops itself once the state is no longer scanning.
        IxFsThread::Cancel(m_pStorageScan, timeoutMs);
        delete m_pStorageScan;
        m_pStorageScan = nullptr;
        m_nScanState = MSC_ENDED;
        IxKillTimer(&m_model, IxTimerId(&m_nScanPollInterval));
        IxKillTimer(&m_model, IxTimerId(&m_nScanWatchdog));
        if (notify)
            m_model.Notify(MMN_SCANCANCELLED, 0);
    }
    // Even with no thread, a storage still marked scanning becomes scanned.
    if (m_nStorageMode != MSM_NONE) {
        if (MediaStorage* entry = FindScanningStorage())
            entry->nState = MSS_SCANNED;
    }
}

void MediaStorages::ResetScan()
{
    // Playback stops before the thread is cancelled and the targets are cleared. The state then
    // returns to MSC_NONE.
    m_model.StopPlayback(FALSE);
    EndScan(FALSE, kScanEndWaitMs);
    m_model.m_targets.ClearTargets();
    m_nScanState = MSC_NONE;
}

// ---------------------------------------------------------------------------
// The user's choice and the storages' events.

BOOL MediaStorages::SelectStorage(int device)
{
    // The choice is refused without a positive storage mode, when the targets already come from
    // that device, or while that device is being scanned.
    if (m_nStorageMode <= 0 || IsTargetOnStorage(device))
        return FALSE;
    const MediaStorage* scanning = FindScanningStorage();
    if (scanning && scanning->nDevice == device && m_nScanState == MSC_SCANNING)
        return FALSE;
    // The reset comes before the lookup, so a missing device leaves an empty list and sends
    // MMN_NOSTORAGE.
    ResetScan();
    MediaStorage* entry = FindStorage(device);
    if (!entry) {
        m_model.Notify(MMN_NOSTORAGE, device);
        return FALSE;
    }
    entry->nState = MSS_PENDING;
    m_model.Notify(MMN_STORAGESELECTED, device);
    // The storage's last status is loaded (first is FALSE) before the scan, so its remembered file
    // can lead the scan.
    m_model.LoadLastStatus(device, FALSE);
    return ScanStorage(device);
}

BOOL MediaStorages::StorageMounted(int device, int kind)
{
    MediaStorage* entry = FindStorage(device);
    if (!entry) {
        MediaStorage added;
        added.nDevice = device;
        // For a new device, AEV_DEFAULT makes it pending and any other kind only known. The answer
        // is TRUE when it is added but no scan can start yet.
        added.nState = kind == AEV_DEFAULT ? MSS_PENDING : MSS_KNOWN;
        added.strPath = StoragePath(device);
        if (!m_storages.Add(added))
            return FALSE;
        if (!CanStartScan())
            return TRUE;
        // MME_STORAGEADDED goes out only when a scan could start.
        m_model.Deliver(MME_STORAGEADDED, device);
        return added.nState == MSS_PENDING ? ScanStorage(device) : TRUE;
    }
    // A known device becomes pending and is scanned only on AEV_DEFAULT. Every other case answers
    // FALSE.
    if (kind != AEV_DEFAULT || entry->nState != MSS_KNOWN)
        return FALSE;
    entry->nState = MSS_PENDING;
    return ScanStorage(device);
}

void MediaStorages::StorageDetached(int device)
{
    const int i = StorageIndex(device);
    // The caller has found the device in the list. The state and path are copied because the entry
    // is removed further down.
    const int state = m_storages[i].nState;
    const IxString path = m_storages[i].strPath;
    if (IsTargetOnStorage(device)) {
        // What played is kept at the position it reached, so that the
        // card's return resumes it there.
        if (m_model.m_nState >= MMS_PREPARING && m_model.m_targets.m_nCurrent >= 0) {
            RememberCurrent();
            m_model.SaveLastStatus(MSR_DETACHED, static_cast<DWORD>(m_model.m_nResumePos));
        }
        // The indices are cleared before StopPlayback.
        m_model.m_targets.m_nCurrent = m_model.m_targets.m_nPrev = m_model.m_targets.m_nNext = -1;
        m_model.StopPlayback(TRUE);
        m_model.Notify(MMN_NOSTORAGE, device);
        NKDbgPrintfW(u"[MMediaModel] StorageEvent() : the playing storage is gone, dev=[%d], at [%ld]\r\n", device,
                     GetTickCount());
    }
    if (state == MSS_SCANNING)
        EndScan(TRUE, kScanEndWaitMs);
    // Only a scanning or scanned storage has targets to remove. The flag tells whether playback
    // was active.
    if (state == MSS_SCANNING || state == MSS_SCANNED)
        m_model.m_targets.RemoveStorageTargets(path.Text(), m_model.m_nState >= MMS_PREPARING);
    m_storages.RemoveAt(StorageIndex(device));
    // An empty list ends every trick mode.
    if (m_model.m_targets.m_arrTargets.Count() == 0)
        m_model.EndAllTrickModes();
    // Negative modes always choose another storage. MSM_ROOT does so only while nothing is being
    // prepared or played.
    if (m_nStorageMode < 0 || (m_nStorageMode == MSM_ROOT && m_model.m_nState < MMS_PREPARING))
        ChooseStorage();
}

void MediaStorages::DeviceStateIsChanged(int device, int kind)
{
    // Devices outside first..first + kStorageFamilySpan - 1 are ignored.
    if (m_nStorageMode == MSM_NONE || device < m_nFirstDevice || device >= m_nFirstDevice + kStorageFamilySpan)
        return;
    const BOOL known = StorageIndex(device) >= 0;
    // AEV_DEFAULT goes to StorageMounted for known devices too. AEV_ATTACH goes there only for new
    // ones, and AEV_DETACH only applies to known ones.
    if (kind == AEV_DEFAULT || (kind == AEV_ATTACH && !known))
        StorageMounted(device, kind);
    else if (kind == AEV_DETACH && known)
        StorageDetached(device);
}

// ---------------------------------------------------------------------------
// Taking the resources with a storage mode.

void MediaStorages::TakeStorage(DWORD heldBefore)
{
    // A second resource taken (the video after the audio) changes nothing.
    if (heldBefore)
        return;
    // With an empty list, a storage is chosen and scanned. Otherwise the listed target starts,
    // unless the video is hidden.
    if (m_model.m_targets.m_arrTargets.Count() == 0)
        ChooseStorage();
    else if (m_model.IsVideoHidden())
        m_model.m_bHeldPaused = FALSE;
    else
        m_model.TargetScanTimerStep();
}

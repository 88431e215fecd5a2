// The storages of a media model and its media scan: the storage list of the
// model's device family (its first device, a root folder or none), the
// choice of the storage to scan, the scan on a scan thread with the early
// start (the first files play while the scan goes on, the remembered file
// first), the storage remembered with the target, and storages that come
// and go. It fills the model's target list and plays through its model; its
// poll and watchdog timers are the model's kernel timers. User-interface
// thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/models/MediaCodes.h"
#include "Source/models/TargetStorage.h"
#include "platform/base/Types.h"

class IxNotifyTarget;
class IxScanThread;
class MMediaModel;

// A storage of the model's device family (states MSS_*).
struct MediaStorage {
    int nDevice = 0;
    int nState = MSS_KNOWN;
    IxString strPath;
};

// The remembered file of a storage that is out, with what resumes it: it
// waits there while another storage is scanned, for its storage's return.
struct MediaAsideTarget {
    IxString strPath;
    DWORD dwSize = 0;
    DWORD dwTime = 0;
    int nResumePos = 0;
    int nPreState = 0;
    int nStorage = 0;
};

class MediaStorages : public IxTargetStorage {
public:
    explicit MediaStorages(MMediaModel& model) : m_model(model) {}
    ~MediaStorages();
    MediaStorages(const MediaStorages&) = delete;
    MediaStorages& operator=(const MediaStorages&) = delete;

    // ---- Set-up by the concrete model ----
    // The first device id of its family, the root (null: none), the scan's
    // depth and file limit.
    void SetStorageScan(int firstDevice, LPCWSTR root, int depth, int limit);
    void BuildStorageList();
    void SetScanPollInterval(int ms) { m_nScanPollInterval = ms; }
    void SetScanWatchdog(int ms) { m_nScanWatchdog = ms; }

    // ---- The storages ----
    BOOL StartMediaScan(LPCWSTR root, int depth, int limit);
    BOOL SelectStorage(int device);
    BOOL IsScanning() const { return m_nScanState == MSC_SCANNING; }
    int GetScanState() const { return m_nScanState; }
    int GetStorageMode() const { return m_nStorageMode; }
    MediaStorage* FindStorage(int device);
    MediaStorage* FindScanningStorage();
    int CountStorages(int state) const;
    int CountPendingStorages() const { return CountStorages(MSS_PENDING); }
    int GetStorageCount() const { return m_storages.Count(); }
    const MediaStorage& GetStorageAt(int i) const { return m_storages[i]; }
    BOOL HasStorage(int device) const;
    BOOL IsTargetOnStorage(int device) const;
    int GetTargetStorageId() const override;
    int GetActiveStorageId() const;
    int GetFirstMountedStorageId() const;
    int ResetStorage(int device);
    IxString GetDisplayTargetPath() const;
    int GetDisplayTargetIndex() const;
    IxString GetCurrentFolderName() const;
    int GetRememberedStorage() const { return m_nRememberedStorage; }
    void SetRememberedStorage(int storage) { m_nRememberedStorage = storage; }
    IxScanThread* GetScanThread() const { return m_pStorageScan; }
    const IxString& GetProvisionalTarget() const { return m_strProvisional; }

    // ---- Steps of the model ----
    BOOL ScanTimerFired(UINT_PTR id);
    int ScanReport(int kind, LPARAM param);
    // The files the scan found so far join the target list.
    void MergePartial();
    BOOL ScanPoll();
    // The play mark refused the current target, the file that ended the
    // unit, and no other was found yet: while the scan runs, its polls wait
    // for another file instead of starting that one again (FALSE when no
    // scan runs).
    BOOL WaitPastSkipped(const IxString& skipped);
    void EndScan(BOOL notify, DWORD timeoutMs);
    // A device of the family changed (AEV_*).
    void DeviceStateIsChanged(int device, int kind);
    // The model took a resource (heldBefore: it held one already).
    void TakeStorage(DWORD heldBefore);

private:
    void ChooseStorage();
    BOOL ScanStorage(int device);
    BOOL CanStartScan() const;
    void MergeScanResults(const IxStringArray& found);
    void CompleteScan(BOOL found);
    // Moves past the file the start waits past once the scan has found
    // another. FALSE while the start waits, or when the scan ended without
    // another (it then fails, and no file plays).
    BOOL MovePastSkipped();
    void ResetScan();
    void ForgetRemembered();
    // Before a storage's scan: the remembered file of another storage that
    // is out goes aside, and this storage's own file comes back from there.
    void SetAsideOrTakeBack(int device);
    // The current target, its size, time, storage and the second reached
    // become the remembered target.
    void RememberCurrent();
    void StorageDetached(int device);
    BOOL StorageMounted(int device, int kind);
    IxString GetRememberedPath(const MediaStorage& storage) const;
    int StorageIndex(int device) const;

    MMediaModel& m_model;
    IxRecordList<MediaStorage> m_storages{8};
    int m_nStorageMode = MSM_NONE;
    int m_nFirstDevice = 0;
    IxString m_strScanRoot;
    int m_nScanDepth = -1;
    int m_nScanLimit = 0x7FFFFFFF;
    int m_nScanState = MSC_NONE;
    IxScanThread* m_pStorageScan = nullptr;
    IxRef<IxNotifyTarget> m_pStorageTarget;
    // The words whose addresses are the ids of the scan's timers.
    int m_nScanPollInterval = 0;
    int m_nScanFastPoll = kScanFastPollMs;
    int m_nScanWatchdog = 0;
    IxString m_strProvisional;
    // The file the play mark refused at the scan's start (WaitPastSkipped).
    IxString m_strSkipped;
    int m_nRememberedStorage = 0;
    MediaAsideTarget m_aside;
};

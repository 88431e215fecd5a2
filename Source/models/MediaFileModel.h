// What the movie, music and photo models share over the media model: their
// last-status record, the play position and storage kept in the micom's
// status block (Block0), the restore of the remembered file when a storage
// is selected, the save when a file is prepared, a play mode changes, the
// resources are released or the playing storage is pulled, and their
// storage scan over the storage family (the SD cards and the USB disk).
#pragma once

#include "Source/devices/media/DSTCC.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/MediaViewServices.h"

class CMediaFileModel : public MMediaModel {
public:
    // The engine of every new graph of the movie and music players (the
    // FFmpeg engine unless a test sets another; an empty one restores it).
    static void SetEngineFactory(devices::MediaEngineFactory factory);
    static devices::MediaEngineFactory GetEngineFactory();

    CMediaFileModel(int modelId, MediaRecordKind kind, devices::IxPlayer* player, const LPCWSTR* extensions, int count);

    CMediaRecord& GetRecord() { return m_record; }
    MediaRecordKind Kind() const { return m_record.Kind(); }
    // The Block0 word of this model's position on the storage kind (-1 for
    // the photo model, which keeps none).
    DWORD PositionOffset(int slot) const;
    DWORD DeviceOffset() const;
    // Start-up (the one-time start, MMediaModel::SystemStart): the words
    // the unit resets each start are cleared and the record written.
    void SystemInit() override;
    // The record's remembered target for the storage (first: the first
    // activation's hook).
    void LoadLastStatus(int storage, BOOL first) override;

protected:
    void SaveLastStatus(int reason, DWORD value) override;
    // The resume state as stored (the movie stores a pause as playing).
    virtual int StoredResumeState(int state) const { return state; }
    virtual int LoadedResumeState(int word) { return word; }
    const char16_t* Tag() const;

    CMediaRecord m_record;

private:
    void SavePosition(int slot, int second, BOOL always);
};

// The movie and music models as the media views ask of them: the trick
// modes (the target scan, the skip, the searches, the intro scan that
// steps through the first seconds of each file), the preview of another
// file (the list scan: its highlight moves through the list, a press plays
// the file it stands on), the storages and the media scan. No A-B points:
// a file model keeps none.
class CPlayingFileModel : public CMediaFileModel, public IxMediaViewServices {
public:
    CPlayingFileModel(int modelId, MediaRecordKind kind, devices::IxPlayer* player, const LPCWSTR* extensions,
                      int count)
        : CMediaFileModel(modelId, kind, player, extensions, count)
    {
        m_faces.services = this;
    }

    BOOL StartTargetScan(int direction) override { return TrickPlay().StartTargetScan(direction != 0); }
    BOOL SkipScan(int direction) override { return TrickPlay().SkipStep(direction != 0); }
    BOOL FastSearchBack(int step) override { return step ? TrickPlay().SearchStep(0) : TrickPlay().FastSearch(0); }
    BOOL FastSearchForward(int step) override { return step ? TrickPlay().SearchStep(1) : TrickPlay().FastSearch(1); }
    BOOL AutoStep(int direction) override { return TrickPlay().AutoStep(direction != 0); }
    int GetSkipDirection() const override { return TrickPlay().GetSkipDirection() != 0 ? 1 : 0; }
    int GetAutoStepDirection() const override { return TrickPlay().GetAutoStepDirection() != 0 ? 1 : 0; }
    int GetFastSearchSpeed() const override { return TrickPlay().GetSearchDirection() != 0 ? 1 : 0; }
    BOOL IsPreviewing() const override { return (TrickPlay().GetBits() & MTB_LISTSCAN) != 0; }
    // Direction 1 the previous file, 0 the next (as the view's buttons).
    BOOL PreviewStep(int direction) override { return TrickPlay().StartListScan(direction == 0); }
    BOOL PlayPreviewed() override;
    IxString GetPreviewName() const override;
    int GetAPoint() const override { return -1; }
    int GetBPoint() const override { return -1; }
    BOOL IsScanning() const override { return Storages().IsScanning(); }
    int GetTargetStorageId() const override { return Storages().GetTargetStorageId(); }
    int GetFirstMountedStorageId() const override { return Storages().GetFirstMountedStorageId(); }
    BOOL HasStorageWaiting() const override { return Storages().CountPendingStorages() > 0; }
    BOOL SelectStorage(int storageId) override { return Storages().SelectStorage(storageId); }
    void TakeScanResults() override { Storages().MergePartial(); }
};

// The get-or-create rows' part: the player of the movie and music models
// over the engine factory and the target (with deferredVideo the movie's,
// whose video placement waits for the kernel: XxDSMMedia). The rows start
// nothing: a media model starts at the first show of a screen on it.
devices::IxPlayer* NewMediaPlayer(IxNotifyTarget* target, BOOL deferredVideo);

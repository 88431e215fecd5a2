// The music model (model id 8110): songs from the storages, its record
// "Wren_Music.reg"; a song saved paused comes back paused. It offers the
// media views its trick modes, storages and scan (no preview, no A-B
// points: a song has neither).
#pragma once

#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaViewServices.h"

class CMusicModel : public CMediaFileModel, public IxMediaViewServices {
public:
    explicit CMusicModel(devices::IxPlayer* player);

    BOOL StartTargetScan(int direction) override { return MMediaModel::StartTargetScan(direction != 0); }
    BOOL SkipScan(int direction) override { return SkipStep(direction != 0); }
    BOOL FastSearchBack(int step) override { return step ? SearchStep(0) : FastSearch(0); }
    BOOL FastSearchForward(int step) override { return step ? SearchStep(1) : FastSearch(1); }
    BOOL AutoStep(int direction) override { return MMediaModel::AutoStep(direction != 0); }
    int GetSkipDirection() const override { return m_nSkipDir != 0 ? 1 : 0; }
    int GetAutoStepDirection() const override { return m_nAutoStepDir != 0 ? 1 : 0; }
    int GetFastSearchSpeed() const override { return GetSearchDirection() != 0 ? 1 : 0; }
    BOOL IsPreviewing() const override { return FALSE; }
    BOOL PreviewStep(int) override { return FALSE; }
    BOOL PlayPreviewed() override { return FALSE; }
    IxString GetPreviewName() const override { return IxString(u""); }
    int GetAPoint() const override { return -1; }
    int GetBPoint() const override { return -1; }
    BOOL IsScanning() const override { return MMediaModel::IsScanning(); }
    int GetTargetStorageId() const override { return MMediaModel::GetTargetStorageId(); }
    int GetFirstMountedStorageId() const override { return MMediaModel::GetFirstMountedStorageId(); }
    BOOL HasStorageWaiting() const override { return CountPendingStorages() > 0; }
    BOOL SelectStorage(int storageId) override { return MMediaModel::SelectStorage(storageId); }
    void TakeScanResults() override { MergePartial(); }
};

// The music model of the model center, made at the first get with its player
// (null on failure). The caller holds one reference and releases it when
// done; the model goes with the last reference.
CMusicModel* GetMusicModel();

// The movie model (model id 8100): movie files from the storages with their
// subtitles, the video into the plane, its record "Wren_Movie.reg", and the
// checks that end the play of a video the unit cannot show: the codecs it
// has no decoder for and pictures too large for the hardware. It offers the
// media views its trick modes, storages and scan (no preview, no A-B
// points), the picture mode of its video, a short blank of the video around
// a change of that mode, and the capture of the frame shown.
#pragma once

#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaViewServices.h"

// Video sizes the hardware shows.
inline constexpr int kVideoMaxWidth = 1280;
inline constexpr int kVideoMaxHeight = 720;
inline constexpr int kVideoSmallWidth = 720;
inline constexpr int kVideoSmallHeight = 480;
// The notification of a video the unit shows only beside the navigation or
// with the second zone in use.
inline constexpr int MVN_LARGEVIDEO = 10820;

class CMovieModel : public CMediaFileModel, public IxMediaViewServices {
public:
    explicit CMovieModel(devices::IxPlayer* player);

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

    // The picture mode a screen asked for (-1 the whole screen, 0 the
    // picture's own shape; kMediaWindowUnset before any).
    int GetVideoMode() const { return m_nWindowMode; }
    // -1: the picture fills the screen; 0: the picture keeps its shape
    // (fitted). Applied at once while the model holds the video.
    void SetPictureMode(int mode);
    // Blanks the video for the time (ms) while its mode changes.
    void MarkVideoOff(int delayMs) { StartHideTimer(delayMs, TRUE); }
    // Writes the frame shown as a JPEG picture; 1 when written.
    BOOL CaptureFrame(LPCWSTR file);

    // "WMV1", "WMV2" and "MP42" are refused: the play ends (0x02 with 14);
    // answers 0 then, else 1.
    BOOL CheckCodec(const IxString& fourCC);
    // Larger than 1280 in width or 720 in height: the play ends (0x02 with
    // 13). Within 720 × 480: always shown. Between: shown while the
    // navigation program runs or the second zone is in use, else
    // MVN_LARGEVIDEO and 0.
    BOOL CheckVideoSize(int width, int height);

protected:
    BOOL VideoSizeHook(int width, int height) override { return CheckVideoSize(width, height); }
    BOOL StreamNameHook(const IxString& name) override { return CheckCodec(name); }
    int StoredResumeState(int state) const override;
    int LoadedResumeState(int word) override;

private:
    void EndUnplayable(int reason);
};

// The movie model of the model center, made at the first get with its player
// (null on failure). The caller holds one reference and releases it when
// done; the model goes with the last reference.
CMovieModel* GetMovieModel();

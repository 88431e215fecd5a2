// The movie model (model id 8100): movie files from the storages with their
// subtitles, the video into the plane, its record "Wren_Movie.reg", and the
// checks that end the play of a video the unit cannot show: the codecs it
// has no decoder for and pictures too large for the hardware. It offers the
// media views what a playing file model offers (CPlayingFileModel), the
// picture mode of its video, a short blank of the video around a change of
// that mode, and the capture of the frame shown.
#pragma once

#include "Source/models/MediaFileModel.h"

// Video sizes the hardware shows.
inline constexpr int kVideoMaxWidth = 1280;
inline constexpr int kVideoMaxHeight = 720;
inline constexpr int kVideoSmallWidth = 720;
inline constexpr int kVideoSmallHeight = 480;
// The notification of a video the unit shows only beside the navigation or
// with the second zone in use.
inline constexpr int MVN_LARGEVIDEO = 10820;

class CMovieModel : public CPlayingFileModel, public IxMoviePicture {
public:
    explicit CMovieModel(devices::IxPlayer* player);

    // ---- The picture (IxMoviePicture) ----
    int GetVideoMode() const override { return Video().GetWindowMode(); }
    void SetPictureMode(int mode) override;
    void MarkVideoOff(int delayMs) override { Overlay().Start(delayMs, TRUE); }
    BOOL CaptureFrame(LPCWSTR file) override;

    // "WMV1", "WMV2" and "MP42" are refused: the play ends (0x02 with 14);
    // answers 0 then, else 1.
    BOOL CheckCodec(const IxString& fourCC);
    // Larger than 1280 in width and 720 in height: the play ends (0x02
    // with 13). Narrower than 721 or lower than 481: always shown. Between:
    // shown while the navigation program runs or the second zone is in use,
    // else MVN_LARGEVIDEO and 0.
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

// The movie model (model id 8100): movie files from the storages with their
// subtitles, the video into the plane, its record "Wren_Movie.reg", and the
// checks that end the play of a video the unit cannot show: the codecs it
// has no decoder for and pictures too large for the hardware.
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

class CMovieModel : public CMediaFileModel {
public:
    explicit CMovieModel(devices::IxPlayer* player);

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

// The movie model, made with its player at the first call (null without a
// model center or memory); the center's list holds it.
CMovieModel* GetMovieModel();

/*
 * Sets up a playing-file model for movie files with a picture side: the constructor registers this
 * object as the picture face and sets the intro scan, the play options and a full-screen first
 * video rectangle. The base's size and stream-name hooks run the size and codec checks. A refused
 * video is stopped, set to MMS_STOPPED and reported with MMN_FAILED. GetMovieModel finds the model
 * or builds it through the factory row at the end.
 */
#include "Source/models/MovieModel.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/ShellQuery.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Text.h"

#include <new>

namespace {

// Passed with its count, which std::size derives, so an added extension needs no other change.
constexpr LPCWSTR kMovieExtensions[] = {u"avi", u"asf", u"wmv", u"mp4", u"mpg", u"mkv"};
constexpr LPCWSTR kRefusedCodecs[] = {u"WMV1", u"WMV2", u"MP42"};
// The picture of a movie before a screen places it: the whole screen.
constexpr RECT kMovieModelFullScreen{0, 0, 800, 480};
// The picture modes and the player's fit for each: stretched over the
// screen, or fitted keeping the picture's shape.
constexpr int kPictureFull = -1;
constexpr int kFitStretched = 0;
constexpr int kFitShaped = -1;
// The player's answer to a capture that wrote its file.
constexpr int kCaptureWritten = 0;

} // namespace

CMovieModel::CMovieModel(devices::IxPlayer* player)
    : CPlayingFileModel(MODELID_MOVIE, MediaRecordKind::Movie, player, kMovieExtensions,
                        static_cast<int>(std::size(kMovieExtensions)))
{
    m_faces.picture = this;
    TrickPlay().SetIntroSeconds(kIntroScanSeconds);
    SetOptions(MMO_SUBTITLES | MMO_SHOWONPREPARE | MMO_HOLDEVENTS | MMO_STEPSEARCHPAUSE);
    Video().SetRectangle(0, kMovieModelFullScreen.left, kMovieModelFullScreen.top, kMovieModelFullScreen.right,
                         kMovieModelFullScreen.bottom);
}

int CMovieModel::StoredResumeState(int state) const
{
    // A movie saved while paused comes back playing; every other state is kept as it is.
    return state == MMS_PAUSED ? MMS_PLAYING : state;
}

int CMovieModel::LoadedResumeState(int word)
{
    // Any nonzero stored word resumes playing; zero means no resume.
    return word != 0 ? MMS_PLAYING : 0;
}

void CMovieModel::EndUnplayable(int reason)
{
    // The play is stopped before the state is set and the failure sent, so listeners of MMN_FAILED
    // see a stopped model.
    StopPlayback(TRUE);
    m_nState = MMS_STOPPED;
    Notify(MMN_FAILED, reason);
}

BOOL CMovieModel::CheckCodec(const IxString& fourCC)
{
    for (LPCWSTR refused : kRefusedCodecs) {
        // Matched case-insensitively, so "wmv1" is refused too; an empty code never matches, and
        // the first match ends the play.
        if (!fourCC.IsEmpty() && lstrcmpiW(fourCC.Text(), refused) == 0) {
            EndUnplayable(MMR_CODEC);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CMovieModel::CheckVideoSize(int width, int height)
{
    // Both sides must exceed: 1920x1080 ends here, while 1920x720 passes on to the middle band
    // below.
    if (width > kVideoMaxWidth && height > kVideoMaxHeight) {
        EndUnplayable(MMR_TOOLARGE);
        return FALSE;
    }
    if (width <= kVideoSmallWidth || height <= kVideoSmallHeight)
        return TRUE;
    IxModelCenter* center = IxModelCenter::GetInstance();
    // A missing model center counts as no second-zone owner; for example 1000x600 with neither the
    // navigation running nor the second zone in use gets MVN_LARGEVIDEO and FALSE.
    if (GetNaviState() != 0 || (center && center->Sources().GetZoneOwner(ZONE_SECOND)))
        return TRUE;
    Notify(MVN_LARGEVIDEO, 0);
    return FALSE;
}

void CMovieModel::SetPictureMode(int mode)
{
    Video().SetMode(mode, nullptr);
    Video().SetDisplayMode(mode == kPictureFull ? kFitStretched : kFitShaped);
    ShowVideoWindow();
}

BOOL CMovieModel::CaptureFrame(LPCWSTR file)
{
    // No capture without a player or a file, or while the state is below MMS_PLAYING.
    if (!m_pPlayer || !file || m_nState < MMS_PLAYING)
        return FALSE;
    return m_pPlayer->Capture(file) == kCaptureWritten ? TRUE : FALSE;
}

namespace {

// The player maker passes TRUE where the music row passes FALSE; the model maker uses nothrow new,
// so a failed allocation gives null.
const PlayerFactoryRow kMovieRow = {
    MODELID_MOVIE,
    MFL_MEDIA,
    [](IxNotifyTarget* target) { return NewMediaPlayer(target, TRUE); },
    [](devices::IxPlayer* player) -> IxModel* { return new (std::nothrow) CMovieModel(player); },
    nullptr,
    0,
};

} // namespace

CMovieModel* GetMovieModel()
{
    return GetOrCreate<CMovieModel>(kMovieRow);
}

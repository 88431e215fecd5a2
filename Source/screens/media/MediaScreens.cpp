/*
 * Holds the screen tables of the media group: each entry pairs a view id with the function that
 * creates its screen, the group it belongs to and how it stays in history. The two functions hand
 * the tables out as CScreenTable.
 */
#include "Source/screens/media/MediaScreens.h"

#include "Source/screens/media/MediaScreenCodes.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/media/AuxSheet.h"
#include "Source/screens/media/CameraMenuSheet.h"
#include "Source/screens/media/CameraViewSheet.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "Source/screens/media/IpodSheet.h"
#include "Source/screens/media/Movie.h"
#include "Source/screens/media/MoviePIP.h"
#include "Source/screens/media/Music.h"
#include "Source/screens/media/MusicPIP.h"
#include "Source/screens/media/Photo.h"
#include "Source/screens/media/dvd/DVDDiscPIP.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDPIP.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"

namespace {

// Every screen here is kept in history; only the DVD screen belongs to a group (FID_GROUP_DVD),
// and the two cameras use their own creators instead of NewCreatedScreen.
constexpr CScreenEntry kMediaScreens[] = {
    {FID_MOVIE, NewCreatedScreen<CMovieSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_MUSIC, NewCreatedScreen<CMusic>, FID_NONE, ScreenHistory::Kept},
    {FID_PHOTO, NewCreatedScreen<CPhotoSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_DUALZONE, NewCreatedScreen<CDualZoneSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_DVD, NewCreatedScreen<CDVDMainSheet>, FID_GROUP_DVD, ScreenHistory::Kept},
    {FID_AUX, NewCreatedScreen<CAuxSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_IPOD, NewCreatedScreen<CiPodSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_CAMERA_FIRST, NewCreatedScreen<CCameraMenuSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_FRONTCAMERA, NewFrontCameraView, FID_NONE, ScreenHistory::Kept},
    {FID_REARCAMERA, NewRearCameraView, FID_NONE, ScreenHistory::Kept},
    LayerClosedByCamera(MUS_STORAGEBAR), // closed while the rear camera shows
};

// The pages of the picture-in-picture layer.
constexpr CScreenEntry kMediaPipPages[] = {
    {FID_MOVIE, NewCreatedScreen<CMoviePIP>, FID_NONE, ScreenHistory::Kept},
    {FID_MUSIC, NewCreatedScreen<CMusicPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_DVD, NewCreatedScreen<CDVDPIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_VIDEO), NewCreatedScreen<CDVDVideoPIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_VCD), NewCreatedScreen<CVCDPIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_CD), NewCreatedScreen<CCDPIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_MUSIC), NewCreatedScreen<CMultiMusicPIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_MOVIE), NewCreatedScreen<CMultiMoviePIP>, FID_NONE, ScreenHistory::Kept},
    {static_cast<ViewId>(DVDP_PHOTO), NewCreatedScreen<CMultiPhotoPIP>, FID_NONE, ScreenHistory::Kept},
};

} // namespace

CScreenTable MediaScreens()
{
    // The array has static storage, so the table stays valid after the call.
    return kMediaScreens;
}

CScreenTable MediaPipPages()
{
    // The PIP pages reuse the full screens' view ids for movie, music and DVD, and DVD page codes
    // cast to ViewId for the disc kinds.
    return kMediaPipPages;
}

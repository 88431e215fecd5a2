#include "Source/screens/media/MediaScreens.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/media/Movie.h"
#include "Source/screens/media/Music.h"
#include "Source/screens/media/Photo.h"

namespace {

constexpr CScreenEntry kMediaScreens[] = {
    {FID_MOVIE, NewCreatedScreen<CMovieSheet>, 0, ScreenHistory::Kept},
    {FID_MUSIC, NewCreatedScreen<CMusic>, 0, ScreenHistory::Kept},
    {FID_PHOTO, NewCreatedScreen<CPhotoSheet>, 0, ScreenHistory::Kept},
};

} // namespace

CScreenTable MediaScreens()
{
    return kMediaScreens;
}

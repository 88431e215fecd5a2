/*
 * Builds the music picture-in-picture screen and reports its storage message to the music screens.
 * OnCreate lets the media-file PIP base build first and takes the music model only if none is held
 * yet. It then lays out the title bar, background, album-art tag, icon, the elapsed and total
 * times, the folder, a scrolling title, the media messages and the control bar in the PIP's
 * coordinates. When the storage message changes, the album-art tag is cleared and the other music
 * screens are told through a global action.
 */
#include "Source/screens/media/MusicPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/PIPParts.h"

#include <new>

namespace {

constexpr const WCHAR* kMusicPipTitle = u"pip_title_audio.bmp";
constexpr int kTitleHeight = 92;
constexpr int kElapsedWidth = 82;

} // namespace

// The base is given the white, red and yellow PIP font colours.
CMusicPIP::CMusicPIP() : CMediaFilePIP(PIPF_WHITE, PIPF_RED, PIPF_YELLOW) {}

int CMusicPIP::OnCreate(const IxElementParams* params)
{
    const int r = CMediaFilePIP::OnCreate(params);
    // Taking the model only when none is held means a rebuild never takes a second one.
    if (!m_pModel)
        TakeModel(GetMusicModel());
    AddPipTitleBar(this, kMusicPipTitle, kTitleHeight);
    AddPipPicture(this, 0, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT), u"pip_audio_sub_bg.bmp");
    // The tag shows the current song's art file (index 1), with pip_audio_album.bmp as the
    // fallback picture.
    PlaceMediaElement(
        this, new (std::nothrow) CMusicTagPanel(1, u"__CurrentTag.tmg_", PipPicturePath(u"pip_audio_album.bmp").Text()),
        PIP_ALBUMART, PipBox(140, 112, 118, 118));
    AddPipPicture(this, 0, PipBox(24, 269, 32, 109), u"pip_audio_icon3.bmp");
    // The elapsed time runs into the total's leading space: "00:00:00" is
    // wider than 77 px in the 19 px font.
    AddPipText(this, MVC_POSITION, PipBox(66, 273, kElapsedWidth, 24), PIPF_WHITE);
    AddPipText(this, MVC_LENGTH, PipBox(143, 273, 100, 24), PIPF_WHITE);
    AddPipText(this, MVC_FOLDER, PipBox(66, 310, 312, 24), PIPF_WHITE);
    AddPipMarquee(this, MVC_TITLE, PipBox(66, 347, 312, 24), PIPF_WHITE);
    AddPipMediaMessages(this);
    AddPipControlBar(this, TRUE);
    return r;
}

void CMusicPIP::StorageMessageShown(BOOL)
{
    // The argument is not read: both showing and hiding post the action and clear the tag.
    PushGlobalAction(MUS_STORAGEMESSAGEPOSTED, AEV_DEFAULT, 0);
    SetText(MVC_TAG, IxString(u""));
}

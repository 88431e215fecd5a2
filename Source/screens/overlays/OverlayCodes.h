// The numbers of the overlay screens: the on-screen display's size and
// time, its title-bar pages, the volume box's place and its elements.
#pragma once

#include "Source/base/ShellIds.h"

enum : int {
    OSD_WIDTH = 800,
    OSD_HEIGHT = 90,
    OSD_TIMEOUT = 5000, // ms the bar stays after it showed
};

// The navigation states the overlays ask for (GetNaviState).
enum : int {
    OVNAVI_MAP = 2,    // the map fills the screen (the bar beside it)
    OVNAVI_PIPMAP = 3, // the map beside the picture-in-picture panel
};

// The volume box: its place, its time and its elements.
enum : int {
    VOLOSD_X = 168,
    VOLOSD_Y = 158,
    VOLOSD_WIDTH = 464,
    VOLOSD_HEIGHT = 164,
    VOLOSD_TIMEOUT = 1500,              // ms after the last change
    VOLOSD_HOLDMS = 800,                // the buttons repeat after this hold
    VOLOSD_REPEATMS = 100,              // and then every this many ms
    VOLOSD_STEPTEXT = FID_EXT_KEYPRESS, // the same number as that shell code
    VOLOSD_BAR = 13602,
    VOLOSD_BARFRAMES = 26,
};

// The DVD screen's disc pages, each a page of the picture-in-picture layer:
// a DVD video disc, a video CD, an audio CD, and the music, video and photo
// files of a data disc.
enum : int {
    PIPP_DVDVIDEO = 5343,
    PIPP_VCD = 5344,
    PIPP_CD = 5345,
    PIPP_DATAMUSIC = 5346,
    PIPP_DATAMOVIE = 5347,
    PIPP_DATAPHOTO = 5348,
};

// The numbers every picture-in-picture screen shares: the panel beside the
// navigation map, the layout grid's elements, the fixed element ids, the
// five 19-pixel fonts and the actions the screens post.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/SheetCodes.h"

// The panel: the right half of the screen.
enum : int {
    PIP_X = 400,
    PIP_WIDTH = 400,
    PIP_HEIGHT = 480,
    PIP_BARHEIGHT = 90, // the top and bottom bars
    PIP_MIDDLETOP = 90, // the middle area between them
    PIP_MIDDLEHEIGHT = 300,
    PIP_HOLDMS = 800, // the previous and next buttons report a hold after this
};

// Element ids with one meaning on every PIP screen.
enum : int {
    PIP_PLAY = MSC_PLAY,
    PIP_PAUSE = MSC_PAUSE,
    PIP_PREVIOUS = MSC_PREVIOUS,
    PIP_NEXT = MSC_NEXT,
    PIP_SEARCHBACK = MSC_SEARCHBACK,       // the previous button held
    PIP_SEARCHFORWARD = MSC_SEARCHFORWARD, // the next button held
    PIP_FULLSCREEN = ACMD_ACTIVITY0 + 1,   // the source's full screen again (activity 0, where 1)
    PIP_CONTROLPAGE = 3305,
    PIP_INFOPANEL = 3309,
    PIP_DRIVECOVER = MSC_PARKBRAKE,
    PIP_VIDEOWINDOW = 3452,
    PIP_VIDEOOFF = 3453,
    PIP_REMOVEDMESSAGE = 3440, // the media screens' storage message too
    PIP_CHOOSEMESSAGE = 3441,
    PIP_ALBUMART = 3770,
    PIP_RESTARTIDLE = 12802, // restarts the control page's idle time
};

// The PIP texts' fonts: slots of the unit's font table, all 19 px.
enum : int {
    PIPF_WHITE = 41,      // normal
    PIPF_RED = 42,        // preparing
    PIPF_WHITEPLAIN = 43, // playing, movies
    PIPF_REDPLAIN = 44,   // preparing, movies
    PIPF_YELLOW = 46,     // messages and fast search
};

// The events the PIP screens' key mapping hears.
enum : int {
    PIPK_NEXT = FID_EXT_SEEKUPHELD,             // 10101
    PIPK_PREVIOUS = FID_EXT_SEEKDOWNHELD,       // 10102
    PIPK_SEEKUP = KEY_REMOTE_LEFTUPHELD,        // 10131
    PIPK_SEEKDOWN = KEY_REMOTE_LEFTDOWNHELD,    // 10132
    PIPK_SWNEXT = KEY_REMOTE_RIGHTUPHELD,       // 10161
    PIPK_SWPREVIOUS = KEY_REMOTE_RIGHTDOWNHELD, // 10162
    PIPK_PLAYPAUSE = KEY_REMOTE_PLAYPAUSEHELD,  // 10163
    PIPK_CALLIN = BTA_CALLIN,                   // 10013: a call came in
    PIPK_CALLENDED = BTA_CALLENDED,             // 10014: the call ended
    PIPK_REPAINTFIRST = KEY_ACTION_FIRST,       // the keys that mark the screen for repaint
    PIPK_REPAINTLAST = KEY_ACTION_LAST,
};

// The ids of the DVD video page: its control pages, their buttons and
// texts, the pads' keys, the popups, the indicators and the tap the
// control bars restart their idle time with.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"

enum DvdVideoId : int {
    // The control pages.
    DVDV_PAGEPLAY = IXPAGE_B_FIRST,
    DVDV_PAGEREPEAT = IXPAGE_B_FIRST + 1,
    DVDV_PAGECURSOR = IXPAGE_B_FIRST + 2,
    DVDV_PAGEENTRY = 12701,
    // The buttons of the pages.
    DVDV_SECONDPAGE = 12601,
    DVDV_CURSORPAGE = 12602,
    DVDV_TITLEMENU = 12605,
    DVDV_ROOTMENU = 12606,
    DVDV_SUBTITLE = 12607,
    DVDV_AUDIO = 12608,
    DVDV_ANGLE = 12609,
    DVDV_INFO = 12611,
    DVDV_RETURN = 12612,
    DVDV_CHAPTERKEY = 12613,
    DVDV_BACK = 12622,
    DVDV_ENTRYPAGE = 12623,
    DVDV_TITLEREPEAT = 12624,
    DVDV_CHAPTERREPEAT = 12625,
    DVDV_BACKTOSECOND = 12626,
    DVDV_TITLEKEY = 12627,
    DVDV_SHOWALL = 12630,
    DVDV_PIP = FID_EXT_VOICELAST,
    DVDV_MODE = FID_EXT_MODEBUTTON,
    // The cursor page: back, the pad's move and its five keys.
    DVDV_CURSORMOVE = 12655,
    DVDV_CURSORBACK = 12656,
    DVDV_PADLEFT = BTN_DVD_PADLEFT,
    DVDV_PADRIGHT = BTN_DVD_PADRIGHT,
    DVDV_PADUP = BTN_JOGUP,
    DVDV_PADDOWN = BTN_JOGDOWN,
    DVDV_PADSELECT = BTN_JOGCENTER,
    // The number pad: the digits 0 to 9 and enter.
    DVDV_DIGIT0 = BTN_ZOOM,
    DVDV_DIGIT9 = BTN_ANGLE,
    DVDV_ENTER = 12672,
    DVDV_PAD = FID_DVD_PAD,
    // The texts.
    DVDV_COUNTER = 12681,
    DVDV_AUDIOCOUNT = 12692,
    DVDV_AUDIOLANGUAGE = 12693,
    DVDV_SUBTITLECOUNT = 12694,
    DVDV_SUBTITLELANGUAGE = 12695,
    DVDV_TITLETEXT = 12716,
    DVDV_CHAPTERTEXT = 12717,
    // The indicators: the search speed and the repeat.
    DVDV_SPEED = 12697,
    DVDV_REPEATICON = FID_MODEICON,
    // The popups and the control bar of the play page.
    DVDV_INFOPOPUP = 12709,
    DVDV_CONTROLBAR = 12710,
    DVDV_CAPTUREPOPUP = 12711,
    DVDV_INVALIDPOPUP = 12712,
    // A tap of the control bars: their idle time starts again.
    DVDV_TAP = 12730,
};

// The DVD model's notices the video page acts on (the kind of its
// notifications).
enum DvdVideoNotice : int {
    DVDVN_AUDIO = 74,
    DVDVN_SUBTITLE = 75,
    DVDVN_ANGLE = 76,
    DVDVN_SEARCH = 85,
    DVDVN_DISCINFO = 92,
    DVDVN_OUTOFRANGE = 103,
    DVDVN_CONFIRMED = 104,
    DVDVN_TITLE = 115,
    DVDVN_PLAYMODE = 206,
};

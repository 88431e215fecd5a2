// The vocabulary of the media views (the views bound to a file model): the
// children they drive, the bits of their absent-children mask, their
// indicator entries, the notifications of the media models they hear beyond
// those of MediaCodes.h, and their message codes.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/models/MediaCodes.h"
#include "Source/ui/SheetCodes.h"

// Children of a media view (the shared ones keep the model sheet's names).
enum : int {
    MVC_FOLDER = MSC_INFO1,
    MVC_TITLE = MSC_INFO2,
    MVC_PREVNAME = -3704,
    MVC_NEXTNAME = -3705,
    MVC_COUNT = MSC_TRACKTOTAL,
    MVC_NUMBER = MSC_TRACKNUMBER,
    MVC_POSITION = MSC_POSITION,
    MVC_LENGTH = MSC_PROGRESS,
    MVC_PARK = MSC_PARKBRAKE,
    MVC_PREVIEWPREV = 3744,
    MVC_PREVIEWNEXT = 3745,
    MVC_PREVIEWPLAY = 3746,
    MVC_SEARCHBACKSTEP = BTN_LEFTUP,
    MVC_SEARCHBACKRUN = BTN_LEFTDOWN,
    MVC_SEARCHFWDSTEP = 3752,
    MVC_SEARCHFWDRUN = 3753,
    MVC_AUTOSTEPBACK = BTN_NAVI,
    MVC_AUTOSTEPFWD = 3755,
    MVC_REPEAT = BTN_REPEAT,
    MVC_REPEATONE = MSC_REPEATONE,
    MVC_REPEATFOLDER = MSC_REPEATFOLDER,
    MVC_REPEATALL = MSC_REPEATALL,
    MVC_RANDOM = BTN_RANDOM,
    MVC_RANDOMFOLDER = MSC_RANDOMFOLDER,
    MVC_RANDOMALL = MSC_RANDOMALL,
    MVC_TAG = 3770,
    MVC_PREVTAG = 3771,
    MVC_NEXTTAG = 3772,
    MVC_DRAGARM = 3773,
    MVC_STORAGE = 3420,
};

// Bits of a media view's absent-children mask.
enum : unsigned {
    MVM_PLAYBUTTONS = MSM_PLAYBUTTONS,
    MVM_LENGTH = MSM_PROGRESS,
    MVM_POSITION = MSM_POSITION,
    MVM_FOLDER = MSM_INFO1,
    MVM_TITLE = MSM_INFO2,
    MVM_PREVNAME = 0x40000,
    MVM_NEXTNAME = 0x80000,
    MVM_TAG = 0x1000000,
    MVM_PREVTAG = 0x2000000,
    MVM_NEXTTAG = 0x4000000,
    MVM_PARK = 0x20000000,
};

// Indicator entries of the media screens.
enum : int {
    MVP_STORAGECHOICE = 1,
    MVP_SCAN = 2,
    MVP_PREPARING = 3,
    MVP_REPEATALL = 4,
    MVP_REPEATONE = 5,
    MVP_REPEATFOLDER = 6,
    MVP_RANDOMALL = 7,
    MVP_RANDOMONE = 8,
    MVP_RANDOMFOLDER = 9,
    MVP_AUTOSTEP = 10,
    MVP_AUTOSTEPFOLDER = 11,
    MVP_FASTSEARCH = 12,
    MVP_FASTFORWARD = 13,
    MVP_FASTBACK = 14,
    MVP_CONNECTION = 25, // the message MVG_CONNECTION: no device found
    MVP_EMPTY = 26,      // MVG_EMPTY: no file to play
    MVP_MESSAGE = 27,    // any other message
    MVP_STORAGEBASE = 5, // + the storage's device number
};

// Notifications of the media models the views hear beyond MediaCodes.h.
enum : int {
    MVN_TRICKCANCELLED = 4,
    MVN_POSITIONNOW = 33,
    MVN_SEARCHPOSNOW = 53,
    MVN_PREVIEWSTART = 43,
    MVN_PREVIEWMOVE = 44,
    MVN_PREVIEWEND = 45,
    MVN_AUTOSTEPON = MMN_AUTOSTEPBEGIN,
    MVN_AUTOSTEPOFF = MMN_AUTOSTEPEND,
    MVN_FASTSEARCHON = MMN_SEARCHBEGIN,
    MVN_FASTSEARCHTURN = MMN_SEARCHDIR,
    MVN_FASTSEARCHOFF = MMN_SEARCHEND,
    MVN_NAMES = 57,
    MVN_SCANSTART = MME_SCANSTARTED,
    MVN_SCANEND = MMN_SCANENDED,
    MVN_STORAGECHOICE = 201,
    MVN_STORAGECHANGED = MMN_NOSTORAGE,
    MVN_LISTCHANGED = MMN_STORAGESELECTED,
    MVN_SELECTPENDING = 204,
    MVN_SCANRESULTS = 205,
    MVN_COUNTCHANGED = 206,
    MVN_APOINT = 211,
    MVN_APOINTCLEARED = 212,
    MVN_BPOINT = 213,
    MVN_ABCLEARED = 214,
};

// Trick bits the views read beside those of MediaCodes.h.
enum : unsigned {
    MVT_AUTOSTEP = MTB_AUTOSTEP,
    MVT_PLAYTRICKS = MTB_FASTSEARCH | MVT_AUTOSTEP | MTB_SKIP, // a press of pause ends them
};

// Message codes of the media views: 8 to 10 keep the play list, any other
// skips to the next file when the screen shows nothing for it.
enum : int {
    MVG_CONNECTION = 8,
    MVG_KEEP = 9,
    MVG_EMPTY = 10,
    MVG_UNPLAYABLE = 11,
};

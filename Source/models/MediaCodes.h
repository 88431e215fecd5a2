// The vocabulary of the media models (the models that play files from a
// storage) and of their media tree: states, option and play-mode bits, the
// notifications they queue (model id low, code high) and the events they
// deliver at once, the reports they take from their players and scans.
#pragma once

// Play states of a media model.
enum : int {
    MMS_IDLE = 0,       // nothing prepared
    MMS_STOPPED = 2,    // a stop, an error or a missing file ended the last attempt
    MMS_PREPARING = 12, // the file was handed to the player; its "opened" report is awaited
    MMS_HELD = 13,      // prepared, a hook of the concrete model refused to start it
    MMS_PLAYING = 16,
    MMS_PAUSED = 20,
    MMS_ENDED = 22, // the player reported the end of the file
};

// Options of a media model, set by the concrete model.
enum : unsigned {
    MMO_FOLLOWTREE = 0x1,         // the target list follows the whole media tree
    MMO_PRESTATEVIEW = 0x2,       // views see the pre-state while preparing
    MMO_PLAYONTAKE = 0x10,        // start playing when resources are taken
    MMO_SHOWONPREPARE = 0x100,    // show the video as soon as a file is prepared
    MMO_STEPSEARCHPAUSE = 0x1000, // a step search leaves the model paused
    MMO_FASTSEARCHPAUSE = 0x2000, // a continuous search pauses playback
    MMO_TICKPOSITION = 0x10000,   // the position is kept by the tick count
    MMO_SUBTITLES = 0x1000000,    // load subtitles
    MMO_HOLDEVENTS = 0x10000000,  // deliver the hold events
};

// Play-mode bits.
enum : unsigned {
    MPM_LOOPOFF = 0x1,
    MPM_RANDOM = 0x10,
    MPM_REPEATONE = 0x10000000,
    MPM_REPEATFOLDER = 0x20000000,
};

// Status bits of a media model beside the resource bits of the base.
enum : unsigned {
    MMSB_VIDEOSHOWN = 0x200000,
    MMSB_HOLD = 0x4000000,
    MMSB_OVERLAY = 0x8000000,
    MMSB_VIDEOWANTED = 0x20000000,
    MMSB_HOLDSVIDEO = 0x444, // the video of any zone
    MMSB_HOLDSANY = 0x555,   // audio or video of any zone
};

// Trick-play bits (the trick modes themselves come with the concrete models).
enum : unsigned {
    MTB_STEPSEARCH = 0x1,
    MTB_FASTSEARCH = 0x2,
    MTB_SEARCH = 0x3,
    MTB_TARGETSCAN = 0x100,
    MTB_SKIP = 0x200,
    MTB_SCANORSKIP = 0x300,
};

// Video display mode of a model that shows no video.
inline constexpr int kMediaNoVideo = -100;
// Video window mode not yet set.
inline constexpr int kMediaWindowUnset = -2;

// Notifications of a media model (code in the high half).
enum : int {
    MMN_FAILED = 0x02, // reason: the player's error, 15, 11 missing file, 13 or 14
    MMN_LISTCHANGED = 0x06,
    MMN_TARGET = 0x08,   // the current index
    MMN_NOTHING = 0x0c,  // -1
    MMN_PREPARED = 0x0d, // the length
    MMN_PLAYING = 0x10,  // the index
    MMN_PAUSED = 0x14,   // the index
    MMN_ENDED = 0x16,    // the length
    MMN_LISTEND = 0x18,  // the index
    MMN_POSITION = 0x20, // the second
    MMN_VIDEOSHOWN = 0x22,
    MMN_OVERLAYOFF = 0x23,
    MMN_OVERLAYON = 0x24,
    MMN_SEARCHPOS = 0x34,
    MMN_RESET = 0x69,
    MMN_LOOP = 0xd1,
    MMN_RANDOM = 0xd2,
};

// Reasons of MMN_FAILED.
enum : int {
    MMR_MISSING = 11,
    MMR_PLAYERFAILED = 15,
};

// Notifications of the media tree (code in the high half; value the node
// unless said).
enum : int {
    MTN_SCANNED = 0x65,  // a folder (re)scanned: its content may have changed
    MTN_GONE = 0x66,     // a folder gone (storage absent or folder removed)
    MTN_MODEWORD = 0x67, // value: the mode word
    MTN_FOLDER = 0x68,   // the current folder changed
    MTN_FILES = 0x6c,    // the files of a folder changed
    MTN_REMOVED = 0x6d,  // a folder left the tree
    MTN_NODEGONE = 0x6f, // a node removed (its own file deleted when flagged)
    MTN_SCANSTART = 0x70,
    MTN_SCANEND = 0x72,
    MTN_SCANSTEP = 0x73,
};

// Kinds of the media tree's change records.
enum : int {
    MTC_REMOVED = 3,
    MTC_ADDED = 4,
    MTC_CHANGED = 6, // a top folder's content changed
    MTC_GONE = 7,    // a top folder is gone
};

// Flags of the media tree's nodes beside those of the file system.
enum : unsigned {
    MTF_OWNFILE = 0x8,    // the node stands for a file deleted with it
    MTF_KEEPFILES = 0x20, // the node keeps removed files
};

// Events a media model delivers at once.
enum : int {
    MME_PREPARING = 12, // the index
    MME_STOPPED = 18,   // the index
    MME_HOLDEND = 37,
    MME_HOLDBEGIN = 38,
};

// Actions a media model takes.
enum : int {
    MMA_CLEANUP = 22,      // the cleanup hook's parameter
    MMA_STORAGECHECK = 36, // a storage came or went: the tree tests its top folders
    MMA_SCAN = 54,         // a scan thread's report
};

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
    // Shown play states the screens read as playing besides MMS_PLAYING.
    MMS_SEARCHPLAYING = 32, // a continuous search runs
    MMS_STEPPLAYING = 52,   // a step search runs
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

// Trick-play bits: one per trick mode, each with a timer of its own.
enum : unsigned {
    MTB_STEPSEARCH = 0x1,
    MTB_FASTSEARCH = 0x2,
    MTB_SEARCH = 0x3,
    MTB_AUTOSTEP = 0x10,
    MTB_TARGETSCAN = 0x100,
    MTB_SKIP = 0x200,
    MTB_SCANORSKIP = 0x300,
    MTB_LISTSCAN = 0x400,
    MTB_SKIPMODES = 0x212, // the modes a play key steps or ends: fast search, automatic stepping, skip
    MTB_ALL = 0x713,
};

// The trick modes' timer intervals (ms).
enum : int {
    MTT_STEPHOLD = 2000,
    MTT_SEARCHSTEP = 1000,
    MTT_AUTOSTEP = 1000,
    MTT_TARGETSCAN = 500,
    MTT_SKIP = 500,
    MTT_LISTSCAN = 5000,
};

// A search steps this many times in one direction before its step grows.
inline constexpr int kSearchRepeatsBeforeLargeStep = 10;
// Seconds of each target an intro scan plays.
inline constexpr int kIntroScanSeconds = 10;

// States of a storage in a media model's storage list.
enum : int {
    MSS_KNOWN = 0,    // present, not to be scanned (not mounted)
    MSS_PENDING = 1,  // to be scanned
    MSS_SCANNING = 2, // being scanned; its files are the target list
    MSS_SCANNED = 3,
};

// Storage modes of a media model.
enum : int {
    MSM_NONE = 0,
    MSM_ROOT = 1,   // a root path was given at set-up
    MSM_NOROOT = 2, // no root path
};

// States of a media model's storage scan.
enum : int {
    MSC_NONE = 0,
    MSC_SCANNING = 1,
    MSC_ENDED = 2,
};

// The storage scan's fast poll (ms), and how long the end of a scan thread
// (a storage's or a folder's) is waited for.
inline constexpr int kScanFastPollMs = 100;
inline constexpr unsigned kScanEndWaitMs = 3000;
// Storage ids a media model answers, from its first id on.
inline constexpr int kStorageFamilySpan = 10;

// Reasons the status hook (SaveLastStatus) is called with.
enum : int {
    MSR_DETACHED = -2, // the playing storage went: the position (value) is kept at once
    MSR_POSITION = -1, // the position (value) was posted
    MSR_RELEASED = 0,  // the resources were released
    MSR_PREPARED = 1,  // a file was prepared (value: its size)
    MSR_PLAYMODE = 2,  // a play mode or the play state changed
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
    MMN_LISTSCANBEGIN = 0x2b, // the index
    MMN_LISTSCANSTEP = 0x2c,  // the index
    MMN_LISTSCANEND = 0x2d,   // the index taken, -1 none
    MMN_AUTOSTEPBEGIN = 0x2e, // the index
    MMN_AUTOSTEPEND = 0x2f,   // 0
    MMN_AUTOSTEPMOVE = 0x31,  // the index
    MMN_SEARCHBEGIN = 0x33,   // 1 continuous, 0 step
    MMN_SEARCHPOS = 0x34,
    MMN_SEARCHDIR = 0x36, // 1 while a continuous search runs, else 0
    MMN_SEARCHEND = 0x37, // 1
    MMN_SKIPBEGIN = 0x38, // the index
    MMN_SCANMOVE = 0x39,  // the index (-1 none)
    MMN_SKIPEND = 0x3b,   // the index
    MMN_RESET = 0x69,
    MMN_SUBTITLESCHANGED = 0xd0, // the captions of the current file were replaced
    MMN_SCANCANCELLED = 0x71,    // 0
    MMN_SCANENDED = 0x72,        // 0
    MMN_NOSTORAGE = 0xca,        // the storage id: gone or not known
    MMN_STORAGESELECTED = 0xcb,  // the storage id
    MMN_PROVISIONALFOUND = 0xcc, // 0: the provisional target was found by the scan
    MMN_FIRSTFILES = 0xcd,       // 0: the first files arrived
    MMN_FILESMERGED = 0xce,      // 0
    MMN_LOOP = 0xd1,
    MMN_RANDOM = 0xd2,
};

// Reasons of MMN_FAILED.
enum : int {
    MMR_MISSING = 11,
    MMR_TOOLARGE = 13,
    MMR_CODEC = 14,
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
    MME_AUTOSTEP = 33,  // the position: the intro scan moves on
    MME_HOLDEND = 37,
    MME_HOLDBEGIN = 38,
    MME_SCANSTARTED = 112,  // 0
    MME_STORAGEADDED = 201, // the storage id
};

// Actions a media model takes.
enum : int {
    MMA_CLEANUP = 22,      // the cleanup hook's parameter
    MMA_STORAGECHECK = 36, // a storage came or went: the tree tests its top folders
    MMA_SCAN = 54,         // a scan thread's report
};

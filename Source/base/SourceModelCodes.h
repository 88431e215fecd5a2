// The vocabulary of a source model as its screens see it (IxSourceModel):
// the notifications it posts to its screens, the values they carry, the
// status bits the screens read, the play states and the play and order
// modes. A device-source model's own codes (DeviceSourceCodes.h) and the
// model base's status bits (ModelCodes.h) are these codes: the names here
// are defined by theirs, so the two cannot drift apart.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"

// Notifications of a source model (the kind of an action whose id is the
// model id). Where the screens only react to a kind without telling what it
// stands for, the name says what they do with it.
enum : int {
    SMN_FAILED = AUXN_FAILED,               // value: SMF_* or the device's own error
    SMN_NODECOMPLETE = AUXN_NODECOMPLETE,   // value: the node; 0 when there is no media
    SMN_NODEPART = AUXN_NODEPARTIAL,        // more of a node is to come
    SMN_CONNECTION = AUXN_CONNECTION,       // value: SMC_*
    SMN_SEEKABLE = AUXN_SEEKABLE,           //
    SMN_PLAYOUTCOME = AUXN_PLAYOUTCOME,     // value 1 a target started, 0 stopped or refused
    SMN_LENGTH = AUXN_STARTLENGTH,          // value: the length at the start of playback
    SMN_PLAYING = AUXN_PLAYING,             //
    SMN_STOPPED = AUXN_STOPPED,             //
    SMN_PAUSED = AUXN_PAUSED,               //
    SMN_ENDED = 0x16,                       //
    SMN_POSITION = AUXN_POSITION,           // value: the position in seconds
    SMN_POSITIONNOW = 0x21,                 // the same, repainted at once
    SMN_VIDEOREADY = AUXN_VIDEOREADY,       //
    SMN_VIDEOVISIBLE = AUXN_VIDEOVISIBLE,   //
    SMN_VIDEOSUSPENDED = AUXN_VIDEOSUSPEND, // value 1
    SMN_VIDEOSHOWN = AUXK_VIDEOSHOWN,       // the model shows its hidden video again
    SMN_VIDEOHIDDEN = AUXK_VIDEOHIDDEN,     // the model hid its video
    SMN_VIDEOEVENT = AUXN_DEVICEVIDEO,      //
    SMN_PANELHOLD = 0x2e,                   // the video panel keeps its controls up
    SMN_PANELRELEASE = 0x2f,                // the video panel may hide its controls again
    SMN_PANELRELEASE2 = 0x30,
    SMN_PANELHOLDIF = 0x33,  // holds with a non-zero value
    SMN_SEEKPOSITION = 0x34, // value: a position the progress bar shows
    SMN_SEEKPOSITIONNOW = 0x35,
    SMN_PANELRELEASEIF = 0x37, // releases with a non-zero value
    SMN_PANELHOLD2 = 0x38,
    SMN_PANELRELEASE3 = 0x3b,
    SMN_CURRENTNODE = AUXN_NODECHANGED, //
    SMN_TITLE = AUXN_TITLE,             //
    SMN_LENGTHCHANGED = AUXN_LENGTH,    // value: the length
    SMN_TRACKTOTAL = AUXN_TRACKTOTAL,   // value: the total
    SMN_TRACKNUMBER = AUXN_TRACKNUMBER, // value: the number
    SMN_PLAYMODE = AUXN_PLAYMODEA,      // value 0: no play mode
    SMN_ORDERMODE = AUXN_PLAYMODEB,     // value 0: no order mode
};

// Values of SMN_FAILED the screens tell apart.
enum : int {
    SMF_CONNECTION = AUXF_CONNECTION,
    SMF_REFRESH = AUXF_REFRESH,
    SMF_PLAY = AUXF_PLAY,
};

// Values of SMN_CONNECTION.
enum : int {
    SMC_DETACHED = AUXC_DETACHED,
    SMC_ATTACHED = AUXC_ATTACHED,
    SMC_CONNECTED = AUXC_CONNECTED,
};

// Status bits of a source model the screens read.
enum : unsigned {
    SMS_VIDEOON = MSB_VIDEOON,         // the video runs
    SMS_VIDEOHIDDEN = MSB_VIDEOHIDDEN, // the model hid it
    SMS_VIDEODELAY = MSB_VIDEOOFFWAIT, // the video-off delay runs
    SMS_SILENT = 0x10000000,           // the source has no audio of its own
};

// Play states of a source model as the screens see them.
enum : int {
    SPS_NONE = AUXS_IDLE,
    SPS_PLAYING = AUXS_PLAYING,
    SPS_PAUSED = AUXS_PAUSED,
};

// Play modes and order modes of a source model: repeat the whole list (the
// DVD deck's plain play), its folder (a DVD's title) or one item (a
// chapter, a track); random over the whole list or the folder.
enum : int {
    SPM_REPEATALL = AUXM_A_FIRST,
    SPM_REPEATFOLDER = AUXM_A_FIRST + 1,
    SPM_REPEATONE = AUXM_A_FIRST + 2,
    SPM_NONE = AUXM_A_OFF, // no play mode
    SPM_RANDOMALL = AUXM_B_FIRST,
    SPM_RANDOMFOLDER = AUXM_B_FIRST + 1,
    SPM_ORDERNONE = AUXM_B_OFF, // no order mode
};

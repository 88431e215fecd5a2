// The vocabulary of the model-bound screens (the source models' own codes
// are in SourceModelCodes.h): the standard children of a model sheet and the bits of its
// missing-children mask, its numbered panels, its device-cycle states and
// message codes, the shell's actions the screens hear or send, and the
// overlay layer's actions.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/base/SourceModelCodes.h"

// Standard children of a model sheet.
enum : int {
    MSC_PLAY = BTN_PLAYPAUSE,
    MSC_PAUSE = BTN_PAUSE,
    MSC_PREVIOUS = BTN_PREV,
    MSC_NEXT = BTN_NEXT,
    MSC_SEARCHBACK = 3742,
    MSC_SEARCHFORWARD = 3743,
    MSC_REPEATONE = 3761,
    MSC_REPEATFOLDER = 3762,
    MSC_REPEATALL = 3763,
    MSC_RANDOMFOLDER = 3766,
    MSC_RANDOMALL = 3767,
    MSC_MESSAGECLOSE1 = 3390,
    MSC_MESSAGECLOSE3 = 3392,
    MSC_SHOWPAGEA = 3400,
    MSC_SHOWPAGEB = 3401,
    MSC_SHOWPAGEC = FID_EXT_LISTBUTTON,
    MSC_VIDEOCONTROLS = FID_EXT_PAGEBACK,
    MSC_STEPPAGEA = 3410,
    MSC_STEPPAGEB = 3411,
    MSC_STEPPAGEC = 3412,
    MSC_PROGRESS = -3712,
    MSC_POSITION = -3711,
    MSC_LENGTH = -3710,
    MSC_TRACKTOTAL = -3706,
    MSC_TRACKNUMBER = -3707,
    MSC_INFO1 = -3700,
    MSC_INFO2 = -3703,
    MSC_PARKBRAKE = -3451,
};

// Bits of the missing-children mask.
enum : unsigned {
    MSM_PLAYBUTTONS = 0x1,
    MSM_PROGRESS = 0x2,
    MSM_POSITION = 0x4,
    MSM_LENGTH = 0x8,
    MSM_TRACKTOTAL = 0x10,
    MSM_TRACKNUMBER = 0x20,
    MSM_INFO1 = 0x10000,
    MSM_INFO2 = 0x20000,
    MSM_PARKBRAKE = 0x10000000,
};

// Numbered panels of a model sheet (indicator keys of the sheet).
enum : int {
    MSP_CONNECTING = 1,
    MSP_STATUS = 2,
    MSP_REPEATALL = 5,
    MSP_REPEATONE = 6,
    MSP_REPEATFOLDER = 7,
    MSP_RANDOMALL = 8,
    MSP_ORDERSPARE = 9,
    MSP_RANDOMFOLDER = 10,
    MSP_DEVICEFAILED = 11, // the message of a failed device (MSG_DEVICEFAILED)
    MSP_MODELERROR = 12,   // of an error the model reported (MSG_MODELERROR)
    MSP_MESSAGE = 13,      // any other message
};

// States of the device cycle of a model sheet.
enum : int {
    MSS_IDLE = 0,
    MSS_WAITDEVICE = 1,
    MSS_NOMEDIA = 2,
    MSS_CLOSING = 3,
    MSS_CLOSINGREFRESH = 4,
    MSS_FAILED = 11,
};

// Message codes of a model sheet.
enum : int {
    MSG_REFRESHFAILED = 3,
    MSG_DEVICEFAILED = 8,
    MSG_MODELERROR = 10,
};

// Pop-up state of a model sheet.
enum : int {
    MSU_NONE = 0,
    MSU_LAYER = 1,
    MSU_PANEL = -1,
};

// The change that came with an overlay page: its start and back.
enum : int {
    OVC_START = 1,
    OVC_BACK = 4,
    OVC_MOVIEVIEW = FID_FILES, // an overlay page change from the movie screen
};

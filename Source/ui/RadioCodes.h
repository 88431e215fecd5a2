// The vocabulary of the radio views: the children a radio screen may have,
// the bits of its missing-children mask, the buttons it turns into tuner
// operations, its indicator keys and its search states.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/SheetCodes.h"

// Children a radio view fills (negative ids are decorative labels).
enum : int {
    RVC_FREQUENCY = 3820,
    RVC_FREQMARKER = 3821,
    RVC_BAND = 3824,
    RVC_TUNINGMARK = -3826,
    RVC_STEREO = 3827,
    RVC_MONO = 3828,
    RVC_SIGNAL = 3829,
    RVC_PRESETLIST = 3835, // the presets' list; its choice is the action {3835, kind, row}
    RVC_PRESETDOWN = 3836,
    RVC_PRESETUP = 3837,
    RVC_STOREPRESET = 3838,
    RVC_PRESET = 3839,
    RVC_SCAN = BTN_BROADCAST_SCAN,
    RVC_SCANCANCEL = BTN_BROADCAST_SCANCANCEL,
    RVC_CHANNELNAME = MSC_INFO2,
    RVC_CHANNELCOUNT = MSC_TRACKTOTAL,
    RVC_CHANNELPOS = MSC_TRACKNUMBER,
    RVC_DRIVINGLOCK = MSC_PARKBRAKE,
    RVC_SEARCHVIEW = 5220,  // the scan popup over the whole sheet
    RVC_CHANNELLIST = 3830, // the channel list of the broadcast channel panels
};

// The list keys a broadcast channel panel hears (kind AEV_DEFAULT).
enum : int {
    RVA_LISTSELECT = 450, // the list's current item chosen
    RVA_LISTNEXT = 451,   // the next item made current
    RVA_LISTPREV = 452,   // the previous item made current
};

// Buttons of a radio screen (the action code is the child id).
enum : int {
    RVB_STEPDOWN = MSC_PREVIOUS,
    RVB_STEPUP = MSC_NEXT,
    RVB_REPEATDOWN = MSC_SEARCHBACK,
    RVB_REPEATUP = MSC_SEARCHFORWARD,
    RVB_SEEKUP = BTN_LEFTUP,
    RVB_SEEKDOWN = BTN_LEFTDOWN,
    RVB_SEEKHOLDUP = 3752,
    RVB_SEEKHOLDDOWN = 3753,
    RVB_BSM = BTN_RADIO_SCAN,
    RVB_BSMSTOP = BTN_RADIO_SCANSTOP,
    RVB_PRESETSCAN = 3833,
    RVB_REFRESHLIST = 3825,
    // The page buttons: the first opens the list page, the second goes back
    // to the control page; the same for the second list page.
    RVB_OPENLIST1 = 3840,
    RVB_CLOSELIST1 = 3841,
    RVB_OPENLIST2 = 3842,
    RVB_CLOSELIST2 = 3843,
};

// The pages the page buttons show, and the lists a choice tunes from (the
// page ids of group C: a list that is a page of the sheet reports its
// choice with its own id).
enum : int {
    RVG_CONTROL = IXPAGE_A_FIRST,
    RVG_LIST1 = 3841,
    RVG_LIST2 = 3843,
    RVL_FIRST = IXPAGE_C_FIRST,
    RVL_LAST = IXPAGE_C_LAST,
};

// Bits of the missing-children mask.
enum : unsigned {
    RVM_FREQUENCY = 0x1,
    RVM_CHANNELNAME = 0x2,
    RVM_FREQMARKER = 0x8,
    RVM_SCAN = 0x10,
    RVM_TUNINGMARK = 0x20,
    RVM_BAND = 0x40,
    RVM_SIGNAL = 0x100,
    RVM_STEREO = 0x200,
    RVM_MONO = 0x400,
    RVM_CHANNELCOUNT = 0x1000,
    RVM_CHANNELPOS = 0x2000,
    RVM_PRESET = 0x1000000,
    RVM_PRESETDOWN = 0x2000000,
    RVM_DRIVINGLOCK = 0x20000000,
};

// Indicator keys of a radio view.
enum : int {
    RVI_TUNING = 1,
    RVI_SCANNING = 2,
    RVI_PRESETSCAN = 4,
    RVI_DEVICEFAILED = 5, // the message of a failed device
    RVI_MODELERROR = 6,   // of an error the model reported
    RVI_MESSAGE = 7,      // any other message
};

// The popup states of the scan and search popups.
enum : int {
    RVP_INDICATOR = -1, // the indicator stands for the popup
    RVP_NONE = 0,
    RVP_SHOWN = 1,
};

// What UpdateSearchState found.
enum : int {
    RVS_IDLE = 0,
    RVS_TUNING = 1,
    RVS_SCANNING = 2,
    RVS_SEARCHLIST = 3,
};

// A radio model's notification the views hear beyond the model's own list:
// the frequency marker moved.
enum : int {
    RVN_FREQMARKER = 211,
};

// Messages a radio view tells apart (RN_TUNEFAILED's value).
enum : int {
    RVX_DEVICEFAILED = MSG_DEVICEFAILED,
    RVX_MODELERROR = MSG_MODELERROR,
};

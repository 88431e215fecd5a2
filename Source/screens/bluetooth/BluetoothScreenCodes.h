// The numbers of the Bluetooth screen: its page sheet and pages, the
// children of the pages, the menu bar's buttons, the message layers, the
// bridge's status words and the unit fonts the pages write with.
#pragma once

#include "Source/base/ShellIds.h"

// The page sheet and its pages.
enum : int {
    BTP_PAGESHEET = 3300,
    BTP_CALL = 12130,
    BTP_DIAL = 12150,
    BTP_PHONEBOOK = 12170,
    BTP_MUSIC = 12400,
    BTP_DEVICES = 12420,
};

// Buttons of the menu bar and of the pages' title bars.
enum : int {
    BTB_CALLPAGE = 12145, // back to the call page
    BTB_DIALPAGE = 12146,
    BTB_PHONEBOOKPAGE = 12147,
    BTB_MUSICPAGE = 12148,
    BTB_DEVICEPAGE = 12149,
};

// The call page's children.
enum : int {
    BTCV_STATE = 12131,  // the clock, the call state or the call time
    BTCV_NUMBER = 12132, // the number, large (nobody in the phonebook has it)
    BTCV_CALL = 12133,
    BTCV_END = 12134, // ends an outgoing or active call, rejects a ringing one
    BTCV_ANSWER = 12135,
    BTCV_TOUNIT = 12137,  // the call's voice to the car
    BTCV_TOPHONE = 12138, // the call's voice to the phone
    BTCV_VOLUMEUP = 12140,
    BTCV_VOLUMEDOWN = 12141,
    BTCV_VOLUME = 12139,
    BTCV_NUMBERSMALL = 12142, // the number under the contact's name
    BTCV_NAME = 12143,
};

// The dial pad's children: the keys 0 to 9 are BTDV_KEY0 + digit.
enum : int {
    BTDV_KEY0 = 12151,
    BTDV_KEY9 = 12160,
    BTDV_HASH = 12161,
    BTDV_STAR = 12162,
    BTDV_CORRECT = 12163,
    BTDV_CALL = 12164,
    BTDV_FIELD = 12165,
    BTDV_LINE = 12166,
};

// The phonebook frame's pages and the buttons that show them.
enum : int {
    BTPB_MAIN = 12190,
    BTPB_DETAILS = 12200,
    BTPB_SEARCHMENU = 12210,
    BTPB_NUMBERSEARCH = 12220,
    BTPB_NAMESEARCH = 12250,
    BTPB_RECENT = 12350,
    BTPB_SHOWMAIN = 12171,
    BTPB_SHOWDETAILS = 12172,
    BTPB_SHOWSEARCHMENU = 12173,
    BTPB_SHOWNUMBERSEARCH = 12174,
    BTPB_SHOWNAMESEARCH = 12175,
    BTPB_SHOWRECENT = 12176,
};

// The search pages' children, buttons and keys.
enum : int {
    BTSR_DETAILS = 12211,
    BTSR_POSITION = 12212,
    BTSR_ERASE = 12213,
    BTSR_DELETE = 12214,
    BTSR_CALL = 12215,
    BTSR_SEARCH = 12216, // the search text changed: search again
    BTSR_NUMBERFIELD = 12221,
    BTSR_KOREANSWITCH = 12251, // the Korean keyboard or the Latin one
    BTSR_SPACE = 12252,
    BTSR_CASESWITCH = 12253, // the Latin keyboard's upper or lower case
    BTSR_KOREANPAGE = 12254,
    BTSR_UPPERPAGE = 12255,
    BTSR_LOWERPAGE = 12256,
    BTSR_NAMEFIELD = 12257,
    BTSR_CONSONANTFIRST = 12260, // 19 consonant keys
    BTSR_VOWELFIRST = 12279,     // 14 vowel keys
    BTSR_UPPERFIRST = 12293,     // "A" to "Z"
    BTSR_LOWERFIRST = 12319,     // "a" to "z"
    BTSR_LOWERLAST = 12344,
};

// The phonebook page's children and buttons.
enum : int {
    BTPM_POSITION = 12191,
    BTPM_CALL = 12192,
    BTPM_DETAILS = 12193,
    BTPM_DOWNLOAD = 12177,
    BTPM_DELETEALL = 12178,
    BTPM_SHOWDOWNLOAD = 12179, // shows the download popup while a download runs
    BTPM_PAGEUP = 10003,
    BTPM_PAGEDOWN = 10004,
    BTPM_LINEUP = BTN_JOGLEFT,
    BTPM_LINEDOWN = BTN_JOGRIGHT,
};

// The phonebook page's message layers and their messages.
enum : int {
    BTL_NOCARD = 12546, // also the phone without a phonebook service
    BTL_QUESTION = 12547,
    BTL_DOWNLOAD = 12548,
    BTL_CHECKING = 12549,
    BTL_SERVICEBUSY = 12550,
    BTL_NOPHONEBOOKINCALL = 12551,
    BTL_FRAMEWORKPANEL = 14, // the framework's message panel a download start removes
    BTMSG_CHECKING = 13,
    BTMSG_SERVICEBUSY = 14,
    BTMSG_NOCARD = 15,
    BTMSG_QUESTION = 16,
    BTMSG_NOSERVICE = 17,
    BTMSG_NOPHONEBOOKINCALL = 21,
};

// The phonebook service summary (status BTV_PBSERVICE).
enum : int {
    BTPBS_READY = 0,
    BTPBS_CONNECTING = 1,
    BTPBS_CONNECTED = 2,
    BTPBS_DOWNLOADING = 3,
    BTPBS_NOSERVICE = 4,
};

// The music page's children and commands.
enum : int {
    BTMV_PLAY = 12401,
    BTMV_PAUSE = 12402,
    BTMV_PLAYPAUSE = FID_EXT_BTPLAYPAUSE,
    BTMV_PREVIOUS = FID_EXT_BTPREVIOUS,
    BTMV_NEXT = FID_EXT_BTNEXT,
    BTMV_STOP = 12406,
    BTMV_CLOCK = 12407,
    BTMV_STATE = 12408,
    BTMV_VOLUMEUP = 12409,
    BTMV_VOLUMEDOWN = 12410,
    BTMV_VOLUME = 12411,
    BTMV_CONNECTAUDIO = 12412,
    BTL_CONNECTINGAUDIO = 12555, // message 11
    BTMSG_CONNECTINGAUDIO = 11,
};

// The message layers of the page sheet.
enum : int {
    BTL_NOMODEINCALL = 12542,  // message 19
    BTL_NOAUDIOINCALL = 12543, // message 20
};
enum : int {
    BTMSG_NOMODEINCALL = 19,
    BTMSG_NOAUDIOINCALL = 20,
};

// The bridge's status words the pages read (GetBridgeStatus).
enum : int {
    BTV_SUMMARY = 2,        // -1 module not ready, 0 connectable, 1 hands-free idle, 2 hands-free,
                            // 3 audio with remote control, 4 phonebook service, 5 audio only
    BTV_AUDIOSTREAM = 4,    // -1 / 0 not connected, 1 stopped, 2 streaming
    BTV_PBSERVICE = 5,      // BTPBS_*
    BTV_HEADSET = 6,        // the phone is connected with the headset profile
    BTV_CALLVOLUME = 8,     // 0 ... 15
    BTV_MUSICVOLUME = 10,   // 0 ... 15
    BTV_PLAYING = 16,       // 1 while the phone plays
    BTV_RESUMEMUSIC = 17,   // the phone's music is to be resumed after the call
    BTV_LOADPHONEBOOK = 20, // loads the connected phone's phonebook into the tree
    BTV_DOWNLOADING = 21,   // a phonebook download runs
    BTV_RELEASE = 27,       // the phone's temporary data are written and released
    BTV_SAVEPHONEBOOK = 28, // the phonebook file is written
};

// The model's notice of the voice command that calls the last number.
enum : int {
    BTN_VOICECALL = 111,
};

// Values of the connection summary.
enum : int {
    BTSUM_NOTREADY = -1,
    BTSUM_IDLE = 1,
    BTSUM_HANDSFREE = 2,
    BTSUM_AUDIO = 3,
    BTSUM_PHONEBOOK = 4,
    BTSUM_AUDIOONLY = 5, // the phone's audio profile alone is connected
};

// The level kinds of the set-level command (the high half of its value).
enum : int {
    BTLEVEL_CALL = 1,
    BTLEVEL_MUSIC = 2,
    BTLEVEL_MAX = 15,
};

// Unit font slots of the pages.
enum : int {
    BTSF_STATE = 48,     // 20 px white: the state line
    BTSF_LARGE = 70,     // 30 px white: the number or the name
    BTSF_SMALL = 58,     // 22 px grey: the number under the name
    BTSF_VOLUME = 61,    // 24 px white: the level, the number field
    BTSF_ROW = 52,       // 22 px white: a row of the contact details
    BTSF_ROWCHOSEN = 54, // 22 px yellow: the chosen row
};

// The contact details page's children.
enum : int {
    BTCI_CALL = 12201,
};

// The text over the device and call lists: the count "n/8", the position "a/b".
enum : int {
    BTLC_COUNT = -3707,
};

// The recent-calls page's menu bar.
enum : int {
    BTCL_DELETE = 12351,
    BTCL_DELETEALL = 12352,
    BTCL_CALL = 12353,
};

// The registered-device page's children, its menu bar and its limit.
enum : int {
    BTDP_REGISTER = 12421,
    BTDP_DELETE = 12422,
    BTDP_CONNECT = 12423,
    BTDP_DISCONNECT = 12424,
    BTDP_MAXDEVICES = 8,
};

// The registered-device page's message layers and their messages.
enum : int {
    BTL_SEARCHING = 12531,
    BTL_DEVICELIMIT = 12532,
    BTL_REGISTERING = 12533,
    BTL_REGISTERED = 12534,
    BTL_CONNECTING = 12535,
    BTL_CONNECTED = 12536,
    BTL_AUDIOONLY = 12537,
    BTL_DELETEQUESTION = 12538, // also the notice that no device is selected
    BTL_NODELETECONNECTED = 12539,
    BTL_CONNECTFAILED = 12540,
    BTMSG_SEARCHING = 1,
    BTMSG_DEVICELIMIT = 2,
    BTMSG_REGISTERING = 3,
    BTMSG_REGISTERED = 4,
    BTMSG_CONNECTING = 5,
    BTMSG_CONNECTED = 6,
    BTMSG_CONNECTFAILED = 7,
    BTMSG_AUDIOONLY = 8,
    BTMSG_DELETEQUESTION = 9,
    BTMSG_NODELETECONNECTED = 10,
    BTMSG_NODEVICESELECTED = 18,
    BTMSG_REGISTERINGMS = 400,
    BTMSG_REGISTEREDMS = 5000,
    BTMSG_CONNECTEDMS = 3000,
};

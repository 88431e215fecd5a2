// The vocabulary of the device sources (the sources a device bridge drives:
// Bluetooth, the DVD deck, the iPod, the video inputs): the actions through
// which their bridges reach the models, the notifications the models queue
// for their screens, the play states the screens read, and the actions of
// the Bluetooth model.
#pragma once

// Reports of the device objects to their models: the action's id names the
// family, its kind is the report and its value the reporting object.
enum DeviceReport : int {
    MLA_DEVICEEVENT = 72,  // a system event for a device bridge (handed to its OnEvent)
    MLA_DEVICEREPORT = 82, // a device bridge's report (kind: the event, value: the bridge)
};

// Notifications of a device-source model (its model id, the code in the
// kind). Codes above AUXN_LASTOWN are the bridge's own, passed through.
enum AuxNotice : int {
    AUXN_FAILED = 0x02,       // value: AUXF_* or the bridge's last error
    AUXN_NODECOMPLETE = 0x06, // value: the node (nothing more to load), or a scan found no list
    AUXN_NODEPARTIAL = 0x07,  // value: the node (entries came, more are to load)
    AUXN_SHUFFLETRACK = 0x08, // value: the entry the shuffle order starts from
    AUXN_CONNECTION = 0x0a,   // value: AUXC_*
    AUXN_SEEKABLE = 0x0b,     // the target can be positioned
    AUXN_PLAYOUTCOME = 0x0c,  // value: 1 a target started, 0 stopped or refused
    AUXN_STARTLENGTH = 0x0d,  // value: the length known at the start of playback
    AUXN_PLAYING = 0x10,      //
    AUXN_STOPPED = 0x12,      //
    AUXN_PAUSED = 0x14,       //
    AUXN_POSITION = 0x20,     // value: the position in seconds
    AUXN_VIDEOREADY = 0x22,   //
    AUXN_VIDEOVISIBLE = 0x23, //
    AUXN_VIDEOSUSPEND = 0x24, // value 1
    AUXN_DEVICEVIDEO = 0x27,  // the device's video event
    AUXN_NODECHANGED = 0xc9,  // the current browse node changed
    AUXN_TITLE = 0xca,        //
    AUXN_LENGTH = 0xcb,       // value: the length
    AUXN_TRACKTOTAL = 0xcc,   // value: the count of entries
    AUXN_TRACKNUMBER = 0xcd,  // value: the current entry
    AUXN_PLAYMODEA = 0xce,    // value: 1 unless the mode is AUXM_A_OFF
    AUXN_PLAYMODEB = 0xcf,    // value: 1 unless the mode is AUXM_B_OFF
    AUXN_SHUFFLE = 0xd2,      // value: the iPod models' shuffle on
    AUXN_LASTOWN = 68,        // bridge codes above it reach the screens unchanged
};

// What a device-source model broadcasts at once through the kernel (its
// model id, the kind below).
enum AuxKernelNotice : int {
    AUXK_LOADSTART = 6, // a node load started (value 0)
    AUXK_PLAYNEW = 12,  // a new target is about to be played (value 1)
    AUXK_VIDEOOFF = 36, // the video went off without a video-off delay (value 1)
    AUXK_VIDEOSHOWN = 37,
    AUXK_VIDEOHIDDEN = 38,
};

// Values of AUXN_FAILED the model decides itself (others are the bridge's).
enum AuxFailure : int {
    AUXF_CONNECTION = 8,
    AUXF_REFRESH = 9, // a target refresh (a node load or a scan) failed
    AUXF_PLAY = 12,
};

// Values of AUXN_CONNECTION.
enum AuxConnection : int {
    AUXC_DETACHED = 1,
    AUXC_ATTACHED = 2,
    AUXC_CONNECTED = 3,
};

// Play states of a device-source model.
enum AuxState : int {
    AUXS_IDLE = 0,
    AUXS_FAILED = 2,  // stopped after a failure
    AUXS_OPENING = 9, // open requested, waiting for the device
    AUXS_CONNECTING = 10,
    AUXS_PLAYNEW = 12,  // play of a new target requested
    AUXS_PLAYNEW2 = 13, // tested like AUXS_PLAYNEW
    AUXS_STARTED = 14,  // the lowest state of a started source
    AUXS_CONTINUE = 15, // play continue requested
    AUXS_PLAYING = 16,
    AUXS_PAUSING = 19, // pause requested
    AUXS_PAUSED = 20,
    AUXS_PAUSEDLAST = 21,
    AUXS_ENDED = 22,
};

// Play modes the bridges carry (their meaning is the device's): two
// groups, each with its "off" value.
enum AuxPlayMode : int {
    AUXM_A_FIRST = 25,
    AUXM_A_OFF = 28,
    AUXM_B_FIRST = 29,
    AUXM_B_OFF = 31,
};

// Option requests of a device-source model (SetOperation codes).
enum AuxRequest : int {
    AUXR_OPTION6 = 6,
    AUXR_OPTION8 = 8,
    AUXR_PLAY = 16,
    AUXR_PAUSE = 20,
    AUXR_OPTION52 = 52,
};

// Actions the Bluetooth model queues, delivers or answers.
enum BtAction : int {
    BTA_CALLIN = 10013,      // a call came in: the call screen's second notice
    BTA_CALLENDED = 10014,   // the call popup closed as the call ended
    BTA_DISCONNECT = 12105,  // the Bluetooth side drops its connection (the bridge's status 31)
    BTA_UNITREQUEST = 12106, // the bridge asks the unit (kind: the request) on the model's thread
};

// Actions of the iPod models.
enum IpodAction : int {
    FID_EXT_IPODSHUFFLETRACKS = 12914, // the iPod shuffles tracks (beside FID_EXT_IPODSHUFFLEALBUMS)
    IPA_UNITREQUEST = 12915,           // the iPod bridge asks the unit (kind: the request) on the models' thread
};

// Operations the Bluetooth model asks of its bridge (SetOperation codes).
enum BtModelOperation : int {
    BTOP_AUDIOSTOP = 71,  // the audio profile gives way to another source
    BTOP_DIAL = 99,       // dial the entry the bridge was given
    BTOP_VOICE = 106,     // voice recognition began or ended (value as heard)
    BTOP_REDIAL = 111,    // a phone connected: dial the newest call again; else connect again
    BTOP_RECONNECT = 114, // connect the last phone again
};

// Events of the Bluetooth bridge that the Bluetooth model acts on.
enum BtEvent : int {
    BTE_CALLSTATE = 92, // the call state changed: status 3 tells whether audio is up
    BTE_CALLAUDIO = 93, // the call's audio came to the unit
    BTE_CALLEND = 95,   //
    BTE_CALLAUDIOOFF = 96,
    BTE_OUTGOING = 107, // an outgoing call's audio came to the unit
    BTE_LOOPBACK = 116, // delivered at once as FID_EXT_LOOPBACK
};

// Actions of the DVD model: the one it posts when the deck cannot start the
// disc, and the one that makes it forget its connection.
enum DvdModelAction : int {
    ACMD_DVD_CANNOTSTART = 12740,
    ACMD_DVD_DISCONNECT = 12751,
};

// The codes the media screens and their pages hear from the kernel and
// the ids they share: the hard keys (their repaint range is 10130 to
// 10166), the voice program's list and choice, the call taking the audio,
// the play command, the storage button and the storage chooser's layer,
// the storage message.
#pragma once

enum : int {
    MUS_KEY_NEXT = 10101,
    MUS_KEY_PREVIOUS = 10102,
    MUS_KEY_SEEKUP = 10131,
    MUS_KEY_SEEKDOWN = 10132,
    MUS_KEY_RANDOM = 10136,
    MUS_KEY_SWNEXT = 10161,
    MUS_KEY_SWPREVIOUS = 10162,
    MUS_KEY_PLAYPAUSE = 10163,
    MUS_KEY_SCAN = 10164,
    MUS_KEY_REPEAT = 10165,
    MUS_KEY_ENCUP = 10155,
    MUS_KEY_ENCDOWN = 10156,
    MUS_KEY_ENCLEFT = 10157,
    MUS_KEY_ENCRIGHT = 10158,
    MUS_KEY_ENCPRESS = 10159,
    MUS_VOICELIST = 10082,
    MUS_VOICEPLAY = 10083,
    MUS_AUDIOTAKEN = 10013,
    MUS_PLAYCOMMAND = 10014,
    MUS_STORAGEMESSAGEPOSTED = 10720,
    MUS_STORAGEBUTTON = 3500,
    MUS_STORAGEBAR = 3320,
    MUS_STORAGEMESSAGE = 3440,
    MUS_TITLEMODE = 10001,
};

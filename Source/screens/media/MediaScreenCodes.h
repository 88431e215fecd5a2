// The codes the media screens and their pages hear from the kernel and
// the ids they share: the hard keys (their repaint range is 10130 to
// 10166), the voice program's list and choice, the call taking the audio,
// the play command, the storage button and the storage chooser's layer,
// the storage message.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/SharedScreenIds.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/PIPCodes.h"

enum : int {
    MUS_KEY_NEXT = FID_EXT_SEEKUPHELD,
    MUS_KEY_PREVIOUS = FID_EXT_SEEKDOWNHELD,
    MUS_KEY_SEEKUP = KEY_REMOTE_LEFTUPHELD,
    MUS_KEY_SEEKDOWN = KEY_REMOTE_LEFTDOWNHELD,
    MUS_KEY_RANDOM = KEY_REMOTE_RANDOMHELD,
    MUS_KEY_SWNEXT = KEY_REMOTE_RIGHTUPHELD,
    MUS_KEY_SWPREVIOUS = KEY_REMOTE_RIGHTDOWNHELD,
    MUS_KEY_PLAYPAUSE = KEY_REMOTE_PLAYPAUSEHELD,
    MUS_KEY_SCAN = FID_EXT_SCANKEY,
    MUS_KEY_REPEAT = FID_EXT_REPEATKEY,
    MUS_KEY_ENCUP = FID_EXT_ROWUP,
    MUS_KEY_ENCDOWN = FID_EXT_ROWDOWN,
    MUS_KEY_ENCLEFT = FID_EXT_LEFT,
    MUS_KEY_ENCRIGHT = FID_EXT_RIGHT,
    MUS_KEY_ENCPRESS = FID_EXT_ENTER,
    MUS_VOICELIST = FID_EXT_VC_REQUEST,
    MUS_VOICEPLAY = FID_EXT_VC_RESULT,
    MUS_AUDIOTAKEN = BTA_CALLIN,
    MUS_PLAYCOMMAND = BTA_CALLENDED,
    MUS_STORAGEMESSAGEPOSTED = MSI_STORAGEMESSAGEPOSTED,
    MUS_STORAGEBUTTON = 3500,
    MUS_STORAGEBAR = 3320,
    MUS_STORAGEMESSAGE = PIP_REMOVEDMESSAGE,
    MUS_CHOOSEMESSAGE = PIP_CHOOSEMESSAGE,
    MUS_TITLEMODE = FID_EXT_MODEBUTTON,
};

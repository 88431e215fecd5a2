// The numbers of the unit's status parts: what a system-status view asks to
// hear (its notification mask), the device states it passes on, the ids of
// the indicator bar's, the mute indicator's and the media source bar's
// children, and the action by which the source bar reports a choice.
#pragma once

// Notification mask of a system-status view: the kinds of change it wants.
enum : unsigned {
    SSV_STORAGE = 0x1,          // storage devices 10-19, present and mounted
    SSV_STORAGEALL = 0x2,       // as SSV_STORAGE, the devices an alias reserved listed too
    SSV_MUTE = 0x10,            // the model center's mute
    SSV_SOURCE = 0x100,         // the main zone's audio source and the broadcast models' values
    SSV_NAVIGATION = 0x1000000, // the navigation program (DEVNO_NAVIGATION)
    SSV_BLUETOOTH = 0x2000000,  // Bluetooth devices 50-59 and the Bluetooth model
    SSV_STORAGEANY = SSV_STORAGE | SSV_STORAGEALL,
    SSV_INDICATORBAR = SSV_STORAGEANY | SSV_MUTE | SSV_SOURCE | SSV_NAVIGATION | SSV_BLUETOOTH,
};

// Device states as the status views hear them.
enum : int {
    SSD_GONE = 1,     // any other event (detach)
    SSD_ATTACHED = 2, // attached, or listed as present but not mounted
    SSD_PRESENT = 3,  // ready, or listed as mounted
};

// Children of the indicator bar, the mute indicator and the source bar.
enum : int {
    SBAR_NAVISD = 10601, // the source bar: the navigation SD card (never chosen)
    SBAR_USB = 10602,    // the source bar: the USB disk
    SBAR_CLOSE = 10603,  // the source bar: close
    IBAR_SD1 = 10604,    // first SD card
    IBAR_SD2 = 10605,    // second SD card
    IBAR_USB = 10606,    // USB disk
    IBAR_BLUETOOTH = 10607,
    IBAR_NAVI = 10608,     // device 103: the navigation program
    IBAR_ANTENNA = 10609,  // the reception level of DMB or DAB, four frames
    IBAR_DUALZONE = 10610, // the second zone plays a source of its own
    SBAR_MEDIASD = 10611,  // the source bar: the media SD card
    IBAR_MUTE = 10612,
    MUTEIND_MUTE = 11550, // the mute indicator's one child
};

// Queued (kind AEV_DEFAULT) when a storage was chosen on the source bar;
// value: the device number. The media screens switch their model to it.
inline constexpr int ACMD_STORAGECHOSEN = 3420;

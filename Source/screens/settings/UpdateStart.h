// The two lasting actions of the system information page: the factory
// reset (asked, then handed to the shell) and the start of the software
// update from the USB disk.
//
// The update start checks before it touches anything: the updater program
// and the package must be on "\HDD" and the disk must have 100 MB free;
// each missing piece is told in a popup and the unit stays as it was. Then
// the micom is told to keep the power, the Bluetooth side drops its
// connection, the DMB module is told, the sources are stopped and the
// updater is started with no arguments: it closes the unit's programs
// itself. When the updater cannot be started, the popup says so and the
// sources start again: the unit is never left stopped.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Element.h"
#include "Source/base/DeviceSourceCodes.h"
#include "platform/base/Types.h"

enum : int {
    SYS_POPUP_RESETASK = 11447,            // the reset question; its OK comes back with this id
    SYS_POPUP_UPGRADEASK = 11446,          // the upgrade question; its OK comes back with this id
    SYS_POPUP_NOFILE = 11453,              // no updater or no package on the USB disk
    SYS_POPUP_UPDATE = 11452,              // too little room, or the update is starting
    SYS_POPUP_NOSTART = 11456,             // the updater could not be started
    SYS_POPUP_RESETTING = 11454,           // the reset runs, the unit restarts
    SYS_ACT_BTDISCONNECT = BTA_DISCONNECT, // broadcast: the Bluetooth side drops its connection
};

inline constexpr const WCHAR* kUpdaterPath = u"\\HDD\\WrenUpdater.exe";
inline constexpr const WCHAR* kUpdatePackagePath = u"\\HDD\\WrenUpdate.UPD";
inline constexpr const WCHAR* kUpdateDisk = u"\\HDD\\";
inline constexpr int kUpdateFreeMegabytes = 100;

// How an update start ended.
enum class UpdateStartResult {
    Started,     // the updater runs; the unit waits for it to close it
    NoUpdater,   // no updater program on the disk
    NoPackage,   // no package on the disk
    NoRoom,      // less than 100 MB free
    StartFailed, // the updater did not start; the sources run again
};

// The reset question over owner.
void AskFactoryReset(IxElement* owner);
// The reset confirmed: the notice, then the shell's factory reset.
void StartFactoryReset(IxElement* owner);
// The upgrade question over owner.
void AskUpgrade(IxElement* owner);
// The upgrade confirmed: the checks, the notices and the updater's start.
UpdateStartResult StartUpdate(IxElement* owner);

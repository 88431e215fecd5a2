// The ids of the VCD and CD pages of the DVD screen that the DVD video
// page does not have: their buttons, texts and indicators.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"

enum DvdDiscId : int {
    DVDD_PBC = 12614,        // playback control on and off
    DVDD_NUMBERPAGE = 12616, // the VCD's number page
    DVDD_PADMOVE = 12673,    // the number pad to the other side
    DVDD_TIME = 12639,       // the CD's position text
    DVDD_BITRATE = 12684,    // the top bar's bit rate
    DVDD_SCANICON = 12696,   // the CD's scan indicator
    DVDD_TRACKTEXT = 12715,  // the CD's track entry
    DVDD_METER = 10020,      // the CD's level meter
};

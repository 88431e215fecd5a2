// The ids the DVD screen and its pages share: the pages (one per disc
// kind, the manager's for the deck's state), the page switch the manager
// queues, the children of the manager and upgrade pages, the DVD top bar's
// icons, the two message popups of the main screen, the capture button and
// the DVD model's notices they act on.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"

// The pages of the DVD screen: the manager first, then one page per disc
// kind in the order of the kinds.
enum DvdPage : int {
    DVDP_MANAGER = FID_DVD + 1,
    DVDP_VIDEO = FID_DVD + 2,
    DVDP_VCD = FID_DVD + 3,
    DVDP_CD = FID_DVD + 4,
    DVDP_MUSIC = FID_DVD + 5,
    DVDP_MOVIE = FID_DVD + 6,
    DVDP_PHOTO = FID_DVD + 7,
    DVDP_UPGRADE = FID_DVD + 8,
};

enum DvdScreenId : int {
    DVDA_SHOWPAGE = 12691,          // value: the page's offset from the manager (0 to 7)
    DVDC_MESSAGE = 12690,           // the manager's message text
    DVDC_UPGRADETEXT = 12698,       // the upgrade page's text
    DVDC_TITLE = 12680,             // the top bar's title picture
    DVDC_VOICE = 12629,             // the top bar's voice icon
    DVDC_MUTE = 12685,              // the top bar's mute icon
    DVDC_CAPTURE = 12628,           // the capture button of the video pages
    DVDC_MODE = FID_EXT_MODEBUTTON, // the manager's mode key
    DVDL_POPUP1 = 12707,            // the main screen's message popups
    DVDL_POPUP2 = 12708,
};

// The DVD deck's picture-in-picture pages: the disc-state page's line and
// the container's page switch, whose value is the page's number from the
// disc-state page (0 the disc state, 1 DVD video ... 6 data-disc photos).
enum DvdPipId : int {
    DVDPIP_STATELINE = 12800,
    DVDPIP_SHOWPAGE = 12801,
};

// Notices of the DVD model (its model id, the notice in the kind) the pages
// act on beside the bridge's reports (DvdReport).
enum DvdScreenNotice : int {
    DVDN_CONNECTION = AUXN_CONNECTION, // the deck's connection: the source is asked for
    DVDN_FAILED = AUXN_FAILED,         // with DVDN_FAILEDLEAVE: the source is left
    DVDN_FAILEDLEAVE = 8,
    DVDN_LASTANGLE = 107, // the tilt goes back to the viewing angle
    DVDN_DISCANGLE = 110, // the tilt goes to the disc angle
};

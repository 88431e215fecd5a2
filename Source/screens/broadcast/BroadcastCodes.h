// The vocabulary of the broadcast screens: the children and actions of the
// FM and AM screens, their control page and preset strip, the channel
// page, the region list, the popups and the channel bar.
#pragma once

#include "Lib_cpp/controls/IdleViews.h"
#include "Lib_cpp/controls/Sheet.h"
#include "Source/base/SharedScreenIds.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/SheetCodes.h"

// Pages of a radio screen.
enum : int {
    BCP_CONTROL = 3300,  // the control page
    BCP_CHANNELS = 4000, // the preset and channel page
};

// Children of the control page and of the channel page.
enum : int {
    BCC_PIP = FID_EXT_VOICELAST,
    BCC_TITLE = TSI_TITLE,              // the band's title picture
    BCC_PRESETPOS = TSI_PRESETPOS,      // "k/n": the current frequency among the presets
    BCC_TITLETEXT = FID_EXT_NEXTPRESET, // frequency and city area
    BCC_CHECKMARK = 11605,              // a channel row's check mark
    BCC_MEMORYMARK = 11606,             // a channel row's "M"
    BCC_ROWFOCUS = 11607,               // the focus picture inside a channel row
    BCC_SEEKUP = TSI_SEEKUP,            // the right arrow: next station up
    BCC_SEEKDOWN = TSI_SEEKDOWN,        // the left arrow
    BCC_BAND1 = 11612,                  // 11612 ... 11614: bands 1 to 3
    BCC_AREASEARCH = 11615,
    BCC_REGIONPAGE = 11620, // the region list page's layer
    BCC_REGIONLIST = 11630,
    BCC_SPECTRUM = 10020,
    BCC_FIRSTPAGE = 10003,
    BCC_LASTPAGE = 10004,
    BCC_PREVPAGE = BTN_JOGLEFT,
    BCC_NEXTPAGE = BTN_JOGRIGHT,
    BCC_ROWTEXT = -4020,
    BCC_ROWICON = -4030,
    BCC_CHANNELS = RVC_CHANNELLIST, // the channel list of the page and of the bar
    BCC_SEARCHPOPUP = 5223,
    BCC_WAIT = 11803,
};

// Actions the screens queue or listen to.
enum : int {
    BCA_PRESET = RVC_PRESETLIST,     // {3835, 4096, i} recall, {3835, 4113, i} store
    BCA_PRESETSCHANGED = 11616,      // the preset strip reads every preset again
    BCA_LISTSELECT = RVA_LISTSELECT, // the list's current row chosen
    BCA_LISTNEXT = RVA_LISTNEXT,
    BCA_LISTPREV = RVA_LISTPREV,
    BCA_POPUPOK = BTN_POPUP_OK,
    BCA_POPUPCANCEL = BTN_POPUP_CANCEL,
    BCA_POPUPDECLINED = 4099, // a question popup answered no
};

// Hard keys as the shell passes them on (the kinds of a press wrapper):
// what each of the shell's key codes does on a broadcast screen.
enum : int {
    BCK_SEEKUP = FID_EXT_SEEKUPHELD,
    BCK_SEEKDOWN = FID_EXT_SEEKDOWNHELD,
    BCK_FREQUP = KEY_REMOTE_LEFTUPHELD,
    BCK_FREQDOWN = KEY_REMOTE_LEFTDOWNHELD,
    BCK_PRESET1 = KEY_REMOTE_DISPLAYHELD, // ... KEY_REMOTE_SUBTITLEHELD: presets 1 to 8
    BCK_PRESET8 = KEY_REMOTE_SUBTITLEHELD,
    BCK_LISTPAGEUP = FID_EXT_ROWUP,
    BCK_LISTPAGEDOWN = FID_EXT_ROWDOWN,
    BCK_LISTPREV = FID_EXT_LEFT,
    BCK_LISTNEXT = FID_EXT_RIGHT,
    BCK_LISTENTER = FID_EXT_ENTER,
    BCK_NEXTPRESET = KEY_REMOTE_RIGHTUPHELD,
    BCK_PREVPRESET = KEY_REMOTE_RIGHTDOWNHELD,
    BCK_SCAN = FID_EXT_SCANKEY,
};

// Message popups over the DMB and DAB screens.
enum : int {
    BCM_NOCHANNEL = 11801,
    BCM_SEARCHAGAIN = 11802,
    BCM_RESET = TSI_RESETPOPUP,
};

// The DMB and DAB screens: their pages, children, commands and layers.
enum : int {
    BDC_PICTUREPAGE = IXPAGE_B_FIRST, // the picture page of either screen
    BDC_CONTROLBAR = kIxIdlePanelId,  // the picture page's auto-hiding bar
    BDC_SCANPOPUP = RVC_SEARCHVIEW,
    BDC_DABVIDEOPAGE = 11814,
    BDC_DABINFOPAGE = 11815,
    BDC_DABTEXT = RVB_OPENLIST1, // the DAB's dynamic text
    BDC_POSITION = MSC_TRACKNUMBER,
    BDC_DRIVENOTICE = MSC_PARKBRAKE,
};

enum : int {
    BDA_DABFULL = 11812,  // the DAB's size button offering the picture
    BDA_DABBASIC = 11813, // and the one offering the text page
    BDA_DMBFULL = 11911,  // the DMB's size button: full picture
    BDA_DMBBASIC = 11912, // and basic picture
    BDA_CAPTURE = 11913,  // the capture button
    BDA_IDLERELEASE = 11914,
    BDA_IDLEHOLD = 11915,
    BDA_DMBNOCHANNEL = 11916,
    BDA_DABIDLERESTART = 11811,
    BDA_DABNOCHANNEL = 11816,
    BDA_DABIDLERELEASE = 11817,
    BDA_DABIDLEHOLD = 11818,
    BDA_FIRSTWAIT = 11805,
    BDA_SECONDWAIT = 11806,
    BDA_VOICEPAGE = FID_EXT_VC_REQUEST, // the voice controller asks for a page of the channel list
    BDA_VOICETUNE = FID_EXT_VC_RESULT,  // and tunes a channel of the page
};

// The DMB screen's own layers (the DAB's are the BCM_ ones and BCC_WAIT).
enum : int {
    BDL_DMBCAPTURE = FID_DMB_CAPTUREPOPUP,
    BDL_DMBNOCHANNEL = 11902,
    BDL_DMBSEARCHAGAIN = 11903,
    BDL_DMBWAIT = FID_DMB_WAIT,
};

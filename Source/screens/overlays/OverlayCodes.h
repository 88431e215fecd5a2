// The numbers of the overlay screens: the on-screen display's size and
// time, its title-bar pages, the volume box's place and its elements.
#pragma once

#include "Source/base/SharedScreenIds.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/RadioCodes.h"

enum : int {
    OSD_WIDTH = 800,
    OSD_HEIGHT = 90,
    OSD_TIMEOUT = 5000, // ms the bar stays after it showed
};

// The navigation states the overlays ask for (GetNaviState).
enum : int {
    OVNAVI_MAP = 2,    // the map fills the screen (the bar beside it)
    OVNAVI_PIPMAP = 3, // the map beside the picture-in-picture panel
};

// The volume box: its place, its time and its elements.
enum : int {
    VOLOSD_X = 168,
    VOLOSD_Y = 158,
    VOLOSD_WIDTH = 464,
    VOLOSD_HEIGHT = 164,
    VOLOSD_TIMEOUT = 1500,              // ms after the last change
    VOLOSD_HOLDMS = 800,                // the buttons repeat after this hold
    VOLOSD_REPEATMS = 100,              // and then every this many ms
    VOLOSD_STEPTEXT = FID_EXT_KEYPRESS, // the same number as that shell code
    VOLOSD_BAR = 13602,
    VOLOSD_BARFRAMES = 26,
};

// The DVD screen's disc pages, each a page of the picture-in-picture layer:
// a DVD video disc, a video CD, an audio CD, and the music, video and photo
// files of a data disc.
enum : int {
    PIPP_DVDVIDEO = 5343,
    PIPP_VCD = 5344,
    PIPP_CD = 5345,
    PIPP_DATAMUSIC = 5346,
    PIPP_DATAMOVIE = 5347,
    PIPP_DATAPHOTO = 5348,
};

// The sources' title bars: where their parts stand, the fonts they write
// with (slots of the unit's font index array) and their timers.
enum : int {
    OSDBAR_TITLEX = 0,
    OSDBAR_TITLEY = 14,
    OSDBAR_TITLEWIDTH = 146,
    OSDBAR_WIDETITLEWIDTH = 166, // Bluetooth, DMB and DAB
    OSDBAR_TITLEHEIGHT = 62,
    OSDBAR_MUTEX = 160,
    OSDBAR_MUTEY = 20,
    OSDBAR_TEXTX = 220,
    OSDBAR_TEXTY = 23,
    OSDBAR_TEXTWIDTH = 390,
    OSDBAR_TEXTHEIGHT = 40,
    OSDBAR_TIMEX = 645,
    OSDBAR_TIMEWIDTH = 142,
    OSDBAR_FREQX = 173,
    OSDBAR_FREQWIDTH = 447,
    OSDBAR_FREQHEIGHT = 45,
    OSDBAR_MARQUEEDELAY = 10000, // ms before a long title starts to move
    OSDBAR_MARQUEESTEP = 100,    // ms between two of its steps
    OSDBAR_FONTNORMAL = 70,      // 30 px white
    OSDBAR_FONTPENDING = 73,     // 30 px grey: the source changes track or tunes
    OSDBAR_FONTHIGHLIGHT = 72,   // 30 px yellow: a key steps through the items
    OSDBAR_FONTMESSAGE = 62,     // 24 px yellow: the bar's message
    OSDBAR_FONTTIME = 61,        // 24 px white
    OSDBAR_FONTFREQUENCY = 78,   // 38 px white
    OSDBAR_SKIPDELAY = 5000,     // ms a file that cannot play is announced before the next one
    OSDBAR_BTMUSIC = 1,          // the Bluetooth bar's two labels (children of the bar alone)
    OSDBAR_BTPHONE = 2,
    OSDBAR_SCANTEXT = 3, // the DMB and DAB bars' scan indicator (a child of the bar alone)
    OSDBAR_SCANX = 620,
    OSDBAR_SCANWIDTH = 170,
    OSDBAR_DMBRESETWIDTH = 490, // the DMB bar's reset message (the DAB bar's is as wide as the title text)
    OSDBAR_RESHOWMS = 2500,     // ms between the DMB and DAB bars' asks to stay up during the reset message
};

// The disc bar's own elements: the disc kind's title picture (frames: DVD,
// VCD, CD, data disc), the TITLE and CHAPTER (or TRACK) labels and the
// title counter, with their places.
enum : int {
    OSDDISC_TITLE = 12749,
    OSDDISC_TITLELABEL = 12746,
    OSDDISC_CHAPTERLABEL = 12747,
    OSDDISC_COUNTER = 12748,
    OSDDISC_TEXTX = 225,
    OSDDISC_TITLELABELWIDTH = 80,
    OSDDISC_COUNTERX = 310,
    OSDDISC_COUNTERWIDTH = 86, // both counters
    OSDDISC_CHAPTERX = 420,    // the CHAPTER label on a DVD
    OSDDISC_CHAPTERWIDTH = 130,
    OSDDISC_CHAPTERCOUNTX = 560, // the chapter counter on a DVD
    OSDDISC_TRACKCOUNTX = 360,   // the track counter on a VCD or CD
};

// The iPod bars: their fixed labels (shown while no iPod is there), the
// layer that keeps the screen saver away while a chosen song starts, and
// their periods.
enum : int {
    OSDIPOD_MUSICLABEL = -12908,
    OSDIPOD_VIDEOLABEL = -12909,
    OSDIPOD_WAITLAYER = FID_IPOD_WAITVIEW,
    OSDIPOD_SELECTMS = 500,     // ms a browsed song waits before it plays
    OSDIPOD_MUSICNAMEMS = 2000, // ms the song's name stands after a change (browse keys wait)
    OSDIPOD_VIDEONAMEMS = 3000, // the same for a film
    OSDIPOD_SWITCHMS = 1500,    // ms before a side with nothing to play hands over to the other
};

// What the Bluetooth bar asks of the Bluetooth model and sends it.
enum : int {
    OSDBT_LINK = 2,        // the connection summary: 3 and above, audio is usable
    OSDBT_CALLSTATE = 3,   // 3: a call is active
    OSDBT_AUDIO = 4,       // the audio stream: 2 streaming
    OSDBT_PLAYING = 16,    // 1 while the phone plays
    OSDBT_AUDIONOTE = 102, // the model's notice: the audio stream changed
    OSDBT_LINKUP = 3,
    OSDBT_CALLACTIVE = 3,
    OSDBT_STREAMING = 2,
};

// The tuner sources' picture-in-picture pages: their own elements, the
// buttons' hold and repeat, and the reception-reset message.
enum : int {
    PIPR_TITLE = TSI_TITLE,             // the band's (or the source's) title picture
    PIPR_PRESETPOS = TSI_PRESETPOS,     // the preset counter "n/total"
    PIPR_SEEKUP = TSI_SEEKUP,           // the FM and AM pages: seek up
    PIPR_SEEKDOWN = TSI_SEEKDOWN,       // and seek down
    PIPR_RESETPOPUP = TSI_RESETPOPUP,   // the reception-reset popup of the DMB and DAB pages (and the bars' message)
    PIPR_BROADCASTTEXT = RVB_OPENLIST1, // the DAB page's broadcast text
    PIPR_HOLDMS = 800,                  // the seek buttons report their hold after this
    PIPR_REPEATMS = 500,                // and repeat every this many ms while held
    PIPR_RESETMS = 12000,               // the reset message's time
    PIPR_VIDEODELAYMS = 500,            // the picture starts this long after the page shows
    PIPR_RESETDONE = 3508,              // posted (kind 4108) when the reset message ends
};

// The Bluetooth audio picture-in-picture screen (page 5361): its buttons and
// state line, the state line's font (a slot of the unit's font table: 20 px
// white) and the stopped value of the phone's audio stream (OSDBT_AUDIO).
enum : int {
    BTPIP_PLAYPAUSE = 12501,
    BTPIP_PREVIOUS = 12502,
    BTPIP_NEXT = 12503,
    BTPIP_STOP = 12504,
    BTPIP_STATE = 12505,
    BTPIP_FONT = 48,
    BTPIP_STOPPED = 1,
};

// The iPod picture-in-picture screen (page 5321) and its music and video
// pages: the frame's no-iPod background and message line, the pages' own
// elements, the keys they add to the PIP keys, their fonts (slots of the
// unit's font table) and their timers.
enum : int {
    IPODPIP_BACKGROUND = 12951,
    IPODPIP_NOIPOD = 12952,
    IPODPIP_MESSAGE = 12953,
    IPODPIP_READING = 12954,
    IPODPIP_INFOPANEL = 12955,
    IPODPIP_TITLE = 12956,
    IPODPIP_RESTARTIDLE = MSI_RESTARTIDLE,      // restarts the video page's control page idle time
    IPODPIP_WAITVIEW = FID_IPOD_WAITVIEW,       // the iPod screens' wait view (12907)
    IPODPIP_KEYREPEAT = FID_EXT_REPEATKEY,      // 10165: the repeat step
    IPODPIP_KEYSHUFFLE = KEY_REMOTE_RANDOMHELD, // 10136: the shuffle step (music page)
    IPODPIP_FONTMESSAGE = 61,                   // 24 px white
    IPODPIP_FONTTITLE = 36,                     // 18 px white
    IPODPIP_FONTTIME = 48,                      // 20 px white
    IPODPIP_FONTVIDEO = 49,                     // 20 px white, plain
    IPODPIP_FONTNAME = 52,                      // 22 px white
    IPODPIP_FONTSTEP = 54,                      // 22 px yellow: a stepped name
    IPODPIP_FONTPLAYNEW = 53,                   // 22 px red: the name about to play
    IPODPIP_FONTPLAYNEWVIDEO = 56,              // 22 px red, plain
    IPODPIP_STEPMS = 500,                       // the last step plays after this
    IPODPIP_MUSICNAMEMS = 2000,                 // the name stays this long (music)
    IPODPIP_VIDEONAMEMS = 3000,                 // and (video)
    IPODPIP_NOFILEMS = 1500,                    // the no-file message stands this long
};

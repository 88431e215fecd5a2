// The ids two groups of screens share with one meaning: an element one
// group's screen draws that another group's screen draws the same way, or
// an action one group posts that another hears. Each group names them by
// these names, so that one id has one name.
#pragma once

// The tuner screens (broadcast/) and their picture-in-picture pages
// (overlays/).
enum TunerScreenId : int {
    TSI_TITLE = 11601,      // the band's (or the source's) title picture
    TSI_PRESETPOS = 11602,  // the preset counter "k/n"
    TSI_SEEKUP = 11610,     // the right arrow: seek up
    TSI_SEEKDOWN = 11611,   // the left arrow: seek down
    TSI_RESETPOPUP = 11807, // the DMB and DAB module's reception-reset notice
};

// The media screens (media/) and their picture-in-picture pages
// (overlays/, ui/).
enum MediaScreenId : int {
    MSI_STORAGEMESSAGEPOSTED = 10720, // a storage message changed: the disc progress bar starts again at 0
    MSI_RESTARTIDLE = 12925,          // the iPod video page's control panel idle time starts again
};

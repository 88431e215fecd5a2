// The words the iPod screens share with the picture-in-picture and
// dual-zone screens: which of the iPod's pages opens first, and whether the
// iPod has music or films it can play. One word each, read and written on
// the user-interface thread only.
#pragma once

#include "platform/base/Types.h"

// The iPod page preference: 1 opens the music page first, 0 the video
// page. The iPod models set it when the iPod attaches.
inline DWORD s_fiPodAttached = 1;
// Set when a video page found no film the iPod can play: the music pages
// then stay where they are instead of moving to the video page.
inline DWORD s_fiPodNoPlayableFile = 0;
// Set when a music page found no song the iPod can play.
inline DWORD s_fiPodNoMusicFile = 0;
// A switch between the music and the video page began and the page it goes
// to has not come up yet: further switches are ignored.
inline DWORD s_fiPodModeChanging = 0;

// Every word back to its value at start.
inline void ResetIpodFlags()
{
    s_fiPodAttached = 1;
    s_fiPodNoPlayableFile = s_fiPodNoMusicFile = s_fiPodModeChanging = 0;
}

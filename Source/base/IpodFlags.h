// The words the iPod screens share with the iPod's picture-in-picture, the
// on-screen display and the dual-zone screen: which iPod page opens first,
// a switch between music and films under way, the iPod attached, and the
// iPod's lists without anything to play. One word each, read and written
// on the user-interface thread only.
#pragma once

#include "platform/base/Types.h"

// 1: the iPod's music page is the one to open, 0: its video page. The music
// page sets it when attached, the video page clears it.
inline DWORD s_fiPodPageMusic = 1;
// A switch between the music and the video page began and the page it goes
// to has not come up yet: further switches are ignored.
inline DWORD s_fiPodModeChanging = 0;
// The iPod (device 30) attached: the iPod's picture-in-picture shows its
// music page first.
inline DWORD s_fiPodAttached = 0;
// The iPod reported that it has nothing to play: set by the iPod pages of
// the on-screen display and the picture-in-picture video page; while it is
// set the picture-in-picture does not move to its video page.
inline DWORD s_fiPodNoPlayableFile = 0;
// The music page found no song to play (the video page reads it before it
// hands over to the music page), and the video page no film (read by the
// music page before it hands over to the video page).
inline DWORD s_fiPodNoMusicFile = 0;
inline DWORD s_fiPodNoVideoFile = 0;

// Every word back to its value at start.
inline void ResetIpodFlags()
{
    s_fiPodPageMusic = 1;
    s_fiPodModeChanging = s_fiPodAttached = s_fiPodNoPlayableFile = 0;
    s_fiPodNoMusicFile = s_fiPodNoVideoFile = 0;
}

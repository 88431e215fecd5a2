// The words the iPod screens, the iPod model, the dual-zone screen, the
// picture-in-picture layer and the on-screen display share: which of the
// iPod's two sides (music or video) to show first, and which side found
// nothing to play. One word each, read and written on the user-interface
// thread only.
#pragma once

#include "platform/base/Types.h"

// The iPod page preference: 1 (at start, and once an iPod attached) the
// music side shows first, 0 the video side.
inline DWORD s_fiPodAttached = 1;
// The music side found no playable file: the video side does not send the
// driver back to it.
inline DWORD s_fiPodNoPlayableFile = 0;
// The video side found no playable file: the music side does not send the
// driver over to it.
inline DWORD s_fiPodNoVideoFile = 0;

// Every word back to its value at start.
inline void ResetIpodFlags()
{
    s_fiPodAttached = 1;
    s_fiPodNoPlayableFile = s_fiPodNoVideoFile = 0;
}

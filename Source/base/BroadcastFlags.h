// The flags the DMB and DAB screens and the model center share: the hand-over
// of the broadcast source between the two screens, a picture lost while a
// screen was away, the first picture of the program's run, and the source
// taken away from DMB or DAB by the model center. One word each, read and
// written on the user-interface thread only.
#pragma once

#include "platform/base/Types.h"

// The DMB screen handed the source to the DAB screen, which takes it when
// next shown (and the other way round).
inline DWORD s_fDMBToDAB = 0;
inline DWORD s_fDABToDMB = 0;
// The picture was not visible at the screen's last look: the next show waits
// for it again.
inline DWORD s_fDMBVideoLost = 0;
inline DWORD s_fDABVideoLost = 0;
// Cleared by the first look that finds channels: that picture comes after a
// settling pause.
inline DWORD s_fDMBFirstPicture = 1;
inline DWORD s_fDABFirstPicture = 1;
// The model center switched the audio source away from DMB or DAB.
inline DWORD s_fBroadcastSourceReleased = 0;

// Every flag back to its value at start.
inline void ResetBroadcastFlags()
{
    s_fDMBToDAB = s_fDABToDMB = s_fDMBVideoLost = s_fDABVideoLost = s_fBroadcastSourceReleased = 0;
    s_fDMBFirstPicture = s_fDABFirstPicture = 1;
}

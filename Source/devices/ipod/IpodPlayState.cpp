/*
 * Resets, reads out and updates the iPod bridge's play record; Describe clears what it hands out
 * once, and FinishTrick settles a finished trick against the queued one.
 */
#include "Source/devices/ipod/IpodPlayState.h"

namespace devices {

void IpodPlayState::Reset()
{
    trick = 2;
    queuedTrick = -1;
    play = IpodPlay::Unknown;
    trackIndex = -1;
    countKnown = indexKnown = false;
    title = album = artist = noticeTitle = IxString();
    length = 0;
    position = playingTracks = currentIndex = -1;
    heardMs = 0;
}

void IpodPlayState::Describe(int code, XxTargetInfo* info)
{
    if (code == static_cast<int>(TargetInfoCode::NameAndTimes)) {
        info->name = noticeTitle;
    } else if (code == static_cast<int>(TargetInfoCode::Times)) {
        info->total = length;
        info->elapsed = position;
        position = -1;
    } else {
        info->elapsed = position;
        info->trackCount = playingTracks;
        info->trackNumber = currentIndex;
        position = playingTracks = currentIndex = -1;
    }
}

int IpodPlayState::FinishTrick(int done)
{
    trick = done;
    int next = 0;
    if (queuedTrick >= 0 && queuedTrick != done) {
        trick = 3 + queuedTrick;
        // Example: fast forward (0) done with rewind (1) queued sets trick to 4, the rewind being
        // sent, and returns 76; a queued trick equal to done is dropped and 0 returned.
        next = 74 + 2 * queuedTrick;
    }
    queuedTrick = -1;
    return next;
}

} // namespace devices

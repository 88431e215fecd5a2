/*
 * Keeps the deck's play-time words and the play request made from a message value. It turns them
 * into the target info record. Take reports which words changed since the last reply. Describe
 * adjusts the deck's 1-based numbers to the list the model shows, and a Times read forgets the
 * elapsed time.
 */
#include "Source/devices/dvd/DvdPlayPosition.h"

namespace devices {

void DvdPlayPosition::Forget()
{
    // The audio, subtitle and angle choices are left as they are.
    playTrack = 1;
    playTarget = 0;
    keptTitleCount = -1;
    keptTrackCount = -1;
    playTitle = 0;
    fileName = IxString();
    // Nothing of an earlier disc stands for this one's.
    total = -1;
    elapsed = -1;
    trackCount = -1;
    track = -1;
    titleCount = -1;
    title = -1;
}

DvdPlayPosition::Moves DvdPlayPosition::Take(int elapsedNow, int titleNow, int trackNow, int totalNow,
                                             int trackCountNow, int titleCountNow)
{
    // The comparison runs before the words are overwritten. Elapsed 10 then 11 with title and
    // track unchanged gives only elapsed moved.
    const Moves moves{elapsedNow != elapsed, titleNow != title, trackNow != track};
    elapsed = elapsedNow;
    title = titleNow;
    track = trackNow;
    total = totalNow;
    trackCount = trackCountNow;
    titleCount = titleCountNow;
    return moves;
}

void DvdPlayPosition::Ask(LPARAM value)
{
    // The value 0x00020005 asks for title 2, track 5.
    playTrack = static_cast<int>(value & 0xFFFF);
    playTitle = static_cast<int>((value >> 16) & 0xFFFF);
}

void DvdPlayPosition::Keep(int titleCountNow, int trackCountNow)
{
    keptTitleCount = titleCountNow;
    keptTrackCount = trackCountNow;
}

void DvdPlayPosition::Describe(TargetInfoCode code, bool rootFiles, bool folderFiles, XxTargetInfo* info)
{
    switch (code) {
    case TargetInfoCode::NameAndTimes:
        info->name = fileName;
        info->total = total;
        info->elapsed = elapsed;
        break;
    case TargetInfoCode::Times:
        info->total = total;
        info->elapsed = elapsed;
        // With elapsed at -1, the next Take reports it moved whatever the deck sends, so the time
        // is shown again.
        elapsed = -1;
        break;
    default:
        info->name = fileName;
        info->elapsed = elapsed;
        info->total = total;
        // A sub-folder's count drops its parent entry, and only root files keep the deck's number.
        // Deck count 3 and track 3 in a sub-folder give 2 of 2.
        info->trackCount = folderFiles && trackCount > 0 ? trackCount - 1 : trackCount;
        info->trackNumber = rootFiles ? track : track - 1;
        break;
    }
}

} // namespace devices

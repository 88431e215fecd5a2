// What the DVD deck plays and where it stands: the copies of the deck's
// play-time words made on each reply (for the model's time and track
// display), the title, track or file number the bridge asks the deck to
// play, and the audio, subtitle and angle streams chosen next. Owned by the
// bridge (DvdBridge.h) and used under its lock.
#pragma once

#include "Source/devices/DeviceBridge.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

namespace devices {

class DvdPlayPosition {
public:
    // Which of the deck's play-time words moved with a reply.
    struct Moves {
        bool elapsed = false;
        bool title = false;
        bool track = false;
    };

    // A disc's start: track 1 asked for, nothing played, no name, none of
    // the deck's play-time words known.
    void Forget();
    // Takes the deck's words from a play-time reply and tells which moved.
    Moves Take(int elapsed, int title, int track, int total, int trackCount, int titleCount);
    // A play request's value: the title in the high half, the track in the
    // low one.
    void Ask(LPARAM value);
    // The track and title counts the disc information found.
    void Keep(int titleCount, int trackCount);
    // The record GetTargetInfo fills for code. The deck counts from 1 and a
    // data disc's folder from its parent entry: rootFiles when the root's
    // files play (they count from 0), folderFiles when a sub-folder's do
    // (its count is told without the parent entry, as its number is: the
    // second of two songs is "2/2" wherever it lies).
    void Describe(TargetInfoCode code, bool rootFiles, bool folderFiles, XxTargetInfo* info);

    // The deck's words of the last play-time reply (-1 before one).
    IxString fileName;
    int total = -1;
    int elapsed = -1;
    int trackCount = -1;
    int track = -1;
    int titleCount = -1;
    int title = -1;
    int keptTitleCount = -1;
    int keptTrackCount = -1;

    // What the bridge asks the deck to play: a title and track, or a
    // number (a track, or a data disc's file).
    int playTitle = 0;
    int playTrack = 1;
    int playTarget = 0;

    // The streams the next selection sets.
    int audio = 0;
    int subtitle = 0;
    int angle = 0;
};

} // namespace devices

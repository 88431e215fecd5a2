// What the iPod plays as the iPod bridge last heard it: the play status, the
// fast forward or rewind under way and the one asked for meanwhile, the
// playing list's count and index, the song's title, album and artist, and
// the length, position and numbers the play notices bring for the model's
// display. Owned by the bridge (IpodBridge.h) and used under its lock.
#pragma once

#include "Source/devices/DeviceBridge.h"

#include "Lib_cpp/core/String.h"

namespace devices {

enum class IpodPlay : int {
    Unknown = 0,
    Playing = 16,
    Paused = 20,
};

class IpodPlayState {
public:
    // A new connection: nothing known, the play normal.
    void Reset();
    // Whether both the playing list's count and its index are known.
    bool Known() const { return countKnown && indexKnown; }
    void ForgetCounts() { countKnown = indexKnown = false; }
    // The record GetTargetInfo fills for code; what it hands out once
    // (the position, and outside the two codes the numbers) is forgotten.
    void Describe(int code, XxTargetInfo* info);
    // The trick play done (0 fast forward, 1 rewind, 2 normal) took
    // effect: the main lane's next state, the one asked for meanwhile
    // (74 + 2 * trick) or 0.
    int FinishTrick(int done);
    // The iPod told its play (a position notice or a play status) at now.
    void Heard(DWORD now) { heardMs = now; }
    // Whether a playing iPod has been silent for kSilentMs since it last
    // told its play (it sends no notice when paused on its own wheel).
    bool SilentSince(DWORD now) const { return play == IpodPlay::Playing && now - heardMs >= kSilentMs; }

    // Twice and a half the interval of a playing iPod's position notices.
    static constexpr DWORD kSilentMs = 2500;

    int trick = 2;        // 0 to 2 done; 3 + trick while one is sent
    int queuedTrick = -1; // none; else 0 fast forward, 1 rewind, 2 normal
    IpodPlay play = IpodPlay::Unknown;
    int trackIndex = -1;
    bool countKnown = false;
    bool indexKnown = false;
    IxString title, album, artist;
    IxString noticeTitle;
    int length = 0;
    int position = -1;
    int playingTracks = -1;
    int currentIndex = -1;
    DWORD heardMs = 0;
};

} // namespace devices

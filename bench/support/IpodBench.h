// What the iPod benchmarks share: a library of numbered songs for the
// board's iPod and the unit as the iPod bridge asks it, answering as a unit
// that plays the iPod in the main zone without a mute.
#pragma once

#include "Source/devices/ipod/IpodBridge.h"
#include "sim/media/Ipod.h"

#include <string>
#include <utility>

// songs numbered songs of 50 artists on 400 albums, 200 s each.
inline sim::IpodLibrary NumberedSongs(int songs)
{
    sim::IpodLibrary library;
    library.folder = "/bench";
    for (int i = 0; i < songs; ++i) {
        sim::IpodTrack track;
        track.path = "song" + std::to_string(100000 + i) + ".mp3";
        track.title = "Song " + std::to_string(i);
        track.artist = "Artist " + std::to_string(i % 50);
        track.album = "Album " + std::to_string(i % 400);
        track.lengthMs = 200000;
        library.tracks.push_back(std::move(track));
    }
    return library;
}

class BenchIpodUnit : public devices::IxIpodUnit {
public:
    int MainZoneOwner() override { return 0; }
    bool BridgeMuted() override { return false; }
    void SetBridgeMute(bool) override {}
    bool CenterExists() override { return true; }
    int IpodDeviceState() override { return 1; }
};

/*
 * Checks the shared pending-video list. Devices join in order, and a device joined twice still
 * runs once. Only those whose HasPendingVideo is true are applied, in join order. A device that
 * left is no longer asked.
 */
#include "Source/devices/PendingVideo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A device whose placement waits until applied; applying records its name.
struct Waiting final : devices::IxPendingVideo {
    Waiting(std::string* log, char name) : log(log), name(name) {}
    BOOL HasPendingVideo() override { return waits; }
    void ApplyPendingVideo() override
    {
        waits = false;
        *log += name;
    }
    std::string* log;
    char name;
    bool waits = false;
};

TEST(PendingVideo, EveryWaitingPlacementRunsOnceInTheOrderItsDeviceJoined)
{
    std::string log;
    Waiting dvd(&log, 'd'), ipod(&log, 'i'), dmb(&log, 'm');
    // dvd joins a second time here, yet the log later reads "dm": one run for dvd, none for the
    // idle ipod.
    for (Waiting* device : {&dvd, &ipod, &dmb, &dvd})
        devices::JoinPendingVideo(device);
    EXPECT_FALSE(devices::HasAnyPendingVideo());

    dmb.waits = dvd.waits = true;
    EXPECT_TRUE(devices::HasAnyPendingVideo());
    devices::ApplyPendingVideos();
    EXPECT_EQ(log, "dm");
    EXPECT_FALSE(devices::HasAnyPendingVideo());

    devices::LeavePendingVideo(&ipod);
    ipod.waits = true;
    // ipod waits but has left, so it is no longer counted.
    EXPECT_FALSE(devices::HasAnyPendingVideo());
    // The remaining devices leave too, so the next test starts with none joined.
    devices::LeavePendingVideo(&dvd);
    devices::LeavePendingVideo(&dmb);
}

} // namespace

// The iPod video model's picture: the board's capture port carrying the
// iPod input (routed by the audio processor) placed in the 4:3 area,
// moved, captured to a JPEG file, and switched off by the kernel's
// deferred work rather than at once.
#include "Source/devices/ipod/IpodBridge.h"

#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "sim/media/VideoInputs.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace devices;

constexpr BYTE kIpodInput = 4;

class VideoUnit : public IxIpodUnit {
public:
    int MainZoneOwner() override { return 0; }
    bool BridgeMuted() override { return false; }
    void SetBridgeMute(bool) override {}
    bool CenterExists() override { return true; }
    int IpodDeviceState() override { return 1; }
};

template <class F> bool WaitForVideo(F done)
{
    return WaitUntil(done, testwait::kLimit, std::chrono::milliseconds(10));
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(IpodVideo, PlacesMovesCapturesAndSwitchesOffByTheDeferredWork)
{
    TempRoot root;
    std::filesystem::create_directories(std::filesystem::path(root.Root()) / "NAND");
    auto audio = sim::CAudioProcessor::Install();
    auto connection = sim::CConnectionStatus::Install();
    auto inputs = sim::CVideoInputs::Install(audio, *connection, nullptr);
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BYTE input = kIpodInput;
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &returned, nullptr));
    CloseHandle(asp);
    platform::Screen& screen = platform::Screen::Get();

    VideoUnit unit;
    IpodConnector connector;
    IxFinalThread<XxiPodBridge> bridge(nullptr, u"COM2:", FALSE, unit, connector.Hold(), 3);
    IxFinalThread<XxiPodBridge> audioBridge(nullptr, u"COM2:", TRUE, unit, connector.Hold(), 3);
    // Shown as the model shows it: the show code 0 on the front screen's
    // zone 0.
    XxVideoPlacement on;
    on.mode = XxiPodBridge::kPictureCame; // the page's first window comes with the film's picture
    on.layout = 1;                        // the default 4:3 area
    EXPECT_EQ(audioBridge.SetVideo(on), static_cast<int>(BridgeResult::NotAvailable));
    XxVideoPlacement unsupported = on;
    unsupported.mode = 3;
    EXPECT_EQ(bridge.SetVideo(unsupported), static_cast<int>(BridgeResult::NotAvailable));
    EXPECT_EQ(bridge.Capture(u"\\NAND\\none.jpg", 0), 0) << "no picture yet";

    ASSERT_EQ(bridge.SetVideo(on), 0);
    RECT rect{};
    ASSERT_EQ(bridge.GetVideoRect(&rect), 1);
    EXPECT_TRUE(SameRect(rect, RECT{80, 0, 720, 480}));
    ASSERT_TRUE(WaitForVideo([&] { return screen.HasVideoPlane(platform::media::kCapturePlane); }));

    // Moved into a window, whichever layout the full screen keeps (the
    // picture-in-picture's window over the 4:3 layout).
    for (const int layout : {0, 1}) {
        XxVideoPlacement window = on;
        window.mode = 5;
        window.layout = layout;
        window.x = 400, window.y = 90, window.width = 400, window.height = 300;
        ASSERT_EQ(bridge.SetVideo(window), 0);
        ASSERT_EQ(bridge.GetVideoRect(&rect), 1);
        EXPECT_TRUE(SameRect(rect, RECT{400, 90, 800, 390})) << "layout " << layout;
    }
    XxVideoPlacement moved = on;
    moved.mode = 4;
    moved.layout = 0;
    moved.x = 100, moved.y = 50, moved.width = 320, moved.height = 240;
    ASSERT_EQ(bridge.SetVideo(moved), 0);
    ASSERT_EQ(bridge.GetVideoRect(&rect), 1);
    EXPECT_TRUE(SameRect(rect, RECT{100, 50, 420, 290}));

    ASSERT_EQ(bridge.Capture(u"\\NAND\\ipod.jpg", 0), 1);
    std::vector<BYTE> bytes;
    ASSERT_EQ(platform::ReadPictureFile(u"\\NAND\\ipod.jpg", bytes), platform::PictureStatus::Ok);
    platform::PictureInfo info;
    platform::Picture picture;
    ASSERT_EQ(platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture), platform::PictureStatus::Ok);
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, 480);

    // The switch-off waits for the deferred work: the picture stays until
    // the kernel runs the pending placements.
    XxVideoPlacement off = moved;
    off.hideA = 1; // released
    EXPECT_EQ(bridge.SetVideo(off), 0);
    EXPECT_TRUE(bridge.HasPendingVideo());
    EXPECT_TRUE(HasAnyPendingVideo());
    EXPECT_TRUE(screen.HasVideoPlane(platform::media::kCapturePlane));
    ApplyPendingVideos();
    EXPECT_FALSE(bridge.HasPendingVideo());
    EXPECT_FALSE(screen.HasVideoPlane(platform::media::kCapturePlane));
    EXPECT_EQ(bridge.Capture(u"\\NAND\\after.jpg", 0), 0);
    inputs.reset();
}

} // namespace

// The movie model's player over a fake engine: a placement other than the
// at-once modes waits until the kernel runs it, the newest replacing an
// older one; the at-once modes place now and drop a waiting one; a player
// that goes drops its own; its captures are JPEG pictures.
#include "Source/devices/media/DSMMedia.h"

#include "Source/devices/PendingVideo.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::media;

namespace {

constexpr int kDeferredMode = 2; // any mode but 1, 3 and 8
constexpr int kShowPlane = 0;
constexpr int kStretch = 0;

bool SameVideoRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DSMMediaTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(unit.Host("HDD"));
        std::ofstream(unit.Host("HDD/m.avi")) << "x";
        script.info.hasAudio = true;
        script.info.hasVideo = true;
        script.info.width = 64;
        script.info.height = 48;
        script.frame.width = 64;
        script.frame.height = 48;
        script.frame.yuv.assign(64 * 48 * 3 / 2, 128);
    }
    void TearDown() override { devices::ApplyPendingVideos(); }
    std::unique_ptr<devices::XxDSMMedia> OpenPlayer()
    {
        auto player = std::make_unique<devices::XxDSMMedia>(
            devices::kPlayerReportId, nullptr, nullptr,
            [this] {
                auto engine = std::make_unique<FakeMediaEngine>(script);
                fake = engine.get();
                return std::unique_ptr<MediaEngine>(std::move(engine));
            },
            TRUE);
        EXPECT_EQ(player->Open(u"\\HDD\\m.avi", 0, TRUE), 0);
        return player;
    }

    TempUnit unit{"wren-dsmmedia"};
    FakeMediaEngine::Script script;
    FakeMediaEngine* fake = nullptr;
};

TEST_F(DSMMediaTest, APlacementWaitsForTheKernelAndTheNewestWins)
{
    auto player = OpenPlayer();
    ASSERT_NE(fake, nullptr);
    const RECT before = fake->VideoArea();
    EXPECT_EQ(player->SetVideo(kDeferredMode, kShowPlane, kStretch, 0, 0, 400, 240), 0);
    EXPECT_EQ(player->SetVideo(kDeferredMode, kShowPlane, kStretch, 10, 20, 320, 200), 0);
    EXPECT_TRUE(devices::HasAnyPendingVideo());
    EXPECT_TRUE(SameVideoRect(fake->VideoArea(), before)); // nothing placed yet
    devices::ApplyPendingVideos();
    EXPECT_FALSE(devices::HasAnyPendingVideo());
    EXPECT_TRUE(SameVideoRect(fake->VideoArea(), RECT{10, 20, 330, 220}));
}

TEST_F(DSMMediaTest, TheAtOnceModesPlaceNowAndDropTheWaitingPlacement)
{
    for (int mode : {devices::kPlaceAtOnce, devices::kPlaceRegion}) {
        SCOPED_TRACE(mode);
        auto player = OpenPlayer();
        EXPECT_EQ(player->SetVideo(kDeferredMode, kShowPlane, kStretch, 0, 0, 400, 240), 0);
        EXPECT_EQ(player->SetVideo(mode, kShowPlane, kStretch, 100, 50, 200, 100), 0);
        EXPECT_FALSE(devices::HasAnyPendingVideo());
        EXPECT_TRUE(SameVideoRect(fake->VideoArea(), RECT{100, 50, 300, 150}));
    }
    auto player = OpenPlayer();
    EXPECT_EQ(player->SetVideo(kDeferredMode, kShowPlane, kStretch, 0, 0, 400, 240), 0);
    EXPECT_EQ(player->SetVideo(devices::kPlaceNothing, kShowPlane, kStretch, 0, 0, 0, 0), 0);
    EXPECT_FALSE(devices::HasAnyPendingVideo());
}

// The waiting placement names its player: a player that goes takes it
// along, so the kernel never reaches a deleted one.
TEST_F(DSMMediaTest, APlayerThatGoesDropsItsWaitingPlacement)
{
    auto player = OpenPlayer();
    EXPECT_EQ(player->SetVideo(kDeferredMode, kShowPlane, kStretch, 0, 0, 400, 240), 0);
    ASSERT_TRUE(devices::HasAnyPendingVideo());
    player.reset();
    EXPECT_FALSE(devices::HasAnyPendingVideo());
    devices::ApplyPendingVideos();

    // Without a file open nothing waits.
    devices::XxDSMMedia idle(devices::kPlayerReportId, nullptr, nullptr, {}, TRUE);
    EXPECT_EQ(idle.SetVideo(kDeferredMode, kShowPlane, kStretch, 0, 0, 400, 240), devices::kPlayerNotAvailable);
    EXPECT_FALSE(devices::HasAnyPendingVideo());
}

TEST_F(DSMMediaTest, CapturesAreJpegPictures)
{
    auto player = OpenPlayer();
    ASSERT_EQ(player->Capture(u"\\HDD\\cap.jpg"), 0);
    std::ifstream in(unit.Host("HDD/cap.jpg"), std::ios::binary);
    unsigned char head[3] = {};
    in.read(reinterpret_cast<char*>(head), 3);
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xD8); // start of image
    EXPECT_EQ(head[2], 0xFF);
    devices::XxDSMMedia idle(devices::kPlayerReportId, nullptr, nullptr, {}, TRUE);
    EXPECT_EQ(idle.Capture(u"\\HDD\\none.jpg"), devices::kPlayerNotAvailable);
}

} // namespace

// The media player over fake engines: an audio player refuses a file with
// video and a video player one without, the volume's scale, a stop that
// drops the graph, events of a replaced graph ignored, and no engine.
#include "Source/devices/media/DSTCC.h"

#include "platform/base/Clock.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::media;

namespace {

// Each test gets a temporary unit with an HDD folder holding a one-byte a.mp3, so the path exists
// on the host. The fake engine's script decides what the file holds.
class DSTCCTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(unit.Host("HDD"));
        std::ofstream(unit.Host("HDD/a.mp3")) << "x";
        script.info.hasAudio = true;
        // 2500000 µs is 2.5 s, which the length test expects to read as 3.
        script.info.durationUs = 2500000;
    }
    // Each call builds a fresh IxDSTCC. Its factory makes a FakeMediaEngine from the script as it
    // stands when the player opens, so tests change script before Open. The newest engine is kept
    // in fake.
    std::unique_ptr<devices::IxDSTCC> Player(BOOL audio = TRUE)
    {
        return std::make_unique<devices::IxDSTCC>(
            devices::kPlayerReportId, nullptr, nullptr,
            [this] {
                auto engine = std::make_unique<FakeMediaEngine>(script);
                fake = engine.get();
                // made counts the engines built. Two opens give 2, so every Open builds a new
                // engine.
                ++made;
                return std::unique_ptr<MediaEngine>(std::move(engine));
            },
            audio);
    }

    TempUnit unit{"wren-dstcc"};
    FakeMediaEngine::Script script;
    FakeMediaEngine* fake = nullptr;
    int made = 0;
};

TEST_F(DSTCCTest, OpensAFileOfItsKindAndRefusesTheOther)
{
    struct Case {
        bool fileHasVideo;
        BOOL videoPlayer;
        int result;
    } cases[]
        = {{false, FALSE, 0}, {true, TRUE, 0}, {true, FALSE, IXDS_ENGINEFAILED}, {false, TRUE, IXDS_ENGINEFAILED}};
    for (const Case& c : cases) {
        script.info.hasVideo = c.fileHasVideo;
        // A file without video also gets zero size, so the script stays consistent with hasVideo.
        script.info.width = c.fileHasVideo ? 64 : 0;
        script.info.height = c.fileHasVideo ? 48 : 0;
        auto player = Player();
        EXPECT_EQ(player->Open(u"\\HDD\\a.mp3", 0, c.videoPlayer), c.result) << c.fileHasVideo << c.videoPlayer;
        EXPECT_EQ(player->ErrorCode(), c.result);
        // On failure the player keeps no name and no engine, and ErrorCode holds the same result
        // Open returned.
        EXPECT_EQ(player->Name().IsEmpty(), c.result != 0);
        EXPECT_EQ(player->Engine() != nullptr, c.result == 0);
    }
}

TEST_F(DSTCCTest, LengthPositionAndVolumeScale)
{
    platform::ManualClock clock;
    auto player = Player();
    // With nothing open the length reads -1 and Play reports kPlayerNotAvailable.
    EXPECT_EQ(player->GetLength(), -1);
    EXPECT_EQ(player->Play(-1), devices::kPlayerNotAvailable);
    ASSERT_EQ(player->Open(u"\\HDD\\a.mp3", 0, FALSE), 0);
    EXPECT_EQ(player->GetLength(), 3); // 2.5 s rounded
    EXPECT_EQ(player->Play(-1), 0);
    // The fake engine follows the manual clock in milliseconds. After 1900 ms it is 1.9 s into the
    // file, and GetPosition reads that as 1.
    clock.Advance(1900);
    EXPECT_EQ(player->GetPosition(), 1); // truncated
    // Both calls answer 1. The player's full level maps to engine volume 0 and its level 0 maps to
    // kMediaVolumeSilent, so on the engine's scale 0 is the loudest.
    EXPECT_EQ(player->SetVolume(devices::kPlayerFullLevel), 1);
    EXPECT_EQ(fake->Volume(), 0);
    EXPECT_EQ(player->SetVolume(0), 1);
    EXPECT_EQ(fake->Volume(), kMediaVolumeSilent);
    // A player built with FALSE as its last constructor argument answers 0 to SetVolume, where the
    // one built with TRUE answered 1.
    auto silent = Player(FALSE);
    silent->Open(u"\\HDD\\a.mp3", 0, FALSE);
    EXPECT_EQ(silent->SetVolume(0), 0);
}

TEST_F(DSTCCTest, StopDropsTheGraphAndOldInstancesAreIgnored)
{
    auto player = Player();
    ASSERT_EQ(player->Open(u"\\HDD\\a.mp3", 0, FALSE), 0);
    // Instance names the current graph. Reopening replaces the engine and gives a different
    // instance.
    const int first = player->Instance();
    ASSERT_EQ(player->Open(u"\\HDD\\a.mp3", 0, FALSE), 0);
    EXPECT_NE(player->Instance(), first);
    EXPECT_EQ(made, 2);
    fake->Raise(MediaEvent{kMediaEventComplete, 0, 0});
    // The event is raised on the newest engine. Passing the old instance leaves it queued, as the
    // following TakeEvent still finds it.
    player->MessageIsInvoked(first); // the replaced graph's: left alone
    MediaEvent e;
    EXPECT_TRUE(fake->TakeEvent(e));
    fake->Raise(MediaEvent{kMediaEventComplete, 0, 0});
    // With the current instance the event is consumed, so the queue is then empty.
    player->MessageIsInvoked(player->Instance()); // taken
    EXPECT_FALSE(fake->TakeEvent(e));
    // Stop releases the engine, after which the position reads -1 as with nothing open.
    EXPECT_EQ(player->Stop(), 0);
    EXPECT_EQ(player->Engine(), nullptr);
    EXPECT_EQ(player->GetPosition(), -1);
}

// The video's codec as its FourCC's four characters, lowest byte first;
// none without an open file or a FourCC.
TEST_F(DSTCCTest, TheCodecNameIsTheVideosFourCC)
{
    std::ofstream(unit.Host("HDD/m.wmv")) << "x";
    script.info.hasVideo = true;
    script.info.width = 64;
    script.info.height = 48;
    auto player = Player();
    // The name starts as "-" so that clearing it is visible. With nothing open, GetCodecName still
    // returns 0 and leaves the name empty.
    IxString name(u"-");
    EXPECT_EQ(player->GetCodecName(&name), 0);
    EXPECT_TRUE(name.IsEmpty()) << "nothing open";
    // Packs the four characters lowest byte first. For example, 'W','M','V','2' (0x57, 0x4D, 0x56,
    // 0x32) gives 0x32564D57.
    const auto tag = [](char a, char b, char c, char d) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(a))
            | static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8
            | static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16
            | static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
    };
    struct Case {
        std::uint32_t fourcc;
        const char16_t* name;
    } cases[] = {{tag('W', 'M', 'V', '2'), u"WMV2"},
                 {tag('M', 'P', '4', '2'), u"MP42"},
                 {tag('a', 'v', 'c', '1'), u"avc1"},
                 {0, u""}};
    for (const Case& c : cases) {
        script.info.fourcc = c.fourcc;
        // The same player is reopened for each case, and each Open reads the script's current
        // fourcc. A fourcc of 0 gives an empty name.
        ASSERT_EQ(player->Open(u"\\HDD\\m.wmv", 0, TRUE), 0);
        EXPECT_EQ(player->GetCodecName(&name), 0);
        EXPECT_EQ(std::u16string(name.Text()), std::u16string(c.name));
    }
}

TEST_F(DSTCCTest, NoEngineIsNotAvailable)
{
    // An empty factory can make no engine, so Open and Pause report kPlayerNotAvailable. Stop
    // still answers 0.
    devices::IxDSTCC player(devices::kPlayerReportId, nullptr, nullptr, {}, TRUE);
    EXPECT_EQ(player.Open(u"\\HDD\\a.mp3", 0, FALSE), devices::kPlayerNotAvailable);
    EXPECT_EQ(player.Pause(), devices::kPlayerNotAvailable);
    EXPECT_EQ(player.Stop(), 0);
}

// The movie's frame of the moment as a bitmap file; nothing open, or a
// frame beyond 1280 x 720, writes nothing.
TEST_F(DSTCCTest, CaptureWritesTheShownFrameAsABitmap)
{
    std::ofstream(unit.Host("HDD/m.avi")) << "x";
    script.info.hasAudio = true;
    script.info.hasVideo = true;
    script.info.width = 64;
    script.info.height = 48;
    struct Case {
        const char* name;
        int width, height;
        bool open;
        bool written;
    };
    const Case cases[] = {
        {"nothing open", 64, 48, false, false},
        {"a small frame", 64, 48, true, true},
        {"beyond 1280 x 720", 1920, 1080, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.frame.width = c.width;
        script.frame.height = c.height;
        // A 4:2:0 frame is w*h*3/2 bytes; 64 x 48 gives 4608 bytes, all set to 128.
        script.frame.yuv.assign(static_cast<std::size_t>(c.width) * c.height * 3 / 2, 128);
        auto player = Player(FALSE);
        if (c.open) {
            ASSERT_EQ(player->Open(u"\\HDD\\m.avi", 0, TRUE), 0);
        }
        // The file is removed before each case so the exists check sees only this case's capture.
        std::filesystem::remove(unit.Host("HDD/cap.bmp"));
        const int result = player->Capture(u"\\HDD\\cap.bmp");
        EXPECT_EQ(result == 0, c.written);
        if (!c.open) {
            EXPECT_EQ(result, devices::kPlayerNotAvailable);
        }
        EXPECT_EQ(std::filesystem::exists(unit.Host("HDD/cap.bmp")), c.written);
        if (c.written) {
            // A 32-bit bitmap: the header and every pixel.
            EXPECT_GE(std::filesystem::file_size(unit.Host("HDD/cap.bmp")), static_cast<std::uintmax_t>(64 * 48 * 4));
        }
    }
}

} // namespace

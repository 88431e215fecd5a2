// FFmpeg's module is in memory only while decoders live (and a grace period
// after): this program links nothing of FFmpeg, so its libraries' mappings
// tell whether the module is loaded.
#include "platform/media/FfmpegModule.h"

#include "platform/base/Clock.h"
#include "platform/media/MediaDecoder.h"
#include "tests/media_module/ModuleMaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace platform::media;

constexpr long kLeftBehindKb = 256;

bool ComesTo(bool loaded)
{
    return ::ComesTo(loaded, FfmpegModuleLoaded);
}

// Opens the song and decodes its first samples.
void Plays(MediaDecoder& decoder)
{
    ASSERT_EQ(OpenResult::Ok, decoder.Open(kDemoSong));
    DecodeResult result = decoder.Decode();
    while (result == DecodeResult::Video)
        result = decoder.Decode();
    EXPECT_EQ(DecodeResult::Audio, result);
    EXPECT_FALSE(decoder.AudioSamples().empty());
}

TEST(FfmpegModuleTest, FfmpegIsUnloadedAfterTheLastDecoderAndLoadedAgainForTheNext)
{
    platform::ManualClock clock;
    EXPECT_FALSE(Mapped("libavcodec"));
    {
        MediaDecoder first;
        Plays(first);
        MediaDecoder second; // two at once: the module stays for the later
        EXPECT_TRUE(Mapped("libavcodec"));
    }
    // A decoder made within the grace period finds the module there; the
    // grace runs from the last decoder's end.
    clock.Advance(kFfmpegModuleGraceMs - 1);
    {
        MediaDecoder next;
        clock.Advance(2);
        Plays(next);
    }
    clock.Advance(kFfmpegModuleGraceMs - 1);
    ASSERT_TRUE(UnloaderCaughtUp(FfmpegModuleUnloaderLooks));
    EXPECT_TRUE(FfmpegModuleLoaded()) << "not before the grace period is over";

    clock.Advance(1);
    ASSERT_TRUE(ComesTo(false));
    if (kMapsTell) {
        EXPECT_FALSE(Mapped("libavcodec"));
        EXPECT_FALSE(Mapped("libavformat"));
        EXPECT_FALSE(Mapped("libwren_ffmpeg"));
        // What stays (libraries that mark themselves never to be unloaded,
        // and those they use) keeps no pages of its code: a page or two
        // touched again since by a thread of theirs at most.
        long left = 0;
        for (const std::string& library : FfmpegModuleLeftBehind())
            left += ResidentFileKb(library);
        EXPECT_LE(left, kLeftBehindKb);
    }

    MediaDecoder again;
    EXPECT_TRUE(FfmpegModuleLoaded());
    Plays(again);
}

} // namespace

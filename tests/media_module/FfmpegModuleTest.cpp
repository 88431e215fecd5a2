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
// What the libraries FFmpeg's module brought keep of their files' pages
// once it is loaded, before any decode: those its decoder's making touched.
constexpr long kLoadedKeepsKb = 1024;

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
    // (The sanitizers keep a library mapped after its unload: a case of
    // the same program that loaded FFmpeg before leaves it there.)
    if (kMapsTell) {
        EXPECT_FALSE(Mapped("libavcodec"));
    }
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

// Loading FFmpeg reads every library it brings (some hundred: codecs,
// network, SVG, crypto) and runs their start-up code; those pages go back
// once it is loaded, and a decode reads back what it needs.
TEST(FfmpegModuleTest, TheLoadedModuleKeepsNoPagesOfItsLibrariesUntilTheyAreUsed)
{
    platform::ManualClock clock;
    clock.Advance(kFfmpegModuleGraceMs * 10); // past a grace period still running
    ASSERT_TRUE(ComesTo(false));
    const std::set<std::string> before = MappedLibraries();
    {
        MediaDecoder decoder;
        ASSERT_TRUE(FfmpegModuleLoaded());
        if (kMapsTell) {
            long kept = 0;
            int brought = 0;
            for (const std::string& library : MappedLibraries()) {
                if (before.contains(library))
                    continue;
                ++brought;
                kept += ResidentFileKb(library);
            }
            EXPECT_GT(brought, 10) << "FFmpeg's libraries and theirs";
            EXPECT_LE(kept, kLoadedKeepsKb);
        }
        Plays(decoder);
    }
    // Unloaded again for the cases that follow in the same program.
    clock.Advance(kFfmpegModuleGraceMs);
    EXPECT_TRUE(ComesTo(false));
}

} // namespace

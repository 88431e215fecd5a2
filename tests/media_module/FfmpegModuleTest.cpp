// FFmpeg's module is in memory only while decoders live (and a grace period
// after): this program links nothing of FFmpeg, so its libraries' mappings
// tell whether the module is loaded.
#include "platform/media/FfmpegModule.h"

#include "platform/base/Clock.h"
#include "platform/media/MediaDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace platform::media;

// Under a sanitizer the libraries' mappings are its runtime's business
// (ThreadSanitizer's keeps them mapped after the unload): there only the
// module's own state tells.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMapsTell = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMapsTell = false;
#else
constexpr bool kMapsTell = true;
#endif
#else
constexpr bool kMapsTell = true;
#endif

const std::string kSong = std::string(WREN_DEMO_CARD) + "/Music/01 Morning Drive.mp3";

bool Mapped(const char* library)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// Waits (in real time, the unloader being a thread of its own) until the
// module is loaded or not as asked; false when it never comes to that.
bool ComesTo(bool loaded)
{
    for (int tries = 0; tries < 1000 && FfmpegModuleLoaded() != loaded; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FfmpegModuleLoaded() == loaded;
}

// Opens the song and decodes its first samples.
void Plays(MediaDecoder& decoder)
{
    ASSERT_EQ(OpenResult::Ok, decoder.Open(kSong));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FfmpegModuleLoaded()) << "not before the grace period is over";

    clock.Advance(1);
    ASSERT_TRUE(ComesTo(false));
    if (kMapsTell) {
        EXPECT_FALSE(Mapped("libavcodec"));
        EXPECT_FALSE(Mapped("libavformat"));
        EXPECT_FALSE(Mapped("libwren_ffmpeg"));
    }

    MediaDecoder again;
    EXPECT_TRUE(FfmpegModuleLoaded());
    Plays(again);
}

} // namespace

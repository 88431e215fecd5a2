// A media file of any content opened and played through the FFmpeg decoder:
// the open answers, playing ends (as the end or as an error) within a
// bounded number of steps, the size told is never negative (and never 0×0
// for a video), every video frame scales into a small picture and the sound
// is whole stereo frames.
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/media/MediaDecoder.h"

#include <vector>

namespace {

// More steps than any input the fuzzer makes has frames and sound blocks.
constexpr int kMaxSteps = 20000;

} // namespace

WREN_FUZZ_TARGET(MediaOpen)
{
    using namespace platform::media;
    const std::string path = wrenfuzz::FuzzRoot("wren-fuzz-media", {}) + "/input.media";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MediaDecoder decoder;
    if (decoder.Open(path) != OpenResult::Ok)
        return 0;
    FUZZ_CHECK(decoder.Info().width >= 0 && decoder.Info().height >= 0);
    FUZZ_CHECK(!decoder.Info().hasVideo || (decoder.Info().width > 0 && decoder.Info().height > 0));
    std::vector<std::uint16_t> picture(32 * 24);
    for (int step = 0; step < kMaxSteps; ++step) {
        DecodeResult r = decoder.Decode();
        if (r == DecodeResult::End || r == DecodeResult::Error)
            return 0;
        if (r == DecodeResult::Video)
            decoder.ScaleVideo(32, 24, picture.data(), 32);
        else
            FUZZ_CHECK(decoder.AudioSamples().size() % kOutputChannels == 0);
    }
    FUZZ_CHECK(!"playing never ended");
    return 0;
}

#include "platform/media/MediaDecoder.h"
#include "tests/media/MediaFiles.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace platform::media;
using namespace media_test;

namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::int64_t kTwoSeconds = 2 * kSecond;
// Lossy codecs and small sizes: a colour within this of what was written.
constexpr int kColourSlack = 24;

std::uint32_t Rgb(std::uint16_t p)
{
    std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kColourSlack)
            return false;
    return true;
}

struct Played {
    int videoFrames = 0;
    std::int64_t audioSamples = 0; // per channel
    DecodeResult end = DecodeResult::Error;
};

Played PlayToEnd(MediaDecoder& d)
{
    Played p;
    for (;;) {
        DecodeResult r = d.Decode();
        if (r == DecodeResult::Video)
            ++p.videoFrames;
        else if (r == DecodeResult::Audio)
            p.audioSamples += static_cast<std::int64_t>(d.AudioSamples().size()) / kOutputChannels;
        else {
            p.end = r;
            return p;
        }
    }
}

// The frame number the current video frame shows, read from its pattern.
int ShownFrame(MediaDecoder& d)
{
    std::vector<std::uint16_t> pixels(kWidth * kHeight);
    if (!d.ScaleVideo(kWidth, kHeight, pixels.data(), kWidth))
        return -1;
    return TestPatternFrameOf(Rgb(pixels[(kHeight / 4) * kWidth + kWidth / 4]), kFrames);
}

DecodeResult DecodeVideo(MediaDecoder& d)
{
    DecodeResult r;
    while ((r = d.Decode()) == DecodeResult::Audio) {}
    return r;
}

class MovieTest : public testing::TestWithParam<MediaCase> {};
class MusicTest : public testing::TestWithParam<MediaCase> {};

std::string CaseName(const testing::TestParamInfo<MediaCase>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '.')
            c = '_';
    return n;
}

} // namespace

TEST_P(MovieTest, OpensTellsItsLengthAndPlaysEveryFrameToTheEnd)
{
    std::string path = MediaFile(GetParam());
    ASSERT_FALSE(path.empty());
    MediaDecoder d;
    ASSERT_EQ(d.Open(path), OpenResult::Ok);
    const MediaInfo& info = d.Info();
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    EXPECT_NE(info.fourcc, 0u);
    EXPECT_NEAR(static_cast<double>(info.durationUs), kTwoSeconds, 0.3 * kSecond);
    EXPECT_NE(info.durationSource, DurationSource::Unknown);
    Played p = PlayToEnd(d);
    EXPECT_EQ(p.end, DecodeResult::End);
    EXPECT_EQ(p.videoFrames, kFrames);
    EXPECT_NEAR(static_cast<double>(p.audioSamples), 2.0 * kOutputSampleRate, 0.2 * kOutputSampleRate);
}

TEST_P(MovieTest, FirstFrameShowsTheFirstPatternAtTimeZeroScaledToAnySize)
{
    MediaDecoder d;
    ASSERT_EQ(d.Open(MediaFile(GetParam())), OpenResult::Ok);
    ASSERT_EQ(DecodeVideo(d), DecodeResult::Video);
    // A container's start offset (MPEG's is half a second) is removed.
    EXPECT_LT(d.VideoPtsUs(), kSecond / kFps);
    EXPECT_EQ(ShownFrame(d), 0);
    const int w = kWidth * 2, h = kHeight * 2;
    std::vector<std::uint16_t> big(w * h);
    ASSERT_TRUE(d.ScaleVideo(w, h, big.data(), w));
    EXPECT_TRUE(Near(Rgb(big[(h / 4) * w + w * 3 / 4]), TestPatternPixel(0, kWidth - 1, 0, kWidth, kHeight)));
    EXPECT_TRUE(Near(Rgb(big[(h * 3 / 4) * w + w / 4]), TestPatternPixel(0, 0, kHeight - 1, kWidth, kHeight)));
    EXPECT_FALSE(d.ScaleVideo(w, h, big.data(), w - 1));
}

TEST_P(MovieTest, AccurateSeekLandsOnTheTargetFrameAndTrimsTheSound)
{
    MediaDecoder d;
    ASSERT_EQ(d.Open(MediaFile(GetParam())), OpenResult::Ok);
    ASSERT_EQ(DecodeVideo(d), DecodeResult::Video);
    const std::int64_t target = 1300000;
    ASSERT_TRUE(d.Seek(target, SeekMode::Accurate));
    bool sawVideo = false, sawAudio = false;
    while (!sawVideo || !sawAudio) {
        DecodeResult r = d.Decode();
        ASSERT_TRUE(r == DecodeResult::Video || r == DecodeResult::Audio);
        if (r == DecodeResult::Video && !sawVideo) {
            sawVideo = true;
            EXPECT_GE(d.VideoPtsUs() + kSecond / kFps, target);
            EXPECT_LE(d.VideoPtsUs(), target);
            EXPECT_EQ(ShownFrame(d), 13);
        }
        if (r == DecodeResult::Audio && !sawAudio) {
            sawAudio = true;
            EXPECT_GE(d.AudioPtsUs(), target);
            EXPECT_LT(d.AudioPtsUs(), target + kSecond / 10);
        }
    }
}

TEST_P(MovieTest, KeyFrameSeekLandsWithinASecondBeforeTheTarget)
{
    MediaDecoder d;
    ASSERT_EQ(d.Open(MediaFile(GetParam())), OpenResult::Ok);
    const std::int64_t target = 1300000;
    ASSERT_TRUE(d.Seek(target, SeekMode::KeyFrame));
    ASSERT_EQ(DecodeVideo(d), DecodeResult::Video);
    EXPECT_LE(d.VideoPtsUs(), target);
    EXPECT_GT(d.VideoPtsUs() + kSecond / kFps, target - kSecond);
    EXPECT_EQ(ShownFrame(d) * (kSecond / kFps), d.VideoPtsUs() / (kSecond / kFps) * (kSecond / kFps));
}

TEST_P(MusicTest, OpensTellsItsLengthAndPlaysToTheEnd)
{
    std::string path = MediaFile(GetParam());
    ASSERT_FALSE(path.empty());
    MediaDecoder d;
    ASSERT_EQ(d.Open(path), OpenResult::Ok);
    EXPECT_FALSE(d.Info().hasVideo);
    EXPECT_TRUE(d.Info().hasAudio);
    EXPECT_NEAR(static_cast<double>(d.Info().durationUs), kTwoSeconds, 0.3 * kSecond);
    Played p = PlayToEnd(d);
    EXPECT_EQ(p.end, DecodeResult::End);
    EXPECT_EQ(p.videoFrames, 0);
    EXPECT_NEAR(static_cast<double>(p.audioSamples), 2.0 * kOutputSampleRate, 0.2 * kOutputSampleRate);
}

TEST_P(MusicTest, AccurateSeekStartsTheSoundAtTheTarget)
{
    MediaDecoder d;
    ASSERT_EQ(d.Open(MediaFile(GetParam())), OpenResult::Ok);
    ASSERT_TRUE(d.Seek(kSecond, SeekMode::Accurate));
    ASSERT_EQ(d.Decode(), DecodeResult::Audio);
    EXPECT_GE(d.AudioPtsUs(), kSecond);
    EXPECT_LT(d.AudioPtsUs(), kSecond + kSecond / 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, MovieTest, testing::ValuesIn(MovieCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Formats, MusicTest, testing::ValuesIn(MusicCases()), CaseName);

// The FourCC the movie model's codec check reads: the container's tag, or
// the usual one of the codec where the container keeps none.
TEST(MediaDecoderTest, TheVideosFourCCNamesItsCodec)
{
    const auto text = [](std::uint32_t tag) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((tag >> (8 * i)) & 0xFF);
        return s;
    };
    const std::pair<const char*, const char*> cases[] = {{"movie.wmv", "WMV2"}, {"movie.avi", "FMP4"}};
    for (const auto& [name, fourcc] : cases) {
        const std::string file = name;
        const auto c = std::find_if(MovieCases().begin(), MovieCases().end(),
                                    [&](const MediaCase& m) { return m.name == file; });
        ASSERT_NE(c, MovieCases().end());
        MediaDecoder d;
        ASSERT_EQ(d.Open(MediaFile(*c)), OpenResult::Ok) << file;
        EXPECT_EQ(text(d.Info().fourcc), fourcc) << file;
    }
}

// The picture scaled into the unit's RGB565 is, byte for byte, what FFmpeg's
// bilinear scaler as it comes gives of the same decoded picture, whichever
// of its filters the decoder's scaler takes on this processor: large
// pictures down to the video area and the screen, and a small one up.
TEST(MediaDecoderTest, TheScaledPictureIsFfmpegsOwnBilinearScale)
{
    const struct {
        int width, height, outWidth, outHeight;
    } sizes[] = {{1920, 1080, 800, 450}, {1280, 720, 800, 480}, {720, 480, 400, 300}, {64, 48, 800, 450}};
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        MediaWriteSpec spec;
        spec.container = "mp4";
        spec.videoCodec = "libx264";
        spec.width = size.width;
        spec.height = size.height;
        spec.frames = 1;
        const std::string path = ScratchFolder() + "/scaled-" + name + ".mp4";
        ASSERT_TRUE(WriteMedia(path, spec)) << name;
        MediaDecoder d;
        ASSERT_EQ(d.Open(path), OpenResult::Ok) << name;
        ASSERT_EQ(DecodeVideo(d), DecodeResult::Video) << name;
        const int w = size.outWidth, h = size.outHeight;
        std::vector<std::uint16_t> scaled(static_cast<std::size_t>(w) * h);
        ASSERT_TRUE(d.ScaleVideo(w, h, scaled.data(), w)) << name;
        // The reference scales the decoded picture's planes as a program
        // using FFmpeg plainly does.
        std::vector<std::uint8_t> yuv;
        ASSERT_TRUE(d.VideoYuv420(yuv)) << name;
        const int cw = (size.width + 1) / 2, ch = (size.height + 1) / 2;
        const std::uint8_t* planes[3]
            = {yuv.data(), yuv.data() + size.width * size.height, yuv.data() + size.width * size.height + cw * ch};
        const int strides[3] = {size.width, cw, cw};
        SwsContext* sws = sws_getContext(size.width, size.height, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGB565,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
        ASSERT_NE(sws, nullptr);
        std::vector<std::uint16_t> expected(scaled.size());
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(expected.data())};
        const int outStride[1] = {w * 2};
        EXPECT_EQ(sws_scale(sws, planes, strides, 0, size.height, out, outStride), h) << name;
        sws_freeContext(sws);
        int differing = 0;
        for (std::size_t i = 0; i < scaled.size(); ++i)
            differing += scaled[i] != expected[i];
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST(MediaDecoderTest, MissingAndForeignFilesAreRefused)
{
    MediaDecoder missing;
    EXPECT_EQ(missing.Open(ScratchFolder() + "/none.avi"), OpenResult::NotFound);
    EXPECT_EQ(missing.Decode(), DecodeResult::Error);
    std::string text = ScratchFolder() + "/text.avi";
    std::ofstream(text) << "not a movie at all, only some words\n";
    MediaDecoder foreign;
    EXPECT_EQ(foreign.Open(text), OpenResult::NotMedia);
}

TEST(MediaDecoderTest, ACutShortFileEndsAsAnError)
{
    MediaCase c{"cut.avi", MovieCases()[0].spec};
    c.spec.frames = 60;
    const std::string path = CutShortFile(c);
    ASSERT_FALSE(path.empty());
    MediaDecoder d;
    ASSERT_EQ(d.Open(path), OpenResult::Ok);
    EXPECT_EQ(PlayToEnd(d).end, DecodeResult::Error);
}

// Two songs joined as `cat` joins them: the sound changes its channels or
// its rate where the second begins, and both are heard to the end, as stereo
// at the output rate.
TEST(MediaDecoderTest, SoundThatChangesItsChannelsOrRateMidwayPlaysToTheEnd)
{
    const struct {
        const char* name;
        MediaCase second;
    } cases[] = {
        {"stereo-then-mono.mp3", Mp3Song("mono.mp3", 1, 44100)},
        {"stereo-then-mono-22k.mp3", Mp3Song("mono-22k.mp3", 1, 22050)},
        {"stereo-then-stereo-22k.mp3", Mp3Song("stereo-22k.mp3", 2, 22050)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = JoinedFile(c.name, {Mp3Song("stereo.mp3", 2, 44100), c.second});
        ASSERT_FALSE(path.empty());
        MediaDecoder d;
        ASSERT_EQ(d.Open(path), OpenResult::Ok);
        Played p = PlayToEnd(d);
        EXPECT_EQ(p.end, DecodeResult::End);
        EXPECT_NEAR(static_cast<double>(p.audioSamples), 4.0 * kOutputSampleRate, 0.3 * kOutputSampleRate);
    }
}

TEST(MediaDecoderTest, ACoverPictureIsNotTakenForVideo)
{
    MediaCase jpeg{"cover.jpg", {}};
    jpeg.spec.container = "mjpeg";
    jpeg.spec.videoCodec = "mjpeg";
    jpeg.spec.frames = 1;
    std::string cover = MediaFile(jpeg);
    ASSERT_FALSE(cover.empty());
    MediaCase song{"covered.mp3", MusicCases()[1].spec};
    song.spec.coverJpeg = cover;
    MediaDecoder d;
    ASSERT_EQ(d.Open(MediaFile(song)), OpenResult::Ok);
    EXPECT_FALSE(d.Info().hasVideo);
    Played p = PlayToEnd(d);
    EXPECT_EQ(p.end, DecodeResult::End);
    EXPECT_EQ(p.videoFrames, 0);
}

// A damaged header that FFmpeg reads as a video stream of 0×0 pixels, with no
// sound beside it: nothing the unit could show or play.
TEST(MediaDecoderTest, AVideoStreamWithoutASizeIsNotVideo)
{
    MediaDecoder d;
    EXPECT_EQ(d.Open(std::string(WREN_FUZZ_DIR) + "/crashes/MediaOpen/crash-f04d25a6.mp3"), OpenResult::NoStreams);
    EXPECT_FALSE(d.Info().hasVideo);
}

// WAV files whose INFO tags claim hundreds of megabytes (found by the media
// fuzz target): they are refused or played without the memory they claim.
TEST(MediaDecoderTest, AHeaderClaimingAGiantBlockGetsNone)
{
    const auto peakKb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<long>(usage.ru_maxrss);
    };
    const long before = peakKb();
    for (const char* name :
         {"timeout-50449af4ab630bd8986e783340e8fd46e08d572e", "slow-unit-2556841d446a0ea4f394c2e2b198942c6dcbb89a",
          "slow-unit-0a11771e76adf8f8604784fc14092b8b8d596c20"}) {
        SCOPED_TRACE(name);
        MediaDecoder d;
        if (d.Open(std::string(WREN_FUZZ_DIR) + "/crashes/MediaOpen/" + name) == OpenResult::Ok)
            PlayToEnd(d);
    }
    EXPECT_LT(peakKb() - before, 128 * 1024);
}

// The tags a player lists a song by, as the container keeps them (ID3 in
// MP3, ASF's own in WMA, Vorbis comments on Ogg's stream); a file without
// tags says nothing.
TEST(MediaDecoderTest, TheContainersTagsAreRead)
{
    const std::vector<std::pair<std::string, std::string>> tags{{"title", "밤의 도로"},
                                                                {"artist", "Wren Band"},
                                                                {"album", "Demo Roads"},
                                                                {"genre", "Pop"},
                                                                {"composer", "Kim"}};
    for (const char* format : {"song.mp3", "song.wma", "song.ogg", "song.flac"}) {
        const std::string name = format;
        const auto song = std::find_if(MusicCases().begin(), MusicCases().end(),
                                       [&](const MediaCase& m) { return m.name == name; });
        ASSERT_NE(song, MusicCases().end());
        MediaCase tagged{song->name, song->spec};
        tagged.spec.tags = tags;
        const std::string path = ScratchFolder() + "/tagged-" + name;
        ASSERT_TRUE(WriteMedia(path, tagged.spec)) << name;
        MediaDecoder d;
        ASSERT_EQ(d.Open(path), OpenResult::Ok) << name;
        const MediaTags& read = d.Info().tags;
        EXPECT_EQ((std::vector<std::string>{read.title, read.artist, read.album, read.genre, read.composer}),
                  (std::vector<std::string>{"밤의 도로", "Wren Band", "Demo Roads", "Pop", "Kim"}))
            << name;
    }
    MediaDecoder untagged;
    ASSERT_EQ(untagged.Open(MediaFile(MusicCases()[0])), OpenResult::Ok);
    EXPECT_TRUE(untagged.Info().tags.title.empty());
    EXPECT_TRUE(untagged.Info().tags.artist.empty());
}

// A song behind an ID3v2 tag larger than FFmpeg reads to guess a file's
// format (a cover picture of a megabyte): the tag is skipped and the stream
// after it plays as what it is, under its own name and under a name that
// says MP3, as the same song without the tag plays.
TEST(MediaDecoderTest, ASongBehindAnId3TagPlaysAsItsOwnFormat)
{
    constexpr std::size_t kCoverTag = 1100000;
    for (const MediaCase& c : MusicCases()) {
        MediaDecoder plain;
        ASSERT_EQ(plain.Open(MediaFile(c)), OpenResult::Ok) << c.name;
        const std::string codec = plain.Info().audioCodec;
        const Played whole = PlayToEnd(plain);
        const std::string stem = std::filesystem::path(c.name).stem().string();
        const std::string extension = std::filesystem::path(c.name).extension().string();
        for (const std::string& name : {"tagged-" + stem + extension, "tagged-" + stem + "-named.mp3"}) {
            SCOPED_TRACE(name);
            const std::string path = TaggedFile(c, name.c_str(), kCoverTag);
            ASSERT_FALSE(path.empty());
            MediaDecoder d;
            ASSERT_EQ(d.Open(path), OpenResult::Ok);
            EXPECT_EQ(d.Info().audioCodec, codec);
            const Played p = PlayToEnd(d);
            EXPECT_EQ(p.end, DecodeResult::End);
            EXPECT_EQ(p.audioSamples, whole.audioSamples);
        }
    }
}

/*
 * Checks that ContainerOfFile names a demuxer from a file's leading bytes, read through a callback
 * over an in-memory file. Helpers build ID3v2 tags and MPEG and ADTS frames so the marks can sit
 * behind tags, and each case pairs a file with its expected demuxer or with none.
 */
#include "platform/media/ffmpeg/ContainerMarks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace platform::media;

namespace {

using Bytes = std::string;

// Splits n into four 7-bit groups, high group first, as ID3v2 sizes are kept: 300 gives bytes 0,
// 0, 2, 44.
Bytes Synchsafe(std::size_t n)
{
    return Bytes{static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                 static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
}

Bytes Tag(std::size_t body)
{
    // A ten-byte header of version 4 with no flags; its declared size counts only the zero body
    // after it, so Tag(300) is 310 bytes.
    return Bytes("ID3\x04\x00\x00", 6) + Synchsafe(body) + Bytes(body, '\0');
}

// An MPEG-1 layer III frame of 128 kbit/s at 44.1 kHz (417 bytes).
Bytes MpegFrame()
{
    return Bytes("\xFF\xFB\x90\x64", 4) + Bytes(413, '\0');
}

// An ADTS frame of n bytes (AAC LC, 44.1 kHz, stereo).
Bytes AdtsFrame(std::size_t n)
{
    // The 13-bit frame length, header included, is spread over three bytes: n = 20 puts 0 in byte
    // 3's low bits, 2 in byte 4 and 4 in byte 5's top three bits.
    const char header[] = {'\xFF',
                           '\xF1',
                           '\x50',
                           static_cast<char>(0x80 | ((n >> 11) & 3)),
                           static_cast<char>((n >> 3) & 0xFF),
                           static_cast<char>(((n & 7) << 5) | 0x1F),
                           '\xFC'};
    // The padding is n minus the seven header bytes, so n must be at least 7.
    return Bytes(header, sizeof header) + Bytes(n - sizeof header, '\0');
}

const char* Named(const Bytes& file)
{
    // Each read copies from the string and reports all count bytes as read; a request reaching
    // past the end fails the test.
    return ContainerOfFile(file.size(), [&](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        EXPECT_LE(offset + count, file.size()) << "a read past the end";
        std::memcpy(out, file.data() + offset, count);
        return count;
    });
}

} // namespace

// The marks name the demuxer behind any tags in front; a tag that declares
// more than the file holds, or a frame sync that no second frame follows, is
// left to FFmpeg's own probe.
TEST(ContainerMarksTest, TheStreamsOwnMarksNameItsDemuxerBehindTheTags)
{
    // The wav and avi cases share this RIFF header and differ only in the form type written after
    // it.
    const Bytes riff = Bytes("RIFF\x24\x00\x00\x00", 8);
    const Bytes asf("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    struct Case {
        const char* what;
        Bytes file;
        const char* demuxer; // null: none named
    } const cases[] = {
        {"flac", Bytes("fLaC") + Bytes(40, '\0'), "flac"},
        {"flac behind a tag", Tag(300) + "fLaC" + Bytes(40, '\0'), "flac"},
        {"ogg behind two tags", Tag(12) + Tag(5) + "OggS" + Bytes(40, '\0'), "ogg"},
        {"wav behind a tag", Tag(30) + riff + "WAVEfmt " + Bytes(20, '\0'), "wav"},
        {"avi", riff + "AVI LIST" + Bytes(20, '\0'), "avi"},
        {"asf", asf + Bytes(30, '\0'), "asf"},
        {"mp4", Bytes("\x00\x00\x00\x20", 4) + "ftypisom" + Bytes(20, '\0'), "mov"},
        {"matroska", Bytes("\x1A\x45\xDF\xA3", 4) + Bytes(20, '\0'), "matroska"},
        {"mpeg program stream", Bytes("\x00\x00\x01\xBA", 4) + Bytes(20, '\0'), "mpeg"},
        {"ape", Bytes("MAC ") + Bytes(20, '\0'), "ape"},
        {"mp3 behind a tag", Tag(100) + MpegFrame() + MpegFrame(), "mp3"},
        {"one mp3 frame, the whole file", MpegFrame(), "mp3"},
        {"aac behind a tag", Tag(10) + AdtsFrame(20) + AdtsFrame(30), "aac"},
        {"a frame sync that no frame follows", MpegFrame() + Bytes(40, '\x55'), nullptr},
        {"a tag declaring more than the file", Bytes("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + "fLaC", nullptr},
        {"a size byte with its high bit set", Bytes("ID3\x04\x00\x00\x00\x00\x80\x00", 10) + "fLaC", nullptr},
        {"only a tag", Tag(20), nullptr},
        {"words", Bytes("not a song at all, only some words"), nullptr},
    };
    for (const Case& c : cases) {
        const char* named = Named(c.file);
        // A null name on either side becomes "none" so both compare as strings, and the case's
        // label marks any failure.
        EXPECT_EQ(std::string(named ? named : "none"), std::string(c.demuxer ? c.demuxer : "none")) << c.what;
    }
}

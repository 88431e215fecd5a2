#include "platform/media/ffmpeg/ContainerMarks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::media {

namespace {

constexpr std::size_t kId3SizeAt = 6;
constexpr std::uint8_t kId3FooterFlag = 0x10;
constexpr std::uint8_t kId3NoVersion = 0xFF;
constexpr std::uint8_t kSynchsafeHigh = 0x80;

// A mark: its bytes at an offset of the head.
struct Mark {
    std::size_t at;
    const char* bytes;
    std::size_t length;
};

// A container named by one or two marks (the second's length 0 when none).
struct Container {
    const char* demuxer;
    Mark first;
    Mark second;
};

// ASF's header object GUID, as the file stores it.
constexpr char kAsfGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";

const Container kContainers[] = {
    {"flac", {0, "fLaC", 4}, {0, "", 0}},
    {"ogg", {0, "OggS", 4}, {0, "", 0}},
    {"wav", {0, "RIFF", 4}, {8, "WAVE", 4}},
    {"avi", {0, "RIFF", 4}, {8, "AVI ", 4}},
    {"asf", {0, kAsfGuid, sizeof kAsfGuid - 1}, {0, "", 0}},
    {"mov", {4, "ftyp", 4}, {0, "", 0}},
    {"matroska", {0, "\x1A\x45\xDF\xA3", 4}, {0, "", 0}},
    {"mpeg", {0, "\x00\x00\x01\xBA", 4}, {0, "", 0}},
    {"ape", {0, "MAC ", 4}, {0, "", 0}},
};

bool Has(const std::uint8_t* data, std::size_t size, const Mark& mark)
{
    return mark.at + mark.length <= size && std::memcmp(data + mark.at, mark.bytes, mark.length) == 0;
}

std::uint32_t Word(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
        | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// MPEG audio: the versions' codes (2.5, reserved, 2, 1) and the layers'
// (reserved, III, II, I) as the header gives them.
constexpr unsigned kMpeg1 = 3;
constexpr unsigned kMpeg25 = 0;
constexpr unsigned kVersionReserved = 1;
constexpr unsigned kLayer1 = 3;
constexpr unsigned kLayer3 = 1;
constexpr unsigned kBadBitRate = 15;
constexpr unsigned kBadRate = 3;
constexpr int kMpeg1Rates[] = {44100, 48000, 32000};
// kbit/s by bit-rate index: MPEG-1 layers I, II, III; MPEG-2 and 2.5
// layer I, layers II and III. Index 0 (free format) tells no frame length.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// The length of the MPEG audio frame whose header is h; 0 when h is none.
std::size_t MpegFrameBytes(std::uint32_t h)
{
    const unsigned version = (h >> 19) & 3, layer = (h >> 17) & 3;
    const unsigned rateIndex = (h >> 12) & 15, sampleIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
    if ((h & 0xFFE00000u) != 0xFFE00000u || version == kVersionReserved || layer == 0 || rateIndex == 0
        || rateIndex == kBadBitRate || sampleIndex == kBadRate)
        return 0;
    const bool mpeg1 = version == kMpeg1;
    const int table = mpeg1 ? static_cast<int>(kLayer1 - layer) : (layer == kLayer1 ? 3 : 4);
    const long bitRate = kBitRates[table][rateIndex] * 1000L;
    const long rate = kMpeg1Rates[sampleIndex] / (mpeg1 ? 1 : version == kMpeg25 ? 4 : 2);
    if (layer == kLayer1)
        return static_cast<std::size_t>((12 * bitRate / rate + padding) * 4);
    const long factor = layer == kLayer3 && !mpeg1 ? 72 : 144;
    return static_cast<std::size_t>(factor * bitRate / rate + padding);
}

// ADTS (AAC): the 12-bit sync with layer 0, a known sampling rate and a
// frame longer than its header; the frame's length, 0 when h is none.
constexpr std::size_t kAdtsHeaderBytes = 7;
constexpr unsigned kAdtsRates = 13;

std::size_t AdtsFrameBytes(const std::uint8_t* p)
{
    if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0 || ((p[2] >> 2) & 15) >= kAdtsRates)
        return 0;
    const std::size_t length
        = (static_cast<std::size_t>(p[3] & 3) << 11) | (static_cast<std::size_t>(p[4]) << 3) | (p[5] >> 5);
    return length > kAdtsHeaderBytes ? length : 0;
}

// The frame at data is followed by the next one's sync, or ends the bytes.
template <class FrameBytes> bool FramesFollow(const std::uint8_t* data, std::size_t size, FrameBytes frameBytes)
{
    const std::size_t first = frameBytes(data);
    if (first == 0)
        return false;
    if (first == size)
        return true;
    return first + 6 <= size && frameBytes(data + first) != 0;
}

} // namespace

std::uint64_t Id3TagBytes(const std::uint8_t* head, std::size_t size, std::uint64_t left)
{
    if (size < kId3HeaderBytes || std::memcmp(head, "ID3", 3) != 0 || head[3] == kId3NoVersion
        || head[4] == kId3NoVersion)
        return 0;
    std::uint64_t body = 0;
    for (std::size_t i = kId3SizeAt; i < kId3HeaderBytes; ++i) {
        if (head[i] & kSynchsafeHigh)
            return 0;
        body = body << 7 | head[i];
    }
    const std::uint64_t footer = (head[5] & kId3FooterFlag) ? kId3HeaderBytes : 0;
    const std::uint64_t total = kId3HeaderBytes + body + footer;
    return total <= left ? total : 0;
}

const char* ContainerOfMarks(const std::uint8_t* data, std::size_t size)
{
    for (const Container& c : kContainers) {
        if (Has(data, size, c.first) && Has(data, size, c.second))
            return c.demuxer;
    }
    if (size < 6)
        return nullptr;
    if (FramesFollow(data, size, [](const std::uint8_t* p) { return AdtsFrameBytes(p); }))
        return "aac";
    if (FramesFollow(data, size, [](const std::uint8_t* p) { return MpegFrameBytes(Word(p)); }))
        return "mp3";
    return nullptr;
}

const char* ContainerOfFile(std::uint64_t fileSize, const ReadFileAt& read)
{
    std::vector<std::uint8_t> head(kMarksHeadBytes);
    std::uint64_t at = 0;
    for (int tags = 0; tags <= kMaxLeadingTags && at < fileSize; ++tags) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), fileSize - at));
        const std::size_t got = std::min(read(at, head.data(), want), want);
        const std::uint64_t tag = Id3TagBytes(head.data(), got, fileSize - at);
        if (tag == 0)
            return ContainerOfMarks(head.data(), got);
        at += tag;
    }
    return nullptr;
}

} // namespace platform::media

// The GPS stamp of a capture: the position's degrees, minutes and rounded
// seconds; the block's bytes; a stamped capture that decodes to the same
// picture and carries the position where an Exif reader looks for it;
// captures that are not JPEGs the block can go into; and a power cut at any
// sync of the stamp, which leaves the old capture or the stamped one.
#include "Source/devices/video/LocationStamp.h"

#include "Source/devices/video/JpegEncoder.h"
#include "platform/gfx/Picture.h"
#include "platform/io/PowerCut.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using devices::BuildLocationBlock;
using devices::StampLocation;
using devices::StampResult;
using devices::ToDegrees;
using Bytes = std::vector<BYTE>;

DWORD Le32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}

WORD Le16(const Bytes& b, std::size_t at)
{
    return static_cast<WORD>(b[at] | b[at + 1] << 8);
}

// A capture as the video graph writes it: a picture with some detail.
Bytes Capture(int width = 64, int height = 48)
{
    std::vector<BYTE> y(static_cast<std::size_t>(width) * height), u((width + 1) / 2 * ((height + 1) / 2)), v(u.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<BYTE>((i * 7) % 251);
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<BYTE>(96 + i % 64), v[i] = static_cast<BYTE>(160 - i % 64);
    const devices::JpegFrame frame{y.data(), u.data(), v.data(), width, height};
    Bytes bytes = devices::XxJpegEncoder::ExifHeader(width, height);
    const Bytes data = devices::XxJpegEncoder::EncodeData(frame);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

platform::Picture Decode(const Bytes& bytes)
{
    platform::PictureInfo info;
    platform::Picture picture;
    EXPECT_EQ(platform::DecodeJpeg(bytes.data(), bytes.size(), {}, info, picture), platform::PictureStatus::Ok);
    return picture;
}

// The GPS IFD's rationals of one coordinate, read the way an Exif reader
// does: from the APP1's TIFF header, IFD0's GPS pointer, the tag's offset.
std::vector<DWORD> ExifCoordinate(const Bytes& file, WORD tag)
{
    std::vector<DWORD> parts;
    if (file.size() < 20 || file[2] != 0xFF || file[3] != 0xE1)
        return parts;
    const std::size_t tiff = 12;
    const std::size_t ifd0 = tiff + Le32(file, tiff + 4);
    std::size_t gps = 0;
    for (WORD i = 0; i < Le16(file, ifd0); ++i)
        if (Le16(file, ifd0 + 2 + 12 * i) == 0x8825)
            gps = tiff + Le32(file, ifd0 + 2 + 12 * i + 8);
    if (gps == 0)
        return parts;
    for (WORD i = 0; i < Le16(file, gps); ++i) {
        const std::size_t entry = gps + 2 + 12 * i;
        if (Le16(file, entry) != tag || Le16(file, entry + 2) != 5 || Le32(file, entry + 4) != 3)
            continue;
        const std::size_t at = tiff + Le32(file, entry + 8);
        for (int k = 0; k < 3; ++k)
            parts.push_back(Le32(file, at + 8 * k) / Le32(file, at + 8 * k + 4));
    }
    return parts;
}

class LocationStampTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(Host("")); }
    std::filesystem::path Host(const char* name) const
    {
        return std::filesystem::path(m_root.Root()) / "NAND" / "Photo" / name;
    }
    void Put(const char* name, const Bytes& bytes) const
    {
        std::ofstream out(Host(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Get(const char* name) const
    {
        std::ifstream in(Host(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    TempRoot m_root;
};

TEST(LocationStamp, SecondsRoundAboveFortyFiveHundredthsAndCarry)
{
    struct Case {
        DWORD value;
        DWORD degrees, minutes, seconds;
    };
    const Case cases[] = {
        {37301234, 37, 30, 7},  // 0.1234 x 60 = 7.404
        {37301250, 37, 30, 8},  // 7.5
        {37309999, 37, 31, 0},  // 59.994 rounds to 60: a minute more
        {127599999, 128, 0, 0}, // and 60 minutes a degree more
        {127000075, 127, 0, 0}, // 0.45 seconds exactly stays down
        {127000076, 127, 0, 1}, // 0.456
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const devices::XxDegrees d = ToDegrees(c.value);
        EXPECT_EQ(d.degrees, c.degrees);
        EXPECT_EQ(d.minutes, c.minutes);
        EXPECT_EQ(d.seconds, c.seconds);
    }
}

TEST(LocationStamp, TheBlockIsOneWholeApp1Segment)
{
    const devices::XxLocationBlock block = BuildLocationBlock(37301234, 127012345);
    const Bytes b(block.begin(), block.end());
    const Bytes head = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0xB0, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), head);
    EXPECT_EQ(4u + (b[4] << 8 | b[5]), b.size()); // the segment ends with the block
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[62])), "TELECHIPS");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[82])), "TELECHIPS TCCXXX");
    EXPECT_EQ(Le32(b, 128), 0u); // the GPS IFD's next-IFD word
    EXPECT_EQ(ExifCoordinate(b, 0x0002), (std::vector<DWORD>{37, 30, 7}));
    EXPECT_EQ(ExifCoordinate(b, 0x0004), (std::vector<DWORD>{127, 1, 14})); // 0.2345 x 60 = 14.07
    EXPECT_EQ(Le32(b, devices::kLocationLatitudeAt + 8), 30u);
    EXPECT_EQ(Le32(b, devices::kLocationLongitudeAt), 127u);
}

TEST_F(LocationStampTest, TheStampedCaptureShowsTheSamePictureAndTheReadersFindThePosition)
{
    const Bytes capture = Capture();
    Put("c.jpg", capture);
    ASSERT_EQ(StampLocation(u"\\NAND\\Photo\\c.jpg", 37301234, 127012345), StampResult::Stamped);
    const Bytes stamped = Get("c.jpg");
    EXPECT_FALSE(std::filesystem::exists(Host("c.jpg_")));
    // The block, then the capture from its first segment after the APP1.
    ASSERT_EQ(stamped.size(), capture.size() - 108 + devices::kLocationBlockBytes);
    EXPECT_TRUE(std::equal(capture.begin() + 108, capture.end(), stamped.begin() + devices::kLocationBlockBytes));
    EXPECT_EQ(Decode(stamped).pixels, Decode(capture).pixels);
    EXPECT_EQ(ExifCoordinate(stamped, 0x0002), (std::vector<DWORD>{37, 30, 7}));
    EXPECT_EQ(ExifCoordinate(stamped, 0x0004), (std::vector<DWORD>{127, 1, 14}));

    // Stamped again, the block takes the place of the first one.
    ASSERT_EQ(StampLocation(u"\\NAND\\Photo\\c.jpg", 37309999, 127012345), StampResult::Stamped);
    const Bytes again = Get("c.jpg");
    EXPECT_EQ(again.size(), stamped.size());
    EXPECT_EQ(ExifCoordinate(again, 0x0002), (std::vector<DWORD>{37, 31, 0}));
    EXPECT_EQ(Decode(again).pixels, Decode(capture).pixels);
}

TEST_F(LocationStampTest, CapturesTheBlockCannotGoIntoAreLeftAlone)
{
    const Bytes capture = Capture();
    // Without an APP1 the block goes in front of the first segment.
    Bytes bare = {0xFF, 0xD8};
    bare.insert(bare.end(), capture.begin() + 108, capture.end());
    Put("bare.jpg", bare);
    ASSERT_EQ(StampLocation(u"\\NAND\\Photo\\bare.jpg", 37301234, 127012345), StampResult::Stamped);
    EXPECT_EQ(Get("bare.jpg").size(), bare.size() - 2 + devices::kLocationBlockBytes);
    EXPECT_EQ(Decode(Get("bare.jpg")).pixels, Decode(capture).pixels);

    Bytes past = capture;
    past[4] = 0xFF; // an APP1 longer than the file
    struct Case {
        const char* name;
        Bytes bytes;
        StampResult result;
    };
    const Case cases[] = {
        {"past.jpg", past, StampResult::NotJpeg},
        {"short.jpg", Bytes{0xFF, 0xD8, 0xFF}, StampResult::NotJpeg},
        {"empty.jpg", Bytes{}, StampResult::NotJpeg},
        {"text.jpg", Bytes{'h', 'e', 'l', 'l', 'o', '!', '!'}, StampResult::NotJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.name, c.bytes);
        const std::u16string path = u"\\NAND\\Photo\\" + std::u16string(c.name, c.name + std::strlen(c.name));
        EXPECT_EQ(StampLocation(path.c_str(), 1, 1), c.result);
        EXPECT_EQ(Get(c.name), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(Host((std::string(c.name) + "_").c_str())));
    }
    EXPECT_EQ(StampLocation(u"\\NAND\\Photo\\none.jpg", 1, 1), StampResult::NotFound);
    // The new file cannot be made: the capture stays.
    std::filesystem::create_directory(Host("held.jpg_"));
    Put("held.jpg", capture);
    EXPECT_EQ(StampLocation(u"\\NAND\\Photo\\held.jpg", 1, 1), StampResult::OpenFailed);
    EXPECT_EQ(Get("held.jpg"), capture);
}

// A power cut at any sync of the stamp, the names kept by the journal or
// not: the capture is the old one or the stamped one, the stamped one
// whenever the stamp had said it was done.
TEST_F(LocationStampTest, APowerCutAtAnySyncLeavesTheOldOrTheStampedCapture)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    const Bytes capture = Capture();
    Put("c.jpg", capture);
    ASSERT_EQ(StampLocation(u"\\NAND\\Photo\\c.jpg", 37301234, 127012345), StampResult::Stamped);
    const Bytes stamped = Get("c.jpg");
    bool sawOld = false, sawNew = false;
    for (int sync = 1; sync <= 3; ++sync) {
        SCOPED_TRACE(sync);
        std::filesystem::remove(Host("c.jpg_"));
        Put("c.jpg", capture);
        platform::PowerCutDisk disk({(std::filesystem::path(m_root.Root()) / "NAND").string()});
        disk.CutAtSync(sync);
        const bool done = StampLocation(u"\\NAND\\Photo\\c.jpg", 37301234, 127012345) == StampResult::Stamped;
        EXPECT_EQ(done, !disk.IsCut());
        for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
            disk.PowerOn(comeback);
            const Bytes got = Get("c.jpg");
            EXPECT_TRUE(got == capture || got == stamped);
            if (done) {
                EXPECT_EQ(got, stamped);
            }
            sawOld |= got == capture;
            sawNew |= got == stamped;
        }
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

} // namespace

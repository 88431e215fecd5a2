// The Bluetooth module's frames: host frames in their three payload forms,
// module frames decoded per reply code, and the receive buffer cut into
// frames with garbage, split and joined frames.
#include "Source/devices/bluetooth/BtFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace devices;

namespace {

// One case: the command byte, its text argument (or null), and the full frame expected.
struct HostCase {
    BYTE command;
    const char16_t* argument;
    std::vector<BYTE> frame;
};

TEST(BtHostFrame, EachPayloadForm)
{
    // Every frame starts with 01 CD FF CD, then a LEN byte counting the command plus payload, then
    // the command. A null or empty argument gives LEN 1. Address commands (0x0F, 0x04, 0x51) parse
    // six hex numbers into six bytes, so "a b c d e f" becomes 0A to 0F with LEN 7. 0x27, 0x55,
    // 0x29 and 0x32 take one hex digit as one byte (LEN 2). 0x30 copies its digits as characters
    // (LEN 11).
    const HostCase cases[] = {
        {0x70, nullptr, {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x70}},
        {0x10, u"", {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x10}},
        {0x0F, u"0 1a 2b 3c 4d ff", {0x01, 0xCD, 0xFF, 0xCD, 0x07, 0x0F, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF}},
        {0x04, u"a b c d e f", {0x01, 0xCD, 0xFF, 0xCD, 0x07, 0x04, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
        {0x51, u"1 2 3 4 5 6", {0x01, 0xCD, 0xFF, 0xCD, 0x07, 0x51, 1, 2, 3, 4, 5, 6}},
        {0x27, u"f", {0x01, 0xCD, 0xFF, 0xCD, 0x02, 0x27, 0x0F}},
        {0x55, u"7", {0x01, 0xCD, 0xFF, 0xCD, 0x02, 0x55, 0x07}},
        {0x29, u"0", {0x01, 0xCD, 0xFF, 0xCD, 0x02, 0x29, 0x00}},
        {0x32, u"a", {0x01, 0xCD, 0xFF, 0xCD, 0x02, 0x32, 0x0A}},
        {0x30, u"0101234567", {0x01, 0xCD, 0xFF, 0xCD, 0x0B, 0x30, '0', '1', '0', '1', '2', '3', '4', '5', '6', '7'}},
    };
    for (const HostCase& c : cases) {
        std::vector<BYTE> frame;
        ASSERT_TRUE(BtBuildHostFrame(c.command, c.argument, &frame)) << int(c.command);
        EXPECT_EQ(c.frame, frame) << int(c.command);
    }
}

TEST(BtHostFrame, EveryCommandWithoutArgument)
{
    // Each command is cast to its byte and, given no argument, must give a LEN 1 frame ending in
    // that byte.
    const BtCommand bare[] = {
        BtCommand::SearchStart,    BtCommand::SearchCancel,   BtCommand::ReadPairings,  BtCommand::DeviceStatus,
        BtCommand::ReconnectFirst, BtCommand::ReconnectOther, BtCommand::Disconnect,    BtCommand::StartUp,
        BtCommand::CallAnswer,     BtCommand::CallEnd,        BtCommand::CallReject,    BtCommand::Redial,
        BtCommand::AudioTransfer,  BtCommand::VoiceDial,      BtCommand::PlayerPlay,    BtCommand::PlayerPause,
        BtCommand::A2dpDisconnect, BtCommand::PlayerStop,     BtCommand::PlayerForward, BtCommand::PlayerBackward,
        BtCommand::ModuleOption,   BtCommand::PhonebookStart, BtCommand::PhonebookStop, BtCommand::Version,
        BtCommand::LoopbackStart,  BtCommand::LoopbackStop,
    };
    for (BtCommand command : bare) {
        const BYTE code = static_cast<BYTE>(command);
        std::vector<BYTE> frame;
        ASSERT_TRUE(BtBuildHostFrame(code, nullptr, &frame));
        EXPECT_EQ((std::vector<BYTE>{0x01, 0xCD, 0xFF, 0xCD, 0x01, code}), frame) << int(code);
    }
}

TEST(BtHostFrame, RefusesWhatDoesNotFit)
{
    std::vector<BYTE> frame;
    // An address needs exactly six numbers, each no larger than a byte. A one-byte command refuses
    // an empty argument.
    EXPECT_FALSE(BtBuildHostFrame(0x0F, u"1 2 3 4 5", &frame));     // five numbers
    EXPECT_FALSE(BtBuildHostFrame(0x0F, u"1 2 3 4 5 100", &frame)); // above a byte
    EXPECT_FALSE(BtBuildHostFrame(0x27, u"", &frame));
    EXPECT_FALSE(BtBuildHostFrame(0x30, std::u16string(255, u'1').c_str(), &frame)); // LEN is one byte
    // 254 characters plus the command makes LEN 0xFF, the largest one byte holds. 255 would need
    // 256.
    EXPECT_TRUE(BtBuildHostFrame(0x30, std::u16string(254, u'1').c_str(), &frame));
    EXPECT_EQ(0xFF, frame[4]);
}

TEST(BtAddress, TextRoundTrip)
{
    // The text prints each byte in lower-case hex without a leading zero, so 0x00 becomes "0".
    // Parsing that text gives back the same six bytes.
    const BYTE address[kBtAddressSize] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};
    const IxString text = BtAddressText(address);
    EXPECT_EQ(std::u16string(u"0 1a 7d da 71 13"), text.Text());
    BYTE back[kBtAddressSize] = {};
    ASSERT_TRUE(BtParseAddress(text.Text(), back));
    EXPECT_EQ(0, std::memcmp(address, back, kBtAddressSize));
}

// frame runs from the CD marker: LEN counts the code plus payload. The other fields are the
// expected decode result and record contents.
struct ReplyCase {
    std::vector<BYTE> frame; // CD LEN code payload
    int result;
    bool flag;
    bool success;
    BYTE value;
    std::u16string text;
    std::vector<BYTE> data;
};

// The payload length is LEN minus one, and a null payload is passed when it is zero. The decode
// result goes out through result; the record is returned.
BtReplyRecord Decode(const std::vector<BYTE>& frame, int* result)
{
    BtReplyRecord record;
    const std::size_t length = frame[1] - 1u;
    *result = BtDecodeReply(frame[2], length, &record, length ? frame.data() + 3 : nullptr);
    return record;
}

TEST(BtReply, DecodesEachForm)
{
    // A result of 1 means decoded and 0 means rejected. 0x87 reads a length byte that must be
    // below the payload size, so 02 'h' 'i' (3 bytes) gives "hi", while 03 keeps no text yet still
    // returns 1. 0x8A and 0xAA read a six-byte address, then a length and a name; a bad length
    // keeps only the address, and an address alone is rejected. 0xD0 needs four bytes. Codes below
    // 0x80, 0xE3, and the unknown 0xB5 are rejected.
    const ReplyCase cases[] = {
        {{0xCD, 0x01, 0x80}, 0, false, false, 0, u"", {}},       // no payload
        {{0xCD, 0x02, 0x80, 0x05}, 1, false, false, 0, u"", {}}, // nothing more
        {{0xCD, 0x02, 0x81, 0x01}, 1, true, false, 0, u"", {}},  // flag
        {{0xCD, 0x02, 0x81, 0x02}, 1, false, false, 0, u"", {}},
        {{0xCD, 0x02, 0x85, 0x00}, 1, false, true, 0, u"", {}}, // success
        {{0xCD, 0x02, 0x9D, 0x01}, 1, false, false, 0, u"", {}},
        {{0xCD, 0x02, 0xC5, 0x00}, 1, false, true, 0, u"", {}},
        {{0xCD, 0x03, 0x83, 0x00, 0x09}, 1, false, false, 0, u"", {}}, // no pairings: no data
        {{0xCD, 0x03, 0x83, 0x02, 0x09}, 1, false, false, 2, u"", {0x09}},
        {{0xCD, 0x06, 0x86, 0x00, 0x03, 0x02, 0x03, 0x02}, 1, false, false, 0, u"", {0x00, 0x03, 0x02, 0x03, 0x02}},
        {{0xCD, 0x04, 0x87, 0x02, 'h', 'i'}, 1, false, false, 0, u"hi", {}},
        {{0xCD, 0x04, 0x87, 0x03, 'h', 'i'}, 1, false, false, 0, u"", {}}, // length not below the payload
        {{0xCD, 0x02, 0x87, 0x00}, 0, false, false, 0, u"", {}},           // too short
        {{0xCD, 0x0B, 0x8A, 1, 2, 3, 4, 5, 6, 0x03, 'S', 'a', 'm'}, 1, false, false, 0, u"Sam", {1, 2, 3, 4, 5, 6}},
        {{0xCD, 0x0B, 0xAA, 1, 2, 3, 4, 5, 6, 0x04, 'S', 'a', 'm'}, 1, false, false, 0, u"", {1, 2, 3, 4, 5, 6}},
        {{0xCD, 0x07, 0x8A, 1, 2, 3, 4, 5, 6}, 0, false, false, 0, u"", {}},
        {{0xCD, 0x02, 0x90, 0x05}, 1, false, false, 5, u"", {}}, // value
        {{0xCD, 0x02, 0xC0, 0x03}, 1, false, false, 3, u"", {}},
        {{0xCD, 0x08, 0xA8, 0x01, 0x05, 0xED, 0x95, 0x9C, 'A', 'B'}, 1, false, false, 1, u"한AB", {}},
        {{0xCD, 0x07, 0xA9, 0x10, 0x20, 0x03, 'a', 'b', 'c'}, 1, false, false, 0, u"abc", {0x10, 0x20}},
        {{0xCD, 0x06, 0xAF, 0x00, 0x03, '1', '1', '2'}, 1, false, false, 0, u"112", {}},
        {{0xCD, 0x07, 0xAF, 0x00, 0x04, 0xC7, 0xD1, '1', '2'}, 1, false, false, 0, u"한12", {}}, // code page 949
        {{0xCD, 0x03, 0xC1, 0x00, 0x07}, 1, false, true, 7, u"", {}},
        {{0xCD, 0x05, 0xD0, 1, 2, 3, 4}, 1, false, false, 0, u"", {1, 2, 3, 4}},
        {{0xCD, 0x04, 0xD0, 1, 2, 3}, 0, false, false, 0, u"", {}},
        {{0xCD, 0x02, 0x7F, 0x00}, 0, false, false, 0, u"", {}}, // out of range
        {{0xCD, 0x02, 0xE3, 0x00}, 0, false, false, 0, u"", {}},
        {{0xCD, 0x02, 0xB5, 0x00}, 0, false, false, 0, u"", {}}, // unknown in range
    };
    for (const ReplyCase& c : cases) {
        int result = -1;
        const BtReplyRecord record = Decode(c.frame, &result);
        // The trace prints the code in hex, so a failing row can be identified.
        SCOPED_TRACE(testing::Message() << "reply 0x" << std::hex << int(c.frame[2]));
        EXPECT_EQ(c.frame[2], record.code);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.flag, record.flag);
        EXPECT_EQ(c.success, record.success);
        EXPECT_EQ(c.value, record.value);
        EXPECT_EQ(c.text, std::u16string(record.text.Text()));
        EXPECT_EQ(c.data, record.data);
    }
}

std::vector<BYTE> FrameBytes(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Cuts every frame out of the buffer; the codes found.
std::vector<BYTE> CutAll(std::vector<BYTE>* buffer, BtExtract* last)
{
    std::vector<BYTE> codes;
    std::size_t remaining = 0;
    BtReplyRecord record;
    while ((*last = BtExtractFrame(buffer, &remaining, &record)) == BtExtract::Frame)
        codes.push_back(record.code);
    return codes;
}

TEST(BtReceiveBuffer, GarbageJoinedAndSplitFrames)
{
    const std::vector<BYTE> reset = {0xCD, 0x01, 0x80};
    const std::vector<BYTE> hf = {0xCD, 0x02, 0x90, 0x03};
    const std::vector<BYTE> name = {0xCD, 0x0B, 0x8A, 1, 2, 3, 4, 5, 6, 0x03, 'S', 'a', 'm'};
    // The leading bytes and the lone 0x55 between frames are skipped. All three frames decode in
    // order, and the buffer ends empty with Short, so decoded and skipped bytes are removed.
    std::vector<BYTE> buffer = FrameBytes({{0x00, 0x13, 0x7A}, hf, {0x55}, reset, name});
    BtExtract last;
    EXPECT_EQ((std::vector<BYTE>{0x90, 0x80, 0x8A}), CutAll(&buffer, &last));
    EXPECT_EQ(BtExtract::Short, last);
    EXPECT_TRUE(buffer.empty());

    // A frame split over reads waits for its rest, then decodes once.
    const std::vector<BYTE> stream = FrameBytes({hf, name, reset});
    // Every split point from 1 to size - 1 is tried. The first pass decodes only the frames
    // complete before the split and keeps the partial one. After the rest is appended, the second
    // pass must yield the others, with none lost or decoded twice.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        std::vector<BYTE> first(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<BYTE> codes = CutAll(&first, &last);
        first.insert(first.end(), stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
        const std::vector<BYTE> more = CutAll(&first, &last);
        codes.insert(codes.end(), more.begin(), more.end());
        EXPECT_EQ((std::vector<BYTE>{0x90, 0x8A, 0x80}), codes) << "cut at " << cut;
    }
}

TEST(BtReceiveBuffer, IncompleteFrameReportsItsBytes)
{
    // The leading 0x11 is dropped. The frame CD 05 D0 01 needs seven bytes but has four, so
    // remaining reports the 4 bytes held, not the 3 missing.
    std::vector<BYTE> buffer = {0x11, 0xCD, 0x05, 0xD0, 0x01};
    std::size_t remaining = 0;
    BtReplyRecord record;
    EXPECT_EQ(BtExtract::Incomplete, BtExtractFrame(&buffer, &remaining, &record));
    EXPECT_EQ(4u, remaining); // the garbage went
    buffer = {0xCD};
    // A lone marker with no LEN byte reports Short rather than Incomplete.
    EXPECT_EQ(BtExtract::Short, BtExtractFrame(&buffer, &remaining, &record));
}

TEST(BtReceiveBuffer, LenZeroIsDroppedAsMalformed)
{
    // The LEN 0 frame is skipped, the frame after it decodes, and nothing remains.
    std::vector<BYTE> buffer = {0xCD, 0x00, 0xCD, 0x02, 0x90, 0x04};
    std::size_t remaining = 0;
    BtReplyRecord record;
    ASSERT_EQ(BtExtract::Frame, BtExtractFrame(&buffer, &remaining, &record));
    EXPECT_EQ(0x90, record.code);
    EXPECT_EQ(4, record.value);
    EXPECT_EQ(0u, remaining);
}

TEST(BtReceiveBuffer, LenOneFrameCarriesOnlyItsCode)
{
    // A LEN 1 frame sets only the code; every other record field keeps its default.
    std::vector<BYTE> buffer = {0xCD, 0x01, 0xAC};
    std::size_t remaining = 0;
    BtReplyRecord record;
    ASSERT_EQ(BtExtract::Frame, BtExtractFrame(&buffer, &remaining, &record));
    EXPECT_EQ(0xAC, record.code);
    EXPECT_FALSE(record.flag || record.success || record.value || !record.text.IsEmpty() || !record.data.empty());
}

} // namespace

// The iPod accessory protocol's frames: the bytes of every command of the
// table, each reply decoded in the short and the long form, frames split
// across reads, behind noise and after a bad checksum, and the bounds of
// every decode: nothing is read past a frame.
#include "Source/devices/ipod/IpodFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace devices;
using Bytes = std::vector<BYTE>;

// The iPod's reply frame of the command's low byte with its parameters.
Bytes ReplyFrame(BYTE command, const Bytes& parameters, bool longForm = false)
{
    // The length counts the three bytes 04 00 and the command ahead of the parameters, so four
    // parameters give 7: one byte 0x07 in the short form, or 0x00 0x00 0x07 in the long form.
    const std::size_t length = 3 + parameters.size();
    Bytes frame{kIpodSync, kIpodStart};
    if (longForm)
        frame.insert(frame.end(), {0x00, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)});
    else
        frame.push_back(static_cast<BYTE>(length));
    // Replies are built with 0x04 0x00 ahead of the command byte, the same prefix every expected
    // command frame below carries.
    frame.insert(frame.end(), {0x04, 0x00, command});
    for (BYTE p : parameters)
        frame.push_back(p);
    // The checksum covers everything from the length field to the last parameter and leaves out
    // the two leading bytes; in the long form it also covers the 0x00 marker.
    frame.push_back(IpodChecksum(frame.data() + 2, frame.size() - 2));
    return frame;
}

// Pairs one parse result with the record it filled; a Dropped cut's record holds no values, which
// the byte-at-a-time test relies on when it gathers values from every cut.
struct Cut {
    IpodParse result;
    IpodReplyRecord record;
};

// Every frame the buffer yields until it needs more bytes.
std::vector<Cut> CutAll(Bytes* buffer)
{
    std::vector<Cut> cuts;
    for (;;) {
        Cut cut;
        std::size_t remaining = 0;
        // Each call removes bytes from the front of the buffer and reports what it found there.
        cut.result = IpodParseFrame(buffer, &remaining, &cut.record);
        // The count written to remaining must match what is actually left in the buffer after
        // every call, including the call that returns Incomplete.
        EXPECT_EQ(remaining, buffer->size());
        // Incomplete is never stored: it only ends the loop, so a cut is always a Frame or a
        // Dropped.
        if (cut.result == IpodParse::Incomplete)
            return cuts;
        cuts.push_back(cut);
    }
}

TEST(IpodFrame, EachCommandOfTheTableIsSentWithItsLayout)
{
    // In most rows -1 fills an argument the command does not take, but 0x17 sends its b of -1 as
    // FF FF FF FF, so -1 is not ignored everywhere.
    const struct {
        BYTE command;
        int a, b, c;
        Bytes frame;
    } rows[] = {
        {0x02, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x02, 0xF7}},
        {0x04, 16909060, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0xE7}},
        {0x05, 7, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0xE9}},
        {0x07, 2, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0xEC}},
        {0x09, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x09, 0xF0}},
        {0x0B, 1, -1, -1, {0xFF, 0x55, 0x04, 0x04, 0x00, 0x0B, 0x01, 0xEC}},
        {0x0C, 1, 5, 3, {0xFF, 0x55, 0x0A, 0x04, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x03, 0xDD}},
        {0x0E, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x0E, 0xEB}},
        {0x10,
         9,
         4660,
         1000,
         {0xFF, 0x55, 0x0D, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00, 0x09, 0x12, 0x34, 0x00, 0x00, 0x03, 0xE8, 0xA5}},
        {0x12, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x12, 0xE7}},
        {0x14, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x14, 0xE5}},
        {0x16, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x16, 0xE3}},
        {0x17, 2, -1, -1, {0xFF, 0x55, 0x08, 0x04, 0x00, 0x17, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF}},
        {0x18, 3, -1, -1, {0xFF, 0x55, 0x04, 0x04, 0x00, 0x18, 0x03, 0xDD}},
        {0x1A,
         5,
         10,
         20,
         {0xFF, 0x55, 0x0C, 0x04, 0x00, 0x1A, 0x05, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x14, 0xB3}},
        {0x1C, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x1C, 0xDD}},
        {0x1E, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x1E, 0xDB}},
        {0x20, 4, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00, 0x04, 0xD1}},
        {0x22, 4, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x22, 0x00, 0x00, 0x00, 0x04, 0xCF}},
        {0x24, 4, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x24, 0x00, 0x00, 0x00, 0x04, 0xCD}},
        {0x26, 1, -1, -1, {0xFF, 0x55, 0x04, 0x04, 0x00, 0x26, 0x01, 0xD1}},
        {0x28, 0, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0xCD}},
        {0x29, 3, -1, -1, {0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x03, 0xCC}},
        {0x2A,
         9,
         4660,
         1000,
         {0xFF, 0x55, 0x0D, 0x04, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x09, 0x12, 0x34, 0x00, 0x00, 0x03, 0xE8, 0x8B}},
        {0x2C, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x2C, 0xCD}},
        {0x2E, 1, -1, -1, {0xFF, 0x55, 0x05, 0x04, 0x00, 0x2E, 0x01, 0xFF, 0xC9}},
        {0x2F, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x2F, 0xCA}},
        {0x31, 2, -1, -1, {0xFF, 0x55, 0x05, 0x04, 0x00, 0x31, 0x02, 0xFF, 0xC5}},
        {0x33, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x33, 0xC6}},
        {0x35, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x35, 0xC4}},
        {0x37, 6, -1, -1, {0xFF, 0x55, 0x07, 0x04, 0x00, 0x37, 0x00, 0x00, 0x00, 0x06, 0xB8}},
        {0x38, 1, 300, 2, {0xFF, 0x55, 0x09, 0x04, 0x00, 0x38, 0x01, 0x00, 0x00, 0x01, 0x2C, 0x02, 0x8B}},
        {0x39, -1, -1, -1, {0xFF, 0x55, 0x03, 0x04, 0x00, 0x39, 0xC0}},
        {0x3B, 2, -1, -1, {0xFF, 0x55, 0x04, 0x04, 0x00, 0x3B, 0x02, 0xBB}},
    };
    for (const auto& row : rows) {
        Bytes frame;
        // Four-byte arguments go out most significant byte first, as 16909060 in the 0x04 row
        // becomes 01 02 03 04 and 300 in the 0x38 row becomes 00 00 01 2C.
        ASSERT_TRUE(IpodBuildCommand(row.command, row.a, row.b, row.c, &frame)) << std::hex << int(row.command);
        EXPECT_EQ(frame, row.frame) << std::hex << int(row.command);
    }
    Bytes frame;
    // 0x32 has a known length (255, checked below), yet building it still fails.
    EXPECT_FALSE(IpodBuildCommand(0x32, 0, 0, 0, &frame)) << "the display image is never sent";
    EXPECT_FALSE(IpodBuildCommand(0x40, 0, 0, 0, &frame));
    EXPECT_EQ(IpodCommandLength(0x32), 255);
    // 0x03 appears only as a reply in the decode table and has no command length.
    EXPECT_EQ(IpodCommandLength(0x03), -1);
}

TEST(IpodFrame, EachReplyDecodesInTheShortAndTheLongForm)
{
    // values lists the decoded numeric fields in order and text the decoded string; a row with
    // empty text expects the record's text to stay empty.
    const struct {
        BYTE command;
        Bytes parameters;
        std::vector<DWORD> values;
        std::u16string text;
    } rows[] = {
        {0x01, {0x00, 0x00, 0x29}, {0, 0x29}, u""},
        {0x03, {0, 0, 0, 1, 0, 0, 0, 2}, {1, 2}, u""},
        {0x06, {0, 0, 1, 0, 0, 0, 0, 9}, {256, 9}, u""},
        {0x08, {'O', 'n', 'e', 0}, {}, u"One"},
        {0x0A, {2}, {2}, u""},
        {0x0D, {5, 'J', 'a', 'z', 'z', 0}, {5}, u"Jazz"},
        {0x0D, {0, 0, 0, 0, 1, 0, 0, 0x0B, 0xB8, 0, 3}, {0, 1, 3000, 3}, u""},
        {0x0D, {2, 30, 20, 10, 5, 6, 0x07, 0xE9, 3}, {2, 30, 20, 10, 5, 6, 2025, 3}, u""},
        {0x0D, {7, 0, 1, 0, 2}, {7, 1, 2}, u""},
        {0x0F, {0x12, 0x34, 2, 0, 100, 0, 50}, {0x1234, 2, 100, 50}, u""},
        {0x11, {0, 1, 9, 8}, {1}, u""},
        {0x13, {1, 12}, {1, 12}, u""},
        {0x15, {'i', 'P', 'o', 'd', 0}, {}, u"iPod"},
        {0x19, {0, 0, 0, 42}, {42}, u""},
        {0x1B, {0, 0, 0, 3, 0xED, 0x95, 0x9C, 0}, {3}, u"\uD55C"},
        {0x1D, {0, 0, 0x75, 0x30, 0, 0, 0x03, 0xE8, 1}, {30000, 1000, 1}, u""},
        {0x1F, {0, 0, 0, 7}, {7}, u""},
        {0x21, {'T', 0}, {}, u"T"},
        {0x23, {'A', 0}, {}, u"A"},
        {0x25, {'B', 0}, {}, u"B"},
        {0x27, {1, 0, 0, 0, 4}, {1, 4}, u""},
        {0x27, {4, 0, 0, 0x13, 0x88}, {4, 5000}, u""},
        {0x27, {0}, {0}, u""},
        {0x2B, {0, 0, 0, 9}, {9}, u""},
        {0x2B, {}, {0}, u""},
        {0x2D, {1}, {1}, u""},
        {0x30, {2}, {2}, u""},
        {0x34, {0, 128, 0, 64, 1}, {128, 64, 1}, u""},
        {0x36, {0, 0, 1, 0}, {256}, u""},
        {0x3A, {1, 64, 0, 240, 2, 0, 100, 0, 50, 3}, {320, 240, 2, 100, 50, 3}, u""},
    };
    // Each reply is parsed in both length forms, so the decoded fields must not depend on whether
    // the length took one byte or three.
    for (bool longForm : {false, true})
        for (const auto& row : rows) {
            Bytes buffer = ReplyFrame(row.command, row.parameters, longForm);
            const std::vector<Cut> cuts = CutAll(&buffer);
            // Exactly one cut means the frame produced one record and then left nothing to parse.
            ASSERT_EQ(cuts.size(), 1u) << std::hex << int(row.command);
            EXPECT_EQ(cuts[0].result, IpodParse::Frame) << std::hex << int(row.command) << " long " << longForm;
            EXPECT_EQ(cuts[0].record.command, row.command);
            EXPECT_EQ(cuts[0].record.values, row.values) << std::hex << int(row.command);
            // In the 0x1B row the three bytes ED 95 9C must become one UTF-16 unit, so text is
            // decoded rather than copied byte by byte.
            EXPECT_EQ(std::u16string(cuts[0].record.text.Text()), row.text) << std::hex << int(row.command);
            // A complete frame is removed whole, checksum included.
            EXPECT_TRUE(buffer.empty());
        }
}

// A reply shorter than its fields, a negative acknowledgement or an unknown
// command is removed without a record; a text without its zero byte ends
// with the frame.
TEST(IpodFrame, DecodingStaysInsideTheFrame)
{
    // Some of these parameters are accepted in other forms: 0x2B takes no bytes (decoded as 0) and
    // 0x27 takes one, yet three and four bytes are refused.
    const struct {
        BYTE command;
        Bytes parameters;
    } refused[] = {
        {0x1D, {0, 0, 0, 1, 0, 0, 0, 2}},
        {0x1B, {0, 0, 3}},
        {0x0F, {0, 1, 2, 0, 100, 0}},
        {0x27, {1, 0, 0, 4}},
        {0x01, {0x04, 0x00, 0x29}},
        {0x01, {0, 0}},
        {0x0D, {0, 1}},
        {0x3A, {1, 2, 3, 4}},
        {0x02, {}},
        {0x3C, {1}},
        {0x13, {1}},
        {0x2B, {0, 0, 9}},
    };
    for (const auto& row : refused) {
        Bytes buffer = ReplyFrame(row.command, row.parameters);
        // The start of a following frame is appended so the test can see that dropping a frame
        // removes nothing beyond it.
        buffer.insert(buffer.end(), {0xFF, 0x55});
        const std::vector<Cut> cuts = CutAll(&buffer);
        ASSERT_EQ(cuts.size(), 1u) << std::hex << int(row.command);
        EXPECT_EQ(cuts[0].result, IpodParse::Dropped) << std::hex << int(row.command);
        // The two trailing bytes are too short to parse, so CutAll ends on Incomplete with them
        // still in the buffer.
        EXPECT_EQ(buffer, (Bytes{0xFF, 0x55})) << "the bytes after the frame stay";
    }

    // Without a zero byte the text stops at the last parameter, so the checksum byte never becomes
    // part of "Title".
    Bytes buffer = ReplyFrame(0x21, {'T', 'i', 't', 'l', 'e'});
    const std::vector<Cut> cuts = CutAll(&buffer);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(std::u16string(cuts[0].record.text.Text()), u"Title");
}

TEST(IpodFrame, FramesAreFoundBehindNoiseAcrossReadsAndAfterABadChecksum)
{
    // The frame's length byte is 6, covering 04 00 01 and the three parameter bytes, followed by
    // the checksum.
    const Bytes stopDone{0xFF, 0x55, 0x06, 0x04, 0x00, 0x01, 0x00, 0x00, 0x29, 0xCC};
    // Noise, a repeated sync byte, then the acknowledgement of play control.
    Bytes buffer{0x00, 0xFF};
    // The lone 0xFF ahead of the real FF 55 must be skipped, not read as the start of a header.
    buffer.insert(buffer.end(), stopDone.begin(), stopDone.end());
    std::vector<Cut> cuts = CutAll(&buffer);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].result, IpodParse::Frame);
    EXPECT_EQ(cuts[0].record.values, (std::vector<DWORD>{0, 0x29}));

    // FF x 55 is no header: FF 00 55 04 ... is dropped a byte at a time.
    buffer = {0xFF, 0x00, 0x55, 0x04, 0x04, 0x00, 0x01, 0x00, 0x29, 0xCE};
    // Skipping noise produces no cut, so the bytes are shed inside calls that report Incomplete.
    cuts = CutAll(&buffer);
    EXPECT_TRUE(cuts.empty());
    // The buffer must have shrunk, showing that the leading bytes were dropped while the parser
    // searched for a header.
    EXPECT_LT(buffer.size(), 7u);

    // LEN 4 makes 0x29 the checksum: the stream holds no frame.
    buffer = {0x00, 0xFF, 0xFF, 0x55, 0x04, 0x04, 0x00, 0x01, 0x00, 0x29, 0xCE};
    // The frame is cut at its declared length and fails its checksum, giving one Dropped result;
    // the trailing 0xCE stays behind as noise.
    cuts = CutAll(&buffer);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].result, IpodParse::Dropped);

    // A bad checksum, then two good frames fed a byte at a time.
    Bytes stream = ReplyFrame(0x19, {0, 0, 0, 1});
    // Flipping every bit of the checksum byte guarantees a mismatch whatever the correct value is.
    stream.back() ^= 0xFF;
    for (BYTE b : ReplyFrame(0x1F, {0, 0, 0, 2}))
        stream.push_back(b);
    for (BYTE b : ReplyFrame(0x36, {0, 0, 0, 3}, true))
        stream.push_back(b);
    buffer.clear();
    std::vector<IpodParse> results;
    std::vector<DWORD> values;
    // Feeding one byte at a time checks that a partial frame stays in the buffer across calls and
    // is judged only once its last byte arrives.
    for (BYTE b : stream) {
        buffer.push_back(b);
        for (const Cut& cut : CutAll(&buffer)) {
            results.push_back(cut.result);
            values.insert(values.end(), cut.record.values.begin(), cut.record.values.end());
        }
    }
    // The bad frame yields exactly one Dropped result, and the good short frame and long frame
    // that follow it are still found.
    EXPECT_EQ(results, (std::vector<IpodParse>{IpodParse::Dropped, IpodParse::Frame, IpodParse::Frame}));
    EXPECT_EQ(values, (std::vector<DWORD>{2, 3}));
    EXPECT_TRUE(buffer.empty());
}

TEST(IpodFrame, StatusNames)
{
    // Index 6 and index 8 both map to "Reserved", and the texts must match character for
    // character.
    const char16_t* names[] = {u"Success",
                               u"Error(Unknown database category)",
                               u"Error(Command failed)",
                               u"Error(Out of resources)",
                               u"Error(Bad parameter)",
                               u"Error(Unknown ID)",
                               u"Reserved",
                               u"Accessory not authenticate",
                               u"Reserved"};
    // Only statuses 0 through 8 are checked.
    for (int status = 0; status < 9; ++status)
        EXPECT_EQ(std::u16string(IpodStatusName(status)), names[status]) << status;
}

} // namespace

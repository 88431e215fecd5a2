// The DVD deck link over a scripted driver: the bytes of every sender, the
// checks of a frame read (start byte, LEN, SUM, a reply shorter than its
// parser reads), the parsers' words, the highlight rectangles and their
// scaling, the driver's control codes and opening twice or after a failed
// open.
#include "Source/devices/dvd/ExDeviceDVD.h"

#include "platform/io/Device.h"
#include "platform/io/DvdDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using devices::CExDeviceDVD;
using devices::DvdDisc;
using devices::DvdWord;
using platform::RecordingDevice;
using Bytes = std::vector<BYTE>;

// The deck's frame E0 LEN 0C command parameters SUM.
Bytes DeckFrame(BYTE command, const Bytes& parameters)
{
    // LEN counts every byte after itself: the 0x0C, the command, the parameters and SUM. One
    // parameter gives LEN 4, as in E0 04 0C 18 01 25. The BYTE cast wraps it past 255.
    Bytes frame{devices::kDvdFromDeck, static_cast<BYTE>(parameters.size() + 3), 0x0C, command};
    // SUM adds the bytes from 0x0C through the last parameter, leaving out the start byte and LEN,
    // and wraps modulo 256 through BYTE. For command 0x18 with parameter 0x01: 0x0C + 0x18 + 0x01
    // = 0x25.
    BYTE sum = 0x0C + command;
    for (BYTE p : parameters) {
        frame.push_back(p);
        sum = static_cast<BYTE>(sum + p);
    }
    // SUM closes the frame, so a test that needs a broken frame has to write its bytes by hand, as
    // the start-byte test does.
    frame.push_back(sum);
    return frame;
}

// Each test gets a fresh RecordingDevice registered as DVD1: and a link already opened on it, so
// the senders and reads below find a driver.
class DvdLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared pointer lets the device registry and the fixture see one recording, so calls
        // the link makes through the registry show up in driver.
        platform::RegisterDevice(u"DVD1:", driver);
        ASSERT_TRUE(link.Open(u"DVD1:"));
        // Open makes its own driver calls, such as the Attach control seen in the last test.
        // Clearing them here keeps Written and CallsOf limited to what the test itself caused. The
        // count of four controls in TheDriversControlCodes relies on this.
        driver->ClearCalls();
    }
    void TearDown() override { platform::UnregisterDevice(u"DVD1:"); }

    // What the link wrote since the last look.
    Bytes Written()
    {
        // All writes since the last look are joined into one buffer, so a sender that writes its
        // frame in pieces still compares equal to the whole frame. Clearing the calls afterwards
        // makes each table row see only its own bytes.
        Bytes all;
        for (const RecordingDevice::Call& call : driver->CallsOf(RecordingDevice::CallKind::Write))
            all.insert(all.end(), call.input.begin(), call.input.end());
        driver->ClearCalls();
        return all;
    }
    // The deck's reply, read and parsed.
    int Reply(BYTE command, const Bytes& parameters) { return Read(DeckFrame(command, parameters)); }
    // The frame is queued as the driver's next read data before ReadFrame consumes it. A negative
    // command stops here with -1, so ParseReply never sees a refused frame. Otherwise ParseReply's
    // own result is passed back unchanged, for example 16 for the 0xC2 reply below.
    int Read(const Bytes& frame)
    {
        driver->AddReadData(frame);
        const int command = link.ReadFrame();
        return command < 0 ? -1 : link.Replies().ParseReply(command);
    }
    // Looks a word up through the status record's subscript. The record is reached by pointer
    // through Replies(), so a test can also write words through it to set up a state.
    int Word(DvdWord word) { return (*link.Replies().Status())[word]; }

    std::shared_ptr<RecordingDevice> driver = std::make_shared<RecordingDevice>();
    CExDeviceDVD link;
};

TEST_F(DvdLink, EachSenderWritesItsFrame)
{
    // Outgoing frames begin with the unit's start byte 0xE1, then LEN, a group byte (0x08, 0x09 or
    // 0x0C) and the command, and end in SUM over the group byte onward. For Play(TRUE): 0x08 +
    // 0x20 + 0x01 = 0x29. PlayByTime(3725) sends 3725 s as 1 h 2 min 5 s, that is 01 02 05.
    // ChangeDirectory_ID(300) sends 300 = 0x012C in three bytes, high first.
    const struct {
        std::function<BOOL(CExDeviceDVD&)> send;
        Bytes frame;
    } cases[] = {
        // The deck's own examples.
        {[](CExDeviceDVD& l) { return l.Play(TRUE); }, {0xE1, 0x04, 0x08, 0x20, 0x01, 0x29}},
        {[](CExDeviceDVD& l) { return l.PlayByTime(3725); }, {0xE1, 0x07, 0x08, 0x20, 0x03, 0x01, 0x02, 0x05, 0x33}},
        {[](CExDeviceDVD& l) { return l.NextTrack(TRUE); }, {0xE1, 0x03, 0x08, 0x25, 0x2D}},
        {[](CExDeviceDVD& l) { return l.NextTrack(FALSE); }, {0xE1, 0x03, 0x08, 0x24, 0x2C}},
        {[](CExDeviceDVD& l) { return l.ChangeDirectory_ID(300); }, {0xE1, 0x06, 0x08, 0x50, 0x00, 0x01, 0x2C, 0x85}},
        {[](CExDeviceDVD& l) { return l.RawControl(0x13); }, {0xE1, 0x03, 0x08, 0x13, 0x1B}},
        // Control.
        {[](CExDeviceDVD& l) { return l.SelectMenuButton(3); }, {0xE1, 0x06, 0x08, 0x16, 0x00, 0x01, 0x03, 0x22}},
        {[](CExDeviceDVD& l) { return l.Power(TRUE); }, {0xE1, 0x04, 0x08, 0x18, 0x01, 0x21}},
        {[](CExDeviceDVD& l) { return l.Load(); }, {0xE1, 0x04, 0x08, 0x19, 0x01, 0x22}},
        {[](CExDeviceDVD& l) { return l.Play(FALSE); }, {0xE1, 0x04, 0x08, 0x20, 0x00, 0x28}},
        {[](CExDeviceDVD& l) { return l.PlayByTrack(7); }, {0xE1, 0x06, 0x08, 0x20, 0x02, 0x00, 0x07, 0x31}},
        {[](CExDeviceDVD& l) { return l.PlayByTrack(2, 7); }, {0xE1, 0x06, 0x08, 0x20, 0x02, 0x02, 0x07, 0x33}},
        {[](CExDeviceDVD& l) { return l.PlayByNumber(0x0102); }, {0xE1, 0x06, 0x08, 0x20, 0x02, 0x01, 0x02, 0x2D}},
        {[](CExDeviceDVD& l) { return l.Pause(); }, {0xE1, 0x03, 0x08, 0x21, 0x29}},
        {[](CExDeviceDVD& l) { return l.Stop(); }, {0xE1, 0x03, 0x08, 0x22, 0x2A}},
        {[](CExDeviceDVD& l) { return l.FastSearch(2, 5); }, {0xE1, 0x05, 0x08, 0x23, 0x02, 0x05, 0x32}},
        {[](CExDeviceDVD& l) { return l.Return(); }, {0xE1, 0x03, 0x08, 0x26, 0x2E}},
        {[](CExDeviceDVD& l) { return l.Highlight(2); }, {0xE1, 0x04, 0x08, 0x31, 0x02, 0x3B}},
        {[](CExDeviceDVD& l) { return l.SelectAudio(1); }, {0xE1, 0x04, 0x08, 0x32, 0x01, 0x3B}},
        {[](CExDeviceDVD& l) { return l.SelectSubtitle(1); }, {0xE1, 0x04, 0x08, 0x33, 0x01, 0x3C}},
        {[](CExDeviceDVD& l) { return l.SelectAngle(2); }, {0xE1, 0x04, 0x08, 0x34, 0x02, 0x3E}},
        {[](CExDeviceDVD& l) { return l.Repeat(3); }, {0xE1, 0x04, 0x08, 0x40, 0x03, 0x4B}},
        {[](CExDeviceDVD& l) { return l.Random(1); }, {0xE1, 0x04, 0x08, 0x41, 0x01, 0x4A}},
        {[](CExDeviceDVD& l) { return l.Scan(0); }, {0xE1, 0x04, 0x08, 0x42, 0x00, 0x4A}},
        {[](CExDeviceDVD& l) { return l.Control51(0x0203); }, {0xE1, 0x05, 0x08, 0x51, 0x02, 0x03, 0x5E}},
        // Setup.
        {[](CExDeviceDVD& l) { return l.Setup90(8); }, {0xE1, 0x04, 0x09, 0x90, 0x08, 0xA1}},
        {[](CExDeviceDVD& l) { return l.SetupA1(1); }, {0xE1, 0x05, 0x09, 0xA1, 0x00, 0x01, 0xAB}},
        {[](CExDeviceDVD& l) { return l.SetupA3(1, 8); }, {0xE1, 0x05, 0x09, 0xA3, 0x01, 0x08, 0xB5}},
        {[](CExDeviceDVD& l) { return l.SetupB1(3); }, {0xE1, 0x04, 0x09, 0xB1, 0x03, 0xBD}},
        {[](CExDeviceDVD& l) { return l.SetupB4(2); }, {0xE1, 0x04, 0x09, 0xB4, 0x02, 0xBF}},
        {[](CExDeviceDVD& l) { return l.SetPbc(1); }, {0xE1, 0x05, 0x09, 0xC1, 0x00, 0x01, 0xCB}},
        {[](CExDeviceDVD& l) { return l.SetLanguage(16, 23); }, {0xE1, 0x05, 0x09, 0xC2, 0x10, 0x17, 0xF2}},
        {[](CExDeviceDVD& l) { return l.SetupD0(3); }, {0xE1, 0x04, 0x09, 0xD0, 0x03, 0xDC}},
        {[](CExDeviceDVD& l) { return l.SetLogo(5); }, {0xE1, 0x04, 0x09, 0xE0, 0x05, 0xEE}},
        {[](CExDeviceDVD& l) { return l.SetMode(1, 2); }, {0xE1, 0x05, 0x09, 0xE1, 0x01, 0x02, 0xED}},
        {[](CExDeviceDVD& l) { return l.SetupE3(0, 0); }, {0xE1, 0x05, 0x09, 0xE3, 0x00, 0x00, 0xEC}},
        // Query.
        {[](CExDeviceDVD& l) { return l.QueryDiscType(); }, {0xE1, 0x03, 0x0C, 0x01, 0x0D}},
        {[](CExDeviceDVD& l) { return l.QueryHighlightCount(); }, {0xE1, 0x04, 0x0C, 0x04, 0x01, 0x11}},
        {[](CExDeviceDVD& l) { return l.QueryHighlightRect(4); }, {0xE1, 0x05, 0x0C, 0x04, 0x02, 0x04, 0x16}},
        {[](CExDeviceDVD& l) { return l.QueryPower(); }, {0xE1, 0x03, 0x0C, 0x18, 0x24}},
        {[](CExDeviceDVD& l) { return l.QueryLoaderStatus(); }, {0xE1, 0x04, 0x0C, 0x19, 0x00, 0x25}},
        {[](CExDeviceDVD& l) { return l.QueryPlayStatus(); }, {0xE1, 0x03, 0x0C, 0x20, 0x2C}},
        {[](CExDeviceDVD& l) { return l.QueryTimes(3); }, {0xE1, 0x04, 0x0C, 0x22, 0x03, 0x31}},
        {[](CExDeviceDVD& l) { return l.QueryCounts(1); }, {0xE1, 0x04, 0x0C, 0x23, 0x01, 0x30}},
        {[](CExDeviceDVD& l) { return l.QueryHighlightMode(); }, {0xE1, 0x03, 0x0C, 0x31, 0x3D}},
        {[](CExDeviceDVD& l) { return l.QueryStreams(0x33, 255); }, {0xE1, 0x04, 0x0C, 0x33, 0xFF, 0x3E}},
        {[](CExDeviceDVD& l) { return l.QueryFolderEntries(0, 0x0102, 5); },
         {0xE1, 0x07, 0x0C, 0x50, 0x00, 0x01, 0x02, 0x05, 0x64}},
        {[](CExDeviceDVD& l) { return l.QueryFileEntries(0x0102, 0x0304, 1); },
         {0xE1, 0x08, 0x0C, 0x51, 0x01, 0x02, 0x03, 0x04, 0x01, 0x68}},
        {[](CExDeviceDVD& l) { return l.QueryContentKind(3); }, {0xE1, 0x04, 0x0C, 0x59, 0x03, 0x68}},
        {[](CExDeviceDVD& l) { return l.QueryName(17); }, {0xE1, 0x04, 0x0C, 0x5A, 0x11, 0x77}},
        {[](CExDeviceDVD& l) { return l.QueryPbc(); }, {0xE1, 0x04, 0x0C, 0xC1, 0x00, 0xCD}},
        {[](CExDeviceDVD& l) { return l.QueryLanguage(2); }, {0xE1, 0x04, 0x0C, 0xC2, 0x02, 0xD0}},
        {[](CExDeviceDVD& l) { return l.QueryLogo(); }, {0xE1, 0x03, 0x0C, 0xE0, 0xEC}},
        {[](CExDeviceDVD& l) { return l.QueryMode(); }, {0xE1, 0x04, 0x0C, 0xE1, 0x01, 0xEE}},
    };
    // Lambdas cannot be printed, so the row index names the failing case. Written is read after
    // every send, so one bad row does not spoil the rows after it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(cases[i].send(link)) << "row " << i;
        EXPECT_EQ(Written(), cases[i].frame) << "row " << i;
    }
}

TEST_F(DvdLink, AFrameIsAcceptedOnlyWhenItsStartLenAndSumHold)
{
    // Only the first frame is well formed. Each of the others breaks one rule, such as SUM, LEN
    // against the bytes actually read, the start byte or a LEN of zero, and must come back as -1.
    const struct {
        Bytes frame;
        int command;
    } cases[] = {
        {{0xE0, 0x04, 0x0C, 0x18, 0x01, 0x25}, 0x18},
        {{0xE0, 0x04, 0x0C, 0x18, 0x01, 0x26}, -1},             // SUM
        {{0xE0, 0x03, 0x0C, 0x18, 0x24}, -1},                   // five bytes, its sum right
        {{0xE0, 0x07, 0x0C, 0x18, 0x01, 0x00, 0x00, 0x25}, -1}, // LEN 7, 8 read
        {{0xE1, 0x04, 0x0C, 0x18, 0x01, 0x25}, -1},             // the unit's start byte
        {{0xE0, 0x00, 0x0C, 0x18, 0x01, 0x25}, -1},             // LEN 0
    };
    // Each frame is queued on its own just before its ReadFrame, so every read sees only that
    // frame.
    for (const auto& c : cases) {
        driver->AddReadData(c.frame);
        EXPECT_EQ(link.ReadFrame(), c.command) << c.frame.size() << " bytes, last " << int(c.frame.back());
    }
    // Once the link is closed it has no driver, and ReadFrame answers -1 rather than reading.
    link.Close();
    EXPECT_EQ(link.ReadFrame(), -1) << "without the driver";
}

// These replies run in sequence on one status record, so later checks depend on the words that
// earlier replies set.
TEST_F(DvdLink, RepliesFillTheStatusRecord)
{
    // A DVD-Video disc: code 2, then its play time, title 1, track 3, 0:02:05.
    EXPECT_EQ(Reply(0x01, {0x02}), 1);
    EXPECT_EQ(Word(DvdWord::DiscType), static_cast<int>(DvdDisc::Video));
    // After title 1 and track 3, the bytes 00 02 05 are hours, minutes and seconds, which gives
    // Elapsed 0*3600 + 2*60 + 5 = 125. SUM is 0x0C + 0x21 + 1 + 3 + 0 + 2 + 5 = 0x38.
    EXPECT_EQ(Read({0xE0, 0x08, 0x0C, 0x21, 0x01, 0x03, 0x00, 0x02, 0x05, 0x38}), 1);
    EXPECT_EQ(Word(DvdWord::Title), 1);
    EXPECT_EQ(Word(DvdWord::Track), 3);
    EXPECT_EQ(Word(DvdWord::Elapsed), 125);
    EXPECT_EQ(Word(DvdWord::Total), 20000);

    // Code 7: an audio CD, loaded.
    EXPECT_EQ(Reply(0x01, {0x07}), 1);
    // The disc-type reply for code 7 also sets the loader status to 4 and Power to 1, not only
    // DiscType.
    EXPECT_EQ(Word(DvdWord::DiscType), static_cast<int>(DvdDisc::AudioCd));
    EXPECT_EQ(Word(DvdWord::LoaderStatus), 4);
    EXPECT_EQ(Word(DvdWord::Power), 1);

    // Streams: the languages from their letters.
    EXPECT_EQ(Reply(0x32, {1, 3, 'k', 'o', 7, 8, 9}), 1);
    EXPECT_EQ(Word(DvdWord::AudioCurrent), 1);
    EXPECT_EQ(Word(DvdWord::AudioCount), 3);
    EXPECT_EQ(Word(DvdWord::AudioLanguage), 6);
    EXPECT_EQ(link.Replies().Status()->words[23], 9);
    EXPECT_EQ(Reply(0x33, {2, 4, 'd', 'e'}), 1);
    EXPECT_EQ(Word(DvdWord::SubtitleCount), 4);
    EXPECT_EQ(Word(DvdWord::SubtitleLanguage), 0);

    // The loader: only selector 0 counts.
    EXPECT_EQ(Reply(0x19, {1, 4}), 0);
    EXPECT_EQ(Reply(0x19, {0, 3}), 1);
    EXPECT_EQ(Word(DvdWord::LoaderStatus), 3);
    EXPECT_EQ(Word(DvdWord::DiscType), static_cast<int>(DvdDisc::Unread));

    // A data disc of movie files: its counts and file numbers.
    EXPECT_EQ(Reply(0x01, {0x09}), 1);
    // The two count bytes combine high byte first: 0x01, 0x02 become 0x0102.
    EXPECT_EQ(Reply(0x23, {1, 0x01, 0x02}), 1);
    EXPECT_EQ(Word(DvdWord::TrackCount), 0x0102);
    EXPECT_EQ(Reply(0x59, {2, 3}), 2);
    EXPECT_EQ(Word(DvdWord::DiscType), static_cast<int>(DvdDisc::MovieFiles));
    // On a movie-file disc the bytes 0x01 0x05 form the track number 0x0105 and Title stays 0. The
    // time 1, 0, 0 gives Elapsed 3600.
    EXPECT_EQ(Reply(0x21, {0x01, 0x05, 1, 0, 0}), 1);
    EXPECT_EQ(Word(DvdWord::Title), 0);
    EXPECT_EQ(Word(DvdWord::Track), 0x0105);
    EXPECT_EQ(Word(DvdWord::Elapsed), 3600);
    EXPECT_EQ(Reply(0x58, {1}), 1);
    EXPECT_EQ(Word(DvdWord::HighlightMode), 1);

    // Settings and single values.
    EXPECT_EQ(Reply(0xC2, {16, 23}), 16);
    EXPECT_EQ(Word(DvdWord::Language16), 23);
    EXPECT_EQ(Reply(0xE1, {1, 2}), 1);
    EXPECT_EQ(Word(DvdWord::DeckMode), 2);
    EXPECT_EQ(Reply(0x20, {2, 5}), 1);
    EXPECT_EQ(Word(DvdWord::SearchSpeed), 5);
    EXPECT_EQ(Word(DvdWord::SearchForward), 0);
    EXPECT_EQ(Reply(0x34, {1, 2}), 1);
    EXPECT_EQ(Word(DvdWord::AngleCount), 2);
    EXPECT_EQ(Reply(0xE3, {1, 9}), 1);
    // The 0xE3 reply returns 1 for selector 1, yet SettingE3 keeps its unset value of -1.
    EXPECT_EQ(Word(DvdWord::SettingE3), -1) << "selector 1 is not kept";
}

// DeckFrame gives each of these frames a correct LEN and SUM. The only flaw is one parameter too
// few, so the -1 must come from the parser's length check alone.
TEST_F(DvdLink, AReplyShorterThanItsParserReadsIsRefused)
{
    // Each reply with one parameter fewer than its parser reads.
    const struct {
        BYTE command;
        Bytes parameters;
    } cases[] = {
        {0x04, {2, 1, 0, 10, 0, 20, 0, 30, 0}},
        {0x04, {0}},
        {0x19, {0}},
        {0x20, {0}},
        {0x21, {1, 2, 3, 4}},
        {0x22, {3, 0, 1}},
        {0x23, {0, 1}},
        {0x32, {1, 2, 3, 4, 5, 6}},
        {0x33, {1, 2, 3}},
        {0x34, {1}},
        {0x59, {2}},
        {0x5A, {17}},
        {0xC2, {0}},
        {0xE1, {1}},
        {0xA1, {0}},
        {0xE3, {0}},
    };
    for (const auto& c : cases) {
        driver->AddReadData(DeckFrame(c.command, c.parameters));
        EXPECT_EQ(link.ReadFrame(), -1) << std::hex << int(c.command);
    }
}

TEST_F(DvdLink, HighlightRectanglesAreWidenedAndScaledOnceToTheScreen)
{
    // The count reply with selector 0 stores the button count. Its rectangle list stays empty
    // until selector-2 replies arrive.
    EXPECT_EQ(Reply(0x04, {0, 2}), 1);
    EXPECT_EQ(Word(DvdWord::HighlightButtons), 2);
    // Button 1 at x 90..180, y 100..200: the x values widened by 1.1111111
    // and rounded down.
    EXPECT_EQ(Reply(0x04, {2, 1, 0, 180, 0, 90, 0, 200, 0, 100}), 2);
    ASSERT_EQ(link.Replies().Status()->highlights.size(), 1u);
    EXPECT_EQ(link.Replies().Status()->highlights[0].left, 99);
    EXPECT_EQ(link.Replies().Status()->highlights[0].right, 199);
    EXPECT_EQ(link.Replies().Status()->highlights[0].top, 100);
    EXPECT_EQ(link.Replies().Status()->highlights[0].bottom, 200);
    EXPECT_FALSE(link.Replies().IsHighlightScaled());
    // Button 2 reaching y 500: every rectangle's height is scaled once.
    EXPECT_EQ(Reply(0x04, {2, 2, 0, 10, 0, 20, 0, 100, 0x01, 0xF4}), 2);
    EXPECT_TRUE(link.Replies().IsHighlightScaled());
    ASSERT_EQ(link.Replies().Status()->highlights.size(), 2u);
    EXPECT_EQ(link.Replies().Status()->highlights[0].top, 83);
    EXPECT_EQ(link.Replies().Status()->highlights[0].bottom, 166);
    EXPECT_EQ(link.Replies().Status()->highlights[1].top, 83);
    EXPECT_EQ(link.Replies().Status()->highlights[1].bottom, 416);
    // Later rectangles come scaled; button 1 is replaced in its place.
    EXPECT_EQ(Reply(0x04, {2, 1, 0, 0, 0, 9, 0, 120, 0, 240}), 2);
    EXPECT_EQ(link.Replies().Status()->highlights[0].top, 99);
    EXPECT_EQ(link.Replies().Status()->highlights[0].bottom, 199);
    EXPECT_EQ(Word(DvdWord::HighlightCount), 2);
    // Button 0 has no place.
    EXPECT_EQ(Reply(0x04, {2, 0, 0, 0, 0, 9, 0, 120, 0, 240}), 0);
    EXPECT_EQ(link.Replies().Status()->highlights.size(), 2u);
}

TEST_F(DvdLink, TheDriversControlCodes)
{
    (*link.Replies().Status())[DvdWord::Title] = 4;
    // A successful ResetDeck sends the MicomUpgradeControl code with input 3 and clears the
    // record, which the Title word going back to -1 shows.
    EXPECT_TRUE(link.ResetDeck());
    EXPECT_EQ(Word(DvdWord::Title), -1);
    EXPECT_TRUE(link.Eject());
    EXPECT_TRUE(link.SetDeckLine(TRUE));
    EXPECT_TRUE(link.SetDeckLine(FALSE));
    const auto calls = driver->CallsOf(RecordingDevice::CallKind::IoControl);
    // Exactly four controls are expected because SetUp cleared the Attach control that Open made.
    ASSERT_EQ(calls.size(), 4u);
    const struct {
        DvdIoctl code;
        Bytes input;
    } expected[] = {{DvdIoctl::MicomUpgradeControl, {3}},
                    {DvdIoctl::Eject, {}},
                    {DvdIoctl::DeckLine, {1}},
                    {DvdIoctl::DeckLine, {0}}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].code, static_cast<DWORD>(expected[i].code)) << i;
        EXPECT_EQ(calls[i].input, expected[i].input) << i;
    }

    // A failed reset keeps the record.
    (*link.Replies().Status())[DvdWord::Title] = 4;
    // The queued reply makes the driver's next MicomUpgradeControl fail with error 31. ResetDeck
    // then returns FALSE and must leave Title at 4, so the record is cleared only after the
    // control succeeds.
    driver->QueueReply(static_cast<DWORD>(DvdIoctl::MicomUpgradeControl), {{}, FALSE, 31});
    EXPECT_FALSE(link.ResetDeck());
    EXPECT_EQ(Word(DvdWord::Title), 4);
}

TEST_F(DvdLink, OpeningAgainKeepsTheDriverAndResetsTheRecord)
{
    (*link.Replies().Status())[DvdWord::Title] = 4;
    (*link.Replies().Status())[DvdWord::SettingD0] = 3;
    // A second Open on a link that already holds the driver does not open the device again. It
    // still resets the record.
    EXPECT_TRUE(link.Open(u"DVD1:"));
    EXPECT_EQ(driver->CountOf(RecordingDevice::CallKind::Open), 0u);
    EXPECT_EQ(Word(DvdWord::Title), -1);
    // The reset clears Title but leaves SettingD0, so it covers only part of the record.
    EXPECT_EQ(Word(DvdWord::SettingD0), 3) << "a word the reset leaves";
}

// This test registers its own driver instead of using the fixture, because the first Open here has
// to fail. It unregisters the device itself at the end.
TEST(DvdLinkOpen, ADriverThatCannotBeOpenedIsTriedAgainAtTheNextOpen)
{
    auto driver = std::make_shared<RecordingDevice>();
    platform::RegisterDevice(u"DVD1:", driver);
    // While opens are refused with error 55, Open returns FALSE but still builds the status
    // record. Senders then return FALSE and ReadFrame returns -1, because no driver is held.
    driver->RefuseOpen(55);
    CExDeviceDVD link;
    EXPECT_FALSE(link.Open(u"DVD1:"));
    EXPECT_NE(link.Replies().Status(), nullptr) << "the record is made all the same";
    EXPECT_FALSE(link.Power(TRUE));
    EXPECT_EQ(link.ReadFrame(), -1);
    // Once the refusal is lifted, the next Open tries the driver again. Its only control is Attach
    // with input 1, and after it a sender writes successfully.
    driver->RefuseOpen(0);
    EXPECT_TRUE(link.Open(u"DVD1:"));
    const auto controls = driver->CallsOf(RecordingDevice::CallKind::IoControl);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].code, static_cast<DWORD>(DvdIoctl::Attach));
    EXPECT_EQ(controls[0].input, Bytes{1});
    EXPECT_TRUE(link.Power(TRUE));
    platform::UnregisterDevice(u"DVD1:");
}

} // namespace

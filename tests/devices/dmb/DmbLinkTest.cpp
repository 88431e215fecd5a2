// The DMB/DAB module link: its frames and the readers of the replies, the
// channel stores in memory and in their files, and the link's exchanges
// with the board's module on "COM1:" on the manual clock (the version at
// open, tuning and its echo, status and text of both kinds, a region's full
// scan, a scan stopped half-way, each of the module's faults, a reset).
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/DmbFrame.h"
#include "Source/devices/dmb/ExDeviceDMB.h"

#include "Source/devices/ModuleVersions.h"
#include "platform/base/Clock.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/File.h"
#include "platform/io/Serial.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DmbRunTime.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/TempRoot.h"
#include "tests/devices/dmb/DmbBoard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace devices;
// The link's commands, not the module loader's (platform/io/DmbDriver.h).
using devices::DmbCommand;
using Bytes = std::vector<BYTE>;

// A list entry: frequency index, kind, sub channel, the name's bytes.
Bytes Entry(BYTE frequency, BYTE kind, BYTE sub, const std::string& name)
{
    // Eight header bytes (frequency index, kind, sub channel, five zeros) and the name in sixteen
    // bytes, padded with zeros or cut, 24 in all.
    Bytes entry{frequency, kind, sub, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 16; ++i)
        entry.push_back(i < name.size() ? static_cast<BYTE>(name[i]) : 0);
    return entry;
}

// A null Text() gives an empty string instead of constructing from a null pointer.
std::u16string Text(const IxString& text)
{
    return text.Text() ? std::u16string(text.Text()) : std::u16string();
}

TEST(DmbFrame, RequestsAndRepliesAreTakenAsTheModuleSendsThem)
{
    // A request is a lead byte, the command, a two-byte length and that many payload bytes: Status
    // with four zero bytes has length 0x0004 and eight bytes in all; Version has no payload.
    EXPECT_EQ(DmbBuildFrame(DmbCommand::Status, {0, 0, 0, 0}), (Bytes{0x10, 0x31, 0x00, 0x04, 0, 0, 0, 0}));
    EXPECT_EQ(DmbBuildFrame(DmbCommand::Version), (Bytes{0x10, 0x42, 0x00, 0x00}));

    const struct {
        Bytes received;
        DmbCommand expected;
        DmbParse result;
        Bytes reply;
        Bytes left;
        bool incomplete;
    } cases[] = {
        // The status reply and its signal.
        {{0x20, 0x31, 0x00, 0x02, 0x00, 0x37}, DmbCommand::Status, DmbParse::Taken, {0x00, 0x37}, {}, false},
        // Two stray bytes before a set-channel reply.
        {{0x01, 0x02, 0x20, 0x03, 0x00, 0x04, 5, 0, 1, 0},
         DmbCommand::SetChannel,
         DmbParse::Taken,
         {5, 0, 1, 0},
         {},
         false},
        // A reply for another command goes whole.
        {{0x20, 0x31, 0x00, 0x02, 0x00, 0x37, 0x20}, DmbCommand::Text, DmbParse::NotYet, {}, {0x20}, false},
        // An error frame is taken with an empty reply and goes by its own
        // length: the reply behind it stays.
        {{0x30, 0x31, 0x00, 0x01, 0x09, 0x20, 0x31, 0x00, 0x02, 0x00, 0x37},
         DmbCommand::Status,
         DmbParse::Taken,
         {},
         {0x20, 0x31, 0x00, 0x02, 0x00, 0x37},
         false},
        // A frame not yet whole waits, every byte kept.
        {{0x20, 0x31, 0x00, 0x04, 0x00},
         DmbCommand::Status,
         DmbParse::NotYet,
         {},
         {0x20, 0x31, 0x00, 0x04, 0x00},
         true},
        {{0x07, 0x20, 0x31}, DmbCommand::Status, DmbParse::NotYet, {}, {0x20, 0x31}, false},
    };
    // The last case drops the stray leading byte, keeps a header not yet whole, and leaves
    // incomplete false.
    for (const auto& c : cases) {
        Bytes received = c.received;
        Bytes reply;
        // Starts opposite to the expected flag, so each case shows that the parser writes it.
        bool incomplete = !c.incomplete;
        EXPECT_EQ(DmbParsing(&received, c.expected, &reply, &incomplete), c.result) << c.received.size();
        EXPECT_EQ(reply, c.reply) << c.received.size();
        EXPECT_EQ(received, c.left) << c.received.size();
        EXPECT_EQ(incomplete, c.incomplete) << c.received.size();
    }
}

TEST(DmbFrame, RepliesAreReadInsideTheirBytes)
{
    int signal = -1;
    // The signal is the second byte of a two-byte reply whose first byte is zero; an empty,
    // one-byte or nonzero-first reply gives false.
    EXPECT_TRUE(DmbSignalOfReply({0x00, 0x37}, &signal));
    EXPECT_EQ(signal, 0x37);
    EXPECT_FALSE(DmbSignalOfReply({}, &signal)) << "an error frame's empty reply";
    EXPECT_FALSE(DmbSignalOfReply({0x00}, &signal));
    EXPECT_FALSE(DmbSignalOfReply({0x01, 0x37}, &signal));

    DmbChannelRecord tuned;
    tuned.frequencyIndex = 12;
    tuned.kind = 1;
    tuned.subChannel = 2;
    // An echo repeats the tuned frequency index, kind and sub channel as the first three of its
    // four bytes.
    EXPECT_TRUE(DmbReplyEchoes({12, 1, 2, 0}, tuned));
    EXPECT_FALSE(DmbReplyEchoes({12, 1, 2}, tuned)) << "a short echo";
    EXPECT_FALSE(DmbReplyEchoes({12, 1, 3, 0}, tuned)) << "another sub channel";
    EXPECT_FALSE(DmbReplyEchoes({}, tuned)) << "an error frame's empty reply";

    const struct {
        Bytes reply;
        std::u16string text;
    } texts[] = {
        {{0, 4, 0, 0, 0x00, 0x41, 0x00, 0x42}, u"AB"},
        {{0, 4, 0, 0, 0x00, 0x41, 0x00}, u"A"}, // whole characters only
        {{0, 4, 0, 0, 0xD5, 0x5C}, u"\uD55C"},
        {{0, 6, 0, 0, 0xC7, 0xD1, 'F', 'M'}, u"\uD55CFM"},
        {{0, 5, 0, 0, 'x'}, u""},
        {{0, 4, 0}, u""}, // shorter than its header
        {{1, 4, 0, 0, 0x00, 0x41}, u""},
    };
    // Kind 4 reads two bytes per character, high byte first, dropping a trailing odd byte; kind 6
    // mixes two-byte and single-byte characters as its case shows; kind 5, a reply shorter than
    // its four-byte header, or a nonzero first byte gives empty text.
    for (const auto& t : texts)
        EXPECT_EQ(Text(DmbTextOfReply(t.reply)), t.text) << t.reply.size();

    // Two whole 24-byte entries, then three bytes of a third that must be ignored.
    Bytes list = Entry(0, 0, 1, "KBS1");
    for (BYTE b : Entry(12, 1, 2, "0123456789ABCDEF"))
        list.push_back(b);
    list.insert(list.end(), {20, 0, 3});
    const std::vector<DmbChannelRecord> entries = DmbEntriesOfReply(list);
    ASSERT_EQ(entries.size(), 2u) << "a part of an entry is none";
    EXPECT_EQ(std::u16string(entries[0].name.data()), u"KBS1");
    EXPECT_EQ(entries[1].frequencyIndex, 12);
    EXPECT_EQ(entries[1].kind, 1);
    EXPECT_EQ(entries[1].subChannel, 2);
    // The second name fills all sixteen bytes, with no terminator in the entry, and still reads
    // back whole.
    EXPECT_EQ(std::u16string(entries[1].name.data()), u"0123456789ABCDEF") << "16 bytes, no more";
}

class DmbStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both stores' files are written under NAND/DATA of the temporary root.
        std::filesystem::create_directories(std::filesystem::path(root.Root()) / "NAND" / "DATA");
        ChannelStore(true).clear();
        ChannelStore(false).clear();
    }
    void TearDown() override
    {
        ChannelStore(true).clear();
        ChannelStore(false).clear();
    }
    static DmbChannelRecord Record(int index, int frequency, DmbKind kind, int sub, LPCWSTR name)
    {
        DmbChannelRecord record;
        record.index = index;
        record.frequencyIndex = frequency;
        record.kind = static_cast<int>(kind);
        record.subChannel = sub;
        record.SetName(name);
        return record;
    }
    std::filesystem::path HostFile(const char* name) const
    {
        return std::filesystem::path(root.Root()) / "NAND" / "DATA" / name;
    }
    TempRoot root;
};

TEST_F(DmbStores, TheStoresComeBackFromTheirFilesAndLabelTheirChannels)
{
    ChannelStore(true) = {Record(0, 0, DmbKind::Television, 1, u"KBS1"), Record(1, 12, DmbKind::Television, 2, u"MBC")};
    ChannelStore(false) = {Record(0, 20, DmbKind::Radio, 3, u"\uD55C\uAD6D FM")};
    ASSERT_TRUE(SaveChannelStores());
    // A store file is a 20-byte header and 96 bytes per record: 20 + 2 * 96 = 212 for the DMB
    // store's two.
    EXPECT_EQ(std::filesystem::file_size(HostFile("DMB.reg")), 20u + 2 * 96);
    ChannelStore(true).clear();
    ChannelStore(false).clear();

    ASSERT_TRUE(LoadChannelStores());
    ASSERT_EQ(ChannelStore(true).size(), 2u);
    ASSERT_EQ(ChannelStore(false).size(), 1u);
    const struct {
        bool dmb;
        int index;
        std::u16string label;
    } labels[] = {{true, 0, u"[CH 07] KBS1"}, {true, 1, u"[CH 11] MBC"}, {false, 0, u"[CH 13] \uD55C\uAD6D FM"}};
    for (const auto& l : labels) {
        IxString label;
        ASSERT_TRUE(GetChannelLabel(l.dmb, l.index, &label));
        EXPECT_EQ(Text(label), l.label);
    }
    IxString label;
    // Index 2 is past the DMB store and -1 below the DAB store; both labels are refused.
    EXPECT_FALSE(GetChannelLabel(true, 2, &label));
    EXPECT_FALSE(GetChannelLabel(false, -1, &label));

    // With a store filled no file is read.
    std::filesystem::remove(HostFile("DAB.reg"));
    std::filesystem::copy_file(HostFile("DMB.reg"), HostFile("DAB.reg"));
    ChannelStore(false).clear();
    EXPECT_TRUE(LoadChannelStores());
    EXPECT_TRUE(ChannelStore(false).empty());
}

TEST_F(DmbStores, AFileThatIsNotAStoreIsIgnored)
{
    ChannelStore(true) = {Record(0, 0, DmbKind::Television, 1, u"KBS1")};
    ChannelStore(false).clear();
    ASSERT_TRUE(SaveChannelStores());
    std::string good;
    {
        std::ifstream in(HostFile("DMB.reg"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The DMB file holds one record, 20 + 96 = 116 bytes.
    EXPECT_EQ(std::filesystem::file_size(HostFile("DAB.reg")), 20u) << "the empty store";

    const struct {
        const char* what;
        std::size_t at;
        char value;
        std::size_t cut;
    } damages[] = {
        {"size word", 0, 0x10, 0},
        {"header", 4, 15, 0},
        {"type", 12, 2, 0},
        {"version", 16, 2, 0},
        {"payload not of whole records", 0, static_cast<char>(20 + 95), 1},
    };
    // Each damage starts from the good bytes; the DMB store must then load empty. The last sets
    // the first byte to 115, the length of the file cut by one byte, so only its 95-byte payload,
    // not a whole 96-byte record, is wrong.
    for (const auto& d : damages) {
        std::string bytes = good;
        bytes[d.at] = d.value;
        bytes.resize(bytes.size() - d.cut);
        std::ofstream(HostFile("DMB.reg"), std::ios::binary | std::ios::trunc) << bytes;
        ChannelStore(true).clear();
        ChannelStore(false).clear();
        // The result is unchecked here; only the emptied store matters.
        LoadChannelStores();
        EXPECT_TRUE(ChannelStore(true).empty()) << d.what;
    }
    // Both files good, but the DAB store saved empty: it is refused, the
    // DMB store stays loaded.
    std::ofstream(HostFile("DMB.reg"), std::ios::binary | std::ios::trunc) << good;
    ChannelStore(true).clear();
    // The DAB file saved with no records makes the load return false.
    EXPECT_FALSE(LoadChannelStores());
    EXPECT_EQ(ChannelStore(true).size(), 1u);
    EXPECT_TRUE(ChannelStore(false).empty());
}

// Busan is a second region, not on the air while the module is in Seoul.
constexpr const char* kDmbBroadcasts = "region Seoul\n"
                                       "ensemble 12\n"
                                       "tv 1 60 KBS1\n"
                                       "radio 2 45 FM4U | label AB | label FM\n"
                                       "ensemble 0\n"
                                       "tv 5 50 MBC\n"
                                       "region Busan\n"
                                       "ensemble 20\n"
                                       "radio 1 70 Busan FM\n";

class DmbLink : public DmbStores {
protected:
    void SetUp() override
    {
        // The link is acquired only once the module is on air and the record is cleared, so
        // Written starts with the request sent at open.
        DmbStores::SetUp();
        CloseDmbProgramPort();
        platform::RegisterSerialPeer(u"COM1:", runTime);
        runTime->Faults().Clear();
        std::string error;
        ASSERT_TRUE(runTime->LoadBroadcasts(kDmbBroadcasts, &error)) << error;
        if (runTime->AirState() != sim::CDmbRunTime::Air::OnAir) {
            runTime->Reset();
            Pass(sim::CDmbRunTime::kResetMs);
        }
        runTime->ClearRecord();
        link = AcquireDmbLink();
        ASSERT_NE(link, nullptr);
    }
    void TearDown() override
    {
        // The version text the link stored is cleared so the next test's open sets it again.
        ReleaseDmbLink();
        SetModuleVersionText(ModuleText::Dmb, nullptr);
        sim::CBoardScheduler::Shared().Cancel(runTime.get());
        DmbStores::TearDown();
    }
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }
    // The clock moved as far as this thread's exchange with the module
    // waits, stopping at the board's next work (a split reply's second
    // part, the module back on the air after a reset) until it is done.
    ClockFollower FollowWithTheBoard()
    {
        return ClockFollower(clock, [] { return sim::CBoardScheduler::Shared().NextDueMs(); });
    }
    // The frames the unit wrote, in order.
    std::vector<Bytes> Written() const
    {
        std::vector<Bytes> written;
        for (const auto& traffic : runTime->Record())
            if (traffic.fromUnit)
                written.push_back(traffic.bytes);
        return written;
    }
    // The link's third argument is always 0 in these tests.
    int Tune(bool dmb, int index) { return link->SetChannel(dmb, index, 0); }
    void Fault(const std::string& what)
    {
        std::vector<std::string> words{"dmb", "fault"};
        for (std::size_t at = 0, next = 0; at < what.size(); at = next + 1) {
            next = std::min(what.find(' ', at), what.size());
            words.push_back(what.substr(at, next - at));
        }
        sim::CConsoleRegistry console;
        const auto entries = runTime->AddConsole(console);
        ASSERT_EQ(console.Run(words), "OK") << what;
    }
    // A scan from its beginning to its end on the board's clock.
    void Scan()
    {
        int first = 0;
        int last = 0;
        ASSERT_EQ(link->ScanBegin(&first, &last), DMBR_DONE);
        EXPECT_EQ(last, 20);
        for (int step = 0; step < last; ++step) {
            Pass(sim::CDmbRunTime::kScanStepMs);
            ASSERT_EQ(link->ScanStep(), DMBR_DONE) << step;
        }
        Pass(sim::CDmbRunTime::kScanStepMs);
    }

    platform::ManualClock clock;
    std::shared_ptr<sim::CDmbModule> module = dmbtest::TheBoard().module;
    std::shared_ptr<sim::CDmbRunTime> runTime = dmbtest::TheBoard().runTime;
    XxExDeviceDMB* link = nullptr;
};

TEST_F(DmbLink, OpeningReadsTheModulesVersion)
{
    // The text the link stored from the version reply when it opened.
    EXPECT_EQ(Text(ModuleVersionText(ModuleText::Dmb)), u"01.05.02.00");
    // Opening wrote one frame: the Version request, with no payload.
    EXPECT_EQ(Written(), (std::vector<Bytes>{{0x10, 0x42, 0x00, 0x00}}));
}

TEST_F(DmbLink, AFullScanFillsBothStoresAndTunesTheirChannels)
{
    Scan();
    ASSERT_EQ(link->ScanEnd(), DMBR_DONE);
    // Seoul's broadcasts: MBC and KBS1 for DMB, FM4U for DAB.
    ASSERT_EQ(link->GetChannelCount(true), 2);
    ASSERT_EQ(link->GetChannelCount(false), 1);
    IxString label;
    ASSERT_TRUE(GetChannelLabel(true, 0, &label));
    // The list puts ensemble 0 first, so MBC takes index 0.
    EXPECT_EQ(Text(label), u"[CH 07] MBC");
    ASSERT_TRUE(GetChannelLabel(false, 0, &label));
    EXPECT_EQ(Text(label), u"[CH 11] FM4U");
    // ScanEnd saved the stores to their files.
    EXPECT_TRUE(std::filesystem::exists(HostFile("DAB.reg")));

    EXPECT_EQ(Tune(true, 1), DMBR_DONE);
    EXPECT_EQ(runTime->TunedName(), "KBS1");
    int signal = 0;
    int second = 0;
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_DONE);
    EXPECT_EQ(signal, 60);
    IxString text;
    EXPECT_EQ(link->ReadText(&text), DMBR_DONE);
    EXPECT_EQ(Text(text), u"") << "television sends no label";

    EXPECT_EQ(Tune(false, 0), DMBR_DONE);
    for (const char16_t* expected : {u"AB", u"FM", u"AB"}) {
        EXPECT_EQ(link->ReadText(&text), DMBR_DONE);
        EXPECT_EQ(Text(text), expected) << "kinds 4 and 6 in turn";
    }
    // The last read's request, with a four-byte zero payload.
    EXPECT_EQ(Written().back(), (Bytes{0x10, 0x51, 0x00, 0x04, 0, 0, 0, 0}));

    // Off air, the status tells it; the tune is still echoed.
    runTime->SetLevel("FM4U", 0);
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_DONE);
    EXPECT_EQ(signal, 0);
    // Index 2 is past the two-entry DMB store.
    EXPECT_EQ(Tune(true, 2), DMBR_FAILED) << "beyond the store";
    const std::size_t written = Written().size();
    // -2 is refused before any frame is written, while -1 is sent, as the next tune shows.
    EXPECT_EQ(Tune(true, -2), DMBR_FAILED);
    EXPECT_EQ(Written().size(), written) << "nothing sent for an index below -1";
    EXPECT_EQ(Tune(false, -1), DMBR_DONE);
    EXPECT_EQ(Written().back(), (Bytes{0x10, 0x05, 0x00, 0x04, 1, 0, 0, 0}));
    // SelectBand succeeds with the module on air.
    EXPECT_TRUE(link->SelectBand(true));
}

TEST_F(DmbLink, AScanStoppedHalfWayKeepsTheStores)
{
    int first = 0;
    int last = 0;
    ASSERT_EQ(link->ScanBegin(&first, &last), DMBR_DONE);
    // Nine of the twenty steps, then the end.
    for (int step = 0; step < 9; ++step) {
        Pass(sim::CDmbRunTime::kScanStepMs);
        ASSERT_EQ(link->ScanStep(), DMBR_DONE);
    }
    EXPECT_EQ(link->ScanPosition(), 9);
    EXPECT_EQ(link->ScanEnd(), DMBR_DONE);
    // The end sends its command with no payload and stops the module's scan; no list is taken, so
    // the stores stay empty and no file is written.
    EXPECT_EQ(Written().back(), (Bytes{0x10, 0x06, 0x00, 0x00}));
    EXPECT_FALSE(runTime->Scanning());
    EXPECT_EQ(link->GetChannelCount(true), 0);
    EXPECT_FALSE(std::filesystem::exists(HostFile("DMB.reg")));
}

// Each fault of the module, and how the exchange it hits ends.
TEST_F(DmbLink, EachFaultEndsAsItsCallersExpect)
{
    int signal = 0;
    int second = 0;
    IxString text;
    const struct {
        const char* fault;
        int status; // ReadStatus's answer
    } statuses[] = {
        {"none", DMBR_DONE},     {"error status", DMBR_FAILED}, {"other status", DMBR_FAILED},
        {"silent", DMBR_FAILED}, {"noise", DMBR_DONE},          {"split", DMBR_DONE},
    };
    // Each fault is set just before its read; the follower runs the clock through the wait, so
    // silence ends in failure and a split reply is read whole, while noise still reads a status.
    for (const auto& s : statuses) {
        Fault(s.fault);
        const ClockFollower follower = FollowWithTheBoard();
        EXPECT_EQ(link->ReadStatus(&signal, &second), s.status) << s.fault;
    }

    // One stored channel so the noecho tune has something to send.
    ChannelStore(true) = {Record(0, 12, DmbKind::Television, 1, u"KBS1")};
    Fault("noecho");
    EXPECT_EQ(Tune(true, 0), DMBR_FAILED);
    Fault("error band");
    EXPECT_FALSE(link->SelectBand(true));
    EXPECT_EQ(Tune(true, -1), DMBR_DONE) << "set channel -1 needs a reply, not its bytes";
    Fault("error text");
    // An error frame in place of the text still gives Done, with empty text.
    EXPECT_EQ(link->ReadText(&text), DMBR_DONE);
    EXPECT_EQ(Text(text), u"");

    int first = 0;
    int last = 0;
    Fault("scanbegin");
    // scanbegin makes the begin fail.
    EXPECT_EQ(link->ScanBegin(&first, &last), DMBR_FAILED);

    Fault("scanstep 3");
    ASSERT_EQ(link->ScanBegin(&first, &last), DMBR_DONE);
    // Two steps go through; the follower then runs the clock while the third waits on the stalled
    // module.
    for (int step = 0; step < 2; ++step) {
        Pass(sim::CDmbRunTime::kScanStepMs);
        ASSERT_EQ(link->ScanStep(), DMBR_DONE);
    }
    {
        const ClockFollower follower = FollowWithTheBoard();
        EXPECT_EQ(link->ScanStep(), DMBR_FAILED) << "the scan stalled";
        EXPECT_EQ(link->ScanEnd(), DMBR_DONE) << "stopped";
    }

    // The list at the end is cut short: the end fails, the list asked for
    // again fills the stores.
    ChannelStore(true).clear();
    Fault("listcut");
    Scan();
    {
        const ClockFollower follower = FollowWithTheBoard();
        EXPECT_EQ(link->ScanEnd(), DMBR_FAILED);
    }
    // The failed end left the DMB store empty; GetChannelList asks for the list again and fills
    // it.
    EXPECT_EQ(link->GetChannelCount(true), 0);
    ASSERT_TRUE(link->GetChannelList(true));
    EXPECT_EQ(link->GetChannelCount(true), 2);

    // An error frame in place of the list keeps the stores and their files.
    Fault("error list");
    EXPECT_FALSE(link->GetChannelList(true));
    EXPECT_EQ(link->GetChannelCount(true), 2);
    ChannelStore(true).clear();
    ChannelStore(false).clear();
    EXPECT_TRUE(LoadChannelStores());
    EXPECT_EQ(ChannelStore(true).size(), 2u) << "the files too";
}

TEST_F(DmbLink, AResetSilencesTheModuleAMoment)
{
    ChannelStore(true) = {Record(0, 12, DmbKind::Television, 1, u"KBS1")};
    ASSERT_EQ(Tune(true, 0), DMBR_DONE);
    // The shell's reset on the driver "DMB1:".
    ASSERT_TRUE(module->IoControl(static_cast<DWORD>(DmbIoctl::Reset), nullptr, 0, nullptr, 0, nullptr));
    int signal = 0;
    int second = 0;
    {
        const ClockFollower follower = FollowWithTheBoard();
        // The module stays silent until its reset time passes; the follower moves the clock
        // through the read's wait, and Settle then runs the job that brings the module back.
        EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_FAILED) << "silent while it resets";
    }
    sim::CBoardScheduler::Shared().Settle();
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_DONE);
    EXPECT_EQ(signal, 0) << "back on air, tuned to nothing";
    // Tuned again, the status shows KBS1's level of 60.
    EXPECT_EQ(Tune(true, 0), DMBR_DONE);
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_DONE);
    EXPECT_EQ(signal, 60);
}

} // namespace

// The DMB/DAB module link: its frames and the readers of the replies, the
// channel stores in memory and in their files, and the link's exchanges
// with a scripted module on "COM1:" (the version at open, tuning and its
// echo, status and text, the scan, the list, error frames).
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/DmbFrame.h"
#include "Source/devices/dmb/ExDeviceDMB.h"

#include "Source/devices/ModuleVersions.h"
#include "platform/io/File.h"
#include "platform/io/Serial.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace devices;
using Bytes = std::vector<BYTE>;

// Builds a frame as these tests have the module send one: kind byte, command byte, the payload
// length in two bytes with the high byte first, then the payload; a 260-byte payload gets length
// bytes 0x01, 0x04.
Bytes ModuleFrame(BYTE kind, BYTE command, const Bytes& payload)
{
    Bytes frame{kind, command, static_cast<BYTE>(payload.size() >> 8), static_cast<BYTE>(payload.size())};
    for (BYTE b : payload)
        frame.push_back(b);
    return frame;
}

Bytes Reply(DmbCommand command, const Bytes& payload)
{
    return ModuleFrame(kDmbReplyFrame, static_cast<BYTE>(command), payload);
}

// A list entry: frequency index, kind, sub channel, the name's bytes.
Bytes Entry(BYTE frequency, BYTE kind, BYTE sub, const std::string& name)
{
    // Eight header bytes (frequency index, kind, sub channel, five zeros) then exactly 16 name
    // bytes, so each entry is 24 bytes long.
    Bytes entry{frequency, kind, sub, 0, 0, 0, 0, 0};
    // Shorter names are padded with zeros and longer ones cut at 16 bytes: "KBS1" gives four
    // letters and twelve zeros.
    for (std::size_t i = 0; i < 16; ++i)
        entry.push_back(i < name.size() ? static_cast<BYTE>(name[i]) : 0);
    return entry;
}

std::u16string Text(const IxString& text)
{
    // An IxString with no text yields an empty string instead of a std::u16string built from a
    // null pointer.
    return text.Text() ? std::u16string(text.Text()) : std::u16string();
}

TEST(DmbFrame, RequestsAndRepliesAreTakenAsTheModuleSendsThem)
{
    // The Status request carries its four-byte payload, length bytes 0x00 0x04, and the Version
    // request carries none.
    EXPECT_EQ(DmbBuildFrame(DmbCommand::Status, {0, 0, 0, 0}), (Bytes{0x10, 0x31, 0x00, 0x04, 0, 0, 0, 0}));
    EXPECT_EQ(DmbBuildFrame(DmbCommand::Version), (Bytes{0x10, 0x42, 0x00, 0x00}));

    // Each case gives the bytes received so far and the command awaited, then what DmbParsing
    // should return, the reply it should take out, the bytes it should leave and whether it
    // reports the data incomplete.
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
    // As the cases show, bytes before a frame's start are dropped (the leading 0x07 of the last
    // case), a whole frame for another command is removed without being taken, and only a frame
    // whose header is whole but whose payload is short sets incomplete.
    for (const auto& c : cases) {
        Bytes received = c.received;
        Bytes reply;
        // incomplete starts as the opposite of the expected value, so the check passes only if
        // DmbParsing writes it itself.
        bool incomplete = !c.incomplete;
        // The received size labels a failing case; it differs from case to case.
        EXPECT_EQ(DmbParsing(&received, c.expected, &reply, &incomplete), c.result) << c.received.size();
        EXPECT_EQ(reply, c.reply) << c.received.size();
        EXPECT_EQ(received, c.left) << c.received.size();
        EXPECT_EQ(incomplete, c.incomplete) << c.received.size();
    }
}

TEST(DmbFrame, RepliesAreReadInsideTheirBytes)
{
    int signal = -1;
    // The signal is the reply's second byte, 0x37 here; the test expects a signal only from a
    // reply of at least two bytes whose first byte is 0.
    EXPECT_TRUE(DmbSignalOfReply({0x00, 0x37}, &signal));
    EXPECT_EQ(signal, 0x37);
    EXPECT_FALSE(DmbSignalOfReply({}, &signal)) << "an error frame's empty reply";
    EXPECT_FALSE(DmbSignalOfReply({0x00}, &signal));
    EXPECT_FALSE(DmbSignalOfReply({0x01, 0x37}, &signal));

    // The rows show the header's first byte must be 0 and a reply shorter than its four header
    // bytes gives empty text; with 4 as the second byte, characters are read as two-byte units
    // with the high byte first, 0x00 0x41 giving 'A', and an odd trailing byte is dropped.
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
    for (const auto& t : texts)
        EXPECT_EQ(Text(DmbTextOfReply(t.reply)), t.text) << t.reply.size();

    // Two whole entries and three bytes of a third make a 51-byte reply; the partial entry yields
    // no record.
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
    // The name field's 16 bytes are all kept, though the reply holds no terminator after them.
    EXPECT_EQ(std::u16string(entries[1].name.data()), u"0123456789ABCDEF") << "16 bytes, no more";
}

// Gives each test a temporary root with NAND/DATA made, where DMB.reg and DAB.reg are written, and
// empties both channel stores before and after so no records carry over from another test.
class DmbStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(root.Root()) / "NAND" / "DATA");
        ChannelStore(true).clear();
        ChannelStore(false).clear();
    }
    void TearDown() override
    {
        ChannelStore(true).clear();
        ChannelStore(false).clear();
    }
    // Builds a record from the given fields, storing the kind as its int value.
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
    // The test expects a 20-byte header plus 96 bytes per record, so two DMB records give a
    // 212-byte file.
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
    // Index 2 is past the two DMB records and -1 is below the first, so neither has a label.
    EXPECT_FALSE(GetChannelLabel(true, 2, &label));
    EXPECT_FALSE(GetChannelLabel(false, -1, &label));

    // With a store filled no file is read.
    std::filesystem::remove(HostFile("DAB.reg"));
    // DAB.reg becomes a copy of DMB.reg, so any read of it would fill the DAB store with the DMB
    // records; it stays empty.
    std::filesystem::copy_file(HostFile("DMB.reg"), HostFile("DAB.reg"));
    ChannelStore(false).clear();
    EXPECT_TRUE(LoadChannelStores());
    EXPECT_TRUE(ChannelStore(false).empty());
}

TEST_F(DmbStores, AFileThatIsNotAStoreIsIgnored)
{
    // One DMB record and an empty DAB store give a good DMB.reg to damage and a 20-byte DAB.reg
    // holding no records.
    ChannelStore(true) = {Record(0, 0, DmbKind::Television, 1, u"KBS1")};
    ChannelStore(false).clear();
    ASSERT_TRUE(SaveChannelStores());
    std::string good;
    {
        std::ifstream in(HostFile("DMB.reg"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(std::filesystem::file_size(HostFile("DAB.reg")), 20u) << "the empty store";

    // Each damage sets one byte of the good file at the given offset, then drops cut bytes from
    // its end.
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
    // The good file is 20 + 96 = 116 bytes; the last damage sets the size word to 115 and drops
    // one byte, so the size word matches the shortened file and only the 95-byte payload, not a
    // whole record, is left to refuse it.
    for (const auto& d : damages) {
        std::string bytes = good;
        bytes[d.at] = d.value;
        bytes.resize(bytes.size() - d.cut);
        // The damaged bytes replace the whole file; both stores are then cleared, since a filled
        // store means no file is read.
        std::ofstream(HostFile("DMB.reg"), std::ios::binary | std::ios::trunc) << bytes;
        ChannelStore(true).clear();
        ChannelStore(false).clear();
        // The result is not checked here; only whether DMB records arrived counts.
        LoadChannelStores();
        EXPECT_TRUE(ChannelStore(true).empty()) << d.what;
    }
    // Both files good, but the DAB store saved empty: it is refused, the
    // DMB store stays loaded.
    std::ofstream(HostFile("DMB.reg"), std::ios::binary | std::ios::trunc) << good;
    ChannelStore(true).clear();
    // The empty DAB store makes the load report failure, yet the DMB record read from its file is
    // kept.
    EXPECT_FALSE(LoadChannelStores());
    EXPECT_EQ(ChannelStore(true).size(), 1u);
    EXPECT_TRUE(ChannelStore(false).empty());
}

// The module on "COM1:": each command the unit sends is answered with the
// frames scripted for it, in turn.
class ScriptedModule : public platform::SerialPeer {
public:
    // Drops the requests heard and every scripted answer not yet used, so a test starts with
    // nothing left over from the one before.
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_heard.clear();
        m_answers.clear();
    }
    // Answers queue per command byte and are handed out one per request in the order given;
    // another Script call for the same command appends to its queue.
    void Script(DmbCommand command, std::vector<Bytes> answers)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Bytes& a : answers)
            m_answers[static_cast<BYTE>(command)].push_back(std::move(a));
    }
    // Returns a copy, taken under the lock, so the caller reads it while the module goes on
    // recording.
    std::vector<Bytes> Heard()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_heard;
    }
    // Called with each write the link makes on the port: the request is recorded, then answered
    // with the next queued answer for its command.
    void OnReceive(const BYTE* data, std::size_t size) override
    {
        Bytes answer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_heard.emplace_back(data, data + size);
            // The command is a request's second byte; a write of one byte or none is filed under
            // 0, and operator[] makes an empty queue for a command never scripted.
            auto& queue = m_answers[size > 1 ? data[1] : 0];
            // With nothing scripted no answer goes back, and the link sees a module that stays
            // silent.
            if (queue.empty())
                return;
            answer = std::move(queue.front());
            queue.pop_front();
        }
        // Send runs after the lock is released, so m_lock is never held while the answer goes out
        // to the link.
        Send(answer.data(), answer.size());
    }

private:
    std::mutex m_lock;
    std::vector<Bytes> m_heard;
    // Answer queues keyed by command byte; each deque gives its answers from the front in scripted
    // order.
    std::map<BYTE, std::deque<Bytes>> m_answers;
};

// The link keeps its port open for the program, and an open port keeps the
// peer it opened with: one module serves every test.
std::shared_ptr<ScriptedModule> Module()
{
    // The static initializer runs once, on the first call, so the peer is registered under "COM1:"
    // a single time however many tests ask for it.
    static const std::shared_ptr<ScriptedModule> module = [] {
        auto peer = std::make_shared<ScriptedModule>();
        platform::RegisterSerialPeer(u"COM1:", peer);
        return peer;
    }();
    return module;
}

class DmbLink : public DmbStores {
protected:
    // The version answer is scripted before AcquireDmbLink because opening the link sends a
    // Version request and reads its reply.
    void SetUp() override
    {
        DmbStores::SetUp();
        module->Clear();
        module->Script(DmbCommand::Version, {Reply(DmbCommand::Version, {'0', '1', '0', '2', '0', '3', '0', '4'})});
        // A null link stops the test here, before any call through it.
        link = AcquireDmbLink();
        ASSERT_NE(link, nullptr);
    }
    void TearDown() override
    {
        // The module version text is reset so the next test's open must set it anew.
        ReleaseDmbLink();
        SetModuleVersionText(ModuleText::Dmb, nullptr);
        DmbStores::TearDown();
    }
    // Every test shares the one module from Module(); the Clear in SetUp drops what earlier tests
    // left.
    std::shared_ptr<ScriptedModule> module = Module();
    XxExDeviceDMB* link = nullptr;
};

TEST_F(DmbLink, OpeningReadsTheModulesVersion)
{
    EXPECT_EQ(Text(ModuleVersionText(ModuleText::Dmb)), u"01.02.03.04");
    // Opening sent exactly one request, the Version frame with no payload.
    EXPECT_EQ(module->Heard(), (std::vector<Bytes>{{0x10, 0x42, 0x00, 0x00}}));
}

TEST_F(DmbLink, TuningIsCheckedByItsEcho)
{
    ChannelStore(true) = {Record(0, 12, DmbKind::Television, 2, u"MBC")};
    // The three echoes are used in order by the next three SetChannel calls: the first repeats the
    // record's frequency index 12 and sub channel 2, the second names sub channel 3, and the third
    // is one byte short.
    module->Script(DmbCommand::SetChannel,
                   {Reply(DmbCommand::SetChannel, {12, 0, 2, 0}), Reply(DmbCommand::SetChannel, {12, 0, 3, 0}),
                    Reply(DmbCommand::SetChannel, {12, 0, 2})});
    EXPECT_EQ(link->SetChannel(true, 0, 0), DMBR_DONE);
    EXPECT_EQ(link->SetChannel(true, 0, 0), DMBR_FAILED) << "another sub channel echoed";
    EXPECT_EQ(link->SetChannel(true, 0, 0), DMBR_FAILED) << "a short echo";
    // The store holds one record, so index 1 is refused; -2 is refused as well, and the request
    // count below shows no frame went out for it.
    EXPECT_EQ(link->SetChannel(true, 1, 0), DMBR_FAILED) << "beyond the store";
    const std::size_t heard = module->Heard().size();
    EXPECT_EQ(link->SetChannel(true, -2, 0), DMBR_FAILED);
    EXPECT_EQ(module->Heard().size(), heard) << "nothing sent for an index below -1";

    // Used in order: an echo equal to the request's payload 1, 0, 0, 0 (checked below), an echo of
    // the other band, and an error frame.
    module->Script(DmbCommand::SelectBand,
                   {Reply(DmbCommand::SelectBand, {1, 0, 0, 0}), Reply(DmbCommand::SelectBand, {0, 0, 0, 0}),
                    ModuleFrame(kDmbErrorFrame, 0x05, {})});
    EXPECT_TRUE(link->SelectBand(false));
    EXPECT_FALSE(link->SelectBand(false)) << "the other band echoed";
    EXPECT_FALSE(link->SelectBand(false)) << "an error frame";
    // The last request heard is the third SelectBand frame: command 0x05 with a four-byte payload.
    EXPECT_EQ(module->Heard().back(), (Bytes{0x10, 0x05, 0x00, 0x04, 1, 0, 0, 0}));
}

TEST_F(DmbLink, StatusAndTextNeedTheirReplyBytes)
{
    // Used in order: a good status with signal 0x37, an error frame, and a reply one byte short.
    module->Script(DmbCommand::Status,
                   {Reply(DmbCommand::Status, {0x00, 0x37}), ModuleFrame(kDmbErrorFrame, 0x31, {}),
                    Reply(DmbCommand::Status, {0x00})});
    int signal = 0;
    int second = 0;
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_DONE);
    EXPECT_EQ(signal, 0x37);
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_FAILED) << "an error frame";
    // A failed read sets the signal to -1 instead of leaving the last value.
    EXPECT_EQ(signal, -1);
    EXPECT_EQ(link->ReadStatus(&signal, &second), DMBR_FAILED) << "a short reply";

    // Used in order; the second, with 6 as the header's second byte, gives its bytes 'F' and 'M'
    // as the text.
    module->Script(DmbCommand::Text,
                   {Reply(DmbCommand::Text, {0, 4, 0, 0, 0x00, 0x41, 0x00, 0x42}),
                    Reply(DmbCommand::Text, {0, 6, 0, 0, 'F', 'M'})});
    IxString text;
    EXPECT_EQ(link->ReadText(&text), DMBR_DONE);
    EXPECT_EQ(Text(text), u"AB");
    EXPECT_EQ(link->ReadText(&text), DMBR_DONE);
    EXPECT_EQ(Text(text), u"FM");
}

TEST_F(DmbLink, AFullScanFillsBothStoresAndAnErrorInPlaceOfTheListKeepsThem)
{
    // Four entries, two of kind 0, one of kind 1 and one of kind 7; the test expects two in the
    // DMB store with MBC second, one in the DAB store, and one entry in neither.
    Bytes list = Entry(0, 0, 1, "KBS1");
    for (const Bytes& e : {Entry(12, 1, 2, "FM4U"), Entry(3, 7, 9, "other"), Entry(12, 0, 5, "MBC")})
        list.insert(list.end(), e.begin(), e.end());
    // The scan: begun with 21 steps, a progress frame per step, then the
    // end's progress and the list the module sends by itself.
    std::vector<Bytes> progress{Reply(DmbCommand::Scan, {1, 20, 0, 0})};
    // After the start reply come 21 progress frames for steps 0 to 20, then one for step 21.
    for (BYTE at = 0; at <= 20; ++at)
        progress.push_back(Reply(DmbCommand::Scan, {0, at}));
    progress.push_back(Reply(DmbCommand::Scan, {0, 21}));
    // Everything is joined into a single answer sent after the Scan request, so the link must
    // split one stream of bytes into its frames.
    Bytes all;
    for (const Bytes& p : progress)
        all.insert(all.end(), p.begin(), p.end());
    const Bytes listFrame = Reply(DmbCommand::ChannelList, list);
    all.insert(all.end(), listFrame.begin(), listFrame.end());
    module->Script(DmbCommand::Scan, {all});

    int first = 0;
    int last = 0;
    ASSERT_EQ(link->ScanBegin(&first, &last), DMBR_DONE);
    EXPECT_EQ(last, 20);
    // ScanStep is called until the position read from the progress frames reaches 20, each call
    // taking one frame.
    while (link->ScanPosition() < 20)
        ASSERT_EQ(link->ScanStep(), DMBR_DONE);
    // ScanEnd takes the rest, ending with the list frame that fills the stores.
    ASSERT_EQ(link->ScanEnd(), DMBR_DONE);
    ASSERT_EQ(link->GetChannelCount(true), 2);
    ASSERT_EQ(link->GetChannelCount(false), 1);
    // Records are numbered by their place in the store: MBC, fourth in the list, gets index 1.
    EXPECT_EQ(ChannelStore(true)[1].index, 1);
    EXPECT_EQ(std::u16string(ChannelStore(true)[1].name.data()), u"MBC");
    // The scan also saves the stores, so DAB.reg exists afterwards.
    EXPECT_TRUE(std::filesystem::exists(HostFile("DAB.reg")));

    // Asked for again, the module answers with an error: nothing is lost.
    module->Script(DmbCommand::ChannelList, {ModuleFrame(kDmbErrorFrame, 0x33, {})});
    // An error frame in place of the list leaves the stores as they were, in memory and, as the
    // reload below checks, in their files.
    EXPECT_FALSE(link->GetChannelList(true));
    EXPECT_EQ(link->GetChannelCount(true), 2);
    ChannelStore(true).clear();
    ChannelStore(false).clear();
    EXPECT_TRUE(LoadChannelStores());
    EXPECT_EQ(ChannelStore(true).size(), 2u) << "the files too";
}

TEST_F(DmbLink, AScanStoppedHalfWay)
{
    // Only the start reply is scripted; no progress frame follows, so the position is still -1.
    module->Script(DmbCommand::Scan, {Reply(DmbCommand::Scan, {1, 20, 0, 0})});
    int first = 0;
    int last = 0;
    ASSERT_EQ(link->ScanBegin(&first, &last), DMBR_DONE);
    EXPECT_EQ(link->ScanPosition(), -1);
    // The stop's answer is the ScanStop reply followed by one more progress frame, and ScanEnd
    // still reports the scan ended.
    Bytes stop = Reply(DmbCommand::ScanStop, {});
    for (BYTE b : Reply(DmbCommand::Scan, {0, 9}))
        stop.push_back(b);
    module->Script(DmbCommand::ScanStop, {stop});
    EXPECT_EQ(link->ScanEnd(), DMBR_DONE);
    // The last request sent is ScanStop, with no payload.
    EXPECT_EQ(module->Heard().back(), (Bytes{0x10, 0x06, 0x00, 0x00}));
}

} // namespace

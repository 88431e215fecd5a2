// The simulated DVD deck at run time, through its driver: the unit's frames
// checked and answered one frame per read, the setup store, the slot's
// loader on the board's clock with the connection status following it, the
// disc kept across a restart, the deck reset, and the console's "disc".
#include "sim/media/DvdDeck.h"

#include "platform/base/Clock.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "platform/media/MediaWriter.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using sim::CDvdDeck;
using sim::DvdLoaderStatus;

class DvdDeckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(disc);
        Install();
    }
    void TearDown() override { Close(); }

    void Install()
    {
        deck = CDvdDeck::Install(state, slot);
        handle = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    }
    void Close()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        deck.reset();
    }

    void Write(const Bytes& frame)
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(handle, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr));
        EXPECT_EQ(frame.size(), written);
    }
    // Every frame waiting, one per read.
    std::vector<Bytes> ReadAll()
    {
        std::vector<Bytes> frames;
        for (;;) {
            BYTE buffer[255] = {};
            DWORD read = 0;
            EXPECT_TRUE(ReadFile(handle, buffer, sizeof(buffer), &read, nullptr));
            if (read == 0)
                return frames;
            frames.emplace_back(buffer, buffer + read);
        }
    }
    // The connection status's disc notices since the last look.
    std::vector<DWORD> SlotNotices()
    {
        std::vector<DWORD> values;
        for (const auto& posted : slot->Posts())
            if (posted.code == static_cast<DWORD>(BoardNotice::Disc))
                values.push_back(posted.value);
        slot->ClearRecord();
        return values;
    }
    static DWORD Notice(BoardDiscValue value) { return static_cast<DWORD>(value); }
    void PowerOn()
    {
        Write({0xE1, 0x04, 0x08, 0x18, 0x01, 0x21});
        ReadAll();
    }
    // The clock moved on, and the deck's timed work due by then done (also
    // a step the scheduler's own thread was running).
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }
    DWORD DiscWord() const { return slot->Word(ConnectionWord::Disc); }

    platform::ManualClock clock;
    TempFolder folder{"dvd-deck"};
    const std::string disc = folder.Path() + "/Road Movies";
    const std::string state = folder.Path() + "/board/dvd.state";
    std::shared_ptr<sim::CConnectionStatus> slot = sim::CConnectionStatus::Install();
    std::shared_ptr<CDvdDeck> deck;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

} // namespace

TEST_F(DvdDeckTest, TakesOnlyWholeFramesAndAnswersOneFramePerRead)
{
    // Switched off, a query of anything but its power goes unanswered.
    Write({0xE1, 0x04, 0x0C, 0x19, 0x00, 0x25});
    EXPECT_TRUE(ReadAll().empty());
    // A wrong SUM, a wrong LEN: recorded and dropped.
    Write({0xE1, 0x04, 0x08, 0x18, 0x01, 0x22});
    Write({0xE1, 0x05, 0x08, 0x18, 0x01, 0x21});
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_FALSE(deck->IsOn());
    const std::vector<CDvdDeck::Received> frames = deck->Frames();
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ(sim::DvdFrameCheck::Ok, frames[0].check);
    EXPECT_EQ(sim::DvdFrameCheck::Sum, frames[1].check);
    EXPECT_EQ(sim::DvdFrameCheck::Len, frames[2].check);

    // Power on, then its query: two answers, one per read, then nothing.
    Write({0xE1, 0x04, 0x08, 0x18, 0x01, 0x21});
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    EXPECT_EQ((std::vector<Bytes>{{0xE0, 0x04, 0x08, 0x18, 0x01, 0x21}, {0xE0, 0x04, 0x0C, 0x18, 0x01, 0x25}}),
              ReadAll());
    // A buffer too small for the frame leaves it waiting.
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    BYTE small[4] = {};
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(handle, small, sizeof(small), &read, nullptr));
    EXPECT_EQ(1u, deck->Waiting());
}

TEST_F(DvdDeckTest, KeepsEchoesAndAnswersItsSettings)
{
    PowerOn();
    const struct {
        Bytes written;
        Bytes answered;
    } cases[] = {
        // The mode comes up normal.
        {{0xE1, 0x04, 0x0C, 0xE1, 0x01, 0xEE}, {0xE0, 0x05, 0x0C, 0xE1, 0x01, 0x02, 0xF0}},
        // A value per selector: echoed, then answered.
        {{0xE1, 0x05, 0x09, 0xC2, 0x10, 0x17, 0xF2}, {0xE0, 0x05, 0x09, 0xC2, 0x10, 0x17, 0xF2}},
        {{0xE1, 0x04, 0x0C, 0xC2, 0x10, 0xDE}, {0xE0, 0x05, 0x0C, 0xC2, 0x10, 0x17, 0xF5}},
        // One value; never set, it is 0.
        {{0xE1, 0x03, 0x0C, 0xE0, 0xEC}, {0xE0, 0x04, 0x0C, 0xE0, 0x00, 0xEC}},
        {{0xE1, 0x04, 0x09, 0xE0, 0x03, 0xEC}, {0xE0, 0x04, 0x09, 0xE0, 0x03, 0xEC}},
        {{0xE1, 0x03, 0x0C, 0xE0, 0xEC}, {0xE0, 0x04, 0x0C, 0xE0, 0x03, 0xEF}},
        // The control commands' values: kept and echoed; the highlight
        // mode asked.
        {{0xE1, 0x04, 0x08, 0x31, 0x01, 0x3A}, {0xE0, 0x04, 0x08, 0x31, 0x01, 0x3A}},
        {{0xE1, 0x04, 0x08, 0x40, 0x02, 0x4A}, {0xE0, 0x04, 0x08, 0x40, 0x02, 0x4A}},
        {{0xE1, 0x03, 0x0C, 0x31, 0x3D}, {0xE0, 0x04, 0x0C, 0x31, 0x01, 0x3E}},
        // The loader and the disc code of an empty slot.
        {{0xE1, 0x04, 0x0C, 0x19, 0x00, 0x25}, {0xE0, 0x05, 0x0C, 0x19, 0x00, 0x00, 0x25}},
        {{0xE1, 0x03, 0x0C, 0x01, 0x0D}, {0xE0, 0x04, 0x0C, 0x01, 0x00, 0x0D}},
    };
    for (const auto& c : cases) {
        Write(c.written);
        EXPECT_EQ(std::vector<Bytes>{c.answered}, ReadAll());
    }
    EXPECT_EQ(0x17, deck->Setting(0xC2, 0x10));
    EXPECT_EQ(3, deck->Setting(0xE0));
    EXPECT_EQ(2, deck->Setting(0x40));

    // A deck reset: off, nothing waiting, its settings its own again.
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    BYTE reset = static_cast<BYTE>(DvdMicomUpgradeControl::DeckReset);
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::MicomUpgradeControl), &reset, 1, nullptr, 0,
                                nullptr, nullptr));
    EXPECT_FALSE(deck->IsOn());
    EXPECT_EQ(0u, deck->Waiting());
    EXPECT_EQ(-1, deck->Setting(0xE0));
    EXPECT_EQ(1, deck->Resets());
}

TEST_F(DvdDeckTest, TheSlotLoadsAndEjectsOnTheBoardsClockAndTheConnectionStatusFollows)
{
    using enum BoardDiscValue;
    PowerOn();
    std::string error;
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    EXPECT_FALSE(deck->Insert(disc, &error)); // the slot holds one disc
    EXPECT_EQ(DvdLoaderStatus::Inserting, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(Inserted), Notice(Operation)}), SlotNotices());
    EXPECT_EQ(1u, DiscWord());
    Pass(CDvdDeck::kLoadMs - 1);
    EXPECT_EQ(DvdLoaderStatus::Inserting, deck->Loader());
    Pass(1);
    EXPECT_EQ(DvdLoaderStatus::Loaded, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(OperationEnd)}), SlotNotices());
    // Each move of the loader was reported; a data disc answers code 8.
    Write({0xE1, 0x03, 0x0C, 0x01, 0x0D});
    EXPECT_EQ((std::vector<Bytes>{{0xE0, 0x05, 0x0C, 0x19, 0x00, 0x03, 0x28},
                                  {0xE0, 0x05, 0x0C, 0x19, 0x00, 0x04, 0x29},
                                  {0xE0, 0x04, 0x0C, 0x01, 0x08, 0x15}}),
              ReadAll());

    // Eject: the disc comes out and sticks out of the slot.
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(DvdLoaderStatus::Ejecting, deck->Loader());
    Pass(CDvdDeck::kEjectMs);
    EXPECT_EQ(DvdLoaderStatus::Ejected, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(Opening), Notice(Opened)}), SlotNotices());
    EXPECT_EQ(1u, DiscWord());
    // Drawn in again by the load command.
    Write({0xE1, 0x04, 0x08, 0x19, 0x01, 0x22});
    Pass(CDvdDeck::kLoadMs);
    EXPECT_EQ(DvdLoaderStatus::Loaded, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(Reload), Notice(Operation), Notice(OperationEnd)}), SlotNotices());
    // Out again, and taken.
    EXPECT_FALSE(deck->Remove(&error)); // it is in
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    Pass(CDvdDeck::kEjectMs);
    ASSERT_TRUE(deck->Remove(&error)) << error;
    EXPECT_EQ(DvdLoaderStatus::NoDisc, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(Opening), Notice(Opened), Notice(Removed)}), SlotNotices());
    EXPECT_EQ(0u, DiscWord());
    EXPECT_EQ("", deck->Disc());
}

TEST_F(DvdDeckTest, ADiscLeftStickingOutOfTheSlotIsDrawnInAgainAfterTenSeconds)
{
    using enum BoardDiscValue;
    PowerOn();
    std::string error;
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    Pass(CDvdDeck::kLoadMs);
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    Pass(CDvdDeck::kEjectMs);
    SlotNotices();
    ReadAll();
    Pass(CDvdDeck::kTakeBackMs - 1);
    EXPECT_EQ(DvdLoaderStatus::Ejected, deck->Loader());
    Pass(1);
    EXPECT_EQ(DvdLoaderStatus::Inserting, deck->Loader());
    EXPECT_EQ((std::vector<DWORD>{Notice(Reload), Notice(Operation)}), SlotNotices());
    Pass(CDvdDeck::kLoadMs);
    EXPECT_EQ(DvdLoaderStatus::Loaded, deck->Loader());
    EXPECT_EQ(
        (std::vector<Bytes>{{0xE0, 0x05, 0x0C, 0x19, 0x00, 0x03, 0x28}, {0xE0, 0x05, 0x0C, 0x19, 0x00, 0x04, 0x29}}),
        ReadAll());
    // Taken out in time, it is not drawn in.
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    Pass(CDvdDeck::kEjectMs);
    ASSERT_TRUE(deck->Remove(&error)) << error;
    Pass(CDvdDeck::kTakeBackMs + CDvdDeck::kLoadMs);
    EXPECT_EQ(DvdLoaderStatus::NoDisc, deck->Loader());
}

// At a pace the slot's moves take their share of the time: the load, the
// eject and the take-back of the disc left sticking out, each a
// millisecond short of it still under way.
TEST_F(DvdDeckTest, AtAPaceTheSlotsMovesTakeTheirShareOfTheTime)
{
    constexpr std::uint64_t kPace = 25;
    const auto share = [](std::uint64_t ms) { return ms * kPace / 100; };
    PowerOn();
    deck->SetPace(kPace);
    std::string error;
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    const auto moves = [&](std::uint64_t ms, DvdLoaderStatus before, DvdLoaderStatus after) {
        Pass(ms - 1);
        EXPECT_EQ(before, deck->Loader());
        Pass(1);
        EXPECT_EQ(after, deck->Loader());
    };
    moves(share(CDvdDeck::kLoadMs), DvdLoaderStatus::Inserting, DvdLoaderStatus::Loaded);
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    moves(share(CDvdDeck::kEjectMs), DvdLoaderStatus::Ejecting, DvdLoaderStatus::Ejected);
    moves(share(CDvdDeck::kTakeBackMs), DvdLoaderStatus::Ejected, DvdLoaderStatus::Inserting);
    moves(share(CDvdDeck::kLoadMs), DvdLoaderStatus::Inserting, DvdLoaderStatus::Loaded);
}

TEST_F(DvdDeckTest, TheDiscStaysInAcrossARestart)
{
    std::string error;
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    Pass(CDvdDeck::kLoadMs);
    Close();
    slot->ClearRecord();
    Install();
    EXPECT_EQ(DvdLoaderStatus::Loaded, deck->Loader());
    EXPECT_EQ(disc, deck->Disc());
    EXPECT_EQ(1u, DiscWord());

    // Ejected, it still sticks out after the restart.
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    Pass(CDvdDeck::kEjectMs);
    Close();
    Install();
    EXPECT_EQ(DvdLoaderStatus::Ejected, deck->Loader());
    ASSERT_TRUE(deck->Remove(&error)) << error;
    Close();
    Install();
    EXPECT_EQ(DvdLoaderStatus::NoDisc, deck->Loader());

    // A disc whose folder went is no disc.
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    Close();
    std::filesystem::remove_all(disc);
    Install();
    EXPECT_EQ(DvdLoaderStatus::NoDisc, deck->Loader());
}

// Its languages (0xC2 selectors 0, 1, 2 and 16) stay in its memory across
// a restart and a deck reset; switched off, it hears and answers them
// while its line is up, and nothing else.
TEST_F(DvdDeckTest, ItsLanguagesStayInItsMemoryAndAnswerWhileItsLineIsUp)
{
    const auto line = [&](BYTE on) {
        EXPECT_TRUE(
            DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::DeckLine), &on, 1, nullptr, 0, nullptr, nullptr));
    };
    // Off and without its line: unheard.
    Write({0xE1, 0x05, 0x09, 0xC2, 0x01, 0x01, 0xCD});
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_EQ(-1, deck->Setting(0xC2, 0x01));
    line(1);
    const struct {
        Bytes written;
        Bytes answered; // empty: none
    } cases[] = {
        {{0xE1, 0x05, 0x09, 0xC2, 0x01, 0x01, 0xCD}, {0xE0, 0x05, 0x09, 0xC2, 0x01, 0x01, 0xCD}},
        {{0xE1, 0x05, 0x09, 0xC2, 0x00, 0x17, 0xE2}, {0xE0, 0x05, 0x09, 0xC2, 0x00, 0x17, 0xE2}},
        {{0xE1, 0x04, 0x0C, 0xC2, 0x01, 0xCF}, {0xE0, 0x05, 0x0C, 0xC2, 0x01, 0x01, 0xD0}},
        {{0xE1, 0x04, 0x0C, 0xC2, 0x02, 0xD0}, {0xE0, 0x05, 0x0C, 0xC2, 0x02, 0x00, 0xD0}}, // never set: 0
        // Not a language: still unheard while off.
        {{0xE1, 0x04, 0x09, 0xE0, 0x03, 0xEC}, {}},
        {{0xE1, 0x04, 0x0C, 0x19, 0x00, 0x25}, {}},
    };
    for (const auto& c : cases) {
        Write(c.written);
        EXPECT_EQ(c.answered.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.answered}, ReadAll());
    }
    EXPECT_EQ("language 0 23\nlanguage 1 1\n", [&] {
        std::ifstream in(state);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }());
    // A restart: the languages are there again, the line down.
    Close();
    Install();
    EXPECT_EQ(1, deck->Setting(0xC2, 0x01));
    EXPECT_EQ(0x17, deck->Setting(0xC2, 0x00));
    EXPECT_FALSE(deck->DeckLine());
    // A deck reset leaves them too.
    BYTE reset = static_cast<BYTE>(DvdMicomUpgradeControl::DeckReset);
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::MicomUpgradeControl), &reset, 1, nullptr, 0,
                                nullptr, nullptr));
    EXPECT_EQ(1, deck->Setting(0xC2, 0x01));
    sim::CConsoleRegistry console;
    const auto entries = deck->AddConsole(console);
    EXPECT_EQ("OK tray closed, loader empty, disc none, power off, mode 2, settings none, audio language 23, "
              "subtitle language 1, menu language none, start-up language none, line off",
              console.Run({"disc"}));
}

TEST_F(DvdDeckTest, TheConsoleTellsAndDrivesTheDeck)
{
    sim::CConsoleRegistry console;
    const auto entries = deck->AddConsole(console);
    EXPECT_EQ("OK tray closed, loader empty, disc none, power off, mode 2, settings none, audio language none, "
              "subtitle language none, menu language none, start-up language none, line off",
              console.Run({"disc"}));
    EXPECT_EQ("OK", console.Run({"disc", "insert", disc}));
    EXPECT_EQ(0u, console.Run({"disc", "insert", folder.Path() + "/none"}).rfind("ERR no such folder", 0));
    Pass(CDvdDeck::kLoadMs);
    PowerOn();
    Write({0xE1, 0x04, 0x09, 0x90, 0x08, 0xA1});
    EXPECT_EQ(1u, ReadAll().size()); // its echo
    EXPECT_NE(std::string::npos,
              console.Status().find("disc tray closed, loader loaded, disc " + disc
                                    + " (data), power on, mode 2, settings 90=8 E1/1=2, audio language none, "
                                      "subtitle language none, menu language none, start-up language none, "
                                      "line off\n"));
    EXPECT_EQ(0u, console.Run({"disc", "remove"}).rfind("ERR no disc sticks out", 0));
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"disc", "fault", "late"},
                                               {"disc", "fault", "drop", "0x100"},
                                               {"disc", "fault", "sum", "1"},
                                               {"disc", "fault", "loud"},
                                               {"disc", "spin"}})
        EXPECT_EQ(0u, console.Run(words).rfind("ERR usage: disc", 0)) << words.back();
    EXPECT_EQ("OK", console.Run({"disc", "fault", "drop", "0x18"}));
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    EXPECT_EQ(1u, ReadAll().size()); // one answer left out
    EXPECT_EQ("OK", console.Run({"disc", "fault", "silent"}));
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    EXPECT_TRUE(ReadAll().empty());
    EXPECT_EQ("OK", console.Run({"disc", "fault", "none"}));
    Write({0xE1, 0x03, 0x0C, 0x18, 0x24});
    EXPECT_EQ(1u, ReadAll().size());
}

TEST(DvdDiscText, ReadsTheKindTheRegionAndSoundTitles)
{
    const sim::DvdDiscText disc = sim::ParseDvdDiscText("kind dvd\n"
                                                        "region other\r\n"
                                                        "title 2 second.mp4\n"
                                                        "title 1 first.mp4 chapters 0:00 4:30 12:05\n"
                                                        // passed over: a number taken, out of range, a path,
                                                        // chapters not rising or not from the start
                                                        "title 1 again.mp4\n"
                                                        "title 100 far.mp4\n"
                                                        "title 3 ../out.mp4\n"
                                                        "title 4 four.mp4 chapters 0:00 2:00 1:00\n"
                                                        "title 5 five.mp4 chapters 1:00\n"
                                                        "title 6 six.mp4 chapters 0:00 1:60\n"
                                                        "speed fast\n");
    EXPECT_EQ(sim::DvdDiscKind::Dvd, disc.kind);
    EXPECT_TRUE(disc.otherRegion);
    ASSERT_EQ(2u, disc.titles.size());
    EXPECT_EQ(1, disc.titles[0].number);
    EXPECT_EQ("first.mp4", disc.titles[0].file);
    EXPECT_EQ((std::vector<int>{0, 270, 725}), disc.titles[0].chapters);
    EXPECT_EQ("second.mp4", disc.titles[1].file);
    EXPECT_EQ(std::vector<int>{0}, disc.titles[1].chapters);
    EXPECT_EQ(sim::DvdDiscKind::Data, sim::ParseDvdDiscText("kind bluray\n").kind);
}

TEST_F(DvdDeckTest, TheDiscsKindGivesItsCodeAndAnUpgradeDiscReportsItsWork)
{
    const struct {
        const char* text; // nullptr: no disc.txt
        BYTE code;
        const char* described;
    } cases[] = {
        {nullptr, 8, "data"},
        {"kind dvd\ntitle 1 a.mp4\n", 2, "dvd, 1 title"},
        {"kind vcd\n", 4, "vcd, 2 tracks"},
        {"kind cd\n", 5, "cd, 3 tracks"},
        {"kind unreadable\n", 12, "unreadable"},
        {"kind upgrade\n", 11, "upgrade"},
    };
    PowerOn();
    // Tracks are the folder's files of their kind, in name order.
    for (const char* name : {"02 b.wav", "01 a.MP3", "03 c.flac", "clip2.mpg", "clip1.dat", "notes.txt"})
        std::ofstream(disc + "/" + name) << "x";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.described);
        std::filesystem::remove(disc + "/disc.txt");
        if (c.text)
            std::ofstream(disc + "/disc.txt") << c.text;
        std::string error;
        ASSERT_TRUE(deck->Insert(disc, &error)) << error;
        Pass(CDvdDeck::kLoadMs);
        ReadAll();
        Write({0xE1, 0x03, 0x0C, 0x01, 0x0D});
        const std::vector<Bytes> frames = ReadAll();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(c.code, frames[0][4]);
        EXPECT_NE(std::string::npos, deck->Describe().find(disc + " (" + c.described + ")"));
        if (std::string(c.described) == "upgrade") {
            // Play status 16: its work begins, and later ends.
            ASSERT_EQ(2u, frames.size());
            EXPECT_EQ((Bytes{0xE0, 0x05, 0x0C, 0x20, 0x10, 0x01, 0x3D}), frames[1]);
            Pass(CDvdDeck::kUpgradeMs);
            EXPECT_EQ(std::vector<Bytes>{(Bytes{0xE0, 0x05, 0x0C, 0x20, 0x10, 0x02, 0x3E})}, ReadAll());
        } else {
            EXPECT_EQ(1u, frames.size());
        }
        EXPECT_TRUE(
            DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
        Pass(CDvdDeck::kEjectMs);
        ASSERT_TRUE(deck->Remove(&error)) << error;
    }
}

namespace {

// A disc's play commands and the deck's reports, its tracks short sound
// files written here.
class DvdDeckPlayTest : public DvdDeckTest {
protected:
    // Tracks 1.wav ... (or a video CD's 1.mpg ...), tenths of a second
    // long each.
    void WriteTracks(int count, int tenths = 30, bool video = false)
    {
        for (int i = 1; i <= count; ++i) {
            platform::media::MediaWriteSpec spec;
            spec.container = video ? "mpeg" : "wav";
            spec.audioCodec = video ? "mp2" : "pcm_s16le";
            spec.frames = tenths;
            const std::string name = std::to_string(i) + (video ? ".mpg" : ".wav");
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(disc + "/" + name, spec, &error)) << error;
        }
    }
    // A file below the disc's folder, tenths of a second long.
    void WriteFile(const std::string& path, const char* container, const char* codec, int tenths)
    {
        platform::media::MediaWriteSpec spec;
        spec.container = container;
        spec.audioCodec = codec;
        spec.frames = tenths;
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(disc + "/" + path, spec, &error)) << error;
    }
    void Load(const std::string& text)
    {
        std::ofstream(disc + "/disc.txt") << text;
        PowerOn();
        std::string error;
        ASSERT_TRUE(deck->Insert(disc, &error)) << error;
        Pass(CDvdDeck::kLoadMs);
    }
    // The deck's frames since the last look: command and parameters.
    std::vector<Bytes> Reports()
    {
        std::vector<Bytes> reports;
        for (const Bytes& frame : ReadAll())
            if (frame.size() >= 5)
                reports.emplace_back(frame.begin() + 3, frame.end() - 1);
        return reports;
    }
    void Control(const Bytes& body, BYTE group = 0x08)
    {
        Bytes frame{0xE1, static_cast<BYTE>(body.size() + 2), group};
        frame.insert(frame.end(), body.begin(), body.end());
        BYTE sum = 0;
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum = static_cast<BYTE>(sum + frame[i]);
        frame.push_back(sum);
        Write(frame);
    }
    // The disc sent out and taken from the slot.
    void TakeOut()
    {
        ASSERT_TRUE(
            DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
        Pass(CDvdDeck::kEjectMs);
        std::string error;
        ASSERT_TRUE(deck->Remove(&error)) << error;
        ReadAll();
    }
    static bool Has(const std::vector<Bytes>& reports, const Bytes& report)
    {
        return std::find(reports.begin(), reports.end(), report) != reports.end();
    }
};

} // namespace

TEST_F(DvdDeckPlayTest, ACdPlaysAsItLoadsAndReportsEverySecond)
{
    WriteTracks(2);
    Load("kind cd\n");
    std::vector<Bytes> reports = Reports();
    EXPECT_TRUE(Has(reports, {0x20, 0, 0})); // playing
    Pass(1000);
    EXPECT_EQ((std::vector<Bytes>{{0x21, 1, 1, 0, 0, 1}}), Reports());
    Pass(1000);
    EXPECT_EQ((std::vector<Bytes>{{0x21, 1, 1, 0, 0, 2}}), Reports());

    Control({0x21}); // pause
    EXPECT_TRUE(Has(Reports(), {0x20, 0, 1}));
    Pass(3000);
    EXPECT_TRUE(Reports().empty()); // paused: no time
    Control({0x20, 1});
    Control({0x24}); // next
    reports = Reports();
    EXPECT_TRUE(Has(reports, {0x20, 0, 0}));
    EXPECT_TRUE(Has(reports, {0x21, 1, 2, 0, 0, 0}));
    Control({0x20, 2, 0, 5}); // no track 5
    EXPECT_EQ((std::vector<Bytes>{{0x10, 4}}), Reports());
    Control({0x23, 1, 2}); // search forward at twice the speed
    EXPECT_TRUE(Has(Reports(), {0x20, 1, 2}));
    Pass(2000); // the last track's end: normal speed, stopped
    reports = Reports();
    EXPECT_TRUE(Has(reports, {0x20, 0, 2}));
    EXPECT_NE(std::string::npos, deck->Describe().find("track 2, 0:00:03, stopped")) << deck->Describe();
}

TEST_F(DvdDeckPlayTest, ItAnswersItsCountsTimesAndPlayStatus)
{
    WriteTracks(3);
    Load("kind cd\n");
    Reports();
    Write({0xE1, 0x04, 0x0C, 0x23, 0x00, 0x2F});
    Write({0xE1, 0x04, 0x0C, 0x22, 0x03, 0x31});
    Write({0xE1, 0x03, 0x0C, 0x20, 0x2C});
    EXPECT_EQ((std::vector<Bytes>{{0x23, 0, 0, 3}, {0x22, 3, 0, 0, 3}, {0x20, 0, 0}}), Reports());
    // Searching, the play status is the search's direction and speed.
    Control({0x23, 1, 2});
    Reports();
    Write({0xE1, 0x03, 0x0C, 0x20, 0x2C});
    EXPECT_EQ((std::vector<Bytes>{{0x20, 1, 2}}), Reports());
}

// A deck that stands (paused, or stopped at the disc's end) sends no time
// of its own: asked for its play status it tells where it stands with it.
TEST_F(DvdDeckPlayTest, AStandingDeckTellsWhereItStandsWithItsPlayStatus)
{
    WriteTracks(2);
    Load("kind cd\n");
    Pass(1000);
    Control({0x21}); // pause
    Reports();
    Write({0xE1, 0x03, 0x0C, 0x20, 0x2C});
    EXPECT_EQ((std::vector<Bytes>{{0x20, 0, 1}, {0x21, 1, 1, 0, 0, 1}}), Reports());
    // Playing, it tells its time every second: not with its status.
    Control({0x20, 1});
    Reports();
    Write({0xE1, 0x03, 0x0C, 0x20, 0x2C});
    EXPECT_EQ((std::vector<Bytes>{{0x20, 0, 0}}), Reports());
}

TEST_F(DvdDeckPlayTest, ADiscOfAnotherRegionOrOneThatCannotStartSaysSo)
{
    WriteTracks(1);
    const struct {
        const char* text;
        bool noStart;
        BYTE event;
    } cases[] = {
        {"kind dvd\nregion other\ntitle 1 1.wav\n", false, 21},
        {"kind cd\n", true, 23},
    };
    const auto told = [](const std::vector<Bytes>& reports, BYTE event) {
        return std::count(reports.begin(), reports.end(), Bytes{0x11, event});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.noStart)
            deck->Misbehave(sim::DvdDeckFault::NoStart);
        Load(c.text);
        EXPECT_EQ((std::vector<Bytes>{{0x19, 0, 3}, {0x19, 0, 4}, {0x11, c.event}}), Reports());
        Write({0xE1, 0x03, 0x0C, 0x20, 0x2C});
        EXPECT_EQ((std::vector<Bytes>{{0x20, 0, 2}}), Reports()); // stopped
        TakeOut();

        // Loaded while the deck is off, the disc is told once the deck is
        // switched on (a unit that switches its deck on late still hears).
        std::ofstream(disc + "/disc.txt") << c.text;
        Write({0xE1, 0x04, 0x08, 0x18, 0x00, 0x20}); // power off
        std::string error;
        ASSERT_TRUE(deck->Insert(disc, &error)) << error;
        Pass(CDvdDeck::kLoadMs);
        EXPECT_EQ(0, told(Reports(), c.event));
        Write({0xE1, 0x04, 0x08, 0x18, 0x01, 0x21}); // power on
        EXPECT_EQ(1, told(Reports(), c.event));
        Write({0xE1, 0x04, 0x08, 0x18, 0x00, 0x20});
        Write({0xE1, 0x04, 0x08, 0x18, 0x01, 0x21}); // told once
        EXPECT_EQ(0, told(Reports(), c.event));
        TakeOut();
    }
}

TEST_F(DvdDeckPlayTest, TheVideoOutputCarriesWhatPlaysAtItsPosition)
{
    using Kind = CDvdDeck::Output::Kind;
    WriteTracks(2);
    const struct {
        const char* text;
        Kind kind;
        const char* name;
    } cases[] = {
        {"kind dvd\ntitle 2 1.wav\n", Kind::Video, "title 2 file 1.wav"},
        {"kind cd\n", Kind::Sound, "track 1 file 1.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        Pass(1000);
        CDvdDeck::Output output = deck->VideoOutput();
        EXPECT_EQ(output.kind, c.kind) << deck->Describe();
        EXPECT_EQ(output.name, c.name);
        EXPECT_EQ(output.file, disc + "/1.wav");
        EXPECT_EQ(output.positionMs, 1000);
        EXPECT_NE(deck->Describe().find(std::string(", output ") + c.name), std::string::npos) << deck->Describe();

        // Paused it stands; searching it moves at the search's speed.
        Control({0x21});
        Pass(500);
        output = deck->VideoOutput();
        EXPECT_EQ(output.state, sim::DvdPlayState::Paused);
        EXPECT_EQ(output.positionMs, 1000);
        Control({0x23, 1, 2});
        Pass(200);
        output = deck->VideoOutput();
        EXPECT_EQ(output.speed, 2);
        EXPECT_EQ(output.positionMs, 1400);

        // Stopped, or off, it carries nothing.
        Control({0x22});
        EXPECT_EQ(deck->VideoOutput(), CDvdDeck::Output{});
        EXPECT_NE(deck->Describe().find(", output nothing"), std::string::npos) << deck->Describe();
        Control({0x20, 1});
        EXPECT_EQ(deck->VideoOutput().kind, c.kind);
        Write({0xE1, 0x04, 0x08, 0x18, 0x00, 0x20}); // power off
        EXPECT_EQ(deck->VideoOutput(), CDvdDeck::Output{});
        EXPECT_TRUE(
            DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
        Pass(CDvdDeck::kEjectMs);
        std::string error;
        ASSERT_TRUE(deck->Remove(&error)) << error;
        ReadAll();
    }
}

// Switched off, the deck plays nothing: switched on again it plays on from
// where it stood.
TEST_F(DvdDeckPlayTest, SwitchedOffItStandsAndPlaysOnOnceOn)
{
    WriteTracks(1, 100);
    Load("kind dvd\ntitle 1 1.wav\n");
    Pass(2000);
    Write({0xE1, 0x04, 0x08, 0x18, 0x00, 0x20}); // power off
    Pass(30000);
    PowerOn();
    EXPECT_NE(deck->Describe().find("title 1, chapter 1, 0:00:02, playing"), std::string::npos) << deck->Describe();
    Pass(1000);
    EXPECT_NE(deck->Describe().find("title 1, chapter 1, 0:00:03, playing"), std::string::npos) << deck->Describe();
}

// Its resume point stays in its memory across a restart: the disc stands
// where it stood, and plays on from there once the deck is on; a disc that
// went out of the slot starts at its start again.
TEST_F(DvdDeckPlayTest, ItsDiscStandsWhereItStoodAcrossARestart)
{
    WriteTracks(2, 300);
    struct Case {
        const char* text;
        Bytes jump; // to the second title or track
        const char* before;
        const char* after;
        const char* start; // the disc's start
    };
    const Case cases[] = {
        {"kind dvd\ntitle 1 1.wav\ntitle 2 2.wav\n",
         {0x20, 2, 2, 1},
         "title 2, chapter 1, 0:00:07",
         "title 2, chapter 1, 0:00:08, playing",
         "title 1, chapter 1, 0:00:0"},
        {"kind cd\n", {0x20, 2, 0, 2}, "track 2, 0:00:07", "track 2, 0:00:08, playing", "track 1, 0:00:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        Control(c.jump);
        Pass(7000);
        Close();
        Install();
        EXPECT_NE(deck->Describe().find(c.before), std::string::npos) << deck->Describe();
        Pass(5000); // switched off, it stands
        EXPECT_NE(deck->Describe().find(c.before), std::string::npos) << deck->Describe();
        PowerOn();
        Pass(1000);
        EXPECT_NE(deck->Describe().find(c.after), std::string::npos) << deck->Describe();

        EXPECT_TRUE(
            DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
        Pass(CDvdDeck::kEjectMs);
        Close();
        Install();
        PowerOn();
        Control({0x19, 1}); // drawn in again
        Pass(CDvdDeck::kLoadMs + 1000);
        EXPECT_EQ(std::string::npos, deck->Describe().find(c.after)) << deck->Describe();
        EXPECT_NE(deck->Describe().find(c.start), std::string::npos) << deck->Describe();
        Control({0x18, 0}); // power off
        TakeOut();
    }
}

// A disc that played through keeps no resume point at its end: across a
// restart it starts again at its start once the deck is on, as a disc put
// in does, and says where it plays.
TEST_F(DvdDeckPlayTest, ADiscThatPlayedThroughStartsAtItsStartAcrossARestart)
{
    WriteTracks(2);
    Load("kind cd\n");
    Control({0x20, 2, 0, 2}); // the last track
    Pass(4000);
    ASSERT_NE(deck->Describe().find("track 2, 0:00:03, stopped"), std::string::npos) << deck->Describe();
    Close();
    Install();
    EXPECT_NE(deck->Describe().find("track 1, 0:00:00"), std::string::npos) << deck->Describe();
    PowerOn();
    Pass(1000);
    EXPECT_NE(deck->Describe().find("track 1, 0:00:01, playing"), std::string::npos) << deck->Describe();
    EXPECT_TRUE(Has(Reports(), {0x21, 1, 1, 0, 0, 1}));
}

TEST_F(DvdDeckPlayTest, ADataDiscAnswersItsWalkItsEntriesAndWhatPlays)
{
    std::filesystem::create_directories(disc + "/A");
    WriteFile("A/x.wav", "wav", "pcm_s16le", 30);         // 3 s
    std::ofstream(disc + "/\xF0\x9F\x98\x80.mp3") << "x"; // not in code page 949
    std::ofstream(disc + "/notes.txt") << "x";            // not a file the deck plays
    std::filesystem::create_symlink("A", disc + "/B");    // links are none of the disc's
    std::filesystem::create_symlink("A/x.wav", disc + "/y.wav");
    Load("kind data\n");
    Reports();
    const auto query = [&](const Bytes& body) {
        Bytes frame{0xE1, static_cast<BYTE>(body.size() + 2), 0x0C};
        frame.insert(frame.end(), body.begin(), body.end());
        BYTE sum = 0;
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum = static_cast<BYTE>(sum + frame[i]);
        frame.push_back(sum);
        Write(frame);
        return Reports();
    };
    const struct {
        Bytes asked;
        std::vector<Bytes> answer;
    } cases[] = {
        {{0x23, 0}, {{0x23, 0, 0, 2}}},                        // the folders
        {{0x50, 0, 0, 1, 1}, {{0x50, 0, 0, 1, 1, 0, 0}}},      // A's parent
        {{0x50, 0, 0, 1, 2}, {{0x50, 0, 0, 1, 2, 0, 2}}},      // its parent entry and x.wav
        {{0x50, 0, 0, 1, 5}, {{0x50, 0, 0, 1, 5, 0, 'A', 0}}}, // its name
        {{0x50, 0, 0, 0, 2}, {{0x50, 0, 0, 0, 2, 0, 2}}},      // the root: A and the song
        {{0x51, 0, 0, 0, 1, 0}, {{0x51, 0, 0, 0, 1, 0, 1}}},   // the root's entry 1 is a file
        {{0x51, 0, 0, 0, 0, 0}, {{0x51, 0, 0, 0, 0, 0, 0}}},   // its entry 0 a folder
        {{0x51, 0, 0, 0, 1, 1},
         {{0x51, 0, 0, 0, 1, 1, 1, 0xD8, 0x3D, 0xDE, 0x00, 0, '.', 0, 'm', 0, 'p', 0, '3', 0, 0}}},
        {{0x59, 2}, {{0x59, 2, 1}}},    // audio files only
        {{0x59, 1}, {{0x59, 1, 0, 0}}}, // it plays in the root
        {{0x59, 0}, {{0x59, 0, 0, 1}}}, // its entry 1
        {{0x5A, 17}, {{0x5A, 17, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.asked[0]));
        EXPECT_EQ(c.answer, query(c.asked));
    }

    // Into A, and its file by its entry number (after the parent entry).
    Control({0x50, 0, 0, 1});
    EXPECT_EQ((std::vector<Bytes>{{0x50, 0, 0, 1, 2, 0, 2}}), Reports());
    Control({0x20, 2, 0, 1});
    EXPECT_TRUE(Has(Reports(), {0x21, 0, 1, 0, 0, 0}));
    EXPECT_NE(std::string::npos, deck->Describe().find("file A/x.wav")) << deck->Describe();
    Control({0x20, 2, 0, 2}); // no entry 2 in A
    EXPECT_EQ((std::vector<Bytes>{{0x10, 4}}), Reports());
}

// A data disc's file goes out as the deck's output by its kind: a song as
// sound, a movie as its picture, a photo as a still that stands ten
// seconds; the next key after the folder's last file plays its first again.
TEST_F(DvdDeckPlayTest, ADataDiscsFilesGoOutByTheirKindAndTheNextKeyGoesRoundItsFolder)
{
    using Kind = CDvdDeck::Output::Kind;
    std::filesystem::create_directories(disc + "/A");
    WriteFile("A/1.wav", "wav", "pcm_s16le", 600); // 60 s each
    WriteFile("A/2.mpg", "mpeg", "mp2", 600);
    std::ofstream(disc + "/A/3.jpg") << "x";
    Load("kind data\n");
    const struct {
        Kind kind;
        const char* name;
        std::string file;  // the host's path of a song or movie
        std::string still; // of a photo
    } steps[] = {
        {Kind::Sound, "file A/1.wav", disc + "/A/1.wav", ""},
        {Kind::Video, "file A/2.mpg", disc + "/A/2.mpg", ""},
        {Kind::Still, "photo A/3.jpg", "", disc + "/A/3.jpg"},
        {Kind::Sound, "file A/1.wav", disc + "/A/1.wav", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const CDvdDeck::Output output = deck->VideoOutput();
        EXPECT_EQ(output.kind, step.kind) << deck->Describe();
        EXPECT_EQ(output.name, step.name);
        EXPECT_EQ(output.file, step.file);
        EXPECT_EQ(output.menu, step.still);
        Control({0x24}); // next
    }

    // The photo stands ten seconds, then the folder's first file comes.
    Control({0x24});
    ASSERT_EQ(deck->VideoOutput().kind, Kind::Still) << deck->Describe();
    Pass(9000);
    EXPECT_EQ(deck->VideoOutput().kind, Kind::Still) << deck->Describe();
    Pass(2000);
    EXPECT_EQ(deck->VideoOutput().name, "file A/1.wav") << deck->Describe();
}

namespace {

// The track of the last play time among the reports (0: none).
int LastTrack(const std::vector<Bytes>& reports)
{
    int track = 0;
    for (const Bytes& report : reports)
        if (report.size() == 6 && report[0] == 0x21)
            track = report[2];
    return track;
}

} // namespace

TEST_F(DvdDeckPlayTest, AVideoCdsNumberKeysAndPlaybackControlPlayItsTracks)
{
    WriteTracks(3, 150, true);
    Load("kind vcd\n");
    Reports();
    const struct {
        Bytes body;
        BYTE group;
        int track;    // 0: none played
        Bytes report; // one the deck also sends (empty: none)
    } steps[] = {
        {{0x02}, 0x08, 2, {}},
        {{0x00}, 0x08, 0, {}},        // 0 could grow into a track: it waits
        {{0x03}, 0x08, 3, {}},        // 03
        {{0x04}, 0x08, 0, {0x10, 4}}, // no track 4
        {{0x01}, 0x08, 1, {}},
        {{0x03}, 0x08, 3, {}},
        {{0x26}, 0x08, 0, {}},                 // return: no menu without playback control
        {{0xC1, 0, 1}, 0x09, 1, {0xC1, 0, 1}}, // playback control on: the menu
        {{0x02}, 0x08, 2, {}},
        {{0x26}, 0x08, 1, {}}, // back to the menu
        {{0xC1, 0, 0}, 0x09, 0, {0xC1, 0, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.body[0]));
        Control(step.body, step.group);
        const std::vector<Bytes> reports = Reports();
        EXPECT_EQ(step.track, LastTrack(reports));
        EXPECT_TRUE(step.report.empty() || Has(reports, step.report));
    }
    EXPECT_NE(deck->Describe().find("track 1, 0:00:00, playing, repeat off, random off, scan off, pbc off"),
              std::string::npos)
        << deck->Describe();
    Control({0xC1, 0, 1}, 0x09);
    EXPECT_NE(deck->Describe().find("pbc on"), std::string::npos) << deck->Describe();
}

// The play modes belong to the disc: one taken out and pushed in again
// (or another) starts with repeat and random off, as the unit reads them.
TEST_F(DvdDeckPlayTest, ANewDiscStartsWithRepeatAndRandomOff)
{
    WriteTracks(3, 150, true);
    Load("kind vcd\n");
    Control({0x40, 2});
    Control({0x41, 1});
    ASSERT_NE(deck->Describe().find("repeat one, random on"), std::string::npos) << deck->Describe();
    EXPECT_TRUE(DeviceIoControl(handle, static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0, nullptr, 0, nullptr, nullptr));
    Pass(CDvdDeck::kEjectMs);
    std::string error;
    ASSERT_TRUE(deck->Remove(&error)) << error;
    Load("kind vcd\n");
    const std::string described = deck->Describe();
    EXPECT_NE(described.find("track 1, 0:00:00, playing, repeat off, random off"), std::string::npos) << described;
    EXPECT_EQ(described.find("40="), std::string::npos) << described;
}

TEST_F(DvdDeckPlayTest, RepeatRandomAndScanActOnWhatPlays)
{
    WriteTracks(3, 150);
    Load("kind cd\n");
    Reports();
    Control({0x40, 2}); // a CD's track repeated
    EXPECT_TRUE(Has(Reports(), {0x40, 2}));
    Pass(16000);
    EXPECT_EQ(1, LastTrack(Reports()));
    EXPECT_NE(deck->Describe().find("repeat one"), std::string::npos) << deck->Describe();
    Control({0x40, 1});
    Pass(15000); // off: the next track
    EXPECT_EQ(2, LastTrack(Reports()));

    Control({0x41, 1}); // random: never the track that played
    for (int i = 0; i < 4; ++i) {
        const std::string playing = deck->Playing();
        Control({0x24});
        const int track = LastTrack(Reports());
        EXPECT_NE(0u, playing.rfind("track " + std::to_string(track) + ",", 0)) << playing;
        EXPECT_GE(track, 1);
        EXPECT_LE(track, 3);
    }

    // A scan turns repeat and random off, plays ten seconds of each track
    // and ends where it began.
    Control({0x40, 2});
    Control({0x42, 1});
    std::vector<Bytes> reports = Reports();
    EXPECT_TRUE(Has(reports, {0x42, 1}));
    const int first = LastTrack(reports);
    EXPECT_NE(deck->Describe().find(", 0:00:00, playing, repeat off, random off, scan on"), std::string::npos)
        << deck->Describe();
    Pass(10000);
    EXPECT_EQ(first % 3 + 1, LastTrack(Reports()));
    Pass(10000);
    EXPECT_EQ((first + 1) % 3 + 1, LastTrack(Reports()));
    Pass(10000);
    reports = Reports();
    EXPECT_EQ(first, LastTrack(reports));
    EXPECT_TRUE(Has(reports, {0x42, 0}));
    EXPECT_NE(deck->Describe().find("scan off"), std::string::npos) << deck->Describe();
    EXPECT_EQ(0, deck->Setting(0x42));
}

TEST_F(DvdDeckPlayTest, ADataDiscsSongNamesComeFromItsDescriptionElseItsFileName)
{
    std::filesystem::create_directories(disc + "/A");
    for (const char* name : {"/A/x.wav", "/A/y.wav"}) {
        platform::media::MediaWriteSpec spec;
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.frames = 30;
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(disc + name, spec, &error)) << error;
    }
    Load("kind data\nsong A/x.wav |  Tone One | The Band|First Album\n");
    Reports();
    const struct {
        BYTE file; // the entry played in A
        BYTE selector;
        Bytes answer;
    } cases[] = {
        {1, 0, {0x5A, 0, 0, 'T', 'o', 'n', 'e', ' ', 'O', 'n', 'e', 0, 0, 0, 0, 0, 0, 0}},
        {1, 2, {0x5A, 2, 0, 'F', 'i', 'r', 's', 't', ' ', 'A', 'l', 'b', 'u', 'm', 0, 0, 0, 0, 0, 0, 0}},
        {1, 4, {0x5A, 4, 0, 0, 0, 0, 0, 0, 0, 0}},      // a name the line does not give
        {2, 0, {0x5A, 0, 0, 'y', 0, 0, 0, 0, 0, 0, 0}}, // no line: its file's title
        {2, 1, {0x5A, 1, 0, 'A', 0, 0, 0, 0, 0, 0, 0}}, // and its folder
    };
    Control({0x50, 0, 0, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.file * 10 + c.selector));
        Control({0x20, 2, 0, c.file});
        Reports();
        Control({0x5A, c.selector}, 0x0C);
        EXPECT_EQ((std::vector<Bytes>{c.answer}), Reports());
    }
}

TEST(DvdDiscText, ReadsTheMenuAndEachTitlesStreams)
{
    const sim::DvdDiscText disc = sim::ParseDvdDiscText("kind dvd\n"
                                                        "audio en\n" // no title above it
                                                        "title 1 first.mp4\n"
                                                        "audio en/dts/5.1ch ko dn/mpeg\n"
                                                        "subtitle ko se\n"
                                                        "angles 3\n"
                                                        "title 2 ../out.mp4\n"
                                                        "audio fr\n" // its title was passed over
                                                        "title 3 third.mp4\n"
                                                        // passed over: an unknown format, a language of
                                                        // capitals, no stream, too many angles
                                                        "audio en/flac\n"
                                                        "subtitle KO\n"
                                                        "subtitle\n"
                                                        "angles 10\n"
                                                        "menu menu.png\n"
                                                        "button 2 380 300 660 400 title 3\n"
                                                        "button 1 60 300 340 400 title 1\n"
                                                        // passed over: a number taken, outside the
                                                        // picture, upside down, no title word
                                                        "button 1 0 0 10 10 title 1\n"
                                                        "button 3 0 0 720 10 title 1\n"
                                                        "button 4 0 50 10 40 title 1\n"
                                                        "button 5 0 0 10 10 play 1\n");
    ASSERT_EQ(2u, disc.titles.size());
    const sim::DvdTitle& first = disc.titles[0];
    EXPECT_EQ((std::vector<sim::DvdAudioStream>{{"en", 1, 1}, {"ko", 3, 0}, {"dn", 0, 0}}), first.audio);
    EXPECT_EQ((std::vector<std::string>{"ko", "se"}), first.subtitles);
    EXPECT_EQ(3, first.angles);
    const sim::DvdTitle& third = disc.titles[1];
    EXPECT_TRUE(third.audio.empty());
    EXPECT_TRUE(third.subtitles.empty());
    EXPECT_EQ(1, third.angles);
    EXPECT_EQ("menu.png", disc.menu.picture);
    ASSERT_EQ(2u, disc.menu.buttons.size());
    EXPECT_EQ(1, disc.menu.buttons[0].number);
    EXPECT_EQ((sim::DvdBox{60, 300, 340, 400}), disc.menu.buttons[0].box);
    EXPECT_EQ(1, disc.menu.buttons[0].title);
    EXPECT_EQ(3, disc.menu.buttons[1].title);
}

namespace {

// A DVD of two titles of 6 s with chapters every 2 s, a menu of two
// buttons side by side and a third below, the first title's streams.
class DvdDeckMenuTest : public DvdDeckPlayTest {
protected:
    void SetUp() override
    {
        DvdDeckPlayTest::SetUp();
        platform::media::MediaWriteSpec spec;
        spec.container = "wav";
        spec.audioCodec = "pcm_s16le";
        spec.frames = 60; // 6 s
        std::string error;
        for (const char* name : {"/one.wav", "/two.wav"})
            ASSERT_TRUE(platform::media::WriteMedia(disc + name, spec, &error)) << error;
        Load("kind dvd\n"
             "title 1 one.wav chapters 0:00 0:02 0:04\n"
             "audio en/ac3/5.1ch ko/dts\n"
             "subtitle ko\n"
             "title 2 two.wav chapters 0:00 0:03\n"
             "menu menu.png\n"
             "button 1 60 300 340 400 title 1\n"
             "button 2 380 300 660 400 title 2\n"
             "button 3 380 420 660 470 title 9\n");
        Reports();
    }
    std::vector<Bytes> Query(const Bytes& body)
    {
        Bytes frame{0xE1, static_cast<BYTE>(body.size() + 2), 0x0C};
        frame.insert(frame.end(), body.begin(), body.end());
        BYTE sum = 0;
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum = static_cast<BYTE>(sum + frame[i]);
        frame.push_back(sum);
        Write(frame);
        return Reports();
    }
    std::string Describe() const { return deck->Describe(); }
};

} // namespace

// A DVD's times: selector 0 the title's length, 3 the length of the
// chapter that plays (the first title's chapters at 0, 2 and 4 s of 6).
TEST_F(DvdDeckMenuTest, ItTellsTheTitlesLengthAndTheChaptersLength)
{
    EXPECT_EQ((std::vector<Bytes>{{0x22, 0, 0, 0, 6}}), Query({0x22, 0}));
    EXPECT_EQ((std::vector<Bytes>{{0x22, 3, 0, 0, 2}}), Query({0x22, 3}));
}

TEST_F(DvdDeckMenuTest, TheMenuShowsItsButtonsMovesItsHighlightAndPlaysTheChosenTitle)
{
    Pass(1000);
    Reports();
    // The title menu: its buttons told, the title standing still.
    Control({0x31, 2});
    EXPECT_EQ((std::vector<Bytes>{{0x20, 0, 1}, {0x04, 0, 3}, {0x31, 2}}), Reports());
    EXPECT_EQ((std::vector<Bytes>{{0x31, 2}}), Query({0x31}));
    EXPECT_EQ((std::vector<Bytes>{{0x04, 1, 3}}), Query({0x04, 1}));
    EXPECT_EQ((std::vector<Bytes>{{0x04, 2, 2, 0x01, 0x7C, 0x02, 0x94, 0x01, 0x2C, 0x01, 0x90}}), Query({0x04, 2, 2}));
    EXPECT_TRUE(Query({0x04, 2, 4}).empty()); // no such button
    Pass(3000);
    EXPECT_TRUE(Reports().empty());
    CDvdDeck::Output output = deck->VideoOutput();
    EXPECT_EQ(CDvdDeck::Output::Kind::Menu, output.kind);
    EXPECT_EQ(disc + "/menu.png", output.menu);
    EXPECT_EQ((sim::DvdBox{60, 300, 340, 400}), output.outline);
    EXPECT_NE(std::string::npos, Describe().find("paused, menu title, button 1 of 3")) << Describe();

    // The cursor keys move to the nearest button that way, none beyond.
    const struct {
        BYTE key;
        int button;
    } moves[] = {{0x10, 1}, {0x11, 2}, {0x11, 2}, {0x13, 3}, {0x12, 2}, {0x10, 1}, {0x13, 3}};
    for (const auto& move : moves) {
        Control({move.key});
        EXPECT_NE(std::string::npos, Describe().find("button " + std::to_string(move.button) + " of 3"))
            << static_cast<int>(move.key) << ": " << Describe();
    }
    EXPECT_TRUE(Reports().empty());
    // A button whose title the disc lacks: the menu stays.
    Control({0x14});
    EXPECT_EQ((std::vector<Bytes>{{0x10, 4}}), Reports());
    Control({0x12});
    EXPECT_EQ((sim::DvdBox{380, 300, 660, 400}), deck->VideoOutput().outline);
    // Select plays the button's title from its start, the menu gone.
    Control({0x14});
    EXPECT_EQ((std::vector<Bytes>{{0x31, 0}, {0x20, 0, 0}, {0x21, 2, 1, 0, 0, 0}}), Reports());
    EXPECT_EQ(CDvdDeck::Output::Kind::Video, deck->VideoOutput().kind);
    EXPECT_EQ((std::vector<Bytes>{{0x04, 1, 0}}), Query({0x04, 1}));
    // A touch on a button (0x16) does the same; leaving the menu resumes.
    Control({0x31, 1});
    Reports();
    Control({0x16, 0, 1, 1});
    EXPECT_TRUE(Has(Reports(), {0x21, 1, 1, 0, 0, 0}));
    Pass(2000);
    Control({0x31, 1});
    Reports();
    Control({0x31, 0});
    EXPECT_EQ((std::vector<Bytes>{{0x31, 0}, {0x20, 0, 0}, {0x21, 1, 2, 0, 0, 2}}), Reports());
    Control({0x11}); // no menu: not a cursor key of the menu
    EXPECT_NE(std::string::npos, Describe().find("title 1, chapter 2, 0:00:02, playing, audio")) << Describe();
}

TEST_F(DvdDeckMenuTest, ItTellsAndChoosesTheStreamsOfTheTitleThatPlays)
{
    const struct {
        Bytes sent;  // control group; empty: none
        Bytes asked; // query group
        Bytes answer;
    } cases[] = {
        {{}, {0x32, 0xFF}, {0x32, 1, 2, 'e', 'n', 3, 1, 0}},
        {{0x32, 2}, {}, {0x32, 2, 2, 'k', 'o', 1, 0, 0}},
        {{0x32, 3}, {}, {0x32, 2, 2, 'k', 'o', 1, 0, 0}}, // no third: it stays
        {{}, {0x33, 0xFF}, {0x33, 0, 1, 0, 0}},           // no subtitle shown
        {{0x33, 1}, {}, {0x33, 1, 1, 'k', 'o'}},
        {{}, {0x34, 0xFF}, {0x34, 1, 1}},
        {{0x34, 2}, {}, {0x34, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer[0]));
        if (!c.sent.empty())
            Control(c.sent);
        const std::vector<Bytes> answers = c.asked.empty() ? Reports() : Query(c.asked);
        EXPECT_EQ(std::vector<Bytes>{c.answer}, answers);
    }
    EXPECT_NE(std::string::npos, Describe().find(", audio 2/2 ko dts 2ch, subtitle 1/1 ko, angle 1/1")) << Describe();
    // The next title has none; back on the first, its first stream again.
    Control({0x24});
    Control({0x24});
    Control({0x24});
    Reports();
    EXPECT_EQ((std::vector<Bytes>{{0x32, 0, 0, 0, 0, 0, 0, 0}}), Query({0x32, 0xFF}));
    EXPECT_NE(std::string::npos, Describe().find("title 2, chapter 1, 0:00:00, playing, audio 0/0, subtitle 0/0"))
        << Describe();
    Control({0x25});
    Control({0x25});
    Reports();
    EXPECT_EQ((std::vector<Bytes>{{0x32, 1, 2, 'e', 'n', 3, 1, 0}}), Query({0x32, 0xFF})) << Describe();
}

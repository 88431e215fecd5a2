// The simulated iPod on "COM2:": the frames it takes from the unit, its
// database and player over the demo card on the manual clock, its
// playlists, what it keeps across a restart of the board, and its console.
#include "sim/media/Ipod.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"

#include "platform/base/Clock.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using sim::CIpod;
using sim::IpodIntake;
using sim::IpodRequest;

// Most significant byte first: Be(3000) is 00 00 0B B8.
Bytes Be(DWORD value)
{
    return {BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)};
}

// Joins the parts in order, e.g. Params({{2}, Be(3)}) is 02 00 00 00 03.
Bytes Params(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads a zero-terminated string from offset from; with no zero it runs to the end.
std::string Text(const IpodRequest& reply, std::size_t from)
{
    const auto begin = reply.parameters.begin() + static_cast<long>(from);
    return std::string(begin, std::find(begin, reply.parameters.end(), BYTE(0)));
}

// The inverse of Be at offset at; the caller must know four bytes are there.
DWORD Number(const IpodRequest& reply, std::size_t at = 0)
{
    const Bytes& p = reply.parameters;
    return DWORD(p[at]) << 24 | DWORD(p[at + 1]) << 16 | DWORD(p[at + 2]) << 8 | p[at + 3];
}

TEST(IpodIntake, FramesAreTakenAfterWhatIsNoFrameAndUnsoundOnesDropped)
{
    // The length counts lingo, command and parameters (1+2+1 = 4), and the checksum makes the
    // bytes from the length on sum to zero: 04+04+00+29+02 = 0x33, and 0x100-0x33 = 0xCD.
    const Bytes stop = CIpod::MakeFrame(0x04, 0x0029, {0x02});
    ASSERT_EQ(stop, (Bytes{0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x02, 0xCD}));
    // Lingo 0 takes a one-byte command, so the length is 2 and the checksum 0x100-(02+00+05) =
    // 0xF9.
    ASSERT_EQ(CIpod::MakeFrame(0x00, 0x05, {}), (Bytes{0xFF, 0x55, 0x02, 0x00, 0x05, 0xF9}));
    Bytes longStop = CIpod::MakeFrame(0x04, 0x0029, {0x02}, true);
    // The long form puts a zero byte before a two-byte length; those bytes add only the same 04,
    // so the checksum stays 0xCD.
    ASSERT_EQ(longStop, (Bytes{0xFF, 0x55, 0x00, 0x00, 0x04, 0x04, 0x00, 0x29, 0x02, 0xCD}));
    Bytes badSum = stop;
    badSum.back() = 0xCC;
    // The too-short case has a right checksum, 0x100-(02+04+00) = 0xFA, and is dropped because a
    // length of 2 cannot hold lingo 4 and its two-byte command.
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<IpodIntake> takes;
    } cases[] = {
        {"a frame", stop, {IpodIntake::Frame, IpodIntake::Incomplete}},
        {"the long form", longStop, {IpodIntake::Frame, IpodIntake::Incomplete}},
        {"FF FF 55 syncs on the second FF", Params({{0x00, 0xFF}, stop}), {IpodIntake::Frame}},
        {"FF x 55 is no header", Params({{0xFF, 0x04, 0x55}, stop}), {IpodIntake::Frame, IpodIntake::Incomplete}},
        {"a bad checksum, then a good frame",
         Params({badSum, stop}),
         {IpodIntake::Dropped, IpodIntake::Frame, IpodIntake::Incomplete}},
        {"a frame too short for its command", {0xFF, 0x55, 0x02, 0x04, 0x00, 0xFA}, {IpodIntake::Dropped}},
        {"half a frame", Bytes(stop.begin(), stop.begin() + 5), {IpodIntake::Incomplete}},
    };
    for (const auto& c : cases) {
        // TakeFrame removes what it takes from the vector, so each case works on its own copy and
        // successive calls see what is left.
        Bytes bytes = c.bytes;
        for (IpodIntake expected : c.takes) {
            IpodRequest request;
            const IpodIntake taken = CIpod::TakeFrame(&bytes, &request);
            ASSERT_EQ(taken, expected) << c.what;
            if (taken == IpodIntake::Frame) {
                // The only whole frame in any case is the stop frame.
                EXPECT_TRUE(request.lingo == 0x04 && request.command == 0x29 && request.parameters == Bytes{0x02})
                    << c.what;
            }
        }
    }
}

// An iPod holding the demo card on "COM2:", the port open beside it, the
// clock the test's.
class IpodPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state path makes the iPod keep its folder and play in a file under the temporary
        // folder.
        ipod = CIpod::Install(connection, state);
        ASSERT_TRUE(ipod->Attach(WREN_DEMO_CARD));
        OpenPort();
    }
    // Reads take what has come.
    void OpenPort()
    {
        port = CreateFileW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, port);
        // A read interval of MAXDWORD with zero total timeouts makes ReadFile return at once with
        // whatever is buffered, even nothing.
        const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    }
    void TearDown() override
    {
        CloseHandle(port);
        ipod.reset();
    }
    // The frames that came since the last look; the notifications among
    // them go to notices.
    std::vector<IpodRequest> Replies()
    {
        Bytes in(70000);
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(port, in.data(), static_cast<DWORD>(in.size()), &got, nullptr));
        in.resize(got);
        std::vector<IpodRequest> replies;
        IpodRequest reply;
        // Frames are taken until no whole one is left; dropped ones are skipped and command 0x27
        // frames go to notices.
        for (IpodIntake taken; (taken = CIpod::TakeFrame(&in, &reply)) != IpodIntake::Incomplete;)
            if (taken == IpodIntake::Frame)
                (reply.command == 0x27 ? notices : replies).push_back(reply);
        return replies;
    }
    // The notifications that came.
    std::vector<IpodRequest> Notices()
    {
        Replies();
        // std::exchange returns the gathered notices and empties the list, so each is seen once.
        return std::exchange(notices, {});
    }
    // Replies are read straight after the write with no clock advance; timed answers need Advance.
    std::vector<IpodRequest> Send(BYTE lingo, WORD command, const Bytes& parameters = {})
    {
        const Bytes frame = CIpod::MakeFrame(lingo, command, parameters);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(port, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr));
        return Replies();
    }
    // A command answered by one frame of that reply command.
    IpodRequest Ask(WORD command, const Bytes& parameters, WORD reply)
    {
        const std::vector<IpodRequest> replies = Send(0x04, command, parameters);
        if (replies.size() != 1 || replies[0].command != reply) {
            ADD_FAILURE() << "command " << command << ": " << replies.size() << " replies";
            return {};
        }
        return replies[0];
    }
    // A command acknowledged with this status.
    void Acked(WORD command, const Bytes& parameters, BYTE status = 0)
    {
        const IpodRequest ack = Ask(command, parameters, 0x01);
        // An ack is command 0x01 with status, 00 and the command's low byte: Acked(0x18, {2}, 2)
        // expects 02 00 18.
        EXPECT_EQ(ack.parameters, (Bytes{status, 0x00, BYTE(command)})) << "command " << command;
    }
    void Advance(std::uint64_t ms)
    {
        clock.Advance(ms);
        // Settle runs the board's work due by the new time, so timed notices and track ends happen
        // before the next look.
        sim::CBoardScheduler::Shared().Settle();
    }
    std::vector<std::string> Records(BYTE category, DWORD first, DWORD count)
    {
        std::vector<std::string> names;
        // Each record comes back as 0x1B with its index at offset 0 and its name from offset 4;
        // indexes must run on from first.
        for (const IpodRequest& record : Send(0x04, 0x1A, Params({{category}, Be(first), Be(count)}))) {
            EXPECT_EQ(record.command, 0x1B);
            EXPECT_EQ(Number(record), first + names.size());
            names.push_back(Text(record, 4));
        }
        return names;
    }

    platform::ManualClock clock;
    TempFolder root{"wren-ipod"};
    // root is declared before state, so its path is ready when state is initialised.
    std::string state = root.Path() + "/board/ipod.state";
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<CIpod> ipod;
    HANDLE port = INVALID_HANDLE_VALUE;
    std::vector<IpodRequest> notices;
};

TEST_F(IpodPeer, EntersItsModeThenBrowsesTheDemoCardByArtistAlbumAndSong)
{
    EXPECT_EQ(connection->Word(ConnectionWord::Ipod), 1u);
    Acked(0x18, {2}, 2); // before the mode entry: refused
    // The mode entry brings two replies; 0x18 was refused with status 2 before it.
    const std::vector<IpodRequest> entry = Send(0x00, 0x05);
    ASSERT_EQ(entry.size(), 2u);
    EXPECT_EQ(entry[0].parameters, (Bytes{0x06, 0x05, 0x00, 0x00, 0x0B, 0xB8})) << "pending 3000 ms";
    EXPECT_EQ(entry[1].parameters, (Bytes{0x00, 0x05}));
    EXPECT_TRUE(ipod->InExtendedMode());

    // 0x3B picks what is browsed: 1 here, and 2 at the end, where category 5 holds only the film.
    Acked(0x3B, {1});
    EXPECT_EQ(Number(Ask(0x18, {2}, 0x19)), 4u);
    EXPECT_EQ(Records(2, 0, 4), (std::vector<std::string>{"Nocturne", "Pavo Trio", "The Lanes", "Wren Band"}));
    EXPECT_EQ(Records(2, 1, 2), (std::vector<std::string>{"Pavo Trio", "The Lanes"}));
    // A first index past the last record is refused with status 4, and the unknown category 9 with
    // status 1.
    Acked(0x1A, Params({{2}, Be(4), Be(1)}), 4);
    Acked(0x18, {9}, 1);
    // Selecting artist 3, Wren Band, narrows the albums to its one; selecting album 0 then narrows
    // the songs to two.
    Acked(0x17, Params({{2}, Be(3)}));
    EXPECT_EQ(Records(3, 0, 10), (std::vector<std::string>{"Demo Roads"}));
    Acked(0x17, Params({{3}, Be(0)}));
    EXPECT_EQ(Number(Ask(0x18, {5}, 0x19)), 2u);
    EXPECT_EQ(Records(5, 0, 2), (std::vector<std::string>{"Morning Drive", "City Lights"}));
    // Index 0xFFFFFFFF steps up one level each time: the album's selection goes, then the
    // artist's.
    Acked(0x17, Params({{3}, Be(0xFFFFFFFF)}));
    Acked(0x17, Params({{2}, Be(0xFFFFFFFF)}));
    EXPECT_EQ(Number(Ask(0x18, {3}, 0x19)), 4u) << "every album again, one level up twice";
    Acked(0x3B, {2});
    EXPECT_EQ(Records(5, 0, 5), (std::vector<std::string>{"Coast Road"})) << "the film, named by its file";
}

TEST_F(IpodPeer, PlaysASelectionOnTheBoardsClockWithItsNotifications)
{
    Send(0x00, 0x05);
    Acked(0x17, Params({{2}, Be(3)}));
    Acked(0x26, {1});
    // 0x28 with index 1 starts play there, posting a track-changed notice with the index.
    Acked(0x28, Be(1));
    std::vector<IpodRequest> seen = Notices();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parameters, Params({{1}, Be(1)})) << "track changed";
    EXPECT_EQ(Number(Ask(0x35, {}, 0x36)), 2u);
    EXPECT_EQ(Number(Ask(0x1E, {}, 0x1F)), 1u);
    // The playing list is by title, so City Lights is 0 and Morning Drive 1, though the album's
    // browse listed Morning Drive first.
    EXPECT_EQ(Text(Ask(0x20, Be(1), 0x21), 0), "Morning Drive") << "the artist's songs by title";
    EXPECT_EQ(Text(Ask(0x22, Be(0), 0x23), 0), "Wren Band");
    EXPECT_EQ(Text(Ask(0x24, Be(0), 0x25), 0), "Demo Roads");
    // Index 2 of a two-track list is refused with status 4.
    Acked(0x20, Be(2), 4);

    Advance(2500);
    seen = Notices();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parameters, Params({{4}, Be(2500)})) << "the position";
    // The status reply holds the length at offset 0, the position at 4 and the play state at 8.
    IpodRequest status = Ask(0x1C, {}, 0x1D);
    const DWORD length = Number(status);
    EXPECT_GT(length, 2500u);
    EXPECT_EQ(Number(status, 4), 2500u);
    EXPECT_EQ(status.parameters[8], 1) << "playing";

    // 0x29 with 1 toggles: this pause holds the position at 2500 through 5000 ms, and the next
    // call resumes.
    Acked(0x29, {1});
    Advance(5000);
    status = Ask(0x1C, {}, 0x1D);
    EXPECT_EQ(Number(status, 4), 2500u) << "paused";
    EXPECT_EQ(status.parameters[8], 2);
    Acked(0x29, {1});
    // 0x29 with 5 seeks forward at kSeekSpeed times the clock.
    Acked(0x29, {5});
    Advance(100);
    EXPECT_EQ(Number(Ask(0x1C, {}, 0x1D), 4), 2500u + 100 * sim::CIpodDatabase::kSeekSpeed) << "fast forward";
    Acked(0x29, {7});
    // Drops the notices so far, so the next look sees only what the track's end brings.
    Notices();

    // The last track's end stops the list (repeat off).
    Advance(length);
    seen = Notices();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().parameters, Bytes{0}) << "stopped";
    EXPECT_EQ(Ask(0x1C, {}, 0x1D).parameters[8], 0);

    // Repeat all: the end of the list plays its first track.
    Acked(0x31, {2, 0xFF});
    EXPECT_EQ(Ask(0x2F, {}, 0x30).parameters, Bytes{2});
    // Play is on the last track again, so its end wraps to index 0.
    Acked(0x37, Be(1));
    Notices();
    Advance(length);
    seen = Notices();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().parameters, Params({{1}, Be(0)})) << "track changed to the first";
    EXPECT_EQ(Number(Ask(0x1E, {}, 0x1F)), 0u);
}

TEST(IpodDatabase, ShuffleAndRepeatAsAnIpodAppliesThem)
{
    sim::IpodLibrary library;
    library.folder = "/music";
    // Eight 1000 ms tracks: 0 to 3 on album First, 4 to 7 on Second.
    for (int i = 0; i < 8; ++i)
        library.tracks.push_back({"t" + std::to_string(i), "Song " + std::to_string(i), "A", i < 4 ? "First" : "Second",
                                  "", "", 1000, false});
    sim::CIpodDatabase db;
    db.SetLibrary(library);
    const auto ask = [&](BYTE command, Bytes parameters, std::uint64_t now) {
        return db.Answer(command, parameters.data(), parameters.size(), now);
    };
    ask(0x28, Be(2), 0);
    std::size_t track = 0;
    ASSERT_TRUE(db.Current(&track));
    EXPECT_EQ(track, 2u);
    ask(0x31, {1, 0xFF}, 0);
    // With repeat one, 2500 ms stays on track 2 at 2500 mod 1000 = 500.
    db.Advance(2500);
    ASSERT_TRUE(db.Current(&track));
    EXPECT_EQ(track, 2u) << "repeat one";
    EXPECT_EQ(db.Position(2500), 500u);

    // 0x2E sets shuffle: 1 by song, 2 by album, 0 off.
    ask(0x2E, {1, 0xFF}, 2500);
    sim::IpodPlayRecord record = db.Record(2500);
    EXPECT_EQ(record.order.front(), 2u) << "the track playing leads the shuffled list";
    std::vector<std::size_t> sorted = record.order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, record.playing) << "every track once";
    // playing equals the sorted order, so 0 and 1 come before 2 in it, and an order led by 2
    // always differs.
    EXPECT_NE(record.order, record.playing);

    // By album, each album's tracks stay together: all of First then Second, or the reverse.
    ask(0x2E, {2, 0xFF}, 2500);
    record = db.Record(2500);
    const auto firstAlbum = [&](std::size_t t) { return t < 4; };
    EXPECT_TRUE(
        std::is_partitioned(record.order.begin(), record.order.end(), firstAlbum)
        || std::is_partitioned(record.order.begin(), record.order.end(), [&](std::size_t t) { return !firstAlbum(t); }))
        << "whole albums";
    // Shuffle off restores the list order with track 2 keeping index 2.
    ask(0x2E, {0, 0xFF}, 2500);
    record = db.Record(2500);
    EXPECT_EQ(record.order, record.playing);
    EXPECT_EQ(record.index, 2u) << "the track playing keeps its place";
    // The first reply's first byte is the ack status, 4 for the unknown mode 3.
    EXPECT_EQ(ask(0x2E, {3, 0xFF}, 2500)[0].parameters[0], 4) << "no such shuffle";
}

TEST(IpodPlaylists, M3uEntriesAndTheFolderPlaylists)
{
    // A byte-order mark, # lines and blank lines are skipped, CRLF and a last line with no newline
    // read, spaces trimmed and backslashes made slashes.
    EXPECT_EQ(sim::ReadM3u("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,A - B\r\nMusic\\a.mp3\r\n\r\n  b.mp3  \nc.mp3"),
              (std::vector<std::string>{"Music/a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_TRUE(sim::ReadM3u("").empty());
    EXPECT_TRUE(sim::ReadM3u("#only a comment").empty());

    TempFolder folder{"wren-ipod-lists"};
    namespace fs = std::filesystem;
    const fs::path card(WREN_DEMO_CARD);
    fs::create_directories(fs::path(folder.Path()) / "Songs");
    fs::create_directories(fs::path(folder.Path()) / "Lists");
    fs::copy_file(card / "Music/01 Morning Drive.mp3", fs::path(folder.Path()) / "Songs/a.mp3");
    fs::copy_file(card / "Music/03 Coast Road.mp3", fs::path(folder.Path()) / "Songs/b.mp3");
    // Entries are relative to the list's folder, so ..\Songs\b.mp3 reaches b.mp3; missing.mp3
    // names no file.
    std::ofstream(fs::path(folder.Path()) / "Lists/Drive.m3u")
        << "#EXTM3U\n..\\Songs\\b.mp3\nmissing.mp3\n../Songs/a.mp3\n";
    sim::IpodLibrary library;
    ASSERT_TRUE(sim::LoadIpodLibrary(folder.Path(), &library));
    // The copies are named a.mp3 and b.mp3, so title and genre come from the files' contents.
    ASSERT_EQ(library.tracks.size(), 2u);
    EXPECT_EQ(library.tracks[0].title, "Morning Drive");
    EXPECT_EQ(library.tracks[0].genre, "Pop");
    ASSERT_EQ(library.playlists.size(), 1u);
    EXPECT_EQ(library.playlists[0].name, "Drive");
    // The playlist keeps the file's order, b then a, and drops the missing entry.
    EXPECT_EQ(library.playlists[0].tracks, (std::vector<std::size_t>{1, 0}));
    EXPECT_FALSE(sim::LoadIpodLibrary(folder.Path() + "/none", &library));
}

TEST_F(IpodPeer, KeepsItsFolderAndPlayAcrossARestartAndAnswersTheConsole)
{
    sim::CConsoleRegistry console;
    std::vector<sim::CConsoleRegistry::CEntry> entries = ipod->AddConsole(console);
    EXPECT_EQ(console.Run({"ipod", "play"}), "OK");
    // next moves to track 2 of 5, so pausing 700 ms later leaves the position at 700.
    Advance(1200);
    EXPECT_EQ(console.Run({"ipod", "next"}), "OK");
    Advance(700);
    EXPECT_EQ(console.Run({"ipod", "pause"}), "OK");
    const std::string list = console.Run({"ipod", "list"});
    // No mode entry was sent, so the iPod is still in general mode.
    EXPECT_NE(list.find("mode general\n"), std::string::npos) << list;
    EXPECT_NE(list.find("track 2/5 \"City Lights\" Wren Band / Demo Roads\n"), std::string::npos) << list;
    EXPECT_NE(list.find("position 700/"), std::string::npos) << list;
    EXPECT_NE(list.find(" ms paused\n"), std::string::npos) << list;
    // An unknown fault value and a missing folder to attach are both refused with ERR.
    EXPECT_EQ(console.Run({"ipod", "fault", "nack", "zz", "4"}).substr(0, 3), "ERR");
    EXPECT_EQ(console.Run({"ipod", "attach", root.Path() + "/none"}).substr(0, 3), "ERR");
    EXPECT_NE(console.Status().find("ipod attached general paused\n"), std::string::npos);
    entries.clear();

    // The board comes back: the same iPod, paused where it was.
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    ipod.reset();
    // Clearing the word first shows that the 1 read afterwards comes from the new install finding
    // the kept state.
    connection->SetIpod(false);
    ipod = CIpod::Install(connection, state);
    EXPECT_TRUE(ipod->Attached());
    EXPECT_EQ(connection->Word(ConnectionWord::Ipod), 1u);
    sim::IpodPlayRecord record = ipod->Database().Record(clock.Now());
    EXPECT_EQ(record.state, sim::IpodPlayState::Paused);
    EXPECT_EQ(record.index, 1u);
    EXPECT_EQ(record.positionMs, 700u);

    // Detach clears the word, and the kept state records it: a new install stays detached.
    ipod->Detach();
    EXPECT_EQ(connection->Word(ConnectionWord::Ipod), 0u);
    ipod.reset();
    ipod = CIpod::Install(connection, state);
    EXPECT_FALSE(ipod->Attached());
    OpenPort();
    // Detached, the iPod answers nothing, not even the mode entry.
    EXPECT_TRUE(Send(0x00, 0x05).empty()) << "nothing on the connector answers";
}

} // namespace

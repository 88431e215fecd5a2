// The DMB module's tuner side on "COM1:", seen from the port: its answers to
// the unit's commands, the scan on the board's clock, each fault, the
// loader's and the reset's silence, the broadcasts as data and the
// console's dmb verb.
#include "sim/media/DmbRunTime.h"
#include "sim/media/DmbBroadcasts.h"
#include "sim/media/DmbModule.h"

#include "platform/base/Clock.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using sim::CDmbRunTime;

// There are two regions, and the run time starts in Seoul. Seoul's ensemble at frequency index 0
// holds Dark at level 0. Busan's ensemble 20 reuses sub channel 1. The radio service FM4U carries
// two labels, the second of which has non-ASCII bytes.
constexpr const char* kBroadcasts = "region Seoul\n"
                                    "ensemble 12\n"
                                    "tv 1 60 KBS1 | media \\NAND\\kbs1.mp4\n"
                                    "radio 2 45 FM4U | label AB | label \xED\x95\x9C FM\n"
                                    "ensemble 0\n"
                                    "tv 3 0 Dark\n"
                                    "radio 4 30 Classic\n"
                                    "region Busan\n"
                                    "ensemble 20\n"
                                    "tv 1 70 KNN\n";

// A module reply is 0x20, the command echoed, a two-byte big-endian payload length, then the
// payload. For example, Reply(0x31, {0, 60, 0, 0}) gives 20 31 00 04 00 3C 00 00.
Bytes Reply(BYTE command, const Bytes& payload)
{
    Bytes frame{0x20, command, static_cast<BYTE>(payload.size() >> 8), static_cast<BYTE>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// a is taken by value, so the joined bytes are returned without touching the caller's vector.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One 24-byte entry of the channel list: frequency index, kind, sub channel, five zero bytes, then
// the name cut or zero-padded to 16 bytes. Three entries make the 72 bytes a full list announces.
Bytes Entry(BYTE frequency, BYTE kind, BYTE sub, const std::string& name)
{
    Bytes entry{frequency, kind, sub, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 16; ++i)
        entry.push_back(i < name.size() ? static_cast<BYTE>(name[i]) : 0);
    return entry;
}

class DmbRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // The broadcasts are loaded before the port opens, so the very first command already meets
        // the Seoul table.
        ASSERT_TRUE(runTime->LoadBroadcasts(kBroadcasts, &error)) << error;
        port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, port);
        // A read interval of MAXDWORD with zero total timeouts makes ReadFile return at once with
        // whatever is buffered, so Read never blocks when the module has said nothing.
        const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    }
    void TearDown() override { CloseHandle(port); }

    // A unit command is 0x10, the command, a zero high length byte, and the payload size in a
    // single byte, so a payload here can be at most 255 bytes.
    void Send(BYTE command, const Bytes& payload = {})
    {
        Bytes frame{0x10, command, 0x00, static_cast<BYTE>(payload.size())};
        frame.insert(frame.end(), payload.begin(), payload.end());
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(port, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr));
    }
    Bytes Read()
    {
        Bytes all;
        BYTE piece[4096];
        DWORD got = 0;
        // Reading continues until a read yields nothing, so one call gathers every reply the
        // module has queued, even several back to back.
        while (ReadFile(port, piece, sizeof piece, &got, nullptr) && got > 0)
            all.insert(all.end(), piece, piece + got);
        return all;
    }
    // Moves the manual clock and settles the shared board scheduler. Work due by the new time,
    // such as scan steps or the rest of a split reply, has then run before the next Read.
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }

    // The clock is declared first, so it is built before the module and run time and destroyed
    // after them.
    platform::ManualClock clock;
    TempFolder folder;
    std::shared_ptr<sim::CDmbModule> module = sim::CDmbModule::Install();
    // The run time keeps its broadcasts in a state file in the temporary folder, and the console
    // test reads that file back.
    std::shared_ptr<CDmbRunTime> runTime = CDmbRunTime::Install(module, folder.Path() + "/dmb.channels");
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(DmbRunTimeTest, AnswersTheUnitsCommands)
{
    // The cases run in order and share state: each tune by 0x03 changes what the next 0x31 level
    // query and 0x51 text query answer. {0, 12, 1, 2} tunes FM4U, and repeated 0x51 queries cycle
    // through its two labels. A short payload and an unknown command are each answered by a bare
    // 0x30 frame.
    const struct {
        BYTE command;
        Bytes payload;
        Bytes answer;
    } cases[] = {
        {0x42, {}, Reply(0x42, {'0', '1', '0', '5', '0', '2', '0', '0'})},
        {0x31, {0, 0, 0, 0}, Reply(0x31, {0, 0, 0, 0})}, // tuned to nothing
        {0x05, {1, 0, 0, 0}, Reply(0x05, {1, 0, 0, 0})},
        {0x03, {0, 12, 0, 1}, Reply(0x03, {12, 0, 1, 0})},
        {0x31, {0, 0, 0, 0}, Reply(0x31, {0, 60, 0, 0})},
        {0x51, {0, 0, 0, 0}, Reply(0x51, {0, 0, 0, 0})}, // television: no text
        {0x03, {0, 12, 1, 2}, Reply(0x03, {12, 1, 2, 0})},
        {0x51, {0, 0, 0, 0}, Reply(0x51, {0, 4, 0, 0, 0x00, 'A', 0x00, 'B'})},
        {0x51, {0, 0, 0, 0}, Reply(0x51, {0, 6, 0, 0, 0xC7, 0xD1, ' ', 'F', 'M'})},
        {0x51, {0, 0, 0, 0}, Reply(0x51, {0, 4, 0, 0, 0x00, 'A', 0x00, 'B'})},
        {0x03, {0, 0, 0, 3}, Reply(0x03, {0, 0, 3, 0})}, // off air: silence
        {0x31, {0, 0, 0, 0}, Reply(0x31, {0, 0, 0, 0})},
        {0x03, {0, 20, 0, 1}, Reply(0x03, {20, 0, 1, 0})}, // another region's
        {0x31, {0, 0, 0, 0}, Reply(0x31, {0, 0, 0, 0})},
        {0x33, {}, Reply(0x33, {})}, // no scan yet
        {0x31, {0}, {0x30, 0x31, 0x00, 0x00}},
        {0x77, {}, {0x30, 0x77, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        Send(c.command, c.payload);
        EXPECT_EQ(Read(), c.answer) << int(c.command);
    }
    // The last tune was Busan's ensemble 20 while Seoul is the region, so the run time reports
    // silence at level 0.
    EXPECT_EQ(runTime->Describe(), "region Seoul, tuned to silence, level 0, not scanning");
}

TEST_F(DmbRunTimeTest, AFullScanAndAScanStoppedHalfWay)
{
    // A scan start is answered at once with {1, 20, 0, 0}. Progress then comes one position per
    // kScanStepMs, and a pass one millisecond short brings nothing.
    Send(0x04, {0, 0, 0, 0});
    EXPECT_EQ(Read(), Reply(0x04, {1, 20, 0, 0}));
    for (BYTE position = 1; position <= 20; ++position) {
        Pass(CDmbRunTime::kScanStepMs - 1);
        EXPECT_EQ(Read(), Bytes{}) << "not before its time";
        Pass(1);
        EXPECT_EQ(Read(), Reply(0x04, {0, position, 0, 0}));
    }
    EXPECT_TRUE(runTime->Scanning());
    // The 21st step ends the scan, and its progress frame and the 0x33 list arrive together
    // without being asked for. Classic, on index 0, comes before the two services on index 12.
    // Dark, at level 0, is not listed.
    Pass(CDmbRunTime::kScanStepMs);
    Bytes list = Entry(0, 1, 4, "Classic");
    for (const Bytes& e : {Entry(12, 0, 1, "KBS1"), Entry(12, 1, 2, "FM4U")})
        list.insert(list.end(), e.begin(), e.end());
    Bytes end = Reply(0x04, {0, 21, 0, 0});
    for (BYTE b : Reply(0x33, list))
        end.push_back(b);
    EXPECT_EQ(Read(), end) << "the end's progress and the list, unasked";
    EXPECT_FALSE(runTime->Scanning());
    Send(0x33);
    EXPECT_EQ(Read(), Reply(0x33, list));

    // A second scan is left three steps in. The stop command 0x06 is answered, then followed by a
    // progress frame at position 3, and later passes bring nothing more.
    Send(0x04, {0, 0, 0, 0});
    Read();
    Pass(3 * CDmbRunTime::kScanStepMs);
    Read();
    EXPECT_EQ(runTime->Describe(), "region Seoul, tuned to nothing, level 0, scanning at 3");
    Send(0x06);
    Bytes stopped = Reply(0x06, {});
    for (BYTE b : Reply(0x04, {0, 3, 0, 0}))
        stopped.push_back(b);
    EXPECT_EQ(Read(), stopped);
    Pass(5 * CDmbRunTime::kScanStepMs);
    EXPECT_EQ(Read(), Bytes{}) << "stopped";
}

TEST_F(DmbRunTimeTest, EachFaultAsTheConsoleSetsIt)
{
    sim::CConsoleRegistry console;
    // The entries returned by AddConsole are kept alive for the whole test. run splits a line on
    // whitespace into the words that Run takes.
    const auto entries = runTime->AddConsole(console);
    const auto run = [&](const std::string& line) {
        std::vector<std::string> words;
        std::string word;
        for (std::istringstream in(line); in >> word;)
            words.push_back(word);
        return console.Run(words);
    };
    // Each fault is set just before the command it is meant to meet. "error status" turns the
    // level query into a bare 0x30 frame.
    ASSERT_EQ(run("dmb fault error status"), "OK");
    Send(0x31, {0, 0, 0, 0});
    EXPECT_EQ(Read(), (Bytes{0x30, 0x31, 0x00, 0x00}));
    ASSERT_EQ(run("dmb fault other version"), "OK");
    Send(0x42);
    // The version comes back under 0xC2, which is the command 0x42 with its top bit set.
    EXPECT_EQ(Read(), Reply(0xC2, {'0', '1', '0', '5', '0', '2', '0', '0'}));
    ASSERT_EQ(run("dmb fault noecho"), "OK");
    Send(0x03, {0, 12, 0, 1});
    // The tune is answered with sub channel 2, though 1 was asked for.
    EXPECT_EQ(Read(), Reply(0x03, {12, 0, 2, 0}));
    ASSERT_EQ(run("dmb fault noise"), "OK");
    Send(0x05, {0, 0, 0, 0});
    // Three stray bytes come before an otherwise normal reply.
    Bytes noisy{0x00, 0x5A, 0xFF};
    for (BYTE b : Reply(0x05, {0, 0, 0, 0}))
        noisy.push_back(b);
    EXPECT_EQ(Read(), noisy);
    ASSERT_EQ(run("dmb fault split"), "OK");
    Send(0x05, {1, 0, 0, 0});
    // Only the four header bytes arrive at first; the payload follows kSplitMs later.
    EXPECT_EQ(Read(), (Bytes{0x20, 0x05, 0x00, 0x04}));
    Pass(CDmbRunTime::kSplitMs);
    EXPECT_EQ(Read(), (Bytes{1, 0, 0, 0}));
    ASSERT_EQ(run("dmb fault silent"), "OK");
    Send(0x42);
    EXPECT_EQ(Read(), Bytes{});
    ASSERT_EQ(run("dmb fault scanbegin"), "OK");
    Send(0x04, {0, 0, 0, 0});
    // The scan start is answered with {0, 0, 0, 0} instead of {1, 20, 0, 0}.
    EXPECT_EQ(Read(), Reply(0x04, {0, 0, 0, 0}));

    ASSERT_EQ(run("dmb fault scanstep 3"), "OK");
    Send(0x04, {0, 0, 0, 0});
    Read();
    // With scanstep 3, positions 1 and 2 arrive, and then the scan stalls for ten more steps.
    Pass(2 * CDmbRunTime::kScanStepMs);
    EXPECT_EQ(Read(), Cat(Reply(0x04, {0, 1, 0, 0}), Reply(0x04, {0, 2, 0, 0})));
    Pass(10 * CDmbRunTime::kScanStepMs);
    EXPECT_EQ(Read(), Bytes{}) << "stalled at the third step";

    ASSERT_EQ(run("dmb fault listcut"), "OK");
    Send(0x04, {0, 0, 0, 0});
    Read();
    // Twenty-one steps run the scan to its end. The reply must hold twenty 8-byte progress frames
    // and more. Its last 40 bytes are the list's 4-byte header followed by only 36 of the 72 bytes
    // that header announces.
    for (int i = 0; i < 21; ++i)
        Pass(CDmbRunTime::kScanStepMs);
    const Bytes cut = Read();
    const Bytes whole = Reply(0x04, {0, 21, 0, 0});
    ASSERT_GT(cut.size(), 20 * whole.size() + 4);
    const Bytes list(cut.end() - 4 - 36, cut.end());
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), (Bytes{0x20, 0x33, 0x00, 72})) << "says 72, brings 36";

    // none clears the fault, so the version reply is whole again: 4 header bytes plus 8 payload
    // bytes. An unknown kind, scanstep 0, an unknown fault and a bare "dmb fault" each answer a
    // line starting with ERR.
    ASSERT_EQ(run("dmb fault none"), "OK");
    Send(0x42);
    EXPECT_EQ(Read().size(), 12u);
    for (const char* wrong : {"dmb fault error nothing", "dmb fault scanstep 0", "dmb fault loud", "dmb fault"})
        EXPECT_EQ(run(wrong).rfind("ERR", 0), 0u) << wrong;
}

TEST_F(DmbRunTimeTest, SilentInItsLoaderAndAMomentAfterAReset)
{
    // KBS1 is tuned first, so the reset below can show that this tuning is lost.
    Send(0x03, {0, 12, 0, 1});
    Read();
    // Into the loader, as the updater takes it.
    HANDLE driver = CreateFileW(u"DMB1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, driver);
    ASSERT_TRUE(
        DeviceIoControl(driver, static_cast<DWORD>(DmbIoctl::UpgradeReady), nullptr, 0, nullptr, 0, nullptr, nullptr));
    // The Reboot command word, written to DMB1: after UpgradeReady, puts the run time in its
    // Loader state, where the serial side answers nothing.
    const DWORD reboot
        = DmbFrameWord{static_cast<BYTE>(DmbFrameType::Command), 1, static_cast<BYTE>(DmbSpiCommand::Reboot), 0}
              .ToWord();
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(driver, &reboot, sizeof reboot, &done, nullptr));
    EXPECT_EQ(runTime->AirState(), CDmbRunTime::Air::Loader);
    Send(0x42);
    EXPECT_EQ(Read(), Bytes{});

    // Reset returns the module to Application mode, but the serial side stays silent for kResetMs.
    // One millisecond short still brings nothing; after that the unit is on air, tuned to nothing.
    ASSERT_TRUE(DeviceIoControl(driver, static_cast<DWORD>(DmbIoctl::Reset), nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(module->CurrentMode(), sim::CDmbModule::Mode::Application);
    Pass(CDmbRunTime::kResetMs - 1);
    Send(0x42);
    EXPECT_EQ(Read(), Bytes{}) << "still resetting";
    Pass(1);
    Send(0x31, {0, 0, 0, 0});
    EXPECT_EQ(Read(), Reply(0x31, {0, 0, 0, 0})) << "on air, tuned to nothing";
    EXPECT_EQ(runTime->Describe(), "region Seoul, tuned to nothing, level 0, not scanning");
    CloseHandle(driver);
}

TEST_F(DmbRunTimeTest, TheConsoleMovesTheCarChangesLevelsAndKeepsTheBroadcasts)
{
    sim::CConsoleRegistry console;
    const auto entries = runTime->AddConsole(console);
    Send(0x03, {0, 12, 0, 1});
    Read();
    EXPECT_EQ(console.Run({"dmb", "list"}), "OK\nregion Seoul, tuned KBS1, level 60, not scanning\n");
    // A level of 0 on the tuned service makes the level query answer 0; a level of 55 is then read
    // back through TunedLevel.
    EXPECT_EQ(console.Run({"dmb", "level", "KBS1", "0"}), "OK");
    Send(0x31, {0, 0, 0, 0});
    EXPECT_EQ(Read(), Reply(0x31, {0, 0, 0, 0}));
    EXPECT_EQ(console.Run({"dmb", "level", "KBS1", "55"}), "OK");
    EXPECT_EQ(runTime->TunedLevel(), 55);
    // KNN belongs to Busan, so Seoul, which is still the region, has no service of that name.
    EXPECT_EQ(console.Run({"dmb", "level", "KNN", "5"}).rfind("ERR", 0), 0u) << "not here";
    // Moving to Busan leaves nothing tuned by name, and the console status reports the new region
    // and silence.
    EXPECT_EQ(console.Run({"dmb", "region", "Busan"}), "OK");
    EXPECT_EQ(runTime->TunedName(), "");
    EXPECT_EQ(console.Run({"dmb", "region", "Jeju"}).rfind("ERR", 0), 0u);
    EXPECT_NE(console.Status().find("dmb region Busan, tuned to silence"), std::string::npos);

    // The state file holds the broadcasts as they stand now.
    const auto kept = CDmbRunTime(nullptr, folder.Path() + "/dmb.channels").Broadcasts();
    EXPECT_EQ(kept.at, "Busan");
    EXPECT_EQ(kept.regions[0].ensembles[0].services[0].level, 55);

    EXPECT_EQ(console.Run({"dmb", "reconfig"}), "OK");
    ASSERT_FALSE(module->Posts().empty());
    EXPECT_EQ(module->Posts().back().message, kTdmbAudioChangeName);

    // A good channels file replaces the region and broadcasts. A bad one, here ensemble 21 outside
    // 0-20, is refused with its line number, and the earlier broadcasts stay.
    const std::string file = folder.Path() + "/other.channels";
    std::ofstream(file) << "region Daegu\nensemble 7\ntv 9 40 TBC\n";
    EXPECT_EQ(console.Run({"dmb", "channels", file}), "OK");
    EXPECT_EQ(runTime->Describe(), "region Daegu, tuned to silence, level 0, not scanning");
    std::ofstream(file, std::ios::trunc) << "region Daegu\nensemble 21\n";
    EXPECT_EQ(console.Run({"dmb", "channels", file}), "ERR line 2: ensemble: a frequency index 0-20");
    EXPECT_EQ(runTime->Broadcasts().regions[0].ensembles[0].frequencyIndex, 7) << "kept as they were";
}

TEST(DmbBroadcasts, TheTextReadsBackAndFaultsAreNamed)
{
    sim::DmbBroadcasts broadcasts;
    std::string error;
    // Parsing, formatting and parsing again must give back the same text, and FM4U must keep both
    // of its labels.
    ASSERT_TRUE(sim::DmbBroadcasts::Parse(kBroadcasts, &broadcasts, &error)) << error;
    EXPECT_EQ(broadcasts.at, "Seoul");
    sim::DmbBroadcasts again;
    ASSERT_TRUE(sim::DmbBroadcasts::Parse(broadcasts.Format(), &again, &error)) << error;
    EXPECT_EQ(again.Format(), broadcasts.Format());
    EXPECT_EQ(again.regions[0].ensembles[0].services[1].labels.size(), 2u);

    // Each broken text is reported with its line number, except the unknown region named by at,
    // which is reported without one.
    const struct {
        const char* text;
        const char* error;
    } faults[] = {
        {"ensemble 3\n", "line 1: ensemble outside a region"},
        {"region A\ntv 1 2 X\n", "line 2: a service outside an ensemble"},
        {"region A\nensemble 3\ntv 256 2 X\n", "line 3: a sub channel 0-255"},
        {"region A\nensemble 3\ntv 1 101 X\n", "line 3: a level 0-100"},
        {"region A\nensemble 3\ntv 1 1 ABCDEFGHIJKLMNOPQ\n", "line 3: a name of 1-16 bytes in the unit's code page"},
        {"region A\nensemble 3\ntv 1 1 X | label Y\n", "line 3: | media PATH once, or | label TEXT of a radio service"},
        {"region A\nensemble 3\ntv 1 1 X\nradio 2 1 X\n", "line 4: service X twice in its region"},
        {"region A\nregion A\n", "line 2: region A twice"},
        {"at B\nregion A\n", "at: no region B"},
        {"station 1\n", "line 1: at, region, ensemble, tv or radio expected"},
    };
    // broadcasts already holds a successful parse, yet each broken text must still fail and set
    // its own error.
    for (const auto& f : faults) {
        EXPECT_FALSE(sim::DmbBroadcasts::Parse(f.text, &broadcasts, &error)) << f.text;
        EXPECT_EQ(error, f.error) << f.text;
    }
}

} // namespace

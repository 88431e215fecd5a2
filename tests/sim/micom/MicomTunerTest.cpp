// The micom's tuner and its console verbs, without the radio bridge: the
// frames it answers, the searches' reports, stop, faults and the kept list.
#include "sim/micom/MicomTuner.h"
#include "sim/micom/MicomTunerConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

namespace {

using Frame = std::array<BYTE, 7>;
using Station = sim::CMicomTuner::Station;

// Each test starts with two FM stations given out of order, 9510 mono at level 40 and 8910 stereo
// at level 60, and counts report signals and stereo flags through the callbacks set here.
class MicomTunerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tuner.SetReportSignal([this] { ++signals; });
        tuner.SetStereoSignal([this](bool stereo) { stereos.push_back(stereo); });
        tuner.SetStations(true, {{9510, 40, false, 0, {}}, {8910, 60, true, 0, {}}});
    }
    // The frame is copied in and returned as the tuner left it, so its bytes are the answer; size
    // picks a 6- or 7-byte frame.
    Frame Read(Frame frame, DWORD size)
    {
        EXPECT_TRUE(tuner.Read(frame.data(), size));
        return frame;
    }
    bool Write(BYTE command)
    {
        const BYTE frame[] = {command, 0, 0, 0, 0, 0};
        return tuner.Write(frame, 6);
    }
    sim::CMicomTuner tuner;
    int signals = 0;
    std::vector<bool> stereos;
};

} // namespace

TEST_F(MicomTunerTest, ATuneIsAnsweredWithTheFrequencyAndLevelAndTellsStereo)
{
    // The answer carries the frequency as digits in bytes 1 to 4 (8,9,1,0 for 8910) and the level
    // in byte 5.
    EXPECT_EQ(Read({0x20, 0, 8, 9, 1, 0}, 6), (Frame{0, 8, 9, 1, 0, 60, 0}));
    EXPECT_EQ(Read({0x20, 0, 9, 5, 1, 0}, 6), (Frame{0, 9, 5, 1, 0, 40, 0}));
    EXPECT_EQ(stereos, (std::vector<bool>{true, false}));
    // Command 0x2F reads back the last tune, 9510 at 40, without changing it.
    EXPECT_EQ(Read({0x2F, 0, 0, 0, 0, 0, 0}, 7), (Frame{0, 9, 5, 1, 0, 40, 0}));
    EXPECT_EQ(Read({0x28, 0, 0, 5, 3, 1, 1}, 7), (Frame{0, 0, 5, 3, 1, 0, 1}));
    EXPECT_FALSE(tuner.IsFm());
}

TEST_F(MicomTunerTest, ABsmReportsTheBandInOrderOneSignalAtATime)
{
    // Tuning to 8750 first, below both stations, lets the search meet them in rising order: 8910,
    // then 9510.
    Read({0x28, 0, 8, 7, 5, 0, 0}, 7);
    ASSERT_TRUE(Write(0x27));
    EXPECT_EQ(signals, 1);
    // Reading a report raises the next signal; the last report, 9510, carries 0xED in byte 6 and
    // raises none.
    EXPECT_EQ(Read({0x27}, 7), (Frame{0, 8, 9, 1, 0, 60, 0}));
    EXPECT_EQ(signals, 2);
    EXPECT_EQ(Read({0x27}, 7), (Frame{0, 9, 5, 1, 0, 40, 0xED}));
    EXPECT_EQ(signals, 2);
    Frame none{0x27};
    // With the list used up, a further read fails.
    EXPECT_FALSE(tuner.Read(none.data(), 7));
}

TEST_F(MicomTunerTest, ASeekGoesRoundTheBandAndAStopDropsTheReport)
{
    Read({0x20, 0, 9, 5, 1, 0}, 6);
    ASSERT_TRUE(Write(0x25));
    // From 9510, with nothing above it, the seek wraps to 8910, its single report marked 0xED.
    EXPECT_EQ(Read({0x27}, 7), (Frame{0, 8, 9, 1, 0, 60, 0xED}));
    ASSERT_TRUE(Write(0x26));
    ASSERT_TRUE(Write(0x2E));
    Frame none{0x27};
    // After 0x26 and 0x2E no report is left to read.
    EXPECT_FALSE(tuner.Read(none.data(), 7));
}

TEST_F(MicomTunerTest, FaultsFailOneCallAnswerAnotherFrequencyOrKeepSilent)
{
    tuner.FailNextCall();
    EXPECT_FALSE(Write(0x27));
    tuner.AnswerOffBy(10);
    // Answering 10 off turns 8910 into 8920, so digit byte 3 reads 2.
    EXPECT_EQ(Read({0x20, 0, 8, 9, 1, 0}, 6)[3], 2);
    tuner.KeepSilent();
    ASSERT_TRUE(Write(0x27));
    // A silent tuner accepts the write but holds its signal; clearing the faults lets the held
    // signal out.
    EXPECT_EQ(signals, 0);
    tuner.ClearFaults();
    EXPECT_EQ(signals, 1);
}

TEST(MicomTunerConsoleTest, StationsAreSetListedAndKept)
{
    const std::string file
        = (std::filesystem::temp_directory_path() / "wren-tuner-console" / "tuner.stations").string();
    // Removing the file first keeps a list from an earlier run out of the loaded result.
    std::filesystem::remove(file);
    sim::CMicomTuner tuner;
    sim::CMicomTunerConsole tunerConsole(tuner, file);
    sim::CConsoleRegistry console;
    const auto entries = tunerConsole.AddConsole(console);
    std::string error;
    EXPECT_FALSE(console.Check({"tuner", "play"}, &error));
    EXPECT_EQ(console.Run({"tuner", "stations", "FM", "8910:60:stereo", "9510:40"}), "OK");
    EXPECT_EQ(console.Run({"tuner", "stations", "FM", "89x"}), "ERR not a station: 89x");
    // The list comes back in rising order, each station spelled out with mono or stereo and a 0
    // field, then the tuned state.
    EXPECT_EQ(console.Run({"tuner", "list"}), "OK\nFM 8910:60:stereo:0\nFM 9510:40:mono:0\ntuned FM 8750 off\n");
    EXPECT_EQ(console.Run({"tuner", "fault", "wrong", "10"}), "OK");
    EXPECT_EQ(console.Run({"tuner", "fault", "loud"}).substr(0, 3), "ERR");
    // A WAV file's name with a space or a '%' in it stays one station.
    EXPECT_EQ(console.Run({"tuner", "stations", "AM", "1035:40:mono:0:/my music/50%.wav", "603"}), "OK");
    sim::CMicomTuner restarted;
    sim::CMicomTunerConsole(restarted, file).Load();
    EXPECT_EQ(restarted.Stations(true), tuner.Stations(true));
    EXPECT_EQ(restarted.Stations(false), tuner.Stations(false));
    // AM stations are sorted too: 603 comes first, so 1035 with its file sits at index 1.
    ASSERT_EQ(2u, restarted.Stations(false).size());
    EXPECT_EQ("/my music/50%.wav", restarted.Stations(false)[1].wave);
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

TEST(MicomTunerConsoleTest, AStationsWaveFileTravelsAbsolute)
{
    struct Case {
        std::string text;
        std::string sent;
    };
    const Case cases[] = {
        {"8910:60:stereo:0:jazz.wav", "8910:60:stereo:0:/home/me/jazz.wav"},
        {"8910:60:stereo:0:../music/./jazz.wav", "8910:60:stereo:0:/home/music/jazz.wav"},
        {"8910:60:stereo:0:/music/jazz.wav", "8910:60:stereo:0:/music/jazz.wav"},
        {"8910:60:stereo:0:", "8910:60:stereo:0:"}, // no file
        {"8910:60:stereo", "8910:60:stereo"},
        {"8910", "8910"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sent, sim::CMicomTuner::WithWaveIn(c.text, "/home/me")) << c.text;
    // With an empty folder the relative name passes through unchanged.
    EXPECT_EQ("8910:60:mono:0:a.wav", sim::CMicomTuner::WithWaveIn("8910:60:mono:0:a.wav", ""));
}

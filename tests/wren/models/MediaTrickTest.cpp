// The trick modes of the media model on the manual clock with fake player
// engines: the continuous search's acceleration, the step search's fixed
// step, searches running past either end of a file, the target scan that
// prepares only where it stops, the skip ending a search, the list scan and
// the intro scan with their dwell times.
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace mediatest;

class MediaTrickTest : public MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        script.info.durationUs = 120 * kSecondUs;
        a = WriteFile("Storage Card/Music/a.mp3");
        b = WriteFile("Storage Card/Music/b.mp3");
        c = WriteFile("Storage Card/Music/c.mp3");
        MakeModel();
        SetTargets({a, b, c});
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
        ASSERT_TRUE(Busy([&] { return model->Play(); }));
        Notices();
        ASSERT_EQ(model->GetState(), MMS_PLAYING);
    }
    // The notices since the last call whose codes are among these.
    Log Only(std::set<int> codes)
    {
        Log out;
        for (const std::string& line : Notices()) {
            if (codes.count(std::stoi(line.substr(0, line.find(' ')), nullptr, 16)))
                out.push_back(line);
        }
        return out;
    }
    // Moves the clock by ms in steps of step, running what comes due.
    void Run(int ms, int step = 100)
    {
        for (int done = 0; done < ms; done += step) {
            clock.Advance(step);
            Settle();
        }
    }
    std::string Opened() const { return fake ? fake->OpenedPath() : std::string(); }
    std::u16string a, b, c;
};

// Ten steps of 5 seconds, then 10 seconds a step, once a second.
TEST_F(MediaTrickTest, ContinuousSearchStepsFiveSecondsTenTimesThenTen)
{
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().FastSearch(1); }));
    Run(11000);
    EXPECT_EQ(Only({MMN_SEARCHBEGIN, MMN_SEARCHPOS}),
              (Log{"0x33 1", "0x34 5", "0x34 10", "0x34 15", "0x34 20", "0x34 25", "0x34 30", "0x34 35", "0x34 40",
                   "0x34 45", "0x34 50", "0x34 60", "0x34 70"}));
    EXPECT_EQ(model->TrickPlay().GetBits(), static_cast<DWORD>(MTB_FASTSEARCH));
    // Turning back takes the step reached, then counts again from 5.
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().FastSearch(0); }));
    EXPECT_EQ(Only({MMN_SEARCHPOS, MMN_SEARCHDIR}), (Log{"0x34 60", "0x36 1"}));
    Run(1000);
    EXPECT_EQ(Only({MMN_SEARCHPOS}), (Log{"0x34 55"}));
    // The play command ends the search.
    ASSERT_TRUE(Busy([&] { return model->TargetScanTimerStep(); }));
    EXPECT_EQ(Only({MMN_SEARCHEND}), (Log{"0x37 1"}));
    EXPECT_EQ(model->TrickPlay().GetBits(), 0u);
}

TEST_F(MediaTrickTest, AStepSearchStartsAnewWithEveryRequest)
{
    for (int expected : {5, 10, 15}) {
        ASSERT_TRUE(Busy([&] { return model->TrickPlay().SearchStep(1); }));
        EXPECT_EQ(Only({MMN_SEARCHBEGIN, MMN_SEARCHPOS}), (Log{"0x33 0", "0x34 " + std::to_string(expected)}));
        EXPECT_EQ(model->TrickPlay().GetBits(), 0u) << "the step ends its mode at once";
        EXPECT_EQ(model->GetRawPosition(), expected);
    }
}

// Past the end a step search moves to the next file, before the start to
// the previous one, which is then searched from its end; the hold timer
// ends the search two seconds after the move.
TEST_F(MediaTrickTest, SearchesRunOverTheEndsOfAFile)
{
    struct Case {
        const char* name;
        int playIndex;
        int seekTo;
        int direction;
        int index;
        int position;
    };
    const Case cases[] = {
        {"forward within 5 s of the end", 0, 116, 1, 1, 0},
        {"backward at second 0", 1, 0, 0, 0, 115},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(Busy([&] { return model->Targets().PlayTarget(k.playIndex, TRUE); }));
        Settle();
        ASSERT_TRUE(Busy([&] { return model->SeekTo(k.seekTo); }));
        Notices();
        ASSERT_TRUE(Busy([&] { return model->TrickPlay().SearchStep(k.direction); }));
        Settle();
        EXPECT_EQ(model->Targets().GetCurrentIndex(), k.index);
        EXPECT_EQ(model->GetState(), MMS_PLAYING);
        EXPECT_EQ(model->GetRawPosition(), k.position);
        EXPECT_EQ(model->TrickPlay().GetBits(), static_cast<DWORD>(MTB_STEPSEARCH));
        Run(2000);
        EXPECT_EQ(model->TrickPlay().GetBits(), 0u);
    }
}

// The target scan moves at once and opens nothing until 500 ms after the
// last move.
TEST_F(MediaTrickTest, TargetScanPreparesOnlyWhereItStops)
{
    const std::string first = Opened();
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().StartTargetScan(TRUE); }));
    EXPECT_EQ(Only({MMN_SCANMOVE}), (Log{"0x39 1"}));
    Run(400);
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().StartTargetScan(TRUE); }));
    EXPECT_EQ(Only({MMN_SCANMOVE}), (Log{"0x39 2"}));
    Run(400);
    EXPECT_EQ(Opened(), first) << "nothing opened during the scan";
    Run(200);
    EXPECT_NE(Opened().find("c.mp3"), std::string::npos);
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
    EXPECT_EQ(model->TrickPlay().GetBits(), 0u);
    // Backward past the first file with loop off there is nothing: refused.
    ASSERT_TRUE(Busy([&] { return model->Targets().PlayTarget(0, TRUE); }));
    model->Targets().SetLoop(FALSE, TRUE);
    EXPECT_FALSE(Busy([&] { return model->TrickPlay().StartTargetScan(FALSE); }));
}

TEST_F(MediaTrickTest, SkipEndsARunningSearchFirstAndStepsEvery500Ms)
{
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().FastSearch(1); }));
    Notices();
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().SkipStep(TRUE); }));
    EXPECT_EQ(Only({MMN_SEARCHEND, MMN_SKIPBEGIN, MMN_SCANMOVE}), (Log{"0x37 1", "0x38 0", "0x39 1"}));
    Run(500);
    EXPECT_EQ(Only({MMN_SCANMOVE}), (Log{"0x39 2"}));
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 2);
    ASSERT_TRUE(Busy([&] { return model->TargetScanTimerStep(); }));
    Settle();
    EXPECT_EQ(Only({MMN_SKIPEND}), (Log{"0x3b 2"}));
    EXPECT_NE(Opened().find("c.mp3"), std::string::npos);
}

// The highlight moves without touching playback and falls back after five
// seconds; taken, it plays the highlighted target.
TEST_F(MediaTrickTest, ListScanDwellsFiveSecondsAndPlaysWhatIsTaken)
{
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().StartListScan(TRUE); }));
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().StartListScan(TRUE); }));
    EXPECT_EQ(Only({MMN_LISTSCANBEGIN, MMN_LISTSCANSTEP}), (Log{"0x2b 1", "0x2c 2"}));
    Run(4900);
    EXPECT_EQ(model->TrickPlay().GetListScanIndex(), 2);
    EXPECT_TRUE(model->TrickPlay().GetBits() & MTB_LISTSCAN);
    Run(100);
    EXPECT_EQ(Only({MMN_LISTSCANEND}), (Log{"0x2d -1"}));
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 0);
    ASSERT_TRUE(Busy([&] { return model->TrickPlay().StartListScan(TRUE); }));
    Busy([&] { model->TrickPlay().EndListScan(TRUE); });
    Settle();
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 1);
    EXPECT_NE(Opened().find("b.mp3"), std::string::npos);
}

// Ten seconds of each file, then the next.
TEST_F(MediaTrickTest, IntroScanPlaysTheFirstTenSecondsOfEachFile)
{
    ASSERT_TRUE(Busy([&] { return model->SeekTo(0); }));
    EXPECT_FALSE(Busy([&] { return model->TrickPlay().AutoStep(TRUE); }));
    EXPECT_EQ(Only({MMN_AUTOSTEPBEGIN}), (Log{"0x2e 0"}));
    Run(9000);
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 0);
    Run(1000);
    EXPECT_EQ(Only({MME_AUTOSTEP, MMN_AUTOSTEPMOVE}), (Log{"0x21 10", "0x31 1"}));
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 1);
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
    Busy([&] { model->EndAllTrickModes(); });
    EXPECT_EQ(Only({MMN_AUTOSTEPEND}), (Log{"0x2f 0"}));
}

} // namespace

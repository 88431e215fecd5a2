// The micom's tilt motor on the manual clock: moves run a degree per step
// and end with the end-of-move report, the angles the micom keeps, a jam,
// and the angles kept across a restart.
#include "sim/micom/MicomTilt.h"

#include "platform/base/Clock.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using sim::CMicomTilt;

class MicomTilt : public ::testing::Test {
protected:
    MicomTilt() { Attach(tilt); }
    void Attach(CMicomTilt& motor)
    {
        motor.SetMoveEndSignal([this](int angle) {
            std::lock_guard<std::mutex> guard(lock);
            ends.push_back(angle);
        });
    }
    BOOL Send(TiltCommand command) { return tilt.Command(static_cast<BYTE>(command)); }
    std::vector<int> Ends()
    {
        std::lock_guard<std::mutex> guard(lock);
        return ends;
    }
    // One step of the clock; the step's work is done (by this thread or the
    // scheduler's) before it returns.
    void Step(CMicomTilt&)
    {
        clock.Advance(CMicomTilt::kStepMs);
        sim::CBoardScheduler::Shared().Settle();
    }
    // Steps until the motor stands (at most limit steps).
    void RunToEnd(CMicomTilt& motor, int limit = 200)
    {
        for (int i = 0; i < limit && motor.Current().moving != 0; ++i)
            Step(motor);
    }

    platform::ManualClock clock;
    CMicomTilt tilt;
    std::mutex lock;
    std::vector<int> ends;
};

TEST_F(MicomTilt, HeldMovesRunUntilTheStopAndReportWhereTheyEnded)
{
    ASSERT_TRUE(Send(TiltCommand::MoveUp));
    for (int i = 0; i < 10; ++i)
        Step(tilt);
    EXPECT_EQ(10, tilt.Current().angle);
    EXPECT_EQ(1, tilt.Current().moving);
    EXPECT_TRUE(Ends().empty());
    ASSERT_TRUE(Send(TiltCommand::Stop));
    EXPECT_EQ(std::vector<int>{10}, Ends());
    // A stop without a move reports nothing; a move down ends at 0 by itself.
    ASSERT_TRUE(Send(TiltCommand::Stop));
    ASSERT_TRUE(Send(TiltCommand::MoveDown));
    RunToEnd(tilt);
    EXPECT_EQ((std::vector<int>{10, 0}), Ends());
    EXPECT_EQ(0, tilt.Current().angle);
}

TEST_F(MicomTilt, TheMicomKeepsTheViewingAngleTheStoredAnglesAndTheBasicAngle)
{
    struct Case {
        TiltCommand command;
        int angle;       // where the screen stands after it
        bool reportsEnd; // a move ran
    };
    // From the basic angle (15): open fully, back to the viewing angle,
    // store a memo at 15 after adjusting the basic angle down to 5, to the
    // disc angles, recall the memo.
    ASSERT_TRUE(Send(TiltCommand::BasicAngle)); // from 0 to 15
    RunToEnd(tilt);
    const Case cases[] = {
        {TiltCommand::FullOpen, CMicomTilt::kFullOpen, true},
        {TiltCommand::LastAngle, CMicomTilt::kDefaultBasic, true},
        {TiltCommand::StoreMemo, CMicomTilt::kDefaultBasic, false},
        {TiltCommand::DVDAngle, CMicomTilt::kDiscAngle, true},
        {TiltCommand::DVDAngle2, CMicomTilt::kDiscAngle2, true},
        {TiltCommand::RecallMemo, CMicomTilt::kDefaultBasic, true},
        {TiltCommand::FullClose, 0, true},
        {TiltCommand::LastAngle, CMicomTilt::kDefaultBasic, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        const std::size_t before = Ends().size();
        ASSERT_TRUE(Send(c.command));
        RunToEnd(tilt);
        EXPECT_EQ(c.angle, tilt.Current().angle);
        EXPECT_EQ(before + (c.reportsEnd ? 1 : 0), Ends().size());
    }
    // Adjusting moves the screen and the basic angle follows where it stops.
    ASSERT_TRUE(Send(TiltCommand::AdjustDown));
    for (int i = 0; i < 10; ++i)
        Step(tilt);
    ASSERT_TRUE(Send(TiltCommand::Stop));
    EXPECT_EQ(5, tilt.Current().basic);
    ASSERT_TRUE(Send(TiltCommand::StoreMemory));
    EXPECT_EQ(5, tilt.Current().memory);
    EXPECT_FALSE(tilt.Command(7)) << "command 7 is no command";
}

// The last angle is where the screen was viewed from: one set by the basic
// angle is kept when the last angle is asked for there (the screen stays),
// and a screen stopped on its way back (the disc angle asked meanwhile)
// keeps the last angle it had, to which it returns after the disc.
TEST_F(MicomTilt, TheLastAngleIsWhereTheScreenWasViewedFrom)
{
    // Viewed from 35 once: the last angle is 35.
    ASSERT_TRUE(Send(TiltCommand::MoveUp));
    for (int i = 0; i < 35; ++i)
        Step(tilt);
    ASSERT_TRUE(Send(TiltCommand::Stop));
    ASSERT_TRUE(Send(TiltCommand::DVDAngle));
    RunToEnd(tilt);
    ASSERT_EQ(35, tilt.Current().last);
    // Now viewed from the basic angle: the last angle asked there stays.
    ASSERT_TRUE(Send(TiltCommand::BasicAngle));
    RunToEnd(tilt);
    const std::size_t before = Ends().size();
    ASSERT_TRUE(Send(TiltCommand::LastAngle));
    RunToEnd(tilt);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, tilt.Current().angle);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, tilt.Current().last);
    EXPECT_EQ(before + 1, Ends().size()); // the move ends at once
    // The disc's angles, then back; stopped on the way for the disc angle.
    ASSERT_TRUE(Send(TiltCommand::DVDAngle2));
    RunToEnd(tilt);
    ASSERT_TRUE(Send(TiltCommand::LastAngle));
    for (int i = 0; i < 10; ++i)
        Step(tilt);
    ASSERT_TRUE(Send(TiltCommand::Stop));
    ASSERT_EQ(35, tilt.Current().angle);
    ASSERT_TRUE(Send(TiltCommand::DVDAngle));
    RunToEnd(tilt);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, tilt.Current().last);
    ASSERT_TRUE(Send(TiltCommand::LastAngle));
    RunToEnd(tilt);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, tilt.Current().angle);
}

TEST_F(MicomTilt, AJammedMotorStandsAndReportsNothingUntilFreed)
{
    ASSERT_TRUE(Send(TiltCommand::FullOpen));
    Step(tilt);
    tilt.SetJammed(true);
    for (int i = 0; i < 5; ++i)
        Step(tilt);
    EXPECT_EQ(1, tilt.Current().angle);
    tilt.SetJammed(false);
    RunToEnd(tilt);
    EXPECT_EQ(std::vector<int>{CMicomTilt::kFullOpen}, Ends());
}

TEST_F(MicomTilt, TheAnglesSurviveARestartAndABadFileGivesTheDefaults)
{
    TempFolder folder;
    const std::string state = folder.Path() + "/NEC1.state-tilt";
    {
        CMicomTilt motor(state);
        Attach(motor);
        motor.Command(static_cast<BYTE>(TiltCommand::MoveUp));
        for (int i = 0; i < 30; ++i)
            Step(motor);
        motor.Command(static_cast<BYTE>(TiltCommand::Stop));
        motor.Command(static_cast<BYTE>(TiltCommand::StoreMemo));
    }
    CMicomTilt again(state);
    EXPECT_EQ(30, again.Current().angle);
    EXPECT_EQ(30, again.Current().memo);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, again.Current().basic);

    std::FILE* file = std::fopen(state.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("\xff\xff\xff\xff\xff", file);
    std::fclose(file);
    CMicomTilt defaults(state);
    EXPECT_EQ(0, defaults.Current().angle);
    EXPECT_EQ(CMicomTilt::kDefaultBasic, defaults.Current().memo);
}

} // namespace

// The tilt device: each command's byte on "NEC1:", the four state words
// and their order of change, the disc-busy refusal and the disc-angle
// restore, against the simulated micom.
#include "Source/devices/tilt/ExDeviceTilt.h"

#include "Source/base/UnitLink.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "sim/micom/Micom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets a freshly reset tilt state and a newly installed simulated micom, with the unit
// link's micom handle opened on "NEC1:". Every command goes through that handle. TearDown undoes
// SetUp in reverse order and resets the static state again, so no word set by one test is seen by
// the next.
class ExDeviceTiltTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CExDeviceTilt::ResetState();
        micom = sim::CMicom::Install();
        ASSERT_TRUE(GetUnitLink().m_hMicom.Open(u"NEC1:"));
    }
    void TearDown() override
    {
        GetUnitLink().m_hMicom.CloseHandleSafe();
        micom.reset();
        CExDeviceTilt::ResetState();
    }
    // The command bytes the micom received, in order.
    std::vector<int> Sent() const
    {
        std::vector<int> bytes;
        // Each recorded Tilt ioctl contributes its first input byte. A call that carried no input
        // shows as -1, so it still counts as a send instead of vanishing from the list.
        for (const auto& call : micom->CallsOf(static_cast<DWORD>(MicomIoctl::Tilt)))
            bytes.push_back(call.input.empty() ? -1 : call.input[0]);
        return bytes;
    }

    platform::ManualClock clock; // the motor moves only when a test moves it
    std::shared_ptr<sim::CMicom> micom;
};

// With no CExDeviceTilt alive, the static Stop is refused: it logs the DVDOperating failure and
// sends nothing. Once an instance exists, the same call sends byte 1.
TEST_F(ExDeviceTiltTest, BeforeAnyInstanceTheUnsetDiscWordRefusesEveryCommand)
{
    platform::DebugCapture log;
    EXPECT_FALSE(CExDeviceTilt::Stop());
    EXPECT_TRUE(log.Contains("[CExDeviceTilt] SendCommand fail   DVDOperating.. \n\r"));
    EXPECT_TRUE(Sent().empty());
    CExDeviceTilt tilt;
    EXPECT_TRUE(tilt.Stop());
    EXPECT_TRUE(log.Contains("[CExDeviceTilt] SendCommand CMD:[1] \n\r"));
    EXPECT_EQ(std::vector<int>{1}, Sent());
}

TEST_F(ExDeviceTiltTest, EachCommandSendsItsByteAndChangesItsWords)
{
    using Op = BOOL (*)();
    struct Case {
        Op op;
        int byte;
        int open, moving; // the words after it (-2: unchanged from before)
    };
    // For example, FullClose must send byte 5 and leave open 0, moving 1. Stop sends byte 1 and
    // leaves open as it was, with moving 0.
    const Case cases[] = {
        {&CExDeviceTilt::Stop, 1, -2, -2},         {&CExDeviceTilt::MoveUp, 2, -2, -2},
        {&CExDeviceTilt::MoveDown, 3, -2, -2},     {&CExDeviceTilt::FullOpen, 4, 1, -2},
        {&CExDeviceTilt::FullClose, 5, 0, 1},      {&CExDeviceTilt::LastAngle, 6, -2, 1},
        {&CExDeviceTilt::BasicAngle, 8, -2, -2},   {&CExDeviceTilt::AdjustUp, 9, -2, -2},
        {&CExDeviceTilt::AdjustDown, 10, -2, -2},  {&CExDeviceTilt::StoreMemory, 11, -2, -2},
        {&CExDeviceTilt::RecallMemory, 12, -2, 1}, {&CExDeviceTilt::StoreMemo, 13, -2, -2},
        {&CExDeviceTilt::RecallMemo, 14, -2, 1},   {&CExDeviceTilt::DVDAngle, 15, -2, -2},
        {&CExDeviceTilt::DVDAngle2, 16, -2, -2},
    };
    CExDeviceTilt tilt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        micom->ClearRecord();
        // Moving is cleared and a removal is made pending before every command. A -2 for moving
        // therefore expects 0, and every command is checked to clear the pending word.
        tilt.SetMoved(0);
        // This is read before the command, so a -2 for open compares against the value the command
        // found.
        const int open = tilt.IsFullOpen();
        tilt.SetRemoveDiscPending(1);
        EXPECT_TRUE(c.op());
        EXPECT_EQ(std::vector<int>{c.byte}, Sent());
        EXPECT_EQ(c.open == -2 ? open : c.open, tilt.IsFullOpen());
        EXPECT_EQ(c.moving == -2 ? 0 : c.moving, tilt.IsMoving());
        EXPECT_EQ(0, tilt.IsRemoveDiscPending());
    }
}

TEST_F(ExDeviceTiltTest, WhileTheDiscIsBusyNothingIsSentButTheWrappersStillChangeTheirWords)
{
    CExDeviceTilt tilt;
    // The open word is 1 after FullOpen, so the refused close is seen to turn it to 0. Clearing
    // the record afterwards keeps that FullOpen's byte out of Sent().
    tilt.FullOpen();
    micom->ClearRecord();
    // While the disc is busy, FullClose is refused yet still sets open 0, moving 1 and ends the
    // pending removal. Stop is refused too, and nothing reaches the micom until the busy word is
    // cleared.
    tilt.SetDVDOperation(1);
    tilt.SetRemoveDiscPending(1);
    EXPECT_FALSE(tilt.FullClose());
    EXPECT_EQ(0, tilt.IsFullOpen());
    EXPECT_EQ(1, tilt.IsMoving());
    EXPECT_EQ(0, tilt.IsRemoveDiscPending()) << "the request ends with the attempt";
    EXPECT_FALSE(tilt.Stop());
    EXPECT_TRUE(Sent().empty());
    tilt.SetDVDOperation(0);
    EXPECT_TRUE(tilt.Stop());
    EXPECT_EQ(std::vector<int>{1}, Sent());
}

// With no move running, RestoreDVDAngle succeeds without sending anything. After LastAngle sets
// moving, it sends Stop (1) and then DVDAngle (15), in that order.
TEST_F(ExDeviceTiltTest, TheDiscAngleIsRestoredOnlyWhileAMoveRuns)
{
    CExDeviceTilt tilt;
    EXPECT_TRUE(tilt.RestoreDVDAngle());
    EXPECT_TRUE(Sent().empty());
    tilt.LastAngle();
    micom->ClearRecord();
    EXPECT_TRUE(tilt.RestoreDVDAngle());
    EXPECT_EQ((std::vector<int>{1, 15}), Sent());
    // A closed driver answers no.
    GetUnitLink().m_hMicom.CloseHandleSafe();
    EXPECT_FALSE(tilt.BasicAngle());
}

} // namespace

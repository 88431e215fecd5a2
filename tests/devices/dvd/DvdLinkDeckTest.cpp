// The DVD deck link against the simulated deck on "DVD1:", under the
// manual clock: opening twice, power and mode, the loader after a disc is
// pushed in, Eject with the connection status following the slot, each of
// the deck's faults as the link sees it, and the receive notifier reading
// every frame of a burst.
#include "Source/devices/dvd/DvdSendThread.h"
#include "Source/devices/dvd/ExDeviceDVD.h"

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "platform/base/Clock.h"
#include "platform/io/ConnectionDriver.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DvdDeck.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using devices::CExDeviceDVD;
using devices::DvdDisc;
using devices::DvdLoader;
using devices::DvdWord;
using sim::CDvdDeck;
using sim::DvdDeckFault;

class DvdLinkDeck : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(disc);
        ASSERT_TRUE(link.Open(u"DVD1:"));
    }

    // The deck's next frame read and parsed: its command, -1 when none
    // was taken.
    int Next()
    {
        const int command = link.ReadFrame();
        if (command >= 0)
            link.Replies().ParseReply(command);
        return command;
    }
    int Word(DvdWord word) { return (*link.Replies().Status())[word]; }
    void Pass(std::uint64_t ms)
    {
        clock.Advance(ms);
        sim::CBoardScheduler::Shared().Settle();
    }
    void PowerOn()
    {
        ASSERT_TRUE(link.Power(TRUE));
        ASSERT_EQ(0x18, Next());
    }

    platform::ManualClock clock;
    TempFolder folder{"dvd-link"};
    const std::string disc = folder.Path() + "/disc";
    std::shared_ptr<sim::CConnectionStatus> slot = sim::CConnectionStatus::Install();
    std::shared_ptr<CDvdDeck> deck = CDvdDeck::Install("", slot);
    CExDeviceDVD link;
};

} // namespace

TEST_F(DvdLinkDeck, OpeningTwiceKeepsOneHandleAndResetsTheRecordBothTimes)
{
    PowerOn();
    EXPECT_EQ(1, Word(DvdWord::Power));
    ASSERT_TRUE(link.Open(u"DVD1:"));
    EXPECT_EQ(-1, Word(DvdWord::Power));
    EXPECT_EQ(1, deck->OpenHandles());
    EXPECT_EQ(1, deck->Attaches());
}

TEST_F(DvdLinkDeck, PowerOnAndTheModeQueryAreAnswered)
{
    ASSERT_TRUE(link.QueryPower());
    EXPECT_EQ(0x18, Next());
    EXPECT_EQ(0, Word(DvdWord::Power));
    ASSERT_TRUE(link.QueryMode()); // off: unanswered
    EXPECT_EQ(-1, Next());
    PowerOn();
    EXPECT_EQ(1, Word(DvdWord::Power));
    ASSERT_TRUE(link.QueryMode());
    EXPECT_EQ(0xE1, Next());
    EXPECT_EQ(2, Word(DvdWord::DeckMode));
}

TEST_F(DvdLinkDeck, TheLoaderFollowsADiscAndEjectOpensTheTrayForTheConnectionStatus)
{
    PowerOn();
    std::string error;
    ASSERT_TRUE(deck->Insert(disc, &error)) << error;
    EXPECT_EQ(0x19, Next());
    EXPECT_EQ(static_cast<int>(DvdLoader::Inserting), Word(DvdWord::LoaderStatus));
    Pass(CDvdDeck::kLoadMs);
    EXPECT_EQ(0x19, Next());
    EXPECT_EQ(static_cast<int>(DvdLoader::Loaded), Word(DvdWord::LoaderStatus));
    ASSERT_TRUE(link.QueryDiscType());
    EXPECT_EQ(0x01, Next());
    EXPECT_EQ(static_cast<int>(DvdDisc::Data), Word(DvdWord::DiscType));

    slot->ClearRecord();
    ASSERT_TRUE(link.Eject());
    EXPECT_EQ(0x19, Next());
    EXPECT_EQ(static_cast<int>(DvdLoader::Ejecting), Word(DvdWord::LoaderStatus));
    Pass(CDvdDeck::kEjectMs);
    ASSERT_TRUE(link.QueryLoaderStatus());
    EXPECT_EQ(0x19, Next());
    EXPECT_EQ(0x19, Next());
    EXPECT_EQ(static_cast<int>(DvdLoader::Ejected), Word(DvdWord::LoaderStatus));
    std::vector<DWORD> notices;
    for (const auto& posted : slot->Posts())
        if (posted.code == static_cast<DWORD>(BoardNotice::Disc))
            notices.push_back(posted.value);
    EXPECT_EQ(
        (std::vector<DWORD>{static_cast<DWORD>(BoardDiscValue::Opening), static_cast<DWORD>(BoardDiscValue::Opened)}),
        notices);
    EXPECT_EQ(1u, slot->Word(ConnectionWord::Disc)); // it sticks out of the slot
    ASSERT_TRUE(link.SetDeckLine(TRUE));
    EXPECT_TRUE(deck->DeckLine());
}

TEST_F(DvdLinkDeck, EveryFaultOfTheDeckIsSeenByTheLink)
{
    PowerOn();
    const struct {
        DvdDeckFault fault;
        DWORD value;
        int first;        // what the first query gives
        std::uint64_t ms; // then the clock moves on
        int second;       // and a second read gives
    } cases[] = {
        {DvdDeckFault::Silent, 0, -1, 0, -1},  {DvdDeckFault::Sum, 0, -1, 0, -1},
        {DvdDeckFault::Len, 0, -1, 0, -1},     {DvdDeckFault::Late, 500, -1, 500, 0x18},
        {DvdDeckFault::Drop, 0x18, -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        deck->Misbehave(c.fault, c.value);
        (*link.Replies().Status())[DvdWord::Power] = -1;
        ASSERT_TRUE(link.QueryPower());
        EXPECT_EQ(c.first, Next());
        EXPECT_EQ(-1, Word(DvdWord::Power)); // nothing parsed
        Pass(c.ms);
        EXPECT_EQ(c.second, Next());
        EXPECT_EQ(c.second < 0 ? -1 : 1, Word(DvdWord::Power));
        deck->Misbehave(DvdDeckFault::None);
        ASSERT_TRUE(link.QueryPower()); // answered again
        EXPECT_EQ(0x18, Next());
    }

    // The mode comes up wrong once, at the next power-on.
    deck->Misbehave(DvdDeckFault::Mode);
    for (int expected : {1, 2}) {
        ASSERT_TRUE(link.Power(FALSE));
        EXPECT_EQ(0x18, Next());
        PowerOn();
        ASSERT_TRUE(link.QueryMode());
        EXPECT_EQ(0xE1, Next());
        EXPECT_EQ(expected, Word(DvdWord::DeckMode));
    }
}

TEST_F(DvdLinkDeck, FramesQueuedAtOnceAreEachReadOnTheNotifiersSignal)
{
    PowerOn();
    IxNotifyTarget* target = new IxNotifyTarget(1);
    {
        IxFinalThread<devices::CDVDSendThread> notifier(target, link.Signals());
        ASSERT_TRUE(notifier.Start());
        // Eight answers wait at once: the driver's event folds their
        // signals, and each read that leaves some sets it again.
        constexpr int kFrames = 8;
        for (int i = 0; i < kFrames; ++i)
            ASSERT_TRUE(link.QueryPower());
        int reads = 0;
        int taken = 0;
        WaitUntil(
            [&] {
                while (taken < kFrames && link.SignalCount() != 0) {
                    ++reads;
                    if (Next() == 0x18)
                        ++taken;
                }
                return taken >= kFrames;
            },
            testwait::kLimit, std::chrono::milliseconds(1));
        EXPECT_EQ(kFrames, taken);
        EXPECT_EQ(kFrames, reads);
        EXPECT_EQ(0u, deck->Waiting());
    }
    target->Release();
}

TEST_F(DvdLinkDeck, ADeckSeesOnlyItsOwnSignals)
{
    // Another deck's link (a unit started before this one in the same
    // process) had signals its reads never took: this deck starts at none.
    auto earlier = std::make_unique<CExDeviceDVD>();
    *earlier->Signals() = 3;
    earlier.reset();
    CExDeviceDVD later;
    EXPECT_EQ(0, later.SignalCount());

    // The notifier counts for the deck it was given, and only for it.
    PowerOn();
    IxNotifyTarget* target = new IxNotifyTarget(1);
    {
        IxFinalThread<devices::CDVDSendThread> notifier(target, later.Signals());
        ASSERT_TRUE(notifier.Start());
        ASSERT_TRUE(link.QueryPower());
        EXPECT_TRUE(WaitUntil([&] { return later.SignalCount() > 0; }));
        EXPECT_EQ(0, link.SignalCount());
    }
    target->Release();
}

// The iPod link against the board's iPod holding the demo card, on the
// manual clock (followed while the link waits): the mode entry, artists to
// albums to songs with their counts and ranges, a selection played with
// its play status and notifications, and each fault of the iPod seen by
// the link as the bridge expects it: a refused or lost reply answers
// nothing it can use, a garbled one is dropped, replies cut across reads,
// in the long form or behind noise decode whole, another pending time or
// silence fails the mode entry.
#include "Source/devices/ipod/ExDeviceiPod.h"

#include "platform/base/Clock.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/Ipod.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace devices;

class IpodPeerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ipod->Attach(WREN_DEMO_CARD));
        link = XxExDeviceiPod::GetInstance();
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->Open(u"COM2:"));
    }
    void TearDown() override { link->Close(); }
    // The next frame of that reply, reading as the bridge does; the
    // notifications on the way are kept. False when none comes. After a
    // read the board runs what the clock made due meanwhile (the rest of a
    // split reply): its thread may not have had its turn on a loaded
    // machine while the clock followed the read's wait.
    bool Reply(BYTE command, IpodReplyRecord* record)
    {
        for (int reads = 0; reads < 8;) {
            std::size_t remaining = 0;
            IpodReplyRecord taken;
            const IpodParse parsed = link->ParseFrame(&remaining, &taken);
            if (parsed == IpodParse::Dropped) {
                ++dropped;
            } else if (parsed == IpodParse::Frame && taken.command == command) {
                *record = std::move(taken);
                return true;
            } else if (parsed == IpodParse::Frame) {
                notices.push_back(std::move(taken));
            } else {
                link->Receive();
                sim::CBoardScheduler::Shared().Settle();
                ++reads;
            }
        }
        return false;
    }
    IpodReplyRecord Ask(IpodCommand command, BYTE reply, int a = -1, int b = -1, int c = -1)
    {
        IpodReplyRecord record;
        EXPECT_TRUE(link->Send(command, a, b, c));
        EXPECT_TRUE(Reply(reply, &record)) << "command " << int(command);
        return record;
    }
    // Acknowledged with status 0.
    void Done(IpodCommand command, int a = -1, int b = -1)
    {
        EXPECT_EQ(Ask(command, 0x01, a, b).values, (std::vector<DWORD>{0, static_cast<DWORD>(command)}));
    }
    static std::u16string Text(const IpodReplyRecord& record) { return std::u16string(record.text.Text()); }
    std::vector<std::u16string> Records(int category, int first, int count)
    {
        std::vector<std::u16string> names;
        EXPECT_TRUE(link->Send(IpodCommand::RetrieveCategorizedDbRecords, category, first, count));
        IpodReplyRecord record;
        for (int i = 0; i < count && Reply(0x1B, &record); ++i) {
            EXPECT_EQ(record.values, std::vector<DWORD>{static_cast<DWORD>(first + i)});
            names.push_back(Text(record));
        }
        return names;
    }
    std::string Console(std::vector<std::string> words) { return console.Run(words); }

    platform::ManualClock clock;
    ClockFollower follower{clock};
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    sim::CConsoleRegistry console;
    std::vector<sim::CConsoleRegistry::CEntry> entries = ipod->AddConsole(console);
    std::shared_ptr<XxExDeviceiPod> link;
    std::vector<IpodReplyRecord> notices;
    int dropped = 0;
};

TEST_F(IpodPeerLink, EntersTheModeBrowsesArtistsAlbumsAndSongsAndPlaysASelection)
{
    ASSERT_TRUE(link->EnterExtendedMode());
    EXPECT_TRUE(ipod->InExtendedMode());
    Done(IpodCommand::ResetDbSelectionHierarchy, 1);
    EXPECT_EQ(Ask(IpodCommand::GetNumberCategorizedDbRecords, 0x19, 2).values, std::vector<DWORD>{4});
    EXPECT_EQ(Records(2, 2, 2), (std::vector<std::u16string>{u"The Lanes", u"Wren Band"}));
    Done(IpodCommand::SelectDbRecord, 2, 3);
    EXPECT_EQ(Records(3, 0, 1), std::vector<std::u16string>{u"Demo Roads"});
    Done(IpodCommand::SelectDbRecord, 3, 0);
    EXPECT_EQ(Ask(IpodCommand::GetNumberCategorizedDbRecords, 0x19, 5).values, std::vector<DWORD>{2});
    EXPECT_EQ(Records(5, 0, 2), (std::vector<std::u16string>{u"Morning Drive", u"City Lights"}));

    Done(IpodCommand::SetPlayStatusChangeNotification, 1);
    const std::uint64_t started = clock.Now();
    Done(IpodCommand::PlayCurrentSelection, 1);
    EXPECT_EQ(Ask(IpodCommand::GetNumPlayingTracks, 0x36).values, std::vector<DWORD>{2});
    EXPECT_EQ(Ask(IpodCommand::GetCurrentPlayingTrackIndex, 0x1F).values, std::vector<DWORD>{1});
    EXPECT_EQ(Text(Ask(IpodCommand::GetIndexedPlayingTrackTitle, 0x21, 1)), u"City Lights");
    EXPECT_EQ(Text(Ask(IpodCommand::GetIndexedPlayingTrackArtist, 0x23, 1)), u"Wren Band");
    EXPECT_EQ(Text(Ask(IpodCommand::GetIndexedPlayingTrackAlbum, 0x25, 1)), u"Demo Roads");
    const DWORD played = static_cast<DWORD>(clock.Now() - started);
    const IpodReplyRecord status = Ask(IpodCommand::GetPlayStatus, 0x1D);
    ASSERT_EQ(status.values.size(), 3u);
    // The position on the board's clock (which a read of the link may have
    // moved on by its time-out as it ended).
    EXPECT_GE(status.values[1], played);
    EXPECT_LE(status.values[1], played + XxExDeviceiPod::kReadPiece + 1);
    EXPECT_EQ(status.values[2], 1u) << "playing";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front().values, (std::vector<DWORD>{1, 1})) << "track changed";

    // The track's end: the list ends, and the iPod says it stopped.
    clock.Advance(status.values[0]);
    sim::CBoardScheduler::Shared().Settle();
    bool stopped = false;
    for (IpodReplyRecord notice; !stopped && Reply(0x27, &notice);)
        stopped = notice.values == std::vector<DWORD>{0};
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Ask(IpodCommand::GetPlayStatus, 0x1D).values[2], 0u);
}

TEST_F(IpodPeerLink, EachFaultOfTheIpodIsSeenByTheLink)
{
    ASSERT_TRUE(link->EnterExtendedMode());
    const struct {
        std::vector<std::string> fault;
        bool answered; // a reply the bridge can use
        int dropped;   // frames the link dropped on the way
    } cases[] = {
        {{"nack", "1C", "2"}, false, 1},
        {{"drop", "1c"}, false, 0},
        {{"garble", "1C"}, false, 1},
        {{"split"}, true, 0},
        {{"long"}, true, 0},
        {{"noise"}, true, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"ipod", "fault"};
        words.insert(words.end(), c.fault.begin(), c.fault.end());
        ASSERT_EQ(Console(words), "OK") << c.fault[0];
        dropped = 0;
        link->ClearReceive();
        IpodReplyRecord record;
        ASSERT_TRUE(link->Send(IpodCommand::GetPlayStatus));
        EXPECT_EQ(Reply(0x1D, &record), c.answered) << c.fault[0];
        if (c.answered) {
            EXPECT_EQ(record.values.size(), 3u) << c.fault[0];
        }
        EXPECT_EQ(dropped, c.dropped) << c.fault[0];
        EXPECT_EQ(Console({"ipod", "fault", "none"}), "OK");
    }
    // The split reply came in two writes of the iPod.
    ASSERT_EQ(Console({"ipod", "fault", "split"}), "OK");
    ipod->ClearRecord();
    IpodReplyRecord record;
    ASSERT_TRUE(link->Send(IpodCommand::GetShuffle));
    EXPECT_TRUE(Reply(0x2D, &record));
    int pieces = 0;
    for (const auto& traffic : ipod->Record())
        pieces += traffic.fromUnit ? 0 : 1;
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(Console({"ipod", "fault", "none"}), "OK");

    ASSERT_EQ(Console({"ipod", "fault", "pending", "2000"}), "OK");
    EXPECT_FALSE(link->EnterExtendedMode()) << "another pending time";
    ASSERT_EQ(Console({"ipod", "fault", "silent"}), "OK");
    EXPECT_FALSE(link->EnterExtendedMode()) << "silent";
    EXPECT_FALSE(link->OperationStop());
    ASSERT_EQ(Console({"ipod", "fault", "none"}), "OK");
    EXPECT_TRUE(link->EnterExtendedMode());
    EXPECT_TRUE(link->OperationPause());
    EXPECT_TRUE(link->OperationStop());
}

} // namespace

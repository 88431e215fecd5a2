// The iPod in the running shell on the simulated board, before its screens:
// the demo card plugged in as the iPod through the console, the music model
// takes the main zone and plays the iPod's first song on the audio
// processor's iPod input, the console tells the song heard, and pulling the
// iPod stops it.
#include "Source/models/IpodModel.h"

#include "Source/models/ModelCenterBase.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "sim/Board.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/TestPaths.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class IpodShell : public BoardShellFixture {
protected:
    IpodShell() : BoardShellFixture("wren-ipodshell") {}

    // Runs the unit until the condition holds (at most the time given).
    template <class Condition> bool RunUntil(Condition condition, int ms)
    {
        for (int done = 0; done < ms && !condition(); done += 100)
            Run(100);
        return condition();
    }
    std::string Status() { return board->Run({"status"}); }
};

TEST_F(IpodShell, TheMusicModelPlaysTheFirstSongOnTheIpodInputUntilTheIpodIsPulled)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"ipod", "attach", WREN_DEMO_CARD}), "OK");
    Run(500);
    ASSERT_NE(Status().find("ipod sound off\n"), std::string::npos);

    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    IxModelCenter::GetInstance()->RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); }, 30000));
    EXPECT_EQ(music->Browse().GetTargetIndex(), 0) << "the first song";
    EXPECT_EQ(board->Audio().Value(AudioIoctl::MainSource), 4);
    const std::string title = platform::ToUtf8(music->GetTitle().Text());
    const std::string heard = "ipod sound PLAYING " + title + "\n";
    EXPECT_TRUE(RunUntil([&] { return Status().find(heard) != std::string::npos; }, 2000)) << Status();

    // The models stop the pulled iPod on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    ASSERT_EQ(board->Run({"ipod", "detach"}), "OK");
    EXPECT_TRUE(RunUntil([&] { return !music->IsPlaying(); }, 5000));
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound off\n") != std::string::npos; }, 2000));
    EXPECT_FALSE(CiPodModel::IsIpodAttached());
    music->Release();
}

} // namespace

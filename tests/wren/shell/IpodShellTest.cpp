// The iPod in the running shell on the simulated board: the demo card
// plugged in as the iPod through the console, the music model takes the
// main zone and plays the iPod's first song on the audio processor's iPod
// input, the console tells the song heard, and pulling the iPod stops it.
// The iPod screen, opened from the mode popup and from the 3D menu, browses
// to an artist's song and plays it, steps to the next, tells the driver
// when the iPod is pulled or stops answering and comes back when it is
// plugged in again.
#include "Source/models/IpodModel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/IpodReadingPanel.h"
#include "Source/screens/media/IpodSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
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
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 1000) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    CiPodSheet* Screen()
    {
        return dynamic_cast<CiPodSheet*>(frame->FindElement(IXFIND_ID, FID_IPOD, nullptr, frame, frame));
    }
    std::u16string Message()
    {
        CiPodSheet* screen = Screen();
        return screen && screen->GetReadingPanel() && !screen->GetReadingPanel()->HasFlag(IXF_HIDDEN)
            ? std::u16string(screen->GetReadingPanel()->GetMessage().Text())
            : std::u16string();
    }
    int Page()
    {
        CiPodSheet* screen = Screen();
        return screen && screen->GetMusicPage() ? screen->GetMusicPage()->GetActivePageId() : 0;
    }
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

TEST_F(IpodShell, TheIpodScreenBrowsesAndPlaysAndTellsThePulledIpod)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    Console({"ipod", "attach", WREN_DEMO_CARD});
    Console({"key", "sw-mode"}, 1500);
    Tap(535, 308, 3000); // the mode popup's iPod button
    ASSERT_EQ(core->GetShownView(), FID_IPOD) << Status();
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound PLAYING") != std::string::npos; }, 30000)) << Status();
    EXPECT_EQ(Page(), IPM_PLAYPANEL);
    // The track's start done: no message, no busy view over the page.
    EXPECT_TRUE(RunUntil(
        [&] { return Message().empty() && !IsLayerShown(IPB_WAITVIEW) && !IsLayerShown(IPB_LOADINGVIEW); }, 5000))
        << platform::ToUtf8(Message().c_str());

    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); }, 10000));
    const std::string title = platform::ToUtf8(music->GetTitle().Text());
    EXPECT_TRUE(
        RunUntil([&] { return Status().find("ipod sound PLAYING " + title + "\n") != std::string::npos; }, 3000))
        << Status();

    // Next: the next song shows at once and is chosen half a second later.
    Run(CiPodMusicSheet::kHoldMs + 500);
    const int before = music->GetTrackNumber();
    Tap(516, 446, 3000);
    EXPECT_TRUE(RunUntil([&] { return music->IsPlaying() && music->GetTrackNumber() != before; }, 5000));

    // Pulled: the message; plugged in again: the music page plays again.
    Console({"ipod", "detach"}, 1000);
    EXPECT_TRUE(RunUntil([&] { return Message() == u"iPod이 연결되어 있지 않습니다."; }, 5000));
    Console({"ipod", "attach", WREN_DEMO_CARD});
    EXPECT_TRUE(RunUntil([&] { return Message().empty() && music->IsPlaying(); }, 30000)) << Status();
    EXPECT_EQ(Page(), IPM_PLAYPANEL);

    // An iPod that stops answering: a message that it cannot be read.
    Console({"ipod", "fault", "silent"}, 1000);
    Tap(516, 446); // next: the iPod does not answer
    EXPECT_TRUE(RunUntil(
        [&] {
            return Message() == u"iPod과 연결상태가 좋지 않아 정보를 읽을 수 없습니다. 다시 연결해 주세요."
                || Message() == u"iPod이 연결되어 있지 않습니다.";
        },
        60000))
        << Status();
    Console({"ipod", "fault", "none"});
    music->Release();
}

TEST_F(IpodShell, TheMenusIpodActionOpensTheIpodScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    // The models stop the iPod at the end on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    Console({"ipod", "attach", WREN_DEMO_CARD});
    PushGlobalAction(FID_IPOD, AEV_DEFAULT, 0); // what the 3D menu's iPod button queues
    EXPECT_TRUE(RunUntil([&] { return core->GetShownView() == FID_IPOD; }, 5000)) << Status();
}

} // namespace

// The picture-in-picture layer in the running shell, driven through the
// board's console: with the navigation program and songs on the card and
// the music playing, the music screen's PIP button brings the map at the
// left and the music PIP at the right; the steering wheel's seek key plays
// the next song and the PIP shows it; the PIP's full-screen button brings
// the music screen back.
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MusicPIP.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Text.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class PIPShell : public BoardShellFixture {
protected:
    PIPShell() : BoardShellFixture("wren-pipshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        script.info.durationUs = 60 * 1000000LL;
        script.info.hasAudio = true;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            return std::make_unique<platform::media::FakeMediaEngine>(script);
        });
        platform::media::MediaWriteSpec song;
        song.container = "wav";
        song.audioCodec = "pcm_s16le";
        song.frames = 10;
        std::filesystem::create_directories(card.Path() + "/Songs");
        for (const char* name : {"1 one.wav", "2 two.wav", "3 three.wav"}) {
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(card.Path() + "/Songs/" + name, song, &error)) << error;
        }
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            Run(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string Tap(int x, int y) { return board->Run({"tap", std::to_string(x), std::to_string(y)}); }
    bool Shows(int view) { return board->Run({"status"}).find("view " + std::to_string(view)) != std::string::npos; }
    // The music PIP when the layer shows it.
    CMusicPIP* Pip()
    {
        COverlaySheet* layer = core->GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_MUSIC)
            return nullptr;
        return dynamic_cast<CMusicPIP*>(layer->GetActivePage());
    }

    TempFolder card{"wren-pipshell-card"};
    platform::media::FakeMediaEngine::Script script;
    CMusicModel* music = nullptr;
};

TEST_F(PIPShell, TheMusicBesideTheMapAndBack)
{
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->GetNaviMode() == NAVI_READY; })) << core->GetNaviMode();
    // From the FM screen, the mode key's source chooser, its music button.
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(Tap(400, 308), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC); })) << board->Run({"status"});
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screens and the center's list keep it
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    const int first = music->GetCurrentIndex();

    // The PIP button: the map at the left, the music PIP at the right.
    ASSERT_EQ(Tap(661 + 70, 75 + 33), "OK");
    ASSERT_TRUE(RunUntil([&] { return Pip() != nullptr && core->GetFidNavi() > 0; }))
        << board->Run({"status"}) << " navi " << core->GetFidNavi();
    // The main window stands where the layer stands, the map beside it.
    const RECT home = core->GetOsdLayer()->GetHomeRect();
    EXPECT_EQ(home.left, PIP_X);
    EXPECT_EQ(home.right - home.left, PIP_WIDTH);
    EXPECT_EQ(home.bottom - home.top, PIP_HEIGHT);

    // The steering wheel's seek key plays the next song.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetCurrentIndex() == first + 1 && music->GetState() == MMS_PLAYING; }));
    Run(500);
    ASSERT_NE(Pip(), nullptr);
    EXPECT_EQ(music->GetCurrentIndex(), first + 1);

    // The full-screen button: the music screen again.
    ASSERT_EQ(Tap(PIP_X + 269 + 62, 407 + 27), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC) && core->GetFidNavi() == 0; }))
        << board->Run({"status"}) << " navi " << core->GetFidNavi();
}

} // namespace

// The music screen in the running shell on the simulated board, driven as
// a person drives it through the console: from the FM radio the unit runs
// after its intro, the mode key's source chooser and its music button open
// the screen (a card already in plays then, and so does a USB disk in
// before the unit started), a card of songs inserted plays
// them one after another, the steering wheel's seek key skips, a song
// tapped in the play list plays, and the card pulled leaves the screen with
// its message. The players' engines are fake (the clock moves with every
// sleep of the unit); the songs are real files the test writes.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/Music.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/screens/overlays/OSDMediaView.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/MediaFileList.h"
#include "Source/ui/MediaFolderView.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "sim/phone/BluetoothPhone.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"
#include "tests/wren/shell/BoardSteps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr std::int64_t kMusicShellSongUs = 60 * 1000000LL;

class MusicShell : public BoardShellFixture {
protected:
    MusicShell() : BoardShellFixture("wren-musicshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        script.info.durationUs = kMusicShellSongUs;
        script.info.hasAudio = true;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        platform::media::MediaWriteSpec song;
        song.container = "wav";
        song.audioCodec = "pcm_s16le";
        song.frames = 10;
        std::filesystem::create_directories(card.Path() + "/Songs");
        for (const char* name : {"1 one.wav", "2 two.wav", "3 three.wav", "4 four.wav"}) {
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(card.Path() + "/Songs/" + name, song, &error)) << error;
        }
    }
    void TearDown() override
    {
        platform::Screen::Get().SetBackend(nullptr); // a first-frame watch a case left
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    std::string Current() const
    {
        const IxString name = music->Targets().GetCurrentTargetName();
        return name.IsEmpty() ? std::string() : platform::ToUtf8(name.Text());
    }
    // From the FM screen, the mode key's source chooser, its music button.
    void OpenFromTheRadio()
    {
        ASSERT_EQ(core->GetShownView(), FID_FM);
        ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
        Run(500);
        ASSERT_EQ(Tap(400, 308), "OK");
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC); })) << board->Run({"status"});
    }
    CMusic* Screen() { return dynamic_cast<CMusic*>(frame->FindElement(IXFIND_ID, FID_MUSIC, nullptr, frame, frame)); }

    TempFolder card{"wren-musicshell-card"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMusicModel* music = nullptr;
};

TEST_F(MusicShell, TheTitlesModeButtonOpensTheMenuAndTheListPagesBackButtonSitsWhereItIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    ASSERT_EQ(Tap(731, 243), "OK"); // the play list
    Run(300);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_EQ(Screen()->GetActivePageId(), MUS_LISTPAGE);
    // The list page's back button takes the title's place: a touch there
    // brings the play page back, a second one the 3D menu.
    ASSERT_EQ(Tap(731, 38), "OK");
    Run(300);
    EXPECT_EQ(Screen()->GetActivePageId(), MUS_PLAYPAGE);
    EXPECT_EQ(core->GetShownView(), FID_MUSIC);
    ASSERT_EQ(Tap(731, 38), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_GATE; })) << core->GetShownView();
}

TEST_F(MusicShell, ACardOfSongsPlaysOnTheMusicScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screen and the center's list keep it

    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(music->Targets().GetTargetList().Count(), 4);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 0) << Current();

    // A song's end starts the next.
    ASSERT_NE(fake, nullptr);
    fake->Raise(platform::media::MediaEvent{platform::media::kMediaEventComplete, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return music->Targets().GetCurrentIndex() == 1 && music->GetState() == MMS_PLAYING; }));

    // The steering wheel's seek key skips to the next.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->Targets().GetCurrentIndex() == 2 && music->GetState() == MMS_PLAYING; }))
        << Current();

    // The play list; its first row tapped plays the first song.
    ASSERT_EQ(Tap(661 + 70, 209 + 34), "OK");
    Run(300);
    ASSERT_NE(Screen(), nullptr);
    ASSERT_EQ(Screen()->GetActivePageId(), MUS_LISTPAGE);
    ASSERT_EQ(Tap(300, 154 + PLP_ROWHEIGHT / 2), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->Targets().GetCurrentIndex() == 0 && music->GetState() == MMS_PLAYING; }))
        << Current();
    EXPECT_EQ(Screen()->GetActivePageId(), MUS_PLAYPAGE);

    // The card pulled: the screen stays with its message.
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE; }));
    Run(500);
    EXPECT_TRUE(Shows(FID_MUSIC));
    IxElement* message = Screen()->FindElement(IXFIND_ID, MUS_STORAGEMESSAGE, nullptr, Screen(), Screen());
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->HasFlag(IXF_HIDDEN));
}

TEST_F(MusicShell, OverTheMapTheBarShowsTheNextSongAndAnnouncesOneThatCannotPlay)
{
    // The songs on the navigation program's card.
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; }));
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release();
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    COverlaySheet* osd = core->Osd().GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0 && !osd->IsSuppressed(); }));
    ASSERT_EQ(osd->GetPage(), FID_MUSIC);
    auto* bar = dynamic_cast<COSDMediaView*>(osd->GetActivePage());
    ASSERT_NE(bar, nullptr);
    Run(OSD_TIMEOUT + 500);
    ASSERT_FALSE(osd->IsShown());

    // The next key: the next song, its title on the bar.
    const int before = music->Targets().GetCurrentIndex();
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return music->Targets().GetCurrentIndex() == before + 1 && music->GetState() == MMS_PLAYING;
    })) << Current();
    EXPECT_TRUE(osd->IsShown());

    // The song breaks off: the bar tells, and the next one plays 5 s later.
    const int broken = music->Targets().GetCurrentIndex();
    ASSERT_NE(fake, nullptr);
    fake->Raise(platform::media::MediaEvent{platform::media::kMediaEventErrorAbort, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return bar->IsSkipPending(); }));
    Run(100);
    EXPECT_TRUE(osd->IsShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SongThatCannotPlay"));
    // (The unit's sleeps move the clock too: the wait is short of the delay.)
    Run(OSDBAR_SKIPDELAY - 1500);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), broken);
    ASSERT_TRUE(RunUntil([&] {
        return music->Targets().GetCurrentIndex() == broken + 1 && music->GetState() == MMS_PLAYING;
    })) << Current();
}

TEST_F(MusicShell, ACardAlreadyInPlaysWhenTheScreenFirstOpens)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    Run(2000);
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screen and the center's list keep it
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(music->Targets().GetTargetList().Count(), 4);
}

// The music screen asked for over the radio is on the display before the
// audio processor's sequence of the source change: the radio's mute, the
// switch to the card's input and the unmute, in that order, all follow the
// screen's first frame.
TEST_F(MusicShell, TheMusicScreenShowsBeforeTheSourcesMuteAndSwitchSteps)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    Run(2000);
    auto watch = std::make_unique<FirstScreenFrame>(*board, FID_MUSIC);
    FirstScreenFrame* first = watch.get();
    platform::Screen::Get().SetBackend(std::move(watch));
    const std::size_t before = Steps(board->Audio()).size();
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    ASSERT_TRUE(RunUntil([&] { return first->seen.has_value() && first->seen->nextTick != 0; }));
    const FirstScreenFrame::Seen seen = *first->seen;
    platform::Screen::Get().SetBackend(nullptr); // the watch goes with it
    EXPECT_EQ(seen.audioSteps, before);
    const std::vector<Step> audio = After(board->Audio(), before);
    std::vector<Step> sequence;
    for (const Step& step : audio)
        if (step.what != "volume" && sequence.size() < 3)
            sequence.push_back(step);
    EXPECT_EQ(sequence, (std::vector<Step>{{"mute", 1}, {"main source", 0}, {"mute", 0}}))
        << ::testing::PrintToString(audio);
}

// A USB disk in before the unit starts: the host driver's notice of it
// once the unit runs mounts it, and the music screen plays its songs.
TEST_F(MusicShell, AUsbDiskInBeforeTheStartIsMountedAndPlaysOnTheMusicScreen)
{
    ASSERT_EQ(board->Run({"card", "insert", "usb", card.Path()}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    constexpr int kMounted = 3; // the device manager's state of a mounted disk
    ASSERT_TRUE(RunUntil([] { return IxModelCenter::GetInstance()->Devices().GetState(DEVNO_USB) == kMounted; }));
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screen and the center's list keep it
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(music->GetTargetStorageId(), DEVNO_USB);
    EXPECT_EQ(music->Targets().GetTargetList().Count(), 4);
}

// The 3D menu reached from the radio by its mode button; its music button
// (on the multimedia row) queues the music screen, which opens.
TEST_F(MusicShell, TheMenusMusicButtonOpensTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    // What the menu queues when its music button is chosen, taken out of
    // the queue as the end of a handler takes it.
    PushGlobalAction(FID_MUSIC, AEV_DEFAULT, 0);
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
    }
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC); })) << board->Run({"status"});
    // The screen made the music model: the center lists it.
    EXPECT_NE(IxModelCenter::GetInstance()->Models().FindModel(MODELID_MUSIC), nullptr);
}

// The mode key's Bluetooth button over the playing card: the Bluetooth
// screen takes the sound (the audio processor's input is the module's) and
// the card's music stops playing underneath.
TEST_F(MusicShell, TheBluetoothScreenTakesTheSoundFromTheCardsMusic)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screen and the center's list keep it
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    EXPECT_EQ(board->Audio().Value(AudioIoctl::MainSource), 0);

    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(Tap(670, 170), "OK"); // Bluetooth
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH); })) << board->Run({"status"});
    Run(500);
    EXPECT_EQ(board->Audio().Value(AudioIoctl::MainSource), sim::CBluetoothPhone::kBluetoothInput);
    EXPECT_NE(music->GetState(), MMS_PLAYING);
}

// The play list browsed on one card, the card changed for another while the
// play page shows: the list page shows the new card's folder of the song in
// play with its songs, not the old card's folder with empty rows.
TEST_F(MusicShell, TheListPageFollowsTheCardInPlayAfterTheCardChanged)
{
    TempFolder other{"wren-musicshell-other"};
    std::filesystem::create_directories(other.Path() + "/Album");
    for (const char* name : {"a.wav", "b.wav"})
        std::filesystem::copy_file(card.Path() + "/Songs/1 one.wav", other.Path() + "/Album/" + name);
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(OpenFromTheRadio());
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screen and the center's list keep it
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    ASSERT_EQ(Tap(731, 243), "OK"); // the play list
    Run(300);
    ASSERT_EQ(Screen()->GetActivePageId(), MUS_LISTPAGE);
    EXPECT_EQ(platform::ToUtf8(Screen()->GetBrowsedFolder().Text()), "\\Storage Card\\Songs");
    ASSERT_EQ(Tap(731, 38), "OK"); // back to the play page
    Run(300);
    ASSERT_EQ(Screen()->GetActivePageId(), MUS_PLAYPAGE);

    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_IDLE; }));
    ASSERT_EQ(board->Run({"card", "insert", "sd1", other.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    ASSERT_EQ(Tap(731, 243), "OK");
    Run(300);
    ASSERT_EQ(Screen()->GetActivePageId(), MUS_LISTPAGE);
    EXPECT_EQ(platform::ToUtf8(Screen()->GetBrowsedFolder().Text()), "\\Storage Card\\Album");
    auto* list
        = dynamic_cast<CMediaFileListCtrl*>(Screen()->FindElement(IXFIND_ID, MFV_LIST, nullptr, Screen(), Screen()));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 2);
    EXPECT_EQ(list->RowKind(list->GetCount() - 1), MFR_FILE);
    EXPECT_EQ(platform::ToUtf8(list->RowPath(list->GetCount() - 1).Text()).rfind("\\Storage Card\\Album\\", 0), 0u);
}

} // namespace

// The iPod screen over the iPod models and the board's iPod, on the manual
// clock, driven through the kernel and compared pixel for pixel with its
// references: the music page playing with each play-mode icon, a previewed
// title, the information popup, the busy views over the page; the track
// preview's wraps, its one selection after quick steps and its rest after
// a track started; the shuffle and repeat steps; the iPod pulled while the
// wait view shows; the no-file message and its hand-over to the films; the
// connection looked at every 500 ms until the iPod is reported.
#include "Source/screens/media/IpodSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/IpodFlags.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicParts.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/ModelProgressBar.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ipodtest;

constexpr int kSongs = 4; // the root's list of every song

// Twelve songs of one artist on one album, the third with a long title.
sim::IpodLibrary Twelve()
{
    sim::IpodLibrary library;
    library.folder = "/library";
    for (int i = 0; i < 12; ++i) {
        sim::IpodTrack track;
        const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
        track.path = "t" + number + ".mp3";
        track.title = i == 2 ? "노래 03 - 비 내리는 고속도로를 달리며 듣는 아주 긴 제목의 노래" : "노래 " + number;
        track.artist = "가수 가";
        track.album = "첫 앨범";
        track.genre = "Pop";
        track.lengthMs = 185000;
        library.tracks.push_back(track);
    }
    return library;
}

class IpodSheetTest : public IpodFixture {
protected:
    void SetUp() override
    {
        IpodFixture::SetUp();
        ResetIpodFlags();
        CopyPictures();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        attachAsked = std::make_unique<frametest::ActionListener>(IXA_DEVICENOTICE);
    }
    void TearDown() override
    {
        attachAsked.reset();
        for (int layer : {int{IPI_POPUP}, int{IPB_WAITVIEW}, int{IPB_LOADINGVIEW}, int{FID_IPOD}})
            if (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        Pump();
        ResetIpodFlags();
        IpodFixture::TearDown();
    }
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* folder : {"ipod", "Basic", "Multi media", "DVD", "Bluetooth", "PIP"}) {
            fs::create_directories(to / folder);
            for (const auto& file : fs::directory_iterator(from / folder))
                fs::copy_file(file.path(), to / folder / file.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    // The iPod plugged in with the library, the screen shown on it.
    void Show(const sim::IpodLibrary& library = Twelve())
    {
        MakeMusic();
        Attach(library);
        frame->NotifyDeviceCheck(AEV_ATTACH, DEVNO_IPOD); // as the shell tells the device manager
        Run();
        sheet = new CiPodSheet;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_IPOD, 0);
        sheet->Create(&params);
        ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
        page = sheet->GetMusicPage();
        ASSERT_NE(page, nullptr);
    }
    // The songs list played from the song.
    void PlaySong(int song)
    {
        CDataNode* songs = music->GetRoot()->ChildAt(kSongs);
        ASSERT_NE(songs, nullptr);
        music->SetCurrentNode(songs);
        music->Browse().LoadNode(songs);
        Run();
        ASSERT_EQ(music->IPodSelectAndReshuffle(songs, song, TRUE), 1);
        Run();
        ASSERT_EQ(Playing(), song);
        Rest();
    }
    // The clock on by ms, the kernel's timers and queue run; the bridges
    // rest (their reads' waits would move the clock on).
    void Tick(int ms)
    {
        for (int step = 0; step < ms; step += 100) {
            clock.Advance(static_cast<std::uint64_t>(std::min(100, ms - step)));
            Drain();
        }
    }
    void Drain()
    {
        Pump();
        kernel->DrainQueue();
        Pump();
    }
    // What the iPod was asked done, then past the hold after a track
    // started and the wait view's time-out.
    void Rest()
    {
        Run();
        Tick(CiPodMusicSheet::kHoldMs + 100);
        Run();
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Drain();
    }
    // The shown play position and the title's scroll made those of a known
    // clock: the bridges' waits move the clock on by what the host's
    // threads take.
    // The time text and the bar at that second, whatever the model's own
    // time reports set meanwhile.
    void ShowPositionAt(int seconds)
    {
        page->ShowPosition(seconds);
        auto* panel = dynamic_cast<IxView*>(page->FindElement(IXFIND_ID, IPM_PLAYPANEL, nullptr, page, page));
        ASSERT_NE(panel, nullptr);
        auto* bar = dynamic_cast<CModelProgressBar*>(panel->ChildAt(POINT{100, 373}));
        ASSERT_NE(bar, nullptr);
        bar->ShowPosition(seconds);
    }
    void Freeze(int seconds)
    {
        ShowPositionAt(seconds);
        if (TitleFont() == MediaFont(mediafont::FONT_TITLE)) {
            SetChildText(page, IPM_TITLE, IxString(), FALSE);
            SetChildText(page, IPM_TITLE, music->GetTitle(), TRUE);
        }
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    std::u16string Text(int id) const
    {
        IxString text;
        QueryChild(page, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return std::u16string(text.Text());
    }
    std::u16string Message() const { return std::u16string(sheet->GetReadingPanel()->GetMessage().Text()); }
    bool PanelShown() const { return !sheet->GetReadingPanel()->HasFlag(IXF_HIDDEN); }
    int TitleFont() const
    {
        auto* title = dynamic_cast<IxMarqueeText*>(page->FindElement(IXFIND_ID, IPM_TITLE, nullptr, page, page));
        return title ? title->GetFont() : -1;
    }
    bool TimerSet(UINT_PTR id) const { return kernel->IsTimerSet(page, id); }

    CiPodSheet* sheet = nullptr;
    CiPodMusicSheet* page = nullptr;
    std::unique_ptr<frametest::ActionListener> attachAsked;
};

TEST_F(IpodSheetTest, MusicPagePlaying)
{
    Show();
    PlaySong(2);
    EXPECT_EQ(Text(IPM_COUNTER), u"3/12");
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The long title scrolls once it stood for its delay.
    Tick(11000);
    ShowPositionAt(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MusicPagePlayingScrolled"));
}

TEST_F(IpodSheetTest, PlayModeIcons)
{
    Show();
    PlaySong(2);
    struct Case {
        const char* reference;
        int steps; // shuffle steps from off
        bool repeatOne;
    };
    const Case cases[] = {{"RepeatOne", 0, true}, {"ShuffleSongs", 1, false}, {"ShuffleAlbums", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        if (c.repeatOne) {
            ASSERT_TRUE(music->SendCommand(IPC_REPEATONE, 0));
            Run();
        }
        for (int i = 0; i < c.steps; ++i)
            Key(IPM_SHUFFLE, AEV_DEFAULT);
        Rest();
        page->RefreshPlayModeIcons();
        Freeze(15);
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(c.reference));
        while (page->GetShuffleStep() != 0)
            Key(IPM_SHUFFLE, AEV_DEFAULT);
        Rest();
    }
}

TEST_F(IpodSheetTest, PreviewedTitleAndInformationPopup)
{
    Show();
    PlaySong(2);
    Key(IPM_NEXT, AEV_DEFAULT);
    EXPECT_EQ(page->GetPendingIndex(), 3);
    EXPECT_EQ(TitleFont(), MediaFont(mediafont::FONT_HELD)); // the preview's
    EXPECT_EQ(Text(IPM_COUNTER), u"4/12");
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PreviewedTitle"));
    Rest();
    Key(IPM_INFO, AEV_DEFAULT);
    ASSERT_TRUE(frame->IsLayerShown(IPI_POPUP));
    Freeze(4);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("InformationPopup"));
    Key(BTN_POPUP_OK, AEV_DEFAULT);
    Pump();
    EXPECT_FALSE(frame->IsLayerShown(IPI_POPUP));
}

TEST_F(IpodSheetTest, WaitAndLoadingViewsOverThePage)
{
    Show();
    PlaySong(2);
    Key(IPM_SHOWLOADING, AEV_DEFAULT);
    Key(IPM_SHOWWAIT, AEV_DEFAULT);
    ASSERT_TRUE(frame->IsLayerShown(IPB_WAITVIEW));
    ASSERT_TRUE(frame->IsLayerShown(IPB_LOADINGVIEW));
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The wait view goes after 1500 ms though no page takes it away.
    Tick(CiPodSheet::kWaitTimeoutMs - 100);
    EXPECT_TRUE(frame->IsLayerShown(IPB_WAITVIEW));
    Tick(200);
    EXPECT_FALSE(frame->IsLayerShown(IPB_WAITVIEW));
}

TEST_F(IpodSheetTest, PreviewWrapsAtTheEnds)
{
    Show();
    struct Case {
        int playing;
        int key;
        const char16_t* counter;
        int chosen;
    };
    const Case cases[] = {
        {0, IPM_PREVIOUS, u"12/12", 11},
        {11, IPM_NEXT, u"1/12", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        PlaySong(c.playing);
        Key(c.key, AEV_DEFAULT);
        EXPECT_EQ(page->GetPendingIndex(), c.chosen);
        EXPECT_EQ(Text(IPM_COUNTER), c.counter);
        EXPECT_EQ(Playing(), c.playing); // shown, not chosen yet
        Tick(CiPodMusicSheet::kSelectMs + 100);
        Run();
        EXPECT_EQ(Playing(), c.chosen);
        EXPECT_EQ(TitleFont(), MediaFont(mediafont::FONT_TITLE)); // chosen: the title's own font
        Rest();
    }
}

TEST_F(IpodSheetTest, QuickStepsChooseTheLastOnceAndRestAfter)
{
    Show();
    PlaySong(2);
    for (int i = 0; i < 3; ++i) {
        Key(IPM_NEXT, AEV_DEFAULT);
        Tick(100);
    }
    EXPECT_EQ(Text(IPM_COUNTER), u"6/12");
    EXPECT_EQ(Playing(), 2);
    Tick(CiPodMusicSheet::kSelectMs);
    EXPECT_FALSE(TimerSet(page->SelectTimerId())); // chosen once
    Run();
    EXPECT_EQ(Playing(), 5);
    // While the wait view shows and the hold runs, steps are not taken.
    Key(IPM_SHOWWAIT, AEV_DEFAULT);
    ASSERT_TRUE(TimerSet(page->HoldTimerId()));
    Key(MUS_KEY_NEXT, AEV_SHORTEND);
    Key(IPM_NEXT, AEV_DEFAULT);
    EXPECT_EQ(page->GetPendingIndex(), 5);
    EXPECT_FALSE(TimerSet(page->SelectTimerId()));
    Rest();
    EXPECT_EQ(page->GetPendingIndex(), -1);
    EXPECT_EQ(Playing(), 5);
}

TEST_F(IpodSheetTest, ShuffleKeyCyclesAndRepeatOneComesFirst)
{
    Show();
    PlaySong(2);
    EXPECT_EQ(page->GetShuffleStep(), 0);
    for (int expected : {1, 2, 0, 1}) {
        Key(MUS_KEY_RANDOM, AEV_HOLDSTART);
        Run();
        EXPECT_EQ(page->GetShuffleStep(), expected);
        Rest();
    }
    // With repeat one the shuffle step first asks for repeat all.
    while (page->GetShuffleStep() != 0) // off again
        Key(IPM_SHUFFLE, AEV_DEFAULT);
    Rest();
    ASSERT_TRUE(music->SendCommand(IPC_REPEATONE, 0));
    Run();
    ASSERT_EQ(music->GetBridgeStatus(IPQ_REPEAT, 0), 1);
    Key(IPM_SHUFFLE, AEV_DEFAULT);
    Run();
    EXPECT_EQ(music->GetBridgeStatus(IPQ_REPEAT, 0), 2);
    EXPECT_EQ(page->GetShuffleStep(), 1);
    Rest();
}

TEST_F(IpodSheetTest, RepeatStep)
{
    Show();
    PlaySong(2);
    struct Case {
        int before;
        int after;
    };
    ASSERT_TRUE(music->SendCommand(IPC_REPEATONE, 0));
    Run();
    Key(IPM_SHUFFLE, AEV_DEFAULT); // repeat all, shuffle songs
    Run();
    Rest();
    ASSERT_EQ(page->GetShuffleStep(), 1);
    for (const Case& c : {Case{2, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.before);
        ASSERT_EQ(music->GetBridgeStatus(IPQ_REPEAT, 0), c.before);
        Key(MUS_KEY_REPEAT, AEV_HOLDSTART);
        Run();
        EXPECT_EQ(music->GetBridgeStatus(IPQ_REPEAT, 0), c.after);
        EXPECT_EQ(page->GetShuffleStep(), 0); // the repeat step ends shuffle
        Rest();
    }
}

TEST_F(IpodSheetTest, FastSearchPressedHeldAndLetGo)
{
    Show();
    PlaySong(2);
    // How far the song moves in a second of the clock.
    auto second = [this] {
        const DWORD before = ipod->Database().Position(clock.Now());
        clock.Advance(1000);
        return static_cast<int>(ipod->Database().Position(clock.Now()) - before);
    };
    ASSERT_LE(second(), 1000);
    Key(MUS_KEY_SEEKUP, AEV_HOLDSTART);
    EXPECT_TRUE(ChildHasFlags(page, IPM_FASTFORWARD, IXF_PRESSED));
    Run();
    EXPECT_GE(second(), 3000); // fast forward
    Key(MUS_KEY_SEEKUP, AEV_LONGEND);
    EXPECT_FALSE(ChildHasFlags(page, IPM_FASTFORWARD, IXF_PRESSED));
    Run();
    EXPECT_LE(second(), 1000); // played on
    EXPECT_FALSE(TimerSet(page->SearchEndTimerId()));
    EXPECT_EQ(State(), IpodPlayState::Playing);
}

TEST_F(IpodSheetTest, IpodPulledWhileTheWaitViewShows)
{
    Show();
    PlaySong(2);
    Key(IPM_SHOWWAIT, AEV_DEFAULT);
    ASSERT_TRUE(frame->IsLayerShown(IPB_WAITVIEW));
    Detach();
    frame->NotifyDeviceCheck(AEV_DETACH, DEVNO_IPOD);
    Run();
    EXPECT_FALSE(frame->IsLayerShown(IPB_WAITVIEW));
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Message(), u"iPod이 연결되어 있지 않습니다.");
}

// The connection given up (the iPod stopped answering) comes as the iPod's
// detach too: while "CST1:" still has the iPod on its connector the panel
// asks for it to be plugged in again rather than saying it is missing.
TEST_F(IpodSheetTest, ADetachWithTheIpodStillPluggedAsksToReconnect)
{
    Show();
    PlaySong(2);
    const struct {
        bool plugged;
        const char16_t* message;
    } cases[] = {
        {true, u"iPod과 연결상태가 좋지 않아 정보를 읽을 수 없습니다. 다시 연결해 주세요."},
        {false, u"iPod이 연결되어 있지 않습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugged);
        frame->NotifyDeviceCheck(AEV_ATTACH, DEVNO_IPOD);
        Run();
        connection->SetIpod(c.plugged);
        frame->NotifyDeviceCheck(AEV_DETACH, DEVNO_IPOD);
        Run();
        EXPECT_TRUE(PanelShown());
        EXPECT_EQ(Message(), c.message);
    }
}

TEST_F(IpodSheetTest, NoPlayableFileKeepsTheMessageOrHandsOverToTheFilms)
{
    Show();
    PlaySong(2);
    for (DWORD noVideo : {1u, 0u}) {
        SCOPED_TRACE(noVideo);
        s_fiPodNoPlayableFile = noVideo;
        page->ShowMessage(MSG_MODELERROR);
        EXPECT_EQ(Message(), u"재생 가능한 파일을 찾을수 없습니다.");
        EXPECT_EQ(s_fiPodNoMusicFile, 1u);
        Tick(CiPodMusicSheet::kNoFileMs - 100);
        EXPECT_EQ(sheet->GetActivePage(), page);
        Tick(200);
        // The screen takes the request for the films' page.
        EXPECT_EQ(sheet->GetActivePage() == page, noVideo != 0);
        EXPECT_TRUE(PanelShown());
        if (noVideo) {
            EXPECT_EQ(Message(), u"재생 가능한 파일을 찾을수 없습니다.");
        }
    }
}

TEST_F(IpodSheetTest, ConnectionPolledEvery500msUntilReported)
{
    Show();
    Detach();
    frame->NotifyDeviceCheck(AEV_DETACH, DEVNO_IPOD);
    Run();
    attachAsked->heard.clear();
    page->ShowMessage(MSG_DEVICEFAILED);
    EXPECT_EQ(Message(), u"iPod이 연결되어 있지 않습니다.");
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(TimerSet(page->PollTimerId())) << i;
        Tick(CiPodMusicSheet::kPollMs);
    }
    EXPECT_TRUE(attachAsked->heard.empty());
    connection->SetIpod(true);
    Tick(CiPodMusicSheet::kPollMs);
    ASSERT_EQ(attachAsked->heard.size(), 1u);
    EXPECT_EQ(attachAsked->heard[0], (frametest::ActionListener::Heard{IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_IPOD}));
    EXPECT_FALSE(TimerSet(page->PollTimerId()));
    Tick(2000);
    EXPECT_EQ(attachAsked->heard.size(), 1u); // queued once
}

} // namespace

// The music picture-in-picture screen in the PIP layer beside the map: the
// song playing, preparing (red), the failure (yellow) with the next song 5 s
// after the last failure (one timer), the storage message with the album
// art gone, held buttons in yellow and the keys turned into the player's
// actions.
#include "Source/screens/media/MusicPIP.h"

#include "Lib_cpp/controls/MarqueeText.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/media/MusicFixture.h"

#include <filesystem>
#include <memory>

namespace {

using musictest::MusicFixture;

// Adds the PIP layer that hosts the music page, with lookups, fonts and visibility taken from that
// page rather than from the full music screen.
class MusicPIPTest : public MusicFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / "PIP";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images" / "PIP";
        fs::create_directories(to.parent_path());
        // The PIP pictures are copied into the unit's NAND tree before MusicFixture::SetUp runs,
        // so they are in place once the base fixture starts; overwrite_existing lets the copy
        // succeed where the files are already there.
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        MusicFixture::SetUp();
    }
    void ShowPip()
    {
        // Static, so the table array stays valid after ShowPip returns, whatever CPIPMain keeps of
        // it.
        static const CScreenTable tables[] = {MediaPipPages()};
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        // The layer is made at PIP_X with the PIP's size and hidden at first; the IsShown
        // assertion after SetPage checks it has been shown by then.
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        // Page 2 of the layer is switched to the music view, and Settle lets the switch finish
        // before the active page is read.
        layer->SetPage(2, FID_MUSIC, 0);
        Settle();
        pip = dynamic_cast<CMusicPIP*>(layer->GetActivePage());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(layer->IsShown());
    }
    IxElement* PipChild(int id) { return pip->FindElement(IXFIND_ID, id, nullptr, pip, pip); }
    std::string PipText(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(PipChild(id));
        return label ? platform::ToUtf8(label->GetText().Text()) : "-";
    }
    int PipFont(int id)
    {
        if (auto* label = dynamic_cast<IxTextLabel*>(PipChild(id)))
            return label->GetFont();
        // The title may be a marquee instead of a text label, so both kinds are tried; -1 comes
        // back when the id is neither.
        auto* marquee = dynamic_cast<IxMarqueeText*>(PipChild(id));
        return marquee ? marquee->GetFont() : -1;
    }
    bool PipVisible(int id)
    {
        IxElement* child = PipChild(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The model's notice as the screen hears it.
    void Notify(int code, LPARAM value)
    {
        // The model's id is the sender and the code the notice, as the model itself would
        // broadcast; Settle lets the page handle it before the checks.
        IxBroadcast(static_cast<WORD>(music->GetModelId()), static_cast<WORD>(code), value);
        Settle();
    }
    void Fail()
    {
        IxBusyScope busy(frame);
        // The same entry the screen test uses for a song that cannot play, made inside a busy
        // scope.
        pip->ChangeMode(MMR_CODEC, 0);
    }

    CPIPMain* layer = nullptr;
    CMusicPIP* pip = nullptr;
};

TEST_F(MusicPIPTest, Playing)
{
    WriteSongs(musictest::kSongCount, true);
    ShowPip();
    // Song 0 is the covered MP3; while it plays, pause is shown in place of play and the title is
    // white.
    Play(0);
    EXPECT_NE(PipText(MVC_FOLDER), "");
    EXPECT_TRUE(PipVisible(PIP_PAUSE));
    EXPECT_FALSE(PipVisible(PIP_PLAY));
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_WHITE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MusicPIPTest, PreparingInRedThenWhiteWhenItPlays)
{
    WriteSongs(3, false);
    ShowPip();
    Play(1);
    // The preparing notice turns the title and folder red; both the playing and the paused notice
    // that follow a preparing one bring them back to white.
    Notify(MME_PREPARING, 1);
    Repaint();
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_RED));
    EXPECT_EQ(PipFont(MVC_FOLDER), MediaFont(PIPF_RED));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Notify(MMN_PLAYING, 1);
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_WHITE));
    Notify(MME_PREPARING, 1);
    Notify(MMN_PAUSED, 1);
    EXPECT_EQ(PipFont(MVC_FOLDER), MediaFont(PIPF_WHITE));
}

TEST_F(MusicPIPTest, PlayErrorInYellowThenTheNextSong)
{
    WriteSongs(musictest::kSongCount, false);
    ShowPip();
    Play(3);
    Fail();
    Repaint();
    EXPECT_TRUE(pip->IsFailureShown());
    EXPECT_EQ(PipText(MVC_FOLDER), "재생 할 수 없는 파일 입니다.");
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_YELLOW));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // After the failure wait the message is gone and the current index has moved from 3 to the
    // next song, 4.
    Wait(kPlayFailureMs);
    EXPECT_FALSE(pip->IsFailureShown());
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 4);
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_WHITE));
}

TEST_F(MusicPIPTest, TwoPlayErrorsInARowKeepOneTimer)
{
    WriteSongs(musictest::kSongCount, false);
    ShowPip();
    Play(3);
    Fail();
    // 3000 ms ends before the first failure's timer would fire, so the second failure arrives
    // while the first is still pending.
    Wait(3000);
    Fail();
    // 5 s after the second, not after the first: the one timer started
    // again.
    Wait(kPlayFailureMs - 100);
    // The wait so far is 3000 + kPlayFailureMs - 100 after the first failure, past where its own
    // timer would have fired, yet the index is still 3.
    EXPECT_TRUE(pip->IsFailureShown());
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 3);
    Wait(100);
    EXPECT_FALSE(pip->IsFailureShown());
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 4);
}

TEST_F(MusicPIPTest, MediaRemoved)
{
    WriteSongs(5, true);
    ShowPip();
    Play(0);
    // Counts the storage-message actions, so the check below shows the no-storage notice posts
    // exactly one.
    frametest::ActionListener posted(MUS_STORAGEMESSAGEPOSTED);
    Notify(MMN_NOSTORAGE, music->GetTargetStorageId());
    EXPECT_EQ(posted.heard.size(), 1u);
    EXPECT_TRUE(PipVisible(PIP_REMOVEDMESSAGE));
    EXPECT_TRUE(PipVisible(PIP_CHOOSEMESSAGE));
    EXPECT_FALSE(PipVisible(MVC_FOLDER));
    EXPECT_FALSE(PipVisible(MVC_TITLE));
    auto* art = dynamic_cast<CMusicTagPanel*>(PipChild(PIP_ALBUMART));
    ASSERT_NE(art, nullptr);
    // The default art is shown even though song 0 carries a cover, so the art is dropped along
    // with the file lines.
    EXPECT_TRUE(art->ShowsDefault());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MusicPIPTest, KeysBecomeThePlayersActions)
{
    WriteSongs(5, false);
    ShowPip();
    Play(0);
    frametest::ActionListener next(PIP_NEXT);
    frametest::ActionListener pause(PIP_PAUSE);
    frametest::ActionListener play(PIP_PLAY);
    // A short press of the wheel's next key reaches PIP_NEXT once, keeping its press kind.
    Act(PIPK_SWNEXT, AEV_SHORTPRESS);
    ASSERT_EQ(next.heard.size(), 1u);
    EXPECT_EQ(next.heard[0].kind, AEV_SHORTPRESS);
    // While playing, the play/pause key becomes pause, not play; the call-ended entry that follows
    // becomes play.
    Act(PIPK_PLAYPAUSE, AEV_SHORTPRESS);
    EXPECT_EQ(pause.heard.size(), 1u);
    EXPECT_EQ(play.heard.size(), 0u);
    Act(PIPK_CALLENDED, AEV_DEFAULT);
    EXPECT_EQ(play.heard.size(), 1u);
}

TEST_F(MusicPIPTest, AHeldNextButtonTurnsTheNamesYellow)
{
    WriteSongs(5, false);
    ShowPip();
    Play(0);
    Repaint();
    // The next button at (180, 405) 79 x 58 of the panel at x 400.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(PIP_X + 220, 430));
    Pump();
    // Waiting past PIP_HOLDMS makes the press a held one, which is what turns both names yellow.
    Wait(PIP_HOLDMS + 50);
    EXPECT_EQ(PipFont(MVC_TITLE), MediaFont(PIPF_YELLOW));
    EXPECT_EQ(PipFont(MVC_FOLDER), MediaFont(PIPF_YELLOW));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(PIP_X + 220, 430));
    Settle();
}

} // namespace

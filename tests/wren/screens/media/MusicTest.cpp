// The music screen: its play page with the album art of a song (or the
// default art), the album page, the play list at its top, middle and end,
// the failure message and the skip 5 s later, the storage messages, the
// page kept across a visit and the voice program's choice.
#include "Lib_cpp/controls/ListView.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/PlayListPage.h"
#include "tests/wren/screens/media/MusicFixture.h"

namespace {

using musictest::MusicFixture;

// Tag() is null when no element has MVC_TAG or it is not a CMusicTagPanel, so each test asserts on
// it first.
class MusicScreen : public MusicFixture {
protected:
    CMusicTagPanel* Tag() { return dynamic_cast<CMusicTagPanel*>(Child(MVC_TAG)); }
};

TEST_F(MusicScreen, PlayPageShowsTheSongsCoverArt)
{
    WriteSongs(musictest::kSongCount, true);
    ShowMusic();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetActivePageId(), MUS_PLAYPAGE);
    Play(0);
    ASSERT_NE(Tag(), nullptr);
    EXPECT_FALSE(Tag()->ShowsDefault());
    // The number is the current index plus one over the song count: index 0 of 30 reads "1/30".
    EXPECT_EQ(TextOf(MVC_NUMBER), "1/30");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MusicScreen, PlayPageShowsTheDefaultArtForASongWithout)
{
    WriteSongs(musictest::kSongCount, true);
    ShowMusic();
    // Index 1 is "02 Song 02.mp3", written as a one-byte file with no tags, so only the default
    // art can show.
    Play(1);
    ASSERT_NE(Tag(), nullptr);
    EXPECT_TRUE(Tag()->ShowsDefault());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MusicScreen, AnOggSongIsNotReadForArt)
{
    WriteSongs(2, true);
    // The file has the MP3 container and a cover, but its .ogg name alone keeps the panel on the
    // default art.
    const std::u16string ogg = WriteCoveredSong("03 Tagged.ogg");
    ShowMusic();
    ASSERT_NE(Tag(), nullptr);
    Tag()->SetSource(IxString(ogg.c_str()));
    EXPECT_TRUE(Tag()->ShowsDefault());
    // Switching back to the covered MP3 shows its art, proving the panel is not stuck on the
    // default; an empty source then returns to the default.
    Tag()->SetSource(IxString(Unit("01 Song 01.mp3").c_str()));
    EXPECT_FALSE(Tag()->ShowsDefault());
    Tag()->SetSource(IxString(u""));
    EXPECT_TRUE(Tag()->ShowsDefault());
}

TEST_F(MusicScreen, TheAlbumArtOpensTheAlbumPageWhereItTogglesPlay)
{
    WriteSongs(musictest::kSongCount, true);
    ShowMusic();
    Play(1);
    Act(MVC_TAG);
    EXPECT_EQ(screen->GetActivePageId(), MUS_ALBUMPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The state is checked as playing first, so the press and release inside the art on the album
    // page can be seen to pause it.
    EXPECT_EQ(music->GetState(), MMS_PLAYING);
    Act(MVC_TAG, AEV_PRESSED);
    Act(MVC_TAG, AEV_RELEASEDINSIDE);
    EXPECT_EQ(music->GetState(), MMS_PAUSED);
}

TEST_F(MusicScreen, ListPageAtTheTopMiddleAndEndOfThirtySongs)
{
    WriteSongs(musictest::kSongCount, false);
    ShowMusic();
    Play(0);
    Act(MSC_SHOWPAGEC);
    ASSERT_EQ(screen->GetActivePageId(), MUS_LISTPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ListTop"));
    // At the six rows a page the key test shows, two page-downs reach the middle of 30 songs and
    // six in all pass its end.
    Act(PLP_PAGEDOWN);
    Act(PLP_PAGEDOWN);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ListMiddle"));
    for (int i = 0; i < 4; ++i)
        Act(PLP_PAGEDOWN);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ListEnd"));
}

TEST_F(MusicScreen, ATappedRowPlaysItsSongAndReturnsToThePlayPage)
{
    WriteSongs(musictest::kSongCount, false);
    ShowMusic();
    Play(0);
    Act(MSC_SHOWPAGEC);
    // Half a row below the start of the third row from y 154 hits that row's middle, so index 2
    // plays and the play page returns.
    Tap(300, 154 + 2 * PLP_ROWHEIGHT + PLP_ROWHEIGHT / 2); // the third row
    Settle();
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 2);
    EXPECT_EQ(screen->GetActivePageId(), MUS_PLAYPAGE);
}

TEST_F(MusicScreen, ASongThatCannotPlayShowsTheMessageAndSkipsFiveSecondsLater)
{
    WriteSongs(musictest::kSongCount, false);
    ShowMusic();
    Play(3);
    {
        IxBusyScope busy(frame);
        screen->ChangeMode(MMR_CODEC, 0);
    }
    Repaint();
    EXPECT_TRUE(screen->IsFailureShown());
    EXPECT_EQ(TextOf(MVC_FOLDER), "재생 할 수 없는 파일 입니다.");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // Polls in 10 ms steps until the index leaves 3, giving up after 8000 ms; the skip must fall
    // between 5000 and 5100 ms after the message showed.
    const DWORD shown = GetTickCount();
    while (music->Targets().GetCurrentIndex() == 3 && GetTickCount() - shown < 8000)
        Wait(10);
    EXPECT_GE(GetTickCount() - shown, 5000u);
    EXPECT_LT(GetTickCount() - shown, 5100u);
    EXPECT_FALSE(screen->IsFailureShown());
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 4);
    EXPECT_NE(TextOf(MVC_FOLDER), "재생 할 수 없는 파일 입니다.");
}

TEST_F(MusicScreen, TheCardPulledShowsTheMessageAndLeavesTheAlbumPage)
{
    WriteSongs(5, false);
    ShowMusic();
    Play(0);
    Act(MVC_TAG);
    ASSERT_EQ(screen->GetActivePageId(), MUS_ALBUMPAGE);
    // The first detach, on the album page, only brings back the play page; the message checks
    // follow the second detach, sent with the play page active.
    Act(IXA_DEVICEEVENT, AEV_DETACH, music->GetTargetStorageId());
    EXPECT_EQ(screen->GetActivePageId(), MUS_PLAYPAGE);
    Act(IXA_DEVICEEVENT, AEV_DETACH, music->GetTargetStorageId());
    EXPECT_TRUE(Visible(MUS_STORAGEMESSAGE));
    EXPECT_EQ(TextOf(MUS_STORAGEMESSAGE), "선택한 미디어가 빠져 있습니다.");
    EXPECT_TRUE(Visible(MUS_CHOOSEMESSAGE));
    // In the place of the file's lines, both whole.
    for (int id : {MVC_FOLDER, MVC_TITLE, MVC_NUMBER})
        EXPECT_FALSE(Visible(id)) << id;
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MusicScreen, ThePageShownIsKeptForTheNextVisit)
{
    WriteSongs(5, false);
    ShowMusic();
    Play(0);
    Act(MSC_SHOWPAGEC);
    Hide(FID_MUSIC);
    // Hiding the screen stores the active page in the model's record; the word at MREC_KEPT holds
    // the list page's id.
    EXPECT_EQ(RecordWord(music->GetRecord().GetPayload(), MREC_KEPT), static_cast<DWORD>(MUS_LISTPAGE));
}

TEST_F(MusicScreen, TheVoiceChoicePlaysOnlyAnEntryOfTheList)
{
    WriteSongs(8, false);
    ShowMusic();
    Play(0);
    Act(MUS_VOICELIST, AEV_DEFAULT, VFL_CURRENT);
    // With 8 songs the current voice list holds 5 entries, so 5 is one past its end and -1 is
    // below it; neither moves playback from index 0.
    ASSERT_EQ(screen->GetVoiceFileList().nCount, 5);
    for (LPARAM bad : {LPARAM{5}, LPARAM{-1}}) {
        Act(MUS_VOICEPLAY, AEV_DEFAULT, bad);
        EXPECT_EQ(music->Targets().GetCurrentIndex(), 0) << bad;
    }
    Act(MUS_VOICEPLAY, AEV_DEFAULT, 3);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 3);
}

} // namespace

namespace {

TEST_F(MusicScreen, OnlyATouchInsideTheRoundArtOpensTheAlbumPage)
{
    WriteSongs(3, false);
    ShowMusic();
    Play(0);
    Tap(522 + 3, 127 + 3); // the art's corner, outside its circle
    EXPECT_EQ(screen->GetActivePageId(), MUS_PLAYPAGE);
    // A point 59 px in from the same corner lies inside the round art and opens the album page.
    Tap(522 + 59, 127 + 59);
    EXPECT_EQ(screen->GetActivePageId(), MUS_ALBUMPAGE);
}

TEST_F(MusicScreen, ListKeysStepPageAndOpen)
{
    WriteSongs(musictest::kSongCount, false);
    ShowMusic();
    Play(0);
    Act(MSC_SHOWPAGEC);
    IxElement* list = Child(MFV_LIST);
    ASSERT_NE(list, nullptr);
    // The list's first visible line, read after each step of the table below.
    const auto first = [&] { return list->Query(IXQ_LISTFIRSTLINE, nullptr); };
    const struct {
        int code;
        int kind;
        int firstLine;
    } steps[] = {
        {MUS_KEY_ENCPRESS, AEV_LONGPRESS, 0},  // the encoder's press held: taken without effect
        {PLP_PAGEDOWN, AEV_DEFAULT, 6},        // a page of six rows
        {MUS_KEY_PREVIOUS, AEV_SHORTPRESS, 7}, // a row down
        {MUS_KEY_SWNEXT, AEV_SHORTPRESS, 6},   // a row up
        {MUS_KEY_SWNEXT, AEV_HOLDSTART, 6},    // a press begins: nothing yet
        {PLP_PAGEUP, AEV_DEFAULT, 0},          // a page up
        {PLP_PAGEUP, AEV_DEFAULT, 0},          // never above the top
    };
    for (const auto& s : steps) {
        Act(s.code, s.kind);
        EXPECT_EQ(first(), s.firstLine) << s.code << " " << s.kind;
    }
    // None of the keys opened a row or played one: the list page stays and index 0 is still
    // current.
    EXPECT_EQ(screen->GetActivePageId(), MUS_LISTPAGE);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), 0);
}

} // namespace

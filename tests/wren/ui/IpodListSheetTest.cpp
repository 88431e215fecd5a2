// The iPod's list screen over the iPod models and the board's iPod, on the
// manual clock, driven through the kernel (keys with their kinds, the page
// buttons, taps) and compared pixel for pixel with its references: the
// songs at the top with the playing one marked, a later and the last page,
// an artist's albums, the films, an empty list, a pressed row and the way
// up; the page number and count with their wraps for 0, 4, 5 and 10
// entries; a held key of the plain kind that only repaints; the list's
// scroll notice; a song or film chosen plays through the shuffle-aware
// selection and asks for the sheet to close; the up-folder button.
#include "Source/ui/IpodListSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ipodtest;

constexpr int kListSheetId = 777; // the layer's id in the test, not a code

// The root's lists as the iPod names them.
constexpr int kArtists = 1;
constexpr int kSongs = 4;

// count songs by the artists in the order of their paths, each artist's
// songs on two albums taking turns, and two films.
sim::IpodLibrary Songs(int count, int artists = 1)
{
    sim::IpodLibrary library;
    library.folder = "/library";
    for (int i = 0; i < count; ++i) {
        sim::IpodTrack track;
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        track.path = "t" + number + ".mp3";
        track.title = "노래 " + number;
        const int artist = i * artists / (count > 0 ? count : 1);
        track.artist = std::string("가수 ") + static_cast<char>('A' + artist);
        track.album = std::string("앨범 ") + static_cast<char>('A' + artist) + (i % 2 ? "2" : "1");
        track.genre = "Pop";
        track.lengthMs = 180000;
        library.tracks.push_back(track);
    }
    for (const char* title : {"영화 하나", "영화 둘"}) {
        sim::IpodTrack film;
        film.path = std::string("film ") + title + ".mp4";
        film.title = title;
        film.lengthMs = 600000;
        film.video = true;
        library.tracks.push_back(film);
    }
    return library;
}

class IpodListTest : public IpodFixture {
protected:
    void SetUp() override
    {
        IpodFixture::SetUp();
        CopyPictures();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        back = std::make_unique<frametest::ActionListener>(IPL_BACK);
    }
    void TearDown() override
    {
        back.reset();
        if (frame->IsLayerShown(kListSheetId))
            frame->PopLayer(kListSheetId);
        Pump();
        IpodFixture::TearDown();
    }
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* folder : {"ipod", "Basic"}) {
            fs::create_directories(to / folder);
            for (const auto& file : fs::directory_iterator(from / folder))
                fs::copy_file(file.path(), to / folder / file.path().filename(), fs::copy_options::overwrite_existing);
        }
        fs::create_directories(to / "Multi media");
        fs::copy_file(from / "Multi media" / "back_all.bmp", to / "Multi media" / "back_all.bmp",
                      fs::copy_options::overwrite_existing);
    }
    // The music model plays the library from its first list.
    void PlayMusic(const sim::IpodLibrary& library)
    {
        MakeMusic();
        Attach(library);
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
    }
    // The model stands on the node, loaded.
    void Open(CiPodModel* model, CDataNode* node)
    {
        ASSERT_NE(node, nullptr);
        model->SetCurrentNode(node);
        model->Browse().LoadNode(node);
        Run();
    }
    CDataNode* RootList(CiPodModel* model, int index) { return model->GetRoot()->ChildAt(index); }
    // The songs list open, its song played.
    void PlaySongOfList(int song)
    {
        CDataNode* songs = RootList(music, kSongs);
        Open(music, songs);
        ASSERT_EQ(music->IPodSelectAndReshuffle(songs, song, TRUE), 1);
        Run();
    }
    void Show(CiPodModel* model)
    {
        sheet = new CiPodListSheet(model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kListSheetId, 0);
        sheet->Create(&params);
        ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        Run();
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // A key or a button as the key layer passes it on.
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Run(2);
    }
    void Tap(int x, int y)
    {
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            PostMessageW(hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                         MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
            Pump();
        }
        Run();
    }
    // The y of a row's middle on the screen.
    static int RowY(int row) { return 217 + row * 57 + 28; }
    CModelListCtrl* List() const { return sheet->GetList(); }
    std::u16string Text(int id) const
    {
        IxString text;
        QueryChild(sheet, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return std::u16string(text.Text());
    }
    // "current/count" as the labels show them.
    std::string Pages() const
    {
        const std::u16string page = Text(IPL_PAGENUMBER) + u"/" + Text(IPL_PAGECOUNT);
        return std::string(page.begin(), page.end());
    }
    int BackRequests() const { return static_cast<int>(back->heard.size()); }

    CiPodListSheet* sheet = nullptr;
    std::unique_ptr<frametest::ActionListener> back;
};

TEST_F(IpodListTest, SongsAtTheTopWithThePlayingSongMarked)
{
    PlayMusic(Songs(10));
    PlaySongOfList(2);
    Show(music);
    EXPECT_EQ(Pages(), "1/3");
    EXPECT_EQ(List()->PlayingEntry(), 2);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(IpodListTest, SongsOnTheSecondAndTheLastPage)
{
    PlayMusic(Songs(10));
    PlaySongOfList(0);
    Show(music);
    Key(FID_EXT_RIGHT, AEV_SHORTEND);
    EXPECT_EQ(Pages(), "2/3");
    EXPECT_EQ(List()->GetTopIndex(), 4);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SongsOnTheSecondPage"));
    Key(IPL_PAGEDOWN, AEV_DEFAULT);
    EXPECT_EQ(Pages(), "3/3");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SongsOnTheLastPage"));
}

TEST_F(IpodListTest, AnArtistsAlbumsStartWithAllSongs)
{
    PlayMusic(Songs(10, 2));
    CDataNode* artists = RootList(music, kArtists);
    Open(music, artists);
    Show(music);
    Tap(400, RowY(2)); // the second artist, after all albums
    ASSERT_NE(music->GetCurrentNode(), artists);
    EXPECT_EQ(std::u16string(music->GetCurrentNode()->GetName().Text()), u"가수 B");
    EXPECT_EQ(Text(MLS_FOLDERTEXT), u"가수 B");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    EXPECT_EQ(BackRequests(), 0);
}

TEST_F(IpodListTest, TheFilmsWithTheirIcons)
{
    MakeMusic();
    MakeMovie();
    Attach(Songs(3));
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
    Run();
    Open(movie, RootList(movie, 0));
    Show(movie);
    EXPECT_EQ(Text(MLS_FOLDERTEXT), u"동영상");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // A film chosen plays through the same selection and closes the sheet.
    Tap(400, RowY(1));
    EXPECT_EQ(movie->GetTargetNode(), RootList(movie, 0));
    EXPECT_EQ(movie->Browse().GetTargetIndex(), 1);
    EXPECT_EQ(BackRequests(), 1);
}

TEST_F(IpodListTest, AnEmptyListShowsPageOneOfOne)
{
    PlayMusic(Songs(0));
    Open(music, RootList(music, kSongs));
    Show(music);
    EXPECT_EQ(Pages(), "1/1");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(IpodListTest, APressedRowAndTheWayUp)
{
    PlayMusic(Songs(10, 2));
    Open(music, RootList(music, kArtists));
    Show(music);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, RowY(1)));
    Pump();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ARowPressed"));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(400, RowY(1)));
    Pump();
    Run();
    ASSERT_EQ(std::u16string(music->GetCurrentNode()->GetName().Text()), u"가수 A");
    // The up-folder button leads back to the artists, then to the root.
    Tap(85, 183);
    EXPECT_EQ(music->GetCurrentNode(), RootList(music, kArtists));
    Tap(85, 183);
    EXPECT_EQ(music->GetCurrentNode(), music->GetRoot());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AfterTheWayUp"));
    // At the root the way up reloads the root and stays there.
    sheet->SelectEntry(TRUE, -1);
    Run();
    EXPECT_EQ(music->GetCurrentNode(), music->GetRoot());
}

TEST_F(IpodListTest, AListOpenedFromALaterPageStartsAtItsTop)
{
    PlayMusic(Songs(12, 6));
    Open(music, RootList(music, kArtists));
    Show(music);
    Key(IPL_PAGEDOWN, AEV_DEFAULT);
    ASSERT_EQ(List()->GetTopIndex(), 4);
    Tap(400, RowY(0));
    ASSERT_NE(music->GetCurrentNode(), RootList(music, kArtists));
    EXPECT_EQ(List()->GetTopIndex(), 0);
    EXPECT_EQ(Pages(), "1/1");
}

// The list the model stands on but never fetched (it played from there
// without browsing it) is fetched when the sheet opens on it.
TEST_F(IpodListTest, AListNeverFetchedIsFetchedWhenTheSheetOpensOnIt)
{
    PlayMusic(Songs(12, 6));
    CDataNode* artists = RootList(music, kArtists);
    ASSERT_FALSE(music->Browse().GetTree()->IsComplete(artists));
    music->SetCurrentNode(artists);
    Show(music);
    Run();
    EXPECT_TRUE(music->Browse().GetTree()->IsComplete(artists));
    EXPECT_EQ(List()->GetCount(), 7); // with "모든 앨범" first
    EXPECT_EQ(Pages(), "1/2");
}

// The root's second page holds the songs' list: opened from there, its
// twelve songs show from the first, on page one of three.
TEST_F(IpodListTest, TheSongsOpenedFromTheRootsSecondPageStartAtTheFirstSong)
{
    PlayMusic(Songs(12));
    Open(music, music->GetRoot());
    Show(music);
    Key(IPL_PAGEDOWN, AEV_DEFAULT);
    ASSERT_EQ(List()->GetTopIndex(), 4);
    Tap(400, RowY(0));
    ASSERT_EQ(music->GetCurrentNode(), RootList(music, kSongs));
    EXPECT_EQ(List()->GetTopIndex(), 0);
    EXPECT_LT(List()->GetCurrentIndex(), IPL_ROWS);
    EXPECT_EQ(Pages(), "1/3");
}

// Page keys and buttons for lists of 0, 4, 5 and 10 songs: the page shown
// after each step, the current row with it (an empty list has none).
struct PageStep {
    int code;
    const char* pages;
    int current;
};
struct PageCase {
    int songs;
    const char* first;
    std::vector<PageStep> steps;
};

class IpodListPages : public IpodListTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(IpodListPages, PagesAndTheirWraps)
{
    const PageCase& c = GetParam();
    PlayMusic(Songs(c.songs));
    Open(music, RootList(music, kSongs));
    Show(music);
    EXPECT_EQ(Pages(), c.first);
    for (const PageStep& step : c.steps) {
        const bool button = step.code == IPL_PAGEUP || step.code == IPL_PAGEDOWN;
        Key(step.code, button ? AEV_DEFAULT : AEV_SHORTEND);
        EXPECT_EQ(Pages(), step.pages) << step.code;
        EXPECT_EQ(List()->GetCurrentIndex(), step.current) << step.code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IpodListPages,
    ::testing::Values(
        PageCase{0, "1/1", {{IPL_PAGEDOWN, "1/1", -1}, {IPL_PAGEUP, "1/1", -1}}},
        PageCase{4, "1/1", {{IPL_PAGEDOWN, "1/1", 0}, {IPL_PAGEUP, "1/1", 0}}},
        PageCase{5,
                 "1/2",
                 {{IPL_PAGEUP, "2/2", 4}, {IPL_PAGEUP, "1/2", 0}, {IPL_PAGEDOWN, "2/2", 4}, {IPL_PAGEDOWN, "1/2", 0}}},
        PageCase{10,
                 "1/3",
                 {{FID_EXT_RIGHT, "2/3", 4},
                  {KEY_REMOTE_RIGHTDOWNHELD, "3/3", 8},
                  {FID_EXT_SEEKDOWNHELD, "1/3", 0},
                  {FID_EXT_LEFT, "3/3", 8},
                  {KEY_REMOTE_RIGHTUPHELD, "2/3", 4},
                  {FID_EXT_SEEKUPHELD, "1/3", 0}}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return "Songs" + std::to_string(info.param.songs); });

TEST_F(IpodListTest, RowKeysMoveTheRowAndHeldKeysOfThePlainKindOnlyRepaint)
{
    PlayMusic(Songs(10));
    PlaySongOfList(0);
    Show(music);
    ASSERT_EQ(List()->GetCurrentIndex(), 0);
    Key(FID_EXT_ROWDOWN, AEV_SHORTEND);
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_HOLDREPEAT);
    EXPECT_EQ(List()->GetCurrentIndex(), 2);
    Key(KEY_REMOTE_LEFTUPHELD, AEV_DEFAULT);     // repaints only
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_LONGPRESS); // taken without effect
    EXPECT_EQ(List()->GetCurrentIndex(), 2);
    Key(FID_EXT_ROWUP, AEV_SHORTEND);
    EXPECT_EQ(List()->GetCurrentIndex(), 1);
    // The enter key chooses the current row: it plays and the sheet asks
    // to be closed.
    Key(FID_EXT_ENTER, AEV_SHORTEND);
    EXPECT_EQ(music->Browse().GetTargetIndex(), 1);
    EXPECT_EQ(std::u16string(music->GetTitle().Text()), u"노래 01");
    EXPECT_EQ(BackRequests(), 1);
}

TEST_F(IpodListTest, TheListsNoticeUpdatesThePageLabelsAndThePositionBar)
{
    PlayMusic(Songs(10));
    Open(music, RootList(music, kSongs));
    Show(music);
    auto* bar = dynamic_cast<IxSliderBar*>(sheet->FindElement(IXFIND_ID, IPL_POSITIONBAR, nullptr, sheet, sheet));
    ASSERT_NE(bar, nullptr);
    // Rows 4 ... 7 of 10: page 2 of 3.
    Key(MLS_LIST, AEV_LISTSCROLL); // no list notice: first 0, count 4
    EXPECT_EQ(Pages(), "1/1");
    PushGlobalAction(MLS_LIST, AEV_LISTSCROLL, 4 | (10 - 4) << 16);
    Run(2);
    EXPECT_EQ(Pages(), "2/3");
    EXPECT_EQ(bar->GetRange(), 2);
    EXPECT_EQ(bar->GetValue(), 1);
}

TEST_F(IpodListTest, ALongListIsCountedFromTheListItself)
{
    PlayMusic(Songs(3));
    Open(music, RootList(music, kSongs));
    Show(music);
    // 40,000 entries: the notice's halves cannot carry them.
    CDataNode* songs = RootList(music, kSongs);
    for (int i = 3; i < 40000; ++i)
        songs->AddItem(u"노래");
    List()->Refresh();
    List()->SetCurrentIndex(36000, TRUE, FALSE);
    Run(2);
    EXPECT_EQ(Pages(), "9001/10000");
}

TEST_F(IpodListTest, ChoosingASongPlaysItThroughTheShuffleAwareSelectionAndClosesTheSheet)
{
    PlayMusic(Songs(10));
    PlaySongOfList(0);
    music->SeedShuffle(3);
    music->IPodSetShuffle(TRUE, FALSE);
    Run();
    Show(music);
    Tap(400, RowY(3));
    EXPECT_EQ(music->Browse().GetTargetIndex(), 3);
    EXPECT_EQ(music->IPodGetShuffledTrack(0), 3); // the order starts again from it
    EXPECT_EQ(Playing(), 3);
    EXPECT_EQ(BackRequests(), 1);
}

} // namespace

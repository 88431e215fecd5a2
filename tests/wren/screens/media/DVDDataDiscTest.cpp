// The DVD screen's data-disc pages over the DVD model on the scripted
// bridge: the music page's play and information panels, the movie and
// photo pages' panels as the driver sees them; the information notice
// that turns the music page to its information and back; random asked
// while a file repeats waits for the repeat's end; the
// deck's number in the top bar; the file list first when the deck asks
// for it; the scan and speed symbols and the time text on the deck's
// reports; the movie page's transport on a held file or a search; the
// photo page's remote keys; on a disc of mixed files, a film and then a
// photo chosen on the lists bring their pages.
#include "Source/devices/dvd/DvdFolderNode.h"
#include "Source/screens/media/dvd/DVDDiscPages.h"
#include "Source/screens/media/dvd/DVDMultiPanels.h"
#include "Source/screens/media/dvd/DVDTitleListSheet.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/DiscProgressBar.h"
#include "tests/wren/screens/media/DVDFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dvdtest;

// The deck's kinds of the data discs.
constexpr int kMusicDisc = 5;
constexpr int kMovieDisc = 6;
constexpr int kPhotoDisc = 7;
constexpr int kMixedDisc = 8;
constexpr int kPlayPage = 3300;
constexpr int kInfoPage = 3302;

class DVDDataDisc : public DVDFixture {
protected:
    DVDDataDisc() : DVDFixture(kDataDiscFolders) {}
    void SetUp() override
    {
        DVDFixture::SetUp();
        playing.names = {u"봄날", u"Spring Band", u"Seasons", u"2024", u"Pop", u"song.mp3"};
    }
    int ActivePage(IxElement* sheet) { return dynamic_cast<IxSheet*>(sheet)->GetActivePageId(); }
};

TEST_F(DVDDataDisc, TheMusicPageAndItsInformation)
{
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(kPlayPage, sheet->GetActivePageId());
    status[{100, 0}] = 7;
    Act(MODELID_DVD, 100, 0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MusicPage"));
    // The names came: the information page, and back with the next.
    Act(MODELID_DVD, 90, 0);
    EXPECT_EQ(kInfoPage, sheet->GetActivePageId());
    for (int i = 0; i < CMultiFilePanel::kNames; ++i)
        EXPECT_EQ(playing.names[static_cast<std::size_t>(i)],
                  Text(sheet->GetActivePage(), CMultiFilePanel::kNameIds[i]));
    EXPECT_EQ(u"7", Text(sheet->GetActivePage(), DMP_DECKNUMBER));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("InformationPage"));
    Act(MODELID_DVD, 90, 0);
    EXPECT_EQ(kPlayPage, sheet->GetActivePageId());
}

// The deck takes a play mode only after the last: random asked while a
// file repeats waits for the repeat's end before it asks for random.
TEST_F(DVDDataDisc, RandomWhileAFileRepeatsWaitsForTheRepeatsEnd)
{
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    const struct {
        int mode;
        DWORD wait;
    } cases[] = {{SPM_REPEATONE, 500}, {SPM_REPEATFOLDER, 0}, {SPM_NONE, 0}};
    for (const auto& c : cases) {
        model->Requests().PlayModeIsReported(c.mode);
        Settle();
        const DWORD before = GetTickCount();
        Act(DMP_RANDOM);
        EXPECT_EQ(c.wait, GetTickCount() - before) << c.mode;
    }
}

TEST_F(DVDDataDisc, TheButtonsAsDeckCommands)
{
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_INFO);
    EXPECT_EQ((std::vector<Command>{{90, 0}}), Sent());
    Act(DMP_LIST);
    EXPECT_EQ((std::vector<Command>{{78, 1}, {DTL_LISTREQUEST, 1}}), Sent());
    EXPECT_EQ(IXPAGE_C_FIRST, sheet->GetActivePageId());
}

TEST_F(DVDDataDisc, TheMovieAndPhotoPages)
{
    ASSERT_NE(ShowKind<CDVDMultiVideoSheet>(kMovieDisc), nullptr);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MoviePage"));
    frame->PopAllLayers();
    Settle();
    ASSERT_NE(ShowKind<CDVDMultiPhotoSheet>(kPhotoDisc), nullptr);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PhotoPage"));
}

TEST_F(DVDDataDisc, TheMusicPagesSymbolsAndTimeFollowTheDecksReports)
{
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    const struct {
        int report; // also the status item it reads
        int value;
        int symbol;
        bool shown;
    } cases[] = {
        {84, 1, DMP_SCANICON, true},   {84, 0, DMP_SCANICON, false},  {85, 2, DMP_SPEEDICON, true},
        {85, 0, DMP_SPEEDICON, false}, {85, 9, DMP_SPEEDICON, false},
    };
    for (const auto& c : cases) {
        status[{c.report, 0}] = c.value;
        Act(MODELID_DVD, c.report, 0);
        EXPECT_EQ(c.shown, Shown(sheet, c.symbol)) << c.report << " " << c.value;
    }
    // A time report without a length clears the time played.
    SetChildText(sheet, DMP_TIME, IxString(u"00:01:02"), FALSE);
    Act(MODELID_DVD, 86, 0);
    EXPECT_EQ(u"", Text(sheet, DMP_TIME));
}

// Play or pause on the movie page: a search ends first; a file the deck
// holds (status 69 is 2) plays on at command 69; else the panel is
// brought up (12730) and the model plays or pauses. The track and search
// buttons bring the panel up too, the search keys after the deck's search.
TEST_F(DVDDataDisc, TheMoviePagesTransport)
{
    ASSERT_NE(ShowKind<CDVDMultiVideoSheet>(kMovieDisc), nullptr);
    const struct {
        int search;
        int held;
        int button;
        Command first; // {0, 0}: none checked
        std::size_t taps;
    } cases[] = {
        {2, 0, BTN_PLAYPAUSE, {85, 2}, 0}, {0, 2, BTN_PAUSE, {69, 1}, 0},    {0, 0, BTN_PLAYPAUSE, {0, 0}, 1},
        {0, 0, BTN_LEFTUP, {85, 1}, 1},    {0, 0, BTN_LEFTDOWN, {85, 0}, 1}, {0, 0, BTN_NEXT, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        status[{85, 0}] = c.search;
        status[{69, 0}] = c.held;
        Clicks taps({DVDV_TAP});
        Act(c.button);
        const std::vector<Command> out = Sent();
        if (c.first.first != 0) {
            ASSERT_FALSE(out.empty()) << c.button;
            EXPECT_EQ(c.first, out.front()) << c.button;
            if (c.taps == 0) {
                EXPECT_EQ(1u, out.size()) << c.button;
            }
        }
        EXPECT_EQ(c.taps, taps.Take().size()) << c.button;
    }
}

// The remote's repeat key on the movie page ends random first and waits
// for the deck before it asks for repeat.
TEST_F(DVDDataDisc, TheMoviePagesRepeatKeyWaitsForRandomsEnd)
{
    ASSERT_NE(ShowKind<CDVDMultiVideoSheet>(kMovieDisc), nullptr);
    const struct {
        int mode;
        DWORD wait;
    } cases[] = {{SPM_RANDOMFOLDER, 500}, {SPM_ORDERNONE, 0}};
    for (const auto& c : cases) {
        model->Requests().PlayModeIsReported(c.mode);
        Settle();
        const DWORD before = GetTickCount();
        Act(FID_EXT_REPEATKEY, AEV_SHORTPRESS, 0);
        EXPECT_EQ(c.wait, GetTickCount() - before) << c.mode;
    }
}

// The remote's track keys step through the photos as the page's buttons.
TEST_F(DVDDataDisc, ThePhotoPagesRemoteKeys)
{
    ASSERT_NE(ShowKind<CDVDMultiPhotoSheet>(kPhotoDisc), nullptr);
    const struct {
        int key;
        int kind;
        std::vector<int> clicks;
    } cases[] = {
        {KEY_REMOTE_RIGHTUPHELD, AEV_SHORTPRESS, {BTN_NEXT, DVDV_TAP}},
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, {BTN_NEXT, DVDV_TAP}},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_SHORTPRESS, {BTN_PREV, DVDV_TAP}},
        {FID_EXT_SEEKDOWNHELD, AEV_SHORTPRESS, {BTN_PREV, DVDV_TAP}},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDSTART, {}},
    };
    for (const auto& c : cases) {
        Clicks clicks({BTN_NEXT, BTN_PREV, DVDV_TAP});
        Act(c.key, c.kind, 0);
        EXPECT_EQ(c.clicks, clicks.Take()) << c.key << " " << c.kind;
    }
}

// A disc of mixed files with no firmware on it is no upgrade: the music
// page opens on the disc's list, where a song, movie or photo is chosen.
TEST_F(DVDDataDisc, AMixedDiscOpensOnTheMusicPagesList)
{
    auto* root = static_cast<devices::DVDFolderNode*>(model->GetRoot());
    ASSERT_NE(root, nullptr);
    auto* films = new devices::DVDFolderNode(u"Films", 1, 0, 2);
    films->AddText(IxString(u"coast.avi"));
    root->AddFolder(films);
    root->SetExpected(1);
    status[{St(DvdInfo::Disc), 1}] = kMixedDisc;
    auto* sheet = ShowDisc<CDVDMultiMusicSheet>(kMixedDisc, DVDP_MUSIC);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(IXPAGE_C_FIRST, sheet->GetActivePageId());
    // The deck tells the kind of what plays once it plays: the disc's
    // first song makes it a music disc.
    status[{St(DvdInfo::Disc), 1}] = kMusicDisc;
    // The film chosen on the list brings the movie page, which shows the
    // film, not the list.
    Tap(300, 154 + 25); // "Films"
    EXPECT_EQ(DVDP_MUSIC, main->GetActivePageId());
    Tap(300, 154 + 50 + 25); // after "..": "coast.avi"
    ASSERT_EQ(0, model->Browse().GetTargetIndex());
    EXPECT_NE(std::find(sent.begin(), sent.end(), Command{DTL_LISTREQUEST, 0}), sent.end());
    status[{DTL_LISTREQUEST, 0}] = 0;
    Settle();
    ASSERT_EQ(DVDP_MOVIE, main->GetActivePageId());
    EXPECT_EQ(DVDV_PAGEPLAY, dynamic_cast<IxSheet*>(main->GetActivePage())->GetActivePageId());
}

// On a disc of mixed files the bridge tells the kind of the file chosen as
// soon as it is asked to play it: the film chosen on the music page's list
// brings the movie page, the photo chosen on the movie page's list after it
// the photo page.
TEST_F(DVDDataDisc, AFilmThenAPhotoChosenOnTheListsBringTheirPages)
{
    auto* root = static_cast<devices::DVDFolderNode*>(model->GetRoot());
    ASSERT_NE(root, nullptr);
    for (const char16_t* name : {u"01 drive.mp3", u"02 coast.mpg", u"03 red.bmp"})
        root->AddText(IxString(name));
    root->SetExpected(3);
    status[{St(DvdInfo::Disc), 1}] = kMixedDisc;
    auto* sheet = ShowDisc<CDVDMultiMusicSheet>(kMixedDisc, DVDP_MUSIC);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(IXPAGE_C_FIRST, sheet->GetActivePageId());
    const auto row = [](int index) { return 154 + 50 * index + 25; };
    status[{St(DvdInfo::Disc), 1}] = kMovieDisc;
    Tap(300, row(1)); // "02 coast.mpg"
    Settle();
    ASSERT_EQ(DVDP_MOVIE, main->GetActivePageId());
    EXPECT_EQ(DVDV_PAGEPLAY, ActivePage(main->GetActivePage()));
    // The movie page's list, then the photo's row.
    Act(DMP_LIST);
    ASSERT_EQ(IXPAGE_C_FIRST, ActivePage(main->GetActivePage()));
    status[{St(DvdInfo::Disc), 1}] = kPhotoDisc;
    Tap(300, row(2)); // "03 red.bmp"
    Settle();
    ASSERT_EQ(DVDP_PHOTO, main->GetActivePageId());
    EXPECT_EQ(DVDV_PAGEPLAY, ActivePage(main->GetActivePage()));
    EXPECT_EQ(2, model->Browse().GetTargetIndex());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PhotoPage"));
}

// The folder text names the folder of the file the deck plays, not the
// folder the list was left on.
TEST_F(DVDDataDisc, TheFolderTextNamesTheFolderOfTheFileThatPlays)
{
    auto* root = static_cast<devices::DVDFolderNode*>(model->GetRoot());
    ASSERT_NE(root, nullptr);
    auto* drive = new devices::DVDFolderNode(u"Drive", 1, 0, 3);
    root->AddFolder(drive);
    bridge->SetCurrentNode(drive);
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(root, model->GetCurrentNode());
    EXPECT_EQ(u"Drive", Text(sheet, MSC_INFO1));
}

TEST_F(DVDDataDisc, TheListComesFirstWhenTheDeckAsksForIt)
{
    status[{DTL_LISTREQUEST, 0}] = 1;
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(IXPAGE_C_FIRST, sheet->GetActivePageId());
}

// A bar 480 x 20: the trough at 6, 5, the thumb's travel 7 to 472 and its
// baseline 13; the reset hides the thumb.
TEST_F(DVDDataDisc, TheDiscBarsTroughStandsInItsMiddleAndTheResetHidesTheThumb)
{
    auto* page = new IxView;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, FID_DVD, 0);
    page->Create(&params);
    auto* bar = new CDiscProgressBar(nullptr);
    params.Clear();
    params.Set(100, 300, 480, 20, 0, 0);
    bar->Create(&params);
    page->AddChild(bar);
    Show(page);
    EXPECT_EQ(6, bar->GetTroughOrigin().x);
    EXPECT_EQ(5, bar->GetTroughOrigin().y);
    EXPECT_EQ(7, bar->GetMinimum());
    EXPECT_EQ(472, bar->GetMaximum());
    EXPECT_EQ(13, bar->GetThumbY());
    bar->SetRange(100);
    bar->SetValue(50);
    EXPECT_GE(bar->GetPixel(), 7);
    Act(CDiscProgressBar::kResetAction);
    // Below the travel: no thumb is drawn.
    EXPECT_LT(bar->GetPixel(), bar->GetMinimum());
}

} // namespace

// The music page has no picture page: back from its list brings the play
// page even while the deck's picture runs (the model shows video).
TEST_F(DVDDataDisc, BackFromTheListBringsThePlayPageWhileThePictureRuns)
{
    status[{87, 1}] = kMusicDisc;
    auto* sheet = ShowKind<CDVDMultiMusicSheet>(kMusicDisc);
    ASSERT_NE(sheet, nullptr);
    model->Video().VideoOn();
    Settle();
    ASSERT_TRUE(model->ShowsVideo());
    Tap(730, 175);
    ASSERT_EQ(IXPAGE_C_FIRST, sheet->GetActivePageId());
    Tap(731, 38);
    EXPECT_EQ(kPlayPage, sheet->GetActivePageId());
}

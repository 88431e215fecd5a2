// The file list of a data disc over the DVD model on the scripted bridge,
// its folders built by the test: the icons by a file's name, the position
// text, the deck's number turned back into a file of its folder; the list
// on a folder of sub-folders and files with the up entry and the check
// mark of the file chosen, as the driver sees it; back on a movie disc
// plays again the file the deck stands on (in the root and in a
// sub-folder, its row checked), on a music disc it lets the list go; a file chosen while the deck scans stops the scan
// first.
#include "Source/screens/media/dvd/DVDTitleListSheet.h"

#include "Source/devices/dvd/DvdFolderNode.h"
#include "Source/screens/media/dvd/DVDLibTextPattern.h"
#include "tests/wren/screens/media/DVDFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dvdtest;
using devices::DVDFolderNode;

constexpr int kTitleSheetId = 777; // the layer's id in the test, not a code

TEST(DVDLibTextPattern, TheIconFollowsTheExtensionWithoutCase)
{
    const struct {
        const char16_t* name;
        int icon;
        bool check;
    } cases[] = {
        {u"MOVIE.AVI", DLI_MOVIE, true},      {u"song.Mp3", DLI_SONG, true},   {u"readme.txt", DLI_FILE, true},
        {u"photo.jpeg", DLI_PICTURE, true},   {u"clip.MPG", DLI_MOVIE, true},  {u"a.b.OGG", DLI_SONG, true},
        {u"cover.Gif", DLI_PICTURE, true},    {u"notes", DLI_FILE, false},     {u"a.b\\notes", DLI_FILE, false},
        {u"dir.mp3\\track", DLI_FILE, false}, {u"trailing.", DLI_FILE, false}, {u"..", DLI_FILE, false},
    };
    for (const auto& c : cases) {
        const IxString name(c.name);
        EXPECT_EQ(c.icon, CDVDLibTextPattern::IconOf(name)) << std::u16string(c.name).size();
        EXPECT_EQ(c.check, CDVDLibTextPattern::HasCheckMark(name) != FALSE) << c.icon;
    }
}

TEST(DVDLibTextPattern, ThePositionCountsFromOne)
{
    const struct {
        int current, total;
        const char16_t* text;
    } cases[] = {{6, 12, u"7/12"}, {-1, 12, u"1/12"}, {0, 0, u"1/0"}, {11, 12, u"12/12"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.text), std::u16string(CDVDLibTextPattern::PageText(c.current, c.total).Text()));
}

// The model's number counts a folder's sub-folders, then its files: the
// bridge has taken a non-root folder's parent entry off the deck's number.
TEST(DVDTitleListBack, TheDecksNumberIsAFileOfItsFolder)
{
    DVDFolderNode root;
    auto* sub = new DVDFolderNode(u"Sub", 1, 0, 4);
    root.AddFolder(sub);
    root.AddFolder(new DVDFolderNode(u"Other", 2, 0, 1));
    sub->AddFolder(new DVDFolderNode(u"Deep", 3, 1, 1));
    const struct {
        CDataNode* node;
        int number, files, file;
    } cases[] = {
        {&root, 2, 3, 0}, {&root, 4, 3, 2}, {&root, 5, 3, -1}, {&root, 1, 3, -1}, {&root, -1, 3, -1},  {sub, 1, 2, 0},
        {sub, 2, 2, 1},   {sub, 3, 2, -1},  {sub, 0, 2, -1},   {sub, -1, 2, -1},  {nullptr, 2, 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.file, CDVDTitleListSheet::FileOfDeckNumber(c.node, c.number, c.files))
            << (c.node == sub ? "sub " : "root ") << c.number;
}

class DVDTitleList : public DVDFixture {
protected:
    DVDTitleList() : DVDFixture(kDataDiscFolders) {}
    void SetUp() override
    {
        DVDFixture::SetUp();
        // The disc: "Songs" (two sub-folders and five files) and "Live"
        // (two songs) in the root.
        auto* root = static_cast<DVDFolderNode*>(model->GetRoot());
        ASSERT_NE(root, nullptr);
        songs = new DVDFolderNode(u"Songs", 1, 0, 8);
        live = new DVDFolderNode(u"Live", 2, 0, 3);
        root->AddFolder(songs);
        root->AddFolder(live);
        root->SetExpected(2);
        songs->AddFolder(new DVDFolderNode(u"Demo", 3, 1, 1));
        songs->AddFolder(new DVDFolderNode(u"Old", 4, 1, 1));
        for (const char16_t* name : {u"MOVIE.AVI", u"song.Mp3", u"readme.txt", u"photo.jpeg", u"notes"})
            songs->AddText(IxString(name));
        for (const char16_t* name : {u"live 1.mp3", u"live 2.mp3"})
            live->AddText(IxString(name));
    }
    void TearDown() override
    {
        if (frame->IsLayerShown(kTitleSheetId))
            frame->PopLayer(kTitleSheetId);
        Settle();
        DVDFixture::TearDown();
    }
    // The deck plays the file of the folder with its numbers.
    void DeckPlays(CDataNode* node, int index, int number, int count)
    {
        playing.node = node;
        playing.index = index;
        playing.number = number;
        playing.count = count;
        bridge->Tell(devices::DvdReport::ContentKnown);
        Settle();
    }
    void Show(CDataNode* folder)
    {
        model->SetCurrentNode(folder);
        sheet = new CDVDTitleListSheet(model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kTitleSheetId, 0);
        sheet->Create(&params);
        {
            IxBusyScope busy(frame);
            ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        }
        Settle();
    }
    // The y of a row's middle.
    static int RowY(int row) { return 154 + row * 50 + 25; }

    DVDFolderNode* songs = nullptr;
    DVDFolderNode* live = nullptr;
    CDVDTitleListSheet* sheet = nullptr;
};

TEST_F(DVDTitleList, AFolderWithTheUpEntryAndTheFileChosen)
{
    DeckPlays(live, 1, 6, 12);
    Show(songs);
    EXPECT_EQ(u"7/12", Text(sheet, DTL_PAGETEXT));
    EXPECT_EQ(u"Songs", Text(sheet, MLS_FOLDERTEXT));
    EXPECT_EQ(8, sheet->GetFileList()->GetItemCount());
    // The song's row: after "..", the two sub-folders and the movie.
    Tap(300, RowY(4));
    EXPECT_EQ(songs, sheet->GetFileList()->ChosenNode());
    EXPECT_EQ(1, sheet->GetFileList()->ChosenFile());
    EXPECT_EQ(songs, model->GetTargetNode());
    EXPECT_EQ(1, model->Browse().GetTargetIndex());
    EXPECT_EQ(3, sheet->GetFileList()->PlayingEntry());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// The deck let go while the list stays shown: the model takes a new tree
// for the next disc. The file chosen in the old tree's sub-folder belongs
// to that tree: the new disc's folder shows no mark the deck did not tell.
TEST_F(DVDTitleList, AChoiceInAFolderIsForgottenWithTheTreeItWasMadeIn)
{
    Show(songs);
    Tap(300, RowY(4)); // "song.Mp3"
    ASSERT_EQ(songs, sheet->GetFileList()->ChosenNode());
    const int tree = model->Browse().GetTreeNumber();
    // The detach the model posts for itself when the deck is let go.
    model->DisconnectDevice();
    model->DeviceStateIsChanged(DEVNO_DVD, AEV_DETACH);
    Settle();
    ASSERT_NE(tree, model->Browse().GetTreeNumber());
    EXPECT_TRUE(frame->IsLayerShown(kTitleSheetId));
    EXPECT_EQ(nullptr, sheet->GetFileList()->ChosenNode());
    EXPECT_EQ(-1, sheet->GetFileList()->ChosenFile());
    // The next disc: a folder of the same shape, shown in the same list.
    auto* root = static_cast<DVDFolderNode*>(model->GetRoot());
    ASSERT_NE(root, nullptr);
    auto* again = new DVDFolderNode(u"Songs", 1, 0, 4);
    root->AddFolder(again);
    root->SetExpected(1);
    for (const char16_t* name : {u"a.mp3", u"b.mp3", u"c.mp3"})
        again->AddText(IxString(name));
    model->SetCurrentNode(again);
    sheet->UpdateList();
    Settle();
    EXPECT_EQ(-1, sheet->GetFileList()->PlayingEntry());
}

// The deck's reports of what it plays come one by one, its number and its
// folder's count each when it changes: the position text follows each, in
// whichever order they come.
TEST_F(DVDTitleList, ThePositionTextFollowsTheDecksNumberAndCount)
{
    OpenAndConnectTheDeck();
    DeckPlays(model->GetRoot(), 0, 30, 70);
    Show(model->GetRoot());
    EXPECT_EQ(u"31/70", Text(sheet, DTL_PAGETEXT));
    const struct {
        int number, count;
        const char16_t* text;
    } steps[] = {{31, 70, u"32/70"}, {1, 70, u"2/70"}, {1, 16, u"2/16"}, {2, 16, u"3/16"}, {2, 5, u"3/5"}};
    for (const auto& step : steps) {
        playing.number = step.number;
        playing.count = step.count;
        bridge->Send(static_cast<int>(devices::BridgeReport::InfoChanged));
        Settle();
        EXPECT_EQ(std::u16string(step.text), Text(sheet, DTL_PAGETEXT));
    }
}

// The deck steps to the folder's next song by itself (its key, a song's
// end): the check mark follows it. A file chosen keeps the mark while the
// deck's number stands.
TEST_F(DVDTitleList, TheCheckMarkFollowsTheDeckToAnotherFile)
{
    OpenAndConnectTheDeck();
    bridge->Send(static_cast<int>(devices::BridgeReport::Playing));
    Pump();
    DeckPlays(live, 0, 0, 2);
    Show(live);
    EXPECT_EQ(0, sheet->GetFileList()->PlayingEntry());
    playing.index = 1;
    playing.number = 1;
    bridge->Send(static_cast<int>(devices::BridgeReport::InfoChanged));
    Settle();
    EXPECT_EQ(1, sheet->GetFileList()->PlayingEntry());
    EXPECT_EQ(u"2/2", Text(sheet, DTL_PAGETEXT));
    // "live 1.mp3", after "..".
    Tap(300, RowY(1));
    EXPECT_EQ(0, model->Browse().GetTargetIndex());
    bridge->Send(static_cast<int>(devices::BridgeReport::InfoChanged));
    Settle();
    EXPECT_EQ(0, sheet->GetFileList()->PlayingEntry());
}

TEST_F(DVDTitleList, TheRootHasNoUpEntryAndAFolderOpens)
{
    Show(model->GetRoot());
    EXPECT_EQ(2, sheet->GetFileList()->GetItemCount());
    // The deck has told no count yet: the folder's entries count (here its
    // two sub-folders, in "Live" its two songs).
    EXPECT_EQ(u"1/2", Text(sheet, DTL_PAGETEXT));
    Tap(300, RowY(1));
    EXPECT_EQ(live, model->GetCurrentNode());
    EXPECT_EQ(3, sheet->GetFileList()->GetItemCount());
    EXPECT_EQ(u"1/2", Text(sheet, DTL_PAGETEXT));
    // ".." goes back up.
    Tap(300, RowY(0));
    EXPECT_EQ(model->GetRoot(), model->GetCurrentNode());
}

TEST_F(DVDTitleList, BackOnAMovieDiscPlaysAgainTheFileTheDeckStandsOn)
{
    const struct {
        int folder; // 0 the root, 1 "Songs", 2 "Live"
        int number;
        int file; // -1: nothing played again, back goes on
    } cases[] = {{1, 4, 2}, {2, 1, 1}, {1, 7, -1}, {0, 1, -1}};
    status[{St(DvdInfo::Disc), 1}] = 6; // a movie disc
    Show(songs);
    Sent();
    for (const auto& c : cases) {
        CDataNode* folder = c.folder == 0 ? model->GetRoot() : c.folder == 1 ? songs : live;
        DeckPlays(folder, 0, c.number, 12);
        model->Browse().SetTarget(folder, 0);
        EXPECT_EQ(c.file < 0 ? 0 : 1, sheet->ActionIsInvoked(DTL_BACK, AEV_DEFAULT, 0)) << c.number;
        EXPECT_EQ(c.file < 0 ? 0 : c.file, model->Browse().GetTargetIndex()) << c.number;
    }
    EXPECT_TRUE(Sent().empty());
}

// A song of a sub-folder plays on a movie disc (the deck's entry 2 after
// the parent entry, told as the second of the folder's two): back plays it
// again, not the one before it; its row keeps the check mark and the
// position its text.
TEST_F(DVDTitleList, BackInASubFolderPlaysAgainTheFileThatPlays)
{
    status[{St(DvdInfo::Disc), 1}] = 6; // a movie disc
    OpenAndConnectTheDeck();
    bridge->Send(static_cast<int>(devices::BridgeReport::Playing));
    Pump();
    DeckPlays(live, 1, 1, 2);
    ASSERT_EQ(AUXS_PLAYING, model->GetPlayState());
    model->Browse().SetTarget(live, 1);
    Show(live);
    Sent();
    EXPECT_EQ(1, sheet->ActionIsInvoked(DTL_BACK, AEV_DEFAULT, 0));
    EXPECT_EQ(live, model->GetTargetNode());
    EXPECT_EQ(1, model->Browse().GetTargetIndex());
    Settle();
    EXPECT_EQ(1, sheet->GetFileList()->PlayingEntry());
    EXPECT_EQ(u"2/2", Text(sheet, DTL_PAGETEXT));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DVDTitleList, BackOnAMusicDiscEndsTheListRequestAndGoesOn)
{
    status[{St(DvdInfo::Disc), 1}] = DTL_MUSICDISC;
    Show(songs);
    EXPECT_EQ((std::vector<Command>{{DTL_LISTREQUEST, 1}}), Sent());
    EXPECT_EQ(0, sheet->ActionIsInvoked(DTL_BACK, AEV_DEFAULT, 0));
    EXPECT_EQ((std::vector<Command>{{DTL_LISTREQUEST, 0}}), Sent());
}

TEST_F(DVDTitleList, AFileChosenStopsTheScanFirst)
{
    status[{DTL_SCAN, 0}] = 1;
    Show(songs);
    Sent();
    Tap(300, RowY(3));
    const auto out = Sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ((Command{DTL_SCAN, 0}), out.front());
    EXPECT_EQ(0, model->Browse().GetTargetIndex());
}

} // namespace

// The iPod's list screen over the running unit on the simulated board: the
// demo card plugged in as the iPod through the console, the music model
// playing its first song, the list screen pushed over the radio. Touches
// through the console go up to the iPod's lists, open the artists, an
// artist, an album, and choose a song, which plays on the iPod and is
// heard (the console's status). Each touch waits until the list shows the
// entry it aims at, its node loaded to the end and counted, so the iPod's
// page answers may come as late as a loaded machine makes them.
#include "Source/ui/IpodListSheet.h"

#include "Source/devices/BrowseTree.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Text.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TestPaths.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int kShellListSheetId = 778; // the layer's id in the test, not a code
constexpr int kArtists = 1;            // the root's list of artists
// The band that names the list and the song that play.
constexpr int kPlayingLeft = 160;
constexpr int kPlayingTop = 80;
constexpr int kPlayingBottom = 140;

class IpodListShell : public BoardShellFixture {
protected:
    IpodListShell() : BoardShellFixture("wren-ipodlistshell") {}

    // Each test is a start of the unit, whose iPod connector is new.
    void TearDown() override
    {
        if (frame && frame->IsLayerShown(kShellListSheetId))
            frame->PopLayer(kShellListSheetId);
        if (music)
            music->Release();
        BoardShellFixture::TearDown();
    }
    std::string Status() { return board->Run({"status"}); }
    void Tap(int x, int y)
    {
        ASSERT_EQ(board->Run({"tap", std::to_string(x), std::to_string(y)}), "OK");
        Run(100);
    }
    // The y of a row's middle on the screen.
    static int RowY(int row) { return 217 + row * 57 + 28; }

    // The node the list shows, once it is loaded to its end and the list
    // counted it; null before.
    CDataNode* Shown()
    {
        CModelListCtrl* list = sheet ? sheet->GetList() : nullptr;
        CDataNode* node = list ? list->GetNode() : nullptr;
        const devices::IxBrowseTree* tree = music->Browse().GetTree();
        if (!node || !tree || !tree->IsComplete(node) || list->GetCount() != list->GetItemCount())
            return nullptr;
        return node;
    }
    // The index in the list of the entry of that name in the list shown,
    // while it is loaded; -1 otherwise.
    int IndexOf(const std::u16string& name)
    {
        CDataNode* node = Shown();
        if (!node)
            return -1;
        const devices::IxBrowseTree* tree = music->Browse().GetTree();
        for (int entry = 0; entry < tree->EntryCount(node); ++entry) {
            IxString text;
            if (tree->EntryName(node, entry, text) && std::u16string(text.Text()) == name)
                return sheet->GetList()->IndexOfEntry(entry);
        }
        return -1;
    }
    // Touches the entry of that name once the list shows it, paging down
    // to it by the page button.
    void Choose(const std::u16string& name)
    {
        int index = -1;
        ASSERT_TRUE(RunUntil([&] { return (index = IndexOf(name)) >= 0; })) << platform::ToUtf8(name.c_str());
        CModelListCtrl* list = sheet->GetList();
        for (int page = 0; page < 8 && (index < list->GetTopIndex() || index >= list->GetTopIndex() + IPL_ROWS);
             ++page) {
            const int top = list->GetTopIndex();
            ASSERT_NO_FATAL_FAILURE(Tap(85, 416));
            ASSERT_TRUE(RunUntil([&] { return list->GetTopIndex() != top; }))
                << "top " << top << " index " << index << " count " << list->GetCount() << " current "
                << list->GetCurrentIndex() << " pages " << sheet->GetPage() << "/" << sheet->GetPageCount();
        }
        ASSERT_EQ(IndexOf(name), index);
        Tap(400, RowY(index - list->GetTopIndex()));
    }
    // Touches the entry and waits until the list shows the node it opens.
    void Open(const std::u16string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Choose(name));
        ASSERT_TRUE(RunUntil([&] {
            CDataNode* node = Shown();
            return node && std::u16string(node->GetName().Text()) == name;
        })) << platform::ToUtf8(name.c_str());
    }

    CiPodMusicModel* music = nullptr;
    CiPodListSheet* sheet = nullptr;
};

TEST_F(IpodListShell, TouchesOnAnArtistAnAlbumAndASongPlayThatSong)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    // The models stop the iPod at the end on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    ASSERT_EQ(board->Run({"ipod", "attach", WREN_DEMO_CARD}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Status().find("ipod attached") != std::string::npos; })) << Status();
    Run(500);
    music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    IxModelCenter::GetInstance()->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); })) << Status();
    const std::u16string first(music->GetTitle().Text());

    // The list over the radio, on the list the iPod plays from.
    sheet = new CiPodListSheet(music);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, kShellListSheetId, 0);
    sheet->Create(&params);
    ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
    ASSERT_TRUE(RunUntil([&] { return Shown() != nullptr; }));

    // Up to the iPod's lists, one level a touch.
    CDataNode* root = music->GetRoot();
    ASSERT_NE(root, nullptr);
    for (int level = 0; level < 4 && Shown() != root; ++level) {
        CDataNode* below = Shown();
        ASSERT_NO_FATAL_FAILURE(Tap(85, 183));
        ASSERT_TRUE(RunUntil([&] { return Shown() != nullptr && Shown() != below; }));
    }
    ASSERT_EQ(Shown(), root);
    ASSERT_NE(root->ChildAt(kArtists), nullptr);
    const std::u16string artists(root->ChildAt(kArtists)->GetName().Text());

    ASSERT_NO_FATAL_FAILURE(Open(artists));
    ASSERT_NO_FATAL_FAILURE(Open(u"Wren Band"));
    ASSERT_NO_FATAL_FAILURE(Open(u"Demo Roads"));
    Run(200);
    // The screen but the band of what plays: the iPod's 12 s songs may have
    // moved on however long the walk took.
    screenshot::Image screen = screenshot::CaptureScreen();
    for (int y = kPlayingTop; y < kPlayingBottom; ++y)
        for (int x = kPlayingLeft; x < screen.width; ++x)
            screen.At(x, y) = 0;
    EXPECT_TRUE(screenshot::MatchesReference(screen));

    // The album's second song, not the one that plays.
    ASSERT_NE(first, u"City Lights");
    ASSERT_NO_FATAL_FAILURE(Choose(u"City Lights"));
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound PLAYING City Lights\n") != std::string::npos; }))
        << Status();
    EXPECT_EQ(std::u16string(music->GetTitle().Text()), u"City Lights");
}

} // namespace

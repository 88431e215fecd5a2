// The folder browser of the media screens over a file model's tree: the
// list of sub-folders then files (with the parent entry below a storage
// root), the up, root and current-folder buttons, opening rows, and
// screenshots at the root and deep; and the progress bar without a started
// model.
#include "Source/ui/MediaFolderView.h"
#include "Source/ui/MediaFileList.h"

#include "Lib_cpp/controls/StateButton.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/MediaViewFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mediaviewtest::MediaViewFixture;

// The page is pushed and popped under this id; ShowPage clears it once the push is done.
constexpr int kPageId = 4003;

class MediaFolderViewTest : public MediaViewFixture {
protected:
    void SetUp() override
    {
        // These three files sit outside Road Trip, where the fixture's twelve are: Music gains two
        // more sub-folders and the root gains Podcasts.
        MediaViewFixture::SetUp();
        WriteFile("Storage Card/Music/Jazz Standards/Autumn.mp3");
        WriteFile("Storage Card/Music/Live/Encore.mp3");
        WriteFile("Storage Card/Podcasts/Episode 1.mp3");
        ASSERT_NE(served->AddTopFolder(u"\\Storage Card", 4), nullptr);
        // Lets the model take in the new top folder before any page is shown.
        Settle();
    }
    void TearDown() override
    {
        // ShowPage leaves the page with id 0; giving it kPageId back lets the loop below find its
        // layer.
        if (page)
            page->SetId(kPageId);
        while (frame->IsLayerShown(kPageId))
            frame->PopLayer(kPageId);
        Pump();
        MediaViewFixture::TearDown();
    }
    // The page over the whole screen: the folder and last-part texts, the
    // three buttons and a list of eight rows.
    void ShowPage(const char16_t* folder)
    {
        // The page is handed a pointer to this member, and the tests read it after each press to
        // see which folder is browsed.
        browsed = IxString(folder);
        page = new CMediaListPage(served, &browsed);
        page->SetId(0);
        page->SetRectNow(RECT{0, 0, 800, 480});
        page->SetBackground(new IxColorImage(RGB(16, 20, 28), 800, 480));
        AddText(MFV_FOLDERTEXT, RECT{30, 12, 560, 52}, 1);
        AddText(MFV_LASTTEXT, RECT{30, 56, 560, 86}, 2);
        AddButton(MFV_CURRENTFOLDER, RECT{580, 12, 680, 80}, u"현재");
        AddButton(MFV_UP, RECT{690, 12, 790, 80}, u"위로");
        AddButton(MFV_ROOT, RECT{580, 90, 790, 150}, u"처음");
        // Eight rows are visible, 46 pixels each, so the list runs from y 96 to 464; nine row
        // elements are added to it, alternating two background shades by i % 2.
        list = new CMediaFileListCtrl(served, 8, IXLS_KEEPINVIEW);
        list->SetId(MFV_LIST);
        list->SetRectNow(RECT{30, 96, 560, 96 + 8 * 46});
        list->SetParentText(IxString(u".. 상위 폴더"));
        list->SetFonts(0, 2);
        for (int i = 0; i < 9; ++i) {
            auto* row = new IxItemButton(1, 1);
            row->SetRectNow(RECT{0, 0, 530, 46});
            row->SetFlags(IXF_VCENTER, 0);
            RECT text{16, 0, 520, 46};
            row->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
            row->SetProperty(
                IXP_BUTTONBACKGROUND,
                reinterpret_cast<LPARAM>(new IxColorImage(i % 2 ? RGB(30, 36, 48) : RGB(24, 29, 40), 530, 46)));
            list->AddItemElement(row);
        }
        page->AddChild(list);
        page->SetId(kPageId);
        ASSERT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        page->SetId(0); // a page without an id of its own plays what it opens
        Settle();
        // Repaints after settling so that a screenshot taken next shows the laid-out page.
        Repaint();
    }
    void AddText(int id, RECT rc, int font)
    {
        auto* label = new IxStaticText;
        label->SetId(id);
        label->SetRectNow(rc);
        label->SetFlags(IXF_VCENTER, 0);
        label->SetProperty(IXP_FONT, font);
        page->AddChild(label);
    }
    void AddButton(int id, RECT rc, const char16_t* text)
    {
        auto* box = new frametest::Sheet(id, rc);
        box->SetFlags(IXF_PENDING, 0); // laid out with the page
        box->SetBackground(new IxColorImage(RGB(50, 60, 80), rc.right - rc.left, rc.bottom - rc.top));
        auto* label = new IxStaticText;
        label->SetRectNow(RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top});
        label->SetFlags(IXF_VCENTER | IXF_HCENTER, 0);
        IxString t(text);
        label->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&t));
        box->AddChild(label);
        page->AddChild(box);
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i) {
            // "^ " marks the parent row, "+ " a folder, and a file has no mark; each character
            // outside ASCII becomes '?'.
            std::string row = list->RowKind(i) == MFR_PARENT ? "^ " : list->RowKind(i) == MFR_FOLDER ? "+ " : "";
            const IxString path = list->RowPath(i);
            for (const char16_t* p = path.Text(); *p; ++p)
                row.push_back(*p < 128 ? static_cast<char>(*p) : '?');
            out.push_back(row);
        }
        return out;
    }
    bool Enabled(int id)
    {
        IxElement* e = page->FindElement(IXFIND_ID, id, nullptr, page, page);
        // A missing element counts as disabled.
        return e && !e->HasFlag(IXF_DISABLED);
    }
    void Press(int id, LPARAM value = 0)
    {
        // The action goes to the page directly; for MFV_LIST the value is the row that is opened.
        page->ActionIsInvoked(id, AEV_DEFAULT, value);
        Settle();
        Repaint();
    }

    IxString browsed;
    CMediaListPage* page = nullptr;
    CMediaFileListCtrl* list = nullptr;
};

TEST_F(MediaFolderViewTest, AStorageRootListsItsFoldersWithoutParentOrUp)
{
    // Index 2 is the third Road Trip file, so the current-folder button is tied to Road Trip.
    PlayIndex(2);
    ShowPage(u"\\Storage Card");
    // At the storage root there is no parent row, and both up and root are disabled.
    EXPECT_EQ((std::vector<std::string>{"+ \\Storage Card\\Music", "+ \\Storage Card\\Podcasts"}), Rows());
    EXPECT_FALSE(Enabled(MFV_UP));
    EXPECT_FALSE(Enabled(MFV_ROOT));
    EXPECT_TRUE(Enabled(MFV_CURRENTFOLDER)) << "the playing file is elsewhere";
    EXPECT_TRUE(screenshot::ScreenMatchesReference());

    // Opening a folder row browses it.
    Press(MFV_LIST, 0);
    EXPECT_TRUE(browsed.Equals(u"\\Storage Card\\Music"));
    EXPECT_EQ((std::vector<std::string>{"^ \\Storage Card", "+ \\Storage Card\\Music\\Jazz Standards",
                                        "+ \\Storage Card\\Music\\Live", "+ \\Storage Card\\Music\\Road Trip"}),
              Rows());
    EXPECT_TRUE(Enabled(MFV_UP));
}

TEST_F(MediaFolderViewTest, DeepFolderListsFilesAndOpensThem)
{
    PlayIndex(2);
    ShowPage(u"\\Storage Card\\Music\\Road Trip");
    // A parent row plus twelve files gives 13 rows and no folder rows.
    ASSERT_EQ(13, list->GetCount()) << "the parent, then twelve files";
    EXPECT_EQ(MFR_PARENT, list->RowKind(0));
    // Rows after the parent map to targets one lower: row 1 to target 0, row 12 to target 11.
    EXPECT_EQ(0, list->TargetOfRow(1));
    EXPECT_EQ(11, list->TargetOfRow(12));
    EXPECT_TRUE(Enabled(MFV_UP));
    EXPECT_TRUE(Enabled(MFV_ROOT));
    EXPECT_FALSE(Enabled(MFV_CURRENTFOLDER)) << "already the playing file's folder";
    list->SelectCurrent();
    Settle();
    Repaint();
    // The playing target, index 2, sits on row 3, after the parent row.
    EXPECT_EQ(3, list->GetCurrentIndex());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());

    // The playing file's row brings the screen back to its play page.
    frametest::ActionListener back(MSC_VIDEOCONTROLS);
    // Row 3 is the file already playing: one MSC_VIDEOCONTROLS action is heard and the current
    // index stays 2.
    Press(MFV_LIST, 3);
    EXPECT_EQ(1u, back.heard.size());
    EXPECT_EQ(2, model->Targets().GetCurrentIndex());
    // Another file's row plays it.
    Press(MFV_LIST, 6);
    EXPECT_EQ(5, model->Targets().GetCurrentIndex());
    EXPECT_TRUE(page->GetCachedText().Equals(model->Targets().GetCurrentTargetName()));
    // Up and root.
    Press(MFV_UP);
    EXPECT_TRUE(browsed.Equals(u"\\Storage Card\\Music"));
    Press(MFV_ROOT);
    EXPECT_TRUE(browsed.Equals(u"\\Storage Card"));
    // From the root, the current-folder button returns to Road Trip, the folder of the file
    // playing.
    Press(MFV_CURRENTFOLDER);
    EXPECT_TRUE(browsed.Equals(u"\\Storage Card\\Music\\Road Trip"));
}

TEST_F(MediaFolderViewTest, TheProgressBarHidesItsThumbWhileTheModelIsNotStarted)
{
    // No file is played first, so the model is still not started when the sheet appears.
    MakeSheet();
    Push();
    EXPECT_FALSE(model->IsStarted());
    EXPECT_EQ(0, bar->GetLength());
    EXPECT_LT(bar->GetPixel(), bar->GetMinimum()) << "no thumb";
    PlayIndex(3);
    // 245 is the fixture's scripted duration of 245 seconds.
    EXPECT_EQ(245, bar->GetLength());
    EXPECT_GE(bar->GetPixel(), bar->GetMinimum());
    served->aPoint = 10;
    // The model's A point is set first; the notification makes the bar show it as its first mark.
    Post(MVN_APOINT, 0);
    EXPECT_EQ(10, bar->GetFirstMark());
    Post(MVN_ABCLEARED, 0);
    // The mark goes back to -1 even though served->aPoint is still 10.
    EXPECT_EQ(-1, bar->GetFirstMark());
    Post(MVN_STORAGECHANGED, 0);
    // A storage change drops the length back to 0.
    EXPECT_EQ(0, bar->GetLength());
}

} // namespace

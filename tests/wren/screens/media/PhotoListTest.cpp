// The photo screen's picture list page: the preview of the current picture
// with its name, a tap on another picture previewing it (and making it the
// current one), a tap on the current picture or the view button opening it
// on the picture page, and the storage message on the list.
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/screens/media/PhotoListPage.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Text.h"
#include "tests/wren/screens/media/PhotoFixture.h"

namespace {

constexpr int kRowX = 300;
constexpr int kFirstRowY = 179; // the list's first row's middle
constexpr int kRowHeight = 50;

class PhotoPictureList : public phototest::PhotoFixture {
protected:
    CPhotoListPage* ListPage() { return dynamic_cast<CPhotoListPage*>(Child(PHO_LISTPAGE)); }
    IxElement* ListChild(int id)
    {
        IxElement* page = ListPage();
        return page ? page->FindElement(IXFIND_ID, id, nullptr, page, page) : nullptr;
    }
    std::string TextOf(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(ListChild(id));
        return label ? platform::ToUtf8(label->GetText().Text()) : "-";
    }
    bool Visible(int id)
    {
        IxElement* child = ListChild(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The screen shown, stepped from its first page to the list page.
    void ShowList()
    {
        ShowPhoto();
        if (screen)
            Act(MSC_STEPPAGEC);
    }
    void TapRow(int row)
    {
        Tap(kRowX, kFirstRowY + row * kRowHeight);
        Repaint();
    }
};

TEST_F(PhotoPictureList, ATapPreviewsAPictureAndASecondTapOpensIt)
{
    WritePictures(4);
    ShowList();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetActivePageId(), PHO_LISTPAGE);
    CPhotoListPage* list = ListPage();
    ASSERT_NE(list, nullptr);
    Repaint();
    EXPECT_EQ(platform::ToUtf8(list->GetPreviewed().Text()), "\\Storage Card\\Photo\\p01.bmp");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("first"));
    TapRow(1);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 1);
    EXPECT_EQ(platform::ToUtf8(list->GetPreviewed().Text()), "\\Storage Card\\Photo\\p02.bmp");
    EXPECT_EQ(screen->GetActivePageId(), PHO_LISTPAGE);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("second"));
    TapRow(1);
    EXPECT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 1);
}

TEST_F(PhotoPictureList, TheViewButtonAndTheBackButtonsMoveBetweenThePages)
{
    WritePictures(3);
    ShowList();
    ASSERT_NE(screen, nullptr);
    TapRow(2);
    ASSERT_EQ(photo->Targets().GetCurrentIndex(), 2);
    Tap(686, 426); // view
    EXPECT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    Act(MSC_SHOWPAGEC); // the picture page's back
    EXPECT_EQ(screen->GetActivePageId(), PHO_LISTPAGE);
}

// The storage message: removed or empty storage shows its text, their end
// and any other entry hide it, the storages' own entries leave it.
TEST_F(PhotoPictureList, TheStorageMessageFollowsTheIndicatorEntries)
{
    WritePictures(2);
    ShowList();
    ASSERT_NE(screen, nullptr);
    const struct {
        int key;
        BOOL on;
        bool shown;
        const char* text;
    } steps[] = {
        {MVP_STORAGECHOICE, TRUE, true, "선택한 미디어가 빠져 있습니다."},
        {static_cast<int>(MVP_STORAGEBASE) + static_cast<int>(DEVNO_SD0), TRUE, true, "선택한 미디어가 빠져 있습니다."},
        {MVP_STORAGECHOICE, FALSE, false, nullptr},
        {MVP_EMPTY, TRUE, true, "선택된 저장장치에 재생 가능한 파일이 없습니다."},
        {MVP_SCAN, TRUE, false, nullptr},
    };
    for (const auto& s : steps) {
        screen->ShowPanel(s.key, s.on);
        Settle();
        EXPECT_EQ(Visible(MUS_STORAGEMESSAGE), s.shown) << s.key << " " << s.on;
        if (s.text) {
            EXPECT_EQ(TextOf(MUS_STORAGEMESSAGE), s.text) << s.key;
        }
    }
    screen->ShowPanel(MVP_STORAGECHOICE, TRUE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace

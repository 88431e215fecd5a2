// The photo screen's thumbnail page, the page it opens on: a folder of
// generated pictures of mixed sizes and one damaged file as a 3 x 3 grid
// (the pictures decoded by the loader's thread, the damaged one with the
// default thumbnail), a tap on a cell opening
// its picture, the list button stepping to the list page and the
// slide-show button starting a slide show from the current picture (the
// kept interval, else the first one; nothing without a current folder).
#include "Source/screens/media/PhotoThumbPage.h"
#include "Source/ui/MediaFolderView.h"
#include "Source/ui/SheetCodes.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/screens/media/PhotoFixture.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// The grid's first cell's middle and the step to the next cell.
constexpr int kCellX = 180;
constexpr int kCellY = 204;
constexpr int kCellStepX = 180;
constexpr int kCellStepY = 100;

class PhotoThumbnails : public phototest::PhotoFixture {
protected:
    // Four pictures, the third of them damaged.
    void WriteFolder()
    {
        WritePictures(4);
        std::ofstream(unit.Host("Storage Card/Photo/p03.bmp"), std::ios::binary | std::ios::trunc) << "BM broken";
    }
    // Pumps until every cell's picture has come from the loader's thread
    // (bounded: a picture that never comes fails the test).
    bool WaitForThumbnails()
    {
        IxElement* page = Child(PHO_THUMBPAGE);
        auto* grid = page ? dynamic_cast<CPhotoThumbGrid*>(page->FindElement(IXFIND_ID, MFV_LIST, nullptr, page, page))
                          : nullptr;
        if (!grid)
            return false;
        // The decoders are threads, slow on a loaded machine.
        if (!WaitUntil(
                [&] {
                    Settle();
                    return grid->CountLoading() == 0;
                },
                testwait::kLimit, std::chrono::milliseconds(1)))
            return false;
        Repaint();
        return true;
    }
    void TapCell(int index)
    {
        Tap(kCellX + (index % PTP_COLUMNS) * kCellStepX, kCellY + (index / PTP_COLUMNS) * kCellStepY);
        Repaint();
    }
};

TEST_F(PhotoThumbnails, TheFolderShowsAsAGridAndATappedCellOpensItsPicture)
{
    WriteFolder();
    ShowPhoto();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    TapCell(3);
    EXPECT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 3);
    EXPECT_TRUE(screen->GetViewer()->IsPanelShown());
    Act(MSC_SHOWPAGEC);
    EXPECT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
}

TEST_F(PhotoThumbnails, TheListButtonStepsToTheListAndItsBackButtonReturns)
{
    WriteFolder();
    ShowPhoto();
    ASSERT_NE(screen, nullptr);
    Tap(730, 175);
    EXPECT_EQ(screen->GetActivePageId(), PHO_LISTPAGE);
    Tap(730, 38);
    EXPECT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
}

TEST_F(PhotoThumbnails, TheSlideShowButtonStartsFromTheCurrentPicture)
{
    WritePictures(3);
    ShowPhoto();
    ASSERT_NE(screen, nullptr);
    {
        IxBusyScope busy(frame);
        photo->Targets().PlayTarget(1, TRUE);
    }
    Settle();
    Tap(730, 243);
    ASSERT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    CPhotoViewerPage* viewer = screen->GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsSlideShowRunning());
    EXPECT_EQ(viewer->GetSlideInterval(), 1000);
    Wait(1500);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 2);
    // The kept interval is the one the next slide show takes.
    Act(SSV_SLIDESHOW);
    Act(SSV_SLIDESHOW);
    ASSERT_EQ(viewer->GetSlideInterval(), 3000);
    Act(MSC_SHOWPAGEC);
    ASSERT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
    Tap(730, 243);
    EXPECT_EQ(viewer->GetSlideInterval(), 3000);
    EXPECT_TRUE(viewer->IsSlideShowRunning());
}

TEST_F(PhotoThumbnails, TheSlideShowButtonDoesNothingWithoutAFolder)
{
    ShowPhoto();
    ASSERT_NE(screen, nullptr);
    Tap(730, 243);
    EXPECT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
    EXPECT_FALSE(screen->GetViewer()->IsSlideShowRunning());
}

} // namespace

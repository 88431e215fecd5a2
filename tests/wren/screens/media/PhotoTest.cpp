// The photo screen: the picture page showing a generated picture under its
// panel and turned with the panel hidden, the slide-show cycle with its
// icons and the interval kept in the photo record, a touch on the picture
// ending the slide show, the hard keys on the picture page and on the
// list, the storage going while a picture is shown and the voice choice.
#include "Source/screens/media/Photo.h"
#include "Source/models/MediaRecord.h"
#include "Source/screens/media/PhotoViewer.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/gfx/Picture.h"
#include "tests/wren/screens/media/PhotoFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PhotoScreen : public phototest::PhotoFixture {};

TEST_F(PhotoScreen, ThePicturePageShowsThePictureUnderItsPanel)
{
    WritePictures(4);
    ShowPhoto();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    EXPECT_TRUE(viewer->IsPanelShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(PhotoScreen, TheHiddenPanelLeavesTheTurnedPictureWithTheArrowsAtTheEdges)
{
    WritePictures(4);
    ShowPhoto();
    CPhotoViewerPage* viewer = View(1);
    ASSERT_NE(viewer, nullptr);
    Act(SSV_TURNRIGHT);
    EXPECT_EQ(viewer->GetRotation(), 90);
    Wait(5000);
    EXPECT_FALSE(viewer->IsPanelShown());
    const struct {
        int id;
        int x;
        int y;
    } arrows[] = {{SSV_PANRIGHT, 0, 186}, {SSV_PANDOWN, 364, 0}, {SSV_PANLEFT, 757, 186}, {SSV_PANUP, 364, 437}};
    for (const auto& a : arrows) {
        IxElement* arrow = Child(a.id);
        while (arrow && arrow->GetParent() != viewer)
            arrow = arrow->GetParent();
        ASSERT_NE(arrow, nullptr) << a.id;
        RECT rc{};
        arrow->GetRect(&rc);
        EXPECT_EQ(rc.left, a.x) << a.id;
        EXPECT_EQ(rc.top, a.y) << a.id;
    }
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Act(SSV_TURNLEFT);
    Act(SSV_TURNLEFT);
    EXPECT_EQ(viewer->GetRotation(), 270);
}

// A picture file that does not decode shows the list's picture for a file
// that cannot be shown, in the middle of the page, not a black page: a file
// that is no picture past its first bytes, and a picture cut short (its
// header and size read, its data not).
TEST_F(PhotoScreen, APictureThatDoesNotDecodeShowsTheUnshownPicture)
{
    platform::Picture picture;
    ASSERT_TRUE(picture.Allocate(160, 90));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            picture.Row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 0x010101);
    std::vector<BYTE> jpeg;
    ASSERT_TRUE(platform::EncodeJpeg(picture, 90, jpeg));
    const std::string cut(reinterpret_cast<const char*>(jpeg.data()), jpeg.size() / 2);
    WritePictures(3);
    const char* names[] = {"p02.bmp", "p03.bmp"};
    const std::string damaged[] = {"\xFF\xD8\xFF\xE0 not the rest of a picture", cut};
    for (int i = 0; i < 2; ++i)
        std::ofstream(std::filesystem::path(unit.Root()) / "Storage Card" / "Photo" / names[i],
                      std::ios::binary | std::ios::trunc)
            << damaged[i];
    ShowPhoto();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        CPhotoViewerPage* viewer = View(i + 1);
        ASSERT_NE(viewer, nullptr);
        Wait(5100); // milliseconds: not a code
        ASSERT_FALSE(viewer->IsPanelShown());
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference());
    }
}

// Six presses of the slide-show button go round the intervals to off; each
// interval is kept in the photo record.
TEST_F(PhotoScreen, TheSlideShowButtonCyclesTheIntervals)
{
    WritePictures(4);
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    const struct {
        int intervalMs;
        int icon;
        bool running;
    } steps[] = {{1000, 1, true}, {2000, 2, true}, {3000, 3, true}, {5000, 4, true}, {10000, 5, true}, {0, 0, false}};
    for (const auto& s : steps) {
        Act(SSV_SLIDESHOW);
        EXPECT_EQ(viewer->GetSlideInterval(), s.intervalMs);
        EXPECT_EQ(viewer->GetSlideIcon(), s.icon);
        EXPECT_EQ(static_cast<bool>(viewer->IsSlideShowRunning()), s.running) << s.intervalMs;
        EXPECT_EQ(RecordOf(PHREC_SLIDEMS), static_cast<DWORD>(s.intervalMs));
    }
}

TEST_F(PhotoScreen, ARunningSlideShowStepsAndATouchOnThePictureEndsIt)
{
    WritePictures(4);
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    Act(SSV_SLIDESHOW);
    Act(SSV_SLIDESHOW);
    ASSERT_EQ(viewer->GetSlideInterval(), 2000);
    Wait(2000);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 1);
    Tap(100, 240);
    EXPECT_FALSE(viewer->IsSlideShowRunning());
    EXPECT_EQ(viewer->GetSlideInterval(), 0);
    EXPECT_EQ(viewer->GetSlideIcon(), 0);
    Wait(2500);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 1);
}

TEST_F(PhotoScreen, TheKeptIntervalResumesWithThePanelHidden)
{
    WritePictures(4);
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    Act(SSV_SLIDESHOW);
    Act(SSV_SLIDESHOW);
    Act(SSV_SLIDESHOW);
    Act(MSC_SHOWPAGEC);
    EXPECT_EQ(viewer->GetSlideInterval(), 0);
    Act(MSC_SHOWPAGEB);
    Act(PHV_RESUMESLIDES);
    EXPECT_TRUE(viewer->IsSlideShowRunning());
    EXPECT_EQ(viewer->GetSlideInterval(), 3000);
    EXPECT_EQ(viewer->GetSlideIcon(), 3);
    EXPECT_FALSE(viewer->IsPanelShown());
}

// A visit that ended with the panel hidden does not leave the next one
// without it.
TEST_F(PhotoScreen, ThePicturePageOpensWithItsPanelAfterAVisitThatHidIt)
{
    WritePictures(2);
    ShowPhoto();
    CPhotoViewerPage* viewer = View(0);
    ASSERT_NE(viewer, nullptr);
    Wait(5100); // milliseconds: not a code
    ASSERT_FALSE(viewer->IsPanelShown());
    Act(MSC_SHOWPAGEC);
    ASSERT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
    View(1);
    ASSERT_EQ(screen->GetActivePageId(), PHO_VIEWERPAGE);
    EXPECT_TRUE(viewer->IsPanelShown());
    Wait(5100); // milliseconds: not a code
    EXPECT_FALSE(viewer->IsPanelShown()) << "and it hides after the idle time again";
}

// The hard keys step the pictures on the picture page only.
TEST_F(PhotoScreen, HardKeysStepThePictures)
{
    WritePictures(6);
    ShowPhoto();
    ASSERT_NE(View(2), nullptr);
    const struct {
        int key;
        int kind;
        int index;
    } keys[] = {
        {MUS_KEY_SEEKUP, AEV_SHORTPRESS, 3},   {MUS_KEY_SWNEXT, AEV_LONGPRESS, 4},
        {MUS_KEY_NEXT, AEV_HOLDREPEAT, 5},     {MUS_KEY_NEXT, AEV_HOLDSTART, 5},
        {MUS_KEY_PREVIOUS, AEV_SHORTPRESS, 4}, {MUS_KEY_SWPREVIOUS, AEV_SHORTPRESS, 3},
        {MUS_KEY_SEEKDOWN, AEV_LONGPRESS, 2},
    };
    for (const auto& k : keys) {
        Act(k.key, k.kind);
        EXPECT_EQ(photo->Targets().GetCurrentIndex(), k.index) << k.key << " " << k.kind;
    }
    Act(MUS_KEY_PLAYPAUSE, AEV_SHORTPRESS);
    EXPECT_EQ(screen->GetViewer()->GetSlideIcon(), 1);
    Act(MSC_SHOWPAGEC);
    Act(MUS_KEY_SWNEXT, AEV_SHORTPRESS);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 2);
}

TEST_F(PhotoScreen, TheStorageGoingReturnsToTheList)
{
    WritePictures(3);
    ShowPhoto();
    ASSERT_NE(View(0), nullptr);
    screen->ShowPanel(MVP_STORAGECHOICE, TRUE);
    Settle();
    EXPECT_EQ(screen->GetActivePageId(), PHO_THUMBPAGE);
}

TEST_F(PhotoScreen, TheVoiceChoiceOutsideTheListPlaysNothing)
{
    WritePictures(7);
    ShowPhoto();
    ASSERT_NE(View(0), nullptr);
    Act(MUS_VOICELIST, AEV_DEFAULT, VFL_CURRENT);
    ASSERT_EQ(screen->GetVoiceFileList().nCount, 5);
    Act(MUS_VOICEPLAY, AEV_DEFAULT, 5);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 0);
    Act(MUS_VOICEPLAY, AEV_DEFAULT, 3);
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 3);
}

} // namespace

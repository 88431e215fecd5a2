// The photo screen in the running shell on the simulated board: the 3D
// menu's photo button (on the multimedia row) opens the screen, a card of
// pictures inserted through the console fills it, the list button steps
// from the thumbnails to the list, a picture tapped there is previewed, the
// view button shows it on the picture page and the steering wheel's seek
// key steps to the next; the background button makes the picture shown the
// 3D menu's background. The pictures are real files the test writes.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/PhotoModel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/media/Photo.h"
#include "Source/screens/media/PhotoViewer.h"
#include "Source/screens/media/PlayListPage.h"
#include "platform/unit/Unit.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/screens/media/PhotoPictures.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

class PhotoShell : public BoardShellFixture {
protected:
    PhotoShell() : BoardShellFixture("wren-photoshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        int shade = 60;
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
            phototest::WriteQuarters(card.Path() + "/Pictures/" + name, 120, 80, static_cast<std::uint8_t>(shade));
            shade += 60;
        }
    }
    CPhotoSheet* Screen()
    {
        return dynamic_cast<CPhotoSheet*>(frame->FindElement(IXFIND_ID, FID_PHOTO, nullptr, frame, frame));
    }

    // From the menu to the photo screen, then a card of the pictures
    // inserted through the console and scanned.
    void OpenWithCard()
    {
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        // What the menu queues when its photo button is chosen, taken out of
        // the queue as the end of a handler takes it.
        PushGlobalAction(FID_PHOTO, AEV_DEFAULT, 0);
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_PHOTO); })) << board->Run({"status"});
        CPhotoModel* photo = GetPhotoModel();
        ASSERT_NE(photo, nullptr);
        photo->Release(); // the screen and the center's list keep it

        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
        ASSERT_TRUE(RunUntil([&] {
            return photo->Targets().GetTargetList().Count() == 3 && !photo->Storages().IsScanning();
        })) << photo->Targets().GetTargetList().Count()
            << " started " << photo->IsStarted() << " state " << photo->GetState();
        ASSERT_NE(Screen(), nullptr);
    }

    TempFolder card{"wren-photoshell-card"};
};

TEST_F(PhotoShell, ACardOfPicturesShowsOnThePhotoScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithCard());
    CPhotoModel* photo = GetPhotoModel();
    ASSERT_NE(photo, nullptr);
    photo->Release(); // the screen and the center's list keep it
    EXPECT_EQ(Screen()->GetActivePageId(), PHO_THUMBPAGE);
    ASSERT_EQ(Tap(730, 175), "OK"); // the list button
    ASSERT_TRUE(RunUntil([&] { return Screen()->GetActivePageId() == PHO_LISTPAGE; })) << Screen()->GetActivePageId();

    // The second row: its picture previewed, then on the picture page.
    ASSERT_EQ(Tap(300, 154 + PLP_ROWHEIGHT + PLP_ROWHEIGHT / 2), "OK");
    ASSERT_TRUE(RunUntil([&] { return photo->Targets().GetCurrentIndex() == 1; }))
        << photo->Targets().GetCurrentIndex();
    EXPECT_EQ(Screen()->GetActivePageId(), PHO_LISTPAGE);
    ASSERT_EQ(Tap(686, 426), "OK"); // view
    ASSERT_TRUE(RunUntil([&] { return Screen()->GetActivePageId() == PHO_VIEWERPAGE; })) << Screen()->GetActivePageId();
    EXPECT_EQ(photo->Targets().GetCurrentIndex(), 1);

    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return photo->Targets().GetCurrentIndex() == 2; }))
        << photo->Targets().GetCurrentIndex();
}

// The picture shown becomes the 3D menu's background: the file is written
// on the card and the setting names it.
TEST_F(PhotoShell, TheShownPictureBecomesTheMenusBackground)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithCard());
    ASSERT_EQ(Tap(180, 204), "OK"); // the first thumbnail
    ASSERT_TRUE(RunUntil([&] { return Screen()->GetActivePageId() == PHO_VIEWERPAGE; })) << Screen()->GetActivePageId();
    // The thumbnail's touch may have ended on the picture, which hides the
    // panel: a touch on the picture brings it back.
    if (!Screen()->GetViewer()->IsPanelShown()) {
        ASSERT_EQ(Tap(400, 240), "OK");
    }
    ASSERT_TRUE(RunUntil([&] { return Screen()->GetViewer()->IsPanelShown(); }));
    ASSERT_EQ(Tap(730, 120), "OK"); // set as background
    // The inserted card's files lie in the unit's card drive.
    const std::string written = platform::UnitRoot() + "/Storage Card/USER_BG/User_BG.bmp";
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(written); }));
    EXPECT_EQ(std::filesystem::file_size(written), 54u + 800u * 480u * 2u);

    // What the 3D menu asks for its background (the menu itself is stood
    // in for here; its loading of a user background has tests of its own).
    CSettingModel* settings = FindSettingModel();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetGateBackgroundPath().Equals(u"\\Storage Card\\USER_BG\\User_BG.bmp"));
}

} // namespace

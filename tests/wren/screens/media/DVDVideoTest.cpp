// The DVD screen's disc pages and its DVD video page over the DVD model on
// a scripted bridge (status words from a table, the commands it is sent
// logged): a readable disc turns the manager into its kind's page; the
// video page's counter, search speed and repeat symbol, its buttons and the
// remote's keys as deck commands, the information, stream, capture and
// invalid-input popups, the title and chapter entry, the cursor page's two
// layouts; the deck's picture through the colour key, and on the plane when
// it comes after the page; and the pages as the passenger sees them.
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/dvd/DVDControlPanels.h"
#include "Source/screens/media/dvd/DVDDiscPages.h"
#include "Source/screens/media/dvd/DVDEntryPanels.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDPopups.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/screens/media/dvd/DVDVideoPage.h"
#include "Source/screens/media/dvd/DVDVideoSheet.h"
#include "Source/ui/SheetCodes.h"
#include "platform/gfx/Screen.h"
#include "platform/io/Device.h"
#include "tests/devices/video/RecordingPort.h"
#include "tests/wren/screens/media/DVDFixture.h"
#include "tests/wren/screens/media/DeviceSwitch.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dvdtest;

class DVDVideo : public DVDFixture {
protected:
    // The DVD screen on its video page.
    CDVDVideoSheet* ShowVideo() { return ShowDisc<CDVDVideoSheet>(2, DVDP_VIDEO); }
};

TEST(DVDVideoTexts, TheCounterShowsZeroForANumberOutOfItsCount)
{
    const struct {
        int current, count;
        const char16_t* text;
    } cases[] = {
        {2, 5, u"2/5"}, {5, 3, u"0/3"}, {-1, 4, u"0/4"}, {2, -1, u"0/0"}, {0, 0, u"0/0"}, {3, 3, u"3/3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.text), std::u16string(DvdCounterText(c.current, c.count).Text()))
            << c.current << "/" << c.count;
}

TEST(DVDVideoTexts, AnIndexOutsideItsTableHasNoName)
{
    EXPECT_EQ(u"NOAUDIO", std::u16string(DvdAudioFormatName(12)));
    EXPECT_EQ(u"Stereo", std::u16string(DvdChannelName(5)));
    EXPECT_EQ(u"SPAIN", std::u16string(DvdLanguageName(7)));
    for (int index : {-1, 13, 255})
        EXPECT_EQ(u"", std::u16string(DvdAudioFormatName(index))) << index;
    for (int index : {-1, 6, 255})
        EXPECT_EQ(u"", std::u16string(DvdChannelName(index))) << index;
    for (int index : {-1, 8, 255})
        EXPECT_EQ(u"", std::u16string(DvdLanguageName(index))) << index;
    EXPECT_EQ(u"[Audio]0/0", std::u16string(DvdStreamCountText(u"[Audio]", 1, 0).Text()));
    EXPECT_EQ(u"[Subtitle]2/3", std::u16string(DvdStreamCountText(u"[Subtitle]", 2, 3).Text()));
}

TEST_F(DVDVideo, AReadableDiscTurnsTheManagerIntoItsKindsPage)
{
    CDVDMainSheet* sheet = ShowDvd();
    ASSERT_NE(sheet, nullptr);
    const struct {
        int kind;
        int page;
        int subPage;
    } cases[] = {
        {2, DVDP_VIDEO, DVDV_PAGEPLAY},  {3, DVDP_VCD, DVDV_PAGEPLAY},   {4, DVDP_CD, IXPAGE_A_FIRST},
        {5, DVDP_MUSIC, IXPAGE_A_FIRST}, {6, DVDP_MOVIE, DVDV_PAGEPLAY}, {7, DVDP_PHOTO, DVDV_PAGEPLAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Act(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(c.kind));
        ASSERT_EQ(c.page, sheet->GetActivePageId());
        auto* page = dynamic_cast<CDVDDiscSheet*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(model, page->Dvd());
        EXPECT_EQ(c.subPage, page->GetActivePageId());
        Act(IXA_DEVICEEVENT, AEV_ATTACH, DEVNO_DVD);
        EXPECT_EQ(DVDP_MANAGER, sheet->GetActivePageId());
    }
}

TEST_F(DVDVideo, PlayOrPauseEndsASearchOrSelectsInAMenuBeforeItPlays)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    const struct {
        const char* name;
        int search, menu;
        std::vector<Command> sent;
        std::vector<int> clicks;
    } cases[] = {
        {"searching", 3, 1, {{Op(DvdOperation::FastSearch), 2}}, {}},
        {"menu", 0, 1, {{Op(DvdOperation::SelectKey), 4}}, {}},
        {"playing", 0, 0, {}, {DVDV_TAP}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        status[{St(DvdInfo::Search), 0}] = c.search;
        status[{St(DvdInfo::RootMenu), 0}] = c.menu;
        for (int button : {int{BTN_PLAYPAUSE}, int{BTN_PAUSE}}) {
            Clicks clicks({DVDV_TAP});
            sheet->ActionIsInvoked(button, AEV_DEFAULT, 0);
            Settle();
            const auto out = Sent();
            EXPECT_EQ(c.sent, std::vector<Command>(out.begin(), out.begin() + std::min(out.size(), c.sent.size())));
            if (c.sent.empty()) {
                EXPECT_EQ(c.clicks, clicks.Take());
            } else {
                EXPECT_TRUE(clicks.Take().empty());
            }
        }
    }
}

// A touch on the key reaches the page pressed, then clicked; the deck's
// answer to the search's end may come between the two. The key acts once,
// at the click: one normal play, and no play or pause after it.
TEST_F(DVDVideo, PlayOrPauseActsAtTheTouchsClickOnly)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    for (int button : {int{BTN_PLAYPAUSE}, int{BTN_PAUSE}}) {
        SCOPED_TRACE(button);
        status[{St(DvdInfo::Search), 0}] = 4;
        Clicks clicks({DVDV_TAP});
        sheet->ActionIsInvoked(button, AEV_PRESSED, 0);
        Settle();
        EXPECT_TRUE(Sent().empty());
        sheet->ActionIsInvoked(button, AEV_CLICK, 0);
        Settle();
        EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::FastSearch), 2}}), Sent());
        status[{St(DvdInfo::Search), 0}] = 0;
        sheet->ActionIsInvoked(button, AEV_RELEASEDINSIDE, 0);
        Settle();
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(clicks.Take().empty());
    }
}

TEST_F(DVDVideo, ButtonsAndRemoteKeysBecomeDeckCommands)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    const struct {
        int code, kind;
        std::vector<Command> sent;
    } cases[] = {
        {BTN_LEFTUP, AEV_DEFAULT, {{Op(DvdOperation::FastSearch), 1}}},
        {BTN_LEFTDOWN, AEV_DEFAULT, {{Op(DvdOperation::FastSearch), 0}}},
        {DVDV_TITLEMENU, AEV_DEFAULT, {{Op(DvdOperation::TitleMenu), 0}}},
        {DVDV_ROOTMENU, AEV_DEFAULT, {{Op(DvdOperation::RootMenu), 0}}},
        {DVDV_ANGLE, AEV_DEFAULT, {{Op(DvdOperation::Angle), 0}}},
        {KEY_REMOTE_ANGLEHELD, AEV_SHORTPRESS, {{Op(DvdOperation::Angle), 0}}},
        {KEY_REMOTE_ANGLEHELD, AEV_LONGRELEASE, {}},
        {DVDV_INFO, AEV_DEFAULT, {{Op(DvdOperation::Times), 0}}},
        {DVDV_RETURN, AEV_DEFAULT, {{Op(DvdOperation::Return), 0}}},
        {FID_EXT_ROWUP, AEV_SHORTPRESS, {{Op(DvdOperation::SelectKey), 2}}},
        {FID_EXT_ROWDOWN, AEV_LONGRELEASE, {{Op(DvdOperation::SelectKey), 3}}},
        {FID_EXT_LEFT, AEV_SHORTPRESS, {{Op(DvdOperation::SelectKey), 0}}},
        {FID_EXT_RIGHT, AEV_SHORTPRESS, {{Op(DvdOperation::SelectKey), 1}}},
        {FID_EXT_ENTER, AEV_SHORTPRESS, {{Op(DvdOperation::SelectKey), 4}}},
        {KEY_REMOTE_MENUHELD, AEV_SHORTPRESS, {{Op(DvdOperation::RootMenu), 0}}},
        {KEY_REMOTE_TITLEHELD, AEV_SHORTPRESS, {{Op(DvdOperation::TitleMenu), 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Act(c.code, c.kind, 0);
        const auto out = Sent();
        EXPECT_EQ(c.sent, std::vector<Command>(out.begin(), out.begin() + std::min(out.size(), c.sent.size())));
        if (c.sent.empty()) {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST_F(DVDVideo, OnTheCursorPageARemoteCursorKeyMovesTheMenuCursorOnce)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_CURSORPAGE);
    ASSERT_EQ(DVDV_PAGECURSOR, sheet->GetActivePageId());
    const struct {
        int key;
        LPARAM cursor;
    } cases[] = {{FID_EXT_ROWUP, 2}, {FID_EXT_ROWDOWN, 3}, {FID_EXT_LEFT, 0}, {FID_EXT_RIGHT, 1}, {FID_EXT_ENTER, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Act(c.key, AEV_SHORTPRESS, 0);
        EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::SelectKey), c.cursor}}), Sent());
    }
}

// The cursor pad's select takes the disc menu's choice and gives the
// picture back: the pad goes with it.
TEST_F(DVDVideo, TheCursorPadsSelectLeavesThePictureWithoutThePad)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_CURSORPAGE);
    ASSERT_EQ(DVDV_PAGECURSOR, sheet->GetActivePageId());
    Act(DVDV_PADSELECT);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::SelectKey), 4}}), Sent());
    EXPECT_EQ(DVDV_PAGEPLAY, sheet->GetActivePageId());
    IxElement* bar = sheet->FindElement(IXFIND_ID, DVDV_CONTROLBAR, nullptr, sheet, sheet);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->HasFlag(IXF_HIDDEN)) << "the pad stays over the film";
}

TEST_F(DVDVideo, TheRemotesDigitsClickTheNumberPadsKeys)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_ENTRYPAGE);
    ASSERT_EQ(DVDV_PAGEENTRY, sheet->GetActivePageId());
    const struct {
        int key, kind;
        std::vector<int> clicks;
    } cases[] = {
        {KEY_REMOTE_ZOOMHELD, AEV_SHORTPRESS, {DVDV_DIGIT0, DVDV_TAP}},
        {KEY_REMOTE_ANGLEHELD, AEV_SHORTPRESS, {DVDV_DIGIT9, DVDV_TAP}},
        {KEY_REMOTE_ANGLEHELD, AEV_LONGRELEASE, {}},
        {FID_EXT_ENTER, AEV_LONGRELEASE, {DVDV_ENTER, DVDV_TAP}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Clicks clicks({DVDV_DIGIT0, DVDV_DIGIT9, DVDV_ENTER, DVDV_TAP});
        Act(c.key, c.kind, 0);
        EXPECT_EQ(c.clicks, clicks.Take());
    }
}

TEST_F(DVDVideo, TheEntryKeepsTwoDigitsAndTwoEntersSendTheSameValues)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_ENTRYPAGE);
    for (int digit : {1, 2, 3})
        Act(DVDV_DIGIT0 + digit);
    EXPECT_EQ(u"23   ", Text(sheet, DVDV_TITLETEXT));
    Act(DVDV_CHAPTERKEY);
    Act(DVDV_DIGIT0 + 4);
    EXPECT_EQ(u"04   ", Text(sheet, DVDV_CHAPTERTEXT));
    Sent();
    Act(DVDV_ENTER);
    Act(DVDV_ENTER);
    const Command request{Op(DvdOperation::PlayRequest), (23 << 16) | 4};
    EXPECT_EQ((std::vector<Command>{request, request}), Sent());
    // After an enter the next digit starts the field anew.
    Act(DVDV_DIGIT0 + 7);
    EXPECT_EQ(u"07   ", Text(sheet, DVDV_CHAPTERTEXT));
    EXPECT_EQ(u"23   ", Text(sheet, DVDV_TITLETEXT));
}

TEST_F(DVDVideo, TheCounterSpeedAndRepeatFollowTheDecksNotices)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    status[{St(DvdInfo::Titles), 0}] = 5;
    status[{St(DvdInfo::Titles), 1}] = 2;
    Act(MODELID_DVD, DVDVN_TITLE, 0);
    EXPECT_EQ(u"2/5", Text(sheet, DVDV_COUNTER));
    // The title and chapter entry's information bar too.
    Act(DVDV_ENTRYPAGE);
    ASSERT_EQ(DVDV_PAGEENTRY, sheet->GetActivePageId());
    EXPECT_EQ(u"2/5", Text(sheet->GetActivePage(), DVDV_COUNTER));
    Act(DVDV_BACK);
    status[{St(DvdInfo::Search), 0}] = 3;
    Act(MODELID_DVD, DVDVN_SEARCH, 0);
    EXPECT_TRUE(Shown(sheet, DVDV_SPEED));
    status[{St(DvdInfo::Search), 0}] = 0;
    Act(MODELID_DVD, DVDVN_SEARCH, 0);
    EXPECT_FALSE(Shown(sheet, DVDV_SPEED));
    const struct {
        int mode;
        bool shown;
    } cases[] = {{SPM_REPEATFOLDER, true}, {SPM_REPEATONE, true}, {SPM_REPEATALL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        model->Requests().PlayModeIsReported(c.mode);
        Settle();
        EXPECT_EQ(c.shown, Shown(sheet, DVDV_REPEATICON));
    }
}

TEST_F(DVDVideo, TheInformationButtonOpensAndClosesThePopup)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    status[{St(DvdInfo::Audio), 2}] = 6; // KOREAN
    status[{St(DvdInfo::Audio), 3}] = 3; // AC3
    status[{St(DvdInfo::Audio), 4}] = 1; // 5.1Channel
    status[{St(DvdInfo::Times), 0}] = 3725;
    status[{St(DvdInfo::Times), 1}] = 65;
    const DvdInfoLines lines = ReadDvdInfoLines(model);
    EXPECT_EQ(u"[Audio] AC3 5.1Channel KOREAN", std::u16string(lines.line[0].Text()));
    EXPECT_EQ(u"[Subtitle Language] 0/0 NONE", std::u16string(lines.line[1].Text()));
    EXPECT_EQ(u"[TotlaChapterTime]00:01:05", std::u16string(lines.line[2].Text()));
    EXPECT_EQ(u"[TotalTitleTime]01:02:05", std::u16string(lines.line[3].Text()));

    Act(DVDV_INFO);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::Times), 0}}), Sent());
    Act(MODELID_DVD, DVDVN_DISCINFO, 0);
    EXPECT_TRUE(frame->IsLayerShown(DVDV_INFOPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("InformationPopup"));
    Act(MODELID_DVD, DVDVN_DISCINFO, 0);
    EXPECT_FALSE(frame->IsLayerShown(DVDV_INFOPOPUP));
    // Not while a stream popup may be updated.
    Act(DVDV_AUDIO);
    Act(MODELID_DVD, DVDVN_DISCINFO, 0);
    EXPECT_FALSE(frame->IsLayerShown(DVDV_INFOPOPUP));
}

// The information popup has no button of its own: a touch on it, or
// beside it (the information key, which opens and closes it, stands
// there), takes it away, and the page under it takes touches again.
TEST_F(DVDVideo, ATouchOnTheInformationPopupOrBesideItClosesIt)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    for (const POINT touch : {POINT{400, 240}, POINT{150, 370}, POINT{730, 311}, POINT{60, 240}, POINT{400, 446}}) {
        Act(DVDV_INFO);
        Act(MODELID_DVD, DVDVN_DISCINFO, 0);
        ASSERT_TRUE(frame->IsLayerShown(DVDV_INFOPOPUP));
        Sent();
        Tap(touch.x, touch.y);
        Settle();
        EXPECT_FALSE(frame->IsLayerShown(DVDV_INFOPOPUP)) << touch.x << "," << touch.y;
        // The touch went to the popup, not to the deck.
        EXPECT_TRUE(Sent().empty());
    }
    Tap(400, 240);
    const auto out = Sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ((Command{Op(DvdOperation::Touch), (400 << 16) | 240}), out.front());
}

TEST_F(DVDVideo, TheAudioButtonShowsTheStreamThenTakesTheNextAndThePopupCloses)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    status[{St(DvdInfo::Audio), 0}] = 1;
    status[{St(DvdInfo::Audio), 1}] = 2;
    status[{St(DvdInfo::Audio), 2}] = 1;
    Act(DVDV_AUDIO);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::AudioStream), 0}}), Sent());
    Act(MODELID_DVD, DVDVN_AUDIO, 0);
    EXPECT_TRUE(Shown(main, DVDL_POPUP2));
    EXPECT_EQ(u"[Audio]1/2", Text(main, DVDV_AUDIOCOUNT));
    EXPECT_EQ(u"ENGLISH", Text(main, DVDV_AUDIOLANGUAGE));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AudioPopup"));
    Act(DVDV_AUDIO);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::AudioStream), 1}}), Sent());
    // A subtitle notice while the audio popup is wanted changes nothing.
    Act(MODELID_DVD, DVDVN_SUBTITLE, 0);
    EXPECT_FALSE(Shown(main, DVDL_POPUP1));
    Wait(CDVDVideoSheet::kStreamPopupMs - 100);
    EXPECT_TRUE(Shown(main, DVDL_POPUP2));
    Wait(100);
    EXPECT_FALSE(Shown(main, DVDL_POPUP2));

    status[{St(DvdInfo::Subtitle), 0}] = 1;
    status[{St(DvdInfo::Subtitle), 1}] = 1;
    status[{St(DvdInfo::Subtitle), 2}] = 6;
    Act(DVDV_SUBTITLE);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::Subtitle), 0}}), Sent());
    Act(MODELID_DVD, DVDVN_SUBTITLE, 0);
    EXPECT_EQ(u"[Subtitle]1/1", Text(main, DVDV_SUBTITLECOUNT));
    EXPECT_EQ(u"KOREAN", Text(main, DVDV_SUBTITLELANGUAGE));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SubtitlePopup"));
}

TEST_F(DVDVideo, AnEntryOutOfRangeShowsTheInvalidInputMessageOnce)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Act(MODELID_DVD, DVDVN_OUTOFRANGE, 0);
    ASSERT_TRUE(frame->IsLayerShown(DVDV_INVALIDPOPUP));
    Act(MODELID_DVD, DVDVN_OUTOFRANGE, 0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("InvalidInput"));
    Wait(CDVDVideoSheet::kInvalidPopupMs + 500);
    EXPECT_FALSE(frame->IsLayerShown(DVDV_INVALIDPOPUP));
}

TEST_F(DVDVideo, ACaptureMakesTheFolderAndWritesThePicture)
{
    namespace fs = std::filesystem;
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    ASSERT_FALSE(fs::exists(unit.Host("HDD/CAPTURE")));
    if (!sheet->StartCapture())
        GTEST_SKIP() << "the test's disk has less than 100 MB free";
    Settle();
    EXPECT_TRUE(frame->IsLayerShown(DVDV_CAPTUREPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CapturePopup"));
    // The folder goes before the capture runs: the capture makes it again.
    fs::remove_all(unit.Host("HDD/CAPTURE"));
    Wait(CDVDDiscSheet::kCaptureDelayMs);
    ASSERT_EQ(1u, captures.size());
    EXPECT_EQ(0u, captures[0].rfind(u"\\HDD\\CAPTURE\\CAPTURE_", 0));
    EXPECT_TRUE(fs::is_directory(unit.Host("HDD/CAPTURE")));
    EXPECT_EQ(captures[0], std::u16string(sheet->GetLastCapture().Text()));
}

TEST_F(DVDVideo, ThePlayPageSendsTouchesToTheDeckAndAnotherScreenStopsTheVideo)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    Tap(400, 240);
    const auto out = Sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ((Command{Op(DvdOperation::Touch), (400 << 16) | 240}), out.front());
    auto* page = dynamic_cast<CDVDVideoPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsVideoStopped());
    Act(FID_MOVIE, AEV_DEFAULT, 0);
    EXPECT_TRUE(page->IsVideoStopped());
}

// The deck's picture in the capture plane (a test card: eight colour bars
// over a grey ramp) shows wherever the page is the colour key: all of the
// screen but the menu button and, once a touch brought them, the bars.
TEST_F(DVDVideo, ThePictureShowsThroughTheColourKey)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    static constexpr std::uint16_t kBars[] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
    std::vector<std::uint16_t> card(800 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const int grey = x * 32 / 800;
            card[y * 800 + x] = y < 320 ? kBars[x / 100] : static_cast<std::uint16_t>(grey << 11 | grey << 6 | grey);
        }
    constexpr int kCapturePlane = 1;
    // The plane is the screen's, shared by every test: it goes with this one.
    struct PlaneRemoved {
        ~PlaneRemoved() { platform::Screen::Get().RemoveVideoPlane(kCapturePlane); }
    } removed;
    ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, RECT{0, 0, 800, 480}, card.data(), 800));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ColourKey"));
    Act(DVDV_SHOWALL);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ColourKeyBar"));
}

// The drive lock withholds the film: the page's background and the drive
// picture, the picture under the page no longer seen through the colour
// key; the lock gone, the picture shows again.
TEST_F(DVDVideo, TheDriveLockHidesThePictureBehindTheDrivePicture)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    std::vector<std::uint16_t> card(800 * 480, 0x07E0);
    constexpr int kCapturePlane = 1;
    struct PlaneRemoved {
        ~PlaneRemoved()
        {
            platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
            movietest::SetUnitDevice(DEVNO_PARK, FALSE);
        }
    } removed;
    ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, RECT{0, 0, 800, 480}, card.data(), 800));
    const auto drive = [&](BOOL locked) {
        ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, locked));
        Act(ACMD_PARKBRAKE, AEV_DEFAULT, locked);
        Repaint();
    };
    drive(TRUE);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DriveLock"));
    drive(FALSE);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DriveLockEnded"));
}

// The DVD screen holds the video from its manager page on, before the deck
// has a picture: the video page is up when the picture comes, and the
// placement the model hands then is the first the bridge gets. The graph it
// brings up shows on the front screen's plane.
TEST_F(DVDVideo, ThePictureComingAfterThePageShowsOnThePlane)
{
    auto port = std::make_shared<videotest::Port>();
    platform::media::RegisterCapturePort(port);
    // The picture goes before the port does.
    struct PortRemoved {
        devices::IxDVDBridge* bridge;
        ~PortRemoved()
        {
            devices::XxVideoPlacement off;
            off.hideA = 1;
            bridge->SetVideo(off);
            platform::media::RegisterCapturePort(nullptr);
        }
    } removed{bridge};
    // The manager page while the deck opens and connects; the video page
    // once the disc is known.
    main = ShowDvd();
    ASSERT_NE(main, nullptr);
    OpenAndConnectTheDeck();
    ASSERT_TRUE(model->IsDeviceReady());
    Act(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(2));
    ASSERT_EQ(DVDP_VIDEO, main->GetActivePageId());
    ASSERT_TRUE(port->calls.empty());
    bridge->Tell(devices::DvdReport::PlayBegun);
    bridge->Tell(devices::DvdReport::Refresh);
    Settle();
    EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), "run"), port->calls.end());
    EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), "plane 1"), port->calls.end());
}

TEST_F(DVDVideo, ThePagesAsThePassengerSeesThem)
{
    CDVDVideoSheet* sheet = ShowVideo();
    ASSERT_NE(sheet, nullptr);
    status[{St(DvdInfo::Titles), 0}] = 5;
    status[{St(DvdInfo::Titles), 1}] = 2;
    status[{St(DvdInfo::Search), 0}] = 3;
    Act(MODELID_DVD, DVDVN_TITLE, 0);
    Act(MODELID_DVD, DVDVN_SEARCH, 0);
    model->Requests().PlayModeIsReported(SPM_REPEATONE);
    Settle();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PlayPage"));
    Act(DVDV_SHOWALL);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ControlBar"));
    Act(DVDV_SECONDPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SecondPage"));
    Act(DVDV_BACK);
    Act(DVDV_CURSORPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CursorPage"));
    Act(DVDV_CURSORMOVE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CursorPageMoved"));
    Act(DVDV_CURSORBACK);
    Act(DVDV_SECONDPAGE);
    Act(DVDV_ENTRYPAGE);
    for (int digit : {1, 2, 3})
        Act(DVDV_DIGIT0 + digit);
    Repaint();
    // The key of the field that takes the digits stays lit.
    EXPECT_TRUE(screenshot::ScreenMatchesReference("EntryPage"));
    Act(DVDV_CHAPTERKEY);
    Act(DVDV_DIGIT0 + 4);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("EntryPageChapterChosen"));
}

} // namespace

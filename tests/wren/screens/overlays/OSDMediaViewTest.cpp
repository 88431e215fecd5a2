// The music title bar over a media model with the fake player, in an
// overlay layer of its own: the title and the time played, grey while the
// next file gets ready, a file that cannot play announced and the next one
// started five seconds later (or at once when the bar goes), the keys as
// the kernel delivers them, and the bars as the driver sees them.
#include "Source/screens/overlays/OSDMediaView.h"

#include "Lib_cpp/controls/MarqueeText.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/MediaViewFixture.h"

#include <string>

namespace {

using frametest::PostedActions;

using namespace mediaviewtest;

class OSDMediaViewTest : public MediaViewFixture {
protected:
    void SetUp() override
    {
        unitpictures::Put(unit.Root(), {"OSD", "Basic"});
        MediaViewFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        // The listener records only these five action codes, and Heard() drains what it has
        // recorded.
        posted = std::make_unique<PostedActions>(
            std::initializer_list<int>{ACMD_OSDSHOW, MSC_NEXT, MSC_PREVIOUS, MSC_PLAY, MSC_PAUSE});
    }
    void TearDown() override
    {
        // The bar's layer is popped only when a test showed it. Settle then lets the work queued
        // by the pop run before the listener and the base fixture are torn down.
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Settle();
        posted.reset();
        MediaViewFixture::TearDown();
    }
    void ShowBar()
    {
        layer = new COverlaySheet(OSD_TIMEOUT);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        served->AddRef();
        osdBar = new COSDMediaView(FALSE, served);
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_MUSIC, IXF_CREATEONACTIVATE);
        osdBar->Create(&params);
        layer->AddPage(osdBar);
        // An ASSERT inside a void helper returns only from ShowBar, so a failed push does not stop
        // the calling test.
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        // Kind 2 selects the FID_MUSIC page in the layer. The settle and repaint that follow leave
        // the bar drawn for the screenshot checks.
        layer->SetPage(2, FID_MUSIC, 0);
        Settle();
        Repaint();
    }
    // Plays file index (0-based) until the player reports it playing.
    void Playing(int index)
    {
        PlayIndex(index);
        // If PumpUntil gives up, the assertion fails inside this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(PumpUntil([&] { return served->GetPlayState() == MMS_PLAYING; }));
        Settle();
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }
    void Wait(int ms)
    {
        // The clock moves first, and SyncTimers then fires the timers due at the new time. The
        // second settle runs the work those timers queue, so two waits of 4900 and 100 end exactly
        // at a 5000 ms delay.
        clock.Advance(static_cast<std::uint64_t>(ms));
        Settle();
        frame->SyncTimers();
        Settle();
    }
    std::string Heard()
    {
        std::string out;
        // The swap empties the recorded text, so each call returns only what was posted since the
        // call before.
        out.swap(posted->text);
        return out;
    }
    std::string Title()
    {
        // The title's state is read through its font, not its text. A missing or non-marquee
        // element yields "-", which never equals a font number.
        auto* label = dynamic_cast<IxMarqueeText*>(osdBar->FindElement(IXFIND_ID, MSC_INFO2, nullptr, osdBar, osdBar));
        return label ? std::to_string(label->GetFont()) : "-";
    }

    std::unique_ptr<PostedActions> posted;
    COverlaySheet* layer = nullptr;
    COSDMediaView* osdBar = nullptr;
};

TEST_F(OSDMediaViewTest, PlayingBarShowsTitleAndTime)
{
    ASSERT_NO_FATAL_FAILURE(Playing(2));
    ShowBar();
    Post(MMN_POSITION, 83);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDMediaViewTest, TheNextFileGettingReadyShowsTheBarInThePendingFont)
{
    ASSERT_NO_FATAL_FAILURE(Playing(1));
    ShowBar();
    // This discards what showing the bar posted, so the check below sees only the preparing
    // notice.
    Heard();
    Post(MME_PREPARING, 1);
    EXPECT_EQ(Heard(), "329/4096 ");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PendingFont"));
}

TEST_F(OSDMediaViewTest, AFileThatCannotPlayIsAnnouncedAndTheNextPlaysFiveSecondsLater)
{
    ASSERT_NO_FATAL_FAILURE(Playing(1));
    ShowBar();
    Post(MMN_FAILED, MMR_CODEC);
    Repaint();
    // The skip is pending as soon as the failure is posted, before any time passes.
    EXPECT_TRUE(osdBar->IsSkipPending());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Unplayable"));
    const int before = served->Targets().GetCurrentIndex();
    // Stopping 100 ms short of the delay shows the current file has not changed yet. The second
    // wait then reaches the full delay and the skip is done.
    Wait(OSDBAR_SKIPDELAY - 100);
    EXPECT_EQ(served->Targets().GetCurrentIndex(), before);
    Wait(100);
    EXPECT_FALSE(osdBar->IsSkipPending());
    EXPECT_NE(served->Targets().GetCurrentIndex(), before);
}

TEST_F(OSDMediaViewTest, TheBarTakenAwayDuringTheAnnouncementSkipsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Playing(1));
    ShowBar();
    Post(MMN_FAILED, MMR_PLAYERFAILED);
    const int before = served->Targets().GetCurrentIndex();
    // Page 0 takes the bar away. The skip happens in the settle that follows, without any clock
    // wait.
    layer->SetPage(2, 0, 0);
    Settle();
    EXPECT_FALSE(osdBar->IsSkipPending());
    EXPECT_NE(served->Targets().GetCurrentIndex(), before);
}

TEST_F(OSDMediaViewTest, TheKeysByKind)
{
    // An empty posted string means that kind of key posts nothing at all.
    struct Row {
        int code, kind;
        const char* posted;
    };
    const Row rows[] = {
        {FID_EXT_SEEKUPHELD, AEV_HOLDSTART, "329/4096 3741/4108 "},
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, "329/4096 3741/4111 "},
        {FID_EXT_SEEKUPHELD, AEV_SHORTEND, ""},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_LONGRELEASE, "329/4096 3740/4116 "},
        {KEY_REMOTE_LEFTUPHELD, AEV_SHORTPRESS, ""},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTPRESS, "3731/4096 329/4096 "},
        {KEY_REMOTE_PLAYPAUSEHELD, AEV_HOLDSTART, ""},
        {BTA_CALLENDED, AEV_DEFAULT, "3730/4096 "},
    };
    ASSERT_NO_FATAL_FAILURE(Playing(1));
    ShowBar();
    for (const Row& row : rows) {
        // Clearing before each key keeps every row's check to that key's posts alone. The failure
        // message names the code and the kind.
        Heard();
        Key(row.code, row.kind);
        EXPECT_EQ(Heard(), row.posted) << row.code << " " << row.kind;
    }
}

TEST_F(OSDMediaViewTest, TheNextKeyHighlightsTheTitleThenStepsToTheNextFile)
{
    ASSERT_NO_FATAL_FAILURE(Playing(1));
    ShowBar();
    // This discards the calls made while playing and showing the bar. The check at the end then
    // sees only the scan the next key caused.
    Calls();
    Key(FID_EXT_SEEKUPHELD, AEV_HOLDSTART);
    EXPECT_EQ(Title(), std::to_string(PopupFont(OSDBAR_FONTHIGHLIGHT)));
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTPRESS);
    // The short end restores the normal font and steps the target by one scan. The earlier short
    // press makes no call of its own.
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    EXPECT_EQ(Title(), std::to_string(PopupFont(OSDBAR_FONTNORMAL)));
    EXPECT_EQ(Calls(), Log{"target scan 1"});
}

} // namespace

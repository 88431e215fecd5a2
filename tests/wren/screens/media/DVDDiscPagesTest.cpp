// The DVD screen's VCD and audio CD pages over the DVD model on a scripted
// bridge: the VCD's number keys and pad reach the deck (and not the base),
// back from the PBC page ends PBC, the PBC report picks the page; the CD's
// scan ends random and repeat first with the deck's waits between, the
// random key of the remote only on the play page, the position text, the
// track entry; and the pages as the driver sees them.
#include "Source/screens/media/dvd/DVDDiscPages.h"
#include "Source/screens/media/dvd/DVDCDPanels.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDVCDPanels.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Clock.h"
#include "tests/wren/screens/media/DVDFixture.h"

#include <cmath>

namespace {

using namespace dvdtest;

class DVDDiscPages : public DVDFixture {
protected:
    // The level meter's segments are the radio's pictures.
    DVDDiscPages() : DVDFixture(kDataDiscFolders) {}
    CDVDVCDSheet* ShowVcd() { return ShowDisc<CDVDVCDSheet>(3, DVDP_VCD); }
    void Report(devices::BridgeReport event)
    {
        bridge->Send(static_cast<int>(event));
        Pump();
        Settle();
    }
    // The deck asked for, opened, connected (on its attach) and playing.
    void StartPlaying()
    {
        model->Connection().ConnectDevice();
        Report(devices::BridgeReport::Opened);
        model->Connection().ConnectDevice();
        Report(devices::BridgeReport::Initialized);
        Report(devices::BridgeReport::Playing);
    }
    CDVDCDSheet* ShowCd() { return ShowDisc<CDVDCDSheet>(4, DVDP_CD); }
};

TEST_F(DVDDiscPages, TheVcdsNumberKeysReachTheDeckAndNotTheBase)
{
    CDVDVCDSheet* sheet = ShowVcd();
    ASSERT_NE(sheet, nullptr);
    const struct {
        int key, kind;
        std::vector<Command> sent;
    } cases[] = {
        {KEY_REMOTE_ZOOMHELD, AEV_SHORTPRESS, {{Op(DvdOperation::RawControl), 0}}},
        {KEY_REMOTE_ZOOMHELD, AEV_LONGRELEASE, {}},
        {KEY_REMOTE_DISPLAYHELD + 2, AEV_LONGRELEASE, {{Op(DvdOperation::RawControl), 3}}},
        {KEY_REMOTE_ANGLEHELD, AEV_SHORTPRESS, {{Op(DvdOperation::RawControl), 9}}},
        {FID_EXT_ENTER, AEV_SHORTPRESS, {{Op(DvdOperation::SelectKey), 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Act(c.key, c.kind, 0);
        EXPECT_EQ(c.sent, Sent());
    }
    // The number page's pad: its digits and enter go to the deck.
    Act(DVDD_NUMBERPAGE);
    ASSERT_EQ(DVDV_PAGECURSOR, sheet->GetActivePageId());
    Act(DVDV_DIGIT0 + 2);
    Act(DVDV_ENTER);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::RawControl), 2}, {Op(DvdOperation::SelectKey), 4}}), Sent());
}

TEST_F(DVDDiscPages, BackFromThePbcPageEndsPbcAndThePbcReportPicksThePage)
{
    CDVDVCDSheet* sheet = ShowVcd();
    ASSERT_NE(sheet, nullptr);
    status[{St(DvdInfo::Pbc), 0}] = 1;
    Act(MODELID_DVD, static_cast<int>(devices::DvdReport::HighlightMode), 0);
    EXPECT_EQ(DVDV_PAGEREPEAT, sheet->GetActivePageId());
    Sent();
    Act(DVDV_BACK);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::Pbc), 0}}), Sent());
    EXPECT_EQ(DVDV_PAGEPLAY, sheet->GetActivePageId());
    status[{St(DvdInfo::Pbc), 0}] = 0;
    Act(DVDV_BACK);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DVDDiscPages, ScanEndsRandomThenRepeatThenScansHalfASecondApart)
{
    CDVDCDSheet* sheet = ShowCd();
    ASSERT_NE(sheet, nullptr);
    model->Requests().PlayModeIsReported(SPM_RANDOMFOLDER);
    model->Requests().PlayModeIsReported(SPM_REPEATONE);
    Settle();
    Sent();
    const std::uint64_t before = platform::NowMs();
    sheet->ActionIsInvoked(FID_EXT_DVDSCAN, AEV_DEFAULT, 0);
    const auto out = Sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ((Command{Op(DvdOperation::Scan), 0}), out.back());
    // Random off, repeat off, scan: each followed by the deck's wait.
    EXPECT_EQ(3 * CDVDCDSheet::kModeGapMs, static_cast<int>(platform::NowMs() - before));
}

TEST_F(DVDDiscPages, TheRemotesRandomKeyActsOnlyOnThePlayPage)
{
    CDVDCDSheet* sheet = ShowCd();
    ASSERT_NE(sheet, nullptr);
    {
        Clicks clicks({BTN_RANDOM});
        Act(KEY_REMOTE_RANDOMHELD, AEV_SHORTPRESS, 0);
        EXPECT_EQ(std::vector<int>{BTN_RANDOM}, clicks.Take());
    }
    Act(DVDV_ENTRYPAGE);
    ASSERT_NE(IXPAGE_A_FIRST, sheet->GetActivePageId());
    Clicks clicks({BTN_RANDOM});
    Act(KEY_REMOTE_RANDOMHELD, AEV_SHORTPRESS, 0);
    EXPECT_TRUE(clicks.Take().empty());
}

TEST_F(DVDDiscPages, ATimeReportWithoutALengthClearsThePosition)
{
    CDVDCDSheet* sheet = ShowCd();
    ASSERT_NE(sheet, nullptr);
    SetChildText(sheet, DVDD_TIME, IxString(u"00:01:02"), FALSE);
    Act(MODELID_DVD, static_cast<int>(devices::DvdReport::ElapsedChanged), 0);
    EXPECT_EQ(u"", Text(sheet, DVDD_TIME));
}

// The CD page's time from its attach is the one the model holds: none
// before the deck told one (a deck found stopped after a restart), the
// time played when it did, never the bar's stand-in.
TEST_F(DVDDiscPages, TheCdPageShowsTheTimeTheModelHoldsFromItsAttach)
{
    CDVDCDSheet* cd = ShowCd();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(u"", Text(cd, DVDD_TIME));

    StartPlaying();
    playing.number = 2;
    playing.count = 3;
    playing.total = 8;
    playing.elapsed = 6;
    Report(devices::BridgeReport::TimesChanged);
    ShowKind<CDVDVCDSheet>(3);
    cd = ShowCd();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(u"00:00:06", Text(cd, DVDD_TIME));
}

TEST_F(DVDDiscPages, TheTrackEntryKeepsTwoDigitsAndEnterAsksForTheTrack)
{
    CDVDCDSheet* sheet = ShowCd();
    ASSERT_NE(sheet, nullptr);
    Act(DVDV_ENTRYPAGE);
    for (int digit : {0, 3})
        Act(DVDV_DIGIT0 + digit);
    EXPECT_EQ(u"03", Text(sheet, DVDD_TRACKTEXT));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("TrackEntry"));
    Sent();
    Act(DVDV_ENTER);
    EXPECT_EQ((std::vector<Command>{{Op(DvdOperation::PlayRequest), 3}}), Sent());
}

TEST_F(DVDDiscPages, ThePagesAsTheDriverSeesThem)
{
    CDVDVCDSheet* vcd = ShowVcd();
    ASSERT_NE(vcd, nullptr);
    model->Requests().PlayModeIsReported(SPM_REPEATONE);
    Settle();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VcdPlayPage"));
    Act(DVDD_NUMBERPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VcdNumberPage"));
    Act(DVDD_PADMOVE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VcdNumberPageMoved"));
    Act(DVDV_BACKTOSECOND);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VcdPbcPage"));

    CDVDCDSheet* cd = ShowCd();
    ASSERT_NE(cd, nullptr);
    status[{St(DvdInfo::Scan), 0}] = 1;
    Act(MODELID_DVD, static_cast<int>(devices::DvdReport::Scan), 0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CdPlayPage"));
}

// The mode buttons' clicks, as the unit queues them, reach the pages and
// the deck; back leaves the CD's track entry.
TEST_F(DVDDiscPages, TheModeButtonsClicksReachTheDeck)
{
    StartPlaying();
    ASSERT_NE(ShowVcd(), nullptr);
    Act(BTN_REPEAT);
    EXPECT_EQ((std::vector<Command>{{SPM_REPEATONE, 0}}), Sent());

    CDVDCDSheet* cd = ShowCd();
    ASSERT_NE(cd, nullptr);
    for (int button : {BTN_REPEAT, BTN_RANDOM}) {
        Act(button);
        const std::vector<Command> sent = Sent();
        EXPECT_FALSE(sent.empty()) << button;
    }
    Act(DVDV_ENTRYPAGE);
    ASSERT_NE(IXPAGE_A_FIRST, cd->GetActivePageId());
    Act(DVDV_BACK);
    EXPECT_EQ(IXPAGE_A_FIRST, cd->GetActivePageId());
}

// The CD page as it plays: the deck connected and playing track 7 of 12 at
// 2:17 of 4:35 (both shown) in random order, and the meter's columns as the audio
// processor's bands gave them.
TEST_F(DVDDiscPages, TheCdPageAsItPlays)
{
    StartPlaying();
    ASSERT_TRUE(model->IsDeviceReady());
    CDVDCDSheet* cd = ShowCd();
    ASSERT_NE(cd, nullptr);

    playing.number = 6; // the deck's tracks count from 0
    playing.count = 12;
    playing.total = 4 * 60 + 35;
    playing.elapsed = 2 * 60 + 17;
    Report(devices::BridgeReport::TimesChanged);
    ASSERT_EQ(playing.total, model->GetLength());
    ASSERT_EQ(playing.elapsed, model->GetPlayPosition());
    Act(MODELID_DVD, static_cast<int>(devices::DvdReport::ElapsedChanged), 0);
    model->Requests().PlayModeIsReported(SPM_RANDOMFOLDER);
    Settle();
    EXPECT_EQ(u"00:02:17", Text(cd, DVDD_TIME));
    // The track's length at the progress bar's right end.
    EXPECT_EQ(u"00:04:35", Text(cd, MSC_LENGTH));

    // The audio processor's seven bands, low to high, as `wrenctl meter`
    // sets them (0 dB is the level word 0x00800000), measured once.
    const double decibels[] = {-23, -30.5, -36.5, -40.5, -45.5, -50, -54};
    for (int band = 1; band <= 7; ++band)
        audio->SetLevelWord(band, static_cast<DWORD>(0x00800000 * std::pow(10.0, decibels[band - 1] / 20)));
    clock.Advance(CCDControlPanel::kMeterIntervalMs);
    Settle();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CdPlaying"));
}

} // namespace

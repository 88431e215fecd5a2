// The DMB screen over a DMB model on a scripted module bridge, on the manual
// clock: the empty store's notice, the scan that finds nothing and its
// question, the module reset notice that holds the keys and then scans, the
// wait animation after a tune, the two size modes, the hand-over to DAB and
// the picture lost while away, the channel page the channel list button
// brings, the capture's popup and the driving notice; and the screens as
// the driver sees them.
#include "tests/wren/screens/broadcast/BroadcastScreenFixture.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/BroadcastChannelPage.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"
#include "Source/screens/broadcast/DMBFull.h"
#include "Source/screens/broadcast/DMBVideoPanel.h"
#include "Source/ui/SheetCodes.h"
#include "tests/wren/screens/media/DeviceSwitch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace broadcastscreentest;

class DMBFullTest : public BroadcastScreenFixture {
protected:
    void OpenDmb(int channels) { OpenModel(true, channels); }
    void ShowDmb()
    {
        screen = new CDMBFull(broadcast);
        ShowScreen(screen);
    }
    bool ButtonShown(int id)
    {
        CDMBVideoPanel* page = screen->GetPicturePage();
        return page && ChildLacksFlags(page, id, IXF_HIDDEN);
    }

    CBroadcastChannelList* Channels()
    {
        auto* page = dynamic_cast<CBroadcastChannelPage*>(
            screen->FindElement(IXFIND_ID, BCP_CHANNELS, nullptr, nullptr, nullptr));
        return page ? page->GetList() : nullptr;
    }

    CDMBFull* screen = nullptr;
};

TEST_F(DMBFullTest, AnEmptyStoreShowsTheNoChannelNotice)
{
    OpenDmb(0);
    ShowDmb();
    EXPECT_TRUE(screen->IsBuilt());
    EXPECT_TRUE(Shown(BDL_DMBNOCHANNEL));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// The bar gone after its idle time over a channel's picture, the screen
// left, and the store emptied meanwhile (a scan elsewhere found nothing):
// shown again, its notice closed, the page has its bar past its idle time
// (the scan button is all it has to give), whose scan button scans at the
// first touch; after a scan that finds nothing a tap on the picture leaves
// the bar.
TEST_F(DMBFullTest, APageWithoutAChannelKeepsItsBar)
{
    OpenDmb(3);
    screen = new CDMBFull(broadcast);
    ShowScreen(screen, true);
    PictureOn();
    Pass(CDMBVideoPanel::kIdleMs + 100);
    ASSERT_FALSE(ButtonShown(BDC_CONTROLBAR));
    ShowAgain(false);
    broadcast->Scan().StartScan();
    bridge->names.clear();
    Report(TunerReport::ScanComplete);
    Drain();
    ASSERT_EQ(broadcast->GetBandChannelCount(), 0);
    ShowAgain(true);
    ASSERT_TRUE(Shown(BDL_DMBNOCHANNEL));
    Key(BCA_POPUPOK, AEV_DEFAULT);
    ASSERT_FALSE(Shown(BDL_DMBNOCHANNEL));
    Pass(CDMBVideoPanel::kIdleMs + 100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The scan button scans at the first touch.
    Calls();
    Tap(661 + 70, 277 + 34);
    EXPECT_EQ(Calls(), Log{"scan"});
    Report(TunerReport::ScanComplete);
    Drain();
    Pass(CBroadcastMessagePopup::kSearchAgainMs + CDMBVideoPanel::kIdleMs + 100);
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    Tap(200, 240);
    EXPECT_TRUE(ButtonShown(BDC_CONTROLBAR));
}

TEST_F(DMBFullTest, AScanWithoutChannelsAsksToSearchAgainForFiveSeconds)
{
    OpenDmb(0);
    ShowDmb();
    frame->EndBusy();
    frame->PopLayer(BDL_DMBNOCHANNEL);
    frame->BeginBusy();
    Calls();
    Key(BCK_SCAN, AEV_HOLDSTART);
    EXPECT_EQ(Calls(), Log{"scan"});
    bridge->scan = {12, 3};
    Report(TunerReport::ScanCount);
    Report(TunerReport::ScanChannel);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ScanInProgress"));
    Report(TunerReport::ScanComplete);
    Drain();
    ASSERT_TRUE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SearchAgain"));
    // Unanswered, it goes after 5 s and nothing scans.
    Pass(CBroadcastMessagePopup::kSearchAgainMs + 100);
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(Calls().empty());
    // Answered, the scan starts again.
    Key(BCK_SCAN, AEV_HOLDSTART);
    Report(TunerReport::ScanComplete);
    Drain();
    ASSERT_TRUE(Shown(BDL_DMBSEARCHAGAIN));
    Calls();
    Key(BCA_POPUPOK, AEV_DEFAULT);
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_EQ(Calls(), Log{"scan"});
}

TEST_F(DMBFullTest, AScanThatFindsChannelsFillsTheChannelBar)
{
    OpenDmb(0);
    ShowDmb();
    Key(BCA_POPUPOK, AEV_DEFAULT);
    EXPECT_FALSE(Shown(BDL_DMBNOCHANNEL));
    Key(BCK_SCAN, AEV_HOLDSTART);
    for (const char16_t* name : {u"KBS1", u"MBC", u"SBS"})
        bridge->names.emplace_back(name);
    Report(TunerReport::ScanComplete);
    Drain();
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_EQ(broadcast->GetBandChannelCount(), 3);
    // The first channel comes on.
    EXPECT_EQ(Calls(), (Log{"scan", "tune 0"}));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// Another area's channels stored and a scan here that finds nothing (its
// end brings no list, so the store keeps them): the driver is asked, no
// stored channel is tuned, and the reset that follows the failed end asks
// again once its notice has gone instead of scanning again.
TEST_F(DMBFullTest, AScanThatFindsNothingAsksAlsoOverAnotherAreasStoredChannels)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    Calls();
    Key(BCK_SCAN, AEV_HOLDSTART);
    EXPECT_EQ(Calls(), Log{"scan"});
    bridge->scan = {12, 12, 0};
    Report(TunerReport::ScanComplete);
    Drain();
    EXPECT_EQ(broadcast->GetBandChannelCount(), 3);
    EXPECT_TRUE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(Calls().empty());
    Report(TunerReport::ModuleReset);
    Drain();
    ASSERT_TRUE(Shown(BCM_RESET));
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    Pass(CBroadcastMessagePopup::kResetMs + 100);
    EXPECT_FALSE(Shown(BCM_RESET));
    EXPECT_TRUE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(Calls().empty());
    // A scan that finds channels tunes as before.
    Key(BCA_POPUPOK, AEV_DEFAULT);
    EXPECT_EQ(Calls(), Log{"scan"});
    bridge->scan = {12, 12, 3};
    Report(TunerReport::ScanComplete);
    Drain();
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_EQ(Calls(), Log{"tune 0"});
}

TEST_F(DMBFullTest, TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    const int mode = broadcast->Video().GetVideoMode();
    broadcast->Notify(RN_MODULERESET, 0);
    Drain();
    ASSERT_TRUE(Shown(BCM_RESET));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Calls();
    for (int second = 0; second < 11; ++second) {
        Key(BCK_SEEKUP, AEV_SHORTEND);
        Key(BCK_PRESET1, AEV_SHORTEND);
        Key(BCK_SCAN, AEV_HOLDSTART);
        Pass(1000);
    }
    EXPECT_TRUE(Shown(BCM_RESET));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(broadcast->Video().GetVideoMode(), mode);
    Pass(1100);
    EXPECT_FALSE(Shown(BCM_RESET));
    EXPECT_EQ(Calls(), Log{"scan"});
}

TEST_F(DMBFullTest, TheWaitAnimationGoesWithinThreeSecondsOfTheTune)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    ASSERT_FALSE(Shown(BDL_DMBWAIT));
    Calls();
    Key(BCK_SEEKDOWN, AEV_SHORTEND);
    // The step settles before it tunes.
    Pass(kRadioSettleMs);
    EXPECT_EQ(Calls(), Log{"tune 1"});
    ASSERT_TRUE(Shown(BDL_DMBWAIT));
    Report(TunerReport::Tuned);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Pass(CDMBFull::kWaitMs - 200);
    EXPECT_TRUE(Shown(BDL_DMBWAIT));
    Pass(300);
    EXPECT_FALSE(Shown(BDL_DMBWAIT));
}

TEST_F(DMBFullTest, TheSizeKeyTogglesTheModeAndTheButtonOffersTheOther)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    ASSERT_EQ(broadcast->Video().GetVideoMode(), 0);
    EXPECT_TRUE(ButtonShown(BDA_DMBBASIC));
    EXPECT_FALSE(ButtonShown(BDA_DMBFULL));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Full"));
    Key(BCK_PRESET1, AEV_SHORTEND);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), 1);
    EXPECT_TRUE(ButtonShown(BDA_DMBFULL));
    EXPECT_FALSE(ButtonShown(BDA_DMBBASIC));
    Pass(CDMBVideoPanel::kSizeBlankMs);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Basic"));
    Key(BCK_PRESET1, AEV_LONGEND);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), 0);
    EXPECT_TRUE(ButtonShown(BDA_DMBBASIC));
    // Idle for 5 s, the bar goes and the picture stands alone.
    Pass(CDMBVideoPanel::kIdleMs + 100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Idle"));
}

// The USB disk in (the capture folder's volume), the capture button's popup
// over the picture; then the park brake released: the picture gives way to
// the driving notice, which goes again with the brake applied.
TEST_F(DMBFullTest, TheCapturePopupAndTheDrivingNoticeStandOverThePicture)
{
    std::filesystem::create_directories(unit.Host("HDD"));
    IxDeviceManager devices(FALSE);
    ASSERT_NE(devices.AddDevice(DEVNO_USB, u"\\HDD\\", 0, 0, 0, 0), nullptr);
    center->Devices().SetDeviceManager(&devices);
    // The center forgets the devices before they go, whatever the test's end.
    const std::unique_ptr<IxModelCenter, void (*)(IxModelCenter*)> forget(
        center.get(), [](IxModelCenter* c) { c->Devices().SetDeviceManager(nullptr); });
    ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_USB, TRUE));
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    ASSERT_TRUE(ButtonShown(BDA_CAPTURE));
    Key(BDA_CAPTURE, AEV_DEFAULT);
    EXPECT_TRUE(Shown(BDL_DMBCAPTURE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CapturePopup"));
    Pass(1100);
    EXPECT_FALSE(Shown(BDL_DMBCAPTURE));

    ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, TRUE));
    Key(ACMD_PARKBRAKE, AEV_DEFAULT);
    EXPECT_TRUE(ButtonShown(MSC_PARKBRAKE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DrivingNotice"));
    ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, FALSE));
    Key(ACMD_PARKBRAKE, AEV_DEFAULT);
    EXPECT_FALSE(ButtonShown(MSC_PARKBRAKE));
}

TEST_F(DMBFullTest, TheVoiceControllersChoiceTunesAChannelOfItsPageWithinTheList)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    struct Choice {
        int position;
        Log tunes;
    } choices[] = {
        {2, {"tune 2"}}, // the one after the current
        {3, {"tune 0"}}, // past the last: from the first again
        {-4, {}},        // before the list: nothing
        {40, {}},        // far past it: nothing
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.position);
        broadcast->SelectChannel(1);
        Report(TunerReport::Tuned);
        Drain();
        Calls();
        PushGlobalAction(BDA_VOICETUNE, AEV_DEFAULT, choice.position);
        Drain();
        Report(TunerReport::Tuned);
        Drain();
        EXPECT_EQ(Calls(), choice.tunes);
    }
}

TEST_F(DMBFullTest, TheDabButtonHandsTheSourceOverWhileDmbOwnsIt)
{
    OpenDmb(3);
    ShowDmb();
    center->Sources().RequestSource(broadcast, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    Drain();
    s_fDMBToDAB = 0;
    EXPECT_EQ(screen->ActionIsInvoked(FID_DAB, AEV_DEFAULT, 0), 0);
    EXPECT_EQ(s_fDMBToDAB, 1u);
}

TEST_F(DMBFullTest, APictureLostWhileAwayBringsTheSecondWaitAtTheNextShow)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    s_fDMBVideoLost = 1;
    screen->OnEvent(IXEV_PAUSED, 0);
    Drain();
    EXPECT_EQ(s_fDMBVideoLost, 0u);
    EXPECT_TRUE(Shown(BDL_DMBWAIT));
    Pass(CDMBFull::kWaitMs + 100);
    EXPECT_FALSE(Shown(BDL_DMBWAIT));
}

TEST_F(DMBFullTest, TheChannelListButtonBringsTheChannelsInPagesOfSixAndTheKeysWalkThem)
{
    OpenDmb(14);
    ShowDmb();
    PictureOn();
    Tap(661 + 70, 209 + 34);
    ASSERT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
    ASSERT_NE(Channels(), nullptr);
    EXPECT_EQ(Channels()->GetCurrent(), 0);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Calls();
    // The keys page the list and move its row; none of them tunes.
    struct Step {
        int key, kind;
        int row;
    } steps[] = {
        {BCK_SEEKDOWN, AEV_SHORTEND, 6},    {BCK_PREVPRESET, AEV_HOLDREPEAT, 12}, {FID_EXT_RIGHT, AEV_SHORTEND, 0},
        {BCK_SEEKUP, AEV_SHORTEND, 12},     {BCK_FREQUP, AEV_SHORTEND, 11},       {FID_EXT_ROWDOWN, AEV_HOLDREPEAT, 12},
        {BCK_SEEKDOWN, AEV_SHORTPRESS, 12}, {BCK_FREQUP, AEV_HOLDSTART, 12},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + "/" + std::to_string(step.kind));
        Key(step.key, step.kind);
        EXPECT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
        EXPECT_EQ(Channels()->GetCurrent(), step.row);
    }
    EXPECT_TRUE(Calls().empty());
    // The enter key tunes the current row, and the channel's picture comes
    // in place of the list.
    Key(FID_EXT_ENTER, AEV_SHORTEND);
    EXPECT_EQ(Calls(), Log{"tune 12"});
    Report(TunerReport::Tuned);
    PictureOn();
    EXPECT_EQ(screen->GetActivePageId(), BDC_PICTUREPAGE);
    // The list again: on the channel on the air, which has its check mark;
    // a touch tunes the row touched.
    Tap(661 + 70, 209 + 34);
    ASSERT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
    EXPECT_EQ(Channels()->GetCurrent(), 12);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("LastPageTuned"));
    Tap(84 + 200, 154 + 50 + 25);
    EXPECT_EQ(Calls(), Log{"tune 13"});
    Report(TunerReport::Tuned);
    PictureOn();
    EXPECT_EQ(screen->GetActivePageId(), BDC_PICTUREPAGE);
    // Back brings the picture; the scan key on the list too, and scans.
    Tap(661 + 70, 209 + 34);
    ASSERT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
    Tap(669 + 62, 11 + 27);
    EXPECT_EQ(screen->GetActivePageId(), BDC_PICTUREPAGE);
    Tap(661 + 70, 209 + 34);
    ASSERT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
    Key(BCK_SCAN, AEV_HOLDSTART);
    EXPECT_EQ(screen->GetActivePageId(), BDC_PICTUREPAGE);
    EXPECT_EQ(Calls(), Log{"scan"});
}

} // namespace

// The DAB screen over a DAB model on a scripted module bridge, on the manual
// clock: the info page with the dynamic text and the channel's place, the
// video page the display key brings and takes away, the empty store and
// the fruitless scan, the first picture that waits for a visible picture,
// the picture lost while away, the hand-over of the source between the
// DMB and DAB screens both ways, the channel page, and a scan left.
#include "tests/wren/screens/broadcast/BroadcastScreenFixture.h"

#include "Lib_cpp/controls/MarqueeText.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/DABPanel.h"
#include "Source/screens/broadcast/DABSheet.h"
#include "Source/screens/broadcast/DMBFull.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace broadcastscreentest;

class DABSheetTest : public BroadcastScreenFixture {
protected:
    // The DAB screen over the model, on its info page unless the model's
    // video mode asks for the picture.
    void ShowDab()
    {
        screen = new CDABSheet(broadcast);
        ShowScreen(screen);
    }
    CDABPanel* Panel() { return screen->GetPanel(); }
    int ActivePage()
    {
        IxElement* page = Panel() ? Panel()->GetActivePage() : nullptr;
        return page ? page->GetId() : 0;
    }
    IxMarqueeText* DynamicText()
    {
        return dynamic_cast<IxMarqueeText*>(
            Panel()->GetInfoPage()->FindElement(IXFIND_ID, BDC_DABTEXT, nullptr, nullptr, nullptr));
    }
    std::u16string Position()
    {
        auto* label = dynamic_cast<IxStaticText*>(
            Panel()->GetActivePage()->FindElement(IXFIND_ID, BDC_POSITION, nullptr, nullptr, nullptr));
        return label ? std::u16string(label->GetText().Text()) : u"?";
    }
    // Pops the screen shown and shows the other one over its own model.
    void ShowInstead(CRadioView* next)
    {
        frame->EndBusy();
        frame->PopLayer(kViewId);
        frame->BeginBusy();
        Drain();
        ShowScreen(next);
    }

    CDABSheet* screen = nullptr;
};

// DAB left while its channel scan runs, the screen going before the source
// or after it: no scan popup stays behind, the screen shown again answers
// its channel list button, and the channel comes back with the source.
TEST_F(DABSheetTest, AScanLeftLeavesNoPopupBehind)
{
    for (bool screenFirst : {true, false}) {
        SCOPED_TRACE(screenFirst ? "the screen goes first" : "the source goes first");
        OpenModel(false, 3);
        screen = new CDABSheet(broadcast);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        screen->Create(&params);
        view = screen;
        auto show = [&](bool on) {
            frame->EndBusy();
            if (on)
                EXPECT_TRUE(frame->PushLayer(screen, &keeper, IXLAYER_SCREEN));
            else
                frame->PopLayer(kViewId);
            frame->BeginBusy();
            Drain();
        };
        auto leaveSource = [&] {
            DWORD granted = 0;
            broadcast->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
            Drain();
        };
        show(true);
        PictureOn();
        Tap(661 + 70, 277 + 34); // the channel scan
        ASSERT_EQ(screen->GetScanPopupState(), RVP_SHOWN);
        Calls();
        if (screenFirst) {
            show(false);
            leaveSource();
        } else {
            leaveSource();
            show(false);
        }
        // The scan is cancelled, and a scan that ended with the source tunes
        // nothing; its late report changes nothing.
        EXPECT_EQ(Calls(), Log{"cancel"});
        Report(TunerReport::ScanCancelled);
        Drain();
        show(true);
        EXPECT_EQ(screen->GetScanPopupState(), RVP_NONE);
        EXPECT_EQ(screen->FindElement(IXFIND_ID, BDC_SCANPOPUP, nullptr, screen, screen), nullptr);
        EXPECT_EQ(Calls(), Log{"tune 0"});
        PictureOn();
        Tap(661 + 70, 209 + 34); // the channel list
        EXPECT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
        show(false);
        delete screen;
        screen = nullptr;
        view = nullptr;
        center->Models().ReleaseAllModels();
        broadcast->Release();
        broadcast = nullptr;
    }
}

TEST_F(DABSheetTest, TheInfoPageShowsTheDynamicTextAndTheChannelsPlace)
{
    OpenModel(false, 12);
    broadcast->Video().SetVideoMode(1, 0);
    broadcast->SelectChannel(2);
    Report(TunerReport::Tuned);
    ShowDab();
    PictureOn();
    ASSERT_EQ(ActivePage(), BDC_DABINFOPAGE);
    EXPECT_EQ(Position(), u"3/12");
    ASSERT_NE(DynamicText(), nullptr);
    EXPECT_EQ(DynamicText()->GetTextWidth(), 0);
    bridge->text = u"MBC 표준FM 여성시대 양희은 서경석입니다";
    Report(TunerReport::TextChanged);
    Drain();
    EXPECT_GT(DynamicText()->GetTextWidth(), 0);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The next channel's text is not the last one's.
    Key(BCK_SEEKDOWN, AEV_SHORTEND);
    Pass(kRadioSettleMs);
    Report(TunerReport::Tuned);
    Drain();
    EXPECT_EQ(DynamicText()->GetTextWidth(), 0);
    EXPECT_EQ(Position(), u"4/12");
}

TEST_F(DABSheetTest, TheDisplayKeyBringsTheVideoPageAndTakesItAway)
{
    OpenModel(false, 3);
    broadcast->Video().SetVideoMode(1, 0);
    ShowDab();
    PictureOn();
    ASSERT_EQ(ActivePage(), BDC_DABINFOPAGE);
    Key(BCK_PRESET1, AEV_SHORTEND);
    EXPECT_EQ(ActivePage(), BDC_DABVIDEOPAGE);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), 0);
    Pass(CDABPanel::kPageBlankMs + 100);
    EXPECT_EQ(Position(), u"1/3");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VideoPage"));
    // Idle for 5 s, the bar stays: the page is as it came.
    Pass(CDABPage::kIdleMs + 100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VideoPage"));
    Key(BCK_PRESET1, AEV_LONGEND);
    EXPECT_EQ(ActivePage(), BDC_DABINFOPAGE);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), 1);
}

// A station on the video page, which comes first (the video mode kept is
// 0): past its idle time and after a tap on the picture (the colour key,
// where the module shows black for a station without a slide show), the
// page still shows its title, its channels and its keys, as it came, and a
// touch on a channel's row tunes it.
TEST_F(DABSheetTest, TheVideoPageKeepsItsBarOverAStationWithoutASlideShow)
{
    OpenModel(false, 3);
    ShowDab();
    ASSERT_EQ(ActivePage(), BDC_DABVIDEOPAGE);
    Pass(CBroadcastScreen::kWaitMs + CDABPage::kIdleMs + 100);
    Tap(200, 240);
    Pass(CDABPage::kIdleMs + 100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("VideoPage"));
    // A touch on the bar's row tunes its channel at once.
    Calls();
    Tap(394 + 14 + 50, 81 + 63 + 34 + 17);
    EXPECT_EQ(Calls(), Log{"tune 1"});
}

TEST_F(DABSheetTest, AnEmptyStoreShowsTheNoticeAndAFruitlessScanOffersAnother)
{
    OpenModel(false, 0);
    ShowDab();
    ASSERT_TRUE(Shown(BCM_NOCHANNEL));
    Calls();
    // The scan key closes the notice and scans.
    Key(BCK_SCAN, AEV_HOLDSTART);
    EXPECT_FALSE(Shown(BCM_NOCHANNEL));
    EXPECT_EQ(Calls(), Log{"scan"});
    Report(TunerReport::ScanComplete);
    Drain();
    ASSERT_TRUE(Shown(BCM_SEARCHAGAIN));
    Key(BCA_POPUPOK, AEV_DEFAULT);
    EXPECT_FALSE(Shown(BCM_SEARCHAGAIN));
    EXPECT_EQ(Calls(), Log{"scan"});
}

TEST_F(DABSheetTest, TheFirstPictureWaitsUntilARefreshFindsItVisible)
{
    OpenModel(false, 3);
    broadcast->Video().SetVideoMode(1, 0);
    // The look at the show finds no picture yet: the flag stays for a later
    // look, which finds it.
    ShowDab();
    EXPECT_EQ(s_fDABFirstPicture, 1u);
    PictureOn();
    EXPECT_EQ(s_fDABFirstPicture, 1u);
    screen->UpdateSearchState();
    EXPECT_EQ(s_fDABFirstPicture, 0u);
}

TEST_F(DABSheetTest, APictureLostBringsTheSecondWaitAtTheNextShow)
{
    OpenModel(false, 3);
    broadcast->Video().SetVideoMode(1, 0);
    ShowDab();
    PictureOn();
    ASSERT_FALSE(Shown(BCC_WAIT));
    // A look while the picture is gone marks it lost.
    Report(TunerReport::VideoOff);
    Drain();
    screen->UpdateSearchState();
    EXPECT_EQ(s_fDABVideoLost, 1u);
    Report(TunerReport::VideoOn);
    Drain();
    // The next show waits for it.
    screen->OnEvent(IXEV_PAUSED, 0);
    Drain();
    EXPECT_EQ(s_fDABVideoLost, 0u);
    ASSERT_TRUE(Shown(BCC_WAIT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Pass(CBroadcastScreen::kWaitMs + 100);
    EXPECT_FALSE(Shown(BCC_WAIT));
}

// The DMB and DAB buttons hand the source to the other screen while its own
// model holds the main zone; the other screen takes it when shown.
TEST_F(DABSheetTest, TheOtherScreensButtonHandsTheSourceOver)
{
    struct Case {
        bool fromDab;
        bool owns;
    } cases[] = {{true, true}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from DAB " << c.fromDab << ", owns " << c.owns);
        OpenModel(!c.fromDab, 3);
        CBroadcastModel* from = broadcast;
        Bridge* fromBridge = bridge;
        OpenModel(c.fromDab, 3);
        CBroadcastModel* to = broadcast;
        broadcast = from;
        bridge = fromBridge;
        ShowScreen(c.fromDab ? static_cast<CRadioView*>(new CDABSheet(from)) : new CDMBFull(from));
        // The wait for the picture, which holds the touches, gone.
        Pass(CBroadcastScreen::kWaitMs + 100);
        // The main zone as the case has it: the shown screen's model, or
        // another one.
        center->Sources().RequestSource(c.owns ? from : to, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Drain();
        // The other screen's button, in the right column under the PIP button.
        Tap(661 + 70, 141 + 34);
        DWORD& flag = c.fromDab ? s_fDABToDMB : s_fDMBToDAB;
        EXPECT_EQ(flag, c.owns ? 1u : 0u);
        ShowInstead(c.fromDab ? static_cast<CRadioView*>(new CDMBFull(to)) : new CDABSheet(to));
        EXPECT_EQ(flag, 0u);
        // The other screen's model has the main zone (handed over, or its
        // own already); the second zone is left alone.
        EXPECT_EQ(center->Sources().GetZoneOwner(ZONE_MAIN), to);
        EXPECT_NE(center->Sources().GetZoneOwner(ZONE_SECOND), to);
        frame->EndBusy();
        frame->PopLayer(kViewId);
        frame->BeginBusy();
        Drain();
        view = nullptr;
        center->Models().ReleaseAllModels();
        to->Release();
        from->Release();
        broadcast = nullptr;
        ResetBroadcastFlags();
    }
}

TEST_F(DABSheetTest, TheChannelListButtonBringsTheDabChannelPage)
{
    OpenModel(false, 3);
    ShowDab();
    PictureOn();
    Tap(661 + 70, 209 + 34);
    ASSERT_EQ(screen->GetActivePageId(), BCP_CHANNELS);
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Tap(669 + 62, 11 + 27);
    EXPECT_EQ(screen->GetActivePageId(), BDC_PICTUREPAGE);
}

} // namespace

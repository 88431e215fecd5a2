// The DMB screen over a DMB model on a scripted module bridge, on the manual
// clock: the empty store's notice, the scan that finds nothing and its
// question, the module reset notice that holds the keys and then scans, the
// wait animation after a tune, the two size modes, the hand-over to DAB and
// the picture lost while away; and the screens as the driver sees them.
#include "tests/wren/screens/broadcast/RadioSheetFixture.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"
#include "Source/screens/broadcast/DMBFull.h"
#include "Source/screens/broadcast/DMBVideoPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace radiosheettest;

// A DMB module bridge without a link: its store is the channels given
// (named), its tunes and scans are logged and answered as told.
class FakeDmb : public devices::XxDMBBridgeDevice {
public:
    // The module's band number, as the bridge gives it.
    static constexpr int kBand = 3;
    explicit FakeDmb(Log* log) : XxDMBBridgeDevice(true, 1, nullptr, 3), log(log) {}
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        const int n = static_cast<int>(names.size());
        *plan = n > 0 ? devices::TunerBandPlan{kBand, 0, n - 1, 1} : devices::TunerBandPlan{kBand, -1, -1, 1};
        return true;
    }
    int GetChannelName(int channel, IxString* name) override
    {
        if (channel < 0 || channel >= static_cast<int>(names.size()))
            return 0;
        name->Assign(names[static_cast<std::size_t>(channel)].c_str());
        return 1;
    }
    devices::TunerResult Initialize(DWORD) override { return devices::TunerResult::Done; }
    void Activate(bool, int) override {}
    devices::TunerResult SetFreq(int channel, int, int, int, int, int) override
    {
        log->push_back(Say("tune ", channel));
        return devices::TunerResult::Done;
    }
    devices::TunerResult Stop() override { return devices::TunerResult::Done; }
    devices::TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return devices::TunerResult::Done;
    }
    void ScanFreqCancel(int, int) override { log->push_back("cancel"); }
    devices::TunerScanProgress ScanProgress() override { return scan; }
    devices::TunerResult GetStatus(devices::TunerStatus* out) override
    {
        *out = devices::TunerStatus{};
        return devices::TunerResult::Done;
    }
    int SetVideo(const devices::XxVideoPlacement&) override { return 1; }

    Log* log;
    std::vector<std::u16string> names;
    devices::TunerScanProgress scan;
};

using Dmb = IxFinalThread<FakeDmb>;

class DMBFullTest : public RadioSheetFixture {
protected:
    void SetUp() override
    {
        ResetBroadcastFlags();
        RadioSheetFixture::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
    }
    void TearDown() override
    {
        frame->EndBusy();
        for (int layer : {int{BCM_RESET}, int{BDL_DMBWAIT}, int{BDL_DMBSEARCHAGAIN}, int{BDL_DMBNOCHANNEL}})
            while (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        frame->BeginBusy();
        RadioSheetFixture::TearDown();
        if (dmb)
            dmb->Release();
        dmb = nullptr;
        center->ReleaseAllModels();
        center.reset();
        ResetBroadcastFlags();
    }
    // The DMB model over a store of n channels, its audio taken, tuned.
    void OpenDmb(int channels)
    {
        bridge = new Dmb(&log);
        for (int i = 0; i < channels; ++i) {
            const std::string name = i == 0 ? "KBS1" : i == 1 ? "MBC" : "CH " + std::to_string(i + 1);
            bridge->names.emplace_back(name.begin(), name.end());
        }
        dmb = new CDMBModel(bridge);
        dmb->SystemStart();
        dmb->Video().SetVideoRect(0, 0, 0, 800, 480);
        dmb->Video().SetVideoRect(1, 80, 60, 720, 420);
        DWORD granted = 0;
        dmb->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        if (channels > 0) {
            dmb->SelectChannel(0);
            DmbReport(TunerReport::Tuned);
        }
    }
    void DmbReport(TunerReport event)
    {
        dmb->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(bridge).Word());
    }
    // The screen over the model, shown.
    void ShowDmb()
    {
        screen = new CDMBFull(dmb);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        screen->Create(&params);
        view = screen;
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(view, nullptr, IXLAYER_SCREEN));
        frame->BeginBusy();
        Drain();
    }
    // The picture on: the bridge reports it, the first picture's pause is
    // over and the wait the first show brought is gone.
    void PictureOn()
    {
        DmbReport(TunerReport::VideoOn);
        Drain();
        Pass(CDMBFull::kWaitMs + 100);
    }
    void Pass(int ms)
    {
        for (int done = 0; done < ms; done += 100) {
            Wait(100);
            Drain();
        }
    }
    void Key(int id, int kind)
    {
        PushGlobalAction(id, kind, 0);
        Drain();
    }
    bool Shown(int layer) { return frame->IsLayerShown(layer) != 0; }
    bool ButtonShown(int id)
    {
        CDMBVideoPanel* page = screen->GetPicturePage();
        return page && ChildLacksFlags(page, id, IXF_HIDDEN);
    }
    Log Calls()
    {
        Log out;
        out.swap(log);
        return out;
    }

    std::unique_ptr<IxModelCenter> center;
    Dmb* bridge = nullptr;
    CDMBModel* dmb = nullptr;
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
    DmbReport(TunerReport::ScanCount);
    DmbReport(TunerReport::ScanChannel);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ScanInProgress"));
    DmbReport(TunerReport::ScanComplete);
    Drain();
    ASSERT_TRUE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SearchAgain"));
    // Unanswered, it goes after 5 s and nothing scans.
    Pass(CBroadcastMessagePopup::kSearchAgainMs + 100);
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_TRUE(Calls().empty());
    // Answered, the scan starts again.
    Key(BCK_SCAN, AEV_HOLDSTART);
    DmbReport(TunerReport::ScanComplete);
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
    DmbReport(TunerReport::ScanComplete);
    Drain();
    EXPECT_FALSE(Shown(BDL_DMBSEARCHAGAIN));
    EXPECT_EQ(dmb->GetBandChannelCount(), 3);
    // The first channel comes on.
    EXPECT_EQ(Calls(), (Log{"scan", "tune 0"}));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(DMBFullTest, TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans)
{
    OpenDmb(3);
    ShowDmb();
    PictureOn();
    const int mode = dmb->Video().GetVideoMode();
    dmb->Notify(RN_MODULERESET, 0);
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
    EXPECT_EQ(dmb->Video().GetVideoMode(), mode);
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
    DmbReport(TunerReport::Tuned);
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
    ASSERT_EQ(dmb->Video().GetVideoMode(), 0);
    EXPECT_TRUE(ButtonShown(BDA_DMBBASIC));
    EXPECT_FALSE(ButtonShown(BDA_DMBFULL));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Full"));
    Key(BCK_PRESET1, AEV_SHORTEND);
    EXPECT_EQ(dmb->Video().GetVideoMode(), 1);
    EXPECT_TRUE(ButtonShown(BDA_DMBFULL));
    EXPECT_FALSE(ButtonShown(BDA_DMBBASIC));
    Pass(CDMBVideoPanel::kSizeBlankMs);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Basic"));
    Key(BCK_PRESET1, AEV_LONGEND);
    EXPECT_EQ(dmb->Video().GetVideoMode(), 0);
    EXPECT_TRUE(ButtonShown(BDA_DMBBASIC));
    // Idle for 5 s, the bar goes and the picture stands alone.
    Pass(CDMBVideoPanel::kIdleMs + 100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Idle"));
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
        dmb->SelectChannel(1);
        DmbReport(TunerReport::Tuned);
        Drain();
        Calls();
        PushGlobalAction(BDA_VOICETUNE, AEV_DEFAULT, choice.position);
        Drain();
        DmbReport(TunerReport::Tuned);
        Drain();
        EXPECT_EQ(Calls(), choice.tunes);
    }
}

TEST_F(DMBFullTest, TheDabButtonHandsTheSourceOverWhileDmbOwnsIt)
{
    OpenDmb(3);
    ShowDmb();
    center->RequestSource(dmb, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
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

} // namespace

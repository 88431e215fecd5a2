// The radio model over a television band (channels with names, as the DMB
// and DAB modules give them): names made unique, the bridge's channel scan
// with the band reloaded and the presets and the current channel found again
// by name, the cancelled scan, the presets completed from the plan, and the
// video rectangles of the video modes.
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace radiotest;

constexpr int kChannelModelId = MODELID_DMB;
constexpr int kCapacity = 4;

class RadioChannelTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        channelNotices = std::make_unique<frametest::ActionListener>(kChannelModelId);
    }
    void TearDown() override
    {
        if (tv)
            tv->Release();
        tv = nullptr;
        channelNotices.reset();
        RadioFixture::TearDown();
    }
    RadioModel* OpenTv(std::vector<std::u16string> names)
    {
        auto* bridge = new Tuner(false, &log);
        bridge->plan = {3, 1, static_cast<int>(names.size()), 1};
        bridge->names = std::move(names);
        tvTuner = bridge;
        tv = new RadioModel(kChannelModelId, bridge, 1, 1, kCapacity, 0);
        tv->SystemStart();
        return tv;
    }
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> out;
        IxString name;
        for (int channel = 1; tv->GetChannelName(channel, name); ++channel)
            out.emplace_back(name.Text());
        return out;
    }
    void TvReport(TunerReport event)
    {
        tv->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(tvTuner).Word());
    }
    Log TvNotices()
    {
        kernel->DrainQueue();
        Log out;
        for (const auto& h : channelNotices->heard)
            out.push_back(N(h.kind) + " " + N(static_cast<long long>(h.value)));
        channelNotices->heard.clear();
        return out;
    }

    RadioModel* tv = nullptr;
    Tuner* tvTuner = nullptr;
    std::unique_ptr<frametest::ActionListener> channelNotices;
};

TEST_F(RadioChannelTest, RepeatedNamesGetOneMoreBlankEachTime)
{
    OpenTv({u"KBS", u"MBC", u"KBS", u"KBS"});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"KBS", u"MBC", u"KBS ", u"KBS  "}));
    EXPECT_EQ(tv->GetBandChannelCount(), 4);
}

TEST_F(RadioChannelTest, AScanReloadsTheBandAndFindsPresetsAndChannelByName)
{
    OpenTv({u"KBS", u"MBC", u"SBS", u"EBS"});
    tv->AddPreset(-1, 3); // SBS
    tv->AddPreset(-1, 1); // KBS
    tv->SelectPreset(0, FALSE);
    tv->SetBandCurrent(2); // MBC
    EXPECT_EQ(tv->Scan().StartScan(), 1);
    EXPECT_EQ(tv->GetState(), RADIO_SCANNING);
    // The scan finds the channels in another order, and one more.
    tvTuner->names = {u"EBS", u"SBS", u"YTN", u"KBS", u"MBC"};
    tvTuner->plan = {3, 1, 5, 1};
    TvNotices();
    TvReport(TunerReport::ScanComplete);
    EXPECT_EQ(tv->GetState(), RADIO_IDLE);
    EXPECT_EQ(tv->GetFrequency(), 5);
    // The presets by name, then completed from the plan up to the capacity.
    EXPECT_EQ(*tv->GetPresets(), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(tv->GetCurrentPreset(), 0);
    const Log notices = TvNotices();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(Log(notices.end() - 2, notices.end()), (Log{"6 0", "47 1"}));
    EXPECT_EQ(Take(log), (Log{"scan"}));
}

TEST_F(RadioChannelTest, ACancelledScanEndsWithTheBandReloaded)
{
    OpenTv({u"KBS", u"MBC"});
    tv->Scan().StartScan();
    EXPECT_EQ(tv->Scan().CancelScan(), 1);
    EXPECT_EQ(tv->GetState(), RADIO_SCANCANCEL);
    EXPECT_EQ(tv->Scan().CancelScan(), 0);
    TvNotices();
    TvReport(TunerReport::ScanCancelled);
    EXPECT_EQ(tv->GetState(), RADIO_IDLE);
    EXPECT_EQ(TvNotices().back(), "47 0");
    EXPECT_EQ(Take(log), (Log{"scan", Say("cancel ", kChannelModelId)}));
    // A late cancel report changes nothing.
    TvReport(TunerReport::ScanCancelled);
    EXPECT_TRUE(TvNotices().empty());
}

TEST_F(RadioChannelTest, TooManyPresetNamesChangeNothing)
{
    OpenTv({u"KBS", u"MBC", u"SBS", u"EBS", u"YTN"});
    RadioBand band = *tv->GetBand();
    std::vector<IxString> names;
    for (const char16_t* text : {u"KBS", u"MBC", u"SBS", u"EBS", u"YTN"})
        names.emplace_back(text);
    EXPECT_EQ(tv->Scan().DoPresetByName(band, IxString(u"KBS"), names), 0);
    EXPECT_TRUE(band.presets.empty());
    names.resize(3);
    names.emplace_back(u"none"); // a name without a channel is skipped
    EXPECT_EQ(tv->Scan().DoPresetByName(band, IxString(u"SBS"), names), 1);
    EXPECT_EQ(band.presets, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(band.currentPreset, 2);
}

TEST_F(RadioChannelTest, TheVideoRectangleFollowsTheVideoMode)
{
    OpenTv({u"KBS"});
    EXPECT_FALSE(tv->Video().HasVideoMode());
    RadioRect rect;
    tv->Video().SetVideoRect(0, 0, 0, 800, 480);
    tv->Video().SetVideoRect(1, 80, 0, 720, 480);
    EXPECT_TRUE(tv->Video().HasVideoMode());
    EXPECT_TRUE(tv->Video().IsDefaultPlacement());
    ASSERT_TRUE(tv->Video().GetVideoRect(&rect));
    EXPECT_EQ(rect.right, 800);
    tv->Video().SetVideoMode(1, 0);
    ASSERT_TRUE(tv->Video().GetVideoRect(&rect));
    EXPECT_EQ(rect.left, 80);
    EXPECT_EQ(rect.right, 720);
    // No rectangle for the other modes: nothing is answered.
    tv->Video().SetVideoMode(-1, 0);
    EXPECT_FALSE(tv->Video().GetVideoRect(&rect));
}

} // namespace

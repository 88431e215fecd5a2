// The storage chooser of the media screens: which buttons are lit, greyed
// out and current from the storages' states and the model's target, what a
// choice queues, the close button, and a screenshot.
#include "Source/ui/MediaSourceBar.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/models/TargetStorage.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/wren/ui/StatusFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using statustest::FakeStatusSource;

constexpr int kBarId = 10710;

// The media model's storages, as the bar asks them its target.
struct FakeStorages : IxTargetStorage {
    int GetTargetStorageId() const override { return target; }
    int target = 0;
};

class MediaSourceBarTest : public statustest::StatusFrameTest {
protected:
    void SetUp() override
    {
        StatusFrameTest::SetUp();
        model = Model(new FakeStatusSource(MODELID_MUSIC));
        chosen = std::make_unique<frametest::ActionListener>(ACMD_STORAGECHOSEN);
    }
    void TearDown() override
    {
        chosen.reset();
        StatusFrameTest::TearDown();
    }
    CMediaSourceBar* ShowBar()
    {
        bar = new CMediaSourceBar(model, &storages);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kBarId, 0);
        bar->Create(&params);
        Show(bar, kBarId);
        return bar;
    }
    IxElement* Button(int id) { return bar->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr); }
    bool Has(int id, DWORD flag) { return Button(id) && Button(id)->HasFlag(flag); }
    void Tap(int x, int y)
    {
        Down(x, y);
        Up(x, y);
        Settle();
    }

    FakeStorages storages;
    FakeStatusSource* model = nullptr;
    CMediaSourceBar* bar = nullptr;
    std::unique_ptr<frametest::ActionListener> chosen;
};

TEST_F(MediaSourceBarTest, ButtonsFollowTheStoragesAndTheTarget)
{
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_SD1, IXDS_MOUNTED);
    SetDevice(DEVNO_USB, IXDS_ABSENT);
    storages.target = DEVNO_SD1;
    ShowBar();
    EXPECT_TRUE(bar->IsListening());
    EXPECT_TRUE(Has(SBAR_NAVISD, IXF_SELECTED));
    EXPECT_TRUE(Has(SBAR_MEDIASD, IXF_SELECTED));
    EXPECT_TRUE(Has(SBAR_MEDIASD, IXF_CURRENT));
    EXPECT_TRUE(Has(SBAR_USB, IXF_DISABLED));
    EXPECT_FALSE(Has(SBAR_NAVISD, IXF_CURRENT));

    // The USB disk comes: lit on the device event; a storage only present
    // keeps what its button showed.
    SetDevice(DEVNO_USB, IXDS_MOUNTED);
    SetDevice(DEVNO_SD0, IXDS_PRESENT);
    DeviceEvent(DEVNO_USB, AEV_DEFAULT);
    EXPECT_FALSE(Has(SBAR_USB, IXF_DISABLED));
    EXPECT_TRUE(Has(SBAR_USB, IXF_SELECTED));
    EXPECT_TRUE(Has(SBAR_NAVISD, IXF_SELECTED));
    // The card goes: greyed out.
    SetDevice(DEVNO_SD1, IXDS_ABSENT);
    DeviceEvent(DEVNO_SD1, AEV_DETACH);
    EXPECT_TRUE(Has(SBAR_MEDIASD, IXF_DISABLED));
}

TEST_F(MediaSourceBarTest, AChoiceIsQueuedAndTheBarCloses)
{
    const struct {
        int x, y;
        int device;     // queued; 0 none
        int current;    // marked current before the bar went
        int unselected; // the other choice, unselected
    } cases[] = {
        {650, 270, DEVNO_USB, SBAR_USB, SBAR_MEDIASD},
        {400, 270, DEVNO_SD1, SBAR_MEDIASD, SBAR_USB},
        {730, 38, 0, 0, 0},  // close
        {200, 270, 0, 0, 0}, // the navigation card is never chosen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SetDevice(DEVNO_SD0, IXDS_MOUNTED);
        SetDevice(DEVNO_SD1, IXDS_MOUNTED);
        SetDevice(DEVNO_USB, IXDS_MOUNTED);
        chosen->heard.clear();
        ShowBar();
        bool wentAway = false;
        Down(c.x, c.y);
        // While the layer is still there (it goes after the broadcast, at
        // the end of the press's message), its marks show the choice.
        if (c.current && frame->IsLayerShown(kBarId)) {
            EXPECT_TRUE(Has(c.current, IXF_CURRENT));
            EXPECT_FALSE(Has(c.unselected, IXF_SELECTED));
        }
        Up(c.x, c.y);
        Settle();
        wentAway = !frame->IsLayerShown(kBarId);
        if (c.device) {
            ASSERT_EQ(chosen->heard.size(), 1u);
            EXPECT_EQ(chosen->heard[0].kind, AEV_DEFAULT);
            EXPECT_EQ(chosen->heard[0].value, c.device);
        } else {
            EXPECT_TRUE(chosen->heard.empty());
        }
        EXPECT_EQ(wentAway, c.device != 0 || c.x == 730);
        if (!wentAway) {
            frame->PopLayer(kBarId);
            Pump();
        }
    }
}

TEST_F(MediaSourceBarTest, TheModelIsHeldWhileTheBarLives)
{
    const int before = model->GetRefCount();
    ShowBar();
    EXPECT_EQ(model->GetRefCount(), before + 1);
    frame->PopLayer(kBarId);
    Pump();
    EXPECT_EQ(model->GetRefCount(), before);
}

TEST_F(MediaSourceBarTest, NavigationCardMediaCardCurrentAndNoUsb)
{
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    SetDevice(DEVNO_SD1, IXDS_MOUNTED);
    SetDevice(DEVNO_USB, IXDS_ABSENT);
    storages.target = DEVNO_SD1;
    ShowBar();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

} // namespace

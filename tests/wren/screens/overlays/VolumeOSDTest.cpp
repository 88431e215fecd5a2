// The volume box on the manual clock over the model center: the step as
// text and bar frame, the plus button held (a step every 100 ms after
// 800 ms, the box gone 1500 ms after the last), the report at the top of the
// scale keeping it open, and the box at 0, 25 and 50 as the driver sees it.
#include "Source/screens/overlays/VolumeOSD.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <string>

namespace {

constexpr const char* kVolumeOsdFolders[] = {"Basic"};
constexpr int kLevelPerStep = 200; // not a code: the center's level per volume step

// What the kernel object does with the box's buttons: one volume step per
// press, hold tick and repeat.
class VolumeKeys : public IxElement {
public:
    explicit VolumeKeys(IxModelCenter* center) : center(center) { IxGetKernel()->AddListener(filter, this); }
    ~VolumeKeys() override { IxGetKernel()->RemoveListener(filter, this); }
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        if (kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT) {
            center->StepVolume(code == BTN_VOLUP ? 1 : -1);
            ++steps;
        }
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

    IxModelCenter* center;
    DWORD filter[3] = {IxActionWord(BTN_VOLUP, 0), IxActionWord(BTN_VOLDOWN, 0), 0};
    int steps = 0;
};

class VolumeOSDTest : public settingstest::SettingsFixture {
protected:
    VolumeOSDTest() : SettingsFixture(kVolumeOsdFolders) {}
    // The box pushed as the shell pushes it.
    CVolumeOSD* Open()
    {
        auto* box = new CVolumeOSD;
        IxElementParams params{};
        params.Clear();
        params.Set(VOLOSD_X, VOLOSD_Y, VOLOSD_WIDTH, VOLOSD_HEIGHT, FID_VOLUME, 0);
        box->Create(&params);
        frame->GetKernel()->PushTopLayer(box, nullptr, 1);
        Settle();
        return box;
    }
    void SetStep(int step)
    {
        center->SetVolume(step * kLevelPerStep, TRUE);
        Settle();
    }
    BOOL IsOpen() { return frame->IsLayerShown(FID_VOLUME) != nullptr; }
    std::u16string StepText(CVolumeOSD* box)
    {
        IxString text;
        QueryChild(box, VOLOSD_STEPTEXT, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    int BarFrame(CVolumeOSD* box) { return QueryChild(box, VOLOSD_BAR, IXQ_CURFRAME, nullptr); }
};

TEST_F(VolumeOSDTest, TheStepAsTextAndBarFrame)
{
    SetStep(7);
    CVolumeOSD* box = Open();
    // It opens with the step the unit has.
    EXPECT_EQ(StepText(box), u"7");
    EXPECT_EQ(BarFrame(box), 3);
    const struct {
        int step;
        const char16_t* text;
        int frame;
    } rows[] = {{0, u"0", 0}, {1, u"1", 0}, {25, u"25", 12}, {49, u"49", 24}, {50, u"50", 25}};
    for (const auto& row : rows) {
        SetStep(row.step);
        EXPECT_EQ(StepText(box), row.text) << row.step;
        EXPECT_EQ(BarFrame(box), row.frame) << row.step;
    }
}

TEST_F(VolumeOSDTest, PlusHeldStepsEvery100MsAfter800AndTheBoxGoes1500MsAfterTheLast)
{
    SetStep(10);
    VolumeKeys keys(center.get());
    CVolumeOSD* box = Open();
    // The plus button's middle, on the screen.
    const int x = VOLOSD_X + 376 + 32;
    const int y = VOLOSD_Y + 36 + 31;
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Pump();
    Wait(790);
    EXPECT_EQ(keys.steps, 0);
    Wait(10);
    EXPECT_EQ(keys.steps, 1);
    Wait(1000);
    EXPECT_EQ(keys.steps, 11);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Settle();
    EXPECT_EQ(StepText(box), u"21");
    EXPECT_EQ(BarFrame(box), 10);
    Wait(1400);
    EXPECT_TRUE(IsOpen());
    Wait(200);
    EXPECT_FALSE(IsOpen());
}

TEST_F(VolumeOSDTest, TheReportAtTheTopRestartsItsTime)
{
    SetStep(50);
    CVolumeOSD* box = Open();
    Wait(1000);
    // Up at the top: the center reports the same level (kind 104).
    center->StepVolume(1);
    Settle();
    EXPECT_EQ(StepText(box), u"50");
    Wait(1400);
    EXPECT_TRUE(IsOpen());
    Wait(200);
    EXPECT_FALSE(IsOpen());
}

TEST_F(VolumeOSDTest, Box)
{
    for (int step : {0, 25, 50}) {
        SetStep(step);
        Open();
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(std::string("Box") + std::to_string(step))) << step;
        frame->PopLayer(FID_VOLUME);
        Settle();
    }
}

} // namespace

// The box as the shell keeps it between opens: its owner takes it back when
// it closes, over the map (in the colour key) here.
class KeptBox : public CVolumeOSD {
protected:
    int NaviState() const override { return OVNAVI_MAP; }
};

class Keeper : public IxElement {
public:
    LRESULT OnEvent(int code, LPARAM param) override
    {
        return code == IXEV_LAYERCLOSED ? 0 : IxElement::OnEvent(code, param);
    }
    void Draw(IxPaintRecord*) override {}
};

TEST_F(VolumeOSDTest, AKeptBoxOpensAgainWithTheStepOfTheMomentAndItsWholeFace)
{
    Keeper keeper;
    KeptBox box;
    IxElementParams params{};
    params.Clear();
    params.Set(VOLOSD_X, VOLOSD_Y, VOLOSD_WIDTH, VOLOSD_HEIGHT, FID_VOLUME, 0);
    box.Create(&params);
    for (int step : {7, 25}) {
        SetStep(step);
        frame->GetKernel()->PushTopLayer(&box, &keeper, 1);
        Settle();
        Repaint();
        EXPECT_EQ(StepText(&box), std::u16string(step == 7 ? u"7" : u"25"));
        EXPECT_EQ(BarFrame(&box), step / 2);
        // Closed over the map, it went in the colour key: taken away the
        // first time, gone by its own time-out (hidden) the second.
        if (step == 7) {
            frame->PopLayer(FID_VOLUME);
            Settle();
        } else {
            Wait(1600);
        }
        EXPECT_FALSE(IsOpen());
    }
    // Open once more at 25: as a box made anew shows it.
    frame->GetKernel()->PushTopLayer(&box, &keeper, 1);
    Settle();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Box25"));
    frame->PopLayer(FID_VOLUME);
    Settle();
}

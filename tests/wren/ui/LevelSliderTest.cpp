// The level slider: the value shown on its display (shifted for a signed
// range), the steps of its buttons with the action each queues, and its
// limits.
#include "Source/ui/LevelSlider.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The id the slider is created and pushed with; the listener built in SetUp hears actions under
// this id, and TearDown pops the layer by it.
constexpr int kSliderId = 10760;

// The value display a derived slider adds: it keeps the frame it is given.
class Display : public IxElement {
public:
    // Keeps only the IXP_FRAME value and answers 1 for every id, so the tests can read back what
    // the slider last showed.
    int SetProperty(int id, LPARAM value) override
    {
        if (id == IXP_FRAME)
            frame = static_cast<int>(value);
        return 1;
    }
    void Draw(IxPaintRecord*) override {}
    // Starts at a frame that no range in these tests shows, so a display the slider never set
    // fails every frame check.
    int frame = -100;
};

class TestSlider : public CLevelSlider {
public:
    using CLevelSlider::CLevelSlider;
    // The base slider is created first; only then is the display added, under LEVEL_VALUE, the id
    // whose frame these tests expect to follow the value.
    int OnCreate(const IxElementParams* params) override
    {
        const int r = CLevelSlider::OnCreate(params);
        display = new Display;
        display->SetId(LEVEL_VALUE);
        AddChild(display);
        return r;
    }
    // Null until OnCreate has run, so it may be read only after Create.
    Display* display = nullptr;
};

class LevelSliderTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        PopupFrameTest::SetUp();
        // Made after the base SetUp and dropped before the base TearDown, so it listens only while
        // the frame exists.
        heard = std::make_unique<frametest::ActionListener>(kSliderId);
    }
    void TearDown() override
    {
        // A test that failed before pushing leaves no layer to pop; Pump then lets the pop finish
        // before the listener goes.
        if (frame->IsLayerShown(kSliderId))
            frame->PopLayer(kSliderId);
        Pump();
        heard.reset();
        PopupFrameTest::TearDown();
    }
    // The green picture is the increase button and the red one the decrease button; the range
    // places increase at x 160 and decrease at x 0. The value is set before the push, so (-3, 3,
    // 2) already shows frame 5 when the layer appears.
    TestSlider* ShowSlider(int minimum, int maximum, int value)
    {
        slider = new TestSlider(new IxColorImage(RGB(60, 160, 90), 40, 40), new IxColorImage(RGB(160, 60, 60), 40, 40),
                                CLevelSlider::Range{minimum, maximum, POINT{160, 0}, POINT{0, 0}});
        IxElementParams params{};
        params.Clear();
        params.Set(100, 100, 200, 40, kSliderId, 0);
        slider->Create(&params);
        slider->SetProperty(IXP_FRAME, value);
        EXPECT_TRUE(frame->PushLayer(slider, nullptr, IXLAYER_SCREEN));
        Settle();
        return slider;
    }
    void Press(int id)
    {
        PushGlobalAction(id, AEV_DEFAULT, 0);
        Settle();
    }
    int Queued()
    {
        // Returns the count and empties the list, so each call counts only what was queued since
        // the last one.
        const int n = static_cast<int>(heard->heard.size());
        heard->heard.clear();
        return n;
    }
    TestSlider* slider = nullptr;
    std::unique_ptr<frametest::ActionListener> heard;
};

TEST_F(LevelSliderTest, StepsWithinTheRangeAndQueuesTheNewValue)
{
    ShowSlider(-3, 3, 2);
    // The frame is the value less the minimum: 2 - (-3) = 5, and the whole range -3 .. 3 maps to 0
    // .. 6.
    EXPECT_EQ(5, slider->display->frame) << "-3 .. 3 shows frames 0 .. 6";
    IxElement* increase = slider->FindElement(IXFIND_ID, LEVEL_INCREASE, nullptr, slider, slider);
    ASSERT_NE(increase, nullptr);
    RECT rc{};
    increase->GetRect(&rc);
    EXPECT_EQ(160, rc.left);
    EXPECT_EQ(40, rc.right - rc.left) << "the size of the increase image";
    // A step from 2 to 3 queues one AEV_DEFAULT action that carries the new value, 3.
    slider->ActionIsInvoked(LEVEL_INCREASE, AEV_DEFAULT, 0);
    Settle();
    EXPECT_EQ(3, slider->GetValue());
    EXPECT_EQ(6, slider->display->frame);
    ASSERT_EQ(1u, heard->heard.size());
    EXPECT_EQ(AEV_DEFAULT, heard->heard[0].kind);
    EXPECT_EQ(3, heard->heard[0].value);
    heard->heard.clear();

    // At the maximum the increase does nothing and queues nothing.
    slider->ActionIsInvoked(LEVEL_INCREASE, AEV_DEFAULT, 0);
    Settle();
    EXPECT_EQ(3, slider->GetValue());
    EXPECT_EQ(0, Queued());

    // From 3, six steps reach -3 and queue one action each; the last two of the eight change
    // nothing and queue nothing.
    for (int i = 0; i < 8; ++i)
        slider->ActionIsInvoked(LEVEL_DECREASE, AEV_DEFAULT, 0);
    Settle();
    EXPECT_EQ(-3, slider->GetValue());
    EXPECT_EQ(0, slider->display->frame);
    EXPECT_EQ(6, Queued()) << "one action a step, none past the minimum";
    // The query answers the value itself, -3, not the shifted frame 0.
    EXPECT_EQ(-3, slider->Query(IXQ_CURFRAME, nullptr));
}

TEST_F(LevelSliderTest, AnUnsignedRangeShowsTheValueItself)
{
    ShowSlider(0, 20, 7);
    // With a minimum of 0 the shift is zero, so the frame equals the value.
    EXPECT_EQ(7, slider->display->frame);
    slider->ActionIsInvoked(LEVEL_DECREASE, AEV_DEFAULT, 0);
    // There is no Settle here: the display is updated within the call itself.
    EXPECT_EQ(6, slider->display->frame);
}

TEST_F(LevelSliderTest, ATouchOfAButtonStepsOnceAsItIsLetGo)
{
    // The decrease picture a few rows taller than the increase one: each
    // button takes its own picture's size.
    slider = new TestSlider(new IxColorImage(RGB(60, 160, 90), 40, 40), new IxColorImage(RGB(160, 60, 60), 40, 46),
                            CLevelSlider::Range{0, 20, POINT{160, 0}, POINT{0, 0}});
    IxElementParams params{};
    params.Clear();
    // The slider is 46 rows tall, the height of the taller decrease picture.
    params.Set(100, 100, 200, 46, kSliderId, 0);
    slider->Create(&params);
    slider->SetProperty(IXP_FRAME, 10);
    ASSERT_TRUE(frame->PushLayer(slider, nullptr, IXLAYER_SCREEN));
    Settle();
    // Setting IXP_FRAME only shows a value; no action is queued for it.
    EXPECT_EQ(0, Queued()) << "showing a value queues nothing";

    // x 270 lies 170 into the slider, inside the increase button at 160 .. 200.
    Down(100 + 170, 110);
    Settle();
    EXPECT_EQ(10, slider->GetValue()) << "nothing on the press";
    Up(100 + 170, 110);
    Settle();
    EXPECT_EQ(11, slider->GetValue());
    // The bottom rows of the taller decrease button take the touch too.
    Down(100 + 20, 100 + 44);
    Up(100 + 20, 100 + 44);
    Settle();
    EXPECT_EQ(10, slider->GetValue());
    EXPECT_EQ(10, slider->display->frame);
    // One action for the step up and one for the step down.
    EXPECT_EQ(2, Queued());
}

} // namespace

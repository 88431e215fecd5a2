// Touches and keys from the board console in the running shell: the
// buttons a person reaches by touch still answer after the hard keys that
// open popups or pages, and the source chooser takes the unit to the
// source's screen.
#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/settings/DisplaySettingSheet.h"
#include "Source/shell/ModePopup.h"
#include "Source/ui/EngineeringAccess.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConsoleTouch : public BoardShellFixture {
protected:
    ConsoleTouch() : BoardShellFixture("wren-console-touch") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    }
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 500) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    IxSheet* Screen(int view)
    {
        return dynamic_cast<IxSheet*>(frame->FindElement(IXFIND_ID, view, nullptr, frame, frame));
    }
    // What the 3D menu queues when one of its buttons is chosen.
    void MenuButton(int view)
    {
        PushGlobalAction(view, AEV_DEFAULT, 0);
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Run(500);
    }
    // The id of what a touch at (x, y) lands on.
    int TargetId(int x, int y)
    {
        IxElement* target = frame->FindTarget(0, POINT{x, y});
        return target ? target->GetId() : 0;
    }
    // A touch anywhere on a button lands on it: near its corners (4 px in)
    // and at its centre.
    void ExpectWholeButton(int id, const RECT& box)
    {
        for (const POINT& p :
             {POINT{box.left + 4, box.top + 4}, POINT{box.right - 4, box.top + 4}, POINT{box.left + 4, box.bottom - 4},
              POINT{box.right - 4, box.bottom - 4}, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}})
            EXPECT_EQ(TargetId(p.x, p.y), id) << id << " at " << p.x << ", " << p.y;
    }
    // Whether a touch at (x, y) lands on a button (or inside one).
    bool OnAButton(int x, int y)
    {
        for (IxElement* e = frame->FindTarget(0, POINT{x, y}); e && e != frame; e = e->GetParent())
            if (dynamic_cast<IxStateButton*>(e) || dynamic_cast<IxButtonView*>(e) || dynamic_cast<IxPressWrapper*>(e))
                return true;
        return false;
    }
    int Tuned()
    {
        IxModelCenter* center = IxModelCenter::GetInstance();
        auto* radio = center ? dynamic_cast<RadioModel*>(center->Models().FindModel(MODELID_FM)) : nullptr;
        return radio ? radio->GetFrequency() : -1;
    }
};

TEST_F(ConsoleTouch, TheScreenTakesTouchesAgainOnceTheAvKeyIsLetGo)
{
    // Without the navigation card the key shows the card message, which
    // goes by itself; the key itself is held only while it is down.
    ASSERT_EQ(core->GetShownView(), FID_FM);
    Console({"key", "av-navi"}, 4000);
    EXPECT_FALSE(IsLayerShown(FID_SDSLOTPOPUP));
    EXPECT_EQ(frame->GetHeldKey(), 0);
    Tap(731, 38); // the radio's mode button
    Run(3000);
    EXPECT_EQ(core->GetShownView(), FID_GATE);
}

TEST_F(ConsoleTouch, TheRadiosButtonsTakeATouchAnywhereOnThem)
{
    ASSERT_EQ(core->GetShownView(), FID_FM);
    ExpectWholeButton(BCC_PIP, RECT{661, 75, 800, 141});
    ExpectWholeButton(FID_AM, RECT{661, 141, 800, 209});
    ExpectWholeButton(MSC_SHOWPAGEC, RECT{661, 209, 800, 277});
    ExpectWholeButton(BTN_RADIO_SCAN, RECT{661, 277, 800, 345});
    // The channel list button, touched off its centre, shows the channels.
    Tap(690, 225);
    ASSERT_NE(Screen(FID_FM), nullptr);
    EXPECT_EQ(Screen(FID_FM)->GetActivePageId(), BCP_CHANNELS);
}

// The radio's control page registers the engineering screen's access
// gesture: a touch that matches its next place is the gesture's and reaches
// no button. Its places hold no button, so that a preset, then the title's
// mode button, each take the first touch.
TEST_F(ConsoleTouch, TheAccessGesturesPlacesHoldNoButtonOfTheRadio)
{
    ASSERT_EQ(core->GetShownView(), FID_FM);
    for (const IxAccessRect* r = g_EngineeringAccessGesture; r->left != kIxAccessEnd; ++r)
        for (const POINT& p : {POINT{r->left, r->top}, POINT{r->right, r->top}, POINT{r->left, r->bottom},
                               POINT{r->right, r->bottom}, POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2}})
            EXPECT_FALSE(OnAButton(p.x, p.y)) << p.x << ", " << p.y;

    const struct {
        const char* what;
        POINT first;   // a touch of the radio screen
        int frequency; // where the radio is then (-1: where it was)
    } cases[] = {
        {"between the preset rows", {100, 410}, -1},
        {"the fifth preset", {87, 444}, 9810},
        {"the first preset", {87, 390}, 8750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(core->GetShownView(), FID_FM);
        const int before = Tuned();
        Tap(c.first.x, c.first.y);
        EXPECT_EQ(Tuned(), c.frequency < 0 ? before : c.frequency);
        Tap(731, 38, 3000); // the title's mode button: the 3D menu at once
        EXPECT_EQ(core->GetShownView(), FID_GATE);
        Console({"key", "sw-mode"}, 1000); // back to the radio through the source chooser
        Tap(130, 172, 1500);
    }
}

TEST_F(ConsoleTouch, TheDisplaySettingsPagesOpenOnATouchAnywhereOnTheirButtons)
{
    MenuButton(FID_SET_DISPLAY);
    ASSERT_EQ(core->GetShownView(), FID_SET_DISPLAY);
    ExpectWholeButton(CDisplaySettingSheet::ID_TO_COLOUR, RECT{232, 156, 400, 387});
    ExpectWholeButton(CDisplaySettingSheet::ID_TO_SAVER, RECT{400, 156, 568, 387});
    Tap(260, 360); // 화질: the radio plays, so its brightness page
    auto* sheet
        = dynamic_cast<CDisplaySettingSheet*>(frame->FindElement(IXFIND_ID, FID_SET_DISPLAY, nullptr, frame, frame));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActivePageId(), CDisplaySettingSheet::PAGE_BRIGHTNESS);
}

TEST_F(ConsoleTouch, TheSourceChoosersButtonsTakeATouchAnywhereOnThem)
{
    Console({"key", "sw-mode"});
    ASSERT_TRUE(IsLayerShown(FID_MODEPOPUP));
    for (const ModeButton& button : CModePopup::kButtons)
        ExpectWholeButton(
            button.id,
            RECT{button.x, button.y, button.x + CModePopup::kButtonWidth, button.y + CModePopup::kButtonHeight});
    Tap(75, 360); // AM, near its lower left corner
    Run(1000);
    EXPECT_EQ(core->GetShownView(), FID_AM);
}

TEST_F(ConsoleTouch, TheSourceThatPlaysChosenOverASettingsScreenShowsItsScreen)
{
    MenuButton(FID_SET_DISPLAY);
    ASSERT_EQ(core->GetShownView(), FID_SET_DISPLAY);
    Console({"key", "sw-mode"});
    ASSERT_TRUE(IsLayerShown(FID_MODEPOPUP));
    Tap(130, 172); // FM, the radio that plays
    Run(1000);
    EXPECT_FALSE(IsLayerShown(FID_MODEPOPUP));
    EXPECT_EQ(core->GetShownView(), FID_FM);
}

} // namespace

// The settings screens as the shell makes them at start: each builds its
// pages and controls when it is shown, not when it is made, so that the
// unit's start reads none of their pictures.
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/FrameView.h"
#include "Source/base/ShellIds.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using SettingsScreensTest = settingstest::SettingsFixture;

// What a screen holds: its children and, for a sheet, its pages.
int Content(IxElement* screen)
{
    auto* view = dynamic_cast<IxView*>(screen);
    if (!view)
        return -1;
    auto* sheet = dynamic_cast<IxFrameView*>(view);
    return view->Children().Count() + (sheet ? sheet->Pages().Count() : 0);
}

constexpr int kScreens[] = {FID_SET_AUDIO, FID_SET_DISPLAY, FID_SET_SYSTEM, FID_SET_BUTTONLIGHT, FID_ENGINEERING};

TEST_F(SettingsScreensTest, EachIsBuiltWhenShownNotWhenMade)
{
    for (const int view : kScreens) {
        SCOPED_TRACE(view);
        IxElement* screen = Make(view);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Content(screen), 0);
        Show(screen);
        EXPECT_GT(Content(screen), 0);
        Hide(view);
    }
}

// The shell keeps its screens for good: one hidden drops what it built and
// builds it once again at its next show.
TEST_F(SettingsScreensTest, AScreenShownAgainIsBuiltOnce)
{
    for (const int view : kScreens) {
        SCOPED_TRACE(view);
        IxElement* screen = Make(view);
        ASSERT_NE(screen, nullptr);
        screen->SetState(IXSS_BUILD, 0);
        const int built = Content(screen);
        EXPECT_GT(built, 0);
        screen->SetState(IXSS_DETACH, 0);
        EXPECT_EQ(Content(screen), 0);
        screen->SetState(IXSS_BUILD, 0);
        EXPECT_EQ(Content(screen), built);
        screen->SetState(IXSS_DETACH, 0);
        delete screen;
    }
}

} // namespace

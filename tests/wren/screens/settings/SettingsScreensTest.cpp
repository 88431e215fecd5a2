// The settings screens as the shell makes them at start: each builds its
// pages and controls when it is shown, not when it is made, so that the
// unit's start reads none of their pictures.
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

TEST_F(SettingsScreensTest, EachIsBuiltWhenShownNotWhenMade)
{
    for (const int view : {FID_SET_AUDIO, FID_SET_DISPLAY, FID_SET_SYSTEM, FID_SET_BUTTONLIGHT, FID_ENGINEERING}) {
        SCOPED_TRACE(view);
        IxElement* screen = Make(view);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Content(screen), 0);
        Show(screen);
        EXPECT_GT(Content(screen), 0);
        Hide(view);
    }
}

} // namespace

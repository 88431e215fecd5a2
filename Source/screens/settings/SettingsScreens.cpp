#include "Source/screens/settings/SettingsScreens.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/settings/SystemSettingSheet.h"

namespace {

// The settings pages. The rear-view screen is no page: the view center
// makes it as the camera's top layer.
constexpr CScreenEntry kSettingsScreens[] = {
    {FID_SET_SYSTEM, CSystemSettingSheet::NewScreen, 0, ScreenHistory::Kept},
};

} // namespace

CScreenTable SettingsScreens()
{
    return kSettingsScreens;
}

#include "Source/screens/settings/SettingsScreens.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/settings/AudioSettingSheet.h"
#include "Source/screens/settings/ButtonLightSheet.h"
#include "Source/screens/settings/DisplaySettingSheet.h"
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/screens/settings/ScreenSaverViews.h"
#include "Source/screens/settings/SystemSettingSheet.h"

namespace {

// The settings pages. The rear-view screen is no page: the view center
// makes it as the camera's top layer.
constexpr CScreenEntry kSettingsScreens[] = {
    {FID_SET_AUDIO, NewCreatedScreen<CAudioSettingSheet>, 0, ScreenHistory::Kept},
    {FID_SET_BUTTONLIGHT, NewCreatedScreen<CButtonLightSheet>, 0, ScreenHistory::Kept},
    {FID_SET_DISPLAY, NewCreatedScreen<CDisplaySettingSheet>, 0, ScreenHistory::Kept},
    {FID_SPECTRUMSAVER, NewCreatedScreen<CSpectrumSaverView>, 0, ScreenHistory::Kept},
    {FID_PICTURESAVER, NewCreatedScreen<CScreenSaverView>, 0, ScreenHistory::Kept},
    {FID_SET_SYSTEM, CSystemSettingSheet::NewScreen, 0, ScreenHistory::Kept},
    {FID_ENGINEERING, NewCreatedScreen<EngineeringMode>, 0, ScreenHistory::Kept},
};

} // namespace

CScreenTable SettingsScreens()
{
    return kSettingsScreens;
}

/*
 * Lists the settings screens for the shell's screen table: each entry pairs a screen id with a
 * factory that creates its sheet or view, FID_NONE in the third field and kept history, and the
 * last four entries come from LayerClosedByCamera for the tilt screen and three popups.
 * SettingsScreens hands the whole array out as one table.
 */
#include "Source/screens/settings/SettingsScreens.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/settings/AudioSettingSheet.h"
#include "Source/screens/settings/ButtonLightSheet.h"
#include "Source/screens/settings/DVDSettingSheet.h"
#include "Source/screens/settings/DisplaySettingSheet.h"
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/screens/settings/ScreenSaverViews.h"
#include "Source/screens/settings/SystemSettingSheet.h"
#include "Source/screens/settings/UpdateStart.h"

namespace {

// The settings pages. The rear-view screen is no page: the view center
// makes it as the camera's top layer.
constexpr CScreenEntry kSettingsScreens[] = {
    {FID_SET_AUDIO, NewCreatedScreen<CAudioSettingSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_SET_BUTTONLIGHT, NewCreatedScreen<CButtonLightSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_SET_DISPLAY, NewCreatedScreen<CDisplaySettingSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_SET_DVD, NewCreatedScreen<CDVDSettingSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_SPECTRUMSAVER, NewCreatedScreen<CSpectrumSaverView>, FID_NONE, ScreenHistory::Kept},
    {FID_PICTURESAVER, NewCreatedScreen<CScreenSaverView>, FID_NONE, ScreenHistory::Kept},
    {FID_SET_SYSTEM, NewCreatedScreen<CSystemSettingSheet>, FID_NONE, ScreenHistory::Kept},
    {FID_ENGINEERING, NewCreatedScreen<EngineeringMode>, FID_NONE, ScreenHistory::Kept},
    // Layers the settings screens make, closed while the rear camera shows.
    LayerClosedByCamera(FID_TILTSCREEN),
    LayerClosedByCamera(SYS_POPUP_RESETASK),
    LayerClosedByCamera(SYS_POPUP_UPGRADEASK),
    LayerClosedByCamera(CRemoteLearnView::ID_POPUP),
};

} // namespace

// Returns the array converted to CScreenTable; the array is a constant with static storage, so it
// outlives every caller.
CScreenTable SettingsScreens()
{
    return kSettingsScreens;
}

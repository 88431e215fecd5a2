#include "Source/screens/settings/SettingsScreens.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/settings/EngineeringMode.h"

// The settings pages join this table as they are built. The rear-view
// screen is no page: the view center makes it as the camera's top layer.
CScreenTable SettingsScreens()
{
    static const CScreenEntry kScreens[] = {
        {FID_ENGINEERING, &NewCreatedScreen<EngineeringMode>, 0, ScreenHistory::Kept},
    };
    return kScreens;
}

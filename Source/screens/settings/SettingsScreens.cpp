#include "Source/screens/settings/SettingsScreens.h"

// The settings pages join this table as they are built. The rear-view
// screen is no page: the view center makes it as the camera's top layer.
CScreenTable SettingsScreens()
{
    return {};
}

// The system settings screen (view 10045): seven pages in one frame view,
// built each time the screen is shown and dropped when it goes, so it
// always opens on its menu. The menu leads to the camera and amplifier
// options, the 3D menu's background, the information page (versions,
// factory reset, software update), the clock with its calendar and the
// steering-wheel keys, and switches the navigation program's start at
// power-on. Changes are kept in the setting record, written when the
// screen goes; the amplifier type also goes to the micom at once.
//
// User-interface thread only.
#pragma once

#include "Source/screens/settings/SettingSheet.h"
#include "platform/base/Types.h"

class IxElement;
class IxView;
struct IxElementParams;

// Its seven pages are built each time the screen is shown.
class CSystemSettingSheet : public CSettingSheet {
public:
    static constexpr int kRemoteTypeUser = 7; // the learned key type

    CSystemSettingSheet();

    int ActionIsInvoked(int code, int kind, LPARAM value) override;

private:
    IxView* NewPage(int id) override;
    void ShowPage(int id);
    void ToggleNaviRun();
    void SwitchCamera(int id);
    void ChooseAmplifier(BOOL internal);
};

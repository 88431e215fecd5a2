// The ranges within the unit's code families, each named once: which view
// ids are navigation, menu, source, settings, radio, DVD or Bluetooth views
// or view groups, which actions are the keys' and the mode popup's, which
// model ids are the tuners' or the broadcast models', which device numbers
// form one family, and which play modes a device bridge carries.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"

// Views.
constexpr bool IsNaviView(int view)
{
    return view >= FID_NAVI_FIRST && view <= FID_NAVI_LAST;
}
// The 3D menu and its views.
constexpr bool IsMenuGroupView(int view)
{
    return view >= FID_MENU_FIRST && view <= FID_MENU_LAST;
}
// Every id above FID_SOURCE_BASE.
constexpr bool IsSourceView(int view)
{
    return view > FID_SOURCE_BASE;
}
// The settings screens and the screen savers.
constexpr bool IsSettingsView(int view)
{
    return view >= FID_SET_FIRST && view <= FID_SET_LAST;
}
// The ids of the view groups themselves (radio ... Bluetooth).
constexpr bool IsViewGroup(int view)
{
    return view >= FID_GROUP_RADIO && view <= FID_GROUP_BLUETOOTH;
}
constexpr bool IsRadioView(int view)
{
    return view >= FID_RADIO_FIRST && view <= FID_RADIO_LAST;
}
constexpr bool IsFmView(int view)
{
    return view >= FID_FM && view <= FID_FM_LAST;
}
constexpr bool IsDvdView(int view)
{
    return view >= FID_DVD_FIRST && view <= FID_DVD_LAST;
}
constexpr bool IsBluetoothView(int view)
{
    return view >= FID_BLUETOOTH_FIRST && view <= FID_BLUETOOTH_LAST;
}

// Actions.
// The remote's and the hard keys' actions (a full-screen layer redraws the
// whole frame on each of them while it is up).
constexpr bool IsKeyAction(int code)
{
    return code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST;
}
constexpr bool IsModeButton(int code)
{
    return code >= BTN_MODE_FIRST && code <= BTN_MODE_LAST;
}

// Models.
constexpr bool IsTunerModel(int modelId)
{
    return modelId >= MODELID_FM && modelId <= MODELID_TUNERLAST;
}
constexpr bool IsBroadcastModel(int modelId)
{
    return modelId >= MODELID_BROADCASTFIRST && modelId <= MODELID_BROADCASTLAST;
}

// Device numbers: a family is its first number (a multiple of ten) and the
// nine after it.
inline constexpr int kDeviceFamilySize = 10;
constexpr bool IsInDeviceFamily(int device, int family)
{
    return device >= family && device < family + kDeviceFamilySize;
}
constexpr int DeviceFamilyOf(int device)
{
    return device / kDeviceFamilySize * kDeviceFamilySize;
}

// The play modes a device bridge carries (both groups).
constexpr bool IsAuxPlayMode(int mode)
{
    return mode >= AUXM_A_FIRST && mode <= AUXM_B_OFF;
}

// The ranges within the unit's code families, each named once: which view
// ids are navigation, menu, source, settings, radio, DVD or Bluetooth views
// or view groups, which actions are the keys' and the mode popup's, which
// model ids are the tuners' or the broadcast models', which device numbers
// form one family, and which play modes a device bridge carries. Beside
// them the conversions where a code comes back from the kernel as a plain
// number (an action's id or value, a timer id): the one place a number
// becomes a typed code.
#pragma once

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"

#include <cstdint>
#include <optional>

// ---- Conversions at the kernel's boundary ----

// A view id is a positive number below 0x8000 (the view history keeps 15
// bits of each entry); AsViewId gives FID_NONE for any other number.
inline constexpr int kViewIdLimit = 0x8000;
constexpr bool IsViewIdValue(int value)
{
    return value > 0 && value < kViewIdLimit;
}
constexpr ViewId AsViewId(int value)
{
    return IsViewIdValue(value) ? static_cast<ViewId>(value) : FID_NONE;
}

// A model id is one of the model center's numbers (MODELID_CENTER ...
// MODELID_SETTING); AsModelId gives MODELID_NONE for any other number.
constexpr bool IsModelIdValue(int value)
{
    return value >= MODELID_CENTER && value <= MODELID_SETTING;
}
constexpr ModelId AsModelId(int value)
{
    return IsModelIdValue(value) ? static_cast<ModelId>(value) : MODELID_NONE;
}

// A kernel timer id that is one of the kernel object's timers.
constexpr std::optional<KernelTimer> AsKernelTimer(std::uintptr_t id)
{
    if (id > static_cast<std::uintptr_t>(INT32_MAX))
        return std::nullopt;
    switch (static_cast<KernelTimer>(id)) {
    case TM_SCREENSAVER:
    case TM_FACTORYRESET:
    case TM_TILTSETTLE:
    case TM_DVDEXTRELOAD:
    case TM_NAVICLOSE:
    case TM_WAITNAVICLOSE:
    case TM_ALIVECHECK:
    case TM_WAIT_VCCLOSE:
    case TM_ACCCHECK:
        return static_cast<KernelTimer>(id);
    }
    return std::nullopt;
}

// Views.
constexpr bool IsNaviView(ViewId view)
{
    return view >= FID_NAVI_FIRST && view <= FID_NAVI_LAST;
}
// The 3D menu and its views.
constexpr bool IsMenuGroupView(ViewId view)
{
    return view >= FID_MENU_FIRST && view <= FID_MENU_LAST;
}
// Every id above FID_SOURCE_BASE.
constexpr bool IsSourceView(ViewId view)
{
    return view > FID_SOURCE_BASE;
}
// The settings screens and the screen savers.
constexpr bool IsSettingsView(ViewId view)
{
    return view >= FID_SET_FIRST && view <= FID_SET_LAST;
}
// The ids of the view groups themselves (radio ... Bluetooth).
constexpr bool IsViewGroup(ViewId view)
{
    return view >= FID_GROUP_RADIO && view <= FID_GROUP_BLUETOOTH;
}
constexpr bool IsRadioView(ViewId view)
{
    return view >= FID_RADIO_FIRST && view <= FID_RADIO_LAST;
}
constexpr bool IsFmView(ViewId view)
{
    return view >= FID_FM && view <= FID_FM_LAST;
}
constexpr bool IsDvdView(ViewId view)
{
    return view >= FID_DVD_FIRST && view <= FID_DVD_LAST;
}
constexpr bool IsBluetoothView(ViewId view)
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
constexpr bool IsInDeviceFamily(int device, DeviceNo family)
{
    return device >= family && device < family + kDeviceFamilySize;
}
constexpr DeviceNo DeviceFamilyOf(int device)
{
    return static_cast<DeviceNo>(device / kDeviceFamilySize * kDeviceFamilySize);
}

// The play modes a device bridge carries (both groups).
constexpr bool IsAuxPlayMode(int mode)
{
    return mode >= AUXM_A_FIRST && mode <= AUXM_B_OFF;
}

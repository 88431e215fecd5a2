// The range predicates of the code families: each answers true on both ends
// of its range and false just outside them.
#include "Source/base/CodeRanges.h"

#include <gtest/gtest.h>

namespace {

struct RangeCase {
    const char* name;
    bool (*inRange)(int);
    int first;
    int last;
};

const RangeCase kRanges[] = {
    {"navigation views", IsNaviView, FID_NAVI_FIRST, FID_NAVI_LAST},
    {"menu views", IsMenuGroupView, FID_MENU_FIRST, FID_MENU_LAST},
    {"settings views", IsSettingsView, FID_SET_FIRST, FID_SET_LAST},
    {"view groups", IsViewGroup, FID_GROUP_RADIO, FID_GROUP_BLUETOOTH},
    {"radio views", IsRadioView, FID_RADIO_FIRST, FID_RADIO_LAST},
    {"FM views", IsFmView, FID_FM, FID_FM_LAST},
    {"DVD views", IsDvdView, FID_DVD_FIRST, FID_DVD_LAST},
    {"Bluetooth views", IsBluetoothView, FID_BLUETOOTH_FIRST, FID_BLUETOOTH_LAST},
    {"key actions", IsKeyAction, KEY_ACTION_FIRST, KEY_ACTION_LAST},
    {"mode buttons", IsModeButton, BTN_MODE_FIRST, BTN_MODE_LAST},
    {"tuner models", IsTunerModel, MODELID_FM, MODELID_TUNERLAST},
    {"broadcast models", IsBroadcastModel, MODELID_BROADCASTFIRST, MODELID_BROADCASTLAST},
    {"play modes", IsAuxPlayMode, AUXM_A_FIRST, AUXM_B_OFF},
};

TEST(CodeRanges, EachRangeHoldsItsEndsAndNothingBeside)
{
    for (const RangeCase& range : kRanges) {
        EXPECT_TRUE(range.inRange(range.first)) << range.name;
        EXPECT_TRUE(range.inRange(range.last)) << range.name;
        EXPECT_FALSE(range.inRange(range.first - 1)) << range.name;
        EXPECT_FALSE(range.inRange(range.last + 1)) << range.name;
    }
}

TEST(CodeRanges, SourceViewsAreTheIdsAboveTheSourceBase)
{
    EXPECT_FALSE(IsSourceView(FID_SOURCE_BASE));
    EXPECT_TRUE(IsSourceView(FID_FILES));
    EXPECT_TRUE(IsSourceView(FID_REARCAMERA));
    EXPECT_FALSE(IsSourceView(FID_GROUP_BLUETOOTH));
}

TEST(CodeRanges, ADeviceFamilyIsItsFirstNumberAndTheNineAfterIt)
{
    EXPECT_TRUE(IsInDeviceFamily(DEVNO_IPOD, DEVNO_IPOD));
    EXPECT_TRUE(IsInDeviceFamily(DEVNO_IPOD + kDeviceFamilySize - 1, DEVNO_IPOD));
    EXPECT_FALSE(IsInDeviceFamily(DEVNO_IPOD + kDeviceFamilySize, DEVNO_IPOD));
    EXPECT_FALSE(IsInDeviceFamily(DEVNO_IPOD - 1, DEVNO_IPOD));
    EXPECT_EQ(DeviceFamilyOf(DEVNO_SD1), DEVNO_SD0);
    EXPECT_EQ(DeviceFamilyOf(DEVNO_CAMERA71), DEVNO_REARCAMERA);
    EXPECT_EQ(DeviceFamilyOf(DEVNO_BLUETOOTH), DEVNO_BLUETOOTH);
}

} // namespace

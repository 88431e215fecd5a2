// The range predicates of the code families: each answers true on both ends
// of its range and false just outside them; and the conversions of plain
// numbers from the kernel into typed codes.
#include "Source/base/CodeRanges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// One row of a range table: a name that labels any failing check, the predicate under test, and
// the inclusive ends of its range, kept as int so first - 1 and last + 1 can be formed without
// leaving the type.
template <class Code> struct RangeCase {
    const char* name;
    bool (*inRange)(Code);
    int first;
    int last;
};

// Each end and each neighbour goes through AsViewId before the predicate, so a neighbour outside
// the valid ids arrives as FID_NONE and must still be refused.
const RangeCase<ViewId> kViewRanges[] = {
    {"navigation views", IsNaviView, FID_NAVI_FIRST, FID_NAVI_LAST},
    {"menu views", IsMenuGroupView, FID_MENU_FIRST, FID_MENU_LAST},
    {"settings views", IsSettingsView, FID_SET_FIRST, FID_SET_LAST},
    {"view groups", IsViewGroup, FID_GROUP_RADIO, FID_GROUP_BLUETOOTH},
    {"radio views", IsRadioView, FID_RADIO_FIRST, FID_RADIO_LAST},
    {"FM views", IsFmView, FID_FM, FID_FM_LAST},
    {"DVD views", IsDvdView, FID_DVD_FIRST, FID_DVD_LAST},
    {"Bluetooth views", IsBluetoothView, FID_BLUETOOTH_FIRST, FID_BLUETOOTH_LAST},
};

// Predicates that take a plain int, checked with no conversion.
const RangeCase<int> kRanges[] = {
    {"key actions", IsKeyAction, KEY_ACTION_FIRST, KEY_ACTION_LAST},
    {"mode buttons", IsModeButton, BTN_MODE_FIRST, BTN_MODE_LAST},
    {"tuner models", IsTunerModel, MODELID_FM, MODELID_TUNERLAST},
    {"broadcast models", IsBroadcastModel, MODELID_BROADCASTFIRST, MODELID_BROADCASTLAST},
    {"play modes", IsAuxPlayMode, AUXM_A_FIRST, AUXM_B_OFF},
};

TEST(CodeRanges, EachRangeHoldsItsEndsAndNothingBeside)
{
    for (const RangeCase<ViewId>& range : kViewRanges) {
        EXPECT_TRUE(range.inRange(AsViewId(range.first))) << range.name;
        EXPECT_TRUE(range.inRange(AsViewId(range.last))) << range.name;
        // first - 1 and last + 1 are the nearest values outside; a predicate that compared with <
        // instead of <= at either end, or the reverse, fails here.
        EXPECT_FALSE(range.inRange(AsViewId(range.first - 1))) << range.name;
        EXPECT_FALSE(range.inRange(AsViewId(range.last + 1))) << range.name;
    }
    for (const RangeCase<int>& range : kRanges) {
        EXPECT_TRUE(range.inRange(range.first)) << range.name;
        EXPECT_TRUE(range.inRange(range.last)) << range.name;
        EXPECT_FALSE(range.inRange(range.first - 1)) << range.name;
        EXPECT_FALSE(range.inRange(range.last + 1)) << range.name;
    }
}

// A number from the kernel becomes a view or model id only when it can be
// one, and a kernel timer only when it is one of the kernel object's.
TEST(CodeRanges, PlainNumbersBecomeTypedCodesOnlyInRange)
{
    // Each row pairs a kernel number with the view id AsViewId should give: FID_FM + 1 and
    // kViewIdLimit - 1 come back unchanged, while 0, a negative, kViewIdLimit itself and the
    // largest int all give FID_NONE.
    const struct {
        int value;
        ViewId view;
    } views[] = {{FID_FM + 1, static_cast<ViewId>(FID_FM + 1)},
                 {kViewIdLimit - 1, static_cast<ViewId>(kViewIdLimit - 1)},
                 {0, FID_NONE},
                 {-FID_FM, FID_NONE},
                 {kViewIdLimit, FID_NONE},
                 {0x7FFFFFFF, FID_NONE}};
    for (const auto& c : views)
        EXPECT_EQ(AsViewId(c.value), c.view) << c.value;

    // AsModelId keeps MODELID_CENTER through MODELID_SETTING inclusive and turns the value just
    // outside either end into MODELID_NONE.
    EXPECT_EQ(AsModelId(MODELID_CENTER), MODELID_CENTER);
    EXPECT_EQ(AsModelId(MODELID_SETTING), MODELID_SETTING);
    EXPECT_EQ(AsModelId(MODELID_CENTER - 1), MODELID_NONE);
    EXPECT_EQ(AsModelId(MODELID_SETTING + 1), MODELID_NONE);

    // ToTimerId turns a kernel timer into a timer id and AsKernelTimer turns it back; TM_ACCCHECK
    // and TM_SCREENSAVER survive the round trip, while TM_POPUPTIMEOUT and the id just past
    // TM_ACCCHECK give std::nullopt.
    EXPECT_EQ(AsKernelTimer(ToTimerId(TM_ACCCHECK)), TM_ACCCHECK);
    EXPECT_EQ(AsKernelTimer(ToTimerId(TM_SCREENSAVER)), TM_SCREENSAVER);
    EXPECT_EQ(AsKernelTimer(ToTimerId(TM_POPUPTIMEOUT)), std::nullopt);
    EXPECT_EQ(AsKernelTimer(ToTimerId(TM_ACCCHECK) + 1), std::nullopt);
    // This id lies 2^31 above that of TM_ACCCHECK; it must be refused, not taken for TM_ACCCHECK
    // once its high bits are dropped.
    EXPECT_EQ(AsKernelTimer(static_cast<std::uintptr_t>(INT32_MAX) + 1 + ToTimerId(TM_ACCCHECK)), std::nullopt);
}

TEST(CodeRanges, SourceViewsAreTheIdsAboveTheSourceBase)
{
    // The base itself is not a source view; FID_FILES and FID_REARCAMERA above it are, and
    // FID_GROUP_BLUETOOTH is not.
    EXPECT_FALSE(IsSourceView(FID_SOURCE_BASE));
    EXPECT_TRUE(IsSourceView(FID_FILES));
    EXPECT_TRUE(IsSourceView(FID_REARCAMERA));
    EXPECT_FALSE(IsSourceView(FID_GROUP_BLUETOOTH));
}

TEST(CodeRanges, ADeviceFamilyIsItsFirstNumberAndTheNineAfterIt)
{
    // A family covers kDeviceFamilySize numbers starting at its first, DEVNO_IPOD through
    // DEVNO_IPOD + kDeviceFamilySize - 1, with the neighbour on each side outside.
    EXPECT_TRUE(IsInDeviceFamily(DEVNO_IPOD, DEVNO_IPOD));
    EXPECT_TRUE(IsInDeviceFamily(DEVNO_IPOD + kDeviceFamilySize - 1, DEVNO_IPOD));
    EXPECT_FALSE(IsInDeviceFamily(DEVNO_IPOD + kDeviceFamilySize, DEVNO_IPOD));
    EXPECT_FALSE(IsInDeviceFamily(DEVNO_IPOD - 1, DEVNO_IPOD));
    // DeviceFamilyOf gives the first number of the device's family; a family's first number maps
    // to itself, as DEVNO_BLUETOOTH shows.
    EXPECT_EQ(DeviceFamilyOf(DEVNO_SD1), DEVNO_SD0);
    EXPECT_EQ(DeviceFamilyOf(DEVNO_CAMERA71), DEVNO_REARCAMERA);
    EXPECT_EQ(DeviceFamilyOf(DEVNO_BLUETOOTH), DEVNO_BLUETOOTH);
}

} // namespace

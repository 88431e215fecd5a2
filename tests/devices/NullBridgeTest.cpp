// The photo model's null player and the device bridge's default bodies.
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/media/Player.h"

#include <gtest/gtest.h>

using namespace devices;

// A null bridge built without a target has id -1. It opens any name with 0 and keeps the name. It
// has length and position -1, refuses capture with kPlayerNotAvailable and answers the hook with
// 1.
TEST(NullBridgeTest, ItHasNoLengthOrPositionAndCannotCapture)
{
    XxNullBridge player(nullptr);
    EXPECT_EQ(player.Id(), -1);
    EXPECT_EQ(player.Open(u"\\SDMMC\\a.jpg", 0, FALSE), 0);
    EXPECT_EQ(std::u16string(player.Name().Text()), u"\\SDMMC\\a.jpg");
    EXPECT_EQ(player.GetLength(), -1);
    EXPECT_EQ(player.GetPosition(), -1);
    EXPECT_EQ(player.Capture(u"x.jpg"), kPlayerNotAvailable);
    EXPECT_EQ(player.AskHook(0, 0), 1);
}

// The new target starts with one reference. The bridge adds one while it lives and gives it back
// when destroyed. The test's own Release drops the last one.
TEST(NullBridgeTest, ItHoldsAReferenceOnItsTarget)
{
    auto* target = new IxNotifyTarget(80);
    {
        XxNullBridge player(target);
        EXPECT_EQ(target->GetRefCount(), 2);
    }
    EXPECT_EQ(target->GetRefCount(), 1);
    target->Release();
}

namespace {
// Only the constructors are inherited, so every call below reaches IxDeviceBridge's default
// bodies.
class PlainBridge : public IxDeviceBridge {
public:
    using IxDeviceBridge::IxDeviceBridge;
};
} // namespace

TEST(DeviceBridgeTest, DefaultBodiesAnswerAsTheFamilyExpects)
{
    IxFinalThread<PlainBridge> bridge(nullptr);
    EXPECT_EQ(bridge.Connect(0, 0), 0);
    EXPECT_EQ(bridge.GetRoot(), nullptr);
    EXPECT_EQ(bridge.Seek(10), 1);
    EXPECT_EQ(bridge.GetElapsedTime(), -1);
    EXPECT_EQ(bridge.Pause(), 1);
    EXPECT_EQ(bridge.Stop(), 1);
    EXPECT_EQ(bridge.SetCurrentNode(nullptr), 0);
    XxTargetInfo info;
    // The Times query answers 0 and still fills elapsed, with -1.
    EXPECT_EQ(bridge.GetTargetInfo(static_cast<int>(TargetInfoCode::Times), &info), 0);
    EXPECT_EQ(info.elapsed, -1);
    EXPECT_EQ(bridge.LastError(), 0u);
}

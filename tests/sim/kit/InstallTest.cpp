// Installing board parts: an installation goes with the last copy of its
// pointer, and an older one going never removes a newer one.
#include "sim/car/Display.h"
#include "sim/car/GpsReceiver.h"
#include "sim/micom/Micom.h"

#include "platform/gfx/Gdi.h"
#include "platform/io/Device.h"
#include "platform/io/Io.h"

#include <gtest/gtest.h>

namespace {

bool SerialPortOpens(LPCWSTR port)
{
    HANDLE handle = CreateFileW(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

TEST(Install, ThePartGoesWithTheLastCopyOfItsPointer)
{
    auto micom = sim::CMicom::Install();
    auto copy = micom;
    micom.reset();
    EXPECT_EQ(platform::FindDevice(u"NEC1:").get(), copy.get());
    copy.reset();
    EXPECT_EQ(platform::FindDevice(u"NEC1:"), nullptr);

    {
        auto gps = sim::CGpsReceiver::Install();
        EXPECT_TRUE(SerialPortOpens(u"COM4:"));
    }
    EXPECT_FALSE(SerialPortOpens(u"COM4:"));

    HDC dc = GetDC(nullptr);
    const int day = 1;
    const auto escape = [&] {
        return ExtEscape(dc, static_cast<int>(DisplayEscape::DayMode), sizeof(day), reinterpret_cast<const char*>(&day),
                         0, nullptr);
    };
    {
        auto display = sim::CDisplay::Install();
        EXPECT_EQ(1, escape());
        EXPECT_EQ(1, display->DayMode());
    }
    EXPECT_NE(1, escape());
    ReleaseDC(nullptr, dc);
}

TEST(Install, AnOlderInstallationGoingLeavesTheNewerOne)
{
    auto older = sim::CMicom::Install();
    auto newer = sim::CMicom::Install();
    older.reset();
    EXPECT_EQ(platform::FindDevice(u"NEC1:").get(), newer.get());

    // Removed by name: the holder of the pointer then removes nothing
    // installed after it.
    sim::CMicom::Uninstall();
    EXPECT_EQ(platform::FindDevice(u"NEC1:"), nullptr);
    auto again = sim::CMicom::Install();
    newer.reset();
    EXPECT_EQ(platform::FindDevice(u"NEC1:").get(), again.get());
}

} // namespace

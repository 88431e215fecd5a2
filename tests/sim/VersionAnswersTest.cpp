// The version answers of the board's peers that the system information
// page reads: the micom's firmware bytes, the boot loader's text of the
// connection-status driver, the DVD deck's micom bytes and firmware
// characters; the micom and the DMB module take the notices of an update
// start; and outputs too small are refused.
#include "sim/car/ConnectionStatus.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DvdDeck.h"
#include "sim/micom/Micom.h"

#include "platform/base/Error.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes answered, or the last error as a single word when refused.
std::vector<BYTE> Answer(LPCWSTR driver, DWORD code, std::vector<BYTE> in, DWORD outSize, DWORD* error)
{
    HANDLE device = CreateFileW(driver, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(device, INVALID_HANDLE_VALUE) << static_cast<int>(code);
    std::vector<BYTE> out(outSize);
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                                    out.empty() ? nullptr : out.data(), outSize, &returned, nullptr);
    *error = ok ? 0 : GetLastError();
    CloseHandle(device);
    out.resize(ok ? returned : 0);
    return out;
}

TEST(VersionAnswers, EveryPeerAnswersItsVersionAndRefusesAShortOutput)
{
    auto micom = sim::CMicom::Install();
    auto connection = sim::CConnectionStatus::Install();
    auto deck = sim::CDvdDeck::Install();
    struct Case {
        LPCWSTR driver;
        DWORD code;
        DWORD outSize;
        std::vector<BYTE> expected;
    };
    std::vector<BYTE> boot;
    for (const char16_t* c = sim::CConnectionStatus::kBootVersion; *c; ++c) {
        boot.push_back(static_cast<BYTE>(*c & 0xFF));
        boot.push_back(static_cast<BYTE>(*c >> 8));
    }
    boot.resize(kConnectionVersionBytes, 0);
    const Case cases[] = {
        {u"NEC1:", static_cast<DWORD>(MicomIoctl::Version), 4, {1, 0, 8, 2}},
        {u"CST1:", static_cast<DWORD>(ConnectionIoctl::Version), kConnectionVersionBytes, boot},
        {u"DVD1:", static_cast<DWORD>(DvdIoctl::MicomVersion), 4, {2, 1, 0, 5}},
        {u"DVD1:", static_cast<DWORD>(DvdIoctl::FirmwareVersion), 6, {'D', 'V', '0', '1', '2', '3'}},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(Answer(c.driver, c.code, {}, c.outSize, &error), c.expected) << std::hex << c.code;
        EXPECT_EQ(error, 0u);
        Answer(c.driver, c.code, {}, c.outSize - 1, &error);
        EXPECT_NE(error, 0u) << std::hex << c.code;
    }
    sim::CDvdDeck::Uninstall();
    sim::CConnectionStatus::Uninstall();
    sim::CMicom::Uninstall();
}

TEST(VersionAnswers, TheUpdateNoticesAreTakenAndChangeNothing)
{
    auto micom = sim::CMicom::Install();
    auto dmb = sim::CDmbModule::Install();
    DWORD error = 0;
    Answer(u"NEC1:", static_cast<DWORD>(MicomIoctl::SendAlive), {0}, 0, &error);
    EXPECT_EQ(error, 0u);
    Answer(u"NEC1:", static_cast<DWORD>(MicomIoctl::SendAlive), {}, 0, &error);
    EXPECT_NE(error, 0u);
    Answer(u"DMB1:", static_cast<DWORD>(DmbIoctl::WrenUpgrade), {}, 0, &error);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(dmb->CurrentMode(), sim::CDmbModule::Mode::Application);
    EXPECT_EQ(micom->CallsOf(static_cast<DWORD>(MicomIoctl::SendAlive)).size(), 2u);
    sim::CDmbModule::Uninstall();
    sim::CMicom::Uninstall();
}

} // namespace

// The loaders of the micom, the DVD deck micom and the DMB module refuse
// what their real counterparts would.
#include "sim/media/DmbModule.h"
#include "sim/media/DvdDeck.h"
#include "sim/micom/Micom.h"

#include "platform/base/Error.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends one control call to the device and reports only its success; the byte count the driver
// returns is dropped, so callers needing a reason read GetLastError.
BOOL Control(HANDLE device, DWORD code, const void* in, DWORD inSize, BYTE* out = nullptr, DWORD outSize = 0)
{
    DWORD returned = 0;
    return DeviceIoControl(device, code, const_cast<void*>(in), inSize, out, outSize, &returned, nullptr);
}

// Opens a loader by its device name with share mode 0, so the handle is exclusive while the test
// holds it.
HANDLE OpenLoader(LPCWSTR name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(MicomLoader, TakesOnlySoundRecordsInOrderAndAStoppedDownloadLeavesItHalfProgrammed)
{
    auto micom = sim::CMicom::Install();
    // Installed before the open so that the NEC1: name resolves to this micom.
    HANDLE nec = OpenLoader(u"NEC1:");
    // Sends one text record through the Upgrade call and gives 0 on success or the error code on
    // failure, so each expectation can compare a single number.
    const auto line = [&](const std::string& text) {
        BYTE answer[2] = {};
        const BOOL ok = Control(nec, static_cast<DWORD>(MicomIoctl::Upgrade), text.data(),
                                static_cast<DWORD>(text.size()), answer, sizeof(answer));
        return ok ? 0 : GetLastError();
    };
    EXPECT_EQ(ERROR_NOT_READY, line("S0030000FC")) << "before the start";
    ASSERT_TRUE(Control(nec, static_cast<DWORD>(MicomIoctl::UpgradeStart), nullptr, 0));
    EXPECT_EQ(ERROR_INVALID_DATA, line("S1050010AABB85")) << "data before the header";
    EXPECT_EQ(0u, line("S0030000FC"));
    // Differs from the accepted record only in its last checksum byte.
    EXPECT_EQ(ERROR_CRC, line("S1050010AABB86"));
    // Differs only in the count byte, which then no longer matches the record's length.
    EXPECT_EQ(ERROR_INVALID_DATA, line("S1060010AABB85")) << "count";
    EXPECT_EQ(0u, line("S1050010AABB85"));
    EXPECT_EQ(ERROR_INVALID_DATA, line("S9030000FC")) << "an end this micom does not know";
    EXPECT_EQ(sim::CMicom::FirmwareState::Downloading, micom->State());
    // An end before the S7 record: the loader is left half-way.
    EXPECT_FALSE(Control(nec, static_cast<DWORD>(MicomIoctl::UpgradeEnd), nullptr, 0));
    EXPECT_EQ(sim::CMicom::FirmwareState::HalfProgrammed, micom->State());

    ASSERT_TRUE(Control(nec, static_cast<DWORD>(MicomIoctl::UpgradeStart), nullptr, 0));
    EXPECT_EQ(0u, line("S0030000FC"));
    EXPECT_EQ(0u, line("S1050010AABB85"));
    // The S7 record closes the download; after it, any further data record is refused.
    EXPECT_EQ(0u, line("S70500000000FA"));
    EXPECT_EQ(ERROR_INVALID_DATA, line("S1050010AABB85")) << "after the end record";
    EXPECT_TRUE(Control(nec, static_cast<DWORD>(MicomIoctl::UpgradeEnd), nullptr, 0));
    EXPECT_EQ(sim::CMicom::FirmwareState::Updated, micom->State());
    // The accepted record wrote the bytes at address 0x0010 onward, so its second data byte lands
    // at 0x11.
    EXPECT_EQ(0xBB, micom->Firmware().at(0x11));

    // A reset in the middle of a download.
    ASSERT_TRUE(Control(nec, static_cast<DWORD>(MicomIoctl::UpgradeStart), nullptr, 0));
    // A reset while downloading succeeds as a call but leaves the firmware half-programmed rather
    // than restoring the old state.
    EXPECT_TRUE(Control(nec, static_cast<DWORD>(MicomIoctl::Reset), nullptr, 0));
    EXPECT_EQ(sim::CMicom::FirmwareState::HalfProgrammed, micom->State());
    CloseHandle(nec);
    sim::CMicom::Uninstall();
}

TEST(DvdDeckLoader, TakesBlocksInOrderAndOnlyAWholeImage)
{
    auto deck = sim::CDvdDeck::Install();
    HANDLE dvd = OpenLoader(u"DVD1:");
    // Sends a single control byte (start or end) to the deck's upgrade control call.
    const auto control = [&](DvdMicomUpgradeControl value) {
        const BYTE byte = static_cast<BYTE>(value);
        return Control(dvd, static_cast<DWORD>(DvdIoctl::MicomUpgradeControl), &byte, 1);
    };
    // Every byte of a block is its own index, so the last byte of the taken image tells which
    // block came last; a smaller size sends only the first bytes of the record.
    const auto block = [&](int index, DWORD size = kDvdMicomBlockRecordBytes) {
        std::vector<BYTE> record(kDvdMicomBlockRecordBytes, static_cast<BYTE>(index));
        return Control(dvd, static_cast<DWORD>(DvdIoctl::MicomUpgradeData), record.data(), size);
    };
    EXPECT_FALSE(block(0)) << "before the start";
    ASSERT_TRUE(control(DvdMicomUpgradeControl::Start));
    EXPECT_FALSE(block(0, 64)) << "a short record";
    EXPECT_TRUE(block(0));
    // Repeating the block just taken is accepted, but jumping from block 0 to block 2 is not.
    EXPECT_TRUE(block(0)) << "the same block again";
    EXPECT_FALSE(block(2)) << "a block skipped";
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    // Ending with only block 0 taken fails, leaves the deck half-programmed and keeps no partial
    // image.
    EXPECT_FALSE(control(DvdMicomUpgradeControl::End));
    EXPECT_EQ(sim::CDvdDeck::FirmwareState::HalfProgrammed, deck->Download().Now());
    EXPECT_TRUE(deck->Download().Image().empty());

    // Every block in order, then numbers past the image's last block: each
    // is refused and the image taken is the 96 blocks' bytes only.
    ASSERT_TRUE(control(DvdMicomUpgradeControl::Start));
    for (int index = 0; index < static_cast<int>(kDvdMicomBlocks); ++index)
        ASSERT_TRUE(block(index)) << index;
    // The first number is one past the last valid index, so it checks the upper bound exactly.
    for (int index : {static_cast<int>(kDvdMicomBlocks), 97, 255}) {
        EXPECT_FALSE(block(index)) << index;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError()) << index;
    }
    EXPECT_TRUE(control(DvdMicomUpgradeControl::End));
    const std::vector<BYTE> image = deck->Download().Image();
    ASSERT_EQ(kDvdMicomImageBytes, image.size());
    // The last block is number 95, and each of its bytes was filled with that index.
    EXPECT_EQ(95, image.back());
    CloseHandle(dvd);
}

TEST(DmbLoader, AnswersOnlyWholeFramesOfItsProtocolOnceInItsLoader)
{
    auto module = sim::CDmbModule::Install();
    HANDLE dmb = OpenLoader(u"DMB1:");
    // Packs each word into four raw bytes and writes them as one frame; the byte count written is
    // not checked.
    const auto send = [&](std::vector<DWORD> words) {
        std::vector<BYTE> bytes(4 * words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            platform::PutRawWord(bytes.data() + 4 * i, words[i]);
        DWORD written = 0;
        WriteFile(dmb, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    };
    // Reads up to eight bytes but returns only the first word, or 0 when the read fails, leaving
    // the reason in GetLastError.
    const auto answer = [&]() -> DWORD {
        BYTE bytes[8] = {};
        DWORD read = 0;
        if (!ReadFile(dmb, bytes, sizeof(bytes), &read, nullptr))
            return 0;
        return platform::GetRawWord(bytes);
    };
    // Builds a frame's header word from its type, sequence number, command and count of following
    // words.
    const auto word = [](DmbFrameType type, int sequence, DmbSpiCommand id, int count) {
        return DmbFrameWord{static_cast<BYTE>(type), static_cast<BYTE>(sequence), static_cast<BYTE>(id),
                            static_cast<WORD>(count)}
            .ToWord();
    };
    // The application does not answer the loader's commands.
    send({word(DmbFrameType::Command, 1, DmbSpiCommand::Reboot, 0)});
    EXPECT_EQ(0u, answer());
    EXPECT_EQ(ERROR_TIMEOUT, GetLastError());
    // Puts the module in its loader; only after this are loader commands answered.
    ASSERT_TRUE(Control(dmb, static_cast<DWORD>(DmbIoctl::UpgradeReady), nullptr, 0));
    send({word(DmbFrameType::Command, 2, DmbSpiCommand::Reboot, 0)});
    // The reboot answer carries a count of 1, while the other responses here carry 0.
    EXPECT_EQ(word(DmbFrameType::Response, 2, DmbSpiCommand::Reboot, 1), answer());
    // A count that does not match the frame, a frame of the wrong type.
    send({word(DmbFrameType::Command, 3, DmbSpiCommand::BootCheck, 2), 12});
    EXPECT_EQ(0u, answer());
    send({word(DmbFrameType::Response, 3, DmbSpiCommand::BootCheck, 1), 12});
    EXPECT_EQ(0u, answer());
    // An image larger than the module, then one it takes.
    send({word(DmbFrameType::Command, 3, DmbSpiCommand::BootCheck, 1), sim::CDmbModule::kCapacity + 1});
    EXPECT_EQ(word(DmbFrameType::Error, 3, DmbSpiCommand::BootCheck, 0), answer());
    send({word(DmbFrameType::Command, 4, DmbSpiCommand::BootCheck, 1), 12});
    EXPECT_EQ(word(DmbFrameType::Response, 4, DmbSpiCommand::BootCheck, 0), answer());
    // A block whose checksum does not hold is refused and not stored.
    send({word(DmbFrameType::Command, 5, DmbSpiCommand::ImageData, 4), 1, 2, 3, 0});
    EXPECT_EQ(word(DmbFrameType::Error, 5, DmbSpiCommand::ImageData, 0), answer());
    EXPECT_TRUE(module->ReceivedImage().empty());
    // Three data words plus a checksum of 0u - 6 make the four words sum to zero modulo 2^32; the
    // earlier checksum of 0 sums to 6 and was refused.
    send({word(DmbFrameType::Command, 6, DmbSpiCommand::ImageData, 4), 1, 2, 3, 0u - 6});
    EXPECT_EQ(word(DmbFrameType::Response, 6, DmbSpiCommand::ImageData, 0), answer());
    // The stored image holds 12 bytes, the same size the accepted BootCheck announced.
    EXPECT_EQ(12u, module->ReceivedImage().size());
    // A write before a good check is refused.
    send({word(DmbFrameType::Command, 7, DmbSpiCommand::ImageWrite, 0)});
    EXPECT_EQ(word(DmbFrameType::Error, 7, DmbSpiCommand::ImageWrite, 0), answer());
    EXPECT_TRUE(module->Flash().empty());
    CloseHandle(dmb);
    sim::CDmbModule::Uninstall();
}

} // namespace

// The DVD deck behind the driver "DVD1:". So far the side its micom's
// firmware download uses: a start, the 96 blocks of 64 bytes in order (a
// block may come again, as a resend), and an end, which takes the image
// when every block arrived.
//
// Tests make it misbehave through its fault plan (BoardDevice.h): a block
// refused a number of times (a bad answer: a Frame rule keyed by the block's
// number), every call timing out (silence), or the start refused (a Stage
// rule keyed by kStartStage).
#pragma once

#include "platform/base/Types.h"
#include "sim/kit/BoardDevice.h"
#include "sim/kit/Record.h"

#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class CDvdDeck : public CBoardDevice {
public:
    enum class FirmwareState { Original, Downloading, Updated, HalfProgrammed };
    // The versions the deck answers: its micom's four bytes and its
    // firmware's six characters.
    static constexpr BYTE kMicomVersion[4] = {2, 1, 0, 5};
    static constexpr char kFirmwareVersion[7] = "DV0123";
    static constexpr DWORD kStartStage = 1;

    // Installs a new one; the last copy of the pointer going removes it again
    // (Install.h). Uninstall removes whatever is installed now.
    [[nodiscard]] static std::shared_ptr<CDvdDeck> Install();
    static void Uninstall();

    // Block index is refused times times (ERROR_IO_DEVICE) before it is
    // taken.
    void RefuseBlock(int index, int times);
    // Every start is refused with the error (0: taken again).
    void RefuseStart(DWORD error);

    FirmwareState State() const;
    // The image taken by the last complete download (empty before one).
    std::vector<BYTE> Firmware() const;
    // The block indexes received, in order, refused ones included.
    std::vector<int> Blocks() const;
    int Starts() const;
    int Ends() const;

protected:
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;

private:
    BOOL UpgradeControl(BYTE control);
    static BOOL Answer(const BYTE* bytes, DWORD size, BYTE* out, DWORD outSize, DWORD* returned);
    BOOL TakeBlock(const BYTE* in, DWORD inSize);

    mutable std::mutex m_lock;
    FirmwareState m_state = FirmwareState::Original;
    std::vector<BYTE> m_image;
    std::vector<BYTE> m_firmware;
    int m_next = 0; // the next block expected
    CRecord<int> m_blocks;
    int m_starts = 0;
    int m_ends = 0;
};

} // namespace sim

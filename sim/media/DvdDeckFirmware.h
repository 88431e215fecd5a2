// The DVD deck's micom firmware download (DvdDeck.h): a start, the 96
// blocks of 64 bytes in order (a block may come again, as a resend), and
// an end, which takes the image when every block arrived. Its faults go
// through the deck's fault plan: a block refused a number of times (a
// Frame rule keyed by the block's number), the start refused (a Stage rule
// keyed by kStartStage).
#pragma once

#include "platform/base/Types.h"
#include "sim/kit/FaultPlan.h"
#include "sim/kit/Record.h"

#include <mutex>
#include <vector>

namespace sim {

class CDvdDeckFirmware {
public:
    enum class State { Original, Downloading, Updated, HalfProgrammed };
    static constexpr DWORD kStartStage = 1;

    explicit CDvdDeckFirmware(CFaultPlan& faults);

    // The driver's calls: false with the last error set when refused.
    BOOL Start();
    BOOL End();
    BOOL TakeBlock(const BYTE* in, DWORD inSize);

    // Block index is refused times times (ERROR_IO_DEVICE) before it is
    // taken.
    void RefuseBlock(int index, int times);
    // Every start is refused with the error (0: taken again).
    void RefuseStart(DWORD error);

    State Now() const;
    // The image taken by the last complete download (empty before one).
    std::vector<BYTE> Image() const;
    // The block indexes received, in order, refused ones included.
    std::vector<int> Blocks() const;
    int Starts() const;
    int Ends() const;

private:
    CFaultPlan& m_faults;
    mutable std::mutex m_lock;
    State m_state = State::Original;
    std::vector<BYTE> m_image; // being downloaded
    std::vector<BYTE> m_firmware;
    int m_next = 0; // the next block expected
    CRecord<int> m_blocks;
    int m_starts = 0;
    int m_ends = 0;
};

} // namespace sim

/*
 * Checks the unit's frames and builds the deck's own, with no I/O. ReadDvdHostFrame tests, in
 * order, the length, the start byte, LEN and SUM, and only an Ok frame is unpacked into
 * DvdHostFrame. MakeDvdFrame is the reverse and computes LEN and SUM itself.
 */
#include "sim/media/DvdDeckFrames.h"

#include <algorithm>

namespace sim {

namespace {

// The BYTE cast wraps the sum modulo 256: 0x08 plus 0xF9 gives 0x01.
BYTE Sum(const BYTE* from, const BYTE* to)
{
    BYTE sum = 0;
    for (const BYTE* b = from; b != to; ++b)
        sum = static_cast<BYTE>(sum + *b);
    return sum;
}

} // namespace

bool IsDvdDeckSetting(BYTE command)
{
    // Any byte not named in the enum reaches no case and gives false.
    switch (static_cast<DvdDeckSetting>(command)) {
    case DvdDeckSetting::S90:
    case DvdDeckSetting::A1:
    case DvdDeckSetting::A3:
    case DvdDeckSetting::B1:
    case DvdDeckSetting::B4:
    case DvdDeckSetting::Pbc:
    case DvdDeckSetting::Language:
    case DvdDeckSetting::D0:
    case DvdDeckSetting::Logo:
    case DvdDeckSetting::Mode:
    case DvdDeckSetting::E3:
        return true;
    }
    return false;
}

bool IsDvdDeckControlSetting(BYTE command)
{
    switch (static_cast<DvdDeckControlSetting>(command)) {
    case DvdDeckControlSetting::HighlightMode:
    case DvdDeckControlSetting::Repeat:
    case DvdDeckControlSetting::Random:
    case DvdDeckControlSetting::Scan:
        return true;
    }
    return false;
}

DvdFrameCheck ReadDvdHostFrame(const BYTE* bytes, std::size_t size, DvdHostFrame* frame)
{
    // The shortest frame is the header plus SUM, which is five bytes.
    if (!bytes || size < kDvdFrameHeader + 1)
        return DvdFrameCheck::Short;
    if (bytes[0] != kDvdHostStart)
        return DvdFrameCheck::Start;
    // LEN counts group, command, parameters and SUM. A five-byte frame therefore carries LEN 3,
    // and sizes over 255 could not be given by one LEN byte.
    if (size > kDvdFrameMost || bytes[1] != size - 2)
        return DvdFrameCheck::Len;
    // The sum covers bytes 2 through size-2; the start byte, LEN and the SUM itself are left out.
    if (Sum(bytes + 2, bytes + size - 1) != bytes[size - 1])
        return DvdFrameCheck::Sum;
    frame->group = bytes[2];
    frame->command = bytes[3];
    // The parameters lie between the header and SUM, so they are empty for a five-byte frame.
    frame->parameters.assign(bytes + kDvdFrameHeader, bytes + size - 1);
    return DvdFrameCheck::Ok;
}

std::vector<BYTE> MakeDvdFrame(BYTE start, BYTE group, BYTE command, const std::vector<BYTE>& parameters)
{
    // Parameters are clipped to 255 - 4 - 1 = 250, so the frame never exceeds kDvdFrameMost and
    // LEN fits in a byte.
    const std::size_t count = std::min(parameters.size(), kDvdFrameMost - kDvdFrameHeader - 1);
    std::vector<BYTE> frame(kDvdFrameHeader + count + 1);
    frame[0] = start;
    frame[1] = static_cast<BYTE>(frame.size() - 2);
    frame[2] = group;
    frame[3] = command;
    std::copy_n(parameters.begin(), count, frame.begin() + kDvdFrameHeader);
    frame.back() = Sum(frame.data() + 2, frame.data() + frame.size() - 1);
    return frame;
}

} // namespace sim

// What the simulated DVD deck takes from the unit: any bytes written as
// one frame. Only a whole frame is taken (start byte, LEN and SUM right),
// and a frame made from what was taken reads back the same.
#include "sim/media/DvdDeckFrames.h"
#include "fuzz/FuzzTarget.h"

WREN_FUZZ_TARGET(DvdDeckFrames)
{
    sim::DvdHostFrame frame;
    const sim::DvdFrameCheck check = sim::ReadDvdHostFrame(data, size, &frame);
    if (check != sim::DvdFrameCheck::Ok)
        return 0;
    FUZZ_CHECK(size >= sim::kDvdFrameHeader + 1 && size <= sim::kDvdFrameMost);
    FUZZ_CHECK(frame.parameters.size() == size - sim::kDvdFrameHeader - 1);
    const std::vector<BYTE> again = sim::MakeDvdFrame(sim::kDvdHostStart, frame.group, frame.command, frame.parameters);
    FUZZ_CHECK(again == std::vector<BYTE>(data, data + size));
    return 0;
}

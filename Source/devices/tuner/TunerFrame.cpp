/*
 * Encodes command frames and decodes answers for the micom tuner, the two halves of each exchange
 * the port makes.
 */
#include "Source/devices/tuner/TunerFrame.h"

#include <algorithm>

namespace devices {

TunerFrame BuildTunerFrame(TunerCommand command, int frequency, BYTE param)
{
    TunerFrame frame{};
    frame[0] = static_cast<BYTE>(command);
    int rest = std::clamp(frequency, 0, kTunerMaxFrequency);
    // Fills bytes 5 down to 1 with the last digit first; e.g. 8750 gives 0,8,7,5,0 in bytes 1 to
    // 5.
    for (std::size_t i = kTunerDigits; i >= 1; --i) {
        frame[i] = static_cast<BYTE>(rest % 10);
        rest /= 10;
    }
    frame[kTunerParamByte] = param;
    return frame;
}

std::optional<TunerAnswer> ParseTunerAnswer(const BYTE* data, std::size_t size)
{
    if (!data || (size != kTunerShortFrame && size != kTunerLongFrame))
        return std::nullopt;
    TunerAnswer answer;
    // Digits are read from byte 0, most significant first; e.g. 1,0,4,9,0 gives 10490.
    for (std::size_t i = 0; i < kTunerDigits; ++i) {
        if (data[i] > 9)
            return std::nullopt;
        answer.frequency = answer.frequency * 10 + data[i];
    }
    answer.status = data[kTunerStatusByte];
    if (size == kTunerLongFrame)
        answer.last = data[kTunerParamByte];
    return answer;
}

} // namespace devices

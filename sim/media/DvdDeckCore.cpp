/*
 * Helpers shared by the deck's parts: a media file's length read through the decoder, and the byte
 * forms the deck sends for times and 16-bit numbers.
 */
#include "sim/media/DvdDeckCore.h"

#include "platform/media/MediaDecoder.h"

#include <algorithm>

namespace sim {

int DvdFileLengthS(const std::string& path)
{
    platform::media::MediaDecoder decoder;
    if (decoder.Open(path) != platform::media::OpenResult::Ok)
        return 0;
    const std::int64_t us = decoder.Info().durationUs;
    return us > 0 ? static_cast<int>(std::min<std::int64_t>(us / 1000000, 99 * 3600)) : 0;
}

std::vector<BYTE> DvdHms(int seconds)
{
    // For 3725 s this gives 1, 2, 5 (1 h 2 min 5 s).
    return {static_cast<BYTE>(seconds / 3600), static_cast<BYTE>(seconds / 60 % 60), static_cast<BYTE>(seconds % 60)};
}

std::vector<BYTE> DvdSplit16(int value)
{
    return {static_cast<BYTE>(value >> 8 & 0xFF), static_cast<BYTE>(value & 0xFF)};
}

} // namespace sim

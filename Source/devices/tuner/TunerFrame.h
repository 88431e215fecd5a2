// The micom tuner's frames on "NEC1:". A command frame is 6 or 7 bytes: the
// command byte, the frequency as five decimal digit values (0 to 9, not
// characters) right-aligned so the last digit is in byte 5, and in 7-byte
// frames a parameter byte. An answer is read into the same buffer: the
// frequency as five digit values, the status byte (a search report's
// level), and in 7-byte answers a last byte (0xED on the last search
// report; the band byte for the band command).
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <optional>

namespace devices {

enum class TunerCommand : BYTE {
    Tune = 0x20,
    SeekUp = 0x25,
    SeekDown = 0x26,
    Bsm = 0x27, // starts the search; also reads one search report
    SelectBand = 0x28,
    StopSearch = 0x2E,
    ReadFrequency = 0x2F,
};

inline constexpr std::size_t kTunerShortFrame = 6;
inline constexpr std::size_t kTunerLongFrame = 7;
inline constexpr std::size_t kTunerDigits = 5;
inline constexpr std::size_t kTunerStatusByte = 5;
inline constexpr std::size_t kTunerParamByte = 6;
inline constexpr BYTE kTunerLastReport = 0xED;
inline constexpr BYTE kTunerBandFm = 0;
inline constexpr BYTE kTunerBandAm = 1;
// The largest frequency five digits hold.
inline constexpr int kTunerMaxFrequency = 99999;

using TunerFrame = std::array<BYTE, kTunerLongFrame>;

// The frame for the command; length 6 or 7, param goes to byte 6 of a
// 7-byte frame. A frequency outside 0 ... 99999 is clamped into it.
TunerFrame BuildTunerFrame(TunerCommand command, int frequency, BYTE param = 0);

struct TunerAnswer {
    int frequency = 0;
    BYTE status = 0;
    BYTE last = 0; // byte 6 of a 7-byte answer, else 0
};

// Reads an answer of 6 or 7 bytes; none when a frequency byte is not a
// digit value or the length is neither.
std::optional<TunerAnswer> ParseTunerAnswer(const BYTE* data, std::size_t size);

} // namespace devices

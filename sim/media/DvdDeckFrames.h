// The DVD deck's side of its frames, with no I/O: the frames the unit
// writes to the deck (E1, LEN, group, command, parameters, SUM) checked
// and taken apart, and the deck's own frames (E0 ...) built. LEN is the
// frame's length - 2; SUM is the 8-bit sum of the group, the command and
// the parameters. The driver hands over one frame per write.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace sim {

enum class DvdFrameGroup : BYTE {
    Control = 0x08,
    Setup = 0x09,
    Query = 0x0C,
};

// The commands the deck acts on by itself; the settings it keeps are the
// commands of the setup group.
enum class DvdDeckCommand : BYTE {
    DiscCode = 0x01,
    Power = 0x18,
    Loader = 0x19,
    Event = 0x10, // the deck's event words
    DiscEvent = 0x11,
    PlayStatus = 0x20, // and, in the control group, play
    PlayTime = 0x21,
    Pause = 0x21, // control group
    Times = 0x22,
    Stop = 0x22, // control group
    Counts = 0x23,
    Search = 0x23, // control group
    NextTrack = 0x24,
    PreviousTrack = 0x25,
};

// The play command's first parameter: by track (or a title's chapter), by
// time.
inline constexpr BYTE kDvdPlayByTrack = 2;
inline constexpr BYTE kDvdPlayByTime = 3;

// The settings the deck keeps (written in the setup group, asked in the
// query group): one value, or a value per selector (the first parameter).
enum class DvdDeckSetting : BYTE {
    S90 = 0x90,
    A1 = 0xA1,
    A3 = 0xA3,
    B1 = 0xB1,
    B4 = 0xB4,
    Pbc = 0xC1,
    Language = 0xC2,
    D0 = 0xD0,
    Logo = 0xE0,
    Mode = 0xE1, // selector 1: the deck's mode
    E3 = 0xE3,
};

inline constexpr BYTE kDvdModeSelector = 1;

// The control commands whose one value the deck keeps and echoes (what
// they change in its playback is its own); 0x31 is asked in the query
// group too.
enum class DvdDeckControlSetting : BYTE {
    HighlightMode = 0x31,
    Repeat = 0x40,
    Random = 0x41,
    Scan = 0x42,
};

bool IsDvdDeckSetting(BYTE command);
bool IsDvdDeckControlSetting(BYTE command);

inline constexpr BYTE kDvdHostStart = 0xE1;
inline constexpr BYTE kDvdDeckStart = 0xE0;
inline constexpr std::size_t kDvdFrameHeader = 4; // start, LEN, group, command
inline constexpr std::size_t kDvdFrameMost = 255;

enum class DvdFrameCheck {
    Ok,
    Short, // fewer bytes than a frame without parameters
    Start, // not the unit's start byte
    Len,   // LEN is not the length - 2
    Sum,
};

struct DvdHostFrame {
    BYTE group = 0;
    BYTE command = 0;
    std::vector<BYTE> parameters;
};

// Checks one frame as the unit wrote it; fills *frame when it is Ok.
DvdFrameCheck ReadDvdHostFrame(const BYTE* bytes, std::size_t size, DvdHostFrame* frame);
// The frame with start byte start (a deck's: kDvdDeckStart). At most
// kDvdFrameMost - 5 parameters are taken.
std::vector<BYTE> MakeDvdFrame(BYTE start, BYTE group, BYTE command, const std::vector<BYTE>& parameters);

} // namespace sim

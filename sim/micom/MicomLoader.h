// The micom's loader: the firmware download the updater runs (start, one
// S-record line per call, end) and the reset that restarts the unit.
//
// It checks every line it is given as a Motorola S-record (type, count, hex
// digits, checksum) and keeps the bytes of the data records; it takes the
// download only when an S0 header came first and an S7 record ended it. An
// end without that, or a reset in the middle of a download, leaves the
// micom half-programmed. A test can refuse a line (a bad answer) or the
// start.
//
// One part of the micom peer (Micom.h), beside its run-time part.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"
#include "sim/kit/Record.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CMicomLoader {
public:
    enum class FirmwareState {
        Original,       // never downloaded
        Downloading,    // start taken, no end yet
        Updated,        // a complete download was taken
        HalfProgrammed, // a download stopped half-way (end refused, or reset)
    };

    // Whether the code is one of the loader's.
    static bool Handles(MicomIoctl code);
    BOOL Control(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);

    // The line-th line of the download (counted from 1 across the whole
    // download, resends included) is refused with the error, once.
    void RefuseLine(int line, DWORD error);
    void RefuseStart(DWORD error);

    FirmwareState State() const;
    // The lines received, as sent (refused ones too).
    std::vector<std::string> Lines() const;
    int UpgradeStarts() const;
    int UpgradeEnds() const;
    // The values of the resets received (0 for a reset without one).
    std::vector<DWORD> Resets() const;
    // The program memory written by the last taken download, by address.
    std::map<DWORD, BYTE> Firmware() const;

private:
    BOOL TakeLine(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned);
    BOOL EndDownload();

    mutable std::mutex m_lock;
    FirmwareState m_state = FirmwareState::Original;
    std::vector<std::string> m_lines;
    std::map<DWORD, BYTE> m_received; // this download's data
    std::map<DWORD, BYTE> m_firmware;
    bool m_headerSeen = false;
    bool m_endSeen = false;
    int m_lineCount = 0;
    std::map<int, DWORD> m_refusedLines;
    DWORD m_startError = 0;
    int m_starts = 0;
    int m_ends = 0;
    CRecord<DWORD> m_resets;
};

} // namespace sim

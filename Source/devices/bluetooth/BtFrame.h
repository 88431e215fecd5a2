// The frames of the Bluetooth module's serial link.
//
// Host frame (unit to module): 01 CD FF CD, LEN (1 + payload bytes), the
// command code, the payload. The payload form follows the command: a device
// address of six bytes parsed from its text "%x %x %x %x %x %x" (0x04,
// 0x0F, 0x51), one byte parsed as hexadecimal (0x27, 0x29, 0x32, 0x55), or
// else each character of the argument text as one byte.
//
// Module frame (module to unit): CD, LEN (1 + payload bytes), the reply
// code (0x80 to 0xE2), the payload. Each frame decodes into one reply
// record; BtDecodeReply gives the record's fields per code.
//
// A receive buffer is cut into frames by BtExtractFrame: bytes before a
// 0xCD are garbage and dropped, a frame not yet whole stays for the next
// read, and a frame whose LEN byte is 0 (no room even for its code) is
// malformed and dropped like garbage.
#pragma once

#include "Source/devices/bluetooth/BtCodes.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace devices {

inline constexpr BYTE kBtHostPrefix[] = {0x01, 0xCD, 0xFF, 0xCD};
inline constexpr BYTE kBtFrameStart = 0xCD;
inline constexpr std::size_t kBtModuleHeader = 3; // CD, LEN, code
inline constexpr std::size_t kBtAddressSize = 6;

// One decoded module frame. Fields a reply does not set stay 0 or empty.
struct BtReplyRecord {
    BYTE code = 0;
    bool flag = false;    // payload[0] == 1
    bool success = false; // payload[0] == 0
    BYTE value = 0;       // payload[0]
    IxString text;
    std::vector<BYTE> data;
};

// The whole host frame of the command with the argument text (null: none)
// in the command's payload form. False when the text does not fit a frame
// (LEN is one byte) or an address or byte argument cannot be parsed.
bool BtBuildHostFrame(BYTE command, LPCWSTR argument, std::vector<BYTE>* frame);

// Parses "%x %x %x %x %x %x" into six bytes; false when fewer than six
// hexadecimal numbers are there or one is above 0xFF.
bool BtParseAddress(LPCWSTR text, BYTE address[kBtAddressSize]);
// The address text of six bytes, "%x %x %x %x %x %x".
IxString BtAddressText(const BYTE address[kBtAddressSize]);

// Fills the record for the reply code and its payload (null when the frame
// has none). 1 when the reply was decoded; 0 for a code out of range, an
// empty payload, a payload too short for the code's form or a code the
// link does not know (the code is stored all the same).
int BtDecodeReply(BYTE code, std::size_t length, BtReplyRecord* record, const BYTE* payload);

enum class BtExtract : int {
    Incomplete = -1, // a frame has begun and is not whole yet
    Short = 0,       // fewer bytes than a frame header held
    Frame = 1,       // a frame was decoded into the record and removed
};

// Cuts the first module frame off the front of the buffer (garbage and
// malformed frames before it dropped). *remaining: the bytes held after.
BtExtract BtExtractFrame(std::vector<BYTE>* buffer, std::size_t* remaining, BtReplyRecord* record);

} // namespace devices

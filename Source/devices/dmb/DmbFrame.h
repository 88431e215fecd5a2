// The frames of the DMB/DAB tuner module's serial link, and the readers of
// its replies.
//
// Unit to module: 0x10, the command, 0x00, the payload's length (one
// byte), the payload. Module to unit: the kind (0x20 a reply, 0x30 an
// error), the command, the payload's length (16 bits, high byte first),
// the payload. Each reader takes only bytes inside the reply it is given.
#pragma once

#include "Source/devices/dmb/DmbChannelStore.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace devices {

enum class DmbCommand : BYTE {
    SetChannel = 0x03,
    Scan = 0x04, // scan begin, and the module's progress frames
    SelectBand = 0x05,
    ScanStop = 0x06,
    Status = 0x31,
    ChannelList = 0x33,
    Version = 0x42,
    Text = 0x51,
};

inline constexpr BYTE kDmbHostFrame = 0x10;
inline constexpr BYTE kDmbReplyFrame = 0x20;
inline constexpr BYTE kDmbErrorFrame = 0x30;
inline constexpr std::size_t kDmbHeader = 4;
inline constexpr std::size_t kDmbListEntry = 24;

// The unit's frame of the command and its payload.
std::vector<BYTE> DmbBuildFrame(DmbCommand command, const std::vector<BYTE>& payload = {});

enum class DmbParse : int {
    NotYet = 0, // no frame for the command yet (incomplete: the next one is not whole)
    Taken = 1,  // the command's reply (or an error frame, with an empty reply)
};
// Takes the next frame off the front of the received bytes: bytes before
// a frame's kind are dropped, a reply for another command is dropped whole,
// the expected command's reply adds its payload to *reply, an error frame
// leaves *reply as it is; a whole frame taken is removed.
DmbParse DmbParsing(std::vector<BYTE>* received, DmbCommand expected, std::vector<BYTE>* reply, bool* incomplete);

// Whether a set-channel reply echoes the record: at least 4 bytes, the
// first three its frequency index, kind and sub channel.
bool DmbReplyEchoes(const std::vector<BYTE>& reply, const DmbChannelRecord& record);
// The signal of a status reply {0, signal}; false for any other reply.
bool DmbSignalOfReply(const std::vector<BYTE>& reply, int* signal);
// The text of a text reply {0, kind, -, -, text...}: kind 4 UTF-16
// high byte first (whole characters), kind 6 the unit's code page; empty
// for other kinds and other replies.
IxString DmbTextOfReply(const std::vector<BYTE>& reply);
// The channel list's whole 24-byte entries as records (the index in its
// store not set): frequency index, kind, sub channel, and the name of
// bytes 8 to 23 up to their first zero, in the unit's code page.
std::vector<DmbChannelRecord> DmbEntriesOfReply(const std::vector<BYTE>& reply);

} // namespace devices

// The frames of the iPod accessory protocol on the iPod connector.
//
// Short form, both ways: FF 55, LEN (the bytes from the lingo to the last
// parameter, 1 to 255), the lingo (0x00 General, 0x04 Extended
// Interface), a 16-bit command, the parameters, the checksum. Long form,
// taken from the iPod only: FF 55 00, a 16-bit length, then as above.
// Numbers are big-endian. The checksum makes the length byte(s) through
// the last parameter sum to 0 modulo 256.
//
// Every command the unit sends is an Extended Interface command whose
// frame length and parameter layout come from the command table; each
// reply of the iPod decodes by its command's low byte into a reply record.
// A receive buffer is cut into frames by IpodParseFrame: bytes before a
// frame's FF 55 are dropped one at a time, a frame not yet whole stays,
// and a frame with a bad checksum or that cannot be decoded is removed.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

namespace devices {

inline constexpr BYTE kIpodSync = 0xFF;
inline constexpr BYTE kIpodStart = 0x55;

enum class IpodLingo : BYTE {
    General = 0x00,
    Extended = 0x04,
};

// The Extended Interface commands the unit sends.
// The simulated iPod writes its own copy on purpose: the board must not trust this table.
enum class IpodCommand : BYTE {
    GetChapterInfo = 0x02,
    SetCurrentChapter = 0x04,
    GetChapterPlayStatus = 0x05,
    GetChapterName = 0x07,
    GetAudiobookSpeed = 0x09,
    SetAudiobookSpeed = 0x0B,
    GetIndexedTrackInfo = 0x0C,
    GetArtworkFormats = 0x0E,
    GetTrackArtworkData = 0x10,
    RequestProtocolVersion = 0x12,
    RequestIpodName = 0x14,
    ResetDbSelection = 0x16,
    SelectDbRecord = 0x17,
    GetNumberCategorizedDbRecords = 0x18,
    RetrieveCategorizedDbRecords = 0x1A,
    GetPlayStatus = 0x1C,
    GetCurrentPlayingTrackIndex = 0x1E,
    GetIndexedPlayingTrackTitle = 0x20,
    GetIndexedPlayingTrackArtist = 0x22,
    GetIndexedPlayingTrackAlbum = 0x24,
    SetPlayStatusChangeNotification = 0x26,
    PlayCurrentSelection = 0x28,
    PlayControl = 0x29,
    GetTrackArtworkTimes = 0x2A,
    GetShuffle = 0x2C,
    SetShuffle = 0x2E,
    GetRepeat = 0x2F,
    SetRepeat = 0x31,
    SetDisplayImage = 0x32, // never sent
    GetMonoDisplayImageLimits = 0x33,
    GetNumPlayingTracks = 0x35,
    SetCurrentPlayingTrack = 0x37,
    SelectSortDbRecord = 0x38,
    GetColorDisplayImageLimits = 0x39,
    ResetDbSelectionHierarchy = 0x3B,
    // Send answers success and sends nothing.
    None = 0xFF,
};

// Replies, by their command's low byte.
enum class IpodReply : BYTE {
    Ack = 0x01,
    ChapterInfo = 0x03,
    ChapterPlayStatus = 0x06,
    ChapterName = 0x08,
    AudiobookSpeed = 0x0A,
    IndexedTrackInfo = 0x0D,
    ArtworkFormats = 0x0F,
    TrackArtworkData = 0x11,
    ProtocolVersion = 0x13,
    IpodName = 0x15,
    NumberCategorizedDbRecords = 0x19,
    CategorizedDbRecord = 0x1B,
    PlayStatus = 0x1D,
    CurrentPlayingTrackIndex = 0x1F,
    IndexedPlayingTrackTitle = 0x21,
    IndexedPlayingTrackArtist = 0x23,
    IndexedPlayingTrackAlbum = 0x25,
    PlayStatusChangeNotification = 0x27,
    TrackArtworkTimes = 0x2B,
    Shuffle = 0x2D,
    Repeat = 0x30,
    MonoDisplayImageLimits = 0x34,
    NumPlayingTracks = 0x36,
    ColorDisplayImageLimits = 0x3A,
};

// Values of PlayControl's argument.
enum class IpodPlayControl : BYTE {
    TogglePlayPause = 1,
    Stop = 2,
    NextTrack = 3,
    PreviousTrack = 4,
    StartFastForward = 5,
    StartRewind = 6,
    EndFastForwardOrRewind = 7,
};

// A command's or a reply's code as it stands in a frame and in a decoded
// reply's command byte.
constexpr BYTE IpodCode(IpodCommand command)
{
    return static_cast<BYTE>(command);
}

constexpr BYTE IpodCode(IpodReply reply)
{
    return static_cast<BYTE>(reply);
}

// A decoded number that the iPod sends signed (an index, -1 for none).
constexpr int IpodSigned(DWORD value)
{
    return static_cast<int>(value);
}

// The decoded reply: its command's low byte, a text, numbers and bytes.
struct IpodReplyRecord {
    BYTE command = 0;
    IxString text;
    std::vector<DWORD> values;
    std::vector<BYTE> data;
};

// LEN of a command of the table, 255 for one never sent, -1 outside it.
int IpodCommandLength(BYTE command);
// The whole frame of an Extended Interface command of the table with its
// arguments laid out for its LEN. False for a command outside the table.
bool IpodBuildCommand(BYTE command, int a, int b, int c, std::vector<BYTE>* frame);
// The checksum of bytes.
BYTE IpodChecksum(const BYTE* bytes, std::size_t count);
// Decodes a reply whose parameters are given into the record: 1, or 0 for
// a command it does not know, parameters shorter than its fields or a
// negative acknowledgement. Nothing beyond the parameters is read.
int IpodDecodeReply(BYTE command, const BYTE* parameters, std::size_t count, IpodReplyRecord* record);

enum class IpodParse : int {
    Incomplete = -1, // fewer bytes than the next frame needs
    Dropped = 0,     // a frame with a bad checksum or undecodable was removed
    Frame = 1,       // a frame was decoded into the record and removed
};
// Takes the first frame off the front of the buffer. *remaining: the bytes
// left in it.
IpodParse IpodParseFrame(std::vector<BYTE>* buffer, std::size_t* remaining, IpodReplyRecord* record);

// The name of an acknowledgement's status.
LPCWSTR IpodStatusName(int status);

} // namespace devices

/*
 * Builds the Extended Interface command frames the unit sends and cuts the iPod's replies out of a
 * receive buffer. A command's LEN, taken from the length table, decides how its up to three
 * integer arguments are laid out before the checksum closes the frame. IpodParseFrame finds FF 55,
 * waits for a whole frame, checks its checksum and hands the parameters to IpodDecodeReply, which
 * fills a reply record by the reply's command byte, with DecodeTrackInfo splitting the indexed
 * track info by its type byte.
 */
#include "Source/devices/ipod/IpodFrame.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <string_view>

namespace devices {

namespace {

struct CommandLength {
    BYTE command;
    BYTE length;
};

// LEN counts the lingo byte, the two command bytes and the parameters, so a command carries LEN
// minus 3 parameter bytes, e.g. 0x17's 8 leaves 5.
constexpr CommandLength kLengths[] = {
    {0x02, 3}, {0x04, 7},   {0x05, 7}, {0x07, 7}, {0x09, 3}, {0x0B, 4},  {0x0C, 10}, {0x0E, 3}, {0x10, 13},
    {0x12, 3}, {0x14, 3},   {0x16, 3}, {0x17, 8}, {0x18, 4}, {0x1A, 12}, {0x1C, 3},  {0x1E, 3}, {0x20, 7},
    {0x22, 7}, {0x24, 7},   {0x26, 4}, {0x28, 7}, {0x29, 4}, {0x2A, 13}, {0x2C, 3},  {0x2E, 5}, {0x2F, 3},
    {0x31, 5}, {0x32, 255}, {0x33, 3}, {0x35, 3}, {0x37, 7}, {0x38, 9},  {0x39, 3},  {0x3B, 4},
};

constexpr std::size_t kShortHeader = 6; // FF 55 LEN lingo command(2)
constexpr std::size_t kLongHeader = 8;  // FF 55 00 length(2) lingo command(2)
// Seven bytes: FF 55 LEN, the lingo, two command bytes and the checksum; nothing shorter is
// parsed.
constexpr std::size_t kShortest = 7;    // a short frame without parameters

void Put8(std::vector<BYTE>* frame, int value)
{
    frame->push_back(static_cast<BYTE>(value & 0xFF));
}

// Big-endian: the high byte goes first, e.g. 0x1234 goes out as 12 34.
void Put16(std::vector<BYTE>* frame, int value)
{
    Put8(frame, value >> 8);
    Put8(frame, value);
}

void Put32(std::vector<BYTE>* frame, int value)
{
    // The shift is done unsigned, so a negative argument such as -1 goes out as FF FF FF FF.
    Put16(frame, static_cast<int>(static_cast<DWORD>(value) >> 16));
    Put16(frame, value);
}

DWORD Get16(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) << 8 | p[1];
}

DWORD Get32(const BYTE* p)
{
    return Get16(p) << 16 | Get16(p + 2);
}

// A UTF-8 text that ends at its zero byte or at the end of the bytes.
IxString Utf8Text(const BYTE* bytes, std::size_t count)
{
    const auto* begin = reinterpret_cast<const char*>(bytes);
    const std::size_t length = std::find(begin, begin + count, '\0') - begin;
    return IxString(platform::FromUtf8(std::string_view(begin, length)).c_str());
}

// Indexed track info: its type byte, then text or numbers by type.
int DecodeTrackInfo(const BYTE* p, std::size_t count, IpodReplyRecord* record)
{
    if (count < 1)
        return 0;
    // The type byte is stored as the first value in every case, even when the rest fails to
    // decode.
    const BYTE type = p[0];
    record->values.push_back(type);
    switch (type) {
    case 0: // capabilities (32), track length in ms (32), chapter count (16)
        if (count < 11)
            return 0;
        // 11 bytes are needed: the type, two 32-bit numbers and one 16-bit number.
        record->values.insert(record->values.end(), {Get32(p + 1), Get32(p + 5), Get16(p + 9)});
        return 1;
    case 2: // release date: seconds, minutes, hours, day, month, year (16), weekday
        if (count < 9)
            return 0;
        record->values.insert(record->values.end(), {p[1], p[2], p[3], p[4], p[5], Get16(p + 6), p[8]});
        return 1;
    case 7: // artwork: {format id (16), count (16)} pairs
        // Only whole 4-byte pairs are read: a shorter tail is ignored, and a type byte alone still
        // decodes with no pairs.
        for (std::size_t at = 1; at + 4 <= count; at += 4)
            record->values.insert(record->values.end(), {Get16(p + at), Get16(p + at + 2)});
        return 1;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        // The text types take all the remaining bytes; any type not listed here is rejected.
        record->text = Utf8Text(p + 1, count - 1);
        return 1;
    default:
        return 0;
    }
}

} // namespace

int IpodCommandLength(BYTE command)
{
    for (const CommandLength& row : kLengths)
        if (row.command == command)
            return row.length;
    return -1;
}

BYTE IpodChecksum(const BYTE* bytes, std::size_t count)
{
    BYTE sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<BYTE>(sum + bytes[i]);
    // Example: 03 04 00 16 sum to 0x1D, giving 0xE3; a zero sum gives 0 because the cast wraps
    // 0x100.
    return static_cast<BYTE>(0x100 - sum);
}

bool IpodBuildCommand(BYTE command, int a, int b, int c, std::vector<BYTE>* frame)
{
    const int length = IpodCommandLength(command);
    // A command outside the table, or the one with LEN 255, builds nothing.
    if (length < 0 || length == 255)
        return false;
    frame->assign(
        {kIpodSync, kIpodStart, static_cast<BYTE>(length), static_cast<BYTE>(IpodLingo::Extended), 0x00, command});
    switch (length) {
    case 3:
        break;
    case 4:
        Put8(frame, a);
        break;
    case 5:
        Put8(frame, a);
        Put8(frame, b);
        break;
    case 7:
        Put32(frame, a);
        break;
    // Example: 0x17 with LEN 8 becomes FF 55 08 04 00 17, then a as one byte, b as four, then the
    // checksum: 12 bytes in all.
    case 8:  // select database record
    case 9:  // select and sort database record
    case 12: // retrieve categorised database records
        Put8(frame, a);
        Put32(frame, b);
        if (length == 9)
            Put8(frame, c);
        else if (length == 12)
            Put32(frame, c);
        break;
    case 10: // indexed playing track info
        Put8(frame, a);
        Put32(frame, b);
        Put16(frame, c);
        break;
    case 13: // artwork data and times
        Put32(frame, a);
        Put16(frame, b);
        Put32(frame, c);
        break;
    // Every LEN in the table other than 255 has a layout above, so only an unlisted LEN ends here.
    default:
        return false;
    }
    // The checksum covers everything after FF 55, from LEN through the last parameter.
    frame->push_back(IpodChecksum(frame->data() + 2, frame->size() - 2));
    return true;
}

int IpodDecodeReply(BYTE command, const BYTE* p, std::size_t count, IpodReplyRecord* record)
{
    record->command = command;
    const auto need = [count](std::size_t bytes) { return count >= bytes; };
    switch (static_cast<IpodReply>(command)) {
    case IpodReply::Ack:
        if (!need(3))
            return 0;
        // The status byte and the 16-bit field after it are kept either way; only status 0 decodes
        // as success.
        record->values.insert(record->values.end(), {p[0], Get16(p + 1)});
        return p[0] == 0 ? 1 : 0;
    case IpodReply::ChapterInfo:
    case IpodReply::ChapterPlayStatus:
        if (!need(8))
            return 0;
        record->values.insert(record->values.end(), {Get32(p), Get32(p + 4)});
        return 1;
    case IpodReply::ChapterName:
    case IpodReply::IpodName:
    case IpodReply::IndexedPlayingTrackTitle:
    case IpodReply::IndexedPlayingTrackArtist:
    case IpodReply::IndexedPlayingTrackAlbum:
        // Text replies take all the parameter bytes up to a zero byte; an empty text still
        // decodes.
        record->text = Utf8Text(p, count);
        return 1;
    case IpodReply::AudiobookSpeed:
    case IpodReply::Shuffle:
    case IpodReply::Repeat:
        if (!need(1))
            return 0;
        record->values.push_back(p[0]);
        return 1;
    case IpodReply::IndexedTrackInfo:
        return DecodeTrackInfo(p, count, record);
    case IpodReply::ArtworkFormats:
        if (!need(7))
            return 0;
        record->values.insert(record->values.end(), {Get16(p), p[2], Get16(p + 3), Get16(p + 5)});
        return 1;
    case IpodReply::TrackArtworkData:
        // The packet's index, then its bytes (a descriptor in packet 0,
        // image bytes in the others).
        if (!need(2))
            return 0;
        record->values.push_back(Get16(p));
        record->data.assign(p + 2, p + count);
        return 1;
    case IpodReply::ProtocolVersion:
        if (!need(2))
            return 0;
        record->values.insert(record->values.end(), {p[0], p[1]});
        return 1;
    case IpodReply::NumberCategorizedDbRecords:
    case IpodReply::CurrentPlayingTrackIndex:
    case IpodReply::NumPlayingTracks:
        if (!need(4))
            return 0;
        record->values.push_back(Get32(p));
        return 1;
    case IpodReply::CategorizedDbRecord:
        if (!need(4))
            return 0;
        record->values.push_back(Get32(p));
        // A 32-bit number, then the name text in the remaining bytes.
        record->text = Utf8Text(p + 4, count - 4);
        return 1;
    case IpodReply::PlayStatus:
        if (!need(9))
            return 0;
        record->values.insert(record->values.end(), {Get32(p), Get32(p + 4), p[8]});
        return 1;
    case IpodReply::PlayStatusChangeNotification:
        if (!need(1))
            return 0;
        record->values.push_back(p[0]);
        // Notification types 1, 4 and 5 carry a 32-bit number after the type byte and so need five
        // bytes; other types carry only the type.
        if (p[0] == 1 || p[0] == 4 || p[0] == 5) {
            if (!need(5))
                return 0;
            record->values.push_back(Get32(p + 1));
        }
        return 1;
    case IpodReply::TrackArtworkTimes:
        // A reply with no parameters at all still decodes, as the value 0.
        if (count == 0) {
            record->values.push_back(0);
            return 1;
        }
        if (!need(4))
            return 0;
        record->values.push_back(Get32(p));
        return 1;
    case IpodReply::MonoDisplayImageLimits:
        if (!need(5))
            return 0;
        record->values.insert(record->values.end(), {Get16(p), Get16(p + 2), p[4]});
        return 1;
    case IpodReply::ColorDisplayImageLimits:
        if (!need(5))
            return 0;
        // Each whole 5-byte group adds two 16-bit numbers and a byte; a shorter tail is ignored.
        for (std::size_t at = 0; at + 5 <= count; at += 5)
            record->values.insert(record->values.end(), {Get16(p + at), Get16(p + at + 2), p[at + 4]});
        return 1;
    // Unknown reply codes decode as 0, so the parser reports their frame as dropped.
    default:
        return 0;
    }
}

IpodParse IpodParseFrame(std::vector<BYTE>* buffer, std::size_t* remaining, IpodReplyRecord* record)
{
    std::vector<BYTE>& b = *buffer;
    // Bytes before a frame go one at a time, so that FF FF 55 finds its
    // frame at the second FF and FF x 55 never passes for one.
    std::size_t skip = 0;
    // Scanning stops once fewer than seven bytes remain from skip: such a tail stays in the buffer
    // untested until more bytes arrive.
    while (b.size() - skip >= kShortest && !(b[skip] == kIpodSync && b[skip + 1] == kIpodStart))
        ++skip;
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(skip));
    *remaining = b.size();
    if (b.size() < kShortest)
        return IpodParse::Incomplete;

    // A zero LEN marks the long form, whose 16-bit length sits in bytes 3 and 4.
    const bool isLong = b[2] == 0;
    if (isLong && b.size() < kLongHeader)
        return IpodParse::Incomplete;
    const std::size_t length = isLong ? Get16(&b[3]) : b[2];
    const std::size_t header = isLong ? kLongHeader : kShortHeader;
    // Short form: FF 55 LEN, the length bytes and the checksum, so length + 4; the long form adds
    // two bytes, so length + 6. E.g. LEN 7 gives an 11-byte frame.
    const std::size_t size = length + (isLong ? 6 : 4);
    if (b.size() < size)
        return IpodParse::Incomplete;

    int decoded = 0;
    // The checksum covers b[2] up to the byte before it; a length below 3 has no room for the
    // lingo and the command, so such a frame is never decoded.
    if (IpodChecksum(&b[2], size - 3) == b[size - 1] && length >= 3) {
        // Only the command's low byte, the header's last byte, picks the decoding.
        const BYTE command = b[header - 1];
        decoded = IpodDecodeReply(command, b.data() + header, length - 3, record);
    }
    // Whether decoded or not, the frame goes: left at the head, a frame
    // that cannot be decoded would hide every frame after it.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size));
    *remaining = b.size();
    return decoded ? IpodParse::Frame : IpodParse::Dropped;
}

LPCWSTR IpodStatusName(int status)
{
    switch (status) {
    // Status 6 and any value above 7 fall to Reserved.
    case 0:
        return u"Success";
    case 1:
        return u"Error(Unknown database category)";
    case 2:
        return u"Error(Command failed)";
    case 3:
        return u"Error(Out of resources)";
    case 4:
        return u"Error(Bad parameter)";
    case 5:
        return u"Error(Unknown ID)";
    case 7:
        return u"Accessory not authenticate";
    default:
        return u"Reserved";
    }
}

} // namespace devices

/*
 * Builds the unit's command frames and takes apart the module's replies. DmbParsing cuts one frame
 * at a time off the front of the received bytes and collects the payload of the expected command.
 * The other readers then take a signal, a label text, a set-channel echo or the list entries from
 * that payload. None of them touches the link itself; XxExDeviceDMB calls them around its sends
 * and reads.
 */
#include "Source/devices/dmb/DmbFrame.h"

#include "Lib_cpp/core/Utility.h"
#include "platform/base/Debug.h"
#include "platform/io/CodePage.h"

#include <algorithm>

namespace devices {

namespace {

// The text kinds, found in the second byte of a text reply.
constexpr BYTE kTextUtf16 = 4;
constexpr BYTE kTextCodePage = 6;
// A text starts at byte 4, after the first byte, the kind and two bytes that are not read.
constexpr std::size_t kTextAt = 4;
// A list entry's name starts at its byte 8; bytes 3 to 7 are not read.
constexpr std::size_t kDmbFrameNameAt = 8;
constexpr std::size_t kNameBytes = 16;
constexpr std::size_t kEchoBytes = 4;

} // namespace

std::vector<BYTE> DmbBuildFrame(DmbCommand command, const std::vector<BYTE>& payload)
{
    // The payload length fills one byte; the shown callers send 0 or 4 bytes.
    std::vector<BYTE> frame{kDmbHostFrame, static_cast<BYTE>(command), 0x00, static_cast<BYTE>(payload.size())};
    for (BYTE b : payload)
        frame.push_back(b);
    return frame;
}

DmbParse DmbParsing(std::vector<BYTE>* received, DmbCommand expected, std::vector<BYTE>* reply, bool* incomplete)
{
    std::vector<BYTE>& b = *received;
    *incomplete = false;
    // Resynchronises on the first 0x20 or 0x30, so a stray 0x00 before a reply is dropped. With
    // neither byte found, the whole buffer is cleared.
    const auto start
        = std::find_if(b.begin(), b.end(), [](BYTE c) { return c == kDmbReplyFrame || c == kDmbErrorFrame; });
    b.erase(b.begin(), start);
    if (b.size() < kDmbHeader)
        return DmbParse::NotYet;
    // The length is read high byte first: 0x01 0x08 gives 264 payload bytes and a 268-byte frame.
    const std::size_t size = kDmbHeader + (static_cast<std::size_t>(b[2]) << 8 | b[3]);
    // incomplete is set only when the header is whole but the payload is not, which tells the
    // caller to wait for more bytes.
    if (b.size() < size) {
        *incomplete = true;
        return DmbParse::NotYet;
    }
    DmbParse result = DmbParse::Taken;
    // An error frame counts as Taken with *reply untouched. Another command's reply gives NotYet,
    // but it is still cut off below.
    if (b[0] == kDmbErrorFrame)
        NKDbgPrintfW(u"[XxExDeviceDMB] Parsing(), ErrorCommand \r\n");
    else if (b[1] == static_cast<BYTE>(expected))
        reply->insert(reply->end(), b.begin() + kDmbHeader, b.begin() + static_cast<std::ptrdiff_t>(size));
    else
        result = DmbParse::NotYet;
    // Every whole frame goes by its own length, so that what follows it
    // (a reply behind an error frame) is found next.
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size));
    return result;
}

bool DmbReplyEchoes(const std::vector<BYTE>& reply, const DmbChannelRecord& record)
{
    // Only the low bytes of the record's values are compared; a fourth byte must be present but is
    // not checked.
    return reply.size() >= kEchoBytes && reply[0] == static_cast<BYTE>(record.frequencyIndex)
        && reply[1] == static_cast<BYTE>(record.kind) && reply[2] == static_cast<BYTE>(record.subChannel);
}

bool DmbSignalOfReply(const std::vector<BYTE>& reply, int* signal)
{
    // {0, 37} gives 37, while {1, 37} or a one-byte reply gives false and leaves *signal as it
    // was.
    if (reply.size() < 2 || reply[0] != 0)
        return false;
    *signal = reply[1];
    return true;
}

IxString DmbTextOfReply(const std::vector<BYTE>& reply)
{
    IxString text;
    if (reply.size() < kTextAt || reply[0] != 0)
        return text;
    const BYTE* bytes = reply.data() + kTextAt;
    const std::size_t count = reply.size() - kTextAt;
    // Kind 6 converts the whole remainder from the system ANSI code page.
    if (reply[1] == kTextCodePage) {
        IxMultiByteToString(reinterpret_cast<LPCSTR>(bytes), static_cast<int>(count), text, CP_ACP);
        return text;
    }
    if (reply[1] != kTextUtf16 || count < 2)
        return text;
    // An odd last byte is dropped: 5 text bytes give 2 characters.
    const std::size_t chars = count / 2;
    if (LPWSTR buffer = text.AllocBuffer(static_cast<int>(chars))) {
        for (std::size_t i = 0; i < chars; ++i)
            buffer[i] = static_cast<WCHAR>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        // The buffer is ended after the last whole character.
        buffer[chars] = 0;
    }
    return text;
}

std::vector<DmbChannelRecord> DmbEntriesOfReply(const std::vector<BYTE>& reply)
{
    std::vector<DmbChannelRecord> entries;
    // Only whole entries are read: a 50-byte reply gives two, and its last 2 bytes are ignored.
    for (std::size_t at = 0; at + kDmbListEntry <= reply.size(); at += kDmbListEntry) {
        const BYTE* entry = reply.data() + at;
        DmbChannelRecord record;
        record.frequencyIndex = entry[0];
        record.kind = entry[1];
        record.subChannel = entry[2];
        const BYTE* name = entry + kDmbFrameNameAt;
        // The name runs to the first zero in its 16 bytes, or to all 16 when there is none.
        const std::size_t length = std::find(name, name + kNameBytes, 0) - name;
        IxString text;
        IxMultiByteToString(reinterpret_cast<LPCSTR>(name), static_cast<int>(length), text, CP_ACP);
        // SetName cuts the name to 39 characters; the index stays 0 for the caller to set.
        record.SetName(text.Text());
        entries.push_back(record);
    }
    return entries;
}

} // namespace devices

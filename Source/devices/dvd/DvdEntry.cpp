/*
 * Parses the deck's reply frames for folder entries (0x50), file entries (0x51), the playing
 * content (0x59) and names (0x5A). Byte 1 is LEN and byte 3 the command. The helpers read only
 * parameter bytes before LEN + 1 that also lie within the bytes read, and give -1 for anything
 * outside. A flag byte before each text chooses code-page bytes or 16-bit big-endian characters.
 * Each parser returns the reply's selector, or -1 when the frame or a field it needs cannot be
 * read.
 */
#include "Source/devices/dvd/DvdEntry.h"

#include "Source/devices/dvd/DvdDeckStatus.h"

#include "platform/io/CodePage.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace devices {

namespace {

constexpr std::size_t kLen = 1;

// The parameters end before SUM (at LEN + 1), or where the frame read ends.
std::size_t End(const BYTE* frame, std::size_t size)
{
    // LEN 10 read in full ends the parameters at 11; the same frame cut to 8 bytes ends them at 8.
    return std::min<std::size_t>(size, static_cast<std::size_t>(frame[kLen]) + 1);
}

// The parameter byte at offset, or -1 beyond the parameters.
int Byte(const BYTE* frame, std::size_t size, std::size_t offset)
{
    return offset < End(frame, size) ? frame[offset] : -1;
}

// The 16-bit number at offset, or -1 when it does not lie inside the
// parameters.
int Number(const BYTE* frame, std::size_t size, std::size_t offset)
{
    // Big-endian: bytes 0x01 0x2C give 300.
    return offset + 1 < End(frame, size) ? frame[offset] << 8 | frame[offset + 1] : -1;
}

// 16-bit characters from start while a pair starts before LEN and lies in
// the frame, up to the first zero.
IxString WideText(const BYTE* frame, std::size_t size, std::size_t start)
{
    const std::size_t len = frame[kLen];
    std::vector<WCHAR> chars;
    // Bounded by LEN itself, so the byte just before SUM is never read: LEN 13 from start 9 reads
    // the pairs at 9 and 11.
    for (std::size_t at = start; at < len && at + 1 < End(frame, size); at += 2) {
        const WCHAR ch = static_cast<WCHAR>(frame[at] << 8 | frame[at + 1]);
        if (ch == 0)
            break;
        chars.push_back(ch);
    }
    IxString text;
    if (!chars.empty())
        text.AssignChars(chars.data(), static_cast<int>(chars.size()));
    return text;
}

// count bytes of text from start in the system code page, up to the first
// zero; a count below 1 reads nothing.
IxString CodePageText(const BYTE* frame, std::size_t size, std::size_t start, int count)
{
    const std::size_t end = End(frame, size);
    if (count < 1 || start >= end)
        return IxString();
    // The count is clipped to the parameter bytes left, and the text stops at its first zero byte.
    const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(count), end - start);
    const auto* first = reinterpret_cast<const char*>(frame + start);
    const std::size_t length = std::find(first, first + bytes, '\0') - first;
    if (length == 0)
        return IxString();
    std::vector<WCHAR> wide(length + 1);
    // A failed conversion (made 0) gives an empty text.
    const int made
        = MultiByteToWideChar(CP_ACP, 0, first, static_cast<int>(length), wide.data(), static_cast<int>(wide.size()));
    IxString text;
    if (made > 0)
        text.AssignChars(wide.data(), made);
    return text;
}

// A text with its flag byte at flagAt, the text from start: count bytes of
// code-page text when the flag is 0 (16-bit characters when that is empty),
// else 16-bit characters. -1 when the flag byte is outside the frame.
int Text(const BYTE* frame, std::size_t size, std::size_t flagAt, std::size_t start, int count, IxString& text)
{
    const int flag = Byte(frame, size, flagAt);
    if (flag < 0)
        return -1;
    // A nonzero flag skips the code-page read. A flag of 0 whose text comes out empty falls back
    // to reading the same bytes as 16-bit characters.
    text = flag == 0 ? CodePageText(frame, size, start, count) : IxString();
    if (text.Length() == 0)
        text = WideText(frame, size, start);
    return 0;
}

bool Framed(const BYTE* frame, std::size_t size, BYTE command)
{
    // Checking that size is above 4 first is what lets the parsers read LEN at byte 1 directly.
    return frame && size > 4 && frame[3] == command;
}

} // namespace

int DvdFileKind(const IxString& name)
{
    struct Extension {
        const char16_t* text;
        DvdDisc kind;
    };
    static constexpr Extension kExtensions[] = {
        {u"avi", DvdDisc::MovieFiles},   {u"asf", DvdDisc::MovieFiles},   {u"wmv", DvdDisc::MovieFiles},
        {u"mp4", DvdDisc::MovieFiles},   {u"mpg", DvdDisc::MovieFiles},   {u"mp2", DvdDisc::AudioFiles},
        {u"mp3", DvdDisc::AudioFiles},   {u"wma", DvdDisc::AudioFiles},   {u"wav", DvdDisc::AudioFiles},
        {u"ogg", DvdDisc::AudioFiles},   {u"jpg", DvdDisc::PictureFiles}, {u"bmp", DvdDisc::PictureFiles},
        {u"png", DvdDisc::PictureFiles}, {u"gif", DvdDisc::PictureFiles}, {u"jpeg", DvdDisc::PictureFiles},
    };
    const std::u16string_view text(name.Text(), static_cast<std::size_t>(name.Length()));
    const std::size_t dot = text.rfind(u'.');
    const std::size_t slash = text.rfind(u'\\');
    // The extension follows the last dot only when that dot comes after the last backslash.
    // "dir.x\file" has no extension and gives 0; "clip." has an empty one, which matches nothing.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return 0;
    const std::u16string_view extension = text.substr(dot + 1);
    for (const Extension& known : kExtensions) {
        const std::u16string_view want(known.text);
        if (want.size() != extension.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < want.size() && same; ++i) {
            const char16_t ch = extension[i];
            // Only ASCII capitals are folded, so "MP3" matches "mp3"; lengths must be equal, so
            // "mpeg" matches nothing.
            same = (ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch) == want[i];
        }
        if (same)
            return static_cast<int>(known.kind);
    }
    return 0;
}

int ParseDvdFolderEntry(const BYTE* frame, std::size_t size, DvdEntry& entry)
{
    if (!Framed(frame, size, 0x50))
        return -1;
    const int x = Number(frame, size, 5);
    const int selector = Byte(frame, size, 7);
    if (x < 0 || selector < 0)
        return -1;
    if (selector == static_cast<int>(DvdFolderSelector::Name)) {
        // A name is accepted only for the folder whose id an earlier selector put in the same
        // record.
        if (x != entry.id)
            return -1;
        const int len = frame[kLen];
        // LEN 9 or below leaves no text bytes after the flag, so the name is emptied.
        if (len <= 9) {
            entry.name = IxString();
            return selector;
        }
        // The text runs up to the byte before SUM (at LEN + 1).
        return Text(frame, size, 8, 9, len - 8, entry.name) < 0 ? -1 : selector;
    }
    // Every other selector carries a 16-bit value at 8, and the selector decides which fields the
    // number and the value fill. An unknown selector stores nothing but is still returned.
    const int v = Number(frame, size, 8);
    if (v < 0)
        return -1;
    switch (static_cast<DvdFolderSelector>(selector)) {
    case DvdFolderSelector::Number:
        entry.id = v;
        entry.number = x;
        break;
    case DvdFolderSelector::Parent:
        entry.id = x;
        entry.number = x;
        entry.parent = v;
        break;
    case DvdFolderSelector::Count:
        entry.id = x;
        entry.count = v;
        break;
    default:
        break;
    }
    return selector;
}

int ParseDvdFileEntry(const BYTE* frame, std::size_t size, DvdEntry& entry)
{
    if (!Framed(frame, size, 0x51))
        return -1;
    // A frame too short for byte 8 gives selector -1, which is returned as the failure.
    const int selector = Byte(frame, size, 8);
    if (selector == 0) {
        const int flag = Byte(frame, size, 9);
        if (flag < 0)
            return -1;
        entry.flag = flag;
    } else if (selector == 1) {
        const int len = frame[kLen];
        // With LEN 10 or below there is no name text, and the record's name stays as it was.
        if (len > 10 && Text(frame, size, 9, 10, len - 11, entry.name) < 0)
            return -1;
    }
    return selector;
}

int ParseDvdContent(const BYTE* frame, std::size_t size, DvdEntry& entry)
{
    if (!Framed(frame, size, 0x59))
        return -1;
    const int selector = Byte(frame, size, 4);
    const int len = frame[kLen];
    // Selectors 0 and 1 carry a 16-bit value at 5 into number or id, and 3 and 4 carry a text into
    // name or second. Any other selector, including -1 for a short frame, returns with the record
    // unchanged.
    switch (selector) {
    case 0:
    case 1: {
        const int value = Number(frame, size, 5);
        if (value < 0)
            return -1;
        (selector == 0 ? entry.number : entry.id) = value;
        break;
    }
    case 3:
    case 4:
        if (Text(frame, size, 5, 6, len - 7, selector == 3 ? entry.name : entry.second) < 0)
            return -1;
        break;
    default:
        break;
    }
    return selector;
}

int ParseDvdName(const BYTE* frame, std::size_t size, IxString& name)
{
    if (!Framed(frame, size, 0x5A))
        return -1;
    const int selector = Byte(frame, size, 4);
    // Only selectors 0 to 5 carry a text from byte 6; any other, including -1, is returned without
    // reading.
    if (selector >= 0 && selector <= 5 && Text(frame, size, 5, 6, frame[kLen] - 12, name) < 0)
        return -1;
    return selector;
}

} // namespace devices

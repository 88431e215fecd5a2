#include "Source/devices/bluetooth/PhonebookStream.h"

#include "platform/base/Text.h"
#include "platform/io/CodePage.h"

#include <cstring>

namespace devices {

namespace {

constexpr BYTE kCr = '\r';
constexpr BYTE kLf = '\n';
constexpr BYTE kEndMarkers[][4] = {{0xCD, 0x02, 0xBC, 0x01}, {0xCD, 0x02, 0xBB, 0x00}};

constexpr const char* kQuotedName = "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=";
constexpr const char* kPlainNames[] = {"FN;CHARSET=UTF-8:", "N;CHARSET=UTF-8:", "FN:", "N:"};
constexpr const char* kMobile[]
    = {"TEL;TYPE=CELL:", "TEL;CELL:", "TEL;VOICE;CELL:", "TEL;VOICE;VOICE:", "TEL;CELL;VOICE:", "TEL;CELL;PREF:"};
constexpr const char* kHome[] = {"TEL;TYPE=HOME:", "TEL;HOME:", "TEL;VOICE;HOME:", "TEL;HOME;VOICE:"};
constexpr const char* kWork[] = {"TEL;TYPE=WORK:", "TEL;WORK:", "TEL;VOICE;WORK:", "TEL;WORK;VOICE:"};

bool IsSeparator(BYTE c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == ';' || c == '-' || c == '=' || c == '.' || c == '@';
}

bool IsLineEnd(BYTE b)
{
    return b == kCr || b == kLf;
}

char Upper(BYTE b)
{
    return b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
}

// The line begins with the word (ASCII letters compared without case) and
// is longer than it; *rest: what follows.
bool Prefix(const BYTE* line, std::size_t size, const char* word, std::size_t* rest)
{
    const std::size_t n = std::strlen(word);
    if (size <= n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (Upper(line[i]) != word[i])
            return false;
    }
    *rest = n;
    return true;
}

// A name read as UTF-8. It is kept and stored as zero-terminated text, so
// a NUL character (a raw byte 0 or an "=00" escape) is dropped.
std::u16string NameFromBytes(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string text(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    std::erase(text, u'\0');
    return text;
}

// A space or hyphen between two characters of a name is the name's own
// ("Anna Lee", "Gil-dong"), not a separator.
bool InsideName(const BYTE* text, std::size_t size, std::size_t i)
{
    return (text[i] == ' ' || text[i] == '-') && i > 0 && i + 1 < size && !IsSeparator(text[i - 1])
        && !IsSeparator(text[i + 1]);
}

// The name's text without its separator characters. They are all ASCII,
// which a UTF-8 sequence never holds, so the bytes are dropped before
// decoding.
std::string WithoutSeparators(const BYTE* text, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        if (!IsSeparator(text[i]) || InsideName(text, size, i))
            bytes += static_cast<char>(text[i]);
    }
    return bytes;
}

// Quoted-printable: "=XY" is a byte, a lone '=' a soft break, a separator
// of the line is skipped and anything else is itself. A decoded byte is
// kept whatever it is (an encoded space stays in the name).
std::string QuotedBytes(const BYTE* text, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] != '=') {
            if (!IsSeparator(text[i]))
                bytes += static_cast<char>(text[i]);
            continue;
        }
        const int high = i + 1 < size ? platform::HexDigitValue(static_cast<char>(text[i + 1])) : -1;
        const int low = i + 2 < size ? platform::HexDigitValue(static_cast<char>(text[i + 2])) : -1;
        if (high >= 0 && low >= 0) {
            bytes += static_cast<char>(high << 4 | low);
            i += 2;
        }
    }
    return bytes;
}

std::u16string Digits(const BYTE* text, std::size_t size)
{
    std::u16string digits;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits += static_cast<char16_t>(text[i]);
    }
    return digits;
}

template <std::size_t N>
bool AnyPrefix(const BYTE* line, std::size_t size, const char* const (&words)[N], std::size_t* rest)
{
    for (const char* word : words) {
        if (Prefix(line, size, word, rest))
            return true;
    }
    return false;
}

void TakeCardLine(const BYTE* line, std::size_t size, BtContact* contact)
{
    std::size_t rest = 0;
    if (Prefix(line, size, kQuotedName, &rest)) {
        // The prefix took the first escape's '='.
        if (contact->name.empty())
            contact->name = NameFromBytes(QuotedBytes(line + rest - 1, size - rest + 1));
    } else if (AnyPrefix(line, size, kPlainNames, &rest)) {
        if (contact->name.empty())
            contact->name = NameFromBytes(WithoutSeparators(line + rest, size - rest));
    } else if (AnyPrefix(line, size, kMobile, &rest)) {
        contact->mobile = Digits(line + rest, size - rest);
    } else if (AnyPrefix(line, size, kHome, &rest)) {
        contact->home = Digits(line + rest, size - rest);
    } else if (AnyPrefix(line, size, kWork, &rest)) {
        contact->work = Digits(line + rest, size - rest);
    }
}

} // namespace

bool BtParseCard(const BYTE* card, std::size_t size, BtContact* contact)
{
    *contact = BtContact{};
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && !IsLineEnd(card[end]))
            ++end;
        TakeCardLine(card + at, end - at, contact);
        at = end + 1;
    }
    return !contact->name.empty();
}

XxPhonebookStream::Line XxPhonebookStream::LineAt(std::size_t at) const
{
    Line line;
    line.begin = at;
    std::size_t end = at;
    if (at < m_buffer.size() && m_buffer[at] == kBtFrameStart)
        ++end;
    while (end < m_buffer.size() && !IsLineEnd(m_buffer[end]) && m_buffer[end] != kBtFrameStart)
        ++end;
    if (end == m_buffer.size()) {
        // No end yet: a frame line is whole once its frame is.
        const bool frame = end - at >= 2 && m_buffer[at] == kBtFrameStart;
        const std::size_t whole = frame ? static_cast<std::size_t>(m_buffer[at + 1]) + 2 : 0;
        if (!frame || end - at < whole)
            return line;
        end = at + whole;
    }
    line.end = end;
    line.next = end;
    while (line.next < m_buffer.size() && IsLineEnd(m_buffer[line.next]))
        ++line.next;
    line.complete = true;
    return line;
}

bool XxPhonebookStream::IsEndLine(const Line& line) const
{
    if (line.end - line.begin < sizeof kEndMarkers[0])
        return false;
    for (const auto& marker : kEndMarkers) {
        if (std::memcmp(m_buffer.data() + line.begin, marker, sizeof marker) == 0)
            return true;
    }
    return false;
}

bool XxPhonebookStream::Starts(const Line& line, const char* word) const
{
    const std::size_t n = std::strlen(word);
    if (line.end - line.begin < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (Upper(m_buffer[line.begin + i]) != word[i])
            return false;
    }
    return true;
}

void XxPhonebookStream::HandleFrameLine(const Line& line, IxPhonebookSink& sink)
{
    if (line.begin < m_dispatched)
        return; // handed on at an earlier pass
    m_dispatched = line.next;
    const std::size_t size = line.end - line.begin;
    if (size < kBtModuleHeader || m_buffer[line.begin] != kBtFrameStart)
        return;
    const std::size_t len = m_buffer[line.begin + 1];
    if (len == 0 || size != len + 2)
        return;
    BtReplyRecord record;
    const BYTE* payload = len > 1 ? m_buffer.data() + line.begin + kBtModuleHeader : nullptr;
    BtDecodeReply(m_buffer[line.begin + 2], len - 1, &record, payload);
    sink.OnFrame(record);
}

bool XxPhonebookStream::TakeCard(const Line& begin, IxPhonebookSink& sink, std::size_t* resume, bool* ended)
{
    for (Line line = LineAt(begin.next); line.complete; line = LineAt(line.next)) {
        if (IsEndLine(line)) {
            *ended = true; // the stream ended inside the card: it is dropped
            *resume = line.begin;
            return true;
        }
        if (m_buffer[line.begin] == kBtFrameStart) {
            HandleFrameLine(line, sink); // at once: the card may never end
        } else if (Starts(line, "END")) {
            BtContact contact;
            if (BtParseCard(m_buffer.data() + begin.next, line.begin - begin.next, &contact))
                sink.OnContact(contact);
            *resume = line.begin;
            return true;
        }
        if (line.next == line.begin)
            break;
    }
    return false;
}

bool XxPhonebookStream::Parse(IxPhonebookSink& sink)
{
    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        const Line line = LineAt(at);
        if (!line.complete)
            break;
        if (IsEndLine(line)) {
            ended = true;
            break;
        }
        if (m_buffer[line.begin] == kBtFrameStart) {
            HandleFrameLine(line, sink);
        } else if (Starts(line, "BEGIN")) {
            std::size_t resume = 0;
            if (!TakeCard(line, sink, &resume, &ended))
                break;
            at = resume;
            continue;
        }
        at = line.next;
    }
    if (ended) {
        Clear();
        return true;
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(at));
    m_dispatched = m_dispatched > at ? m_dispatched - at : 0;
    return false;
}

} // namespace devices

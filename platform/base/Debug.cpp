/*
 * Formats wide printf-style text from typed arguments and sends text to the debug output.
 * FormatList walks the format, reads each conversion's flags, width and precision, then its length
 * modifiers, into a Spec, and appends a number through snprintf, a character or a text; FormatInto
 * copies the result into a fixed buffer. DebugWrite converts to UTF-8 and, under g_outputLock,
 * feeds every follower and the latest capture, then, unless that capture swallows the text, hands
 * it without '\r' to the OutputWriter for standard error and the log file.
 */
#include "platform/base/Debug.h"

#include "platform/base/Clock.h"
#include "platform/base/OutputWriterInternal.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

// Guards g_capture, g_followers and the texts that captures and followers keep; DebugWrite holds
// it while it calls their Add, so Add takes no lock of its own.
std::mutex g_outputLock;
DebugCapture* g_capture = nullptr;
std::vector<DebugFollower*> g_followers; // under g_outputLock

// Opened on the first call only, in append mode; an unset or empty WREN_LOG gives null, and then
// the writer writes to standard error alone.
std::FILE* LogFile()
{
    static std::FILE* file = [] {
        const char* path = std::getenv("WREN_LOG");
        return (path && *path) ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// One conversion as parsed; a width or precision of -1 means none was given.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    int lengthBytes = 0; // 0 = none given
    bool narrowText = false;
    bool wideText = false;
    WCHAR conversion = 0;
};

// Keeps the low bytes: v = 0x12345 with bytes 2 gives 0x2345. Eight bytes return v whole, because
// shifting by 64 bits is undefined.
std::uint64_t Mask(std::uint64_t v, int bytes)
{
    return bytes >= 8 ? v : (v & ((std::uint64_t{1} << (bytes * 8)) - 1));
}

// Shifting the low bytes to the top and arithmetic-shifting back copies their sign bit: v = 0x80,
// bytes 1 shifts by 56 and gives -128.
std::int64_t SignExtend(std::uint64_t v, int bytes)
{
    if (bytes >= 8)
        return static_cast<std::int64_t>(v);
    int shift = 64 - bytes * 8;
    return static_cast<std::int64_t>(v << shift) >> shift;
}

// Widths and precisions beyond this are cut: a hostile format cannot ask
// for huge padding.
constexpr int kMaxWidth = 256;

// Reads the decimal digits at p into count, saturating at kMaxWidth so that
// no number of digits overflows; returns the position after the digits.
const WCHAR* ReadCount(const WCHAR* p, int& count)
{
    count = 0;
    while (*p >= u'0' && *p <= u'9') {
        // The count never passes 257, and callers cap it at kMaxWidth afterwards.
        count = std::min(count * 10 + (*p - u'0'), kMaxWidth + 1);
        ++p;
    }
    return p;
}

// A double as a 64-bit integer, saturated (and NaN as 0): the plain cast of
// an out-of-range double is undefined.
std::int64_t Truncate(double d)
{
    // Only NaN compares unequal to itself.
    if (!(d == d))
        return 0;
    if (d >= 9223372036854775807.0)
        return INT64_MAX;
    if (d <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

// The argument as a 64-bit pattern for the integer conversions: a double truncated toward zero, a
// text or pointer as its address.
std::uint64_t RawBits(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Signed:
        return static_cast<std::uint64_t>(a.i);
    case FormatArg::Kind::Unsigned:
        return a.u;
    case FormatArg::Kind::Double:
        return static_cast<std::uint64_t>(Truncate(a.d));
    case FormatArg::Kind::Pointer:
        return reinterpret_cast<std::uintptr_t>(a.p);
    case FormatArg::Kind::WideText:
        return reinterpret_cast<std::uintptr_t>(a.ws);
    case FormatArg::Kind::NarrowText:
        return reinterpret_cast<std::uintptr_t>(a.s);
    }
    return 0;
}

// Right-justifies unless the '-' flag is given; a body longer than the width is kept whole. Width
// 5 and "ab" give "   ab".
void Pad(std::u16string& out, std::u16string_view body, const Spec& spec)
{
    bool left = spec.flags.find('-') != std::string::npos;
    std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    std::size_t fill = width > body.size() ? width - body.size() : 0;
    if (!left)
        out.append(fill, u' ');
    out.append(body);
    if (left)
        out.append(fill, u' ');
}

// Rebuilds a narrow printf format from the spec and always adds "ll", so snprintf reads a 64-bit
// value whatever length modifier was given; its ASCII result is widened character by character,
// and snprintf cuts it at the buffer's size.
void AppendNumber(std::u16string& out, const Spec& spec, const FormatArg& arg)
{
    std::string fmt = "%" + spec.flags;
    if (spec.width >= 0)
        fmt += std::to_string(spec.width);
    if (spec.precision >= 0)
        fmt.append(".").append(std::to_string(spec.precision));
    char buf[512];
    char conv = static_cast<char>(spec.conversion);
    // Integer width: the length modifier's, else the unit's 32-bit int;
    // pointers keep their full width.
    int bytes = spec.lengthBytes ? spec.lengthBytes : 4;
    if (arg.kind == FormatArg::Kind::Pointer)
        bytes = sizeof(void*);
    switch (conv) {
    case 'd':
    case 'i': {
        // The value is cut to its width before it is signed: %d of an unsigned 0xFFFFFFFF gives
        // -1, and %hd of 70000 (0x11170) keeps 0x1170, printing 4464.
        long long v = arg.kind == FormatArg::Kind::Double ? Truncate(arg.d) : SignExtend(RawBits(arg), bytes);
        std::snprintf(buf, sizeof buf, (fmt + "lld").c_str(), v);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // %x of a signed -1 prints ffffffff with no modifier and sixteen f's with "ll".
        unsigned long long v = Mask(RawBits(arg), bytes);
        std::snprintf(buf, sizeof buf, (fmt + "ll" + conv).c_str(), v);
        break;
    }
    case 'p':
        // Flags, width and precision are ignored here: the pointer is uppercase hex zero-padded to
        // two digits per byte.
        std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(RawBits(arg)));
        break;
    default: { // e, E, f, F, g, G
        // A text or pointer argument to a floating conversion prints as 0.
        double v = arg.kind == FormatArg::Kind::Double ? arg.d
            : arg.kind == FormatArg::Kind::Signed      ? static_cast<double>(arg.i)
            : arg.kind == FormatArg::Kind::Unsigned    ? static_cast<double>(arg.u)
                                                       : 0.0;
        std::snprintf(buf, sizeof buf, (fmt + conv).c_str(), v);
        break;
    }
    }
    for (const char* c = buf; *c; ++c)
        out += static_cast<WCHAR>(static_cast<unsigned char>(*c));
}

// Reads the flags, the width and the precision of a conversion; a '*' takes
// its value from the next argument.
template <class Take> const WCHAR* ReadFlagsWidthPrecision(const WCHAR* p, Spec& spec, Take take)
{
    // Flags are kept in order, repeats included, and go into snprintf's format as they stand.
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
        spec.flags += static_cast<char>(*p++);
    if (*p == u'*') {
        const FormatArg* a = take();
        // A '*' width is read as a 32-bit int, so negating it cannot overflow; a negative one
        // left-justifies by its size (-7 gives '-' and width 7), and a missing argument gives 0.
        const std::int64_t width = a ? SignExtend(RawBits(*a), 4) : 0;
        if (width < 0)
            spec.flags += '-';
        spec.width = static_cast<int>(std::min<std::int64_t>(width < 0 ? -width : width, kMaxWidth));
        ++p;
    } else {
        p = ReadCount(p, spec.width);
    }
    if (*p == u'.') {
        ++p;
        spec.precision = 0;
        if (*p == u'*') {
            const FormatArg* a = take();
            // A negative '*' precision counts as none given.
            spec.precision = a ? static_cast<int>(SignExtend(RawBits(*a), 4)) : 0;
            if (spec.precision < 0)
                spec.precision = -1;
            ++p;
        } else {
            p = ReadCount(p, spec.precision);
        }
    }
    // Cap widths so that a hostile format cannot ask for huge padding.
    spec.width = std::min(spec.width, kMaxWidth);
    spec.precision = std::min(spec.precision, kMaxWidth);
    return p;
}

// Reads the length modifiers of a conversion (h, hh, l, ll, w, L, q, j, z, t,
// I, I32, I64).
const WCHAR* ReadLengthModifiers(const WCHAR* p, Spec& spec)
{
    for (;;) {
        if (*p == u'h') {
            // A second 'h' turns 2 bytes into 1 and a second 'l' turns 4 into 8; a third flips
            // back again.
            spec.lengthBytes = spec.lengthBytes == 2 ? 1 : 2;
            spec.narrowText = true;
            ++p;
        } else if (*p == u'l') {
            spec.lengthBytes = spec.lengthBytes == 4 ? 8 : 4;
            spec.wideText = true;
            ++p;
        } else if (*p == u'w') {
            spec.wideText = true;
            ++p;
        } else if (*p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' || *p == u't') {
            spec.lengthBytes = 8;
            ++p;
        } else if (*p == u'I') {
            // 'I' followed by neither 32 nor 64 means pointer-sized, and leaves the following
            // character unread.
            ++p;
            if (p[0] == u'6' && p[1] == u'4') {
                spec.lengthBytes = 8;
                p += 2;
            } else if (p[0] == u'3' && p[1] == u'2') {
                spec.lengthBytes = 4;
                p += 2;
            } else {
                spec.lengthBytes = sizeof(void*);
            }
        } else {
            break;
        }
    }
    return p;
}

// A string conversion: wide or narrow text as the argument holds it.
void AppendText(std::u16string& out, const Spec& spec, const FormatArg* a)
{
    // A null text or a non-text argument prints "(null)"; no argument at all prints just the
    // padding. Precision counts UTF-16 units.
    std::u16string text;
    if (a && a->kind == FormatArg::Kind::WideText) {
        text = a->ws ? std::u16string(a->ws) : std::u16string(u"(null)");
    } else if (a && a->kind == FormatArg::Kind::NarrowText) {
        text = a->s ? FromUtf8(a->s) : std::u16string(u"(null)");
    } else if (a) {
        text = u"(null)";
    }
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text.resize(static_cast<std::size_t>(spec.precision));
    Pad(out, text, spec);
}

} // namespace

// "\x1b[31mred\x1b[0m" gives "red": after ESC [ the loop stops on the final byte and the for's
// increment steps over it. A sequence cut off by the end of the text drops the rest.
std::string WithoutEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out += text[i];
            continue;
        }
        // ESC [ parameters intermediates final (0x40-0x7E); any other escape
        // is ESC and one character.
        if (i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E))
                ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// A null format gives an empty text. take hands out arguments in order and null once they run out,
// so a conversion with no argument prints nothing (or padding only); arguments left over are
// ignored.
std::u16string FormatList(LPCWSTR format, const FormatArg* args, std::size_t count)
{
    std::u16string out;
    if (!format)
        return out;
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // start keeps the '%' so that an unknown or cut-off conversion can be printed as written.
        const WCHAR* start = p++;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        Spec spec;
        p = ReadFlagsWidthPrecision(p, spec, take);
        p = ReadLengthModifiers(p, spec);
        spec.conversion = *p;
        switch (*p) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        case u'p':
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G': {
            const FormatArg* a = take();
            if (a)
                AppendNumber(out, spec, *a);
            break;
        }
        case u'c':
        case u'C': {
            const FormatArg* a = take();
            // A zero character, or a missing argument, prints nothing, not even padding.
            WCHAR c = a ? static_cast<WCHAR>(RawBits(*a)) : u'\0';
            if (c)
                Pad(out, std::u16string_view(&c, 1), spec);
            break;
        }
        case u's':
        case u'S': {
            const FormatArg* a = take();
            AppendText(out, spec, a);
            break;
        }
        case 0:
            // A format that ends inside a conversion prints what it had.
            out.append(start, p);
            return out;
        // An unknown conversion is printed as written from '%' through its letter ("%5k" stays
        // "%5k"); a '*' in it has already used its argument.
        default:
            out.append(start, p + 1);
            break;
        }
    }
    return out;
}

std::size_t FormatInto(WCHAR* buffer, std::size_t capacity, LPCWSTR format, const FormatArg* args, std::size_t count)
{
    if (!buffer || capacity == 0)
        return 0;
    std::u16string text = FormatList(format, args, count);
    // Capacity 4 and "hello" give n = 3: "hel" and the terminator.
    std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(buffer, n);
    buffer[n] = 0;
    return n;
}

void DebugWrite(std::u16string_view text)
{
    // Converted before the lock is taken. Followers get every text, even one that a capture
    // without echo keeps from standard error and the log.
    std::string utf8 = ToUtf8(text);
    std::lock_guard<std::mutex> lock(g_outputLock);
    for (DebugFollower* follower : g_followers)
        follower->Add(utf8);
    if (g_capture) {
        g_capture->Add(utf8);
        if (!g_capture->m_echo)
            return;
    }
    std::string plain;
    plain.reserve(utf8.size());
    for (char c : utf8)
        if (c != '\r')
            plain += c;
    // Colours only where a terminal shows them.
    const bool coloured = plain.find('\x1b') != std::string::npos;
    const std::string bare = coloured ? WithoutEscapes(plain) : std::string();
    // Text without ESC goes to both as it is; with ESC, standard error gets the escapes only when
    // it is a terminal, and the log always gets the bare text.
    const bool terminal = coloured && isatty(fileno(stderr));
    const std::string& toError = coloured && !terminal ? bare : plain;
    OutputWriter::Get(LogFile()).Add(toError, coloured ? bare : plain);
}

void FlushDebugOutput()
{
    OutputWriter::Get(LogFile()).Flush();
}

// Registered and removed under the lock, so DebugWrite never walks the list while it changes.
DebugFollower::DebugFollower(std::size_t maxBytes, std::uint32_t idleMs) : m_maxBytes(maxBytes), m_idleMs(idleMs)
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    g_followers.push_back(this);
}

DebugFollower::~DebugFollower()
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    std::erase(g_followers, this);
}

// Caller holds g_outputLock.
void DebugFollower::Add(const std::string& utf8)
{
    // The unsigned 32-bit difference stays right across the tick's wrap: a last take at 0xFFFFFF00
    // and a tick of 0x100 differ by 0x200.
    if (!m_following)
        return;
    if (GetTickCount() - m_lastTake > m_idleMs) {
        // Nobody follows any more: nothing is kept for nobody.
        m_following = false;
        m_text.clear();
        m_text.shrink_to_fit();
        m_dropped = 0;
        return;
    }
    m_text += utf8;
    if (m_text.size() <= m_maxBytes)
        return;
    // The oldest go, whole lines where one ends within the excess.
    std::size_t cut = m_text.size() - m_maxBytes;
    const std::size_t lineEnd = m_text.find('\n', cut);
    if (lineEnd != std::string::npos && lineEnd + 1 < m_text.size())
        cut = lineEnd + 1;
    m_text.erase(0, cut);
    m_dropped += cut;
}

std::string DebugFollower::Take()
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    // Stamped first, so every Take resets the idle time; a Take while not following, at the start
    // or after an idle drop, only starts following.
    m_lastTake = GetTickCount();
    if (!m_following) {
        m_following = true;
        return {};
    }
    std::string text;
    if (m_dropped)
        text = "[log] " + std::to_string(m_dropped) + " bytes of the debug output were dropped\n";
    m_dropped = 0;
    text += m_text;
    m_text.clear();
    return text;
}

std::size_t DebugFollower::Kept() const
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    return m_text.size();
}

// Captures stack: the newest gets the output, and the one it replaced gets it again only once the
// newer is destroyed.
DebugCapture::DebugCapture(bool echo) : m_echo(echo)
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    m_previous = g_capture;
    g_capture = this;
}

DebugCapture::~DebugCapture()
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    g_capture = m_previous;
}

// Called only from DebugWrite, which holds g_outputLock.
void DebugCapture::Add(const std::string& utf8)
{
    m_text += utf8;
}

std::string DebugCapture::Text() const
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    return m_text;
}

// Text copies under the lock and the splitting runs outside it. Empty lines between line ends are
// kept, a last line without '\n' is kept, and an empty text gives no lines.
std::vector<std::string> DebugCapture::Lines() const
{
    std::vector<std::string> lines;
    std::string current;
    for (char c : Text()) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

bool DebugCapture::Contains(std::string_view part) const
{
    return Text().find(part) != std::string::npos;
}

// Swapping leaves the capture empty, in one step under the lock.
std::string DebugCapture::Take()
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    std::string text;
    text.swap(m_text);
    return text;
}

void DebugCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_outputLock);
    m_text.clear();
}

} // namespace platform

// A null text is ignored.
void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        platform::DebugWrite(text);
}

// The Hangul input automaton under any key sequence (each byte a key;
// 0xF0-0xFD backspace, 0xFE reset, 0xFF switches between Korean and
// English mode). After every key: the committed text stays within its
// bound and is whole characters only (ASCII other than NUL, doubled "&",
// and two-byte codes that the C library's CP949 table reads as a Hangul
// syllable or a compatibility jamo); the read-out text is what the C
// library makes of those bytes; and the syllable in composition converts,
// by the C library's CP949 table, to the very character that its Johab
// word names: through the C library's JOHAB table, and for a syllable by
// Unicode's composition formula over the word's initial, vowel and final.
#include "Source/ui/HangulAutomaton.h"
#include "fuzz/FuzzTarget.h"

#include <array>
#include <iconv.h>
#include <string>
#include <string_view>

namespace {

constexpr std::uint8_t kFirstBackspace = 0xF0;
constexpr std::uint8_t kResetByte = 0xFE;
constexpr std::uint8_t kModeByte = 0xFF;
constexpr WCHAR kSyllableFirst = 0xAC00;
constexpr WCHAR kSyllableLast = 0xD7A3;
constexpr WCHAR kJamoFirst = 0x3131;
constexpr WCHAR kJamoLast = 0x3163;
constexpr int kVowels = 21;
constexpr int kFinals = 28;
constexpr int kInitials = 19;
constexpr int kReadOut = HangulAutomaton::kMaxTextChars + 1;

// Converters of the C library, opened once.
struct Converters {
    iconv_t fromCp949 = iconv_open("UTF-16LE", "CP949");
    iconv_t fromJohab = iconv_open("UTF-16LE", "JOHAB");
    iconv_t toJohab = iconv_open("JOHAB", "UTF-16LE");
    // Unicode's initial, vowel and final index of each Johab field code,
    // learnt from the C library's Johab encoder; -1 where none.
    std::array<int, 32> initialIndex{}, vowelIndex{}, finalIndex{};

    Converters()
    {
        initialIndex.fill(-1);
        vowelIndex.fill(-1);
        finalIndex.fill(-1);
        for (int i = 0; i < kInitials; ++i)
            initialIndex[(ToJohab(kSyllableFirst + i * kVowels * kFinals) >> 10) & 0x1F] = i;
        for (int v = 0; v < kVowels; ++v)
            vowelIndex[(ToJohab(kSyllableFirst + v * kFinals) >> 5) & 0x1F] = v;
        for (int f = 0; f < kFinals; ++f)
            finalIndex[ToJohab(kSyllableFirst + f) & 0x1F] = f;
    }

    // Bytes to UTF-16 units; false when iconv refuses them.
    static bool Run(iconv_t cd, std::string_view bytes, std::u16string* out)
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string in(bytes);
        std::string buffer(in.size() * 2 + 4, '\0');
        char* inPtr = in.data();
        char* outPtr = buffer.data();
        size_t inLeft = in.size();
        size_t outLeft = buffer.size();
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft)
            return false;
        out->clear();
        for (const char* p = buffer.data(); p + 1 < outPtr; p += 2)
            out->push_back(
                static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
        return true;
    }

    WCHAR Unicode(iconv_t cd, WORD code) const
    {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        std::u16string out;
        return Run(cd, std::string_view(bytes, 2), &out) && out.size() == 1 ? out[0] : 0;
    }

    WORD ToJohab(int unicode) const
    {
        const char units[2] = {static_cast<char>(unicode & 0xFF), static_cast<char>(unicode >> 8)};
        std::string in(units, 2);
        char out[2] = {0, 0};
        char* inPtr = in.data();
        char* outPtr = out;
        size_t inLeft = 2;
        size_t outLeft = 2;
        iconv(toJohab, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toJohab, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return 0;
        return static_cast<WORD>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
    }
};

const Converters& Oracle()
{
    static const Converters converters;
    return converters;
}

bool IsHangul(WCHAR ch)
{
    return (ch >= kSyllableFirst && ch <= kSyllableLast) || (ch >= kJamoFirst && ch <= kJamoLast);
}

void CheckCommitted(const HangulAutomaton& automaton)
{
    const Converters& oracle = Oracle();
    const std::string_view text = automaton.GetCommittedBytes();
    FUZZ_CHECK(text.size() <= static_cast<size_t>(HangulAutomaton::kTextBytes));
    int chars = 0;
    for (size_t i = 0; i < text.size(); ++chars) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            FUZZ_CHECK(byte != 0);
            if (byte == '&') {
                FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '&');
                ++chars;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        FUZZ_CHECK(i + 1 < text.size());
        const WORD code = static_cast<WORD>((byte << 8) | static_cast<unsigned char>(text[i + 1]));
        FUZZ_CHECK(IsHangul(oracle.Unicode(oracle.fromCp949, code)));
        i += 2;
    }
    FUZZ_CHECK(chars == automaton.GetCommittedChars());
    FUZZ_CHECK(chars <= HangulAutomaton::kMaxTextChars);
    std::u16string expected;
    FUZZ_CHECK(Converters::Run(oracle.fromCp949, text, &expected));
    WCHAR output[kReadOut];
    FUZZ_CHECK(automaton.GetOutputText(output, kReadOut) == chars);
    FUZZ_CHECK(std::u16string(output) == expected);
}

void CheckComposing(const HangulAutomaton& automaton)
{
    const Converters& oracle = Oracle();
    const int state = automaton.GetState();
    const WORD johab = automaton.GetComposingJohab();
    const WORD swapped = automaton.GetComposingCode();
    const WORD code = static_cast<WORD>((swapped << 8) | (swapped >> 8));
    WCHAR text[2] = {u'#', u'#'};
    const BOOL composing = automaton.GetComposingText(text);
    FUZZ_CHECK(state >= HangulAutomaton::kEmpty && state <= HangulAutomaton::kDoubleFinal);
    FUZZ_CHECK(text[1] == 0);
    if (state == HangulAutomaton::kEmpty) {
        FUZZ_CHECK(johab == 0 && code == 0 && !composing && text[0] == 0);
        return;
    }
    const WCHAR unicode = oracle.Unicode(oracle.fromCp949, code);
    FUZZ_CHECK(composing && text[0] == unicode);
    FUZZ_CHECK(unicode == oracle.Unicode(oracle.fromJohab, johab));
    const int initial = oracle.initialIndex[(johab >> 10) & 0x1F];
    const int vowel = oracle.vowelIndex[(johab >> 5) & 0x1F];
    const int final = oracle.finalIndex[johab & 0x1F];
    FUZZ_CHECK(initial >= 0);
    if (state == HangulAutomaton::kInitial) {
        FUZZ_CHECK(unicode >= kJamoFirst && unicode <= kJamoLast);
        return;
    }
    FUZZ_CHECK(vowel >= 0 && final >= 0);
    FUZZ_CHECK((final > 0) == (state >= HangulAutomaton::kFinal));
    FUZZ_CHECK(unicode == kSyllableFirst + (initial * kVowels + vowel) * kFinals + final);
}

} // namespace

WREN_FUZZ_TARGET(HangulKeys)
{
    HangulAutomaton automaton;
    for (size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == kModeByte)
            automaton.SetKoreanMode(!automaton.IsKoreanMode());
        else if (byte == kResetByte)
            automaton.Reset();
        else
            automaton.FeedKey(byte >= kFirstBackspace ? HangulAutomaton::kBackspace : byte);
        CheckCommitted(automaton);
        CheckComposing(automaton);
    }
    return 0;
}

// The Hangul input automaton: key sequences to their exact committed bytes
// (code page 949), composing code and Johab word; backspace from every
// state; English mode; the bound of the committed text; and the conversion
// of every Johab syllable and jamo checked against the C library's own
// JOHAB and CP949 tables.
#include "Source/ui/HangulAutomaton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <string>
#include <string_view>

namespace {

std::string Hex(std::string_view bytes)
{
    std::string out;
    char digits[3];
    for (char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

void Feed(HangulAutomaton& automaton, std::string_view keys)
{
    for (char key : keys)
        automaton.FeedKey(static_cast<unsigned char>(key));
}

// The C library's converter from an encoding to UTF-16, opened once.
class Converter {
public:
    explicit Converter(const char* encoding) : m_cd(iconv_open("UTF-16LE", encoding)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// One code through the C library's converter: the two bytes of code from
// the encoding (JOHAB or CP949) to UTF-16; 0 when they do not convert to one
// unit.
WCHAR IconvToUnicode(const char* encoding, WORD code)
{
    static const Converter johab("JOHAB");
    static const Converter cp949("CP949");
    iconv_t cd = std::string_view(encoding) == "JOHAB" ? johab.Get() : cp949.Get();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[4] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1) || inLeft != 0 || outLeft != 2)
        return 0;
    return static_cast<WCHAR>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

struct Sequence {
    const char* keys;
    const char* committed; // code page 949 bytes in hex
    WORD composing;        // code page 949 code of the syllable in composition
    WORD johab;            // its Johab word
};

// The committed text | the syllable in composition.
const Sequence kSequences[] = {
    {"rk", "", 0xB0A1, 0x8861},          // |가
    {"rkr", "", 0xB0A2, 0x8862},         // |각
    {"rkrk", "B0A1", 0xB0A1, 0x8861},    // 가|가
    {"dkssud", "BEC8", 0xB3E7, 0x9177},  // 안|녕
    {"fkrk", "B6F3", 0xB0A1, 0x8861},    // 라|가
    {"rkfr", "", 0xB0A6, 0x886A},        // |갉
    {"rkfrk", "B0A5", 0xB0A1, 0x8861},   // 갈|가
    {"rkfx", "B0A5", 0xA4BC, 0xC841},    // 갈|ㅌ
    {"k", "A4BF", 0, 0},                 // ㅏ|
    {"hk", "A4C7A4BF", 0, 0},            // ㅗㅏ|
    {"dhk", "", 0xBFCD, 0xB5C1},         // |와
    {"rr", "A4A1", 0xA4A1, 0x8841},      // ㄱ|ㄱ
    {"rkE", "B0A1", 0xA4A8, 0x9841},     // 가|ㄸ
    {"rkQk", "B0A1", 0xBAFC, 0xA861},    // 가|빠
    {"rkWk", "B0A1", 0xC2A5, 0xBC61},    // 가|짜
    {"dhkk", "BFCDA4BF", 0, 0},          // 와ㅏ|
    {"rkk", "B0A1A4BF", 0, 0},           // 가ㅏ|
    {"rO", "", 0xB0C2, 0x88C1},          // |걔
    {"rkO", "B0A1A4C2", 0, 0},           // 가ㅒ|
    {"rkrt", "", 0x8142, 0x8864},        // |갃
    {"rksw", "", 0x8143, 0x8866},        // |갅
    {"rksg", "", 0x8144, 0x8867},        // |갆
    {"rkfa", "", 0xB0A7, 0x886B},        // |갊
    {"rkfq", "", 0x8145, 0x886C},        // |갋
    {"rkft", "", 0x8146, 0x886D},        // |갌
    {"rkfv", "B0A5", 0xA4BD, 0xCC41},    // 갈|ㅍ
    {"rkfg", "B0A5", 0xA4BE, 0xD041},    // 갈|ㅎ
    {"rkqt", "B0A9", 0xA4B5, 0xAC41},    // 갑|ㅅ
    {"rhk", "", 0xB0FA, 0x89C1},         // |과
    {"rho", "", 0xB1A5, 0x89E1},         // |괘
    {"rhl", "", 0xB1AB, 0x8A41},         // |괴
    {"rnj", "", 0xB1C5, 0x8AA1},         // |궈
    {"rnp", "", 0xB1CB, 0x8AC1},         // |궤
    {"rnl", "", 0xB1CD, 0x8AE1},         // |귀
    {"rml", "", 0xB1E1, 0x8B81},         // |긔
    {"dhks", "", 0xBFCF, 0xB5C5},        // |완
    {"dhksk", "BFCD", 0xB3AA, 0x9061},   // 와|나
    {"rkrtk", "B0A2", 0xBBE7, 0xAC61},   // 각|사
    {"rkfrr", "B0A6", 0xA4A1, 0x8841},   // 갉|ㄱ
    {"rkR", "", 0x8141, 0x8863},         // |갂
    {"rkT", "", 0xB0AC, 0x8876},         // |갔
    {"RK", "", 0xB1EE, 0x8C61},          // |까
    {"SK", "", 0xB3AA, 0x9061},          // |나
    {"rk1", "B0A131", 0, 0},             // 가1|
    {"rk&", "B0A12626", 0, 0},           // 가&&|
    {"rk rk", "B0A120", 0xB0A1, 0x8861}, // 가 |가
    {"rkdk", "B0A1", 0xBEC6, 0xB461},    // 가|아
    {"rP", "", 0xB0E8, 0x8981},          // |계
    {"dldi", "C0CC", 0xBEDF, 0xB4A1},    // 이|야
    {"\x80\xFFrk\x01", "B0A101", 0, 0},  // bytes of 0x80 and up are no keys
};

TEST(HangulAutomaton, SequencesGiveTheirExactCodes)
{
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.keys);
        HangulAutomaton automaton;
        Feed(automaton, s.keys);
        EXPECT_EQ(s.committed, Hex(automaton.GetCommittedBytes()));
        EXPECT_EQ(s.johab, automaton.GetComposingJohab());
        // The composing code has its bytes swapped: the lead byte is low.
        EXPECT_EQ(s.composing,
                  static_cast<WORD>((automaton.GetComposingCode() << 8) | (automaton.GetComposingCode() >> 8)));
        WCHAR composing[2] = {u'#', u'#'};
        EXPECT_EQ(s.composing != 0, automaton.GetComposingText(composing) != 0);
        EXPECT_EQ(s.composing ? IconvToUnicode("CP949", s.composing) : 0, composing[0]);
        EXPECT_EQ(0, composing[1]);
    }
}

struct Backspace {
    const char* keys;
    const char* committed;
    WORD composing;
    int state;
};

// One backspace from each state, and on committed syllables, jamo, ASCII
// and "&&".
const Backspace kBackspaces[] = {
    {"r\b", "", 0, HangulAutomaton::kEmpty},
    {"rk\b", "", 0xA4A1, HangulAutomaton::kInitial},       // ㄱ
    {"dhk\b", "", 0xBFC0, HangulAutomaton::kVowel},        // 오
    {"rkr\b", "", 0xB0A1, HangulAutomaton::kVowel},        // 가
    {"dhks\b", "", 0xBFCD, HangulAutomaton::kDoubleVowel}, // 와
    {"rkfr\b", "", 0xB0A5, HangulAutomaton::kFinal},       // 갈
    {"rkfr\b\b\b\b", "", 0, HangulAutomaton::kEmpty},      // every jamo
    {"rkfr\b\b\b\b\b", "", 0, HangulAutomaton::kEmpty},    // and nothing more
    {"\b", "", 0, HangulAutomaton::kEmpty},
    {"rkrk\b\b", "B0A1", 0, HangulAutomaton::kEmpty}, // 가
    {"rkrk\b\b\b", "", 0, HangulAutomaton::kEmpty},   // a syllable loses both bytes
    {"rkrt1\b\b", "", 0, HangulAutomaton::kEmpty},    // 갃's trail byte is a letter
    {"k\b", "", 0, HangulAutomaton::kEmpty},          // a lone vowel
    {"hk\b", "A4C7", 0, HangulAutomaton::kEmpty},     // ㅗ
    {"rk1\b", "B0A1", 0, HangulAutomaton::kEmpty},
    {"1&\b", "31", 0, HangulAutomaton::kEmpty}, // "&&" goes whole
    {"&&\b", "2626", 0, HangulAutomaton::kEmpty},
    {"rk&\b\b", "", 0, HangulAutomaton::kEmpty},
    {"rk\brk", "A4A1", 0xB0A1, HangulAutomaton::kVowel},      // ㄱ, then 가
    {"dhks\b\bl", "", 0xBFDC, HangulAutomaton::kDoubleVowel}, // 외
};

TEST(HangulAutomaton, BackspaceStepsBackFromEveryState)
{
    for (const Backspace& b : kBackspaces) {
        SCOPED_TRACE(::testing::PrintToString(std::string(b.keys)));
        HangulAutomaton automaton;
        Feed(automaton, b.keys);
        EXPECT_EQ(b.committed, Hex(automaton.GetCommittedBytes()));
        EXPECT_EQ(b.composing,
                  static_cast<WORD>((automaton.GetComposingCode() << 8) | (automaton.GetComposingCode() >> 8)));
        EXPECT_EQ(b.state, automaton.GetState());
    }
}

TEST(HangulAutomaton, FeedKeyTellsWhenASyllableWasCommitted)
{
    HangulAutomaton automaton;
    EXPECT_FALSE(automaton.FeedKey('r'));
    EXPECT_FALSE(automaton.FeedKey('k'));
    EXPECT_FALSE(automaton.FeedKey('r'));
    // 각 is committed, but the last step (the ㄱ fed again) only began 가.
    EXPECT_FALSE(automaton.FeedKey('r'));
    EXPECT_FALSE(automaton.FeedKey('k'));
    // 가 is committed and the ㅏ fed again is a lone vowel, committed too.
    EXPECT_TRUE(automaton.FeedKey('k'));
    EXPECT_FALSE(automaton.FeedKey('1'));
    EXPECT_FALSE(automaton.FeedKey('r'));
    EXPECT_TRUE(automaton.FeedKey('1')); // ㄱ goes before the "1"
    EXPECT_EQ("B0A2B0A1A4BF31A4A131", Hex(automaton.GetCommittedBytes()));
}

TEST(HangulAutomaton, EnglishModeWritesEveryKeyAsOneByte)
{
    HangulAutomaton automaton;
    automaton.SetKoreanMode(FALSE);
    Feed(automaton, "rkA1 &?");
    EXPECT_EQ("726B41312026263F", Hex(automaton.GetCommittedBytes()));
    EXPECT_EQ(HangulAutomaton::kEmpty, automaton.GetState());
    WCHAR text[16];
    EXPECT_EQ(8, automaton.GetOutputText(text, 16));
    EXPECT_EQ(std::u16string(u"rkA1 &&?"), std::u16string(text));
    Feed(automaton, "\b\b");
    EXPECT_EQ("726B413120", Hex(automaton.GetCommittedBytes()));
}

TEST(HangulAutomaton, SwitchingToEnglishCommitsTheSyllableAndKeepsTheMode)
{
    HangulAutomaton automaton;
    Feed(automaton, "rk");
    automaton.SetKoreanMode(FALSE);
    Feed(automaton, "rk");
    EXPECT_EQ("B0A1726B", Hex(automaton.GetCommittedBytes()));
    EXPECT_FALSE(automaton.IsKoreanMode());
    automaton.SetKoreanMode(TRUE);
    Feed(automaton, "rk");
    EXPECT_EQ(0xA1B0, automaton.GetComposingCode());
}

TEST(HangulAutomaton, ResetEmptiesTextAndCompositionAndKeepsTheMode)
{
    HangulAutomaton automaton;
    Feed(automaton, "dkssud");
    automaton.Reset();
    EXPECT_EQ("", Hex(automaton.GetCommittedBytes()));
    EXPECT_EQ(0, automaton.GetComposingJohab());
    EXPECT_EQ(0, automaton.GetComposingCode());
    EXPECT_EQ(HangulAutomaton::kEmpty, automaton.GetState());
    WCHAR text[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(0, automaton.GetOutputText(text, 4));
    EXPECT_EQ(0, text[0]);
    automaton.SetKoreanMode(FALSE);
    automaton.Reset();
    EXPECT_FALSE(automaton.IsKoreanMode());
}

TEST(HangulAutomaton, OutputTextIsTheCommittedTextInWideCharacters)
{
    HangulAutomaton automaton;
    Feed(automaton, "dkssudgktpdy&1rk");
    WCHAR text[HangulAutomaton::kMaxTextChars + 1];
    EXPECT_EQ(8, automaton.GetOutputText(text, HangulAutomaton::kMaxTextChars + 1));
    EXPECT_EQ(std::u16string(u"안녕하세요&&1"), std::u16string(text));
    // A short buffer gets what fits and a terminator; the length is whole.
    WCHAR shortText[3] = {u'#', u'#', u'#'};
    EXPECT_EQ(8, automaton.GetOutputText(shortText, 3));
    EXPECT_EQ(std::u16string(u"안녕"), std::u16string(shortText));
    EXPECT_EQ(8, automaton.GetOutputText(nullptr, 0));
    EXPECT_EQ(8, automaton.GetCommittedChars());
}

TEST(HangulAutomaton, CommittedTextStopsAtItsBound)
{
    constexpr int kMax = HangulAutomaton::kMaxTextChars;
    struct Case {
        const char* unit; // typed again and again
        bool korean;
        int chars; // what the text holds at the end
        int bytes;
    };
    const Case cases[] = {
        {"a", false, kMax, kMax},
        {"rk", true, kMax, 2 * kMax},    // syllables
        {"k", true, kMax, 2 * kMax},     // lone vowels
        {"&", true, kMax - 1, kMax - 1}, // "&&" is never split
        {"rk&", true, kMax, kMax / 3 * 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        HangulAutomaton automaton;
        automaton.SetKoreanMode(c.korean);
        for (int i = 0; i < 2 * kMax; ++i)
            Feed(automaton, c.unit);
        EXPECT_EQ(c.chars, automaton.GetCommittedChars());
        EXPECT_EQ(c.bytes, static_cast<int>(automaton.GetCommittedBytes().size()));
        WCHAR text[kMax + 1];
        EXPECT_EQ(c.chars, automaton.GetOutputText(text, kMax + 1));
        EXPECT_EQ(0, text[kMax]);
    }
}

TEST(HangulAutomaton, AFullTextStillComposesAndTakesBackspace)
{
    HangulAutomaton automaton;
    for (int i = 0; i < HangulAutomaton::kMaxTextChars; ++i)
        Feed(automaton, "k");
    Feed(automaton, "rkr");
    EXPECT_EQ(0xA2B0, automaton.GetComposingCode()); // 각
    Feed(automaton, "1");                            // neither 각 nor "1" fits
    EXPECT_EQ(HangulAutomaton::kMaxTextChars, automaton.GetCommittedChars());
    EXPECT_EQ(0, automaton.GetComposingCode());
    Feed(automaton, "\b1");
    EXPECT_EQ(HangulAutomaton::kMaxTextChars, automaton.GetCommittedChars());
    EXPECT_EQ('1', automaton.GetCommittedBytes().back());
}

TEST(HangulAutomaton, EveryJohabSyllableConvertsAsTheCodePagesSay)
{
    // The initial and vowel fields of a word with both filled (the final
    // codes run 2-29, without 18).
    constexpr int kFills = 0xFFE0;
    constexpr int kLoneFinal = 0x8440;
    int syllables = 0;
    int finalsAlsoInitials = 0;
    for (int word = 0x8000; word <= 0xFFFF; ++word) {
        const WCHAR unicode = IconvToUnicode("JOHAB", static_cast<WORD>(word));
        const bool syllable = unicode >= 0xAC00 && unicode <= 0xD7A3;
        const bool jamo = unicode >= 0x3131 && unicode <= 0x3163;
        const WORD code = JohabToCodePage(static_cast<WORD>(word));
        if (!syllable && !jamo) {
            // A lone final consonant that is an initial too: the C library
            // knows it only in its initial form, and it gives a consonant.
            const int final = word & 0x1F;
            if ((word & kFills) == kLoneFinal && final >= 2 && final <= 29 && final != 18) {
                const WCHAR consonant = IconvToUnicode("CP949", code);
                EXPECT_TRUE(consonant >= 0x3131 && consonant <= 0x314E) << std::hex << word;
                ++finalsAlsoInitials;
                continue;
            }
            // Johab's other codes (symbols, hanja) and the unused ones go
            // out unchanged.
            EXPECT_EQ(word, code) << std::hex << word;
            continue;
        }
        syllables += syllable;
        ASSERT_EQ(unicode, IconvToUnicode("CP949", code)) << std::hex << word;
    }
    EXPECT_EQ(11172, syllables);
    EXPECT_EQ(16, finalsAlsoInitials);
    EXPECT_EQ(0x1234, JohabToCodePage(0x1234));
    EXPECT_EQ(HangulAutomaton::kEmptySyllable, JohabToCodePage(HangulAutomaton::kEmptySyllable));
}

TEST(HangulAutomaton, ByteClassesWalkFromTheStart)
{
    const char text[] = "a\xB0\xA1\x81\x42\xB0\xB0\xB0";
    const int length = sizeof text - 1;
    const int expected[] = {0, 1, 2, 1, 2, 1, 2, 1, -1};
    for (int i = 0; i <= length; ++i)
        EXPECT_EQ(expected[i], CodePageByteClass(text, length, i)) << i;
    EXPECT_EQ(-1, CodePageByteClass(text, length, -1));
    EXPECT_EQ(-1, CodePageByteClass(nullptr, 0, 0));
}

TEST(HangulAutomaton, ModeCompatiblePairsAreExactlyTheListedOnes)
{
    const HangulAutomaton automaton;
    int compatible = 0;
    for (int before = 0; before <= HangulAutomaton::kDoubleFinal; ++before) {
        for (int after = 0; after <= HangulAutomaton::kDoubleFinal; ++after)
            compatible += automaton.IsModeCompatible(before, after) ? 1 : 0;
    }
    EXPECT_EQ(8, compatible);
    for (const auto& [before, after] : {std::pair{0, 0}, {0, 1}, {1, 1}, {2, 1}, {4, 1}, {4, 2}, {5, 1}, {5, 2}})
        EXPECT_TRUE(automaton.IsModeCompatible(before, after)) << before << "," << after;
}

TEST(HangulAutomaton, SymbolKeysAreVowelsSpaceDigitsAndPunctuation)
{
    HangulAutomaton automaton;
    const struct {
        int key;
        bool korean;
        bool english;
    } cases[] = {
        {'k', true, false}, {'O', true, false},  {'r', false, false}, {'1', true, true},    {' ', true, true},
        {'?', true, true},  {'@', false, false}, {'[', false, false}, {'\b', false, false},
    };
    for (const auto& c : cases) {
        automaton.SetKoreanMode(TRUE);
        EXPECT_EQ(c.korean, automaton.IsSymbolKey(c.key) != 0) << c.key;
        automaton.SetKoreanMode(FALSE);
        EXPECT_EQ(c.english, automaton.IsSymbolKey(c.key) != 0) << c.key;
    }
}

TEST(HangulAutomaton, NonEmptyStrings)
{
    EXPECT_FALSE(IsNonEmptyString(nullptr));
    EXPECT_FALSE(IsNonEmptyString(u""));
    EXPECT_TRUE(IsNonEmptyString(u"가"));
}

} // namespace

#include "Source/ui/HangulAutomaton.h"

#include "platform/io/CodePage.h"

#include <algorithm>
#include <iterator>

namespace {

// Jamo key codes: an initial consonant is kInitialBase + its Johab initial
// code, a vowel kVowelBase + its Johab vowel code, a final consonant
// kFinalBase + its Johab final code.
constexpr int kInitialBase = 0x80;
constexpr int kVowelBase = 0xA0;
constexpr int kFinalBase = 0xC0;
// Keys of the vowel class (the vowels and the characters 0x20-0x3F).
constexpr int kClassMask = 0x60;
constexpr int kVowelClass = 0x20;
// The keys the key table maps in Korean mode.
constexpr int kFirstMappedKey = 33;
constexpr int kLastMappedKey = 127;
constexpr int kAmpersand = '&';
constexpr BYTE kFirstLeadByte = 0x80;

// The Johab word's fields.
constexpr WORD kSyllableBit = 0x8000;
constexpr int kInitialShift = 10;
constexpr int kVowelShift = 5;
constexpr int kFinalShift = 0;
constexpr WORD kFieldMask = 0x1F;
constexpr int kInitialFill = 1;
constexpr int kVowelFill = 2;
constexpr int kFinalFill = 1;
constexpr int kFirstInitial = 2; // ㄱ
constexpr int kLastInitial = 20; // ㅎ

// Unicode's Hangul syllables: initial, vowel and final index composed as
// kSyllableBase + (initial * kVowelCount + vowel) * kFinalCount + final.
constexpr WCHAR kSyllableBase = 0xAC00;
constexpr int kVowelCount = 21;
constexpr int kFinalCount = 28; // with "no final" at 0
// The compatibility jamo of the vowels, in Unicode's vowel order.
constexpr WCHAR kFirstCompatVowel = u'ㅏ';

struct KeyJamo {
    char key;
    BYTE jamo;
};

// The two-set keyboard: the jamo of each letter. A letter without a shifted
// jamo gives the same jamo in both cases.
constexpr KeyJamo kKeyJamo[] = {
    {'r', 0x82}, {'R', 0x83}, {'s', 0x84}, {'S', 0x84}, {'e', 0x85}, {'E', 0x86}, {'f', 0x87}, {'F', 0x87}, {'a', 0x88},
    {'A', 0x88}, {'q', 0x89}, {'Q', 0x8A}, {'t', 0x8B}, {'T', 0x8C}, {'d', 0x8D}, {'D', 0x8D}, {'w', 0x8E}, {'W', 0x8F},
    {'c', 0x90}, {'C', 0x90}, {'z', 0x91}, {'Z', 0x91}, {'x', 0x92}, {'X', 0x92}, {'v', 0x93}, {'V', 0x93}, {'g', 0x94},
    {'G', 0x94}, {'k', 0xA3}, {'K', 0xA3}, {'o', 0xA4}, {'i', 0xA5}, {'I', 0xA5}, {'O', 0xA6}, {'j', 0xA7}, {'J', 0xA7},
    {'p', 0xAA}, {'P', 0xAC}, {'u', 0xAB}, {'U', 0xAB}, {'h', 0xAD}, {'H', 0xAD}, {'y', 0xB3}, {'Y', 0xB3}, {'n', 0xB4},
    {'N', 0xB4}, {'b', 0xBA}, {'B', 0xBA}, {'m', 0xBB}, {'M', 0xBB}, {'l', 0xBD}, {'L', 0xBD},
};

constexpr std::array<BYTE, kLastMappedKey + 1> MakeKeyTable()
{
    std::array<BYTE, kLastMappedKey + 1> table{};
    for (const KeyJamo& row : kKeyJamo)
        table[static_cast<BYTE>(row.key)] = row.jamo;
    return table;
}
constexpr std::array<BYTE, kLastMappedKey + 1> kKeyTable = MakeKeyTable();

// {first, second, result}: two vowels that make one, two consonants that
// make one final.
struct JamoPair {
    BYTE first;
    BYTE second;
    BYTE result;
};
constexpr JamoPair kDoubleVowels[] = {
    {0xAD, 0xA3, 0xAE}, {0xAD, 0xA4, 0xAF}, {0xAD, 0xBD, 0xB2}, {0xB4, 0xA7, 0xB5},
    {0xB4, 0xAA, 0xB6}, {0xB4, 0xBD, 0xB7}, {0xBB, 0xBD, 0xBC},
};
constexpr JamoPair kDoubleFinals[] = {
    {0x82, 0x8B, 0xC4}, {0x84, 0x8E, 0xC6}, {0x84, 0x94, 0xC7}, {0x87, 0x82, 0xCA},
    {0x87, 0x88, 0xCB}, {0x87, 0x89, 0xCC}, {0x87, 0x8B, 0xCD},
};

// The final key code of each initial consonant, by its Johab initial code;
// 0 for ㄸ, ㅃ and ㅉ, which are never finals.
constexpr BYTE kInitialToFinal[kLastInitial + 1] = {
    0, 0, 0xC2, 0xC3, 0xC5, 0xC8, 0, 0xC9, 0xD1, 0xD3, 0, 0xD5, 0xD6, 0xD7, 0xD8, 0, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD,
};

// Unicode's index of each Johab vowel code and final code; -1 for a code
// that names none.
constexpr signed char kVowelIndex[32] = {
    -1, -1, -1, 0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,  8,  9,  10,
    -1, -1, 11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1,
};
constexpr signed char kFinalIndex[32] = {
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
    15, 16, -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1,
};
// The compatibility jamo of the initials and the finals, in Unicode's order.
constexpr WCHAR kInitialCompat[] = {
    u'ㄱ', u'ㄲ', u'ㄴ', u'ㄷ', u'ㄸ', u'ㄹ', u'ㅁ', u'ㅂ', u'ㅃ', u'ㅅ',
    u'ㅆ', u'ㅇ', u'ㅈ', u'ㅉ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ',
};
constexpr WCHAR kFinalCompat[kFinalCount] = {
    0,     u'ㄱ', u'ㄲ', u'ㄳ', u'ㄴ', u'ㄵ', u'ㄶ', u'ㄷ', u'ㄹ', u'ㄺ', u'ㄻ', u'ㄼ', u'ㄽ', u'ㄾ',
    u'ㄿ', u'ㅀ', u'ㅁ', u'ㅂ', u'ㅄ', u'ㅅ', u'ㅆ', u'ㅇ', u'ㅈ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ',
};

// The state pairs (before, after) of IsModeCompatible.
constexpr int kCompatiblePairs[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {4, 1}, {4, 2}, {5, 1}, {5, 2}};

// The step states that never stay: the key starts the next syllable, or a
// vowel takes the last final consonant along.
constexpr int kStartsNext = 6;
constexpr int kTakesFinal = 7;

bool IsVowelClass(int key)
{
    return (key & kClassMask) == kVowelClass;
}

BYTE FindPair(const JamoPair* rows, size_t count, BYTE first, BYTE second)
{
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].first == first && rows[i].second == second)
            return rows[i].result;
    }
    return 0;
}

BYTE FindDoubleVowel(BYTE first, BYTE second)
{
    return FindPair(kDoubleVowels, std::size(kDoubleVowels), first, second);
}

BYTE FindDoubleFinal(BYTE first, BYTE second)
{
    return FindPair(kDoubleFinals, std::size(kDoubleFinals), first, second);
}

BYTE FinalOf(BYTE initial)
{
    const int code = initial - kInitialBase;
    return code >= 0 && code <= kLastInitial ? kInitialToFinal[code] : 0;
}

WORD WithField(WORD word, int shift, int code)
{
    return static_cast<WORD>((word & ~(kFieldMask << shift)) | ((code & kFieldMask) << shift));
}

// The Unicode character of a Johab word: a modern syllable, or the
// compatibility jamo of a lone initial, vowel or final; 0 for any other.
WCHAR UnicodeOfJohab(WORD johab)
{
    if (!(johab & kSyllableBit))
        return 0;
    const int initial = (johab >> kInitialShift) & kFieldMask;
    const int vowel = (johab >> kVowelShift) & kFieldMask;
    const int final = johab & kFieldMask;
    const bool hasInitial = initial >= kFirstInitial && initial <= kLastInitial;
    const int vowelIndex = kVowelIndex[vowel];
    const int finalIndex = kFinalIndex[final];
    if (hasInitial && vowelIndex >= 0 && finalIndex >= 0)
        return static_cast<WCHAR>(kSyllableBase + ((initial - kFirstInitial) * kVowelCount + vowelIndex) * kFinalCount
                                  + finalIndex);
    if (hasInitial && vowel == kVowelFill && final == kFinalFill)
        return kInitialCompat[initial - kFirstInitial];
    if (initial == kInitialFill && vowelIndex >= 0 && final == kFinalFill)
        return static_cast<WCHAR>(kFirstCompatVowel + vowelIndex);
    if (initial == kInitialFill && vowel == kVowelFill && finalIndex > 0)
        return kFinalCompat[finalIndex];
    return 0;
}

// The code page 949 code of a Johab word, through the code page's own
// table; false when the word is no syllable or jamo.
bool ToCodePage(WORD johab, WORD* code)
{
    const WCHAR ch = UnicodeOfJohab(johab);
    if (!ch)
        return false;
    char bytes[2] = {0, 0};
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, &ch, 1, bytes, 2, nullptr, &usedDefault) != 2 || usedDefault)
        return false;
    *code = static_cast<WORD>((static_cast<BYTE>(bytes[0]) << 8) | static_cast<BYTE>(bytes[1]));
    return true;
}

// The characters of a code page 949 text: one per single or lead byte.
int CountChars(const char* text, int length)
{
    int chars = 0;
    for (int i = 0; i < length; ++i, ++chars) {
        if (static_cast<BYTE>(text[i]) >= kFirstLeadByte)
            ++i;
    }
    return chars;
}

} // namespace

// ---------------------------------------------------------------------------
// Keys

int HangulAutomaton::MapKey(int key) const
{
    if (m_bKorean && key >= kFirstMappedKey && key <= kLastMappedKey && kKeyTable[key])
        return kKeyTable[key];
    return key;
}

BOOL HangulAutomaton::FeedKey(int key)
{
    BOOL completed = Step(key);
    while (m_nRefeed > 0)
        completed = Step(m_refeed[--m_nRefeed]);
    RefreshComposingCode();
    return completed;
}

BOOL HangulAutomaton::Step(int key)
{
    const int mapped = MapKey(key);
    if (mapped != key) {
        if (!AddJamo(static_cast<BYTE>(mapped), key))
            return FALSE;
        CommitComposition();
        ResetComposition();
        return TRUE;
    }
    if (key == kBackspace) {
        if (!RemoveLastJamo() && m_nTextBytes > 0)
            RemoveLastCharacter();
        return FALSE;
    }
    // A NUL would end the text early and a byte of 0x80 or more would be
    // read as half of a two-byte character: neither is written.
    if (key <= 0 || key >= kFirstLeadByte)
        return FALSE;
    BOOL committed = FALSE;
    if (m_nState != kEmpty) {
        CommitComposition();
        ResetComposition();
        committed = TRUE;
    }
    if (key == kAmpersand) {
        const char pair[2] = {kAmpersand, kAmpersand};
        AppendBytes(pair, 2, 2);
    } else {
        const char ch = static_cast<char>(key);
        AppendBytes(&ch, 1, 1);
    }
    ClearComposition();
    return committed;
}

void HangulAutomaton::Reset()
{
    m_szText.fill(0);
    m_nTextBytes = 0;
    m_nTextChars = 0;
    m_nRefeed = 0;
    ResetComposition();
    RefreshComposingCode();
}

// ---------------------------------------------------------------------------
// Composition

int HangulAutomaton::NextState(BYTE jamo) const
{
    const bool vowel = IsVowelClass(jamo);
    const bool finalCapable = !vowel && FinalOf(jamo) != 0;
    const BYTE previous = m_nEntries ? m_entries[m_nEntries - 1].jamo : 0;
    switch (m_nState) {
    case kEmpty:
        return vowel ? kVowel : kInitial;
    case kInitial:
        return vowel ? kVowel : kStartsNext;
    case kVowel:
        if (vowel)
            return FindDoubleVowel(previous, jamo) ? kDoubleVowel : kStartsNext;
        return finalCapable ? kFinal : kStartsNext;
    case kDoubleVowel:
        return !vowel && finalCapable ? kFinal : kStartsNext;
    case kFinal:
        if (vowel)
            return kTakesFinal;
        return FindDoubleFinal(previous, jamo) ? kDoubleFinal : kStartsNext;
    case kDoubleFinal:
        return vowel ? kTakesFinal : kStartsNext;
    default:
        return kStartsNext;
    }
}

BOOL HangulAutomaton::AddJamo(BYTE jamo, int typed)
{
    const WORD base = m_nEntries ? m_entries[m_nEntries - 1].word : kEmptySyllable;
    const BYTE previous = m_nEntries ? m_entries[m_nEntries - 1].jamo : 0;
    const int next = NextState(jamo);
    switch (next) {
    case kInitial:
        PushEntry(next, WithField(base, kInitialShift, jamo - kInitialBase), jamo, typed);
        break;
    case kVowel:
        PushEntry(next, WithField(base, kVowelShift, jamo - kVowelBase), jamo, typed);
        if (m_nState == kEmpty) {
            // A vowel without an initial is written at once as a lone jamo.
            return TRUE;
        }
        break;
    case kDoubleVowel:
        PushEntry(next, WithField(base, kVowelShift, FindDoubleVowel(previous, jamo) - kVowelBase), jamo, typed);
        break;
    case kFinal:
        PushEntry(next, WithField(base, kFinalShift, FinalOf(jamo) - kFinalBase), jamo, typed);
        break;
    case kDoubleFinal:
        PushEntry(next, WithField(base, kFinalShift, FindDoubleFinal(previous, jamo) - kFinalBase), jamo, typed);
        break;
    case kTakesFinal:
        // The syllable goes without its last final consonant, which is fed
        // again (before the vowel) as the next syllable's initial.
        PushRefeed(typed);
        PushRefeed(m_entries[m_nEntries - 1].typed);
        --m_nEntries;
        m_nState = kEmpty;
        return TRUE;
    default:
        PushRefeed(typed);
        m_nState = kEmpty;
        return TRUE;
    }
    m_nState = next;
    return FALSE;
}

void HangulAutomaton::PushEntry(int state, WORD word, BYTE jamo, int typed)
{
    // The states bound a syllable to kMaxEntries jamo.
    if (m_nEntries < kMaxEntries)
        m_entries[m_nEntries++] = Entry{state, word, jamo, typed};
}

void HangulAutomaton::PushRefeed(int typed)
{
    // At most two keys are fed again, and they are fed before the next.
    if (m_nRefeed < kMaxRefeed)
        m_refeed[m_nRefeed++] = typed;
}

WORD HangulAutomaton::RemoveLastJamo()
{
    if (m_nState == kEmpty || m_nEntries == 0)
        return 0;
    const WORD word = m_entries[--m_nEntries].word;
    // Each entry keeps the state its jamo made: the one below the removed
    // jamo is the state to return to.
    m_nState = m_nEntries ? m_entries[m_nEntries - 1].state : kEmpty;
    return word;
}

BOOL HangulAutomaton::ClearComposition()
{
    if (m_nState == kEmpty)
        return FALSE;
    ResetComposition();
    return TRUE;
}

void HangulAutomaton::ResetComposition()
{
    m_entries.fill(Entry{});
    m_nEntries = 0;
    m_nState = kEmpty;
}

WORD HangulAutomaton::GetComposingJohab() const
{
    return m_nEntries ? m_entries[m_nEntries - 1].word : 0;
}

void HangulAutomaton::RefreshComposingCode()
{
    WORD code = 0;
    m_szComposing.fill(0);
    m_wComposingCode = 0;
    if (ToCodePage(GetComposingJohab(), &code)) {
        m_szComposing[0] = static_cast<char>(code >> 8);
        m_szComposing[1] = static_cast<char>(code & 0xFF);
        m_wComposingCode = static_cast<WORD>((code >> 8) | (code << 8));
    }
}

// ---------------------------------------------------------------------------
// The committed text

void HangulAutomaton::CommitComposition()
{
    WORD code = 0;
    if (!ToCodePage(GetComposingJohab(), &code))
        return;
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    AppendBytes(bytes, 2, 1);
}

void HangulAutomaton::AppendBytes(const char* bytes, int count, int chars)
{
    if (m_nTextBytes + count > kTextBytes || m_nTextChars + chars > kMaxTextChars)
        return;
    std::copy(bytes, bytes + count, m_szText.begin() + m_nTextBytes);
    m_nTextBytes += count;
    m_nTextChars += chars;
}

void HangulAutomaton::RemoveLastCharacter()
{
    int length = m_nTextBytes;
    // A two-byte character loses both bytes, a doubled "&" both of its.
    if (CodePageByteClass(m_szText.data(), length, length - 1) == 2)
        --length;
    if (length > 0 && m_szText[length - 1] == kAmpersand)
        --length;
    if (length > 0)
        --length;
    std::fill(m_szText.begin() + length, m_szText.begin() + m_nTextBytes, 0);
    m_nTextBytes = length;
    m_nTextChars = CountChars(m_szText.data(), length);
}

// ---------------------------------------------------------------------------
// Reading out

BOOL HangulAutomaton::GetComposingText(WCHAR* buffer) const
{
    if (!buffer)
        return FALSE;
    buffer[0] = 0;
    buffer[1] = 0;
    if (!m_szComposing[0])
        return FALSE;
    if (MultiByteToWideChar(CP_ACP, 0, m_szComposing.data(), 2, buffer, 1) != 1)
        buffer[0] = 0;
    return buffer[0] != 0;
}

int HangulAutomaton::GetOutputText(WCHAR* buffer, int capacity) const
{
    std::array<WCHAR, kMaxTextChars> wide{};
    int length = 0;
    if (m_nTextBytes > 0)
        length = MultiByteToWideChar(CP_ACP, 0, m_szText.data(), m_nTextBytes, wide.data(), kMaxTextChars);
    if (buffer && capacity > 0) {
        std::fill(buffer, buffer + capacity, 0);
        std::copy(wide.begin(), wide.begin() + std::min(length, capacity - 1), buffer);
    }
    return length;
}

// ---------------------------------------------------------------------------
// Questions of the soft keyboard

BOOL HangulAutomaton::IsModeCompatible(int before, int after) const
{
    for (const auto& pair : kCompatiblePairs) {
        if (pair[0] == before && pair[1] == after)
            return TRUE;
    }
    return FALSE;
}

BOOL HangulAutomaton::IsSymbolKey(int key) const
{
    return IsVowelClass(MapKey(key)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Free helpers

HangulAutomaton& GetHangulAutomaton()
{
    static HangulAutomaton automaton;
    return automaton;
}

WORD JohabToCodePage(WORD johab)
{
    WORD code = 0;
    return ToCodePage(johab, &code) ? code : johab;
}

int CodePageByteClass(const char* text, int length, int index)
{
    if (!text || index < 0 || length < index + 1)
        return -1;
    int byteClass = 0;
    for (int i = 0; i <= index; ++i)
        byteClass = byteClass == 1 ? 2 : (static_cast<BYTE>(text[i]) >= kFirstLeadByte ? 1 : 0);
    return byteClass;
}

BOOL IsNonEmptyString(LPCWSTR text)
{
    return text && text[0] ? TRUE : FALSE;
}

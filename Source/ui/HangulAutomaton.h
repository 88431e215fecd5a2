// HangulAutomaton: turns the keys of the two-set Korean keyboard into Korean
// text. A Latin letter is taken as the jamo printed beside it (r ㄱ, k ㅏ,
// ...); jamo are composed into a syllable held as a Johab word (bit 15 set,
// bits 10-14 the initial, 5-9 the vowel, 0-4 the final consonant, each in
// Johab's code values), and each finished syllable is committed to a text in
// code page 949 (one byte per ASCII character, two bytes per syllable or
// lone jamo), which the screens read as a wide string.
//
// A syllable is finished when the next key cannot join it, when a key that
// is no jamo arrives, or when it is a lone vowel. A vowel after a final
// consonant takes that consonant as its initial ("각" + ㅏ gives "가가").
// Backspace removes the last jamo of the syllable in composition, else the
// last character of the committed text. An ampersand is committed doubled
// ("&&"), so that a text drawn with prefix processing shows one "&".
//
// The committed text holds at most kMaxTextChars characters (the soft
// keyboard's 260-character buffers less their terminator): a character that
// does not fit any more is dropped, and the text stays whole.
#pragma once

#include "Source/ui/HangulInput.h"
#include "platform/base/Types.h"

#include <array>
#include <string_view>

class HangulAutomaton : public CHangulInput {
public:
    // The stored states: what the syllable in composition holds.
    enum State : int {
        kEmpty = 0,       // nothing in composition
        kInitial = 1,     // an initial consonant
        kVowel = 2,       // initial and vowel
        kDoubleVowel = 3, // initial and a vowel of two
        kFinal = 4,       // initial, vowel and a final consonant
        kDoubleFinal = 5, // initial, vowel and a final of two consonants
    };

    // The typed key that removes a jamo or a character.
    static constexpr int kBackspace = 8;
    // The committed text's room in bytes and in characters.
    static constexpr int kTextBytes = 1000;
    static constexpr int kMaxTextChars = 259;
    // Johab's empty syllable: the fill codes of initial, vowel and final.
    static constexpr WORD kEmptySyllable = 0x8441;

    // Korean mode on, nothing composed or committed.
    HangulAutomaton() = default;

    // Feeds one typed key: a character code 1-127, or kBackspace. In Korean
    // mode the letters are jamo; digits, punctuation and space are written
    // as they are in either mode. Other codes (0, 128 and up) are ignored.
    // Returns TRUE when the last step run committed a syllable.
    BOOL FeedKey(int key) override;
    // Empties the committed text and the composition (the mode stays).
    void Reset() override;

    // The stored state (a State).
    int GetState() const override { return m_nState; }
    // Korean mode: letters are jamo. Off (English mode): every key is
    // written as one byte. A syllable in composition is committed by the
    // next key.
    void SetKoreanMode(BOOL on) { m_bKorean = on ? TRUE : FALSE; }
    BOOL IsKoreanMode() const { return m_bKorean; }

    // The Johab word of the syllable in composition, 0 when there is none.
    WORD GetComposingJohab() const;
    // Its code page 949 code with the bytes swapped (the low byte is the
    // lead byte), 0 when nothing is composed.
    WORD GetComposingCode() const { return m_wComposingCode; }
    // The syllable in composition (at most one character) and a terminator
    // into buffer[0..1]; TRUE when there is one.
    BOOL GetComposingText(WCHAR* buffer) const override;
    // The committed text: at most capacity - 1 characters and a terminator
    // into buffer (the rest of the buffer zeroed). Returns the whole text's
    // length in characters, which fits when capacity exceeds kMaxTextChars.
    int GetOutputText(WCHAR* buffer, int capacity) const override;
    // The committed text's code page 949 bytes and its length in characters.
    std::string_view GetCommittedBytes() const { return {m_szText.data(), static_cast<size_t>(m_nTextBytes)}; }
    int GetCommittedChars() const { return m_nTextChars; }

    // TRUE exactly for the state pairs (before a key, after it) by which the
    // key committed the previous syllable and began a new one, or left the
    // syllable going: (0,0) (0,1) (1,1) (2,1) (4,1) (4,2) (5,1) (5,2).
    BOOL IsModeCompatible(int before, int after) const override;
    // TRUE when the key (as a jamo in Korean mode) is of the vowel class:
    // a vowel, or a space, digit or punctuation of 0x20-0x3F.
    BOOL IsSymbolKey(int key) const override;

    // The key as the automaton takes it: the jamo key code of a letter in
    // Korean mode, else the key itself.
    int MapKey(int key) const;

private:
    // One jamo of the syllable in composition.
    struct Entry {
        int state; // the state after this jamo
        WORD word; // the syllable so far
        BYTE jamo; // the jamo key code as fed
        int typed; // the key as typed
    };
    // A syllable holds at most five jamo (initial, two vowels, two finals);
    // at most two keys wait to be fed again.
    static constexpr int kMaxEntries = 5;
    static constexpr int kMaxRefeed = 2;

    BOOL Step(int key);
    // Applies one jamo; TRUE when the syllable in composition is finished.
    BOOL AddJamo(BYTE jamo, int typed);
    int NextState(BYTE jamo) const;
    void PushEntry(int state, WORD word, BYTE jamo, int typed);
    void PushRefeed(int typed);
    // Removes the last jamo; its syllable word, 0 when nothing was composed.
    WORD RemoveLastJamo();
    void RemoveLastCharacter();
    // 1 when a composition was dropped.
    BOOL ClearComposition();
    void ResetComposition();
    void CommitComposition();
    void RefreshComposingCode();
    // Appends whole characters when they fit, else nothing.
    void AppendBytes(const char* bytes, int count, int chars);

    BOOL m_bKorean = TRUE;
    int m_nState = kEmpty;
    int m_nEntries = 0;
    std::array<Entry, kMaxEntries> m_entries{};
    int m_nRefeed = 0;
    std::array<int, kMaxRefeed> m_refeed{};
    std::array<char, kTextBytes> m_szText{};
    int m_nTextBytes = 0;
    int m_nTextChars = 0;
    WORD m_wComposingCode = 0;
    std::array<char, 3> m_szComposing{};
};

// The program's one automaton, alive from its first use to exit.
HangulAutomaton& GetHangulAutomaton();

// The code page 949 code of a Johab word: a modern syllable gives its
// syllable, a lone jamo (the other two parts fill) its compatibility jamo
// (0xA4A1-0xA4D3); any other word comes back unchanged.
WORD JohabToCodePage(WORD johab);
// The class of the byte at index in a code page 949 text of length bytes,
// walking from the start: 0 a single byte, 1 a lead byte (0x80 and up), 2
// the byte after a lead byte; -1 past the end.
int CodePageByteClass(const char* text, int length, int index);
// TRUE when the wide text is not empty.
BOOL IsNonEmptyString(LPCWSTR text);

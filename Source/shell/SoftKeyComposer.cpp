/*
 * Maps soft-keyboard jamo to the Latin keys of the two-set Korean layout, feeds them to a
 * CHangulInput automaton, and turns its composing text and committed output into up to two
 * IxTextInput records for the focused edit. Compose compares what the automaton held before and
 * after the key to choose between inserting or replacing the composing syllable, committing one
 * character and inserting the next, or removing text on backspace. m_nDeletePending and m_nPrevKey
 * carry over between calls, and Reset clears them together with the automaton and the buffers.
 */
#include "Source/shell/SoftKeyComposer.h"

#include "Lib_cpp/core/Window.h"

#include <string>

namespace {

// The soft keyboard's jamo and the keys of the two-set Korean keyboard

struct JamoKey {
    WCHAR jamo;
    char key;
};

constexpr int kSoftKeyComposerBackspace = 8;
// Upper-case keys stand for the shifted jamo of the layout; the last row maps backspace (8) to
// itself, so it goes through the automaton as well.
constexpr JamoKey kJamoKeys[] = {
    {u'\u3131', 'r'}, {u'\u3134', 's'},
    {u'\u3137', 'e'}, {u'\u3139', 'f'},
    {u'\u3141', 'a'}, {u'\u3142', 'q'},
    {u'\u3145', 't'}, {u'\u3147', 'd'},
    {u'\u3148', 'w'}, {u'\u314A', 'c'},
    {u'\u314B', 'z'}, {u'\u314C', 'x'},
    {u'\u314D', 'v'}, {u'\u314E', 'g'},
    {u'\u3132', 'R'}, {u'\u3138', 'E'},
    {u'\u3143', 'Q'}, {u'\u3146', 'T'},
    {u'\u3149', 'W'}, {u'\u314F', 'k'},
    {u'\u3151', 'i'}, {u'\u3153', 'j'},
    {u'\u3155', 'u'}, {u'\u3157', 'h'},
    {u'\u315B', 'y'}, {u'\u315C', 'n'},
    {u'\u3160', 'b'}, {u'\u3161', 'm'},
    {u'\u3163', 'l'}, {u'\u3150', 'o'},
    {u'\u3152', 'O'}, {u'\u3154', 'p'},
    {u'\u3156', 'P'}, {WCHAR(kSoftKeyComposerBackspace), char(kSoftKeyComposerBackspace)},
};

// Linear search; 0 for any character not in the table, which Compose treats as plain.
int KeyOfJamo(WCHAR ch)
{
    for (const JamoKey& row : kJamoKeys) {
        if (row.jamo == ch)
            return row.key;
    }
    return 0;
}

} // namespace

void CSoftKeyComposer::ClearText()
{
    // The automaton keeps its state here; only Reset clears that as well.
    m_szComposing.fill(0);
    m_szOutput.fill(0);
    m_szSpare.fill(0);
}

void CSoftKeyComposer::Reset()
{
    if (m_pHangul)
        m_pHangul->Reset();
    ClearText();
    // The remembered key and the pending delete belonged to the old text.
    m_nPrevKey = 0;
    m_nDeletePending = 0;
}

SoftKeyResult CSoftKeyComposer::Compose(WCHAR ch, IxTextInput* first, IxTextInput* second)
{
    const int key = KeyOfJamo(ch);
    // Without the automaton, jamo are plain characters.
    if (!key || !m_pHangul || !first || !second)
        return SoftKeyResult::Plain;
    CHangulInput& hangul = *m_pHangul;
    // This two-character buffer only tests whether a syllable is composing; its text is not used.
    WCHAR before[2] = {0, 0};
    const bool wasComposing = hangul.GetComposingText(before) != 0;
    // This read also fills m_szOutput, which the backspace record below hands to the edit.
    const bool hadOutput = hangul.GetOutputText(m_szOutput.data(), kSoftKeyChars) > 0;
    const int previousState = hangul.GetState();
    // A backspace with nothing composing and no output stays plain, so the edit deletes one
    // character itself.
    if (key == kSoftKeyComposerBackspace && !wasComposing && !hadOutput)
        return SoftKeyResult::Plain;
    hangul.FeedKey(key);
    const int state = hangul.GetState();
    const bool composing = hangul.GetComposingText(m_szComposing.data()) != 0;
    const int outputLength = hangul.GetOutputText(m_szOutput.data(), kSoftKeyChars);

    if (key == kSoftKeyComposerBackspace) {
        if (wasComposing) {
            // The syllable shrank: replace it. It vanished: remove it and remember the delete for
            // the next backspace.
            if (composing) {
                *first = IxTextInput{IxTextInput::ReplaceComposing, m_szComposing.data(), 1, 1};
            } else {
                *first = IxTextInput{IxTextInput::RemoveComposing, u"", 0, 1};
                m_nDeletePending = 1;
            }
            return SoftKeyResult::Taken;
        }
        if (m_nDeletePending) {
            m_szComposing.fill(0);
            // The pending flag stays set, so further backspaces keep being refused until a key
            // other than backspace clears it.
            return SoftKeyResult::Refused;
        }
        *first = IxTextInput{IxTextInput::RemoveComposing, m_szOutput.data(), 1, 1};
        m_nDeletePending = 1;
        return SoftKeyResult::Taken;
    }

    if (!composing) {
        // When the output fills the buffer, the key is taken with no records written and the
        // remembered key and delete stay as they were.
        if (outputLength + 1 >= kSoftKeyChars)
            return SoftKeyResult::Taken;
        // The records point at the last characters of the output, never
        // before its start.
        const WCHAR* last = outputLength >= 1 ? &m_szOutput[outputLength - 1] : nullptr;
        // Two symbol keys in a row with no delete between them: the second-last output character
        // is committed and the last is inserted.
        if (!m_nDeletePending && outputLength >= 2 && hangul.IsSymbolKey(key) && hangul.IsSymbolKey(m_nPrevKey)) {
            *first = IxTextInput{IxTextInput::CommitComposing, &m_szOutput[outputLength - 2], 1, 1};
            *second = IxTextInput{IxTextInput::Insert, last, 1, 0};
        } else if (last) {
            *first = IxTextInput{IxTextInput::Insert, last, 1, 0};
        }
    } else {
        const int length = static_cast<int>(std::char_traits<WCHAR>::length(m_szComposing.data()));
        // State 1 inserts the composing text as new; states 2 to 5 replace the current composing
        // text; other states write no record here.
        if (state == 1)
            *first = IxTextInput{IxTextInput::Insert, m_szComposing.data(), length, 0};
        else if (state >= 2 && state <= 5)
            *first = IxTextInput{IxTextInput::ReplaceComposing, m_szComposing.data(), length, 1};
        // When the automaton calls the old and new states compatible and there is output, this
        // pair overrides the record above: the last output character is committed and the new
        // composing text is inserted after it.
        if (!m_nDeletePending && hangul.IsModeCompatible(previousState, state) && outputLength >= 1
            && outputLength < kSoftKeyChars) {
            *first = IxTextInput{IxTextInput::CommitComposing, &m_szOutput[outputLength - 1], 1, 1};
            *second = IxTextInput{IxTextInput::Insert, m_szComposing.data(), length, 0};
        }
    }
    // Reached by every taken key except backspace and the full-buffer return; it clears the delete
    // and remembers the key for the next symbol check.
    m_nDeletePending = 0;
    m_nPrevKey = key;
    return SoftKeyResult::Taken;
}

// CSoftKeyComposer: the soft keyboard's Korean text composition. A jamo key
// goes through the Hangul input automaton the keyboard is given (through
// the CHangulInput interface); the composer turns the automaton's state,
// composing syllable and committed output into the text records the
// focused edit applies. Without an automaton, or for any other character,
// the key is a plain character and the caller hands it on unchanged.
#pragma once

#include "Source/shell/MainWndCodes.h"
#include "Source/ui/HangulInput.h"
#include "platform/base/Types.h"

#include <array>

struct IxTextInput;

enum class SoftKeyResult {
    Plain,   // not composed here: the character goes on as it is
    Taken,   // the records are filled
    Refused, // a second delete of a syllable already removed
};

class CSoftKeyComposer {
public:
    // The automaton to compose with (not owned); null: jamo are plain
    // characters.
    void SetHangulInput(CHangulInput* automaton) { m_pHangul = automaton; }
    CHangulInput* GetHangulInput() const { return m_pHangul; }
    // The automaton and the text buffers start empty, with no key
    // remembered.
    void Reset();
    // Only the text buffers are cleared.
    void ClearText();
    // One key of the soft keyboard: first and second receive the edit's
    // records when the key is taken.
    SoftKeyResult Compose(WCHAR ch, IxTextInput* first, IxTextInput* second);

private:
    // A spare buffer, the composing text and the output text.
    std::array<WCHAR, kSoftKeyChars> m_szSpare{};
    std::array<WCHAR, kSoftKeyChars> m_szComposing{};
    std::array<WCHAR, kSoftKeyChars> m_szOutput{};
    CHangulInput* m_pHangul = nullptr;
    int m_nDeletePending = 0;
    int m_nPrevKey = 0;
};

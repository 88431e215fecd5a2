/*
 * Lets the base text field handle each key and text input first, then queues BTSR_SEARCH so the
 * page searches again with the new text. A commit of an empty composition is dropped before it
 * reaches the base. EndComposition reads the composing characters from the field's own buffer at
 * the caret and commits them to the base field.
 */
#include "Source/screens/bluetooth/BluetoothSearchEdit.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"

#include <string>

int CBluetoothSearchEdit::OnKey(int code)
{
    const int result = IxTextEdit::OnKey(code);
    PushGlobalAction(BTSR_SEARCH, AEV_DEFAULT, 0);
    return result;
}

int CBluetoothSearchEdit::TakeTextInput(const IxTextInput* input)
{
    if (input && input->kind == IxTextInput::CommitComposing && (!input->text || !input->text[0]))
        return 0;
    const int result = IxTextEdit::TakeTextInput(input);
    PushGlobalAction(BTSR_SEARCH, AEV_DEFAULT, 0);
    return result;
}

void CBluetoothSearchEdit::EndComposition()
{
    const int count = GetCompositionLength();
    const int caret = GetCaret();
    // Nothing is committed when there is no composition or it would run past the text's end: for
    // example, caret 4 with count 2 in a five-character text returns here.
    if (count <= 0 || caret < 0 || caret + count > Length())
        return;
    const std::u16string composing(Chars() + caret, static_cast<std::size_t>(count));
    const IxTextInput commit{IxTextInput::CommitComposing, composing.c_str(), count, count};
    IxTextEdit::TakeTextInput(&commit);
}

// The search field of the phonebook's search pages: the one-line text field
// that queues the search action (BTSR_SEARCH) after every key and every text
// input it is given, so that the results follow the text as it is typed. A
// commit of an empty syllable changes nothing and searches nothing.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/TextEdit.h"
#include "platform/base/Types.h"

class CBluetoothSearchEdit : public IxTextEdit {
public:
    CBluetoothSearchEdit() : IxTextEdit(-1) {}

    int OnKey(int code) override;
    int TakeTextInput(const IxTextInput* input) override;

    // The syllable in composition becomes plain text and the caret moves
    // past it, so that a character typed next stands after it.
    void EndComposition();
};

// The shell's soft keyboard as the screens reach it: a page that empties
// its text field also empties what the keyboard composes and remembers, so
// that the next jamo starts a new syllable. The shell's main window
// registers its reset for as long as it lives; without one a reset does
// nothing.
//
// User-interface thread only.
#pragma once

using SoftKeyboardReset = void (*)(void* owner);

// Registers the reset and its owner (nullptr to leave).
void SetSoftKeyboardReset(SoftKeyboardReset reset, void* owner);
// Leaves only when the owner is the registered one.
void ClearSoftKeyboardReset(void* owner);
// Resets the keyboard's composition and text buffers.
void ResetSoftKeyboard();

// CKernelCards: storage 10, the card that holds the navigation and voice
// programs. Its arrival makes the navigation program available; pulled
// while a program of it ran, a popup says the unit restarts, the pictures
// screen saver falls back to none and the navigation program's life ends.
//
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class CKernelObj;

class CKernelCards {
public:
    explicit CKernelCards(CKernelObj& shell) : m_shell(shell) {}
    CKernelCards(const CKernelCards&) = delete;
    CKernelCards& operator=(const CKernelCards&) = delete;

    // Storage 10 (the card with the navigation and voice programs) came or
    // went.
    void CardIsPulled(int device, int kind);

private:
    // The card that holds the navigation program is gone.
    void NaviCardIsPulled();
    // The popup of a card pulled while its program ran.
    void ShowCardPulledPopup(const WCHAR* text);

    CKernelObj& m_shell;
};

// CKernelModeKey: the mode popup and the mode key. The popup comes as the
// top layer over the map (a menu screen goes back first); the key opens it
// (kind 4111), or moves its highlight (4111) and takes it (4096, 4113) while
// it is up. Neither runs while the navigation program starts or holds the
// unit.
//
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class CKernelObj;

class CKernelModeKey {
public:
    explicit CKernelModeKey(CKernelObj& shell) : m_shell(shell) {}
    CKernelModeKey(const CKernelModeKey&) = delete;
    CKernelModeKey& operator=(const CKernelModeKey&) = delete;

    // The mode popup (10100 and, from the navigation program, 10152).
    int ModePopupIsAsked(int code);
    // The mode key (10421).
    int ModeKey(int kind);

private:
    void PushModePopup();

    CKernelObj& m_shell;
};

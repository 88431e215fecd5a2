// The unit's main window as the board and the programs on its cards reach
// it: the window of the unit's class "PLAYER" that no other window owns.
// The screens' own windows (popups, the rear camera's screen, the
// colour-key cover) share the main window's class and belong to it; the
// topmost of them is the first window of the class, and a message posted
// to it would be lost (it hands only the touches and keys on).
#pragma once

#include "platform/ui/Window.h"

namespace sim {

// Null while the unit has no main window.
inline HWND FindUnitWindow()
{
    HWND unit = FindWindowW(u"PLAYER", nullptr);
    for (HWND up = unit ? GetParent(unit) : nullptr; up; up = GetParent(up))
        unit = up;
    return unit;
}

} // namespace sim

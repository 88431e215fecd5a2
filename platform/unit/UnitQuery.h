// What the board console asks the running unit: the registered message
// below, sent to the unit's main window "PLAYER" with wParam the question;
// the result is the answer, -1 when the unit cannot tell.
#pragma once

#include "platform/base/Types.h"

inline constexpr const WCHAR* kUnitQueryMessageName = u"WREN_UNIT_QUERY";

enum class UnitQuery : WPARAM {
    // The view on the screen: the camera view while the gear is in, the
    // black layer (10048) while the unit is switched off, the colour-key
    // cover (9002), the navigation map's view while it shows, else the
    // active screen (9001 the intro, 3101 the 3D menu); 0 for none.
    ShownView = 1,
    // The main volume as the unit shows it (0 ... 50), muted or not.
    MainVolume = 2,
};

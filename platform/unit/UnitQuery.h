// What the board console asks the running unit. The user-interface thread
// publishes its answers each time it has handled a message (PublishUnitAnswer);
// the console's thread reads them (UnitAnswer) without ever waiting on it, so
// a status answers at once while the unit is busy (its intro ending, ACC
// coming on). On the user-interface thread itself the console may ask the
// main window "PLAYER" directly: the registered message below with wParam the
// question; the result is the answer, -1 when the unit cannot tell.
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
    // 1 while the volume box is up, else 0.
    VolumeBoxShown = 3,
    // How often the volume box has come up since the unit started: a box
    // that came and went between two looks is still counted.
    VolumeBoxOpens = 4,
};

namespace platform {

// Any thread: the answer last published, -1 before the first or after
// ForgetUnitAnswers.
LRESULT UnitAnswer(UnitQuery question);
void PublishUnitAnswer(UnitQuery question, LRESULT answer);
// The unit that published them is gone.
void ForgetUnitAnswers();

} // namespace platform

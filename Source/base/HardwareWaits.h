// The program's end and the hardware's waits (the source switch, the mute
// line, the fades: IxModelCenter::Pause; a tuner's power settling). Once the
// program is ending they are passed over, as the outputs they settle are
// going away: a close asked while a source starts is not held by its audio
// sequence nor by its tuner.
#pragma once

#include "platform/base/Types.h"

// The program is ending (TRUE; FALSE takes it back). Any thread (the one
// that takes the stop signal).
void EndHardwareWaits(BOOL ending = TRUE);
BOOL AreHardwareWaitsEnded();

// Waits ms on the unit's clock for the hardware to settle; ends at once, or
// as soon as the program is ending.
void HardwareWait(DWORD ms);

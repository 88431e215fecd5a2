// The two-byte commands of the steering-wheel keys' decoding, sent to the
// micom on the shared "NEC1:" handle (MicomIoctl::SetUserHandleKey): a
// vehicle type's letter with kSteeringNoArgument, or the learning letter
// with an argument (SteeringLearn, a key's code). A failed command is
// logged with the caller's line and the system error.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

// line: the caller's source line, for the log.
BOOL SendSteeringKeyCommand(BYTE letter, BYTE argument, int line);
inline BOOL SendSteeringLearn(SteeringLearn command, int line)
{
    return SendSteeringKeyCommand(kSteeringLearnLetter, static_cast<BYTE>(command), line);
}

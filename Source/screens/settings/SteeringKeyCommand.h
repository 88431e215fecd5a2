// The two-byte commands of the steering-wheel keys' decoding, sent to the
// micom on the shared "NEC1:" handle (MicomIoctl::SetUserHandleKey): a
// vehicle type's letter with kSteeringNoArgument, or the learning letter
// with an argument (SteeringLearn, a key's code). A failed command is
// logged with the caller's line and the system error.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

#include <source_location>

BOOL SendSteeringKeyCommand(BYTE letter, BYTE argument, std::source_location where = std::source_location::current());
inline BOOL SendSteeringLearn(SteeringLearn command, std::source_location where = std::source_location::current())
{
    return SendSteeringKeyCommand(kSteeringLearnLetter, static_cast<BYTE>(command), where);
}

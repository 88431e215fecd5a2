// The version information of the unit's program, as its program file
// carries it: the key "FileVersion" in UTF-16 with its terminator, then the
// version ("1, 0, 0, 0", the build's) in UTF-16 with its terminator. The
// system information page reads it back from "\NAND\Wren\Wren.exe", where
// the program puts its own file at start.
#pragma once

#include "platform/base/Types.h"

// The unit's program file.
inline constexpr const WCHAR* kProgramFile = u"\\NAND\\Wren\\Wren.exe";

// The key of the record: the record's own first text, so that the key's
// text stands once in the program's file and what is found there is the
// record.
const WCHAR* FileVersionKey();
// The version text of the record ("1, 0, 0, 0").
const WCHAR* ProgramVersionText();

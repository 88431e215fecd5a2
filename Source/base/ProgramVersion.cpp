/*
 * Holds one UTF-16 array with the key "FileVersion", its terminator, then the version numbers
 * joined by ", "; both functions return pointers into it.
 */
#include "Source/base/ProgramVersion.h"

#define WREN_UTF16_TEXT(x) u## #x
// The second level makes the version macro expand before it is stringized.
#define WREN_UTF16(x) WREN_UTF16_TEXT(x)

namespace {

constexpr int kKeyChars = 12; // "FileVersion" and its terminator: a 32-bit boundary after it

alignas(4) const WCHAR kVersionInfo[] = u"FileVersion\0" WREN_UTF16(WREN_VERSION_MAJOR) u", " WREN_UTF16(
    WREN_VERSION_MINOR) u", " WREN_UTF16(WREN_VERSION_PATCH) u", " WREN_UTF16(WREN_VERSION_TWEAK);

} // namespace

const WCHAR* FileVersionKey()
{
    return kVersionInfo;
}

const WCHAR* ProgramVersionText()
{
    // Skips the key's 12 characters, landing on the version text.
    return kVersionInfo + kKeyChars;
}

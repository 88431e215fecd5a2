// A program file's version information as the system information page
// reads it: the value found for a key never reads past the bytes, is at
// most its limit long, and its two-digit form stays bounded.
#include "Source/screens/settings/SystemInfoView.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Text.h"

#include <span>

WREN_FUZZ_TARGET(VersionValue)
{
    const IxString value = FindVersionValue(std::span<const BYTE>(data, size), u"FileVersion");
    const int length = value.IsEmpty() ? 0 : lstrlenW(value.Text());
    FUZZ_CHECK(length <= kVersionTextChars);
    const IxString dotted = TwoDigitVersion(value);
    const int dottedLength = dotted.IsEmpty() ? 0 : lstrlenW(dotted.Text());
    // Each token gains at most a leading zero and a dot.
    FUZZ_CHECK(dottedLength <= 3 * length);
    return 0;
}

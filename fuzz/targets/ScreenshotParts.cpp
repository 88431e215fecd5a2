// What wrenctl reads back from the unit for a screenshot: base64 text. Any
// text decodes or is refused; what decodes encodes back to the same text.
#include "fuzz/FuzzTarget.h"
#include "sim/kit/ScreenTransfer.h"

#include <string_view>
#include <vector>

WREN_FUZZ_TARGET(ScreenshotParts)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> bytes;
    if (sim::FromBase64(text, &bytes)) {
        FUZZ_CHECK(bytes.size() <= text.size() / 4 * 3);
        FUZZ_CHECK(sim::ToBase64(bytes.data(), bytes.size()) == text);
    }
    return 0;
}

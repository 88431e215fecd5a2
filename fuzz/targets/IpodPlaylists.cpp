// The simulated iPod's reader of .m3u playlists over any text: its entries
// are bounded in number, none is blank, a comment or has a '\' left, and
// each stands in the text as written.
#include "fuzz/FuzzTarget.h"
#include "sim/media/IpodLibrary.h"

#include <algorithm>
#include <string>

WREN_FUZZ_TARGET(IpodPlaylists)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string slashed = text;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::vector<std::string> entries = sim::ReadM3u(text);
    FUZZ_CHECK(entries.size() <= sim::kIpodMaxTracks);
    for (const std::string& entry : entries) {
        FUZZ_CHECK(!entry.empty() && entry.front() != '#');
        FUZZ_CHECK(entry.find('\\') == std::string::npos && entry.find('\n') == std::string::npos);
        FUZZ_CHECK(slashed.find(entry) != std::string::npos);
    }
    return 0;
}

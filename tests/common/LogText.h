// The log fake collaborators keep of what they were asked, and its lines.
// The fixtures that log take these with using-declarations, so that two of
// them in one compiled unit name the same functions.
#pragma once

#include <string>
#include <vector>

namespace testlog {

using Log = std::vector<std::string>;

// The text followed by the number (built by appending).
inline std::string Say(const char* text, long long v)
{
    std::string out(text);
    out += std::to_string(v);
    return out;
}

} // namespace testlog

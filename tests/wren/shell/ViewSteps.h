// The view center's screen steps read from the unit's debug output: a test
// that drives the kernel without the screens sees which view was asked for
// ("exec N": no screen was there for it) and where a back started ("back
// WHEN FROM"), in the order they ran.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace viewsteps {

// The number written after marker in line ("fid=[" gives the N of
// "fid=[N]"), or -1.
inline long NumberAfter(std::string_view line, std::string_view marker)
{
    const size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return -1;
    return std::strtol(std::string(line.substr(at + marker.size())).c_str(), nullptr, 10);
}

// The steps in text, the debug output as written.
inline std::vector<std::string> ViewSteps(std::string_view text)
{
    std::vector<std::string> steps;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.find("[ViewCenter] ViewIsExeced() : no screen") != std::string_view::npos)
            steps.push_back("exec " + std::to_string(NumberAfter(line, "fid=[")));
        else if (line.find("[ViewCenter] ViewIsBack()") != std::string_view::npos)
            steps.push_back("back " + std::to_string(NumberAfter(line, "when=[")) + " "
                            + std::to_string(NumberAfter(line, "fid-from=[")));
    }
    return steps;
}

} // namespace viewsteps

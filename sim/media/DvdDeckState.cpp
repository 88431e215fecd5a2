#include "sim/media/DvdDeckState.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::string_view kDiscWord = "disc ";
constexpr std::string_view kEjectedWord = "ejected";

} // namespace

DvdDeckState ParseDvdDeckState(std::string_view text)
{
    DvdDeckState state;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, kDiscWord.size()) == kDiscWord && line.size() > kDiscWord.size())
            state.disc = std::string(line.substr(kDiscWord.size()));
        else if (line == kEjectedWord)
            state.ejected = true;
    }
    if (state.disc.empty())
        state.ejected = false;
    return state;
}

std::string DvdDeckStateText(const DvdDeckState& state)
{
    if (state.disc.empty())
        return {};
    std::string text = std::string(kDiscWord) + state.disc + "\n";
    if (state.ejected)
        text += std::string(kEjectedWord) + "\n";
    return text;
}

} // namespace sim

#include "sim/media/DvdDeckState.h"

#include <algorithm>
#include <charconv>

namespace sim {

namespace {

constexpr std::string_view kDiscWord = "disc ";
constexpr std::string_view kEjectedWord = "ejected";
constexpr std::string_view kLanguageWord = "language ";

// A decimal number 0 ... 255 that is the whole word.
bool ParseByte(std::string_view word, int* value)
{
    if (word.empty() || word.size() > 3)
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), *value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && *value >= 0 && *value <= 255;
}

// "SELECTOR VALUE" of a language line.
void ParseLanguage(std::string_view words, DvdDeckState* state)
{
    const std::size_t space = words.find(' ');
    if (space == std::string_view::npos)
        return;
    int selector = 0;
    int value = 0;
    if (ParseByte(words.substr(0, space), &selector) && IsDvdLanguageSelector(selector)
        && ParseByte(words.substr(space + 1), &value))
        state->languages[static_cast<BYTE>(selector)] = static_cast<BYTE>(value);
}

} // namespace

bool IsDvdLanguageSelector(int selector)
{
    return selector == 0 || selector == 1 || selector == 2 || selector == 16;
}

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
        else if (line.substr(0, kLanguageWord.size()) == kLanguageWord)
            ParseLanguage(line.substr(kLanguageWord.size()), &state);
    }
    if (state.disc.empty())
        state.ejected = false;
    return state;
}

std::string DvdDeckStateText(const DvdDeckState& state)
{
    std::string text;
    if (!state.disc.empty()) {
        text = std::string(kDiscWord) + state.disc + "\n";
        if (state.ejected)
            text += std::string(kEjectedWord) + "\n";
    }
    for (const auto& [selector, value] : state.languages)
        if (IsDvdLanguageSelector(selector))
            text += std::string(kLanguageWord) + std::to_string(selector) + " " + std::to_string(value) + "\n";
    return text;
}

} // namespace sim

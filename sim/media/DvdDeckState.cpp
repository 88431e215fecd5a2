#include "sim/media/DvdDeckState.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace sim {

namespace {

constexpr std::string_view kDiscWord = "disc ";
constexpr std::string_view kEjectedWord = "ejected";
constexpr std::string_view kLanguageWord = "language ";
constexpr std::string_view kPositionWord = "position ";
// The most a position line tells: a title or track number, the seconds of
// a long title.
constexpr int kMostItem = 9999;
constexpr int kMostSeconds = 99 * 3600;

// A decimal number 0 ... most that is the whole word, of no more digits
// than most has.
bool DvdDeckStateParseNumber(std::string_view word, int most, int* value)
{
    if (word.empty() || word.size() > std::to_string(most).size())
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), *value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && *value >= 0 && *value <= most;
}

// "FIRST SECOND", two numbers up to their most; false when it is not.
bool ParseTwo(std::string_view words, int mostFirst, int mostSecond, int* first, int* second)
{
    const std::size_t space = words.find(' ');
    return space != std::string_view::npos && DvdDeckStateParseNumber(words.substr(0, space), mostFirst, first)
        && DvdDeckStateParseNumber(words.substr(space + 1), mostSecond, second);
}

// "ITEM SECONDS" of a position line; false when it is none.
bool ParsePosition(std::string_view words, DvdDeckState* state)
{
    int item = 0;
    int seconds = 0;
    if (!ParseTwo(words, kMostItem, kMostSeconds, &item, &seconds) || item < 1)
        return false;
    state->item = item;
    state->seconds = seconds;
    return true;
}

// "SELECTOR VALUE" of a language line; false when it is none.
bool ParseLanguage(std::string_view words, DvdDeckState* state)
{
    int selector = 0;
    int value = 0;
    if (!ParseTwo(words, 255, 255, &selector, &value) || !IsDvdLanguageSelector(selector))
        return false;
    state->languages[static_cast<BYTE>(selector)] = static_cast<BYTE>(value);
    return true;
}

// Calls take(line) for each line of the text, its '\r' dropped; stops at
// the first line take refuses. False when one was refused.
template <class Take> bool EachLine(std::string_view text, Take take)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!take(line))
            return false;
    }
    return true;
}

// Takes one line into the state; false when the deck never writes it.
bool TakeLine(std::string_view line, DvdDeckState* state)
{
    if (line.substr(0, kDiscWord.size()) == kDiscWord && line.size() > kDiscWord.size()) {
        state->disc = std::string(line.substr(kDiscWord.size()));
        return true;
    }
    if (line == kEjectedWord) {
        state->ejected = true;
        return true;
    }
    if (line.substr(0, kPositionWord.size()) == kPositionWord)
        return ParsePosition(line.substr(kPositionWord.size()), state);
    return line.substr(0, kLanguageWord.size()) == kLanguageWord
        && ParseLanguage(line.substr(kLanguageWord.size()), state);
}

} // namespace

bool IsDvdLanguageSelector(int selector)
{
    return selector == 0 || selector == 1 || selector == 2 || selector == 16;
}

DvdDeckState ParseDvdDeckState(std::string_view text)
{
    DvdDeckState state;
    EachLine(text, [&state](std::string_view line) {
        TakeLine(line, &state);
        return true;
    });
    if (state.disc.empty())
        state.ejected = false;
    // A disc sticking out of the slot, or none, has no resume point.
    if (state.disc.empty() || state.ejected)
        state.item = state.seconds = 0;
    return state;
}

const char* DvdDeckStateFault(std::string_view text)
{
    // The deck keeps no file when it has nothing to keep.
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    DvdDeckState state;
    if (!EachLine(text, [&state](std::string_view line) { return TakeLine(line, &state); }))
        return "a line the deck does not write";
    if (state.ejected && state.disc.empty())
        return "ejected without a disc";
    return state.item > 0 && (state.disc.empty() || state.ejected) ? "a position without a disc in the slot" : nullptr;
}

std::string DvdDeckStateText(const DvdDeckState& state)
{
    std::string text;
    if (!state.disc.empty()) {
        text = std::string(kDiscWord) + state.disc + "\n";
        if (state.ejected)
            text += std::string(kEjectedWord) + "\n";
        else if (state.item > 0)
            text
                += std::string(kPositionWord) + std::to_string(state.item) + " " + std::to_string(state.seconds) + "\n";
    }
    for (const auto& [selector, value] : state.languages)
        if (IsDvdLanguageSelector(selector))
            text += std::string(kLanguageWord) + std::to_string(selector) + " " + std::to_string(value) + "\n";
    return text;
}

} // namespace sim

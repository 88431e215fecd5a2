#include "sim/phone/PhoneFiles.h"

#include "sim/kit/BoardFile.h"
#include "sim/phone/BluetoothPhone.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace sim {

namespace {

// Calls take(line) for each line of the text, its '\r' before the line end
// dropped; false as soon as take does.
template <class Take> bool EachPhoneLine(std::string_view text, Take take)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!take(line))
            return false;
    }
    return true;
}

// A card's line is text of any character set: no control character but a
// tab.
bool CardText(std::string_view line)
{
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// The line without spaces at its end, in capitals.
std::string CardWord(std::string_view line)
{
    line = line.substr(0, line.find_last_not_of(" \t") + 1);
    std::string word(line);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    return word;
}

// What is wrong with a file of whole lines of text, each one not empty:
// null when nothing. The phones' file holds the phone in reach (an empty
// line when none is), then at most as many phones as the module keeps,
// each once.
const char* TextLinesFault(std::string_view text, bool phones)
{
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    std::size_t lines = 0;
    std::set<std::string_view> seen;
    const char* fault = nullptr;
    EachPhoneLine(text, [&](std::string_view line) {
        ++lines;
        // The phones' first line is empty when no phone is in reach.
        const bool mayBeEmpty = phones && lines == 1;
        if (line.empty() ? !mayBeEmpty : !IsBoardTextLine(line))
            fault = "a line that is not one line of text";
        else if (phones && lines > 1 + CBluetoothPhone::kMaxPairings)
            fault = "more phones than the module keeps";
        else if (phones && lines > 1 && !seen.insert(line).second)
            fault = "a phone twice";
        return fault == nullptr;
    });
    return fault;
}

} // namespace

std::vector<std::string> PhoneFileLines(std::string_view text)
{
    std::vector<std::string> lines;
    EachPhoneLine(text, [&lines](std::string_view line) {
        if (!line.empty())
            lines.emplace_back(line);
        return true;
    });
    return lines;
}

std::string PhoneFileText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

const char* PhoneContactsFault(std::string_view text)
{
    // A phone book is kept as it was given, its last "END:VCARD" with or
    // without a line end: a cut shows as a card without its end.
    if (text.empty())
        return "empty";
    bool inCard = false;
    bool cards = false;
    const char* fault = nullptr;
    EachPhoneLine(text, [&](std::string_view line) {
        const std::string word = CardWord(line);
        if (!CardText(line)) {
            fault = "bytes that are not text";
        } else if (word == "BEGIN:VCARD") {
            fault = inCard ? "a card inside a card" : nullptr;
            inCard = true;
        } else if (word == "END:VCARD") {
            fault = inCard ? nullptr : "a line outside a card";
            inCard = false;
            cards = true;
        } else if (!inCard && !word.empty()) {
            fault = "a line outside a card";
        }
        return fault == nullptr;
    });
    if (fault)
        return fault;
    if (inCard)
        return "cut short";
    return cards ? nullptr : "no card";
}

const char* PhoneTracksFault(std::string_view text)
{
    return TextLinesFault(text, false);
}

const char* PhonePairingsFault(std::string_view text)
{
    return TextLinesFault(text, true);
}

} // namespace sim

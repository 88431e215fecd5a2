/*
 * Writes and reads the tuner's two kept station lines, one per band, and checks that a kept text
 * is exactly what the writer produces. KeptWord escapes a station's Describe form so that it stays
 * a single word, and ReadWord undoes the escaping before handing the text to ParseStation.
 * ParseTunerStations is lenient: it skips unknown lines and unreadable words and lets a later line
 * of a band replace an earlier one. TunerStationsFault is strict: it demands the FM line and then
 * the AM line, each ending in a newline, with nothing after them and every word reproducing itself
 * when read and written again.
 */
#include "sim/micom/TunerStations.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <optional>

namespace sim {

namespace {

// FM comes first; both the writer and the strict check depend on this order.
constexpr std::string_view kBands[] = {"FM", "AM"};
constexpr char kHexDigits[] = "0123456789ABCDEF";

// A station as a word of its line: its whole form with each byte of its WAV
// file that would end the word (a space, a control character) or that
// starts such a byte ('%') written as "%XX".
std::string KeptWord(const CMicomTuner::Station& station)
{
    std::string word;
    for (const char c : CMicomTuner::Describe(station)) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes up to and including a space, DEL and '%' are escaped; for example, a space (0x20)
        // becomes "%20", '%' becomes "%25" and DEL becomes "%7F".
        if (byte <= ' ' || byte == 0x7F || c == '%')
            word += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
        else
            word += c;
    }
    return word;
}

// The station of a word; nothing when it cannot be read.
std::optional<CMicomTuner::Station> ReadWord(std::string_view word)
{
    std::string text;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            text += word[i];
            continue;
        }
        // A '%' needs two more bytes after it in the word; "a%2" at the end of a word makes the
        // whole word unreadable, while "a%20b" reads as "a b".
        const int high = i + 2 < word.size() ? platform::HexDigitValue(word[i + 1]) : -1;
        const int low = i + 2 < word.size() ? platform::HexDigitValue(word[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        // Skips the two digits just consumed; the loop's own increment then moves past the '%'
        // position.
        i += 2;
    }
    return CMicomTuner::ParseStation(text);
}

// Calls take(word) for each word of the line after its band, split at
// single spaces; false as soon as take does.
template <class Take> bool EachStationWord(std::string_view rest, Take take)
{
    while (!rest.empty()) {
        // Each word must follow exactly one space; two spaces in a row hand take an empty word,
        // and a line "FM" with nothing after it is an empty band.
        if (rest.front() != ' ')
            return false;
        rest.remove_prefix(1);
        // When no space is left, find returns npos, so min makes the word run to the end of the
        // text.
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (!take(rest.substr(0, end)))
            return false;
        rest.remove_prefix(end);
    }
    return true;
}

} // namespace

TunerStations ParseTunerStations(std::string_view text)
{
    TunerStations stations;
    while (!text.empty()) {
        // A last line with no newline is still read here, unlike in the strict check.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The min stops the newline skip from running past the end of the text when the last line
        // has no newline.
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::string_view band = line.substr(0, 2);
        // A line must be exactly "FM" or "AM", or begin with one of them followed by a space; "FMX
        // 8910" and "XX ..." are passed over.
        if ((band != kBands[0] && band != kBands[1]) || (line.size() > 2 && line[2] != ' '))
            continue;
        std::vector<CMicomTuner::Station>& list = band == kBands[0] ? stations.fm : stations.am;
        // A repeated band line replaces what an earlier line of that band gave.
        list.clear();
        line.remove_prefix(2);
        while (!line.empty()) {
            // Runs of spaces are tolerated here, whereas the strict check allows only single
            // spaces.
            const std::size_t start = line.find_first_not_of(' ');
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            const std::size_t stop = std::min(line.find(' '), line.size());
            if (auto station = ReadWord(line.substr(0, stop)))
                list.push_back(*station);
            line.remove_prefix(stop);
        }
    }
    return stations;
}

std::string TunerStationsText(const TunerStations& stations)
{
    std::string text;
    // Both lines are always written, so empty lists give "FM\nAM\n".
    for (const std::string_view band : kBands) {
        text += band;
        for (const CMicomTuner::Station& station : band == kBands[0] ? stations.fm : stations.am)
            text += ' ' + KeptWord(station);
        text += '\n';
    }
    return text;
}

const char* TunerStationsFault(std::string_view text)
{
    if (text.empty())
        return "empty";
    // A text that does not end in a newline is treated as one cut off while it was being written.
    if (text.back() != '\n')
        return "cut short";
    for (const std::string_view band : kBands) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return "a band's line missing";
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Only the first two bytes are compared here; text such as "FMX" then fails in
        // EachStationWord because its rest does not start with a space.
        if (line.substr(0, 2) != band)
            return "a line the tuner does not write";
        const bool whole = EachStationWord(line.substr(2), [](std::string_view word) {
            const auto station = ReadWord(word);
            // A word passes only if rewriting its station gives back the same bytes, so any
            // spelling other than the writer's own is rejected, such as a character escaped that
            // need not be.
            return station && KeptWord(*station) == word;
        });
        if (!whole)
            return "a station the tuner does not write";
    }
    // Anything after the AM line, even a blank line, makes the text damaged.
    return text.empty() ? nullptr : "a line the tuner does not write";
}

} // namespace sim

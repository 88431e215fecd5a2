/*
 * Reads and writes the iPod's kept state as "key=value" lines. One line walker feeds both a
 * lenient parse, which passes over any line it cannot take, and a strict check, which stops at the
 * first such line. Both share the line taker, which fills an IpodState and marks which of the
 * seven record keys it met. The writer emits those keys in kRecordKeys order, then the playing and
 * order paths, which is the form the strict check accepts.
 */
#include "sim/media/IpodState.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace sim {

namespace {

// The keys of the play record, each written once, in this order.
constexpr std::string_view kRecordKeys[] = {"folder", "hierarchy", "shuffle", "repeat", "state", "index", "position"};

// A decimal number up to most that is the whole value; false otherwise.
bool IpodStateNumber(std::string_view value, unsigned long most, unsigned long* n)
{
    *n = 0;
    // from_chars takes no sign or leading blank, so "-1" and " 5" fail, and the result must use
    // every character: "12x" fails because ptr stops at 'x'. Any failure, including a value above
    // most, leaves *n at 0.
    const auto result = std::from_chars(value.data(), value.data() + value.size(), *n);
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() || *n > most) {
        *n = 0;
        return false;
    }
    return true;
}

// Takes one "key=value" line into the state; false when the iPod never
// writes it. Each record key found is marked in seen.
bool IpodStateTakeLine(std::string_view line, IpodState* state, bool seen[std::size(kRecordKeys)])
{
    // Only the first '=' splits the line, so a folder path holding '=' keeps it in the value. A
    // line with no '=' is refused.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    IpodPlayRecord& record = state->record;
    unsigned long n = 0;
    bool known = true;
    if (key == "folder") {
        state->folder = std::string(value);
    } else if (key == "hierarchy") {
        known = IpodStateNumber(value, 2, &n);
        // Only 2 reads as video; 1, 0 and a refused value all read as audio.
        record.hierarchy = n == 2 ? IpodHierarchy::Video : IpodHierarchy::Audio;
    } else if (key == "shuffle") {
        known = IpodStateNumber(value, 2, &n);
        // n is 0 to 2 here (0 after a refusal), so this cast and the two below only yield the
        // enums' listed values.
        record.shuffle = static_cast<IpodShuffle>(n);
    } else if (key == "repeat") {
        known = IpodStateNumber(value, 2, &n);
        record.repeat = static_cast<IpodRepeat>(n);
    } else if (key == "state") {
        known = IpodStateNumber(value, 2, &n);
        record.state = static_cast<IpodPlayState>(n);
    } else if (key == "index") {
        // index is capped at kIpodMaxTracks and position at 0x7FFFFFFF, so the value always fits
        // its field.
        known = IpodStateNumber(value, kIpodMaxTracks, &n);
        record.index = n;
    } else if (key == "position") {
        known = IpodStateNumber(value, 0x7FFFFFFF, &n);
        record.positionMs = static_cast<DWORD>(n);
    } else if (key == "playing") {
        // At most kIpodMaxTracks playing lines and kIpodMaxTracks order lines are kept. Further
        // ones are passed over but still count as known lines.
        if (state->playing.size() < kIpodMaxTracks)
            state->playing.emplace_back(value);
    } else if (key == "order") {
        if (state->order.size() < kIpodMaxTracks)
            state->order.emplace_back(value);
    } else {
        // An unknown key returns before any flag is marked.
        return false;
    }
    // A known record key marks its flag even when its value was refused; the strict check has
    // already stopped at that line by then. "playing" and "order" are not in the table and mark
    // nothing.
    const auto* found = std::find(std::begin(kRecordKeys), std::end(kRecordKeys), key);
    if (found != std::end(kRecordKeys))
        seen[found - std::begin(kRecordKeys)] = true;
    return known;
}

// Calls take(line) for each line of the text; stops at the first line take
// refuses. False when one was refused.
template <class Take> bool IpodStateEachLine(std::string_view text, Take take)
{
    while (!text.empty()) {
        // find gives npos for a last line without '\n', and the min turns that into the rest of
        // the text. A text ending in '\n' yields no empty last line, but "\n\n" in the middle
        // yields an empty line, which has no '=' and is refused.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!take(line))
            return false;
    }
    return true;
}

} // namespace

IpodState ParseIpodState(std::string_view text)
{
    IpodState state;
    bool seen[std::size(kRecordKeys)] = {};
    // The lenient parse ignores each line's result, so it reads whatever it can and passes over
    // the rest.
    IpodStateEachLine(text, [&](std::string_view line) {
        IpodStateTakeLine(line, &state, seen);
        return true;
    });
    return state;
}

std::string IpodStateText(const IpodState& state)
{
    const IpodPlayRecord& record = state.record;
    std::ostringstream text;
    // The int() casts write the enums as digits. The seven record keys come once each, in
    // kRecordKeys order, and each line ends in '\n', which the strict check needs.
    text << "folder=" << state.folder << "\nhierarchy=" << int(record.hierarchy) << "\nshuffle=" << int(record.shuffle)
         << "\nrepeat=" << int(record.repeat) << "\nstate=" << int(record.state) << "\nindex=" << record.index
         << "\nposition=" << record.positionMs << "\n";
    for (const std::string& path : state.playing)
        text << "playing=" << path << "\n";
    for (const std::string& path : state.order)
        text << "order=" << path << "\n";
    return text.str();
}

const char* IpodStateFault(std::string_view text)
{
    // Checked in this order: empty, last byte not '\n', a refused line, a record key never met,
    // then an empty folder. A text whose last line "position=120" lacks its '\n' is "cut short"
    // even though every key is there.
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    IpodState state;
    bool seen[std::size(kRecordKeys)] = {};
    if (!IpodStateEachLine(text, [&](std::string_view line) { return IpodStateTakeLine(line, &state, seen); }))
        return "a line the iPod does not write";
    // A false flag left in seen means a record key never appeared; the playing and order lines may
    // be absent.
    if (std::find(std::begin(seen), std::end(seen), false) != std::end(seen))
        return "cut short";
    // Null means the text is whole; an empty "folder=" line parses but fails here.
    return state.folder.empty() ? "no folder" : nullptr;
}

} // namespace sim

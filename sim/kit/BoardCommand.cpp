/*
 * Turns the board console's word lists into BoardCommand values and builds the console's help
 * text. ParseBoardCommand resets the command, looks up the first word in kVerbs and hands all the
 * words to that verb's reader. The reader sets kind and fields, or writes *error and returns
 * false. The readers share small checkers: Number for ranges, OnOff, Card, Coordinates, Fault, and
 * ParseHold for a trailing "--hold MS". BoardVerb wraps the parser into a ConsoleVerb. The
 * remaining functions list key names, the desktop key mapping, the view numbers and the usage
 * lines.
 */
#include "sim/kit/BoardCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <utility>

namespace sim {
namespace {

struct KeyName {
    const char* name;
    MicomKey key;
};

// The names `key` takes, each with its MicomKey. The search is linear and the first match wins.
// "enc-up" and "enc-down" are not here: ParseKey handles them on its own, and BoardKeyNames
// appends them.
constexpr KeyName kKeys[] = {
    {"mute", MicomKey::Mute},
    {"vol-down", MicomKey::VolumeDown},
    {"vol-up", MicomKey::VolumeUp},
    {"av-navi", MicomKey::AvNavi},
    {"voice", MicomKey::Voice},
    {"tilt", MicomKey::Tilt},
    {"sw-seek-up", MicomKey::SteeringSeekUp},
    {"sw-seek-down", MicomKey::SteeringSeekDown},
    {"sw-phone-on", MicomKey::SteeringPhoneOn},
    {"sw-mute", MicomKey::SteeringMute},
    {"sw-vol-up", MicomKey::SteeringVolumeUp},
    {"sw-vol-down", MicomKey::SteeringVolumeDown},
    {"sw-power", MicomKey::SteeringPower},
    {"sw-voice", MicomKey::SteeringVoice},
    {"sw-mode", MicomKey::SteeringMode},
    {"sw-phone-off", MicomKey::SteeringPhoneOff},
};

struct RemoteName {
    const char* name;
    RemoteKey key;
};

// The names `remote` takes, each with its RemoteKey. ParseRemote and RemoteKeyNames both walk it
// in this order.
constexpr RemoteName kRemoteKeys[] = {
    {"disp", RemoteKey::Display},
    {"pbc", RemoteKey::Pbc},
    {"play-pause", RemoteKey::MenuPlayPause},
    {"angle", RemoteKey::Angle},
    {"random", RemoteKey::Random},
    {"return", RemoteKey::Return},
    {"updown", RemoteKey::UpDown},
    {"jog-down", RemoteKey::JogDown},
    {"power", RemoteKey::Power},
    {"zoom", RemoteKey::Zoom},
    {"key69", RemoteKey::Repeat},
    {"vol-down", RemoteKey::VolumeDown},
    {"key89", RemoteKey::LeftDown},
    {"ab-repeat", RemoteKey::AbRepeat},
    {"key105", RemoteKey::RightDown},
    {"jog-right", RemoteKey::JogRight},
    {"key121", RemoteKey::AvNavi},
    {"search", RemoteKey::Search},
    {"vol-up", RemoteKey::VolumeUp},
    {"jog-left", RemoteKey::JogLeft},
    {"left-up", RemoteKey::LeftUp},
    {"menu", RemoteKey::Menu},
    {"right-up", RemoteKey::RightUp},
    {"navi", RemoteKey::Navi},
    {"jog-center", RemoteKey::JogCenter},
    {"stop", RemoteKey::Stop},
    {"audio", RemoteKey::Audio},
    {"jog-up", RemoteKey::JogUp},
    {"mode", RemoteKey::Mode},
    {"title", RemoteKey::Title},
    {"subtitle", RemoteKey::Subtitle},
    {"mute", RemoteKey::Mute},
};

// Parses the whole word as a base-10 long in [low, high]. from_chars takes no leading '+' or
// spaces, and "12x" fails because at stops before end. "-5" with low 0 fails the range check. On
// failure *value is left as it was.
bool Number(const std::string& word, long low, long high, long* value)
{
    long parsed = 0;
    const char* end = word.data() + word.size();
    auto [at, error] = std::from_chars(word.data(), end, parsed);
    if (word.empty() || error != std::errc() || at != end || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// Returns false so that a reader can write "return Fail(...)" or end an "ok || Fail(...)" chain.
bool Fail(std::string* error, std::string text)
{
    *error = std::move(text);
    return false;
}

bool OnOff(const std::vector<std::string>& words, BoardCommand* command, std::string* error)
{
    // Exactly the verb and one of "on" or "off"; anything more, such as "acc on now", is refused.
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
        return Fail(error, words[0] + ": give on or off");
    command->on = words[1] == "on";
    return true;
}

// Leaves *card unchanged when the word is none of the three names.
bool Card(const std::string& word, BoardCard* card)
{
    if (word == "sd1")
        *card = BoardCard::Sd1;
    else if (word == "sd2")
        *card = BoardCard::Sd2;
    else if (word == "usb")
        *card = BoardCard::Usb;
    else
        return false;
    return true;
}

// words[0] is the verb; words[1] onward are coordinates. Even positions are x (0-799) and odd ones
// y (0-479). For "swipe 10 20 30 500", i = 3 is odd and 500 > 479, so it fails after the first
// three have already been written.
bool Coordinates(const std::vector<std::string>& words, std::size_t count, int* into[])
{
    if (words.size() != count + 1)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        long value = 0;
        if (!Number(words[i + 1], 0, i % 2 == 0 ? 799 : 479, &value))
            return false;
        *into[i] = static_cast<int>(value);
    }
    return true;
}

// A linear search over the four kinds; *fault is written only on a match.
bool Fault(const std::string& word, ProgramFault* fault)
{
    static const std::pair<const char*, ProgramFault> kFaults[] = {{"none", ProgramFault::None},
                                                                   {"hang", ProgramFault::Hang},
                                                                   {"crash", ProgramFault::Crash},
                                                                   {"refuse-close", ProgramFault::RefuseClose}};
    for (const auto& [name, kind] : kFaults) {
        if (word == name) {
            *fault = kind;
            return true;
        }
    }
    return false;
}

// The words after the verb's own count of them: nothing, or "--hold MS".
// False with *error set when they are something else.
bool ParseHold(const std::vector<std::string>& words, std::size_t own, const std::string& usage, BoardCommand* command,
               std::string* error)
{
    // No extra words keeps holdMs at its current value: 100 from the reset for `key`, 0 for
    // touches, which ParseTouch sets.
    if (words.size() == own)
        return true;
    if (words.size() != own + 2 || words[own] != "--hold")
        return Fail(error, usage);
    long hold = 0;
    // For "key mute --hold 250": own is 2, size is 4, words[2] is "--hold" and 250 is within
    // 0..10000, so holdMs becomes 250.
    if (!Number(words[own + 1], 0, kBoardMaxHoldMs, &hold))
        return Fail(error, words[0] + ": the hold is 0 to " + std::to_string(kBoardMaxHoldMs) + " ms");
    command->holdMs = static_cast<DWORD>(hold);
    return true;
}

bool ParseKey(const std::vector<std::string>& words, BoardCommand* command, std::string* error)
{
    const char* usage = "key: give NAME [--hold MS]";
    if (words.size() < 2)
        return Fail(error, usage);
    // The hold is checked before the name, so "key bogus --hold x" reports the hold error, not the
    // unknown key.
    if (!ParseHold(words, 2, usage, command, error))
        return false;
    if (words[1] == "enc-up" || words[1] == "enc-down") {
        // An encoder step leaves command->key at its default; encoder says which field counts.
        command->encoder = true;
        command->encoderUp = words[1] == "enc-up";
        return true;
    }
    for (const KeyName& key : kKeys) {
        if (words[1] == key.name) {
            command->key = key.key;
            return true;
        }
    }
    return Fail(error, "key: unknown key \"" + words[1] + "\"");
}

bool ParseRemote(const std::vector<std::string>& words, BoardCommand* command, std::string* error)
{
    // Either "remote KEY" or "remote KEY --repeat N"; without --repeat, repeats stays 0 from the
    // reset.
    if (words.size() != 2 && !(words.size() == 4 && words[2] == "--repeat"))
        return Fail(error, "remote: give KEY [--repeat N]");
    if (words.size() == 4) {
        long repeats = 0;
        // The repeat count is checked before the key name, so a bad count is reported even for an
        // unknown key.
        if (!Number(words[3], 0, kBoardMaxRepeats, &repeats))
            return Fail(error, "remote: the repeats are 0 to " + std::to_string(kBoardMaxRepeats));
        command->repeats = static_cast<int>(repeats);
    }
    for (const RemoteName& key : kRemoteKeys) {
        if (words[1] == key.name) {
            command->remote = key.key;
            return true;
        }
    }
    return Fail(error, "remote: unknown key \"" + words[1] + "\"");
}

using Words = std::vector<std::string>;
using Kind = BoardCommand::Kind;

bool ParseSwitch(const Words& words, BoardCommand* command, std::string* error)
{
    const std::string& name = words[0];
    // Every name other than acc, reverse and tail becomes Park; kVerbs routes only those four
    // verbs here.
    command->kind = name == "acc" ? Kind::Acc
        : name == "reverse"       ? Kind::Reverse
        : name == "tail"          ? Kind::Tail
                                  : Kind::Park;
    return OnOff(words, command, error);
}

bool ParseCard(const Words& words, BoardCommand* command, std::string* error)
{
    // insert needs "card insert CARD FOLDER" with an optional fifth word "--navi"; remove needs
    // exactly three words.
    const bool insert = (words.size() == 4 || (words.size() == 5 && words[4] == "--navi")) && words[1] == "insert";
    const bool remove = words.size() == 3 && words[1] == "remove";
    // The || short-circuits, so Card reads words[2] only after insert or remove has proved there
    // are at least three words.
    if ((!insert && !remove) || !Card(words[2], &command->card))
        return Fail(error, "card: give insert sd1|sd2|usb FOLDER [--navi], or remove sd1|sd2|usb");
    command->kind = insert ? Kind::CardInsert : Kind::CardRemove;
    if (insert) {
        if (words[3].empty() || words[3][0] != '/')
            return Fail(error, "card: the folder must be an absolute path");
        command->path = words[3];
        // Five words can only reach here when the fifth is "--navi", so the size alone tells the
        // flag.
        command->navi = words.size() == 5;
        if (command->navi && command->card == BoardCard::Usb)
            return Fail(error, "card: the navigation programs start from sd1 or sd2 only");
    }
    return true;
}

// "navi|voice fault KIND".
bool ParseProgramFault(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::Fault;
    // Both callers have already checked for three words with "fault" second, so words[2] is the
    // kind. navi tells which program the fault is for.
    command->navi = words[0] == "navi";
    return Fault(words[2], &command->fault) || Fail(error, words[0] + " fault: give none, hang, crash or refuse-close");
}

bool ParseVoice(const Words& words, BoardCommand* command, std::string* error)
{
    if (words.size() == 3 && words[1] == "fault")
        return ParseProgramFault(words, command, error);
    // "voice" alone asks for the pages; "voice 12 -3" is code 12 with value -3, and the value may
    // be any 32-bit signed number.
    if (words.size() == 1) {
        command->kind = Kind::VoicePages;
        return true;
    }
    // kind is set before validation, so a refused command still carries Voice; callers must go by
    // the return value.
    command->kind = Kind::Voice;
    long code = 0;
    if (words.size() < 2 || words.size() > 3 || !Number(words[1], 0, kBoardMaxVoiceCode, &code)
        || (words.size() == 3 && !Number(words[2], INT32_MIN, INT32_MAX, &command->value)))
        return Fail(error, "voice: give CODE (0-" + std::to_string(kBoardMaxVoiceCode) + ") [VALUE], or fault KIND");
    command->code = static_cast<DWORD>(code);
    return true;
}

bool ParseNavi(const Words& words, BoardCommand* command, std::string* error)
{
    if (words.size() == 3 && words[1] == "fault")
        return ParseProgramFault(words, command, error);
    if (words.size() == 1) {
        command->kind = Kind::NaviNotices;
        return true;
    }
    command->kind = Kind::Position;
    // Needs "navi position X Y". X goes into value and Y into y, each 0 to 999999999.
    if (words.size() != 4 || words[1] != "position" || !Number(words[2], 0, kBoardMaxPosition, &command->value)
        || !Number(words[3], 0, kBoardMaxPosition, &command->y))
        return Fail(error, "navi: give position X Y (0-" + std::to_string(kBoardMaxPosition) + "), or fault KIND");
    return true;
}

// A touch: its coordinates, then how long the finger rests where it
// touched (none unless --hold says).
bool ParseTouch(const Words& words, std::size_t coordinates, int* into[], const std::string& usage,
                BoardCommand* command, std::string* error)
{
    // Reset to 0 so that a touch rests nowhere unless --hold says so, unlike `key`'s 100 ms
    // default.
    command->holdMs = 0;
    const std::size_t own = coordinates + 1;
    if (words.size() < own)
        return Fail(error, usage);
    // Copies just the verb and the coordinates, so Coordinates' size check passes; the rest is
    // left to ParseHold. For "tap 100 200 --hold 500", own is 3, points is "tap 100 200", and
    // ParseHold sees 5 = own + 2 words.
    const Words points(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(own));
    if (!Coordinates(points, coordinates, into))
        return Fail(error, usage);
    return ParseHold(words, own, usage, command, error);
}

bool ParseTap(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::Tap;
    // The order x then y must match Coordinates' even-x, odd-y bounds.
    int* into[] = {&command->x1, &command->y1};
    return ParseTouch(words, 2, into, "tap: give X (0-799) and Y (0-479) [--hold MS]", command, error);
}

bool ParseSwipe(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::Swipe;
    int* into[] = {&command->x1, &command->y1, &command->x2, &command->y2};
    return ParseTouch(words, 4, into, "swipe: give X1 Y1 X2 Y2 (X 0-799, Y 0-479) [--hold MS]", command, error);
}

bool ParseScreenshot(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::Screenshot;
    // Only a leading '/' is required; the PNG extension is not checked.
    if (words.size() != 2 || words[1].empty() || words[1][0] != '/')
        return Fail(error, "screenshot: give the absolute path of a PNG file");
    command->path = words[1];
    return true;
}

bool ParseScreenshotPart(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::ScreenshotPart;
    // shot is 0 to INT32_MAX and offset 0 to 64L << 20 = 67108864 bytes.
    if (words.size() != 3 || !Number(words[1], 0, INT32_MAX, &command->shot)
        || !Number(words[2], 0, kBoardMaxScreenshotOffset, &command->offset))
        return Fail(error, "screenshot-part: give SHOT OFFSET");
    return true;
}

// "status", "log", "posts", "settings": no arguments.
bool ParseBare(const Words& words, BoardCommand* command, std::string* error)
{
    const std::string& name = words[0];
    command->kind = name == "status" ? Kind::Status
        : name == "log"              ? Kind::Log
        : name == "posts"            ? Kind::Posts
                                     : Kind::Settings;
    // kind is set even when extra words make this fail.
    return words.size() == 1 || Fail(error, name + ": takes no arguments");
}

// A driver's name: three capital letters, a digit and a colon ("NEC1:").
bool IsDriverName(const std::string& word)
{
    // "NEC1:" passes. "nec1:" fails the capitals, and "NEC10:" fails the length of 5.
    return word.size() == 5 && std::all_of(word.begin(), word.begin() + 3, [](char c) { return c >= 'A' && c <= 'Z'; })
        && word[3] >= '0' && word[3] <= '9' && word[4] == ':';
}

bool ParseCalls(const Words& words, BoardCommand* command, std::string* error)
{
    command->kind = Kind::Calls;
    if (words.size() != 2 || !IsDriverName(words[1]))
        return Fail(error, "calls: give a driver's name (NEC1:, ASP1:, ...)");
    command->driver = words[1];
    return true;
}

bool ParseKeyVerb(const Words& words, BoardCommand* command, std::string* error)
{
    // ParseKey does not set kind itself, so this wrapper sets it before delegating.
    command->kind = Kind::Key;
    return ParseKey(words, command, error);
}

bool ParseRemoteVerb(const Words& words, BoardCommand* command, std::string* error)
{
    // ParseRemote does not set kind itself, so this wrapper sets it before delegating.
    command->kind = Kind::Remote;
    return ParseRemote(words, command, error);
}

// The verbs ParseBoardCommand reads, each with the reader of its words.
const struct VerbReader {
    // FindVerb takes the first entry whose name matches, so each name must appear once.
    const char* name;
    bool (*parse)(const Words&, BoardCommand*, std::string*);
} kVerbs[] = {
    {"acc", ParseSwitch},
    {"reverse", ParseSwitch},
    {"tail", ParseSwitch},
    {"park", ParseSwitch},
    {"key", ParseKeyVerb},
    {"remote", ParseRemoteVerb},
    {"card", ParseCard},
    {"voice", ParseVoice},
    {"navi", ParseNavi},
    {"tap", ParseTap},
    {"swipe", ParseSwipe},
    {"screenshot", ParseScreenshot},
    {"screenshot-part", ParseScreenshotPart},
    {"status", ParseBare},
    {"log", ParseBare},
    {"posts", ParseBare},
    {"settings", ParseBare},
    {"calls", ParseCalls},
};

const VerbReader* FindVerb(const std::string& verb)
{
    for (const VerbReader& reader : kVerbs)
        if (verb == reader.name)
            return &reader;
    return nullptr;
}

} // namespace

bool IsBoardCommandVerb(const std::string& verb)
{
    return FindVerb(verb) != nullptr;
}

bool ParseBoardCommand(const std::vector<std::string>& words, BoardCommand* command, std::string* error)
{
    *command = BoardCommand();
    if (words.empty())
        return Fail(error, "no command");
    const VerbReader* reader = FindVerb(words[0]);
    if (!reader)
        return Fail(error, "unknown command \"" + words[0] + "\"");
    // The reader gets the verb as words[0] too, since several readers branch on it.
    return reader->parse(words, command, error);
}

ConsoleVerb BoardVerb(std::string name, std::function<std::string(const BoardCommand&)> handler)
{
    ConsoleVerb verb;
    verb.name = std::move(name);
    // The check parses into a throwaway command only to report the error; run parses the words
    // again itself.
    verb.check = [](const std::vector<std::string>& words, std::string* error) {
        BoardCommand command;
        return ParseBoardCommand(words, &command, error);
    };
    verb.run = [handler = std::move(handler)](const std::vector<std::string>& words) {
        BoardCommand command;
        std::string error;
        // Words that do not parse are answered with "ERR " and the message; the handler runs only
        // on a parsed command.
        return ParseBoardCommand(words, &command, &error) ? handler(command) : "ERR " + error;
    };
    return verb;
}

std::vector<std::string> BoardKeyNames()
{
    std::vector<std::string> names;
    for (const KeyName& key : kKeys)
        names.push_back(key.name);
    // Appended after the table because ParseKey matches them apart from kKeys.
    names.push_back("enc-up");
    names.push_back("enc-down");
    return names;
}

std::vector<std::string> RemoteKeyNames()
{
    std::vector<std::string> names;
    for (const RemoteName& key : kRemoteKeys)
        names.push_back(key.name);
    return names;
}

namespace {

struct DesktopKey {
    const char* keyboard;
    const char* name; // the board's key
    const char* what;
};

// F1 ... F12, then the wheel up and down.
constexpr DesktopKey kDesktopKeys[] = {
    {"F1", "mute", "mute; held, switches the unit off; a press, on again"},
    {"F2", "vol-down", "volume down"},
    {"F3", "vol-up", "volume up"},
    {"F4", "av-navi", "AV / navigation"},
    {"F5", "voice", "voice recognition"},
    {"F6", "tilt", "tilt the screen"},
    {"F7", "sw-mode", "steering wheel: mode (the source chooser; pressed again, the next source; held, taken)"},
    {"F8", "sw-power", "steering wheel: power; held, switches the unit off"},
    {"F9", "sw-seek-down", "steering wheel: seek down"},
    {"F10", "sw-seek-up", "steering wheel: seek up"},
    {"F11", "sw-phone-on", "steering wheel: phone (the Bluetooth screen, a call taken)"},
    {"F12", "sw-phone-off", "steering wheel: end the call"},
    {"wheel up", "enc-up", "the right encoder, a step up"},
    {"wheel down", "enc-down", "the right encoder, a step down"},
};

} // namespace

const char* DesktopKeyName(int key)
{
    // Keys are numbered from 1: key 1 is F1, which is "mute", and key 13 is the wheel up, which is
    // "enc-up". 0 or anything past the table's 14 entries gives nullptr.
    return key >= 1 && key <= static_cast<int>(std::size(kDesktopKeys)) ? kDesktopKeys[key - 1].name : nullptr;
}

std::string DesktopKeysUsage()
{
    std::string text;
    for (const DesktopKey& key : kDesktopKeys) {
        std::string keyboard = key.keyboard;
        // Pads the keyboard column to 12 characters, always leaving at least one space; "wheel
        // down" (10) becomes 12. The name column below is padded to 14 in the same way.
        keyboard.resize(std::max<std::size_t>(keyboard.size() + 1, 12), ' ');
        std::string name = key.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 14), ' ');
        text += "  " + keyboard + name + key.what + "\n";
    }
    return text;
}

std::vector<BoardView> BoardViews()
{
    return {
        {3001, "the navigation map"},
        {3101, "the 3D menu"},
        {5102, "movie"},
        {5103, "music"},
        {5104, "photo"},
        {5202, "FM radio"},
        {5205, "AM radio"},
        {5218, "DMB television"},
        {5219, "DAB radio"},
        {5301, "AUX"},
        {5321, "iPod"},
        {5341, "DVD"},
        {5361, "Bluetooth"},
        {5401, "the rear camera"},
        {9000, "the key colour (the map shows through)"},
        {9001, "the intro"},
        {9002, "the colour-key cover"},
        {10041, "display settings"},
        {10042, "level-meter screen saver"},
        {10043, "picture screen saver"},
        {10044, "audio settings"},
        {10045, "system settings"},
        {10046, "DVD settings"},
        {10047, "button light settings"},
        {10048, "off (the black screen)"},
        {10056, "engineering"},
        {10057, "the camera menu"},
        {10058, "the front camera's view"},
        {10060, "the rear camera's view"},
        {10062, "the source chooser (over the map too)"},
        {10401, "the navigation's start picture"},
        {10410, "dual zone"},
        {10411, "the tilt screen (over the map too)"},
    };
}

std::string BoardViewsUsage()
{
    // Two columns.
    const std::vector<BoardView> views = BoardViews();
    // Rounds up: 33 views give 17 rows, with views 0-16 on the left and 17-32 on the right.
    const std::size_t rows = (views.size() + 1) / 2;
    std::string text;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line = "  " + std::to_string(views[row].view);
        // "  " and a five-digit number make 7 characters, padded to 9 before the description.
        line.resize(9, ' ');
        line += views[row].what;
        // The last row of an odd count has no right partner: row 16 + 17 = 33 is not < 33.
        if (row + rows < views.size()) {
            // The second column starts at character 42, with at least one space after a longer
            // left entry.
            line.resize(std::max<std::size_t>(line.size() + 1, 42), ' ');
            const std::string number = std::to_string(views[row + rows].view);
            line += number + std::string(7 - number.size(), ' ') + views[row + rows].what;
        }
        text += line + "\n";
    }
    return text;
}

std::string BoardCommandUsage(const std::vector<std::string>& drivers)
{
    std::string calls = "calls ";
    for (const std::string& driver : drivers)
        calls += (calls.size() > 6 ? "|" : "") + driver;
    // Pads to column 27, where the other usage lines start their descriptions ("acc on|off" is 10
    // characters plus 17 spaces). A long driver list still leaves 3 spaces.
    calls.resize(std::max<std::size_t>(calls.size() + 3, 27), ' ');
    return "acc on|off                 switch the ignition (ACC)\n"
           "reverse on|off             put the reverse gear in or out\n"
           "tail on|off                switch the tail lamps\n"
           "park on|off                apply or release the park brake\n"
           "key NAME [--hold MS]       press a bezel or steering-wheel key (default hold 100 ms)\n"
           "remote KEY [--repeat N]    press a key of the remote control\n"
           "card insert sd1|sd2|usb FOLDER [--navi]   insert a card holding the folder's files\n"
           "                           (and the navigation program and voice controller)\n"
           "card remove sd1|sd2|usb    pull a card\n"
           "tap X Y [--hold MS]        touch the screen (held MS: a long press, a held arrow)\n"
           "swipe X1 Y1 X2 Y2 [--hold MS]   drag across the screen (resting MS where it touched\n"
           "                           first: a long press that drags)\n"
           "screenshot FILE            save the screen as a PNG (written by the console)\n"
           "status                     ACC, gear, lamps, brake, the view on the screen (its number,\n"
           "                           the views below), the unit's volume (0-50) and mute, whether\n"
           "                           the volume box is up and how often it came up, the\n"
           "                           storages in, whether the navigation and voice programs run,\n"
           "                           the radio's sound (the station heard, or off)\n"
           "log                        follow the unit's debug output\n"
        + calls
        + "the control calls a driver received\n"
          "posts                      the messages the board posted\n"
          "settings                   what the audio processor and the display hold: volume,\n"
          "                           balance and fader, mute, EQ bands, SRS, effect, key sound;\n"
          "                           colour gains, brightness, picture values, day or night\n"
          "voice CODE [VALUE]         the voice controller speaks a command or notice\n"
          "voice                      the DMB channel pages the voice controller got\n"
          "navi position X Y          the navigation program reports its map position (X the longitude,\n"
          "                           Y the latitude); it answers each photo notice with it\n"
          "navi                       the photo notices the navigation program got\n"
          "navi|voice fault none|hang|crash|refuse-close   make the program misbehave\n";
}

} // namespace sim

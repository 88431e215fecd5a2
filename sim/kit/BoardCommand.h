// The board console's commands, as words: what `wrenctl` sends over the
// unit's control socket and the board reads back. The words come from
// another program, so every one is checked: names from the tables, numbers
// within their ranges; anything else is refused with a message that says
// why.
#pragma once

#include "platform/io/MicomDriver.h"
#include "platform/io/RemoteDriver.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/programs/SimProgram.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

enum class BoardCard { Sd1, Sd2, Usb };

struct BoardCommand {
    enum class Kind {
        Acc,            // acc on|off
        Reverse,        // reverse on|off
        Tail,           // tail on|off
        Park,           // park on|off
        Key,            // key NAME [--hold MS]
        Remote,         // remote KEY [--repeat N]
        CardInsert,     // card insert sd1|sd2|usb FOLDER [--navi]
        CardRemove,     // card remove sd1|sd2|usb
        Tap,            // tap X Y [--hold MS]
        Swipe,          // swipe X1 Y1 X2 Y2 [--hold MS]
        Screenshot,     // screenshot FILE: the console writes the file (ScreenTransfer.h)
        ScreenshotPart, // screenshot-part SHOT OFFSET: the screen's PNG bytes from offset
        Status,         // status
        Log,            // log: the debug output since the last log
        Calls,          // calls DRIVER: the control calls the driver received
        Posts,          // posts: the messages the board posted
        Settings,       // settings: what the audio processor and the display hold
        Voice,          // voice CODE [VALUE]: the voice controller speaks
        Fault,          // navi|voice fault none|hang|crash|refuse-close
        Position,       // navi position X Y: the navigation program's report
        NaviNotices,    // navi: the photo notices the navigation program got
        VoicePages,     // voice: the DMB channel pages the voice controller got
    };
    Kind kind = Kind::Status;
    bool on = false;
    MicomKey key = MicomKey::Mute;
    bool encoder = false; // key enc-up / enc-down: one encoder step
    bool encoderUp = false;
    DWORD holdMs = 100; // key: how long it is held; tap, swipe: the finger at rest where it touched (default 0)
    RemoteKey remote = RemoteKey::Power;
    int repeats = 0;
    BoardCard card = BoardCard::Sd1;
    std::string path;  // absolute host path
    bool navi = false; // card insert: the card holds the navigation programs; fault: of the navigation program
    DWORD code = 0;
    long value = 0; // voice: the code's value; position: x
    long y = 0;
    ProgramFault fault = ProgramFault::None;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string driver; // a driver's name ("NEC1:"); the board says whether it has it
    long shot = 0;      // screenshot-part: the picture's number (0 with offset 0: a new one)
    long offset = 0;
};

inline constexpr DWORD kBoardMaxHoldMs = 10000;
inline constexpr int kBoardMaxRepeats = 50;
inline constexpr long kBoardMaxVoiceCode = 99999;
inline constexpr long kBoardMaxPosition = 999999999;
inline constexpr long kBoardMaxScreenshotOffset = 64L << 20;

// words: the command and its arguments. False with *error set when they do
// not make a command.
bool ParseBoardCommand(const std::vector<std::string>& words, BoardCommand* command, std::string* error);

// Whether ParseBoardCommand reads the verb's words; the verbs of the other
// peers (the tuner, the tilt motor, ...) are checked by the board itself.
bool IsBoardCommandVerb(const std::string& verb);

// A verb of the board's console whose words ParseBoardCommand reads: the
// check is the reader's, and the handler gets the command read.
ConsoleVerb BoardVerb(std::string name, std::function<std::string(const BoardCommand&)> handler);

// The names `key` and `remote` take.
std::vector<std::string> BoardKeyNames();
std::vector<std::string> RemoteKeyNames();
// Every command with its arguments, one per line; `calls` names the drivers.
std::string BoardCommandUsage(const std::vector<std::string>& drivers);
// The views `status` can tell, each number with what it shows, for the help.
struct BoardView {
    int view;
    const char* what;
};
std::vector<BoardView> BoardViews();
std::string BoardViewsUsage();

// The hard keys on the desktop window's keyboard (F1 ... F12 are keys 1 to
// 12, the mouse wheel 13 and 14, as platform/ui/DesktopWindow.h numbers
// them): the name of the board's key each one is (as `key` takes it), null
// for none; and the list of them for the help.
const char* DesktopKeyName(int key);
std::string DesktopKeysUsage();

} // namespace sim

// wrenctl: the board console. Drives the simulated board of a running unit
// (the one at WREN_ROOT, or --root) through the unit's control socket: the
// ignition, the gear, keys, the remote control, cards, touches, and reads
// back the screen, the unit's state and its debug output.
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/unit/Unit.h"
#include "sim/BoardPeers.h"
#include "sim/kit/BoardCommand.h"
#include "sim/kit/ScreenTransfer.h"
#include "sim/micom/MicomTuner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void PrintNames(const char* title, const std::vector<std::string>& names)
{
    std::printf("\n%s\n ", title);
    std::size_t column = 1;
    for (const std::string& name : names) {
        if (column + name.size() + 1 > 78) {
            std::printf("\n ");
            column = 1;
        }
        std::printf(" %s", name.c_str());
        column += name.size() + 1;
    }
    std::printf("\n");
}

void PrintUsage()
{
    std::printf("usage: wrenctl [--root FOLDER] COMMAND [ARGUMENTS]\n\n"
                "Drives the board of the unit running at FOLDER (default: WREN_ROOT, else ./unit).\n\n%s",
                sim::BoardCommandUsage(sim::BoardDriverNames()).c_str());
    std::printf("%s", sim::BoardPeersUsage().c_str());
    std::printf("\nViews (status tells the view on the screen by its number):\n%s", sim::BoardViewsUsage().c_str());
    PrintNames("Keys (key NAME):", sim::BoardKeyNames());
    PrintNames("Remote-control keys (remote KEY):", sim::RemoteKeyNames());
    std::printf("\nIn the unit's desktop window (Wren --window) the mouse is the touch screen and\n"
                "these keys are the unit's hard keys:\n%s",
                sim::DesktopKeysUsage().c_str());
}

// The longest an iPod's library may take to be read.
constexpr DWORD kLibraryReadMs = 120000;

// Sends the command; prints what it answered. Exit code.
int Send(const std::string& root, const std::vector<std::string>& words, DWORD timeoutMs, bool quiet = false,
         std::string* text = nullptr)
{
    std::vector<std::string> request{"board"};
    request.insert(request.end(), words.begin(), words.end());
    std::string reply;
    if (!platform::UnitRequestAt(root, request, &reply, timeoutMs)) {
        if (GetLastError() == ERROR_TIMEOUT)
            std::fprintf(stderr, "wrenctl: the unit at %s does not answer\n", root.c_str());
        else
            std::fprintf(stderr, "wrenctl: no unit is running at %s (start one with tools/dev.sh run)\n", root.c_str());
        return 1;
    }
    if (reply == platform::kUnitUnknownReply) {
        std::fprintf(stderr, "wrenctl: the unit at %s runs without a board\n", root.c_str());
        return 1;
    }
    if (reply.rfind("ERR", 0) == 0) {
        // A verb no peer of the board takes is a wrong command line, as one
        // that wrenctl itself refuses.
        const bool unknown = reply.rfind("ERR unknown command", 0) == 0;
        std::fprintf(stderr, "wrenctl: %s%s\n", reply.size() > 4 ? reply.c_str() + 4 : "failed",
                     unknown ? " (wrenctl --help lists the commands)" : "");
        return unknown ? 2 : 1;
    }
    const std::string body = reply.size() > 3 ? reply.substr(3) : std::string();
    if (text)
        *text = body;
    if (!quiet) {
        std::fputs(body.c_str(), stdout);
        // Every answer ends its last line.
        if (!body.empty() && body.back() != '\n')
            std::fputc('\n', stdout);
    }
    return 0;
}

// Takes the screen's PNG bytes from the unit, part by part; false when the
// unit refused (it said why).
bool TakeScreenshot(const std::string& root, std::vector<std::uint8_t>* png)
{
    png->clear();
    long shot = 0;
    std::size_t total = 0;
    do {
        std::string text;
        if (Send(root, {"screenshot-part", std::to_string(shot), std::to_string(png->size())}, 5000, true, &text) != 0)
            return false;
        std::istringstream fields(text);
        std::string encoded;
        std::vector<std::uint8_t> part;
        long number = 0;
        if (!(fields >> number >> total >> encoded) || !sim::FromBase64(encoded, &part) || part.empty()
            || (shot != 0 && number != shot) || png->size() + part.size() > total) {
            std::fprintf(stderr, "wrenctl: the unit's screenshot came garbled\n");
            return false;
        }
        shot = number;
        png->insert(png->end(), part.begin(), part.end());
    } while (png->size() < total);
    return true;
}

// Writes the screenshot under a temporary name beside the file and renames
// it, so a reader sees the old file or the whole new one.
int SaveScreenshot(const std::string& root, const std::string& path)
{
    std::vector<std::uint8_t> png;
    if (!TakeScreenshot(root, &png))
        return 1;
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "wrenctl: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        std::fprintf(stderr, "wrenctl: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Prints the unit's debug output until the unit ends or Ctrl-C.
int FollowLog(const std::string& root)
{
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::string text;
    if (int result = Send(root, {"log"}, 5000, true); result != 0)
        return result;
    const bool colours = isatty(fileno(stdout));
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<std::string> request{"board", "log"};
        std::string reply;
        if (!platform::UnitRequestAt(root, request, &reply, 5000)) {
            std::fprintf(stderr, "wrenctl: the unit at %s ended\n", root.c_str());
            return 0;
        }
        if (reply.size() > 3) {
            // Colours only where a terminal shows them.
            const std::string text = colours ? reply.substr(3) : platform::WithoutEscapes(reply.substr(3));
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string root;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
        if (words.empty() && std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
            continue;
        }
        words.push_back(argv[i]);
    }
    if (words.empty()) {
        PrintUsage();
        return 2;
    }
    // Host paths travel absolute: the unit runs in another folder.
    std::error_code error;
    if (words.size() == 4 && words[0] == "card" && words[1] == "insert")
        words[3] = std::filesystem::absolute(words[3], error).lexically_normal().string();
    if (words.size() == 2 && words[0] == "screenshot")
        words[1] = std::filesystem::absolute(words[1], error).lexically_normal().string();
    if (root.empty()) {
        const char* environment = std::getenv("WREN_ROOT");
        root = environment && *environment ? environment : "unit";
    }
    for (const std::vector<std::string>& path : sim::BoardPathWords())
        if (words.size() == path.size() + 1 && std::equal(path.begin(), path.end(), words.begin()))
            words.back() = std::filesystem::absolute(words.back(), error).lexically_normal().string();
    if (words.size() >= 3 && words[0] == "tuner" && words[1] == "stations") {
        for (std::size_t i = 3; i < words.size(); ++i)
            words[i] = sim::CMicomTuner::WithWaveIn(words[i], std::filesystem::current_path(error).string());
    }
    // The verbs of the other peers are checked by the board (ConsoleRegistry.h).
    // An iPod's attach answers once its library is read: thousands of songs'
    // tags take longer than any other command, and the unit answers the
    // others meanwhile.
    if (!sim::IsBoardCommandVerb(words[0])) {
        const bool attach = words.size() == 3 && words[0] == "ipod" && words[1] == "attach";
        return Send(std::filesystem::absolute(root, error).lexically_normal().string(), words,
                    attach ? kLibraryReadMs : 5000);
    }
    sim::BoardCommand command;
    std::string problem;
    if (!sim::ParseBoardCommand(words, &command, &problem)) {
        std::fprintf(stderr, "wrenctl: %s (wrenctl --help lists the commands)\n", problem.c_str());
        return 2;
    }
    if (root.empty()) {
        const char* environment = std::getenv("WREN_ROOT");
        root = environment && *environment ? environment : "unit";
    }
    root = std::filesystem::absolute(root, error).lexically_normal().string();
    if (command.kind == sim::BoardCommand::Kind::Log)
        return FollowLog(root);
    if (command.kind == sim::BoardCommand::Kind::Screenshot)
        return SaveScreenshot(root, command.path);
    // A held key or touch answers once it is let go.
    DWORD timeout = 5000;
    if (command.kind == sim::BoardCommand::Kind::Key || command.kind == sim::BoardCommand::Kind::Tap
        || command.kind == sim::BoardCommand::Kind::Swipe)
        timeout += command.holdMs;
    return Send(root, words, timeout);
}

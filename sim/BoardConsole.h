// The board's own side of the console, a peer of the board like the others:
// cards in and out (a card's drive is a folder under the unit root, its
// files copied from a host folder), touches of the screen, screenshots, the
// unit's debug log, the drivers' records (`calls`, `posts`), what the audio
// processor and the display hold (`settings`), `status` itself, and the
// status lines of the view, the volume and the storages.
#pragma once

#include "platform/base/Debug.h"
#include "sim/kit/BoardCommand.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/HeldPress.h"
#include "sim/kit/PeerTable.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class CAudioProcessor;
class CConnectionStatus;
class CDisplay;
class CNaviProgram;
class CVoiceController;

class CBoardConsole {
public:
    // board: the peers it works, made now when they are not yet (the board
    // must outlive this one). followLog: keep
    // the debug output for the log command, from its first use on.
    CBoardConsole(CPeerSet& board, bool followLog);
    ~CBoardConsole();
    CBoardConsole(const CBoardConsole&) = delete;
    CBoardConsole& operator=(const CBoardConsole&) = delete;

    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

    // The host folder of a card's drive under the unit root.
    static std::string CardFolder(BoardCard card);
    // Where a card pulled keeps its files until it is inserted again.
    static std::string ShelfFolder(BoardCard card);

private:
    std::string Touches(const BoardCommand& command);
    std::string Log();
    std::string UnitStatus();
    std::string Storages();
    std::string CardInsert(BoardCard card, const std::string& folder, bool withNavi);
    std::string CardRemove(BoardCard card);
    void SetCard(BoardCard card, bool in);
    static void RemoveSlotFolder(BoardCard card);
    std::string Calls(const std::string& driver);
    std::string Posts();
    std::string Settings();
    std::string ScreenshotPart(long shot, long offset);

    CPeerSet& m_board; // the drivers' records
    CAudioProcessor& m_audio;
    CConnectionStatus& m_connection;
    CDisplay& m_display;
    CNaviProgram& m_navi;
    CVoiceController& m_voice;
    std::map<BoardCard, std::filesystem::path> m_cards; // the folder each card was inserted from
    std::unique_ptr<platform::DebugFollower> m_log;
    std::string m_pendingLog;         // taken from the capture, not yet handed out
    std::vector<std::uint8_t> m_shot; // the last screenshot's PNG bytes
    long m_shotNumber = 0;
    CHeldPress m_fingerHold; // the finger of a tap or swipe, let go after its hold
};

} // namespace sim

#include "sim/Board.h"

#include "platform/ui/DesktopWindow.h"
#include "platform/unit/Unit.h"

#include <utility>

namespace sim {

CBoard::CBoard(bool followLog) : CBoard(BoardPeers(BoardOptions{followLog})) {}

CBoard::CBoard(std::vector<PeerRow> rows) : m_peers(std::move(rows), BoardKind::Unit, platform::UnitRoot())
{
    // The console: each peer adds its verbs and status lines; the status
    // reads in the table's order.
    m_consoleEntries = m_peers.AddConsole(m_console);
    // The desktop window's keyboard is the unit's hard keys.
    platform::SetDesktopKeyHandler([this](int key, bool down) { DesktopKey(key, down); });
}

CBoard::~CBoard()
{
    platform::SetDesktopKeyHandler({});
    StopConsole();
    m_consoleEntries.clear();
}

void CBoard::DesktopKey(int key, bool down)
{
    const char* name = DesktopKeyName(key);
    BoardCommand command;
    std::string error;
    if (!name || !ParseBoardCommand({"key", name}, &command, &error) || !m_peers.Has("NEC1:"))
        return;
    CMicom& micom = Micom();
    if (command.encoder) {
        if (down)
            micom.Encoder(command.encoderUp);
    } else if (down) {
        micom.KeyDown(command.key);
    } else {
        micom.KeyUp(command.key);
    }
}

void CBoard::ServeConsole()
{
    m_serving = true;
    platform::SetControlHandler("board", [this](const std::vector<std::string>& args) {
        return Run(std::vector<std::string>(args.begin() + 1, args.end()));
    });
}

void CBoard::StopConsole()
{
    if (m_serving)
        platform::SetControlHandler("board", nullptr);
    m_serving = false;
}

std::string CBoard::Run(const std::vector<std::string>& words)
{
    std::string error;
    if (!m_console.Check(words, &error))
        return "ERR " + error;
    // A command's slow part runs before its turn: `status` and the others
    // are answered while an iPod's library is read.
    const ConsoleVerb::Handler finish = m_console.Prepare(words);
    std::lock_guard<std::mutex> guard(m_runLock);
    return finish ? finish(words) : m_console.Run(words);
}

} // namespace sim

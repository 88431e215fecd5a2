// The peers of a board as rows of one table: each row names a peer (its
// driver or port name, or the part's own name), says which boards have it,
// where it keeps its state under the unit root, and how it is made; the
// rest (its console verbs and status lines, its record of control calls and
// posted messages) the row takes from the peer's class. The row also holds
// the help of the peer's console verbs and which of their words are host
// paths, so that the console (wrenctl) lists and sends them without a board.
// A board is the set of the rows made for it: the board, the console's
// help, `status` and `calls`, and the updater's board all loop over the same
// rows, so a new peer is one file pair and one row.
//
// A row's make may ask for a peer it needs (the tuner's sound needs the
// micom); that one is made first if it was not yet. The peers go again in
// the reverse order they were made, so nothing goes before what needs it.
#pragma once

#include "sim/kit/BoardDevice.h"
#include "sim/kit/ConsoleRegistry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace sim {

// Which boards have a peer (a row's boards are a set of these).
enum class BoardKind : unsigned {
    Unit = 1,    // the board Wren runs on
    Updater = 2, // the board WrenUpdater runs on
};

constexpr unsigned operator|(BoardKind a, BoardKind b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}

class CPeerSet;

struct PeerRow {
    std::string name;      // "NEC1:", "COM3:", or the part's own ("car")
    unsigned boards = 0;   // BoardKind bits
    std::string stateFile; // under the unit root ("board/NEC1.state"); empty: none
    std::type_index type = typeid(void);
    // Makes the peer; statePath is stateFile under the unit root (empty:
    // none).
    std::function<std::shared_ptr<void>(CPeerSet& board, const std::string& statePath)> make;
    // Adds the peer's verbs and status lines (null: it has none).
    std::function<std::vector<CConsoleRegistry::CEntry>(void* peer, CConsoleRegistry& console)> console;
    // The peer's device side, when it is a driver (null: it is none).
    std::function<CBoardDevice*(void* peer)> device;
    // The help of the peer's console verbs, each line ending in a newline
    // (empty: it has none).
    std::string help;
    // The verbs' leading words after which the one word left is a host's
    // path ({"disc", "insert"}): the console sends it absolute, as the unit
    // runs in another folder.
    std::vector<std::vector<std::string>> pathWords;
    // State files under the unit root ("board/tuner.stations") that start as
    // the board's demo copy of them (board/demo/ and the file's name, put
    // under the unit root by the run command) when none is stored yet; a
    // root without that copy, as a test's, starts without them.
    std::vector<std::string> demoFiles;
};

// The folder under the unit root holding the board's demo state files.
inline constexpr const char* kBoardDemoFolder = "board/demo";

// The row with the help of its peer's console verbs and their path words.
inline PeerRow WithHelp(PeerRow row, std::string help, std::vector<std::vector<std::string>> pathWords = {})
{
    row.help = std::move(help);
    row.pathWords = std::move(pathWords);
    return row;
}

// A row for a peer of class T. A T with AddConsole adds its console; a T on
// CBoardDevice is a driver: `calls` and `posts` read its records.
template <class T>
PeerRow Peer(std::string name, unsigned boards, std::string stateFile,
             std::function<std::shared_ptr<T>(CPeerSet& board, const std::string& statePath)> make)
{
    PeerRow row;
    row.name = std::move(name);
    row.boards = boards;
    row.stateFile = std::move(stateFile);
    row.type = typeid(T);
    row.make = [make = std::move(make)](CPeerSet& board, const std::string& statePath) -> std::shared_ptr<void> {
        return make(board, statePath);
    };
    if constexpr (requires(T & peer, CConsoleRegistry & console) { peer.AddConsole(console); })
        row.console = [](void* peer, CConsoleRegistry& console) { return static_cast<T*>(peer)->AddConsole(console); };
    if constexpr (std::is_base_of_v<CBoardDevice, T>)
        row.device = [](void* peer) -> CBoardDevice* { return static_cast<T*>(peer); };
    return row;
}

// The peers of one board, made from the rows that board has.
class CPeerSet {
public:
    // Makes every row the board has, in the table's order. unitRoot: where
    // the state files lie.
    CPeerSet(std::vector<PeerRow> rows, BoardKind board, std::string unitRoot);
    ~CPeerSet();
    CPeerSet(const CPeerSet&) = delete;
    CPeerSet& operator=(const CPeerSet&) = delete;

    // The peer of this board by its name (made now when it was not yet).
    // Throws std::logic_error when the board has no such peer of that class:
    // a fault of the table.
    template <class T> T& Get(const std::string& name) { return *static_cast<T*>(Make(name, typeid(T))); }
    template <class T> std::shared_ptr<T> Shared(const std::string& name)
    {
        Make(name, typeid(T));
        return std::static_pointer_cast<T>(Find(name)->peer);
    }
    bool Has(const std::string& name) const;

    // Adds every peer's console, in the table's order.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);
    // The names of the board's drivers, in the table's order.
    std::vector<std::string> Drivers() const;
    // The driver of that name on this board (null: none).
    CBoardDevice* Driver(const std::string& name) const;

private:
    struct Made {
        PeerRow row;
        std::shared_ptr<void> peer;
        bool making = false;
    };
    void* Make(const std::string& name, std::type_index type);
    void StartFromDemo(const PeerRow& row) const;
    Made* Find(const std::string& name);
    const Made* Find(const std::string& name) const;

    std::string m_root;
    std::vector<Made> m_rows;       // the board's rows, in the table's order
    std::vector<Made*> m_madeOrder; // as they were made
};

} // namespace sim

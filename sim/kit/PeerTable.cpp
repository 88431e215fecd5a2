/*
 * Builds a board's peers from the table rows that name that board, making each through its row's
 * make, and destroys them in the reverse of the order they were actually made. Make is reentrant:
 * a row's make may call Get or Shared on the set, which makes the needed peer first and so puts it
 * earlier in m_madeOrder. The making flag turns a peer that needs itself into an error instead of
 * endless recursion. Console entries and driver names come from walking the rows in table order.
 */
#include "sim/kit/PeerTable.h"

#include "sim/kit/Scheduler.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace sim {

CPeerSet::CPeerSet(std::vector<PeerRow> rows, BoardKind board, std::string unitRoot) : m_root(std::move(unitRoot))
{
    for (PeerRow& row : rows)
        if (row.boards & static_cast<unsigned>(board))
            m_rows.push_back({std::move(row), nullptr, false});
    m_madeOrder.reserve(m_rows.size());
    // m_rows does not change size after the first loop, so the Made pointers kept in m_madeOrder
    // stay valid; a row already made as an earlier row's dependency returns at once from Make.
    for (Made& made : m_rows)
        Make(made.row.name, made.row.type);
}

CPeerSet::~CPeerSet()
{
    for (auto it = m_madeOrder.rbegin(); it != m_madeOrder.rend(); ++it) {
        // Work on the board's scheduler holds its peer while it runs, so the
        // peer may go only when that work ends: wait for it, so that the
        // peer is gone before the peers it needs go.
        std::weak_ptr<void> left = (*it)->peer;
        (*it)->peer.reset();
        if (!left.expired())
            CBoardScheduler::Shared().WaitForRunningWork();
    }
}

CPeerSet::Made* CPeerSet::Find(const std::string& name)
{
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Made& made) { return made.row.name == name; });
    return it == m_rows.end() ? nullptr : &*it;
}

const CPeerSet::Made* CPeerSet::Find(const std::string& name) const
{
    return const_cast<CPeerSet*>(this)->Find(name);
}

bool CPeerSet::Has(const std::string& name) const
{
    return Find(name) != nullptr;
}

void* CPeerSet::Make(const std::string& name, std::type_index type)
{
    Made* made = Find(name);
    if (!made || made->row.type != type)
        throw std::logic_error("the board has no peer " + name + " of that kind");
    // Already made, possibly while making another row that needed it: the same peer is returned,
    // never made twice.
    if (made->peer)
        return made->peer.get();
    if (made->making)
        throw std::logic_error("the peer " + name + " needs itself to be made");
    made->making = true;
    StartFromDemo(made->row);
    // For example, stateFile "board/NEC1.state" under root "/u" gives "/u/board/NEC1.state"; an
    // empty stateFile passes an empty path.
    const std::string statePath = made->row.stateFile.empty() ? std::string() : m_root + "/" + made->row.stateFile;
    made->peer = made->row.make(*this, statePath);
    made->making = false;
    if (!made->peer)
        throw std::logic_error("the peer " + name + " was not made");
    m_madeOrder.push_back(made);
    return made->peer.get();
}

void CPeerSet::StartFromDemo(const PeerRow& row) const
{
    namespace fs = std::filesystem;
    for (const std::string& file : row.demoFiles) {
        const fs::path stored = fs::path(m_root) / file;
        const fs::path demo = fs::path(m_root) / kBoardDemoFolder / stored.filename();
        std::error_code error;
        // Skipped when a stored file exists, when its existence cannot be checked, or when no demo
        // copy is there, so a stored state is never overwritten.
        if (fs::exists(stored, error) || error || !fs::is_regular_file(demo, error))
            continue;
        // A copy that fails leaves the peer as it is without it: empty.
        fs::create_directories(stored.parent_path(), error);
        fs::copy_file(demo, stored, error);
    }
}

std::vector<CConsoleRegistry::CEntry> CPeerSet::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    for (Made& made : m_rows)
        if (made.row.console)
            for (CConsoleRegistry::CEntry& entry : made.row.console(made.peer.get(), console))
                entries.push_back(std::move(entry));
    return entries;
}

std::vector<std::string> CPeerSet::Drivers() const
{
    std::vector<std::string> names;
    for (const Made& made : m_rows)
        if (made.row.device)
            names.push_back(made.row.name);
    return names;
}

CBoardDevice* CPeerSet::Driver(const std::string& name) const
{
    const Made* made = Find(name);
    return made && made->row.device ? made->row.device(made->peer.get()) : nullptr;
}

} // namespace sim

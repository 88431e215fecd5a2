/*
 * Peers add console verbs and status providers and get back a move-only CEntry whose destruction
 * removes them by id. Commands are checked, prepared and run by looking up the verb named by their
 * first word. m_lock guards both lists. Each check, prepare, handler and status function is copied
 * out under the lock and called after it is released, so these callbacks may call back into the
 * registry.
 */
#include "sim/kit/ConsoleRegistry.h"

#include <algorithm>
#include <utility>

namespace sim {

CConsoleRegistry::CEntry::~CEntry()
{
    // An empty entry, refused or moved from, has no registry and removes nothing.
    if (m_registry)
        m_registry->Remove(m_id);
}

CConsoleRegistry::CEntry::CEntry(CEntry&& other) noexcept
    : m_registry(std::exchange(other.m_registry, nullptr)), m_id(other.m_id)
{
}

CConsoleRegistry::CEntry& CConsoleRegistry::CEntry::operator=(CEntry&& other) noexcept
{
    if (this != &other) {
        // The entry being overwritten removes what it held first.
        if (m_registry)
            m_registry->Remove(m_id);
        m_registry = std::exchange(other.m_registry, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

CConsoleRegistry::CEntry CConsoleRegistry::AddVerb(ConsoleVerb verb)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Refused with an empty entry: an empty name, a missing check or run, or a name already added.
    if (verb.name.empty() || !verb.check || !verb.run || Find(verb.name))
        return {};
    // One counter serves verbs and status lines, so ids start at 1 and are unique across both
    // lists, and Remove can erase from both.
    const long id = ++m_nextId;
    m_verbs.push_back({id, std::move(verb)});
    return CEntry(this, id);
}

CConsoleRegistry::CEntry CConsoleRegistry::AddStatus(StatusLines lines)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!lines)
        return {};
    const long id = ++m_nextId;
    m_status.push_back({id, std::move(lines)});
    return CEntry(this, id);
}

void CConsoleRegistry::Remove(long id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_verbs, [id](const Verb& verb) { return verb.id == id; });
    std::erase_if(m_status, [id](const StatusEntry& status) { return status.id == id; });
}

const ConsoleVerb* CConsoleRegistry::Find(const std::string& name) const
{
    // Find does not lock: callers must hold m_lock, and the pointer it returns is valid only while
    // the lock is held.
    auto it = std::find_if(m_verbs.begin(), m_verbs.end(), [&](const Verb& verb) { return verb.verb.name == name; });
    return it == m_verbs.end() ? nullptr : &it->verb;
}

bool CConsoleRegistry::Has(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(name) != nullptr;
}

bool CConsoleRegistry::Check(const std::vector<std::string>& words, std::string* error) const
{
    // error must not be null; every path writes it.
    if (words.empty()) {
        *error = "no command";
        return false;
    }
    ConsoleVerb::Check check;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (const ConsoleVerb* verb = Find(words[0]))
            check = verb->check;
    }
    if (!check) {
        *error = "unknown command \"" + words[0] + "\"";
        return false;
    }
    error->clear();
    return check(words, error);
}

std::string CConsoleRegistry::Run(const std::vector<std::string>& words) const
{
    std::string error;
    if (!Check(words, &error))
        return "ERR " + error;
    // The handler runs unlocked: it may read the status, or take long (a
    // held key).
    ConsoleVerb::Handler run = Prepare(words);
    // A handler from Prepare takes the place of run. Otherwise run is looked up again, and a verb
    // removed since the check gets the unknown-command reply.
    if (!run) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (const ConsoleVerb* verb = Find(words[0]))
            run = verb->run;
    }
    return run ? run(words) : "ERR unknown command \"" + words[0] + "\"";
}

ConsoleVerb::Handler CConsoleRegistry::Prepare(const std::vector<std::string>& words) const
{
    ConsoleVerb::Prepare prepare;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (const ConsoleVerb* verb = words.empty() ? nullptr : Find(words[0]))
            prepare = verb->prepare;
    }
    // The slow part runs here, on the caller's thread, before the handler it gives back.
    return prepare ? prepare(words) : ConsoleVerb::Handler();
}

std::string CConsoleRegistry::Status() const
{
    std::vector<StatusLines> all;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const StatusEntry& status : m_status)
            all.push_back(status.lines);
    }
    std::string reply = "OK\n";
    for (const StatusLines& lines : all)
        reply += lines();
    return reply;
}

std::string CConsoleRegistry::Usage() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    // Verbs with an empty usage add nothing.
    for (const Verb& verb : m_verbs)
        text += verb.verb.usage;
    return text;
}

} // namespace sim

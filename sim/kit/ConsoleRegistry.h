// The board console's verbs and status lines, as the peers contribute
// them: a peer adds the verbs it answers ("acc", "card", "key", ...) with
// the check of their words, the handler and the help lines, and the lines
// it adds to `status`. The board's console reads the registry: a command
// is checked by its verb's check, then run by its handler; `status` is the
// lines of every peer in the order they were added.
//
// What a peer adds stays while the entry it got back lives: a peer keeps
// its entries and removes them as it goes, so nothing outlives the board.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct ConsoleVerb {
    using Check = std::function<bool(const std::vector<std::string>& words, std::string* error)>;
    using Handler = std::function<std::string(const std::vector<std::string>& words)>;
    // The slow part of a command (reading a folder) done before the command
    // takes its turn, so that the console answers other commands meanwhile;
    // it gives back what finishes the command in its turn.
    using Prepare = std::function<Handler(const std::vector<std::string>& words)>;
    std::string name;
    std::string usage; // help lines, each ending in a newline; empty: listed elsewhere
    Check check;       // words[0] is the verb; false with *error set refuses them
    Handler run;       // runs checked words; the reply starts with "OK" or "ERR"
    Prepare prepare{}; // optional: instead of run, its slow part then what it gives back
};

class CConsoleRegistry {
public:
    // Lines for `status`, each ending in a newline.
    using StatusLines = std::function<std::string()>;

    // What one peer added; removes it when it goes.
    class CEntry {
    public:
        CEntry() = default;
        ~CEntry();
        CEntry(CEntry&& other) noexcept;
        CEntry& operator=(CEntry&& other) noexcept;
        CEntry(const CEntry&) = delete;
        CEntry& operator=(const CEntry&) = delete;

    private:
        friend class CConsoleRegistry;
        CEntry(CConsoleRegistry* registry, long id) : m_registry(registry), m_id(id) {}
        CConsoleRegistry* m_registry = nullptr;
        long m_id = 0;
    };

    CConsoleRegistry() = default;
    CConsoleRegistry(const CConsoleRegistry&) = delete;
    CConsoleRegistry& operator=(const CConsoleRegistry&) = delete;

    // A verb already added is refused (an empty entry).
    [[nodiscard]] CEntry AddVerb(ConsoleVerb verb);
    [[nodiscard]] CEntry AddStatus(StatusLines lines);

    bool Has(const std::string& name) const;
    // False with *error set when no verb takes the words.
    bool Check(const std::vector<std::string>& words, std::string* error) const;
    // Checks and runs the words: "ERR ..." when they are refused.
    std::string Run(const std::vector<std::string>& words) const;
    // Does the slow part of checked words whose verb has one; what finishes
    // them in their turn (empty: Run them).
    ConsoleVerb::Handler Prepare(const std::vector<std::string>& words) const;
    // "OK\n" and every peer's status lines.
    std::string Status() const;
    // The help lines of the verbs, in the order they were added.
    std::string Usage() const;

private:
    struct Verb {
        long id;
        ConsoleVerb verb;
    };
    struct StatusEntry {
        long id;
        StatusLines lines;
    };
    void Remove(long id);
    const ConsoleVerb* Find(const std::string& name) const;

    mutable std::mutex m_lock;
    long m_nextId = 0;
    std::vector<Verb> m_verbs;
    std::vector<StatusEntry> m_status;
};

} // namespace sim

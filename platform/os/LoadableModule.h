// A shared library of the program's own that is loaded only while something
// holds it: a library such as FFmpeg or TagLib brings others with it (and
// their relocations, static objects and memory) that a unit not using them
// should not carry, at start or after. The module exports one function that
// returns its table of functions; the table's first member is the table's
// version, which changes whenever the table does, so that a stale module is
// refused rather than called.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace platform {

struct ModuleSpec {
    std::string file;          // the module's file name, looked for beside the program first
    std::string buildPath;     // then this path (where the build put it)
    std::string entry;         // the exported function: no arguments, returns the table
    int version = 0;           // the version the program expects in the table
    std::uint64_t graceMs = 0; // how long the module stays after its last hold (unit's clock)
    std::string failure;       // logged once when no copy loads: "<failure> (<why>)..."
    std::string outcome;       // ... ": <outcome>", what the program does without it
    // Calls the entry found (its address) as the function it is; the typed
    // module below sets it.
    const void* (*callEntry)(void* entry) = nullptr;
};

// One module: loaded (again) when a hold is taken while it is not loaded,
// and unloaded graceMs after the last hold went unless a new hold came
// meanwhile (by a thread of its own, started with the first unload to
// come). The libraries the module brought give back their pages that are
// still the file's once it is loaded (what its work uses comes back at its
// first touch), and again after its unload when they stay mapped (they
// mark themselves never to be unloaded, or such a one uses them). A module
// that no copy of loads gives null holds from then on, the failure logged
// once. Whatever the module made must be gone before its hold. Libraries
// that mark themselves never to be unloaded (those with "unique" symbols,
// such as libstdc++) stay once loaded.
class LoadableModule {
public:
    explicit LoadableModule(ModuleSpec spec);
    ~LoadableModule();
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // The module's table, held while the pointer lives; null when the
    // module cannot be loaded.
    std::shared_ptr<const void> Hold();

    // Whether the module is loaded now.
    bool Loaded();

    // The libraries (paths) the module brought that stayed mapped after its
    // last unload.
    std::vector<std::string> LeftBehind();

    // How many times the unloader has looked at the holds and the clock: a
    // test that moves the clock waits for two more looks to know that the
    // unloader has seen the new time and acted on it.
    std::uint64_t UnloaderLooks();

private:
    void Load();
    void Release();
    void UnloadWhenIdle();

    const ModuleSpec m_spec;
    std::mutex m_lock;
    std::condition_variable_any m_wake;
    void* m_handle = nullptr;
    const void* m_table = nullptr;
    int m_holds = 0;
    std::uint64_t m_unloadAtMs = UINT64_MAX; // set when the last hold went
    bool m_failed = false;                   // no copy could be loaded (said once)
    bool m_quit = false;
    std::uint64_t m_looks = 0;
    std::set<std::string> m_brought;       // the libraries the last load mapped
    std::vector<std::string> m_leftBehind; // those still mapped after the last unload
    std::thread m_unloader;
};

// Ends the unloads of every module for the program's end, before main
// returns, waiting for one under way: a module loaded now stays until the
// process goes. An unload beside exit() would run the library's finalizers
// while exit runs the process's, both through the C library's one list of
// them, which it does not guard against that.
void EndModuleUnloads();

// A module whose table is Table, a standard-layout struct whose first
// member is `int version`.
template <class Table> class LoadableModuleOf {
public:
    static_assert(std::is_standard_layout_v<Table>);
    static_assert(offsetof(Table, version) == 0);
    static_assert(std::is_same_v<decltype(Table::version), int>);

    explicit LoadableModuleOf(ModuleSpec spec) : m_module(WithEntryCall(std::move(spec))) {}

    std::shared_ptr<const Table> Hold()
    {
        std::shared_ptr<const void> held = m_module.Hold();
        return std::shared_ptr<const Table>(held, static_cast<const Table*>(held.get()));
    }

    bool Loaded() { return m_module.Loaded(); }
    std::vector<std::string> LeftBehind() { return m_module.LeftBehind(); }
    std::uint64_t UnloaderLooks() { return m_module.UnloaderLooks(); }

private:
    static ModuleSpec WithEntryCall(ModuleSpec spec)
    {
        spec.callEntry = [](void* entry) -> const void* { return reinterpret_cast<const Table* (*)()>(entry)(); };
        return spec;
    }

    LoadableModule m_module;
};

} // namespace platform

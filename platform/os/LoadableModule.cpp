#include "platform/os/LoadableModule.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The running program's folder with its trailing slash; empty when unknown.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof path))
        return {};
    const std::string_view program(path, static_cast<std::size_t>(length));
    return std::string(program.substr(0, program.rfind('/') + 1));
}

// One mapping of a shared library in this process.
struct LibraryMapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool writable = false;
    long anonymousKb = 0; // pages written since (relocations): not the file's any more
    std::string path;
};

// The process's mappings of shared libraries, from its smaps.
std::vector<LibraryMapping> LibraryMappings()
{
    std::vector<LibraryMapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.rfind("Anonymous:", 0) == 0) {
            if (!mappings.empty())
                std::sscanf(line.c_str(), "Anonymous: %ld", &mappings.back().anonymousKb);
            continue;
        }
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3 || pathAt == 0)
            continue;
        const std::string path = line.substr(static_cast<std::size_t>(pathAt));
        if (path.empty() || path.front() != '/' || path.find(".so") == std::string::npos) {
            // A header of a mapping that is no library: its fields are not ours.
            mappings.push_back({});
            continue;
        }
        mappings.push_back({start, end, perms[1] == 'w', 0, path});
    }
    std::erase_if(mappings, [](const LibraryMapping& m) { return m.path.empty(); });
    return mappings;
}

std::set<std::string> MappedLibraries()
{
    std::set<std::string> paths;
    for (const LibraryMapping& mapping : LibraryMappings())
        paths.insert(mapping.path);
    return paths;
}

// Gives back the pages of the libraries of brought that are still the
// file's (read-only and never written: code and constants); a page used
// again is read back from the file at its first touch. Returns the
// libraries of brought that are mapped.
std::vector<std::string> GiveBackFilePages(const std::set<std::string>& brought)
{
    std::set<std::string> mapped;
    for (const LibraryMapping& mapping : LibraryMappings()) {
        if (!brought.contains(mapping.path))
            continue;
        mapped.insert(mapping.path);
        if (!mapping.writable && mapping.anonymousKb == 0)
            madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED);
    }
    return {mapped.begin(), mapped.end()};
}

// Taken around every unload and by the program's end, after which no
// unload starts.
std::mutex g_unloadsLock;
bool g_unloadsEnded = false;

} // namespace

void EndModuleUnloads()
{
    std::lock_guard hold(g_unloadsLock);
    g_unloadsEnded = true;
}

LoadableModule::LoadableModule(ModuleSpec spec) : m_spec(std::move(spec)) {}

LoadableModule::~LoadableModule()
{
    {
        std::lock_guard hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_unloader.joinable())
        m_unloader.join();
}

// Loads the module (m_lock held): m_handle and m_table set, or m_failed when
// no copy loads or answers with the program's version.
void LoadableModule::Load()
{
    std::string why = "not found";
    const std::set<std::string> before = MappedLibraries();
    for (const std::string& path : {ProgramFolder() + m_spec.file, m_spec.buildPath}) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = dlerror();
            continue;
        }
        void* const entry = dlsym(handle, m_spec.entry.c_str());
        const void* table = entry && m_spec.callEntry ? m_spec.callEntry(entry) : nullptr;
        if (table && *static_cast<const int*>(table) == m_spec.version) {
            m_handle = handle;
            m_table = table;
            m_brought.clear();
            std::ranges::set_difference(MappedLibraries(), before, std::inserter(m_brought, m_brought.end()));
            // The load read the symbol tables and relocations of every
            // library the module brought, and ran their start-up code: pages
            // of libraries (codecs, network, SVG, crypto) that the module's
            // work may never touch again. They go back now; what the work
            // uses is read back at its first touch.
            GiveBackFilePages(m_brought);
            return;
        }
        why = path + ": not this program's module";
        dlclose(handle);
    }
    m_failed = true;
    DebugWrite(FromUtf8(m_spec.failure + " (" + why + "): " + m_spec.outcome + "\n"));
}

// Unloads the module once it has had no hold for the grace period. The
// unload happens under the lock: a hold taken meanwhile waits for it and
// then loads the module again.
void LoadableModule::UnloadWhenIdle()
{
    std::unique_lock hold(m_lock);
    while (!m_quit) {
        if (!m_handle || m_holds > 0) {
            m_wake.wait(hold);
            continue;
        }
        const std::uint64_t at = m_unloadAtMs;
        WaitUntilMs(m_wake, hold, at, [&] {
            ++m_looks;
            return m_quit || m_holds > 0 || m_unloadAtMs != at;
        });
        if (m_quit || m_holds > 0 || !m_handle || m_unloadAtMs != at || NowMs() < at)
            continue;
        {
            std::lock_guard unloads(g_unloadsLock);
            if (!g_unloadsEnded) {
                m_table = nullptr;
                dlclose(std::exchange(m_handle, nullptr));
                // What stays mapped (libraries that mark themselves never to
                // be unloaded, and those they use) runs no code once the
                // module is gone.
                m_leftBehind = GiveBackFilePages(m_brought);
                continue;
            }
        }
        // The program ends: the module stays.
        m_wake.wait(hold, [&] { return m_quit; });
    }
}

void LoadableModule::Release()
{
    {
        std::lock_guard hold(m_lock);
        if (--m_holds > 0)
            return;
        m_unloadAtMs = NowMs() + m_spec.graceMs;
        if (!m_unloader.joinable())
            m_unloader = std::thread([this] { UnloadWhenIdle(); });
    }
    m_wake.notify_all();
}

std::shared_ptr<const void> LoadableModule::Hold()
{
    {
        std::lock_guard hold(m_lock);
        if (!m_handle && !m_failed)
            Load();
        if (!m_table)
            return nullptr;
        ++m_holds;
    }
    m_wake.notify_all();
    return std::shared_ptr<const void>(m_table, [this](const void*) { Release(); });
}

bool LoadableModule::Loaded()
{
    std::lock_guard hold(m_lock);
    return m_handle != nullptr;
}

std::vector<std::string> LoadableModule::LeftBehind()
{
    std::lock_guard hold(m_lock);
    return m_leftBehind;
}

std::uint64_t LoadableModule::UnloaderLooks()
{
    std::lock_guard hold(m_lock);
    return m_looks;
}

} // namespace platform

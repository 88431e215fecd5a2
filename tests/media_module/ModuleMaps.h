// Whether a library is mapped into this program now, for the module suites:
// the program links neither FFmpeg nor TagLib, so their mappings tell
// whether their module is loaded.
#pragma once

#include "tests/common/WaitUntil.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

// Under a sanitizer the libraries' mappings are its runtime's business
// (ThreadSanitizer's keeps them mapped after the unload): there only the
// module's own state tells.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMapsTell = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kMapsTell = false;
#else
inline constexpr bool kMapsTell = true;
#endif
#else
inline constexpr bool kMapsTell = true;
#endif

inline bool Mapped(const char* library)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// The paths of the shared libraries mapped into this program now.
inline std::set<std::string> MappedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line)) {
        const auto path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            paths.insert(line.substr(path));
    }
    return paths;
}

// The resident kB of the library's mappings that still hold the file's
// pages: read-only and never written (its code and constants).
inline long ResidentFileKb(const std::string& library)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool ours = false;
    long rss = 0, total = 0;
    while (std::getline(smaps, line)) {
        const auto space = line.find(' ');
        if (space != std::string::npos && line.find('-') < space) {
            // A mapping's header: its range, permissions, ... and path.
            ours = line.size() > library.size() && line.ends_with(library) && line[space + 2] != 'w';
            rss = 0;
        } else if (ours && line.rfind("Rss:", 0) == 0) {
            rss = std::stol(line.substr(4));
        } else if (ours && line.rfind("Anonymous:", 0) == 0 && std::stol(line.substr(10)) == 0) {
            total += rss;
        }
    }
    return total;
}

// Waits (in real time, the unloader being a thread of its own) until
// loaded() answers as asked; false when it never comes to that.
template <class Loaded> bool ComesTo(bool wanted, Loaded loaded)
{
    return WaitUntil([&] { return loaded() == wanted; });
}

// Waits (in real time) until the unloader has looked at the holds and the
// clock twice more than now (looks() counts it): once it has, it has seen
// the clock as it stands and acted on it.
template <class Looks> bool UnloaderCaughtUp(Looks looks)
{
    const std::uint64_t from = looks();
    return WaitUntil([&] { return looks() >= from + 2; }, testwait::kLimit, std::chrono::milliseconds(1));
}

// A song of the build's demo card, tagged and with its cover.
inline const std::string kDemoSong = std::string(WREN_DEMO_CARD) + "/Music/01 Morning Drive.mp3";

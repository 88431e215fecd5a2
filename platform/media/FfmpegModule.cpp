#include "platform/media/FfmpegModule.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::media {

namespace {

constexpr const char* kModuleFile = "libwren_ffmpeg.so";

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

// The loaded module and its holds.
struct ModuleState {
    std::mutex lock;
    std::condition_variable_any wake;
    void* handle = nullptr;
    const FfmpegModule* module = nullptr;
    int holds = 0;
    std::uint64_t unloadAtMs = UINT64_MAX; // set when the last hold went
    bool failed = false;                   // no copy could be loaded (said once)
    bool quit = false;
    std::thread unloader; // started with the first unload to come

    ~ModuleState()
    {
        {
            std::lock_guard hold(lock);
            quit = true;
        }
        wake.notify_all();
        if (unloader.joinable())
            unloader.join();
    }
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

// Loads the module (s.lock held): s.handle and s.module set, or s.failed
// when no copy loads or answers with this program's interface version.
void Load(ModuleState& s)
{
    std::string why = "not found";
    for (const std::string& path : {ProgramFolder() + kModuleFile, std::string(WREN_FFMPEG_MODULE_PATH)}) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = dlerror();
            continue;
        }
        const auto entry = reinterpret_cast<const FfmpegModule* (*)()>(dlsym(handle, kFfmpegModuleEntry));
        const FfmpegModule* module = entry ? entry() : nullptr;
        if (module && module->version == kFfmpegModuleVersion) {
            s.handle = handle;
            s.module = module;
            return;
        }
        why = path + ": not this program's module";
        dlclose(handle);
    }
    s.failed = true;
    DebugWrite(FromUtf8("media: FFmpeg's module could not be loaded (" + why + "): no file will play\n"));
}

// Unloads the module once it has had no hold for the grace period. The
// unload happens under the lock: a hold taken meanwhile waits for it and
// then loads the module again.
void UnloadWhenIdle(ModuleState& s)
{
    std::unique_lock hold(s.lock);
    while (!s.quit) {
        if (!s.handle || s.holds > 0) {
            s.wake.wait(hold);
            continue;
        }
        const std::uint64_t at = s.unloadAtMs;
        WaitUntilMs(s.wake, hold, at, [&] { return s.quit || s.holds > 0 || s.unloadAtMs != at; });
        if (s.quit || s.holds > 0 || !s.handle || s.unloadAtMs != at || NowMs() < at)
            continue;
        s.module = nullptr;
        dlclose(std::exchange(s.handle, nullptr));
    }
}

void Release()
{
    ModuleState& s = State();
    {
        std::lock_guard hold(s.lock);
        if (--s.holds > 0)
            return;
        s.unloadAtMs = NowMs() + kFfmpegModuleGraceMs;
        if (!s.unloader.joinable())
            s.unloader = std::thread([&s] { UnloadWhenIdle(s); });
    }
    s.wake.notify_all();
}

} // namespace

std::shared_ptr<const FfmpegModule> HoldFfmpegModule()
{
    ModuleState& s = State();
    {
        std::lock_guard hold(s.lock);
        if (!s.handle && !s.failed)
            Load(s);
        if (!s.module)
            return nullptr;
        ++s.holds;
    }
    s.wake.notify_all();
    return std::shared_ptr<const FfmpegModule>(s.module, [](const FfmpegModule*) { Release(); });
}

bool FfmpegModuleLoaded()
{
    ModuleState& s = State();
    std::lock_guard hold(s.lock);
    return s.handle != nullptr;
}

} // namespace platform::media

#include "platform/media/FfmpegModule.h"

#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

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

// Loads the module and keeps it for good (FFmpeg's libraries are never
// unloaded while the program runs); null when no copy loads or answers with
// this program's interface version.
const FfmpegModule* Load()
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
        if (module && module->version == kFfmpegModuleVersion)
            return module;
        why = path + ": not this program's module";
        dlclose(handle);
    }
    DebugWrite(FromUtf8("media: FFmpeg's module could not be loaded (" + why + "): no file will play\n"));
    return nullptr;
}

} // namespace

const FfmpegModule* LoadedFfmpegModule()
{
    static const FfmpegModule* const module = Load();
    return module;
}

} // namespace platform::media

/*
 * Forwards each of the four calls below to one module loader. The loader is built on first use
 * from a fixed spec: the library file, its entry, its version, its grace time and the messages for
 * a failed load.
 */
#include "platform/media/FfmpegModule.h"

#include "platform/os/LoadableModule.h"

namespace platform::media {

namespace {

LoadableModuleOf<FfmpegModule>& Module()
{
    // As a function-local static, the language constructs it once, even when threads make the
    // first call together.
    static LoadableModuleOf<FfmpegModule> module(ModuleSpec{
        .file = "libwren_ffmpeg.so",
        .buildPath = WREN_FFMPEG_MODULE_PATH,
        .entry = kFfmpegModuleEntry,
        .version = kFfmpegModuleVersion,
        .graceMs = kFfmpegModuleGraceMs,
        .failure = "media: FFmpeg's module could not be loaded",
        .outcome = "no file will play",
    });
    return module;
}

} // namespace

std::shared_ptr<const FfmpegModule> HoldFfmpegModule()
{
    return Module().Hold();
}

bool FfmpegModuleLoaded()
{
    return Module().Loaded();
}

std::vector<std::string> FfmpegModuleLeftBehind()
{
    return Module().LeftBehind();
}

std::uint64_t FfmpegModuleUnloaderLooks()
{
    return Module().UnloaderLooks();
}

} // namespace platform::media

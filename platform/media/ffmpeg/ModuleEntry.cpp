#include "platform/media/FfmpegModule.h"

#include "platform/media/ffmpeg/FfmpegInternal.h"

namespace platform::media {

extern "C" const FfmpegModule* WrenFfmpegModule()
{
    QuietLibraries();
    static const FfmpegModule module{kFfmpegModuleVersion, NewFfmpegDecoder, NewFfmpegWmaCoder};
    return &module;
}

} // namespace platform::media

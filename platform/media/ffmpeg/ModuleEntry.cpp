#include "platform/media/FfmpegModule.h"

#include "platform/media/ffmpeg/FfmpegInternal.h"

namespace platform::media {

namespace {

// No block FFmpeg allocates may be larger: a header that claims a giant
// tag or table (a WAV file's INFO text of 800 MB) fails its read instead of
// taking the memory and the seconds to fill it. The largest block a file
// the unit plays needs is a picture of the largest size decoded, 4K UHD at
// four bytes a pixel (33 MB).
constexpr std::size_t kMaxBlockBytes = 64 << 20;

} // namespace

extern "C" const FfmpegModule* WrenFfmpegModule()
{
    QuietLibraries();
    av_max_alloc(kMaxBlockBytes);
    static const FfmpegModule module{kFfmpegModuleVersion, NewFfmpegDecoder, NewFfmpegWmaCoder};
    return &module;
}

} // namespace platform::media

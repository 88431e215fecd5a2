// WriteMedia in the program: the writer's module, loaded on first use.
#include "platform/media/ffmpeg/MediaWriterModule.h"

#include "platform/os/LoadableModule.h"

#include <memory>

namespace platform::media {

bool WriteMedia(const std::string& path, const MediaWriteSpec& spec, std::string* error)
{
    // Held until the program ends (the hold is never given back, so the
    // module is never unloaded beside exit's finalizers): the next file
    // written finds FFmpeg's libraries loaded.
    static auto* module = new LoadableModuleOf<MediaWriterModule>(ModuleSpec{
        .file = "libwren_media_writer.so",
        .buildPath = WREN_MEDIA_WRITER_MODULE_PATH,
        .entry = kMediaWriterModuleEntry,
        .version = kMediaWriterModuleVersion,
        .failure = "media: the media writer's module could not be loaded",
        .outcome = "no media will be written",
    });
    static const auto* held = new std::shared_ptr<const MediaWriterModule>(module->Hold());
    if (!*held) {
        if (error)
            *error = "the media writer's module could not be loaded";
        return false;
    }
    return (*held)->write(path, spec, error);
}

} // namespace platform::media

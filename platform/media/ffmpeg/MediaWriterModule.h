// The media writer as a module of its own (libwren_media_writer.so), loaded
// by the first WriteMedia of a program and kept until the program ends: the
// writer needs FFmpeg's encoders and muxers, whose libraries bring about a
// hundred and forty more with them. Linked in, they cost every start of a
// test program (some 0.25 s, most of it the loader's), also the starts of
// its many cases that write no media.
#pragma once

#include "platform/media/MediaWriter.h"

#include <string>

namespace platform::media {

// kMediaWriterModuleVersion changes whenever the table changes, so that a
// stale module is refused rather than called.
inline constexpr int kMediaWriterModuleVersion = 1;

struct MediaWriterModule {
    int version = 0;
    bool (*write)(const std::string& path, const MediaWriteSpec& spec, std::string* error) = nullptr;
};

// The module's one exported symbol.
inline constexpr const char* kMediaWriterModuleEntry = "WrenMediaWriterModule";
extern "C" const MediaWriterModule* WrenMediaWriterModule();

} // namespace platform::media

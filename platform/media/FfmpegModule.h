// FFmpeg's part of the media platform as a module of its own, loaded on the
// first decoder or coder made: FFmpeg's libraries bring about a hundred
// more (codecs, network, SVG, crypto) and some 25 MB of resident memory,
// which a unit that plays nothing should not carry. The module holds the
// FFmpeg decoder and the WMA coder behind the interfaces below; the
// program's MediaDecoder and WmaFrameCoder forward to them.
#pragma once

#include "platform/media/MediaDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// The decoder's operations, as MediaDecoder describes them.
class DecoderBackend {
public:
    virtual ~DecoderBackend() = default;
    virtual OpenResult Open(const std::string& path) = 0;
    virtual const MediaInfo& Info() const = 0;
    virtual DecodeResult Decode() = 0;
    virtual std::int64_t VideoPtsUs() const = 0;
    virtual bool ScaleVideo(int width, int height, std::uint16_t* out, int stride) = 0;
    virtual bool VideoYuv420(std::vector<std::uint8_t>& out) const = 0;
    virtual std::int64_t AudioPtsUs() const = 0;
    virtual const std::vector<std::int16_t>& AudioSamples() const = 0;
    virtual bool Seek(std::int64_t targetUs, SeekMode mode) = 0;
};

// The WMA coder's operations, as WmaFrameCoder describes them.
class WmaCoderBackend {
public:
    virtual ~WmaCoderBackend() = default;
    virtual bool Open(int sampleRate, int channels, int bitRate) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int FrameSamples() const = 0;
    virtual int FrameBytes() const = 0;
    virtual int EncodeOptions() const = 0;
    virtual bool Encode(const std::int16_t* left, const std::int16_t* right, std::uint8_t* out) = 0;
};

// What the module hands the program: its makers. kFfmpegModuleVersion
// changes whenever these interfaces change, so that a stale module is
// refused rather than called.
inline constexpr int kFfmpegModuleVersion = 1;

struct FfmpegModule {
    int version = 0;
    std::unique_ptr<DecoderBackend> (*newDecoder)() = nullptr;
    std::unique_ptr<WmaCoderBackend> (*newWmaCoder)() = nullptr;
};

// The module's one exported symbol.
inline constexpr const char* kFfmpegModuleEntry = "WrenFfmpegModule";
extern "C" const FfmpegModule* WrenFfmpegModule();

// The module, loaded at the first call (beside the program first, then where
// the build put it); null when it cannot be loaded, which is logged once to
// the standard error.
const FfmpegModule* LoadedFfmpegModule();

} // namespace platform::media

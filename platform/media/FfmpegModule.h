// FFmpeg's part of the media platform as a module of its own, loaded while
// decoders or coders live: FFmpeg's libraries bring about a hundred more
// (codecs, network, SVG, crypto) and some 25 MB of memory, which a unit
// that plays nothing should not carry, neither before the first file plays
// nor after the last. The module holds the FFmpeg decoder and the WMA coder
// behind the interfaces below; the program's MediaDecoder and WmaFrameCoder
// forward to them, each holding the module while it lives.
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

// A hold on the module (platform::LoadableModule): it is loaded (again) when
// a hold is taken while it is not loaded (beside the program first, then
// where the build put it), and unloaded kFfmpegModuleGraceMs after the last
// hold went, unless a new hold came meanwhile. Null when the module cannot
// be loaded, which is logged once. Whatever the module made must be gone
// before its hold.
std::shared_ptr<const FfmpegModule> HoldFfmpegModule();

// How long the module stays loaded after its last hold went: the next track,
// a source change or the next call recording does not load FFmpeg's
// libraries again (some 100 ms with their files cached, several times that
// from the disk). Measured on the unit's clock.
inline constexpr std::uint64_t kFfmpegModuleGraceMs = 10000;

// Whether the module is loaded now.
bool FfmpegModuleLoaded();
// How many times its unloader has looked at the holds and the clock.
std::uint64_t FfmpegModuleUnloaderLooks();
// The libraries FFmpeg brought that stayed mapped after the last unload.
std::vector<std::string> FfmpegModuleLeftBehind();

} // namespace platform::media

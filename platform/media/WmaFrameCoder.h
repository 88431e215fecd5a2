// The coder of single Windows Media Audio version 2 frames over FFmpeg's
// wmav2 encoder: 16-bit samples in, one coded frame of a fixed size out.
// The frames are self-contained (no bit reservoir, one block length per
// frame): a decoder told the frame size as its block alignment decodes each
// on its own. The container around them is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

class WmaCoderBackend;
struct FfmpegModule;

class WmaFrameCoder {
public:
    WmaFrameCoder();
    ~WmaFrameCoder();
    WmaFrameCoder(const WmaFrameCoder&) = delete;
    WmaFrameCoder& operator=(const WmaFrameCoder&) = delete;

    // Opens the coder for the stream (a frame is 2048 samples per channel
    // at 32000 Hz and above); false when FFmpeg has no such encoder or
    // refuses the set-up. A coder open before is closed first.
    bool Open(int sampleRate, int channels, int bitRate);
    void Close();
    bool IsOpen() const;

    // Samples per channel in one frame, and the bytes of one coded frame.
    int FrameSamples() const;
    int FrameBytes() const;
    // The encoder's option flags (the decoder's "encode options"): bit 0
    // exponents by VLC, bit 1 bit reservoir, bit 2 variable block lengths.
    int EncodeOptions() const;

    // Codes one frame: FrameSamples() samples of each channel (right is
    // ignored for one channel) into FrameBytes() bytes at out. False when
    // the encoder fails.
    bool Encode(const std::int16_t* left, const std::int16_t* right, std::uint8_t* out);

private:
    // FFmpeg's module, held from the first Open on while the coder lives;
    // the encoder made by it (gone first), none before the first Open or
    // when the module could not be loaded (Open then fails).
    std::shared_ptr<const FfmpegModule> m_module;
    std::unique_ptr<WmaCoderBackend> m_impl;
};

} // namespace platform::media

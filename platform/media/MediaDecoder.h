// One media file read through FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libswresample): what it holds, its video frames scaled to
// RGB565 and its sound as 16-bit stereo, in file order, with key-frame and
// accurate seeks. Times are microseconds from the file's start (a
// container's start-time offset is removed). Not thread-safe: one thread
// drives a decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// How a duration was obtained.
enum class DurationSource {
    Unknown,   // the file does not tell
    Container, // the container's own header or index
    Stream,    // the streams' headers
    Bitrate,   // estimated from the size and the bit rate
};

enum class OpenResult {
    Ok,
    NotFound,    // no such file, or it cannot be read
    NotMedia,    // not a container FFmpeg knows, or broken headers
    NoStreams,   // neither a playable video nor audio stream
    Unsupported, // a stream without a decoder
};

// What the container's tags say of the file, as UTF-8 (empty where it says
// nothing). Tags the container keeps on its audio stream (Ogg, FLAC) count
// as its own.
struct MediaTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string composer;
};

struct MediaInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    std::uint32_t fourcc = 0; // the video stream's codec tag (0 when the container has none)
    std::string videoCodec;   // FFmpeg's codec name, e.g. "h264"
    std::string audioCodec;
    double frameRate = 0; // frames per second; 0 unknown
    std::int64_t durationUs = -1;
    DurationSource durationSource = DurationSource::Unknown;
    MediaTags tags;
};

enum class DecodeResult {
    Video, // a video frame is ready (VideoPtsUs, ScaleVideo)
    Audio, // samples are ready (AudioSamples, AudioPtsUs)
    End,   // the file ended whole
    Error, // a read or decode failure, or the file ended before its declared length
};

enum class SeekMode {
    KeyFrame, // the key frame at or before the target (frames more than a second before it are skipped)
    Accurate, // decode from that key frame, dropping frames and samples before the target
};

// The sound every decoder delivers.
inline constexpr int kOutputSampleRate = 44100;
inline constexpr int kOutputChannels = 2;

class DecoderBackend;
struct FfmpegModule;

class MediaDecoder {
public:
    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    OpenResult Open(const std::string& path);
    const MediaInfo& Info() const;

    // Reads until the next video frame or the next audio samples.
    DecodeResult Decode();

    std::int64_t VideoPtsUs() const;
    // The current video frame scaled to width x height RGB565 into out (stride
    // in pixels). False with no frame or a bad size.
    bool ScaleVideo(int width, int height, std::uint16_t* out, int stride);
    // The current video frame at its own size as planar YUV 4:2:0 (Y, then U,
    // then V, each plane tightly packed). False with no frame.
    bool VideoYuv420(std::vector<std::uint8_t>& out) const;

    std::int64_t AudioPtsUs() const;
    // Interleaved stereo at kOutputSampleRate.
    const std::vector<std::int16_t>& AudioSamples() const;

    // Flushes the decoders and moves to the target; the next Decode answers
    // frames from there.
    bool Seek(std::int64_t targetUs, SeekMode mode);

private:
    // FFmpeg's module, held while the decoder lives; the decoder made by it
    // (gone first), none when the module could not be loaded (every file
    // then opens as unsupported).
    std::shared_ptr<const FfmpegModule> m_module;
    std::unique_ptr<DecoderBackend> m;
};

} // namespace platform::media

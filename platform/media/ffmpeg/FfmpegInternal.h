// FFmpeg's headers and owning pointers for its objects, shared by the media
// sources of the platform only.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <mutex>

namespace platform::media {

// Each deleter hands FFmpeg's free function the address of its own copy of the pointer, as those
// functions take a pointer-to-pointer, so the unique_ptr aliases below need only a plain callable.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct InputFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// An output context may hold an I/O handle that the caller opened, so it needs its own deleter
// rather than the input-side close.
struct OutputFree {
    void operator()(AVFormatContext* f) const
    {
        // The I/O handle is closed only when one was opened and the muxer does not do its own I/O
        // (AVFMT_NOFILE); the context is freed either way.
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputFree>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// Stores v (-1..1) as sample index of a buffer in the given format.
inline void StoreSample(std::uint8_t* data, AVSampleFormat format, int index, double v)
{
    // Folding planar formats to their packed form lets one switch serve both; for planar buffers
    // the caller passes a plane's data and an index within that plane. Formats not listed, such as
    // 64-bit integers, are left unwritten.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit is centred on 128: v = 1.0 gives 255, v = 0 gives 128, v = -1.0 gives 1.
        data[index] = static_cast<std::uint8_t>(128 + v * 127);
        break;
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<std::int16_t*>(data)[index] = static_cast<std::int16_t>(v * 32767);
        break;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<std::int32_t*>(data)[index] = static_cast<std::int32_t>(v * 2147483647.0);
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(data)[index] = static_cast<float>(v);
        break;
    case AV_SAMPLE_FMT_DBL:
        reinterpret_cast<double*>(data)[index] = v;
        break;
    default:
        break;
    }
}

// Keeps FFmpeg's log quiet (its messages would reach the terminal): called
// before any FFmpeg use.
inline void QuietLibraries()
{
    static std::once_flag once;
    // call_once sets the log level a single time, even when several threads open media at once.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The module's makers (platform/media/FfmpegModule.h).
class DecoderBackend;
// Forward declarations let this header name the makers' return types without including the
// module's header.
class WmaCoderBackend;
std::unique_ptr<DecoderBackend> NewFfmpegDecoder();
std::unique_ptr<WmaCoderBackend> NewFfmpegWmaCoder();

} // namespace platform::media

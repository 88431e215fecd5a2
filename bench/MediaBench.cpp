// The media decoder against FFmpeg used directly, on the same 1080p H.264
// file written at the start of the run: decoding and scaling each frame
// into the 800x450 RGB565 picture the unit shows, opening a file to its
// first shown frame, and an accurate seek to its first shown frame.
#include "platform/media/MediaDecoder.h"
#include "platform/media/MediaWriter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform::media;

constexpr int kOutWidth = 800;
constexpr int kOutHeight = 450;
constexpr int kFrames = 30;

const std::string& Movie()
{
    static const std::string path = [] {
        std::string p
            = (std::filesystem::temp_directory_path() / ("wren-bench-" + std::to_string(getpid()) + ".mp4")).string();
        MediaWriteSpec spec;
        spec.container = "mp4";
        spec.videoCodec = "libx264";
        spec.width = 1920;
        spec.height = 1080;
        spec.fps = 30;
        spec.frames = kFrames;
        spec.gopSize = 15;
        if (!WriteMedia(p, spec))
            std::abort();
        static std::string keep = p;
        std::atexit([] { std::filesystem::remove(keep); });
        return p;
    }();
    return path;
}

void MediaDecodeScale(benchmark::State& state)
{
    MediaDecoder d;
    if (d.Open(Movie()) != OpenResult::Ok)
        state.SkipWithError("open");
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    for (auto _ : state) {
        DecodeResult r = d.Decode();
        if (r != DecodeResult::Video) {
            d.Seek(0, SeekMode::KeyFrame);
            r = d.Decode();
        }
        d.ScaleVideo(kOutWidth, kOutHeight, out.data(), kOutWidth);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MediaDecodeScale)->Unit(benchmark::kMillisecond);

// The reference: libavformat, libavcodec and libswscale called directly.
void FfmpegDecodeScale(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* fmt = nullptr;
    avformat_open_input(&fmt, Movie().c_str(), nullptr, nullptr);
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, fmt->streams[index]->codecpar);
    c->thread_count = 0;
    avcodec_open2(c, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    for (auto _ : state) {
        for (;;) {
            if (avcodec_receive_frame(c, frame) == 0)
                break;
            if (av_read_frame(fmt, pkt) < 0) {
                av_seek_frame(fmt, index, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(c);
                continue;
            }
            if (pkt->stream_index == index)
                avcodec_send_packet(c, pkt);
            av_packet_unref(pkt);
        }
        sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   kOutWidth, kOutHeight, AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
        int stride[1] = {kOutWidth * 2};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        av_frame_unref(frame);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    avformat_close_input(&fmt);
}
BENCHMARK(FfmpegDecodeScale)->Unit(benchmark::kMillisecond);

void OpenToFirstFrame(benchmark::State& state)
{
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    for (auto _ : state) {
        MediaDecoder d;
        d.Open(Movie());
        while (d.Decode() != DecodeResult::Video) {}
        d.ScaleVideo(kOutWidth, kOutHeight, out.data(), kOutWidth);
    }
}
BENCHMARK(OpenToFirstFrame)->Unit(benchmark::kMillisecond);

void SeekToFirstFrame(benchmark::State& state)
{
    MediaDecoder d;
    d.Open(Movie());
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    std::int64_t target = 0;
    for (auto _ : state) {
        target = target == 0 ? 700000 : 0; // 0.7 s: frames into the second group
        d.Seek(target, SeekMode::Accurate);
        DecodeResult r;
        while ((r = d.Decode()) == DecodeResult::Audio) {}
        d.ScaleVideo(kOutWidth, kOutHeight, out.data(), kOutWidth);
    }
}
BENCHMARK(SeekToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

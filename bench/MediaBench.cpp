// The media decoder against FFmpeg used directly, on the same 1080p H.264
// file written at the start of the run: decoding and scaling each frame
// into the 800x450 RGB565 picture the unit shows, opening a file to its
// first shown frame, and an accurate seek to its first shown frame. Then
// real-time playback: the engine plays a 10 s 1080p30 movie on the wall
// clock into the 800x450 video area, measured as CPU (every thread of the
// process) per second of video and frames shown late, against the CPU of
// decoding and scaling the same frames straight through in the same run
// (the brief run plays 2 s of it).
#include "BriefSize.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaWriter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform::media;

constexpr int kOutWidth = 800;
constexpr int kOutHeight = 450;
constexpr int kFrames = 30;

const int kPlaySeconds = WrenBenchSize(10, 2);
// However short the movie, a loaded machine is given that long to play it.
constexpr int kLeastPlayLimitSeconds = 20;
constexpr int kPlayFps = 30;

// A 1080p30 H.264 movie of the given frames in the temporary folder,
// removed at exit.
std::string WriteMovie(const char* name, int frames, int gop)
{
    std::string p
        = (std::filesystem::temp_directory_path() / ("wren-bench-" + std::to_string(getpid()) + "-" + name + ".mp4"))
              .string();
    MediaWriteSpec spec;
    spec.container = "mp4";
    spec.videoCodec = "libx264";
    spec.width = 1920;
    spec.height = 1080;
    spec.fps = kPlayFps;
    spec.frames = frames;
    spec.gopSize = gop;
    if (!WriteMedia(p, spec))
        std::abort();
    return p;
}

const std::string& Movie()
{
    static const std::string path = [] {
        static std::string keep = WriteMovie("short", kFrames, 15);
        std::atexit([] { std::filesystem::remove(keep); });
        return keep;
    }();
    return path;
}

const std::string& LongMovie()
{
    static const std::string path = [] {
        static std::string keep = WriteMovie("long", kPlaySeconds * kPlayFps, kPlayFps);
        std::atexit([] { std::filesystem::remove(keep); });
        return keep;
    }();
    return path;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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

// The reference: every frame of the movie decoded and scaled as fast as it
// goes; answers the CPU seconds taken.
double DecodeScaleAll(const std::string& path)
{
    MediaDecoder d;
    if (d.Open(path) != OpenResult::Ok)
        return -1;
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    const double start = ProcessCpuSeconds();
    for (DecodeResult r; (r = d.Decode()) != DecodeResult::End && r != DecodeResult::Error;)
        if (r == DecodeResult::Video)
            d.ScaleVideo(kOutWidth, kOutHeight, out.data(), kOutWidth);
    benchmark::DoNotOptimize(out.data());
    return ProcessCpuSeconds() - start;
}

// Plays the movie to its end on the wall clock; false when it does not end
// within twice its length.
bool PlayToTheEnd(MediaEngine& engine)
{
    std::mutex lock;
    std::condition_variable wake;
    engine.SetEventNotify([&] {
        std::lock_guard<std::mutex> hold(lock);
        wake.notify_all();
    });
    if (!engine.Run())
        return false;
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(2 * kPlaySeconds, kLeastPlayLimitSeconds));
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        MediaEvent e;
        while (engine.TakeEvent(e))
            if (e.code == kMediaEventComplete || e.code == kMediaEventErrorAbort)
                return e.code == kMediaEventComplete;
        if (wake.wait_until(hold, deadline) == std::cv_status::timeout)
            return false;
    }
}

void RealTimePlayback1080p30(benchmark::State& state)
{
    const std::string& path = LongMovie();
    for (auto _ : state) {
        const double reference = DecodeScaleAll(path);
        std::unique_ptr<MediaEngine> engine = CreateFfmpegEngine();
        if (reference < 0 || engine->Open(path) != OpenResult::Ok) {
            state.SkipWithError("open");
            return;
        }
        engine->SetVideoArea(0, RECT{0, 15, kOutWidth, 15 + kOutHeight});
        const double start = ProcessCpuSeconds();
        const bool ended = PlayToTheEnd(*engine);
        const double cpu = ProcessCpuSeconds() - start;
        const PlaybackStats stats = engine->Stats();
        engine->MuteEvents();
        engine.reset();
        if (!ended) {
            state.SkipWithError("the movie did not play to its end");
            return;
        }
        // Cores: CPU seconds per second of video (goal at most 0.3).
        state.counters["cores"] = cpu / kPlaySeconds;
        state.counters["ref_cores"] = reference / kPlaySeconds;
        state.counters["shown"] = stats.framesShown;
        state.counters["late"] = stats.framesLate; // goal 0
    }
}
BENCHMARK(RealTimePlayback1080p30)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

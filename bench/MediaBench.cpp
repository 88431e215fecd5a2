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

// The next frame through the media decoder, scaled as the unit shows it;
// the file loops.
void DecodeScaleOne(MediaDecoder& d, std::uint16_t* out)
{
    if (d.Decode() != DecodeResult::Video) {
        d.Seek(0, SeekMode::KeyFrame);
        d.Decode();
    }
    d.ScaleVideo(kOutWidth, kOutHeight, out, kOutWidth);
}

void MediaDecodeScale(benchmark::State& state)
{
    MediaDecoder d;
    if (d.Open(Movie()) != OpenResult::Ok)
        state.SkipWithError("open");
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    for (auto _ : state) {
        DecodeScaleOne(d, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MediaDecodeScale)->Unit(benchmark::kMillisecond);

// The reference: libavformat, libavcodec and libswscale called directly,
// each frame decoded and scaled as the unit shows it, the file looping.
class DirectDecoder {
public:
    explicit DirectDecoder(const std::string& path)
    {
        av_log_set_level(AV_LOG_QUIET);
        avformat_open_input(&m_fmt, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(m_fmt, nullptr);
        m_index = av_find_best_stream(m_fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(m_fmt->streams[m_index]->codecpar->codec_id);
        m_codec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(m_codec, m_fmt->streams[m_index]->codecpar);
        m_codec->thread_count = 0;
        avcodec_open2(m_codec, codec, nullptr);
    }
    ~DirectDecoder()
    {
        sws_freeContext(m_sws);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_fmt);
    }
    DirectDecoder(const DirectDecoder&) = delete;
    DirectDecoder& operator=(const DirectDecoder&) = delete;

    void DecodeScale(std::uint16_t* out)
    {
        for (;;) {
            if (avcodec_receive_frame(m_codec, m_frame) == 0)
                break;
            if (av_read_frame(m_fmt, m_packet) < 0) {
                av_seek_frame(m_fmt, m_index, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(m_codec);
                continue;
            }
            if (m_packet->stream_index == m_index)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
        m_sws
            = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
                                   kOutWidth, kOutHeight, AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out)};
        int stride[1] = {kOutWidth * 2};
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, stride);
        av_frame_unref(m_frame);
    }

private:
    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_codec = nullptr;
    int m_index = -1;
    AVPacket* m_packet = av_packet_alloc();
    AVFrame* m_frame = av_frame_alloc();
    SwsContext* m_sws = nullptr;
};

void FfmpegDecodeScale(benchmark::State& state)
{
    DirectDecoder direct(Movie());
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    for (auto _ : state) {
        direct.DecodeScale(out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(FfmpegDecodeScale)->Unit(benchmark::kMillisecond);

// The two in turn, a movie's worth of frames each, so that both meet the
// same state of a shared machine: "x_ffmpeg" is the media decoder's real
// time over FFmpeg's, "x_ffmpeg_cpu" its processor time (every thread of
// the process) over FFmpeg's; the goal is 1.0 or less.
void DecodeScaleAgainstFfmpeg(benchmark::State& state)
{
    MediaDecoder d;
    if (d.Open(Movie()) != OpenResult::Ok) {
        state.SkipWithError("open");
        return;
    }
    DirectDecoder direct(Movie());
    std::vector<std::uint16_t> out(kOutWidth * kOutHeight);
    double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
    using Clock = std::chrono::steady_clock;
    int round = 0;
    for (auto _ : state) {
        // Each goes first in every other round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (turn == 0) == (round % 2 == 0);
            const auto t0 = Clock::now();
            const double c0 = ProcessCpuSeconds();
            for (int i = 0; i < kFrames; ++i) {
                if (mine)
                    DecodeScaleOne(d, out.data());
                else
                    direct.DecodeScale(out.data());
            }
            const double cpu = ProcessCpuSeconds() - c0;
            const double real = std::chrono::duration<double>(Clock::now() - t0).count();
            (mine ? ours : theirs) += real;
            (mine ? oursCpu : theirsCpu) += cpu;
        }
        ++round;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
    state.counters["x_ffmpeg_cpu"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
}
BENCHMARK(DecodeScaleAgainstFfmpeg)->Unit(benchmark::kMillisecond);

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

// The call recorder's encoder against libavcodec's wmav2 encoder used
// directly, on the same minute of 44.1 kHz stereo (the simulated
// microphone's voice) in the same run: ours adds the blocks, payload
// headers and level gate around the same coder (goal: at most 1.1 times
// the reference). Then the recorder in real time: five seconds recorded
// from the board's microphone on the wall clock, measured as CPU (every
// thread of the process) per second of recording; the recorder's share is
// that less the CPU of capturing alone (the microphone and the buffers'
// round trips) for as long, against the CPU of encoding the same seconds
// straight through.
#include "BriefSize.h"
#include "Source/devices/media/CallRecorder.h"
#include "Source/devices/media/WmaEncoder.h"
#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "sim/audio/Microphone.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
// The voice coded: a minute, 5 s of it in the brief run; the recording on
// the wall clock: five seconds, two in the brief run.
const int kVoiceFrames = kRate * WrenBenchSize(60, 5);
const int kRealTimeSeconds = WrenBenchSize(5, 2);
constexpr int kPumpMs = 5; // the user-interface thread looks at its queue this often

// The voice, de-interleaved: left and right of all of it.
const std::vector<std::int16_t>& Voice()
{
    static const std::vector<std::int16_t> voice = [] {
        std::vector<std::int16_t> samples(kVoiceFrames);
        for (int i = 0; i < kVoiceFrames; ++i)
            samples[i] = sim::CMicrophone::VoiceSample(i, kRate);
        return samples;
    }();
    return voice;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Our encoder over frames of the samples, each block taken as a packet.
int EncodeOurs(int frames)
{
    const std::vector<std::int16_t>& voice = Voice();
    CWmaEncoder encoder;
    WmaLevelGate gate;
    WmaSetupGate(&gate, false, CCallRecorder::kGateThreshold, CCallRecorder::kGateSilenceMs);
    if (encoder.Init({CCallRecorder::kBitRate}, &gate) != 0)
        return -1;
    int bytes = 0;
    for (int at = 0; at + kWmaFrameSamples <= frames; at += kWmaFrameSamples) {
        encoder.EncodeFrame(voice.data() + at, voice.data() + at);
        if (encoder.BlockComplete()) {
            bytes += encoder.PacketBytes();
            encoder.AdvancePacket();
        }
    }
    return bytes;
}

// The reference: libavcodec's wmav2 encoder on the same frames, its
// packets taken as they come.
int EncodeReference(int frames)
{
    const std::vector<std::int16_t>& voice = Voice();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = kRate;
    context->bit_rate = CCallRecorder::kBitRate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 2);
    int bytes = -1;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = context->frame_size;
        frame->sample_rate = kRate;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        bytes = 0;
        for (int at = 0; at + context->frame_size <= frames; at += context->frame_size) {
            av_frame_make_writable(frame);
            for (int channel = 0; channel < 2; ++channel) {
                auto* to = reinterpret_cast<float*>(frame->extended_data[channel]);
                for (int i = 0; i < context->frame_size; ++i)
                    to[i] = voice[at + i] / 32768.0f;
            }
            avcodec_send_frame(context, frame);
            while (avcodec_receive_packet(context, packet) == 0) {
                bytes += packet->size;
                av_packet_unref(packet);
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return bytes;
}

void EncodeMinute(benchmark::State& state)
{
    Voice();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeOurs(kVoiceFrames));
}
BENCHMARK(EncodeMinute)->Unit(benchmark::kMillisecond);

void WmaV2MinuteReference(benchmark::State& state)
{
    Voice();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeReference(kVoiceFrames));
}
BENCHMARK(WmaV2MinuteReference)->Unit(benchmark::kMillisecond);

// Both in one iteration, alternating, with the ratio as a counter.
void EncodeMinuteAgainstReference(benchmark::State& state)
{
    Voice();
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(EncodeOurs(kVoiceFrames));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(EncodeReference(kVoiceFrames));
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours_ms"] = 1000 * ours / state.iterations();
    state.counters["ref_ms"] = 1000 * reference / state.iterations();
    state.counters["ratio"] = ours / reference; // goal <= 1.1
}
BENCHMARK(EncodeMinuteAgainstReference)->Iterations(5)->Unit(benchmark::kMillisecond);

CCallRecorder* g_recorder = nullptr;
HWAVEIN g_captureOnly = nullptr; // capture without a recorder: buffers go straight back

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_WIM_DATA && g_captureOnly) {
        waveInAddBuffer(g_captureOnly, reinterpret_cast<WAVEHDR*>(lParam), sizeof(WAVEHDR));
        return 0;
    }
    if (message == MM_WIM_DATA && g_recorder) {
        g_recorder->OnWaveData(reinterpret_cast<WAVEHDR*>(lParam), reinterpret_cast<HWAVEIN>(wParam));
        g_recorder->Wake();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs the window's queue until the tick count reaches end.
void PumpUntil(DWORD end)
{
    MSG msg;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPumpMs));
    }
}

// The CPU of capturing alone for the seconds: the microphone's sound and
// the buffers' round trips, with nobody coding.
double CaptureOnlySeconds(HWND window)
{
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    std::vector<char> buffers[2] = {std::vector<char>(CCallRecorder::kCaptureBufferBytes),
                                    std::vector<char>(CCallRecorder::kCaptureBufferBytes)};
    WAVEHDR headers[2] = {};
    const double cpu0 = CpuSeconds();
    if (waveInOpen(&g_captureOnly, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW)
        != MMSYSERR_NOERROR)
        return -1;
    for (int i = 0; i < 2; ++i) {
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = CCallRecorder::kCaptureBufferBytes;
        waveInPrepareHeader(g_captureOnly, &headers[i], sizeof(WAVEHDR));
        waveInAddBuffer(g_captureOnly, &headers[i], sizeof(WAVEHDR));
    }
    waveInStart(g_captureOnly);
    PumpUntil(GetTickCount() + kRealTimeSeconds * 1000);
    HWAVEIN input = g_captureOnly;
    g_captureOnly = nullptr;
    waveInReset(input);
    waveInClose(input);
    PumpUntil(GetTickCount() + kPumpMs);
    return CpuSeconds() - cpu0;
}

// Recording on the wall clock: the board's scheduler thread hands the
// microphone's sound in, this thread takes the buffers, the writer codes.
void RealTimeRecording(benchmark::State& state)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "wren-recorder-bench";
    std::filesystem::create_directories(root / "NAND");
    setenv("WREN_ROOT", root.c_str(), 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = u"RecorderBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"RecorderBench", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto microphone = sim::CMicrophone::Install();
    CCallRecorder recorder;
    g_recorder = &recorder;
    for (auto _ : state) {
        const double reference0 = CpuSeconds();
        EncodeOurs(kRate * kRealTimeSeconds);
        const double reference = CpuSeconds() - reference0;
        const double cpu0 = CpuSeconds();
        if (!recorder.Start(window, u"\\NAND\\bench.wma")) {
            state.SkipWithError("the recorder did not start");
            break;
        }
        PumpUntil(GetTickCount() + kRealTimeSeconds * 1000);
        const bool kept = recorder.Stop();
        const double cpu = CpuSeconds() - cpu0;
        const double capture = CaptureOnlySeconds(window);
        // The recorder's own share: what recording costs beyond capturing.
        state.counters["recorder_cores"] = (cpu - capture) / kRealTimeSeconds;
        state.counters["capture_cores"] = capture / kRealTimeSeconds;
        state.counters["cores"] = cpu / kRealTimeSeconds;
        state.counters["ref_cores"] = reference / kRealTimeSeconds;
        state.counters["kept"] = kept ? 1 : 0;
        state.counters["captured_s"] = static_cast<double>(recorder.CapturedBytes()) / (kRate * 4);
    }
    g_recorder = nullptr;
    DestroyWindow(window);
    std::filesystem::remove_all(root);
}
BENCHMARK(RealTimeRecording)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

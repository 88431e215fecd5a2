#include "platform/media/FfmpegModule.h"

#include "platform/media/ffmpeg/ContainerMarks.h"
#include "platform/media/ffmpeg/FfmpegInternal.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::media {

namespace {

constexpr std::int64_t kNoTarget = INT64_MIN;
// A file that ends more than this before the length its header declares was
// cut short.
constexpr std::int64_t kTruncationSlackUs = 1000000;
// A key-frame seek lands at most this far before its target: where the
// container's seek lands earlier (MPEG program streams pack many small frames
// into one pack), the frames before are decoded but not shown.
constexpr std::int64_t kKeyFrameReachUs = 1000000;
// The largest picture decoded: 4K UHD.
constexpr std::int64_t kMaxPixels = 3840 * 2160;
// Pictures up to a DVD's (720x576) are decoded on kFewThreads threads.
constexpr std::int64_t kFewThreadsPixels = 720 * 576;
constexpr int kFewThreads = 2;

std::int64_t ToUs(std::int64_t ts, AVRational base)
{
    return av_rescale_q(ts, base, AVRational{1, 1000000});
}

DurationSource SourceOf(AVDurationEstimationMethod method)
{
    switch (method) {
    case AVFMT_DURATION_FROM_PTS:
        return DurationSource::Container;
    case AVFMT_DURATION_FROM_STREAM:
        return DurationSource::Stream;
    default:
        return DurationSource::Bitrate;
    }
}

// The demuxer the file's own marks name (ContainerMarks.h), so that FFmpeg
// does not guess from a tag in front of the stream or from the file's name;
// null when the marks name none, and FFmpeg probes the file.
const AVInputFormat* MarkedFormat(const std::string& path, std::uint64_t fileSize)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const char* name
        = ContainerOfFile(fileSize, [fd](std::uint64_t offset, std::uint8_t* out, std::size_t count) -> std::size_t {
              const ssize_t got = pread(fd, out, count, static_cast<off_t>(offset));
              return got > 0 ? static_cast<std::size_t>(got) : 0;
          });
    close(fd);
    return name ? av_find_input_format(name) : nullptr;
}

// A scaler from the decoded picture to the unit's RGB565 at the given size.
// On AMD's processors the gather instruction is slower than the loads it
// stands for, and FFmpeg's AVX2 horizontal filter is built on it: the scaler
// is made there as for a processor flagged with slow gathers, so that it
// takes the SSSE3 filter, which gives the very same pixels in about two
// thirds of the time. The flags are FFmpeg's process-wide word: the slow
// gathers are added only while the scaler is made, one scaler at a time
// (of what the unit uses of FFmpeg, only a scaler's set-up reads that flag;
// the flags that set the buffers' alignment stay as they are).
SwsContext* NewScaler(int width, int height, AVPixelFormat format, int outWidth, int outHeight)
{
    static const bool slowGather = __builtin_cpu_is("amd") && (av_get_cpu_flags() & AV_CPU_FLAG_AVX2);
    if (!slowGather)
        return sws_getContext(width, height, format, outWidth, outHeight, AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr,
                              nullptr, nullptr);
    static std::mutex making;
    std::lock_guard<std::mutex> hold(making);
    av_force_cpu_flags(av_get_cpu_flags() | AV_CPU_FLAG_SLOW_GATHER);
    SwsContext* sws = sws_getContext(width, height, format, outWidth, outHeight, AV_PIX_FMT_RGB565, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    // Back to the flags FFmpeg finds itself.
    av_force_cpu_flags(-1);
    return sws;
}

} // namespace

// MediaDecoder's work over FFmpeg's demuxers, decoders and scalers.
class FfmpegDecoder final : public DecoderBackend {
public:
    FfmpegDecoder();
    ~FfmpegDecoder() override;

    OpenResult Open(const std::string& path) override;
    const MediaInfo& Info() const override;
    DecodeResult Decode() override;
    std::int64_t VideoPtsUs() const override;
    bool ScaleVideo(int width, int height, std::uint16_t* out, int stride) override;
    bool VideoYuv420(std::vector<std::uint8_t>& out) const override;
    std::int64_t AudioPtsUs() const override;
    const std::vector<std::int16_t>& AudioSamples() const override;
    bool Seek(std::int64_t targetUs, SeekMode mode) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

struct FfmpegDecoder::Impl {
    InputPtr fmt;
    MediaInfo info;
    int videoIndex = -1;
    int audioIndex = -1;
    CodecPtr video;
    CodecPtr audio;
    FramePtr frame{av_frame_alloc()};
    FramePtr videoFrame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsPtr sws;
    // What sws was made for: the picture's size and format, the output's size.
    int swsFrom[3] = {0, 0, AV_PIX_FMT_NONE};
    int swsTo[2] = {0, 0};
    SwrPtr swr;
    // What swr was set up for: a stream may change its channels, rate or
    // sample format from one frame to the next (two files joined).
    AVChannelLayout swrLayout{};
    int swrRate = 0;
    int swrFormat = AV_SAMPLE_FMT_NONE;
    std::int64_t startUs = 0;
    std::int64_t videoPts = -1;
    std::int64_t audioPts = -1;
    std::int64_t lastEndUs = 0;
    std::int64_t target = kNoTarget;
    std::int64_t declaredUs = -1; // the length the headers declare: a file ending well before it was cut
    std::vector<std::int16_t> samples;
    bool readEnd = false;
    bool videoDone = true;
    bool audioDone = true;
    bool readError = false;

    ~Impl() { av_channel_layout_uninit(&swrLayout); }

    CodecPtr OpenCodec(int index)
    {
        AVStream* st = fmt->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return nullptr;
        CodecPtr c(avcodec_alloc_context3(codec));
        if (avcodec_parameters_to_context(c.get(), st->codecpar) < 0)
            return nullptr;
        c->pkt_timebase = st->time_base;
        // Each of the decoder's frame threads holds a picture in flight and
        // a decoding state of its own: two keep up with a picture up to a
        // DVD's size on the board; a larger one gets as many as FFmpeg finds
        // useful.
        const bool small = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && static_cast<std::int64_t>(st->codecpar->width) * st->codecpar->height <= kFewThreadsPixels;
        c->thread_count = small ? kFewThreads : 0;
        // A header claiming a giant picture is not believed.
        c->max_pixels = kMaxPixels;
        if (avcodec_open2(c.get(), codec, nullptr) < 0)
            return nullptr;
        return c;
    }

    int FindVideo() const
    {
        // A cover picture is an attached-picture stream, not the video; nor
        // is a stream whose pictures have no size (a damaged header read as
        // a video of 0×0 pixels).
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            AVStream* st = fmt->streams[i];
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                && st->codecpar->width > 0 && st->codecpar->height > 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    void DescribeVideo()
    {
        AVStream* st = fmt->streams[videoIndex];
        info.hasVideo = true;
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.videoCodec = avcodec_get_name(st->codecpar->codec_id);
        info.fourcc = st->codecpar->codec_tag;
        if (info.fourcc == 0) {
            const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
            info.fourcc = av_codec_get_tag(tables, st->codecpar->codec_id);
        }
        AVRational rate = av_guess_frame_rate(fmt.get(), st, nullptr);
        info.frameRate = rate.den ? av_q2d(rate) : 0;
        if (st->nb_frames > 0 && info.frameRate > 0)
            declaredUs = static_cast<std::int64_t>(st->nb_frames * 1000000 / info.frameRate);
    }

    void DescribeDuration()
    {
        startUs = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
        if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
            info.durationUs = fmt->duration;
            info.durationSource = SourceOf(fmt->duration_estimation_method);
        }
    }

    void DescribeTags()
    {
        const AVDictionary* stream = audioIndex >= 0 ? fmt->streams[audioIndex]->metadata : nullptr;
        const auto tag = [&](const char* key) {
            for (const AVDictionary* dictionary : {static_cast<const AVDictionary*>(fmt->metadata), stream}) {
                const AVDictionaryEntry* entry = dictionary ? av_dict_get(dictionary, key, nullptr, 0) : nullptr;
                if (entry && entry->value && *entry->value)
                    return std::string(entry->value);
            }
            return std::string();
        };
        info.tags.title = tag("title");
        info.tags.artist = tag("artist");
        info.tags.album = tag("album");
        info.tags.genre = tag("genre");
        info.tags.composer = tag("composer");
    }

    bool ReceiveVideo();
    bool ReceiveAudio();
    bool Resample();
    DecodeResult Ended() const;
};

bool FfmpegDecoder::Impl::ReceiveVideo()
{
    while (!videoDone) {
        int r = avcodec_receive_frame(video.get(), frame.get());
        if (r == AVERROR(EAGAIN))
            return false;
        if (r < 0) {
            videoDone = true;
            return false;
        }
        std::int64_t ts = frame->best_effort_timestamp;
        std::int64_t pts
            = ts == AV_NOPTS_VALUE ? videoPts + 1 : ToUs(ts, fmt->streams[videoIndex]->time_base) - startUs;
        std::int64_t frameUs = info.frameRate > 0 ? static_cast<std::int64_t>(1000000 / info.frameRate) : 0;
        lastEndUs = std::max(lastEndUs, pts + frameUs);
        if (target != kNoTarget && pts + frameUs <= target) {
            av_frame_unref(frame.get());
            continue;
        }
        av_frame_unref(videoFrame.get());
        av_frame_move_ref(videoFrame.get(), frame.get());
        videoPts = pts;
        return true;
    }
    return false;
}

bool FfmpegDecoder::Impl::Resample()
{
    if (swr
        && (frame->sample_rate != swrRate || frame->format != swrFormat
            || av_channel_layout_compare(&frame->ch_layout, &swrLayout) != 0))
        swr.reset();
    if (!swr) {
        SwrContext* s = nullptr;
        AVChannelLayout out;
        av_channel_layout_default(&out, kOutputChannels);
        if (swr_alloc_set_opts2(&s, &out, AV_SAMPLE_FMT_S16, kOutputSampleRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr)
                < 0
            || swr_init(s) < 0) {
            swr_free(&s);
            return false;
        }
        swr.reset(s);
        if (av_channel_layout_copy(&swrLayout, &frame->ch_layout) < 0) {
            swr.reset();
            return false;
        }
        swrRate = frame->sample_rate;
        swrFormat = frame->format;
    }
    int room = swr_get_out_samples(swr.get(), frame->nb_samples);
    samples.resize(static_cast<std::size_t>(room) * kOutputChannels);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples.data())};
    int got
        = swr_convert(swr.get(), out, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    samples.resize(static_cast<std::size_t>(std::max(got, 0)) * kOutputChannels);
    return got > 0;
}

bool FfmpegDecoder::Impl::ReceiveAudio()
{
    while (!audioDone) {
        int r = avcodec_receive_frame(audio.get(), frame.get());
        if (r == AVERROR(EAGAIN))
            return false;
        if (r < 0) {
            audioDone = true;
            return false;
        }
        std::int64_t ts = frame->best_effort_timestamp;
        std::int64_t pts = ts == AV_NOPTS_VALUE ? audioPts : ToUs(ts, fmt->streams[audioIndex]->time_base) - startUs;
        std::int64_t lengthUs = frame->sample_rate ? std::int64_t(frame->nb_samples) * 1000000 / frame->sample_rate : 0;
        lastEndUs = std::max(lastEndUs, pts + lengthUs);
        bool ok = Resample();
        av_frame_unref(frame.get());
        if (!ok)
            continue;
        if (target != kNoTarget && pts < target) {
            // After an accurate seek only the samples from the target on are heard.
            std::int64_t skip = (target - pts) * kOutputSampleRate / 1000000 * kOutputChannels;
            if (skip >= static_cast<std::int64_t>(samples.size()))
                continue;
            samples.erase(samples.begin(), samples.begin() + skip);
            pts = target;
        }
        audioPts = pts;
        return true;
    }
    return false;
}

DecodeResult FfmpegDecoder::Impl::Ended() const
{
    if (readError || (fmt->pb && fmt->pb->error))
        return DecodeResult::Error;
    bool declared = info.durationSource == DurationSource::Container || info.durationSource == DurationSource::Stream;
    std::int64_t length = std::max(declaredUs, declared ? info.durationUs : -1);
    if (lastEndUs + kTruncationSlackUs < length)
        return DecodeResult::Error;
    return DecodeResult::End;
}

FfmpegDecoder::FfmpegDecoder() : m(std::make_unique<Impl>()) {}

FfmpegDecoder::~FfmpegDecoder() = default;

OpenResult FfmpegDecoder::Open(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return OpenResult::NotFound;
    AVFormatContext* raw = nullptr;
    // Where the demuxer the marks name refuses the file, FFmpeg's own probe
    // has the last word.
    const AVInputFormat* marked = MarkedFormat(path, static_cast<std::uint64_t>(st.st_size));
    if ((!marked || avformat_open_input(&raw, path.c_str(), marked, nullptr) < 0)
        && avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return OpenResult::NotMedia;
    m->fmt.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return OpenResult::NotMedia;
    m->videoIndex = m->FindVideo();
    m->audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m->videoIndex < 0 && m->audioIndex < 0)
        return OpenResult::NoStreams;
    if (m->videoIndex >= 0) {
        m->DescribeVideo();
        if (!(m->video = m->OpenCodec(m->videoIndex)))
            return OpenResult::Unsupported;
        m->videoDone = false;
    }
    if (m->audioIndex >= 0) {
        m->info.hasAudio = true;
        m->info.audioCodec = avcodec_get_name(raw->streams[m->audioIndex]->codecpar->codec_id);
        if (!(m->audio = m->OpenCodec(m->audioIndex)))
            return OpenResult::Unsupported;
        m->audioDone = false;
    }
    m->DescribeDuration();
    m->DescribeTags();
    return OpenResult::Ok;
}

const MediaInfo& FfmpegDecoder::Info() const
{
    return m->info;
}

DecodeResult FfmpegDecoder::Decode()
{
    if (!m->fmt)
        return DecodeResult::Error;
    for (;;) {
        if (m->video && m->ReceiveVideo())
            return DecodeResult::Video;
        if (m->audio && m->ReceiveAudio())
            return DecodeResult::Audio;
        if (m->readEnd) {
            if (m->videoDone && m->audioDone)
                return m->Ended();
            continue;
        }
        int r = av_read_frame(m->fmt.get(), m->packet.get());
        if (r < 0) {
            m->readEnd = true;
            m->readError = r != AVERROR_EOF;
            // Drain: the decoders hand out what they still hold.
            if (m->video)
                avcodec_send_packet(m->video.get(), nullptr);
            if (m->audio)
                avcodec_send_packet(m->audio.get(), nullptr);
            continue;
        }
        AVCodecContext* c = nullptr;
        if (m->packet->stream_index == m->videoIndex)
            c = m->video.get();
        else if (m->packet->stream_index == m->audioIndex)
            c = m->audio.get();
        // A damaged packet is skipped; the decoder goes on with the next.
        if (c)
            avcodec_send_packet(c, m->packet.get());
        av_packet_unref(m->packet.get());
    }
}

std::int64_t FfmpegDecoder::VideoPtsUs() const
{
    return m->videoPts;
}

bool FfmpegDecoder::ScaleVideo(int width, int height, std::uint16_t* out, int stride)
{
    AVFrame* f = m->videoFrame.get();
    if (!f->data[0] || width <= 0 || height <= 0 || stride < width || !out)
        return false;
    const int from[3] = {f->width, f->height, f->format};
    const int to[2] = {width, height};
    if (!m->sws || !std::equal(from, from + 3, m->swsFrom) || !std::equal(to, to + 2, m->swsTo)) {
        m->sws.reset(NewScaler(f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height));
        std::copy(from, from + 3, m->swsFrom);
        std::copy(to, to + 2, m->swsTo);
    }
    if (!m->sws)
        return false;
    std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out)};
    int dstStride[1] = {stride * 2};
    return sws_scale(m->sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride) == height;
}

bool FfmpegDecoder::VideoYuv420(std::vector<std::uint8_t>& out) const
{
    const AVFrame* f = m->videoFrame.get();
    if (!f->data[0])
        return false;
    const int w = f->width, h = f->height;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    out.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* dst[3] = {out.data(), out.data() + w * h, out.data() + w * h + cw * ch};
    int dstStride[3] = {w, cw, cw};
    SwsPtr sws(sws_getContext(w, h, static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                              nullptr, nullptr));
    return sws && sws_scale(sws.get(), f->data, f->linesize, 0, h, dst, dstStride) == h;
}

std::int64_t FfmpegDecoder::AudioPtsUs() const
{
    return m->audioPts;
}

const std::vector<std::int16_t>& FfmpegDecoder::AudioSamples() const
{
    return m->samples;
}

bool FfmpegDecoder::Seek(std::int64_t targetUs, SeekMode mode)
{
    if (!m->fmt)
        return false;
    targetUs = std::max<std::int64_t>(targetUs, 0);
    std::int64_t ts = targetUs + m->startUs;
    if (avformat_seek_file(m->fmt.get(), -1, INT64_MIN, ts, ts, 0) < 0
        && avformat_seek_file(m->fmt.get(), -1, INT64_MIN, ts, INT64_MAX, 0) < 0)
        return false;
    if (m->video) {
        avcodec_flush_buffers(m->video.get());
        m->videoDone = false;
    }
    if (m->audio) {
        avcodec_flush_buffers(m->audio.get());
        m->audioDone = false;
    }
    m->swr.reset();
    m->readEnd = false;
    m->readError = false;
    m->lastEndUs = 0;
    m->target = mode == SeekMode::Accurate ? targetUs : targetUs - kKeyFrameReachUs + 1;
    return true;
}

std::unique_ptr<DecoderBackend> NewFfmpegDecoder()
{
    return std::make_unique<FfmpegDecoder>();
}

} // namespace platform::media

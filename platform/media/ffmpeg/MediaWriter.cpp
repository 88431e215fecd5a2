// The media writer's module (MediaWriterModule.h): files written through
// FFmpeg's own encoders and muxers.
#include "platform/media/ffmpeg/FfmpegInternal.h"
#include "platform/media/ffmpeg/MediaWriterModule.h"

#include <cmath>
#include <vector>

namespace platform::media {

namespace {

// The tone is written when the spec has no sound callback.
constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 0.3;
// Used when the audio encoder reports a frame_size of 0, meaning it takes frames of any length.
constexpr int kDefaultAudioFrame = 1024;

// It always returns false, so callers can write "return MediaWriterFail(...)" or "ok ||
// MediaWriterFail(...)".
bool MediaWriterFail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// One per stream. A null codec marks a stream that is not written, and MediaWriterWrite tests for
// that. next counts frames for video and samples for audio.
struct Encoder {
    AVStream* stream = nullptr;
    CodecPtr codec;
    FramePtr frame;
    std::int64_t next = 0; // next frame's pts in the codec's time base
};

// yuv420p is preferred. Otherwise the first format the encoder lists is used, and yuv420p is used
// when it lists none.
AVPixelFormat PickPixelFormat(const AVCodec* codec)
{
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return *f;
    return codec->pix_fmts[0];
}

int PickSampleRate(const AVCodec* codec, int wanted)
{
    if (!codec->supported_samplerates)
        return wanted;
    // The rate list ends with 0. If 44100 is wanted and the list is {48000, 24000, 0}, the result
    // is 48000.
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == wanted)
            return wanted;
    return codec->supported_samplerates[0];
}

// The caller must already have allocated and configured enc.codec.
bool OpenEncoder(AVFormatContext* fmt, const AVCodec* codec, Encoder& enc, std::string* error)
{
    enc.stream = avformat_new_stream(fmt, nullptr);
    if (!enc.stream)
        return MediaWriterFail(error, "no stream");
    // The flag must be set before avcodec_open2, so the codec puts its headers in extradata, which
    // the parameter copy below carries to the stream.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    enc.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (avcodec_open2(enc.codec.get(), codec, nullptr) < 0)
        return MediaWriterFail(error, std::string("cannot open encoder ") + codec->name);
    avcodec_parameters_from_context(enc.stream->codecpar, enc.codec.get());
    // The muxer may replace this time base when it writes the header, so Encode rescales each
    // packet instead of assuming the two match.
    enc.stream->time_base = enc.codec->time_base;
    enc.frame.reset(av_frame_alloc());
    return true;
}

bool OpenVideo(AVFormatContext* fmt, const MediaWriteSpec& spec, Encoder& enc, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
    if (!codec)
        return MediaWriterFail(error, "no video encoder " + spec.videoCodec);
    enc.codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = enc.codec.get();
    c->width = spec.width;
    c->height = spec.height;
    // With a time base of 1/fps, a video pts is simply the frame number.
    c->time_base = AVRational{1, spec.fps};
    c->framerate = AVRational{spec.fps, 1};
    c->gop_size = spec.gopSize;
    c->max_b_frames = 0;
    c->pix_fmt = PickPixelFormat(codec);
    // A 640x480 picture at 30 fps gives 640*480*30*4 = 36,864,000 bit/s. With QSCALE set,
    // global_quality asks for quantizer 2, which WriteVideoFrame copies into each frame.
    c->bit_rate = static_cast<std::int64_t>(spec.width) * spec.height * spec.fps * 4;
    c->global_quality = FF_QP2LAMBDA * 2;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    if (!OpenEncoder(fmt, codec, enc, error))
        return false;
    enc.frame->format = c->pix_fmt;
    enc.frame->width = c->width;
    enc.frame->height = c->height;
    return av_frame_get_buffer(enc.frame.get(), 0) >= 0 || MediaWriterFail(error, "no video frame");
}

bool OpenAudio(AVFormatContext* fmt, const MediaWriteSpec& spec, Encoder& enc, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.audioCodec.c_str());
    if (!codec)
        return MediaWriterFail(error, "no audio encoder " + spec.audioCodec);
    enc.codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = enc.codec.get();
    // Takes the first sample format the encoder lists, or S16 when it lists none.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->sample_rate = PickSampleRate(codec, spec.sampleRate);
    av_channel_layout_default(&c->ch_layout, spec.channels);
    c->bit_rate = spec.audioBitRate;
    // With a time base of 1/sample_rate, an audio pts counts samples.
    c->time_base = AVRational{1, c->sample_rate};
    if (!OpenEncoder(fmt, codec, enc, error))
        return false;
    enc.frame->format = c->sample_fmt;
    av_channel_layout_copy(&enc.frame->ch_layout, &c->ch_layout);
    enc.frame->sample_rate = c->sample_rate;
    enc.frame->nb_samples = c->frame_size > 0 ? c->frame_size : kDefaultAudioFrame;
    return av_frame_get_buffer(enc.frame.get(), 0) >= 0 || MediaWriterFail(error, "no audio frame");
}

// The cover becomes a stream flagged as an attached picture. Its single packet is kept in cover
// and written once, right after the header.
bool AddCover(AVFormatContext* fmt, const std::string& jpegPath, PacketPtr& cover, std::string* error)
{
    // The picture's own stream parameters (its size above all) come from
    // reading it as a one-frame file.
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, jpegPath.c_str(), nullptr, nullptr) < 0)
        return MediaWriterFail(error, "no cover " + jpegPath);
    // picture closes the input on every return path below.
    InputPtr picture(raw);
    cover.reset(av_packet_alloc());
    // The file must hold exactly one stream, and its first packet becomes the cover.
    if (avformat_find_stream_info(raw, nullptr) < 0 || raw->nb_streams != 1 || av_read_frame(raw, cover.get()) < 0)
        return MediaWriterFail(error, "not a picture " + jpegPath);
    AVStream* st = avformat_new_stream(fmt, nullptr);
    if (!st)
        return MediaWriterFail(error, "no stream");
    avcodec_parameters_copy(st->codecpar, raw->streams[0]->codecpar);
    // Clearing the tag lets the output muxer choose its own tag instead of inheriting the picture
    // reader's.
    st->codecpar->codec_tag = 0;
    st->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    cover->stream_index = st->index;
    cover->flags |= AV_PKT_FLAG_KEY;
    cover->pts = cover->dts = AV_NOPTS_VALUE;
    return true;
}

// Sends frame (null to drain) and writes every packet the encoder gives.
bool Encode(AVFormatContext* fmt, Encoder& enc, AVFrame* frame)
{
    // After a null frame the encoder drains. EAGAIN (it needs more input) and EOF (the drain is
    // finished) both end the loop successfully.
    if (avcodec_send_frame(enc.codec.get(), frame) < 0)
        return false;
    PacketPtr pkt(av_packet_alloc());
    for (;;) {
        int r = avcodec_receive_packet(enc.codec.get(), pkt.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // A video packet lasts one frame: without it a muxer that keeps an
        // edit list would cut the last frame off.
        if (pkt->duration == 0 && enc.codec->codec_type == AVMEDIA_TYPE_VIDEO)
            pkt->duration = 1;
        // With a codec time base of 1/30 and a stream time base of 1/15360, pts 3 becomes 1536.
        av_packet_rescale_ts(pkt.get(), enc.codec->time_base, enc.stream->time_base);
        pkt->stream_index = enc.stream->index;
        if (av_interleaved_write_frame(fmt, pkt.get()) < 0)
            return false;
    }
}

bool WriteVideoFrame(AVFormatContext* fmt, Encoder& enc, int n, const MediaWriteSpec& spec)
{
    AVCodecContext* c = enc.codec.get();
    // The scaler reads its source a vector at a time, past the last pixel:
    // the padding FFmpeg asks of its inputs keeps that within the buffer.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c->width) * c->height * 3 + AV_INPUT_BUFFER_PADDING_SIZE);
    // The callback fills packed RGB24, width*3 bytes per row. Without it, each pixel comes from
    // TestPatternPixel as 0xRRGGBB.
    if (spec.picture)
        spec.picture(n, rgb.data(), c->width, c->height);
    // The test on spec.picture skips the whole loop when the callback has already drawn the frame.
    for (int y = 0; y < c->height && !spec.picture; ++y)
        for (int x = 0; x < c->width; ++x) {
            std::uint32_t p = TestPatternPixel(n, x, y, c->width, c->height);
            std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * c->width + x) * 3];
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
        }
    // The scaler only converts RGB24 to the codec's pixel format at the same size. It is built
    // again for each frame.
    SwsPtr sws(sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                              nullptr, nullptr, nullptr));
    if (!sws || av_frame_make_writable(enc.frame.get()) < 0)
        return false;
    const std::uint8_t* src[1] = {rgb.data()};
    int srcStride[1] = {c->width * 3};
    sws_scale(sws.get(), src, srcStride, 0, c->height, enc.frame->data, enc.frame->linesize);
    // The frame number becomes the pts, matching the 1/fps time base.
    enc.frame->pts = enc.next++;
    enc.frame->quality = c->global_quality;
    return Encode(fmt, enc, enc.frame.get());
}

bool WriteAudioFrame(AVFormatContext* fmt, Encoder& enc, const MediaWriteSpec& spec)
{
    AVFrame* f = enc.frame.get();
    if (av_frame_make_writable(f) < 0)
        return false;
    const int channels = f->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format));
    for (int i = 0; i < f->nb_samples; ++i) {
        // The phase comes from the absolute sample index, so the tone runs on without a break from
        // one frame to the next. At 48000 Hz, sample 48000 is at t = 1 s.
        double v = kToneAmplitude * std::sin(2 * M_PI * kToneHz * double(enc.next + i) / f->sample_rate);
        for (int ch = 0; ch < channels; ++ch) {
            // Planar audio keeps one plane per channel, indexed by i. Packed audio interleaves
            // channels in plane 0, so the right channel of stereo sample 5 lands at index 11.
            int plane = planar ? ch : 0;
            int index = planar ? i : i * channels + ch;
            if (spec.sound)
                v = spec.sound(enc.next + i, ch, f->sample_rate);
            StoreSample(f->data[plane], static_cast<AVSampleFormat>(f->format), index, v);
        }
    }
    f->pts = enc.next;
    // next advances by the frame length, so the next frame's pts continues where this one ended.
    enc.next += f->nb_samples;
    return Encode(fmt, enc, f);
}

bool MediaWriterWrite(const std::string& path, const MediaWriteSpec& spec, std::string* error)
{
    QuietLibraries();
    AVFormatContext* raw = nullptr;
    // The container is named by spec.container, and the path is passed as well.
    if (avformat_alloc_output_context2(&raw, nullptr, spec.container.c_str(), path.c_str()) < 0 || !raw)
        return MediaWriterFail(error, "no muxer " + spec.container);
    OutputPtr fmt(raw);
    for (const auto& [key, value] : spec.tags)
        av_dict_set(&fmt->metadata, key.c_str(), value.c_str(), 0);
    Encoder video, audio;
    PacketPtr cover;
    if (!spec.videoCodec.empty() && !OpenVideo(fmt.get(), spec, video, error))
        return false;
    if (!spec.audioCodec.empty() && !OpenAudio(fmt.get(), spec, audio, error))
        return false;
    if (!spec.coverJpeg.empty() && !AddCover(fmt.get(), spec.coverJpeg, cover, error))
        return false;
    // Muxers flagged AVFMT_NOFILE do their own I/O, so no file is opened for them.
    if (!(fmt->oformat->flags & AVFMT_NOFILE) && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return MediaWriterFail(error, "cannot create " + path);
    if (avformat_write_header(fmt.get(), nullptr) < 0)
        return MediaWriterFail(error, "cannot write the header of " + path);
    // The cover goes out directly, not through the interleaver, as the first packet after the
    // header.
    if (cover && av_write_frame(fmt.get(), cover.get()) < 0)
        return MediaWriterFail(error, "cannot write the cover");
    // With video, the length is frames/fps: 90 frames at 30 fps give 3 s. For audio alone, frames
    // counts tenths of a second, so 30 gives 3 s.
    const double seconds = video.codec ? double(spec.frames) / spec.fps : spec.frames / 10.0;
    bool ok = true;
    while (ok) {
        // A stream that is not written counts as already at the end, so only the other stream
        // decides when to stop.
        double vt = video.codec ? double(video.next) / spec.fps : seconds;
        double at = audio.codec ? double(audio.next) / audio.codec->sample_rate : seconds;
        if (vt >= seconds && at >= seconds)
            break;
        // The stream that is further behind gets the next frame, and video wins a tie. With video
        // at 1/30 = 0.033 s and audio at 1024/48000 = 0.021 s, audio goes next.
        ok = vt <= at ? WriteVideoFrame(fmt.get(), video, static_cast<int>(video.next), spec)
                      : WriteAudioFrame(fmt.get(), audio, spec);
    }
    // Each encoder is drained with a null frame before the trailer, so packets it is still holding
    // are written.
    if (ok && video.codec)
        ok = Encode(fmt.get(), video, nullptr);
    if (ok && audio.codec)
        ok = Encode(fmt.get(), audio, nullptr);
    ok = ok && av_write_trailer(fmt.get()) >= 0;
    return ok || MediaWriterFail(error, "cannot encode " + path);
}

} // namespace

// The exported C entry point returns a static table holding the module version and the writer, so
// the pointer stays valid for the life of the program.
extern "C" const MediaWriterModule* WrenMediaWriterModule()
{
    static const MediaWriterModule module{kMediaWriterModuleVersion, MediaWriterWrite};
    return &module;
}

} // namespace platform::media

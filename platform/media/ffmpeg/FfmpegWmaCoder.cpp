/*
 * Encodes mono or stereo 16-bit audio into WMA version 2 blocks of a fixed byte size through
 * FFmpeg's encoder. Open builds the codec context, a planar float frame sized to the encoder's
 * frame_size and a reusable packet, and reads an options word from the encoder's extra data. After
 * a failed Open, or after Close, the context is null, so FrameSamples and FrameBytes give 0 and
 * Encode fails. Encode converts the caller's samples, stamps a running pts and keeps a packet only
 * when it is exactly one block_align long.
 */
#include "platform/media/FfmpegModule.h"

#include "platform/media/ffmpeg/FfmpegInternal.h"

#include <cstring>

namespace platform::media {

namespace {

// Maps int16 to the float range the encoder expects: -32768 becomes -1.0 and 32767 becomes about
// 0.99997.
constexpr float kSampleScale = 1.0f / 32768.0f;
// The option word sits behind the 32-bit first flags in the coder's
// extra data.
constexpr int kOptionsOffset = 4;

} // namespace

// WmaFrameCoder's work over FFmpeg's WMA (version 2) encoder.
class FfmpegWmaCoder final : public WmaCoderBackend {
public:
    FfmpegWmaCoder();
    ~FfmpegWmaCoder() override;

    bool Open(int sampleRate, int channels, int bitRate) override;
    void Close() override;
    bool IsOpen() const override;
    int FrameSamples() const override;
    int FrameBytes() const override;
    int EncodeOptions() const override;
    bool Encode(const std::int16_t* left, const std::int16_t* right, std::uint8_t* out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// pts counts samples sent since the last successful Open.
struct FfmpegWmaCoder::Impl {
    std::unique_ptr<AVCodecContext, CodecFree> context;
    std::unique_ptr<AVFrame, FrameFree> frame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    int options = 0;
    std::int64_t pts = 0;
};

FfmpegWmaCoder::FfmpegWmaCoder() : m_impl(std::make_unique<Impl>()) {}

FfmpegWmaCoder::~FfmpegWmaCoder() = default;

bool FfmpegWmaCoder::Open(int sampleRate, int channels, int bitRate)
{
    // Closing first means a failed Open leaves the coder closed instead of keeping the previous
    // session.
    Close();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    // Only one or two channels are allowed, because Encode reads only the left and right buffers.
    if (!codec || channels < 1 || channels > 2)
        return false;
    std::unique_ptr<AVCodecContext, CodecFree> context(avcodec_alloc_context3(codec));
    if (!context)
        return false;
    context->sample_rate = sampleRate;
    context->bit_rate = bitRate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, channels);
    // FrameBytes, FrameSamples and Encode all depend on a positive block size and frame size, so
    // an encoder that reports neither is rejected.
    if (avcodec_open2(context.get(), codec, nullptr) < 0 || context->block_align <= 0 || context->frame_size <= 0)
        return false;
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!frame || !packet)
        return false;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = context->frame_size;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    // For planar float this gives one buffer per channel, each frame_size floats long.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    m_impl->options = 0;
    // The word is read little-endian, so extra data bytes 0x11, 0x00 at offsets 4 and 5 give 17;
    // anything shorter than 6 bytes leaves it at 0.
    if (context->extradata && context->extradata_size >= kOptionsOffset + 2)
        m_impl->options = context->extradata[kOptionsOffset] | (context->extradata[kOptionsOffset + 1] << 8);
    // Members are set only after every step has succeeded, so a failure part-way leaves them null.
    m_impl->context = std::move(context);
    m_impl->frame = std::move(frame);
    m_impl->packet = std::move(packet);
    m_impl->pts = 0;
    return true;
}

void FfmpegWmaCoder::Close()
{
    m_impl->packet.reset();
    m_impl->frame.reset();
    m_impl->context.reset();
}

bool FfmpegWmaCoder::IsOpen() const
{
    return m_impl->context != nullptr;
}

int FfmpegWmaCoder::FrameSamples() const
{
    return m_impl->context ? m_impl->context->frame_size : 0;
}

int FfmpegWmaCoder::FrameBytes() const
{
    return m_impl->context ? m_impl->context->block_align : 0;
}

int FfmpegWmaCoder::EncodeOptions() const
{
    return m_impl->options;
}

bool FfmpegWmaCoder::Encode(const std::int16_t* left, const std::int16_t* right, std::uint8_t* out)
{
    AVCodecContext* context = m_impl->context.get();
    if (!context)
        return false;
    AVFrame* frame = m_impl->frame.get();
    // The encoder may still hold a reference to the last frame's buffer; writing to it without
    // this call would change data it has not finished with.
    if (av_frame_make_writable(frame) < 0)
        return false;
    const int samples = context->frame_size;
    const int channels = context->ch_layout.nb_channels;
    for (int channel = 0; channel < channels; ++channel) {
        // With one channel only left is read. Each buffer that is read must hold FrameSamples()
        // samples.
        const std::int16_t* from = channel == 0 ? left : right;
        auto* to = reinterpret_cast<float*>(frame->extended_data[channel]);
        for (int i = 0; i < samples; ++i)
            to[i] = from[i] * kSampleScale;
    }
    frame->pts = m_impl->pts;
    // Frame after frame with a frame_size of 2048, the pts values run 0, 2048, 4096 and so on.
    m_impl->pts += samples;
    if (avcodec_send_frame(context, frame) < 0)
        return false;
    AVPacket* packet = m_impl->packet.get();
    // Any negative result fails the call, including the encoder not having a packet ready yet. The
    // frame has still been taken and pts has still advanced.
    if (avcodec_receive_packet(context, packet) < 0)
        return false;
    // out must have room for FrameBytes() bytes. A packet of any other size is not copied, and
    // false is returned.
    const bool whole = packet->size == context->block_align;
    if (whole)
        std::memcpy(out, packet->data, packet->size);
    // Unreferencing lets the same packet be reused by the next call.
    av_packet_unref(packet);
    return whole;
}

std::unique_ptr<WmaCoderBackend> NewFfmpegWmaCoder()
{
    return std::make_unique<FfmpegWmaCoder>();
}

} // namespace platform::media

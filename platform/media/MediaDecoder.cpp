/*
 * Forwards each MediaDecoder call to the decoder the FFmpeg module makes; with no module or no
 * decoder, each call answers a fixed fallback: unsupported, an error, time 0, false or an empty
 * value.
 */
#include "platform/media/MediaDecoder.h"

#include "platform/media/FfmpegModule.h"

namespace platform::media {

MediaDecoder::MediaDecoder()
{
    if ((m_module = HoldFfmpegModule()))
        m = m_module->newDecoder();
}

// Members are destroyed in reverse order of declaration, so the decoder goes before the module's
// hold is dropped.
MediaDecoder::~MediaDecoder() = default;

OpenResult MediaDecoder::Open(const std::string& path)
{
    return m ? m->Open(path) : OpenResult::Unsupported;
}

const MediaInfo& MediaDecoder::Info() const
{
    // A static empty value keeps the returned reference valid when there is no decoder.
    static const MediaInfo none;
    return m ? m->Info() : none;
}

DecodeResult MediaDecoder::Decode()
{
    return m ? m->Decode() : DecodeResult::Error;
}

std::int64_t MediaDecoder::VideoPtsUs() const
{
    return m ? m->VideoPtsUs() : 0;
}

bool MediaDecoder::ScaleVideo(int width, int height, std::uint16_t* out, int stride)
{
    return m && m->ScaleVideo(width, height, out, stride);
}

bool MediaDecoder::VideoYuv420(std::vector<std::uint8_t>& out) const
{
    return m && m->VideoYuv420(out);
}

std::int64_t MediaDecoder::AudioPtsUs() const
{
    return m ? m->AudioPtsUs() : 0;
}

const std::vector<std::int16_t>& MediaDecoder::AudioSamples() const
{
    static const std::vector<std::int16_t> none;
    return m ? m->AudioSamples() : none;
}

bool MediaDecoder::Seek(std::int64_t targetUs, SeekMode mode)
{
    return m && m->Seek(targetUs, mode);
}

} // namespace platform::media

/*
 * Forwards each WmaFrameCoder call to the coder the FFmpeg module makes at the first Open; until
 * then, or with no module, calls answer false or 0.
 */
#include "platform/media/WmaFrameCoder.h"

#include "platform/media/FfmpegModule.h"

namespace platform::media {

WmaFrameCoder::WmaFrameCoder() = default;

WmaFrameCoder::~WmaFrameCoder() = default;

bool WmaFrameCoder::Open(int sampleRate, int channels, int bitRate)
{
    // FFmpeg is loaded for a coder that codes, not for one merely made.
    if (!m_impl && (m_module = HoldFfmpegModule()))
        m_impl = m_module->newWmaCoder();
    // A failed hold leaves m_impl empty, so the next Open tries to load the module again; once
    // made, the coder is kept and reopened.
    return m_impl && m_impl->Open(sampleRate, channels, bitRate);
}

void WmaFrameCoder::Close()
{
    if (m_impl)
        m_impl->Close();
}

bool WmaFrameCoder::IsOpen() const
{
    return m_impl && m_impl->IsOpen();
}

int WmaFrameCoder::FrameSamples() const
{
    return m_impl ? m_impl->FrameSamples() : 0;
}

int WmaFrameCoder::FrameBytes() const
{
    return m_impl ? m_impl->FrameBytes() : 0;
}

int WmaFrameCoder::EncodeOptions() const
{
    return m_impl ? m_impl->EncodeOptions() : 0;
}

bool WmaFrameCoder::Encode(const std::int16_t* left, const std::int16_t* right, std::uint8_t* out)
{
    return m_impl && m_impl->Encode(left, right, out);
}

} // namespace platform::media

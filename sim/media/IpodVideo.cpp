/*
 * Reports the iPod's current film to the capture port: each look reads the iPod's now-playing
 * state through a weak pointer and gives a film only while a video track is current.
 */
#include "sim/media/IpodVideo.h"

namespace sim {

CIpodVideo::CIpodVideo(std::weak_ptr<CIpod> ipod) : m_ipod(std::move(ipod)) {}

CIpodVideo::~CIpodVideo() = default;

bool CIpodVideo::Present() const
{
    // True while the CIpod object still exists; the port looks only at present sources.
    return !m_ipod.expired();
}

CVideoSource::Seen CIpodVideo::Look()
{
    const std::shared_ptr<CIpod> ipod = m_ipod.lock();
    const std::optional<CIpod::NowPlaying> now = ipod ? ipod->Current() : std::nullopt;
    Seen seen;
    // A gone iPod, nothing playing, or a song all give an empty Seen, and its empty file is what
    // the port reads as no film.
    if (!now || !now->video)
        return seen;
    seen.file = now->file;
    seen.name = now->title;
    seen.positionMs = now->positionMs;
    seen.playing = now->playing;
    return seen;
}

std::string CIpodVideo::Line(const Seen& seen, bool) const
{
    // An empty file reads as black; otherwise the line carries the track's title.
    return "ipod picture " + (seen.file.empty() ? std::string("black") : seen.name) + "\n";
}

std::optional<BoardNotice> CIpodVideo::Signal() const
{
    // Always a notice, so the port looks at this source whatever input is routed and posts the
    // notice as a film starts or ends.
    return BoardNotice::IpodVideoSignal;
}

} // namespace sim

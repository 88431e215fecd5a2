// The iPod's film on the capture port's iPod input: the film's frames from
// where its play stands, still while it is paused, black for a song. A film
// starting or ending posts the iPod's video-signal notice (8), whatever
// input is routed. The film's sound is the iPod's own (IpodSound.h): the
// port's engine plays it silent.
#pragma once

#include "sim/media/Ipod.h"
#include "sim/media/VideoSource.h"

#include <memory>
#include <string>

namespace sim {

class CIpodVideo : public CVideoSource {
public:
    static constexpr int kIpodInput = 4; // the audio processor's input of the iPod connector

    explicit CIpodVideo(std::weak_ptr<CIpod> ipod);
    ~CIpodVideo() override;

    int Input() const override { return kIpodInput; }
    const char* Name() const override { return "ipod"; }
    Film HowPlayed() const override { return Film::Start; }
    bool Present() const override;
    Seen Look() override;
    std::string Line(const Seen& seen, bool heard) const override;
    std::optional<BoardNotice> Signal() const override;

private:
    std::weak_ptr<CIpod> m_ipod;
};

} // namespace sim

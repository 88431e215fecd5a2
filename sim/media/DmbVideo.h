// The DMB module's picture on the capture port's DMB input: the tuned
// television service's media file, played round and round without its
// sound (the service's sound is the module's, DmbSound.h), or a test card
// with its name when it has none, while its reception is strong enough to
// be heard (DmbSound.h); black otherwise. The port looks at it only while
// the input is routed.
#pragma once

#include "sim/media/DmbRunTime.h"
#include "sim/media/VideoSource.h"

#include <memory>
#include <string>

namespace sim {

class CDmbVideo : public CVideoSource {
public:
    static constexpr int kDmbInput = 1; // the audio processor's input of the module

    explicit CDmbVideo(std::weak_ptr<CDmbRunTime> dmb);
    ~CDmbVideo() override;

    int Input() const override { return kDmbInput; }
    const char* Name() const override { return "dmb"; }
    Film HowPlayed() const override { return Film::Loop; }
    // The service's sound is the module's (DmbSound.h).
    bool OwnSound() const override { return true; }
    bool Present() const override;
    Seen Look() override;
    std::vector<std::uint32_t> Still(const Seen& seen, int width, int height) const override;
    std::string Line(const Seen& seen, bool heard) const override;

private:
    std::weak_ptr<CDmbRunTime> m_dmb;
    std::string m_media; // the service's unit path last looked up
    std::string m_host;  // its host's path
};

} // namespace sim

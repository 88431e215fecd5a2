// The DVD deck's video output on the capture port's DVD input: the file of
// the title or track the deck plays, held by the port's media engine at the
// deck's own position, so that its times and the picture agree (paused it
// holds the frame, searching it seeks as the position moves); while the
// disc's menu shows, its still picture with the selected button outlined,
// and a data disc's photo likewise. The port looks at it only while the
// input is routed.
#pragma once

#include "platform/gfx/Picture.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/VideoSource.h"

#include <memory>
#include <string>

namespace sim {

class CDvdVideo : public CVideoSource {
public:
    static constexpr int kDvdInput = 2; // the audio processor's input of the deck

    explicit CDvdVideo(std::weak_ptr<CDvdDeck> dvd);
    ~CDvdVideo() override;

    int Input() const override { return kDvdInput; }
    const char* Name() const override { return "dvd"; }
    Film HowPlayed() const override { return Film::Follow; }
    bool Present() const override;
    Seen Look() override;
    std::vector<std::uint32_t> Still(const Seen& seen, int width, int height) const override;
    std::string Line(const Seen& seen, bool heard) const override;

private:
    // The menu's picture (the host's path; empty: none) decoded.
    void LoadMenu(const std::string& hostPath);

    std::weak_ptr<CDvdDeck> m_dvd;
    std::string m_still;             // the picture word of the still seen last; empty: none
    DvdBox m_outline;                // its outlined button
    std::string m_menu;              // the menu's picture decoded
    platform::Picture m_menuPicture; // empty: black
};

} // namespace sim

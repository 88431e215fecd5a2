// A peer's picture that the capture port (VideoInputs.h) carries on one of
// the audio processor's inputs: the DMB module's television service, the
// DVD deck's video output, the iPod's film. The port looks at each source
// at its frames, as a source of the board's sound looks at its peer
// (SourceSound.h), and asks it no more than this: what it shows now (a
// film the port's media engine plays, how the engine follows it), the still
// picture it shows without one, and its status line. The port owns the
// sources joined to it; a source whose peer is gone shows nothing and has
// no status line.
//
// The port calls a source with its own lock held, from its frames and its
// console, never from two threads at once.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/ConnectionDriver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CVideoSource {
public:
    // How the port's media engine plays a source's film.
    enum class Film {
        Loop,   // from its start, round and round while it is routed
        Follow, // held at the source's position and state; moved when it drifts
        Start,  // from the source's position when it starts, then run and
                // paused as the source is, silent (the source's sound is its own)
    };

    // What a look saw.
    struct Seen {
        std::string file;    // the host's path of the film shown; empty: none
        std::string picture; // what else the picture shows (a change repaints it)
        std::string name;    // what the status line names
        std::int64_t positionMs = 0;
        bool playing = false;
        bool paused = false;
        int speed = 0; // a search's speed; 0: normal
    };

    virtual ~CVideoSource();
    CVideoSource(const CVideoSource&) = delete;
    CVideoSource& operator=(const CVideoSource&) = delete;

    // The audio processor's input the source is on, and its word in the
    // port's `video` answer.
    virtual int Input() const = 0;
    virtual const char* Name() const = 0;
    virtual Film HowPlayed() const = 0;
    // Whether the source's sound is made by a sound of its own (a source of
    // the board's sound, SourceSound.h): its film then plays silent, so
    // that the desktop's stream carries that sound alone.
    virtual bool OwnSound() const { return false; }
    // Whether the source's peer is still there.
    virtual bool Present() const = 0;
    // What the source shows now (only while it is routed, unless it has a
    // signal of its own).
    virtual Seen Look() = 0;
    // The still picture of what was seen, width x height 0xRRGGBB, when no
    // film plays; empty: black.
    virtual std::vector<std::uint32_t> Still(const Seen& seen, int width, int height) const;
    // The source's status line; heard: the engine plays its film routed,
    // with the processor not silenced and not on the camera's path.
    virtual std::string Line(const Seen& seen, bool heard) const = 0;
    // The notice posted when a film starts (1) or ends (0), looked for
    // whatever the input routed; none: the source is looked at only while
    // it is routed.
    virtual std::optional<BoardNotice> Signal() const;

protected:
    CVideoSource() = default;
};

} // namespace sim

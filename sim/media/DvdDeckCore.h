// What the simulated DVD deck's parts share (DvdDeck.h): its power, its
// loader, the disc in it, what plays and its kept settings, and the
// reports the deck sends about what plays. The deck holds one; its menu
// and streams, its data disc and its play modes (DvdDeckMenu.h,
// DvdDeckData.h, DvdDeckModes.h) work on it, always under the deck's lock.
#pragma once

#include "platform/base/Types.h"
#include "sim/media/DvdDeckFrames.h"
#include "sim/media/DvdDeckSettings.h"
#include "sim/media/DvdDisc.h"
#include "sim/media/DvdPlayback.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class DvdLoaderStatus : BYTE {
    NoDisc = 0,
    Ejected = 1,
    Ejecting = 2,
    Inserting = 3,
    Loaded = 4,
};

// What the deck's video output carries now: the file of the title or track
// that plays, paused or searches, at the position its times report; an
// audio CD's track is sound only. Nothing while the deck is off or
// stopped, or the disc plays nothing of its own. While the disc's menu
// shows, the output is its still picture (menu: the host's path, empty for
// a menu without one, which is black) with the selected button's rectangle
// outlined. A data disc's movie file is its video, a song its sound, a
// photo a still (menu: the photo's path).
struct DvdDeckOutput {
    enum class Kind { Nothing, Video, Sound, Menu, Still };
    Kind kind = Kind::Nothing;
    std::string file; // the host's path
    std::string name; // "title 2 file movie.mp4", "track 3 file song.wav"
    std::int64_t positionMs = 0;
    DvdPlayState state = DvdPlayState::Stopped;
    int speed = 0; // 0: normal
    std::string menu;
    DvdBox outline; // in the deck's 720 x 480
    bool operator==(const DvdDeckOutput&) const = default;
};

// The deck's reports about what plays, which its parts ask for.
class IDvdDeckReports {
public:
    // Queues the deck's frame of the group and command (through the fault
    // plan).
    virtual void Send(DvdFrameGroup group, BYTE command, const std::vector<BYTE>& parameters) = 0;
    virtual void SendPlayState() = 0;
    virtual void SendPlayTime() = 0;
    // The time reports run once a second while the deck plays.
    virtual void SchedulePlay() = 0;

protected:
    ~IDvdDeckReports() = default;
};

struct DvdDeckCore {
    // Event words (0x10, 0x11): a track out of range, a disc of another
    // region, a disc that cannot start.
    static constexpr BYTE kEventNoTrack = 4;
    static constexpr BYTE kEventRegion = 21;
    static constexpr BYTE kEventNoStart = 23;

    explicit DvdDeckCore(IDvdDeckReports& reports) : reports(reports) {}

    bool IsDvd() const { return disc.text.kind == DvdDiscKind::Dvd; }
    bool HasDataDisc() const { return loader == DvdLoaderStatus::Loaded && disc.text.kind == DvdDiscKind::Data; }
    // Tells the unit there is no such track.
    void NoTrack() { reports.Send(DvdFrameGroup::Query, static_cast<BYTE>(DvdDeckCommand::Event), {kEventNoTrack}); }
    // What plays changed by the unit's command: its state, its time and the
    // next report.
    void Restarted()
    {
        reports.SendPlayState();
        reports.SendPlayTime();
        reports.SchedulePlay();
    }

    IDvdDeckReports& reports;
    bool on = false;
    DvdLoaderStatus loader = DvdLoaderStatus::NoDisc;
    DvdDisc disc; // its folder empty: none
    CDvdPlayback play;
    CDvdDeckSettings settings;
};

// A file's length in whole seconds, as the media decoder reads it; 0 when
// it cannot be read.
int DvdFileLengthS(const std::string& path);
// Seconds as the deck's hours, minutes and seconds.
std::vector<BYTE> DvdHms(int seconds);
// A 16-bit number as the deck sends it, high byte first.
std::vector<BYTE> DvdSplit16(int value);

} // namespace sim

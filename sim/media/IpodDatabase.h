// The simulated iPod's database and player, as the Extended Interface sees
// them: two hierarchies (audio, video) of a library (IpodLibrary.h), a
// selection that narrows the categories (playlist, artist, album, genre,
// track, composer) record by record, the playing list that "play current
// selection" makes, its play state and position on the board's clock,
// shuffle and repeat as an iPod applies them, and the play status change
// notifications while the unit has them on.
//
// It answers one command at a time with reply frames' commands and
// parameters (the peer frames them), at the time it is told: nothing here
// reads a clock or a port, so the whole of it can be driven by a test or a
// fuzzer.
#pragma once

#include "platform/base/Types.h"
#include "sim/media/IpodLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The Extended Interface's commands of the unit.
// Written twice on purpose, here and in IpodFrame.h: the board must not trust the unit's table.
enum class IpodExCommand : BYTE {
    GetChapterInfo = 0x02,
    SetCurrentChapter = 0x04,
    GetChapterPlayStatus = 0x05,
    GetChapterName = 0x07,
    GetAudiobookSpeed = 0x09,
    SetAudiobookSpeed = 0x0B,
    GetIndexedTrackInfo = 0x0C,
    GetArtworkFormats = 0x0E,
    GetTrackArtworkData = 0x10,
    RequestProtocolVersion = 0x12,
    RequestIpodName = 0x14,
    ResetDbSelection = 0x16,
    SelectDbRecord = 0x17,
    GetNumberCategorizedDbRecords = 0x18,
    RetrieveCategorizedDbRecords = 0x1A,
    GetPlayStatus = 0x1C,
    GetCurrentPlayingTrackIndex = 0x1E,
    GetIndexedPlayingTrackTitle = 0x20,
    GetIndexedPlayingTrackArtist = 0x22,
    GetIndexedPlayingTrackAlbum = 0x24,
    SetPlayStatusChangeNotification = 0x26,
    PlayCurrentSelection = 0x28,
    PlayControl = 0x29,
    GetTrackArtworkTimes = 0x2A,
    GetShuffle = 0x2C,
    SetShuffle = 0x2E,
    GetRepeat = 0x2F,
    SetRepeat = 0x31,
    SetDisplayImage = 0x32,
    GetMonoDisplayImageLimits = 0x33,
    GetNumPlayingTracks = 0x35,
    SetCurrentPlayingTrack = 0x37,
    SelectSortDbRecord = 0x38,
    GetColorDisplayImageLimits = 0x39,
    ResetDbSelectionHierarchy = 0x3B,
};

// The iPod's replies.
enum class IpodExReply : WORD {
    Ack = 0x01,
    ChapterInfo = 0x03,
    AudiobookSpeed = 0x0A,
    IndexedTrackInfo = 0x0D,
    ProtocolVersion = 0x13,
    IpodName = 0x15,
    NumberCategorizedDbRecords = 0x19,
    CategorizedDbRecord = 0x1B,
    PlayStatus = 0x1D,
    CurrentPlayingTrackIndex = 0x1F,
    IndexedPlayingTrackTitle = 0x21,
    IndexedPlayingTrackArtist = 0x23,
    IndexedPlayingTrackAlbum = 0x25,
    PlayStatusChangeNotification = 0x27,
    Shuffle = 0x2D,
    Repeat = 0x30,
    NumPlayingTracks = 0x36,
};

enum class IpodCategory : BYTE {
    Playlist = 1,
    Artist = 2,
    Album = 3,
    Genre = 4,
    Track = 5,
    Composer = 6,
};

enum class IpodHierarchy : BYTE {
    Audio = 1,
    Video = 2,
};

enum class IpodPlayState : BYTE {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

// The acknowledgement's status.
enum class IpodStatus : BYTE {
    Success = 0,
    UnknownCategory = 1,
    CommandFailed = 2,
    OutOfResources = 3,
    BadParameter = 4,
    UnknownId = 5,
    Pending = 6,
};

enum class IpodShuffle : BYTE { Off = 0, Tracks = 1, Albums = 2 };
enum class IpodRepeat : BYTE { Off = 0, One = 1, All = 2 };

// The play status change notification's types this iPod sends.
enum class IpodNotice : BYTE {
    Stopped = 0,
    TrackChanged = 1,
    Position = 4,
};

// The iPod's own wheel, and the unit's play control (the same numbers).
enum class IpodControl : BYTE {
    Toggle = 1,
    Stop = 2,
    Next = 3,
    Previous = 4,
    FastForward = 5,
    Rewind = 6,
    EndSeek = 7,
};

// One reply of the Extended Interface: its 16-bit command and parameters.
struct IpodAnswer {
    WORD command = 0;
    std::vector<BYTE> parameters;
};

// What the iPod keeps of its play across a restart of the board.
struct IpodPlayRecord {
    IpodHierarchy hierarchy = IpodHierarchy::Audio;
    IpodShuffle shuffle = IpodShuffle::Off;
    IpodRepeat repeat = IpodRepeat::Off;
    IpodPlayState state = IpodPlayState::Stopped;
    std::vector<std::size_t> playing; // the playing list as it was made (library indexes)
    std::vector<std::size_t> order;   // the order it plays in (shuffled or not)
    std::size_t index = 0;            // into order
    DWORD positionMs = 0;
};

class CIpodDatabase {
public:
    // Fast forward and rewind move the position this many times as fast as
    // play; position notices come this often while playing.
    static constexpr int kSeekSpeed = 4;
    static constexpr DWORD kPositionNoticeMs = 1000;
    // A press of previous later than this into a track starts it again.
    static constexpr DWORD kRestartMs = 3000;

    void SetLibrary(IpodLibrary library);
    const IpodLibrary& Library() const { return m_library; }

    // The answers to one Extended Interface command, the clock at nowMs.
    std::vector<IpodAnswer> Answer(BYTE command, const BYTE* parameters, std::size_t count, std::uint64_t nowMs);
    // The iPod's own wheel; false when the control is none of IpodControl.
    bool Control(BYTE control, std::uint64_t nowMs);
    // Moves the play on to nowMs (the next track at a track's end).
    void Advance(std::uint64_t nowMs);
    // When Advance next has something to do (UINT64_MAX: nothing).
    std::uint64_t NextDueMs() const;
    // The notifications made since the last call, while they are on.
    std::vector<IpodAnswer> TakeNotices();

    IpodPlayRecord Record(std::uint64_t nowMs) const;
    void Restore(const IpodPlayRecord& record, std::uint64_t nowMs);

    IpodPlayState State() const { return m_state; }
    // Position ms per clock ms: 1 playing, above it fast forward, below 0 rewind.
    int Rate() const { return m_rate; }
    DWORD Position(std::uint64_t nowMs) const;
    // The current track (a library index), false with no playing list.
    bool Current(std::size_t* track) const;
    // How many times a track was started from its start (the same track
    // again on repeat, or started over, counts anew).
    std::uint64_t Plays() const { return m_plays; }
    // "artist \"Wren Band\" > album \"Demo Roads\"", "(top)" with none.
    std::string SelectionText() const;
    // The names of the category's records under the selection.
    std::vector<std::string> Records(IpodCategory category) const;

private:
    struct Chosen {
        IpodCategory category;
        std::string value;     // artist, album, genre or composer
        std::size_t index = 0; // a playlist's index
        bool operator==(const Chosen&) const = default;
    };
    // The last list of records made and what it was made under: a long list
    // is asked for a page at a time, each page out of the whole list.
    struct MadeRecords {
        IpodCategory category;
        IpodHierarchy hierarchy;
        std::vector<Chosen> selection;
        std::vector<std::string> names;
    };
    static bool IsCategory(BYTE category) { return category >= 1 && category <= 6; }
    // The tracks under the selection, in the order the track category lists them.
    std::vector<std::size_t> Tracks() const;
    const std::vector<std::string>& MadeRecordsOf(IpodCategory category) const;
    std::vector<std::string> MakeRecords(IpodCategory category) const;
    static const std::string& Field(const IpodTrack& track, IpodCategory category);
    IpodStatus Select(BYTE category, DWORD index, std::uint64_t nowMs);
    IpodStatus PlaySelection(DWORD index, std::uint64_t nowMs);
    void StartList(std::vector<std::size_t> tracks, std::size_t first, std::uint64_t nowMs);
    void Reorder(std::size_t current);
    void Go(std::size_t index, std::uint64_t nowMs); // to that entry of the order, from its start
    void EndOfTrack(std::uint64_t nowMs);
    void Rebase(std::uint64_t nowMs); // the position made current at nowMs
    void SetState(IpodPlayState state, int rate, std::uint64_t nowMs);
    DWORD Length() const;
    // When the current track ends at the current speed (UINT64_MAX: not
    // while it does not play).
    std::uint64_t EndMs() const;
    void Notice(IpodNotice type, const std::vector<BYTE>& data = {});
    std::vector<IpodAnswer> Text(WORD command, DWORD index, std::string IpodTrack::*field) const;

    IpodLibrary m_library;
    IpodHierarchy m_hierarchy = IpodHierarchy::Audio;
    std::vector<Chosen> m_selection;
    mutable std::optional<MadeRecords> m_made;
    std::vector<std::size_t> m_playing;
    std::vector<std::size_t> m_order;
    std::size_t m_index = 0;
    IpodPlayState m_state = IpodPlayState::Stopped;
    int m_rate = 0;         // position ms per clock ms: 1 playing, kSeekSpeed or -kSeekSpeed seeking
    DWORD m_positionMs = 0; // at m_sinceMs
    std::uint64_t m_sinceMs = 0;
    std::uint64_t m_nextNoticeMs = 0;
    IpodShuffle m_shuffle = IpodShuffle::Off;
    IpodRepeat m_repeat = IpodRepeat::Off;
    unsigned m_shuffles = 0; // seeds each shuffle: the same steps shuffle the same way
    std::uint64_t m_plays = 0;
    bool m_notify = false;
    std::vector<IpodAnswer> m_notices;
};

} // namespace sim

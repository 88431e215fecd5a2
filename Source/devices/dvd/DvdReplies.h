// The DVD deck link's replies: the last frame read from the deck, its
// parameters, and the parsers that keep what the deck reported in the
// status record (DvdDeckStatus.h). Frames from the deck: 0xE0, LEN, the
// group, the command, the parameters and SUM (ExDeviceDVD.h); a 16-bit
// number comes high byte first.
//
// Owned by the link (ExDeviceDVD.h), which keeps each frame it takes here
// and makes the record on its first Open; like the link it has no thread
// and no lock.
#pragma once

#include "Source/devices/dvd/DvdDeckStatus.h"

#include "platform/base/Types.h"

#include <memory>
#include <vector>

namespace devices {

// The deck's replies, by their command byte (the query group's commands
// the deck answers with, and the notices it sends by itself).
enum class DvdReply : int {
    DiscType = 0x01,
    Highlight = 0x04,  // the menu's button count, or a button's rectangle
    MenuNotice = 0x07, // the disc's menu changed: its mode or tracks are asked again
    Event = 0x10,      // the deck's event words
    DiscEvent = 0x11,
    Power = 0x18,
    Loader = 0x19,
    PlayStatus = 0x20,
    PlayTime = 0x21,
    Times = 0x22,
    Counts = 0x23, // titles or tracks
    HighlightMode = 0x31,
    AudioStreams = 0x32,
    SubtitleStreams = 0x33,
    Angles = 0x34,
    Repeat = 0x40,
    Random = 0x41,
    Scan = 0x42,
    FolderEntry = 0x50,
    FileEntry = 0x51,
    SetupAnswer = 0x58, // values 1 and 5: the setup lane's command was taken
    ContentKind = 0x59,
    Name = 0x5A,
    Pbc = 0xC1,
    Language = 0xC2,
    Mode = 0xE1,
};

class DvdReplies {
public:
    // Makes the status record, or resets the one there; the highlight
    // rectangles are not scaled yet.
    void PrepareStatus();
    // Drops the status record.
    void DropStatus() { m_status.reset(); }
    // Lets go of the frame's buffer.
    void Release();
    // Keeps the frame as the driver handed it over.
    void Keep(const BYTE* frame, DWORD count) { m_received.assign(frame, frame + count); }

    // The parser of the last frame kept (its command): the selector or 1,
    // 0 when it rejects the frame or there is no record. Replies without a
    // parser here answer 0 and change nothing.
    int ParseReply(int command);
    int ReceiveLoaderStatus();
    int ReceiveSubtitleStreamInfo();

    // Null until the link's first Open.
    DVDDeckStatus* Status() { return m_status.get(); }
    BOOL IsHighlightScaled() const { return m_highlightScaled; }
    // Parameter k of the last frame kept, -1 beyond its end.
    int Parameter(int k) const;
    int ParameterCount() const;
    const std::vector<BYTE>& Received() const { return m_received; }

private:
    int ParseDiscType();
    int ParsePlayStatus();
    int ParsePlayTime();
    int ParseTimes();
    int ParseCounts();
    int ParseAudioStreams();
    int ParseRepeat();
    int ParseLanguageSetting();
    int ParseMode();
    int ParseHighlight();
    int ParseContentKind();
    int ParseNameCount();
    int Parse58();
    int CopySingle(int command);
    // Stores the highlight rectangle of a 1-based button.
    int StoreHighlight(int button);
    // The 16-bit number at parameters k and k + 1.
    int Number(int k) const { return Parameter(k) << 8 | Parameter(k + 1); }
    int Seconds(int k) const { return (Parameter(k) * 60 + Parameter(k + 1)) * 60 + Parameter(k + 2); }

    std::unique_ptr<DVDDeckStatus> m_status;
    BOOL m_highlightScaled = FALSE;
    std::vector<BYTE> m_received;
};

// How many parameters the link's parser of a reply reads, by its command
// and first parameter: a shorter reply is rejected as a malformed one.
int DvdReplyParameters(int command, int first);

} // namespace devices

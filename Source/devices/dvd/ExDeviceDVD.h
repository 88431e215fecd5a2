// The link to the DVD deck's own microcontroller through the driver
// "DVD1:". It builds every frame sent to the deck, reads and checks every
// frame that comes back, and hands it to its replies (DvdReplies.h), whose
// parsers keep what the deck reported in the status record
// (DvdDeckStatus.h).
//
// Frames, both ways: a start byte (0xE1 to the deck, 0xE0 from it), LEN
// (the frame's length - 2), the group (0x08 control, 0x09 setup, 0x0C
// query), the command, 0 to 6 parameter bytes to the deck (more from it),
// and SUM, the 8-bit sum of the group, the command and the parameters. A
// 16-bit number is sent high byte first. The driver hands over one frame
// per read.
//
// The link has no thread and no lock: the DVD bridge calls it under its
// own lock. CDVDSendThread (DvdSendThread.h) tells the bridge's owner when
// the driver signals that the deck sent something.
#pragma once

#include "Source/devices/dvd/DvdReplies.h"

#include "Lib_cpp/core/DeviceHandle.h"
#include "platform/base/Types.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

namespace devices {

enum class DvdGroup : BYTE {
    Control = 0x08,
    Setup = 0x09,
    Query = 0x0C,
};

inline constexpr BYTE kDvdToDeck = 0xE1;
inline constexpr BYTE kDvdFromDeck = 0xE0;
inline constexpr DWORD kDvdMinFrame = 6;
inline constexpr DWORD kDvdMaxFrame = 255;

// The count of one deck's signals, shared by its link and its receive
// notifier: the notifier adds one per signal, each read sets it to 0, and
// the bridge's worker reads a frame only when it is above 2. Each deck has
// its own, so a deck never sees the signals another one left.
using DvdSignalCount = std::shared_ptr<std::atomic<int>>;

class CExDeviceDVD {
public:
    CExDeviceDVD() = default;
    ~CExDeviceDVD() { Destroy(); }
    CExDeviceDVD(const CExDeviceDVD&) = delete;
    CExDeviceDVD& operator=(const CExDeviceDVD&) = delete;

    // Makes (or resets) the replies' status record and, unless the driver is open
    // already, opens it and tells it the link is there. Non-zero on
    // success. A driver that cannot be opened leaves the link closed, and
    // the next Open tries again.
    BOOL Open(LPCWSTR port);
    // Closes the driver and drops the status record.
    void Close();
    // Close, and the buffers go too.
    void Destroy();
    BOOL IsOpen() const { return m_port.IsOpen(); }

    // Writes the send buffer whole: 1, or 0 when a write fails or moves
    // nothing.
    BOOL SendFrame();
    // Reads one frame: its command byte, or -1 when there is no driver, the
    // read is shorter than a frame or longer than it says, the start byte,
    // LEN or SUM is wrong, or the parameters are fewer than the command's
    // parser reads. The frame read stays with the replies (also when only
    // its SUM is wrong).
    int ReadFrame();
    // ReadFrame's checks and keeping of a frame as the driver handed it
    // over.
    int TakeFrame(const BYTE* frame, DWORD count);

    // The driver's control codes: their results.
    BOOL ResetDeck(); // the status record is reset when it succeeds
    BOOL Eject();
    BOOL SetDeckLine(BOOL on);

    // One frame of any group; the senders below are made with it.
    BOOL Send(DvdGroup group, BYTE command, std::initializer_list<BYTE> parameters);

    // Control.
    BOOL RawControl(BYTE command) { return Send(DvdGroup::Control, command, {}); }
    BOOL SelectMenuButton(int button);
    BOOL Power(BOOL on);
    BOOL Load();
    BOOL Play(BOOL withValue);
    BOOL PlayByTrack(int track);
    BOOL PlayByTrack(int title, int track);
    BOOL PlayByNumber(int number);
    BOOL PlayByTime(int seconds);
    BOOL Pause();
    BOOL Stop();
    // direction 1 forward, 2 backward; step 0, 2 or 5.
    BOOL FastSearch(int direction, int step);
    // 0x25 with back set, else 0x24.
    BOOL NextTrack(BOOL back);
    // The return key: a video CD under playback control goes back to its
    // menu.
    BOOL Return();
    // The disc menu's highlight: 1 the root menu, 2 the title menu, 0 off.
    BOOL Highlight(int value);
    BOOL SelectAudio(int stream);
    BOOL SelectSubtitle(int stream);
    BOOL SelectAngle(int angle);
    // 0 none, 1 all (plain play), 2 the title (a CD's track), 3 one.
    BOOL Repeat(int value);
    BOOL Random(int value);
    BOOL Scan(int value);
    BOOL ChangeDirectory_ID(int id);
    BOOL Control51(int id);

    // Setup.
    BOOL Setup90(int value);
    BOOL SetupA1(int value);
    BOOL SetupA3(int first, int second);
    BOOL SetupB1(int value);
    BOOL SetupB4(int value);
    // A video CD's playback control on (1) or off (0).
    BOOL SetPbc(int value);
    BOOL SetLanguage(int selector, int value);
    BOOL SetupD0(int value);
    BOOL SetLogo(int value);
    BOOL SetMode(int first, int second);
    BOOL SetupE3(int first, int second);

    // Query: the deck answers with a reply of the same command byte.
    BOOL QueryDiscType();
    BOOL QueryHighlightCount();
    BOOL QueryHighlightRect(int button);
    BOOL QueryPower();
    BOOL QueryLoaderStatus();
    BOOL QueryPlayStatus();
    BOOL QueryTimes(int selector);
    BOOL QueryCounts(int selector);
    BOOL QueryHighlightMode();
    // streamCommand: 0x32 audio, 0x33 subtitle, 0x34 angle; 255 asks for all.
    BOOL QueryStreams(BYTE streamCommand, int stream);
    BOOL QueryFolderEntries(int first, int id, int last);
    BOOL QueryFileEntries(int folder, int count, int last);
    BOOL QueryContentKind(int counter);
    BOOL QueryName(int index);
    BOOL QueryPbc();
    BOOL QueryLanguage(int selector);
    BOOL QueryLogo();
    BOOL QueryMode();

    // The last frame read, its parsers and the status record they fill.
    DvdReplies& Replies() { return m_replies; }

    // The count of this deck's signals (DvdSignalCount), to hand to its
    // notifier.
    int SignalCount() const { return m_signals->load(); }
    const DvdSignalCount& Signals() const { return m_signals; }

private:
    IxDeviceHandle m_port;
    DvdReplies m_replies;
    std::vector<BYTE> m_send;
    const DvdSignalCount m_signals = std::make_shared<std::atomic<int>>(0);
};

} // namespace devices

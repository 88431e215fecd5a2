// The serial link to an iPod on the iPod connector ("COM2:", 57600 baud,
// 8N1). One link serves the audio and the video bridge: GetInstance makes
// it for the first holder and it goes with the last. A bridge holds it
// while it has the link, and so does each use of it outside the bridge's
// lock: a worker that gives the link up while another thread stops it
// frees nothing that thread still uses. It frames the unit's commands
// (IpodFrame.h), gathers the iPod's bytes in a receive buffer and cuts
// them into reply records. It has no thread: the iPod bridge's worker
// calls it, and OperationStop and OperationPause are called under the
// bridge's lock while the worker is stopped. Its port lock guards the port
// it holds, which other threads cut short while the worker opens, reads
// or closes it; its buffer lock guards the transmit and receive buffers,
// which both bridges' workers use while both hold the link (the front zone
// on the songs, the rear zone on the films).
//
// Both bridges' workers use the one port, and the iPod answers one
// command at a time. So the link keeps its readers apart by ownership: one
// bridge at a time holds the exchange (a command and its answer, or a few
// that belong together), and a reader takes what came through Take, which
// cuts the bytes into frames and hands each to whom it concerns: a reply to
// the exchange's holder (to the last holder when none holds it: a late
// answer of its own), a play notification to the bridge whose selection the
// iPod plays (to every reader while none has played). Each reader keeps what
// was handed to it until it takes it. A reader that waits for the exchange
// is handed it as soon as its holder lets it go, before the holder may take
// it again; the holder sees that someone waits (Wanted) and lets it go
// between its commands.
//
// One reader at a time reads the port (its turn, handed on in the order
// the readers asked), so the bytes come into the receive buffer in their
// order, and a reader whose replies came through the other's read does not
// read again for them. A stop or a cut of reading is a reader's own: it
// ends that reader's read and waits, never the other reader's. The port is opened once for all the link's holders
// and closes with the last of them.
#pragma once

#include "Source/devices/ipod/IpodFrame.h"

#include "Lib_cpp/core/DeviceHandle.h"
#include "Lib_cpp/core/Lock.h"
#include "platform/base/Types.h"

#include <deque>
#include <memory>
#include <vector>

namespace devices {

// A reader of the link: its bridge, by address (never reached through it).
using IpodHolder = const void*;

class XxExDeviceiPod {
public:
    static constexpr DWORD kPortFlags = IXCOMM_57600;
    static constexpr DWORD kReadPiece = 128;
    // A long-form frame and a read: more than that cannot be one frame.
    static constexpr std::size_t kReceiveLimit = 0xFFFF + 6 + kReadPiece;

    // The shared link for one more holder; null when it cannot be made.
    static std::shared_ptr<XxExDeviceiPod> GetInstance();

    XxExDeviceiPod() = default;
    ~XxExDeviceiPod() = default;
    XxExDeviceiPod(const XxExDeviceiPod&) = delete;
    XxExDeviceiPod& operator=(const XxExDeviceiPod&) = delete;

    // Opens the port at the flags' rate with read time-outs of 1 ms
    // between bytes and 1 ms per byte. Whether it is open. A port already
    // open stays as it is: the other bridge may be reading it, and the
    // board's port serves one handle.
    BOOL Open(LPCWSTR port, DWORD flags = kPortFlags);
    // Other read time-outs once open (IxSerialComm::SetTimeouts: -2 makes
    // a read take what is there). Whether the port took them.
    BOOL SetTimeouts(int a, int b);
    void Close();
    BOOL IsOpen() const;

    // Writes the first count bytes of the transmit buffer; 0 when closed
    // or a write fails.
    BOOL Write(std::size_t count);
    void ClearReceive();
    // From another thread: ends the read who's Receive is in now, if it is
    // in one; a later Receive reads as before. 0 when who does not read.
    BOOL AbortReceive(IpodHolder who);
    // From another thread, for a stop of who's worker: ends the read who's
    // Receive is in now (Receive then ends with what it had), who's every
    // read after it and its wait for the exchange, until ResumeReceive. The
    // other readers read on; the port stays open.
    void StopReceive(IpodHolder who);
    void ResumeReceive(IpodHolder who);
    // Reads the port in pieces for who until a read gives nothing, or until
    // something was handed to who (another reader's read may have brought
    // it). Whether anything waits to be taken; 0 when closed.
    BOOL Receive(IpodHolder who = nullptr);

    // Sends an Extended Interface command of the table with its
    // arguments. Send: command None sends nothing and succeeds, a command
    // never sent (SetDisplayImage) or outside the table fails unsent.
    BOOL SendCommand(BYTE command, int a, int b, int c);
    BOOL Send(IpodCommand command, int a = -1, int b = -1, int c = -1);
    IpodParse ParseFrame(std::size_t* remaining, IpodReplyRecord* record);

    // The mode entry of a new connection: the General lingo's request and
    // the iPod's two acknowledgements (pending 3000 ms, then done).
    // Each runs in who's exchange.
    BOOL EnterExtendedMode(IpodHolder who = nullptr);
    // Stop or toggle play and pause, each checked by its acknowledgement
    // (the unit's power-off).
    BOOL OperationStop(IpodHolder who = nullptr);
    BOOL OperationPause(IpodHolder who = nullptr);

    // The receive buffer, for a thread that alone uses the link (a test).
    const std::vector<BYTE>& Received() const { return m_received; }

    // ---- Readers and their exchanges ----
    // What a reader keeps at most (the oldest goes first).
    static constexpr std::size_t kInboxLimit = 64;
    // A reader joins while it holds the link and leaves when it lets it go:
    // its exchange ends and it plays no more.
    void Join(IpodHolder who);
    void Leave(IpodHolder who);
    // Takes the exchange for who: whether it is who's now. A held exchange
    // is waited for up to waitMs, in turn with the other readers that wait
    // (who's stop of reading ends the wait); with no wait, who takes it only
    // when it is free and no one waits. *moved: another reader moved the
    // iPod's database selection since who last did (a command sent in its
    // exchange that selects or resets records).
    bool BeginExchange(IpodHolder who, DWORD waitMs, bool* moved);
    // Lets who's exchange go: to the reader that waited longest, if any.
    void EndExchange(IpodHolder who);
    // Whether another reader waits for who's exchange.
    bool Wanted(IpodHolder who) const;
    // The reader whose selection the iPod plays (null: none played yet): the
    // holder of the exchange that last sent a play (a stop plays no one's).
    // The play of a reader that left while another reads on is no reader's
    // own: the link itself stands for it.
    IpodHolder Player() const;
    // Cuts what came into frames, hands each out, and takes who's next:
    // Frame or Dropped (a refused command's record) with the record, or
    // Incomplete when nothing waits for who.
    IpodParse Take(IpodHolder who, IpodReplyRecord* record);
    // Hands out the whole frames that came and forgets what waits for who.
    void ClearReceive(IpodHolder who);

private:
    struct Taken {
        IpodParse parsed;
        IpodReplyRecord record;
    };
    struct Reader {
        IpodHolder who;
        std::deque<Taken> inbox;
        bool stopped = false; // its reads and its wait for the exchange end
        bool cut = false;     // AbortReceive: its wait for its turn to read ends
        // Set when the exchange, something read or the turn to read is
        // handed to it, or its reading stops or is cut.
        std::shared_ptr<void> wake;
    };
    // Under the buffer lock.
    void HandOut();
    void Deliver(Reader& reader, IpodParse parsed, const IpodReplyRecord& record);
    Reader* Find(IpodHolder who);
    const Reader* Find(IpodHolder who) const;
    // Whether the exchange is who's now (taken when free and no one waits
    // before who); it then leaves the waiters.
    bool TakeExchange(IpodHolder who, bool* moved);
    void StopWaiting(IpodHolder who);
    // BeginExchange's take or wait, and the cut of another reader's read
    // still under way once the exchange is taken.
    bool AwaitExchange(IpodHolder who, DWORD waitMs, bool* moved);
    void CutOtherRead(IpodHolder who);

    // Reads the port in pieces for who (see Receive); untilHanded: ends
    // once something was handed to who.
    BOOL ReadPort(IpodHolder who, bool untilHanded);
    // The turn to read the port, under the buffer lock: one reader reads at
    // a time, and a reader that read hands the turn to the reader that
    // waited longest (a waiting reader is woken by its event, so a stop or
    // a cut reaches it there). Take: whether the turn is who's now (else
    // who waits in line). Pass: who read; Leave: who reads no more.
    bool TakeReadTurn(IpodHolder who);
    void PassReadTurn(IpodHolder who);
    void LeaveReadTurn(IpodHolder who);
    // Sends the frame, waits (when asked), reads once and takes the expected
    // answer out of what came. Meanwhile no frame is handed out, so that no
    // other reader takes the answer; what came before it is handed out first.
    BOOL Exchange(IpodHolder who, const std::vector<BYTE>& frame, const std::vector<BYTE>& answer,
                  DWORD answerWaitMs = 0);

    // The port while open. A reader holds it for its read, so that a close
    // or a new open from another thread ends it only after that read.
    std::shared_ptr<IxSerialComm> Port() const;

    mutable IxLock m_portLock;
    std::shared_ptr<IxSerialComm> m_port; // guarded by m_portLock
    mutable IxLock m_bufferLock;
    std::vector<BYTE> m_transmit; // guarded by m_bufferLock
    std::vector<BYTE> m_received; // guarded by m_bufferLock
    // Guarded by m_bufferLock: the readers, the exchange's holder (and the
    // last one), the reader that last moved the database selection and the
    // one whose selection plays.
    std::vector<Reader> m_readers;
    IpodHolder m_exchange = nullptr;
    IpodHolder m_lastExchange = nullptr;
    IpodHolder m_selector = nullptr;
    IpodHolder m_player = nullptr;
    // Guarded by m_bufferLock: the readers waiting for the exchange in
    // their turn, whether the turn to read is held, by whom (reading the
    // port now, or handed the turn), the readers waiting for it in their
    // turn, and whether a raw exchange (Exchange) looks for its answer.
    std::deque<IpodHolder> m_waiters;
    bool m_readTurn = false;
    IpodHolder m_reading = nullptr;
    std::deque<IpodHolder> m_readWaiters;
    bool m_raw = false;
};

} // namespace devices

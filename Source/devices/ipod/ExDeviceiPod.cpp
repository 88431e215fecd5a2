#include "Source/devices/ipod/ExDeviceiPod.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Handle.h"
#include "platform/os/Sync.h"

#include <algorithm>
#include <new>
#include <thread>

namespace devices {

namespace {

// The process's one link while anyone holds it, and the lock of its making:
// the bridges' workers and the user-interface thread each may ask for it.
IxLock& IpodLinkLock()
{
    static IxLock* lock = new IxLock;
    return *lock;
}

std::weak_ptr<XxExDeviceiPod>& IpodLinkShared()
{
    static auto* link = new std::weak_ptr<XxExDeviceiPod>;
    return *link;
}

// Read time-outs: 1 ms between bytes, 1 ms per byte, nothing more.
constexpr int kReadInterval = 1;
constexpr int kReadPerByte = 1;

constexpr DWORD kModeEntryWaitMs = 500;
constexpr DWORD kModeAnswerWaitMs = 50;

// The General lingo's request to enter the Extended Interface mode.
const std::vector<BYTE> kEnterMode{0xFF, 0x55, 0x02, 0x00, 0x05, 0xF9};
// Its acknowledgements: pending for 3000 ms, then done.
const std::vector<BYTE> kModeEntered{0xFF, 0x55, 0x08, 0x00, 0x02, 0x06, 0x05, 0x00, 0x00, 0x0B,
                                     0xB8, 0x28, 0xFF, 0x55, 0x04, 0x00, 0x02, 0x00, 0x05, 0xF5};
const std::vector<BYTE> kStop{0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x02, 0xCD};
const std::vector<BYTE> kPause{0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x01, 0xCE};
// The acknowledgement of play control, status 0.
const std::vector<BYTE> kPlayControlDone{0xFF, 0x55, 0x06, 0x04, 0x00, 0x01, 0x00, 0x00, 0x29, 0xCC};

} // namespace

std::shared_ptr<XxExDeviceiPod> XxExDeviceiPod::GetInstance()
{
    IxLockGuard hold(IpodLinkLock());
    std::shared_ptr<XxExDeviceiPod> link = IpodLinkShared().lock();
    if (!link) {
        link.reset(new (std::nothrow) XxExDeviceiPod);
        IpodLinkShared() = link;
    }
    return link;
}

std::shared_ptr<IxSerialComm> XxExDeviceiPod::Port() const
{
    IxLockGuard hold(m_portLock);
    return m_port;
}

BOOL XxExDeviceiPod::Open(LPCWSTR port, DWORD flags)
{
    if (IsOpen())
        return 1;
    auto opened = std::shared_ptr<IxSerialComm>(new (std::nothrow) IxSerialComm);
    if (!opened || !opened->Open(port, flags) || !opened->SetTimeouts(kReadInterval, kReadPerByte))
        return 0;
    {
        IxLockGuard hold(m_portLock);
        m_port = std::move(opened);
    }
    NKDbgPrintfW(u"[XxExDeviceiPod] serial initialize success open comport %s \n", port);
    return 1;
}

void XxExDeviceiPod::Close()
{
    std::shared_ptr<IxSerialComm> closing;
    IxLockGuard hold(m_portLock);
    closing.swap(m_port);
}

BOOL XxExDeviceiPod::IsOpen() const
{
    const std::shared_ptr<IxSerialComm> port = Port();
    return port && port->IsOpen();
}

BOOL XxExDeviceiPod::SetTimeouts(int a, int b)
{
    const std::shared_ptr<IxSerialComm> port = Port();
    return port && port->IsOpen() && port->SetTimeouts(a, b);
}

BOOL XxExDeviceiPod::AbortReceive(IpodHolder who)
{
    const std::shared_ptr<IxSerialComm> port = Port();
    // Under the buffer lock the reader cannot leave its read meanwhile, so
    // the cut reaches no read of another reader.
    IxLockGuard hold(m_bufferLock);
    if (Reader* reader = Find(who)) {
        reader->cut = true;           // its wait for its turn to read ends
        SetEvent(reader->wake.get()); // and its wait while the other reads
    }
    return who && m_readTurn && m_reading == who && port && port->AbortRead();
}

void XxExDeviceiPod::StopReceive(IpodHolder who)
{
    const std::shared_ptr<IxSerialComm> port = Port();
    {
        IxLockGuard hold(m_bufferLock);
        Reader* reader = Find(who);
        if (!reader)
            return;
        reader->stopped = true;
        SetEvent(reader->wake.get());
    }
    // The port's abort ends only a read that already waits: a read that
    // began before the stop but does not wait yet is cut again until it has
    // ended. A read that begins after the stop sees it and reads nothing.
    for (;;) {
        {
            IxLockGuard hold(m_bufferLock);
            if (!m_readTurn || m_reading != who || !port || !port->AbortRead())
                return;
        }
        std::this_thread::yield();
    }
}

void XxExDeviceiPod::ResumeReceive(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    if (Reader* reader = Find(who))
        reader->stopped = false;
}

void XxExDeviceiPod::ClearReceive()
{
    IxLockGuard hold(m_bufferLock);
    m_received.clear();
}

IpodParse XxExDeviceiPod::ParseFrame(std::size_t* remaining, IpodReplyRecord* record)
{
    IxLockGuard hold(m_bufferLock);
    return IpodParseFrame(&m_received, remaining, record);
}

BOOL XxExDeviceiPod::Write(std::size_t count)
{
    IxLockGuard hold(m_bufferLock);
    const std::shared_ptr<IxSerialComm> port = Port();
    if (!port || !port->IsOpen())
        return 0;
    count = std::min(count, m_transmit.size());
    std::size_t sent = 0;
    while (sent < count) {
        const DWORD written = port->Write(m_transmit.data() + sent, static_cast<DWORD>(count - sent));
        if (written == IxSerialComm::kFailed || written == 0)
            return 0;
        sent += written;
    }
    return 1;
}

BOOL XxExDeviceiPod::Receive(IpodHolder who)
{
    return ReadPort(who, true);
}

BOOL XxExDeviceiPod::ReadPort(IpodHolder who, bool untilHanded)
{
    const std::shared_ptr<IxSerialComm> port = Port();
    if (!port || !port->IsOpen())
        return 0;
    {
        IxLockGuard hold(m_bufferLock);
        if (Reader* reader = Find(who))
            reader->cut = false;
    }
    BYTE piece[kReadPiece];
    for (;;) {
        std::shared_ptr<void> wake;
        bool turn = false;
        {
            IxLockGuard hold(m_bufferLock);
            Reader* reader = Find(who);
            if (reader && reader->stopped)
                break;
            if (untilHanded && reader) {
                HandOut();
                if (!reader->inbox.empty())
                    break;
                // The holder of the exchange reads for every reader: what
                // comes for this one is handed to it.
                if (m_exchange && m_exchange != who) {
                    LeaveReadTurn(who); // the holder reads: a turn handed to who goes on
                    wake = reader->wake;
                }
            }
            if (!wake) {
                turn = TakeReadTurn(who);
                if (!turn && reader)
                    wake = reader->wake;
            }
        }
        if (!turn) {
            // Waiting for the exchange's holder to hand something over, or
            // for the other reader to hand the turn to read over: each wakes
            // this reader, and so do its stop and its cut.
            if (wake)
                WaitForSingleObject(wake.get(), kReadPiece);
            else
                Sleep(1); // a reader that never joined: the link's one user
            IxLockGuard hold(m_bufferLock);
            HandOut();
            const Reader* reader = Find(who);
            if (untilHanded && m_exchange && m_exchange != who)
                break;
            if (reader && reader->cut)
                break;
            continue;
        }
        const DWORD read = port->Read(piece, kReadPiece);
        IxLockGuard hold(m_bufferLock);
        PassReadTurn(who);
        if (read == IxSerialComm::kFailed || read == 0)
            break;
        m_received.insert(m_received.end(), piece, piece + read);
        // What lies further back than one frame can hold is no frame's.
        if (m_received.size() > kReceiveLimit)
            m_received.erase(m_received.begin(),
                             m_received.begin() + static_cast<std::ptrdiff_t>(m_received.size() - kReceiveLimit));
    }
    IxLockGuard hold(m_bufferLock);
    LeaveReadTurn(who);
    const Reader* reader = Find(who);
    return !m_received.empty() || (reader && !reader->inbox.empty()) ? 1 : 0;
}

bool XxExDeviceiPod::TakeReadTurn(IpodHolder who)
{
    if (m_readTurn && m_reading == who)
        return true; // handed over by the reader before
    if (!m_readTurn && (m_readWaiters.empty() || m_readWaiters.front() == who)) {
        std::erase(m_readWaiters, who);
        m_readTurn = true;
        m_reading = who;
        return true;
    }
    if (std::find(m_readWaiters.begin(), m_readWaiters.end(), who) == m_readWaiters.end())
        m_readWaiters.push_back(who);
    return false;
}

void XxExDeviceiPod::PassReadTurn(IpodHolder who)
{
    if (!m_readTurn || m_reading != who)
        return;
    m_readTurn = false;
    m_reading = nullptr;
    // To the reader that waited longest, so that a reader that reads on
    // and on does not keep the other from the port. A reader that never
    // joined has no event: it takes the turn at its next look.
    while (!m_readWaiters.empty()) {
        const IpodHolder next = m_readWaiters.front();
        m_readWaiters.pop_front();
        Reader* reader = Find(next);
        if (reader || !next) {
            m_readTurn = true;
            m_reading = next;
            if (reader)
                SetEvent(reader->wake.get());
            return;
        }
    }
}

void XxExDeviceiPod::LeaveReadTurn(IpodHolder who)
{
    std::erase(m_readWaiters, who);
    PassReadTurn(who);
}

BOOL XxExDeviceiPod::SendCommand(BYTE command, int a, int b, int c)
{
    IxLockGuard hold(m_bufferLock);
    if (!IpodBuildCommand(command, a, b, c, &m_transmit))
        return 0;
    if (!Write(m_transmit.size()))
        return 0;
    // What the exchange's holder asked of the iPod: a move of its database
    // selection, or a play of its own (a stop plays no one's).
    const auto sent = static_cast<IpodCommand>(command);
    if (m_exchange
        && (sent == IpodCommand::ResetDbSelection || sent == IpodCommand::SelectDbRecord
            || sent == IpodCommand::SelectSortDbRecord || sent == IpodCommand::ResetDbSelectionHierarchy))
        m_selector = m_exchange;
    if (m_exchange
        && (sent == IpodCommand::PlayCurrentSelection
            || (sent == IpodCommand::PlayControl && a != static_cast<int>(IpodPlayControl::Stop))))
        m_player = m_exchange;
    return 1;
}

BOOL XxExDeviceiPod::Send(IpodCommand command, int a, int b, int c)
{
    if (command == IpodCommand::None)
        return 1;
    const int length = IpodCommandLength(static_cast<BYTE>(command));
    if (length < 0 || length == 255)
        return 0;
    return SendCommand(static_cast<BYTE>(command), a, b, c);
}

BOOL XxExDeviceiPod::Exchange(IpodHolder who, const std::vector<BYTE>& frame, const std::vector<BYTE>& answer,
                              DWORD answerWaitMs)
{
    {
        IxLockGuard hold(m_bufferLock);
        HandOut();
        m_raw = true;
        m_transmit = frame;
        if (!Write(m_transmit.size())) {
            m_raw = false;
            return 0;
        }
    }
    if (answerWaitMs)
        Sleep(answerWaitMs);
    ReadPort(who, false);
    IxLockGuard hold(m_bufferLock);
    m_raw = false;
    const auto found = std::search(m_received.begin(), m_received.end(), answer.begin(), answer.end());
    if (found == m_received.end())
        return 0;
    m_received.erase(found, found + static_cast<std::ptrdiff_t>(answer.size()));
    return 1;
}

BOOL XxExDeviceiPod::EnterExtendedMode(IpodHolder who)
{
    Sleep(kModeEntryWaitMs);
    return Exchange(who, kEnterMode, kModeEntered, kModeAnswerWaitMs);
}

BOOL XxExDeviceiPod::OperationStop(IpodHolder who)
{
    NKDbgPrintfW(u"[XxExDeviceiPod] OperationStop() \r\n");
    return Exchange(who, kStop, kPlayControlDone);
}

BOOL XxExDeviceiPod::OperationPause(IpodHolder who)
{
    NKDbgPrintfW(u"[XxExDeviceiPod] OperationPause() \r\n");
    return Exchange(who, kPause, kPlayControlDone);
}

XxExDeviceiPod::Reader* XxExDeviceiPod::Find(IpodHolder who)
{
    for (Reader& reader : m_readers)
        if (reader.who == who)
            return &reader;
    return nullptr;
}

const XxExDeviceiPod::Reader* XxExDeviceiPod::Find(IpodHolder who) const
{
    for (const Reader& reader : m_readers)
        if (reader.who == who)
            return &reader;
    return nullptr;
}

void XxExDeviceiPod::Join(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    if (Find(who))
        return;
    Reader reader{who, {}, false, false, nullptr};
    reader.wake = std::shared_ptr<void>(CreateEventW(nullptr, FALSE, FALSE, nullptr), [](HANDLE event) {
        if (event)
            CloseHandle(event);
    });
    m_readers.push_back(std::move(reader));
}

void XxExDeviceiPod::Leave(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    StopWaiting(who);
    EndExchange(who);
    std::erase_if(m_readers, [who](const Reader& reader) { return reader.who == who; });
    if (m_lastExchange == who)
        m_lastExchange = nullptr;
    // The play of a reader that leaves goes on (its stop may not have been
    // sent): it is none of the other readers' own, until one plays.
    if (m_player == who)
        m_player = m_readers.empty() ? nullptr : this;
    if (m_selector == who)
        m_selector = nullptr;
}

void XxExDeviceiPod::StopWaiting(IpodHolder who)
{
    std::erase(m_waiters, who);
}

bool XxExDeviceiPod::TakeExchange(IpodHolder who, bool* moved)
{
    if (m_exchange != who && (m_exchange || (!m_waiters.empty() && m_waiters.front() != who)))
        return false;
    StopWaiting(who);
    m_exchange = m_lastExchange = who;
    if (moved)
        *moved = m_selector && m_selector != who;
    // An idle poll of another reader gives way to the exchange's reads (it
    // reads no more while the exchange is held).
    if (m_readTurn && m_reading != who)
        if (const std::shared_ptr<IxSerialComm> port = Port())
            port->AbortRead();
    return true;
}

bool XxExDeviceiPod::BeginExchange(IpodHolder who, DWORD waitMs, bool* moved)
{
    if (!AwaitExchange(who, waitMs, moved))
        return false;
    CutOtherRead(who);
    return true;
}

void XxExDeviceiPod::CutOtherRead(IpodHolder who)
{
    // TakeExchange's abort ends only a read that already waits: another
    // reader's read that began before the exchange was taken but did not
    // wait yet is cut again until it has ended, so that the exchange's
    // answer does not wait out that read's time-out. No other reader
    // begins a read of the port while the exchange is held.
    const std::shared_ptr<IxSerialComm> port = Port();
    for (;;) {
        {
            IxLockGuard hold(m_bufferLock);
            if (!port || m_exchange != who || !m_readTurn || m_reading == who || !port->AbortRead())
                return;
        }
        std::this_thread::yield();
    }
}

bool XxExDeviceiPod::AwaitExchange(IpodHolder who, DWORD waitMs, bool* moved)
{
    std::shared_ptr<void> wake;
    {
        IxLockGuard hold(m_bufferLock);
        const Reader* reader = Find(who);
        if (reader && reader->stopped)
            return false;
        if (TakeExchange(who, moved))
            return true;
        if (!waitMs || !reader)
            return false;
        if (std::find(m_waiters.begin(), m_waiters.end(), who) == m_waiters.end())
            m_waiters.push_back(who);
        wake = reader->wake;
    }
    const DWORD begun = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - begun;
        const bool late = spent >= waitMs || WaitForSingleObject(wake.get(), waitMs - spent) != WAIT_OBJECT_0;
        IxLockGuard hold(m_bufferLock);
        const Reader* reader = Find(who);
        if (!reader || reader->stopped) {
            // A stopped reader hands on what it was handed meanwhile.
            StopWaiting(who);
            EndExchange(who);
            return false;
        }
        if (TakeExchange(who, moved))
            return true;
        if (late) {
            StopWaiting(who);
            return false;
        }
    }
}

void XxExDeviceiPod::EndExchange(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    if (m_exchange != who)
        return;
    m_exchange = nullptr;
    // The reader that waited longest has it now, before who may take it
    // again.
    while (!m_waiters.empty()) {
        const IpodHolder next = m_waiters.front();
        m_waiters.pop_front();
        if (Reader* reader = Find(next)) {
            m_exchange = next;
            SetEvent(reader->wake.get());
            return;
        }
    }
}

bool XxExDeviceiPod::Wanted(IpodHolder who) const
{
    IxLockGuard hold(m_bufferLock);
    return std::any_of(m_waiters.begin(), m_waiters.end(), [who](IpodHolder waiter) { return waiter != who; });
}

IpodHolder XxExDeviceiPod::Player() const
{
    IxLockGuard hold(m_bufferLock);
    return m_player;
}

void XxExDeviceiPod::Deliver(Reader& reader, IpodParse parsed, const IpodReplyRecord& record)
{
    if (reader.inbox.size() >= kInboxLimit)
        reader.inbox.pop_front();
    reader.inbox.push_back(Taken{parsed, record});
    if (reader.who != m_exchange)
        SetEvent(reader.wake.get());
}

void XxExDeviceiPod::HandOut()
{
    if (m_raw)
        return; // the raw exchange's answer is no one's
    for (;;) {
        std::size_t remaining = 0;
        IpodReplyRecord record;
        const IpodParse parsed = IpodParseFrame(&m_received, &remaining, &record);
        if (parsed == IpodParse::Incomplete)
            return;
        if (record.command == 0)
            continue; // a bad checksum: no one's
        const bool notice
            = parsed == IpodParse::Frame && record.command == IpodCode(IpodReply::PlayStatusChangeNotification);
        if (notice && !Find(m_player)) {
            for (Reader& reader : m_readers)
                Deliver(reader, parsed, record);
        } else if (Reader* reader = Find(notice ? m_player : m_exchange ? m_exchange : m_lastExchange)) {
            Deliver(*reader, parsed, record);
        } else if (m_readers.size() == 1) {
            Deliver(m_readers.front(), parsed, record); // the one reader's, whoever asked
        }
    }
}

IpodParse XxExDeviceiPod::Take(IpodHolder who, IpodReplyRecord* record)
{
    IxLockGuard hold(m_bufferLock);
    HandOut();
    Reader* reader = Find(who);
    if (!reader || reader->inbox.empty())
        return IpodParse::Incomplete;
    Taken taken = std::move(reader->inbox.front());
    reader->inbox.pop_front();
    *record = std::move(taken.record);
    return taken.parsed;
}

void XxExDeviceiPod::ClearReceive(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    HandOut();
    if (Reader* reader = Find(who))
        reader->inbox.clear();
}

} // namespace devices

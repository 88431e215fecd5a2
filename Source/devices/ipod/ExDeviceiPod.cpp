#include "Source/devices/ipod/ExDeviceiPod.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Handle.h"
#include "platform/os/Sync.h"

#include <algorithm>
#include <new>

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
    Close();
    auto opened = std::shared_ptr<IxSerialComm>(new (std::nothrow) IxSerialComm);
    if (!opened || !opened->Open(port, flags) || !opened->SetTimeouts(kReadInterval, kReadPerByte))
        return 0;
    {
        IxLockGuard hold(m_portLock);
        // A stop asked while the port was made holds for it too.
        if (m_readingStopped)
            opened->StopReading();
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

BOOL XxExDeviceiPod::AbortReceive()
{
    const std::shared_ptr<IxSerialComm> port = Port();
    return port && port->IsOpen() && port->AbortRead();
}

BOOL XxExDeviceiPod::StopReceive()
{
    {
        // A worker waiting for the exchange ends its wait too.
        IxLockGuard hold(m_bufferLock);
        if (m_exchangeFree)
            SetEvent(m_exchangeFree);
    }
    IxLockGuard hold(m_portLock);
    m_readingStopped = true;
    return m_port && m_port->IsOpen() && m_port->StopReading();
}

void XxExDeviceiPod::ResumeReceive()
{
    IxLockGuard hold(m_portLock);
    m_readingStopped = false;
    if (m_port)
        m_port->ResumeReading();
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

BOOL XxExDeviceiPod::Receive()
{
    const std::shared_ptr<IxSerialComm> port = Port();
    if (!port || !port->IsOpen())
        return 0;
    BYTE piece[kReadPiece];
    for (;;) {
        const DWORD read = port->Read(piece, kReadPiece);
        if (read == IxSerialComm::kFailed || read == 0)
            break;
        IxLockGuard hold(m_bufferLock);
        m_received.insert(m_received.end(), piece, piece + read);
        // What lies further back than one frame can hold is no frame's.
        if (m_received.size() > kReceiveLimit)
            m_received.erase(m_received.begin(),
                             m_received.begin() + static_cast<std::ptrdiff_t>(m_received.size() - kReceiveLimit));
    }
    IxLockGuard hold(m_bufferLock);
    return m_received.empty() ? 0 : 1;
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

BOOL XxExDeviceiPod::Exchange(const std::vector<BYTE>& frame, const std::vector<BYTE>& answer, DWORD answerWaitMs)
{
    {
        IxLockGuard hold(m_bufferLock);
        m_transmit = frame;
        if (!Write(m_transmit.size()))
            return 0;
    }
    if (answerWaitMs)
        Sleep(answerWaitMs);
    IxLockGuard hold(m_bufferLock);
    ClearReceive();
    Receive();
    if (m_received.size() < answer.size() || !std::equal(answer.begin(), answer.end(), m_received.begin()))
        return 0;
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(answer.size()));
    return 1;
}

BOOL XxExDeviceiPod::EnterExtendedMode()
{
    Sleep(kModeEntryWaitMs);
    return Exchange(kEnterMode, kModeEntered, kModeAnswerWaitMs);
}

BOOL XxExDeviceiPod::OperationStop()
{
    NKDbgPrintfW(u"[XxExDeviceiPod] OperationStop() \r\n");
    return Exchange(kStop, kPlayControlDone);
}

BOOL XxExDeviceiPod::OperationPause()
{
    NKDbgPrintfW(u"[XxExDeviceiPod] OperationPause() \r\n");
    return Exchange(kPause, kPlayControlDone);
}

XxExDeviceiPod::~XxExDeviceiPod()
{
    if (m_exchangeFree)
        CloseHandle(m_exchangeFree);
}

XxExDeviceiPod::Reader* XxExDeviceiPod::Find(IpodHolder who)
{
    for (Reader& reader : m_readers)
        if (reader.who == who)
            return &reader;
    return nullptr;
}

void XxExDeviceiPod::Join(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    if (!m_exchangeFree)
        m_exchangeFree = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!Find(who))
        m_readers.push_back(Reader{who, {}});
}

void XxExDeviceiPod::Leave(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    EndExchange(who);
    std::erase_if(m_readers, [who](const Reader& reader) { return reader.who == who; });
    if (m_lastExchange == who)
        m_lastExchange = nullptr;
    if (m_player == who)
        m_player = nullptr;
    if (m_selector == who)
        m_selector = nullptr;
}

bool XxExDeviceiPod::BeginExchange(IpodHolder who, DWORD waitMs, bool* moved)
{
    for (;;) {
        HANDLE free = nullptr;
        {
            IxLockGuard hold(m_bufferLock);
            if (!m_exchange || m_exchange == who) {
                m_exchange = m_lastExchange = who;
                if (m_exchangeFree)
                    ResetEvent(m_exchangeFree);
                if (moved)
                    *moved = m_selector && m_selector != who;
                return true;
            }
            free = m_exchangeFree;
        }
        {
            IxLockGuard hold(m_portLock);
            if (m_readingStopped)
                return false;
        }
        if (!waitMs || !free || WaitForSingleObject(free, waitMs) != WAIT_OBJECT_0)
            return false;
        waitMs = 0; // the exchange went free: one more look, no second wait
    }
}

void XxExDeviceiPod::EndExchange(IpodHolder who)
{
    IxLockGuard hold(m_bufferLock);
    if (m_exchange != who)
        return;
    m_exchange = nullptr;
    if (m_exchangeFree)
        SetEvent(m_exchangeFree);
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
}

void XxExDeviceiPod::HandOut()
{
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

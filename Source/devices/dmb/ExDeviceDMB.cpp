/*
 * Owns the one module link that the bridges share. The link is a counted object, made on the first
 * acquire and deleted on the last release, over a serial port that stays open for the program.
 * Each exchange sends one frame, then WaitReply reads and parses until the expected command's
 * frame is taken, leaving its payload in m_reply for the caller. Tuning, band selection, status,
 * text, the channel list and the scan's begin, steps and end are all built on that pair. An atomic
 * pointer records which bridge holds the line for a scan.
 */
#include "Source/devices/dmb/ExDeviceDMB.h"

#include "Source/devices/ModuleVersions.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <memory>
#include <new>
#include <utility>

namespace devices {

namespace {

// g_link exists while g_users is above 0; AcquireDmbLink and ReleaseDmbLink change the two
// together.
XxExDeviceDMB* g_link = nullptr;
int g_users = 0;

constexpr const WCHAR* kPortName = u"COM1:";
constexpr const WCHAR* kDriverName = u"DMB1:";
// A read returns what has come, or waits up to 3 s for the first byte.
constexpr int kReadAtOnce = -1;
constexpr int kFirstByteWaitMs = 3000;
// The pause before reading again when a frame has begun but is not yet whole.
constexpr DWORD kFrameWaitMs = 20;
constexpr std::size_t kVersionChars = 8;
// The first byte of the Scan reply when the module has started scanning.
constexpr BYTE kScanStarted = 1;

// The serial port stays open for the program once opened.
std::unique_ptr<IxSerialComm> g_port;

IxSerialComm* ProgramPort()
{
    // A missing or closed port is opened anew. If opening, setting 115200 baud or setting the
    // timeouts fails, the port is dropped and null is returned, so the next call starts again from
    // scratch.
    if (!g_port || !g_port->IsOpen()) {
        g_port.reset(new (std::nothrow) IxSerialComm);
        if (!g_port || !g_port->Open(kPortName, IXCOMM_115200) || !g_port->SetTimeouts(kReadAtOnce, kFirstByteWaitMs)) {
            g_port.reset();
            return nullptr;
        }
    }
    return g_port.get();
}

BYTE BandByte(bool dmb)
{
    // 0 for DMB and 1 for DAB: the first byte of a SelectBand payload and of the reply that
    // confirms it.
    return dmb ? 0 : 1;
}

} // namespace

XxExDeviceDMB* AcquireDmbLink()
{
    // The first user makes the link, and its constructor opens it; later users share the same
    // object. A failed allocation returns null and counts no user.
    if (g_users == 0) {
        g_link = new (std::nothrow) XxExDeviceDMB;
        if (!g_link)
            return nullptr;
    }
    ++g_users;
    return g_link;
}

void ReleaseDmbLink()
{
    // A release with no users is ignored. Only the last one closes and deletes the link and
    // empties the stores in memory; their files stay.
    if (g_users == 0 || --g_users > 0)
        return;
    g_link->CloseLink();
    delete g_link;
    g_link = nullptr;
    ClearChannelStores();
}

void CloseDmbProgramPort()
{
    // The port is dropped only when no link uses it.
    if (g_users == 0)
        g_port.reset();
}

bool XxExDeviceDMB::HoldForScan(const void* bridge)
{
    // The swap succeeds only when no bridge holds the line, so a second bridge that asks to scan
    // gets false.
    const void* none = nullptr;
    return m_scanner.compare_exchange_strong(none, bridge);
}

void XxExDeviceDMB::EndScanHold(const void* bridge)
{
    // Only the holder's own call clears the hold; a call from another bridge leaves it.
    m_scanner.compare_exchange_strong(bridge, nullptr);
}

bool XxExDeviceDMB::HeldByOther(const void* bridge) const
{
    const void* scanner = m_scanner.load();
    // Holding the line yourself, or nobody holding it, both count as free.
    return scanner && scanner != bridge;
}

XxExDeviceDMB::XxExDeviceDMB()
{
    // Tries Open up to kRetryLimit times, closing the driver between attempts; the link object is
    // made even when every attempt fails.
    for (int attempt = 0; attempt < kRetryLimit; ++attempt) {
        if (Open())
            return;
        m_driver.CloseHandleSafe();
    }
}

BOOL XxExDeviceDMB::Open()
{
    if (!m_port) {
        m_port = ProgramPort();
        if (!m_port)
            return 0;
    }
    if (!m_driver.IsOpen())
        m_driver.Open(kDriverName);
    // The version exchange is what shows the module answers; a payload under 8 bytes counts as
    // failure.
    if (!Send(DmbCommand::Version) || !WaitReply(DmbCommand::Version) || m_reply.size() < kVersionChars)
        return 0;
    const BYTE* v = m_reply.data();
    const std::u16string text = platform::Format(u"%c%c.%c%c.%c%c.%c%c", WCHAR(v[0]), WCHAR(v[1]), WCHAR(v[2]),
                                                 WCHAR(v[3]), WCHAR(v[4]), WCHAR(v[5]), WCHAR(v[6]), WCHAR(v[7]));
    SetModuleVersionText(ModuleText::Dmb, text.c_str());
    return 1;
}

void XxExDeviceDMB::CloseLink()
{
    // Only forgets the port pointer; the serial port itself stays open in g_port.
    m_port = nullptr;
    m_driver.CloseHandleSafe();
}

void XxExDeviceDMB::AbortRead()
{
    // Reads the pointer once into a local, and cuts short a read that another thread is waiting
    // in.
    if (IxSerialComm* port = m_port)
        port->AbortRead();
}

void XxExDeviceDMB::SetStartParameters(int first, int second, int mode)
{
    // A zero first value leaves the earlier parameters as they were.
    if (first) {
        m_start[0] = first;
        m_start[1] = second;
        m_start[2] = mode;
    }
}

BOOL XxExDeviceDMB::Send(DmbCommand command, const std::vector<BYTE>& payload)
{
    if (!m_port)
        return 0;
    const std::vector<BYTE> frame = DmbBuildFrame(command, payload);
    std::size_t sent = 0;
    // A write may take only part of the frame, so the loop resends the rest; a failed or zero
    // write gives 0.
    while (sent < frame.size()) {
        const DWORD written = m_port->Write(frame.data() + sent, static_cast<DWORD>(frame.size() - sent));
        if (written == IxSerialComm::kFailed || written == 0)
            return 0;
        sent += written;
    }
    return 1;
}

BOOL XxExDeviceDMB::Receive()
{
    if (!m_port)
        return 0;
    BYTE piece[kReadPiece];
    DWORD read = 0;
    // Reads at least once, and goes on while bytes keep coming and fewer than the 4 header bytes
    // are buffered. Because of the timeouts, the first read waits up to 3 s. The result is 1
    // whenever the buffer holds anything, even bytes from earlier.
    do {
        read = m_port->Read(piece, kReadPiece);
        if (read == IxSerialComm::kFailed)
            break;
        m_received.insert(m_received.end(), piece, piece + read);
    } while (read > 0 && m_received.size() < kDmbHeader);
    return m_received.empty() ? 0 : 1;
}

BOOL XxExDeviceDMB::WaitReply(DmbCommand command)
{
    // Cleared first, so an error frame that is taken leaves the reply empty.
    m_reply.clear();
    int attempts = 0;
    for (;;) {
        const std::size_t before = m_received.size();
        bool incomplete = false;
        if (DmbParsing(&m_received, command, &m_reply, &incomplete) == DmbParse::Taken)
            return 1;
        // A frame for another command went: the next may be the one.
        if (!incomplete && m_received.size() < before && m_received.size() >= kDmbHeader)
            continue;
        // Half a frame has come: waiting 20 ms lets the rest arrive before the next read.
        if (incomplete)
            Sleep(kFrameWaitMs);
        // Only rounds that go on to read are counted. After kRetryLimit + 1 rounds without the
        // frame, the buffer is dropped so that its stale bytes do not answer the next exchange.
        if (++attempts > kRetryLimit) {
            m_received.clear();
            return 0;
        }
        // Receive fails only when the buffer is still empty, which ends the wait with 0.
        if (!Receive())
            return 0;
    }
}

BOOL XxExDeviceDMB::TuneRecord(const DmbChannelRecord& record)
{
    // The payload is {0, frequency index, kind, sub channel}; the reply stays in m_reply for the
    // echo check.
    return Send(DmbCommand::SetChannel,
                {0, static_cast<BYTE>(record.frequencyIndex), static_cast<BYTE>(record.kind),
                 static_cast<BYTE>(record.subChannel)})
        && WaitReply(DmbCommand::SetChannel);
}

int XxExDeviceDMB::SetChannel(bool dmb, int index, int)
{
    // Index -1 only selects the band; the third argument is not used.
    if (index == -1)
        return Send(DmbCommand::SelectBand, {BandByte(dmb), 0, 0, 0}) && WaitReply(DmbCommand::SelectBand)
            ? DMBR_DONE
            : DMBR_FAILED;
    DmbChannelRecord record;
    // An index outside the store fails without sending anything.
    if (!CopyChannelRecord(dmb, index, &record))
        return DMBR_FAILED;
    // A reply that does not repeat the record counts as failure, even though the channel was sent.
    return TuneRecord(record) && DmbReplyEchoes(m_reply, record) ? DMBR_DONE : DMBR_FAILED;
}

void XxExDeviceDMB::SendChannelOnce(bool dmb, int index)
{
    DmbChannelRecord record;
    // Sends once and looks at neither the result nor the echo.
    if (CopyChannelRecord(dmb, index, &record))
        TuneRecord(record);
}

BOOL XxExDeviceDMB::SelectBand(bool dmb)
{
    // The band counts as selected only when the reply's first byte repeats the band byte.
    return Send(DmbCommand::SelectBand, {BandByte(dmb), 0, 0, 0}) && WaitReply(DmbCommand::SelectBand)
            && !m_reply.empty() && m_reply[0] == BandByte(dmb)
        ? 1
        : 0;
}

int XxExDeviceDMB::ReadStatus(int* signal, int* second)
{
    *signal = -1;
    *second = -1;
    // Both outputs stay -1 on failure; the second one is not set by this exchange.
    if (!Send(DmbCommand::Status, {0, 0, 0, 0}) || !WaitReply(DmbCommand::Status))
        return DMBR_FAILED;
    // An error frame's empty reply or a short one tells nothing.
    return DmbSignalOfReply(m_reply, signal) ? DMBR_DONE : DMBR_FAILED;
}

int XxExDeviceDMB::ReadText(IxString* text)
{
    if (!Send(DmbCommand::Text, {0, 0, 0, 0}) || !WaitReply(DmbCommand::Text))
        return DMBR_FAILED;
    *text = DmbTextOfReply(m_reply);
    return DMBR_DONE;
}

int XxExDeviceDMB::ScanBegin(int* first, int* last)
{
    *first = -1;
    *last = -1;
    // A failed send leaves -1 in both; after the send, 0 is put in both, so a failed reply leaves
    // 0.
    if (!Send(DmbCommand::Scan, {0, 0, 0, 0}))
        return DMBR_FAILED;
    *first = 0;
    *last = 0;
    if (!WaitReply(DmbCommand::Scan) || m_reply.size() < 4 || m_reply[0] != kScanStarted)
        return DMBR_FAILED;
    *last = m_reply[1];
    // The position is reset so that ScanEnd stops the scan unless a step reaches the last index.
    m_scanPosition = -1;
    return DMBR_DONE;
}

int XxExDeviceDMB::ScanStep()
{
    // The second byte of each progress frame is the frequency index being scanned.
    if (!WaitReply(DmbCommand::Scan) || m_reply.size() < 2)
        return DMBR_FAILED;
    m_scanPosition = m_reply[1];
    return DMBR_DONE;
}

int XxExDeviceDMB::ScanEnd()
{
    // When the module reached the last index by itself, its closing Scan frame and then an
    // unrequested channel list follow, and the list replaces the stores.
    if (m_scanPosition >= kLastFrequencyIndex)
        return WaitReply(DmbCommand::Scan) && GetChannelList(false) ? DMBR_DONE : DMBR_FAILED;
    // An early stop waits for the ScanStop reply and then the closing Scan frame; the stores stay
    // unchanged.
    return Send(DmbCommand::ScanStop) && WaitReply(DmbCommand::ScanStop) && WaitReply(DmbCommand::Scan) ? DMBR_DONE
                                                                                                        : DMBR_FAILED;
}

BOOL XxExDeviceDMB::GetChannelList(bool request)
{
    // With request false, the list is already on its way and only the wait is made.
    if (request && !Send(DmbCommand::ChannelList))
        return 0;
    if (!WaitReply(DmbCommand::ChannelList) || m_reply.empty()) {
        // No list (an error frame answers with none): what the stores and
        // their files hold stays.
        NKDbgPrintfW(u"[XxExDeviceDMB] GetChannelList(), fail response all channel list command \r\n");
        return 0;
    }
    // The new stores are made aside and replace the old ones at once.
    DmbChannelStore dmb;
    DmbChannelStore dab;
    for (DmbChannelRecord record : DmbEntriesOfReply(m_reply)) {
        // Kinds other than 0 and 1 are skipped. Each index is the record's position in its own
        // store: kinds 0, 1, 0 give DMB indexes 0 and 1 and DAB index 0.
        if (record.kind != static_cast<int>(DmbKind::Television) && record.kind != static_cast<int>(DmbKind::Radio))
            continue;
        DmbChannelStore& store = record.kind == static_cast<int>(DmbKind::Television) ? dmb : dab;
        record.index = static_cast<int>(store.size());
        NKDbgPrintfW(u"[XxExDeviceDMB] GetChannelList(), Index=[%d], FrequencyIndex=[%d], TM=[%d], Sub Channel=[%d], "
                     u"Channel Name=[%s] \r\n",
                     record.index, record.frequencyIndex, record.kind, record.subChannel, record.name.data());
        store.push_back(record);
    }
    // A reply with no whole entry empties both stores. The new stores are then written to their
    // files from copies.
    ReplaceChannelStores(std::move(dmb), std::move(dab));
    SaveChannelStores();
    return 1;
}

} // namespace devices

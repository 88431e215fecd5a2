/*
 * Simulates a Bluetooth module on a serial port: the unit wakes it over H4, steers it into its
 * loader with vendor commands, and then sends a firmware image as DFU requests carried in BCSP
 * packets. Received bytes go through Receive to the H4 parser, or, once the module is in the
 * loader stage, to the BCSP decoder. Answers leave through Emit, and every BCSP frame first passes
 * the fault plan, which may drop, garble or delay it. Timed work runs from the shared board
 * scheduler, which Reschedule rearms after each event: delayed frames, repeated link messages, and
 * retransmission of the single outstanding reliable response. Every entry point takes m_lock, and
 * the accessors report what was received, refused and written.
 */
#include "sim/phone/BluetoothModule.h"

#include "platform/base/Clock.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace sim {

namespace {

// These are the exact wake-up bytes that TakeH4 matches, and the pieces that Wake puts together
// into its answers.
constexpr BYTE kWakeUp[] = {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x7A};
constexpr BYTE kReady[] = {0xCD, 0x02, 0xD4, 0x00};
constexpr BYTE kTag[] = {0xCD, 0x01, 0xE0, 0x7A};
constexpr BYTE kStatusOk[] = {0x04, 0x0F, 0x04, 0x00};

// H4.
constexpr BYTE kH4Command = 0x01;
constexpr BYTE kH4Event = 0x04;
// Compared with the little-endian word in bytes 1 and 2 of an H4 command.
constexpr WORD kVendorOpcode = 0xFC00;
constexpr BYTE kVendorTag = 0xCC;

// BCSP.
constexpr BYTE kChannelAck = static_cast<BYTE>(bcsp::Channel::Acknowledgement);
constexpr BYTE kChannelLink = static_cast<BYTE>(bcsp::Channel::LinkEstablishment);
constexpr BYTE kChannelDfu = static_cast<BYTE>(bcsp::Channel::Dfu);
using bcsp::LinkMessage;

// DFU 1.1.
constexpr BYTE kDfuIdle = 2;
constexpr BYTE kDnloadSync = 3;
constexpr BYTE kDnBusy = 4;
constexpr BYTE kDnloadIdle = 5;
constexpr BYTE kManifestSync = 6;
constexpr BYTE kManifest = 7;
constexpr BYTE kDfuError = 10;
constexpr BYTE kErrWrite = 0x03;
constexpr BYTE kErrAddress = 0x08;
constexpr BYTE kErrStalledPacket = 0x0F;
constexpr BYTE kDfuDnload = 1;
constexpr BYTE kDfuGetStatus = 3;
constexpr BYTE kDfuClrStatus = 4;

WORD BluetoothModuleWord(const BYTE* p)
{
    // Little-endian: {0x00, 0xFC} gives 0xFC00.
    return static_cast<WORD>(p[0] | p[1] << 8);
}

} // namespace

CBluetoothModule::CBluetoothModule() = default;

CBluetoothModule::~CBluetoothModule()
{
    // Pending scheduler callbacks capture this, so they are cancelled before the object goes away.
    CBoardScheduler::Shared().Cancel(this);
}

std::shared_ptr<CBluetoothModule> CBluetoothModule::Install(LPCWSTR port)
{
    auto module = std::make_shared<CBluetoothModule>();
    return InstallSerialPeer(std::move(module), port);
}

void CBluetoothModule::Uninstall(LPCWSTR port)
{
    UninstallSerialPeer(port);
}

// ---- the line ----

void CBluetoothModule::OnOpen()
{
    std::lock_guard guard(m_lock);
    ++m_opens;
    m_open = true;
}

void CBluetoothModule::OnClose()
{
    {
        std::lock_guard guard(m_lock);
        m_open = false;
        // Queued delayed frames are dropped so that nothing reaches a closed line. Cancel runs
        // after the lock is released, and a callback that still runs takes the lock and returns at
        // once because m_open is false.
        m_delayed.clear();
    }
    CBoardScheduler::Shared().Cancel(this);
}

void CBluetoothModule::OnStateChange(const DCB& dcb)
{
    std::lock_guard guard(m_lock);
    // Counts only real parity changes, not every state change of the line.
    if (dcb.Parity != m_parity)
        ++m_parityChanges;
    m_baud = dcb.BaudRate;
    m_parity = dcb.Parity;
    // In the Shy link state the loader does not wait for the next timer tick: Sync goes out as
    // soon as the line reaches 115200 baud with even parity.
    if (!IsSilent() && m_stage == Stage::Loader && m_link == LinkState::Shy && LineIsRight()) {
        // The loader speaks as soon as the line suits it.
        SendLink(LinkMessage::Sync);
        m_linkRepeatAt = platform::NowMs() + kLinkRepeatMs;
    }
    Reschedule();
}

bool CBluetoothModule::LineIsRight() const
{
    // The loader listens at even parity and every other stage at no parity, all at 115200 baud.
    const BYTE parity = m_stage == Stage::Loader ? EVENPARITY : NOPARITY;
    return m_baud == CBR_115200 && m_parity == parity;
}

void CBluetoothModule::Reschedule()
{
    if (!m_open)
        return;
    // The next due time is the earliest of three: the first delayed frame, the link repeat (until
    // the link is Garrulous) and the retransmit timeout.
    std::uint64_t due = UINT64_MAX;
    if (!m_delayed.empty())
        due = m_delayed.front().due;
    if (!IsSilent() && m_stage == Stage::Loader && LineIsRight()) {
        if (m_link != LinkState::Garrulous)
            due = std::min(due, m_linkRepeatAt);
        if (m_unacknowledged)
            due = std::min(due, m_sentAt + kRetransmitMs);
    }
    if (due == UINT64_MAX)
        return;
    CBoardScheduler::Shared().At(this, due, [this] {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return;
        Tick();
        Reschedule();
    });
}

void CBluetoothModule::Tick()
{
    const std::uint64_t now = platform::NowMs();
    // Frames go out in the order they were queued, and the loop stops at the first one that is not
    // yet due.
    while (!m_delayed.empty() && m_delayed.front().due <= now) {
        Emit(m_delayed.front().bytes);
        m_delayed.pop_front();
    }
    // Delayed frames are still sent when the module is silent or the line is wrong; link repeats
    // and retransmits are not.
    if (IsSilent() || m_stage != Stage::Loader || !LineIsRight())
        return;
    if (m_link != LinkState::Garrulous && now >= m_linkRepeatAt) {
        // The Shy state keeps repeating Sync and the Curious state keeps repeating Conf, each
        // every kLinkRepeatMs until the peer answers.
        SendLink(m_link == LinkState::Shy ? LinkMessage::Sync : LinkMessage::Conf);
        m_linkRepeatAt = now + kLinkRepeatMs;
    }
    // Sends the same sequence number and payload again, with the acknowledgement updated to the
    // current m_rxExpected.
    if (m_unacknowledged && now - m_sentAt >= kRetransmitMs) {
        ++m_retransmissions;
        SendReliable();
    }
}

void CBluetoothModule::Emit(const std::vector<BYTE>& bytes)
{
    Transmit(bytes);
}

void CBluetoothModule::Receive(const BYTE* data, std::size_t size)
{
    std::lock_guard guard(m_lock);
    // With the wrong baud rate or parity, the whole chunk is dropped as if garbled.
    if (!LineIsRight())
        return; // bytes garbled by the wrong settings
    if (m_stage == Stage::Loader) {
        // The loop stops partway through a chunk as soon as a frame makes the module fall silent.
        for (std::size_t i = 0; i < size && !IsSilent(); ++i)
            TakeBcspByte(data[i]);
    } else if (m_stage != Stage::Finished) {
        m_h4.insert(m_h4.end(), data, data + size);
        TakeH4();
    }
    Reschedule();
}

// ---- wake-up and H4 ----

void CBluetoothModule::TakeH4()
{
    while (!m_h4.empty() && !IsSilent()) {
        // A possible wake-up: the first byte matches, and the second byte either matches or has
        // not arrived yet. The parser waits for all six bytes; if they differ later on, all six
        // are dropped and counted as refused.
        if (m_h4[0] == kWakeUp[0] && (m_h4.size() < 2 || m_h4[1] == kWakeUp[1])) {
            if (m_h4.size() < sizeof kWakeUp)
                return;
            if (std::equal(kWakeUp, kWakeUp + sizeof kWakeUp, m_h4.begin()))
                Wake();
            else
                ++m_refused;
            m_h4.erase(m_h4.begin(), m_h4.begin() + sizeof kWakeUp);
            continue;
        }
        // A stray byte that starts no command is dropped on its own, so the parser can find its
        // place again.
        if (m_h4[0] != kH4Command) {
            ++m_refused;
            m_h4.erase(m_h4.begin());
            continue;
        }
        // A command is a type byte, two opcode bytes, a length byte and then that many parameter
        // bytes; with a length of 9 it waits for 13 bytes.
        if (m_h4.size() < 4 || m_h4.size() < 4u + m_h4[3])
            return;
        const std::size_t length = m_h4[3];
        const std::vector<BYTE> command(m_h4.begin(), m_h4.begin() + 4 + static_cast<std::ptrdiff_t>(length));
        m_h4.erase(m_h4.begin(), m_h4.begin() + static_cast<std::ptrdiff_t>(command.size()));
        // An Asleep module refuses every command until it is woken.
        if (m_stage != Stage::Asleep && BluetoothModuleWord(&command[1]) == kVendorOpcode)
            HandleH4Command(command.data() + 4, length);
        else
            ++m_refused;
    }
}

void CBluetoothModule::Wake()
{
    std::vector<BYTE> answer;
    switch (m_wakeAnswer) {
    case WakeAnswer::Ready:
        answer.assign(kReady, kReady + 4);
        break;
    case WakeAnswer::TaggedReady:
        answer.assign(kTag, kTag + 4);
        answer.insert(answer.end(), kReady, kReady + 4);
        break;
    case WakeAnswer::TaggedStatus:
        answer.assign(kTag, kTag + 4);
        answer.insert(answer.end(), kStatusOk, kStatusOk + 4);
        break;
    case WakeAnswer::Split:
        answer.assign(kTag, kTag + 4);
        // Split answers in two parts: the tag goes out now and the status follows kSplitAnswerMs
        // later through the delayed queue.
        m_delayed.push_back({platform::NowMs() + kSplitAnswerMs, std::vector<BYTE>(kStatusOk, kStatusOk + 4)});
        break;
    }
    Emit(answer);
    // Only the first wake-up changes the stage; a later one is answered but leaves the stage as it
    // is.
    if (m_stage == Stage::Asleep)
        EnterStage(Stage::Awake);
}

void CBluetoothModule::EnterStage(Stage stage)
{
    m_stage = stage;
    // The fault plan is looked up by stage number, so a Silence rule armed by SilenceAt makes the
    // module go quiet on entering that stage.
    const std::optional<FaultRule> fault = Faults().Next(FaultWhen::Stage, static_cast<DWORD>(stage));
    if (fault && fault->what == FaultWhat::Silence)
        FallSilent();
}

void CBluetoothModule::SendH4(std::vector<BYTE> bytes)
{
    Emit(bytes);
}

void CBluetoothModule::HandleH4Command(const BYTE* params, std::size_t size)
{
    // A command status: 0 when taken, 1 when refused.
    const auto status = [this](BYTE result) { SendH4({kH4Event, 0x0F, 4, result, 1, 0x00, 0xFC}); };
    // The parameters must be exactly 9 bytes: the vendor tag followed by an 8-byte setup record.
    if (size != 9 || params[0] != kVendorTag) {
        status(1);
        return;
    }
    std::array<BYTE, 8> setup;
    std::copy_n(params + 1, 8, setup.begin());
    m_h4Requests.Add(setup);
    const BYTE type = setup[0];
    const BYTE request = setup[1];
    // The identity is the setup echoed back plus 12 bytes request*16+i; request 8 gives 0x80 to
    // 0x8B. The length byte 21 counts the tag, the 8 setup bytes and the 12 identity bytes.
    if (type == 0xC1 && (request == 8 || request == 9)) {
        // The module's identity: 12 bytes after the request it answers.
        std::vector<BYTE> event = {kH4Event, 0xFF, 1 + 8 + 12, kVendorTag};
        event.insert(event.end(), setup.begin(), setup.end());
        for (BYTE i = 0; i < 12; ++i)
            event.push_back(static_cast<BYTE>(request * 16 + i));
        SendH4(event);
    } else if (type == 0x21 && request == 0 && m_stage == Stage::Awake) {
        status(0);
        EnterStage(Stage::Detached);
    } else if (type == 0x41 && request == 7 && m_stage == Stage::Detached) {
        status(0);
        // The loader starts and waits for the line at even parity.
        EnterStage(Stage::Loader);
        // Leftover H4 bytes are dropped. The link repeat is due at once, so the first tick after
        // the line is switched to even parity sends Sync.
        m_h4.clear();
        m_link = LinkState::Shy;
        m_linkRepeatAt = platform::NowMs();
    } else {
        status(1);
    }
}

// ---- BCSP ----

void CBluetoothModule::TakeBcspByte(BYTE byte)
{
    switch (m_decoder.Push(byte)) {
    case bcsp::CBcspDecoder::Result::Packet:
        HandleFrame();
        break;
    case bcsp::CBcspDecoder::Result::Bad:
        ++m_refused;
        break;
    case bcsp::CBcspDecoder::Result::None:
        break;
    }
}

void CBluetoothModule::HandleFrame()
{
    // A fault on a received packet: Garble counts the packet as refused and drops it, Delay lets
    // it through unchanged, and any other kind drops it without a count.
    if (const std::optional<FaultRule> fault = Faults().Next(FaultWhen::Frame, kPacketReceived)) {
        if (fault->what == FaultWhat::Garble)
            ++m_refused; // damaged on the way: its check fails
        if (fault->what != FaultWhat::Delay)
            return; // lost
    }
    const bcsp::Header& header = m_decoder.Packet();
    const BYTE sequence = header.sequence;
    const BYTE ack = header.acknowledgement;
    const bool reliable = header.reliable;
    const BYTE channel = header.channel;
    const BYTE* payload = m_decoder.Payload();
    const std::size_t length = m_decoder.PayloadSize();

    LinkMessage message{};
    if (channel == kChannelLink && !reliable && bcsp::ParseLinkMessage(payload, length, &message)) {
        HandleLink(message);
        return;
    }
    if (m_link != LinkState::Garrulous) {
        ++m_refused; // no data before the link is up
        return;
    }
    // The acknowledgement field carries the peer's next expected sequence number; outstanding
    // sequence 7 is acknowledged by 0.
    if (m_unacknowledged && ack == (m_outstandingSequence + 1) % 8)
        m_unacknowledged = false;
    // An unreliable packet, such as a bare acknowledgement, ends here once its acknowledgement is
    // taken.
    if (!reliable)
        return;
    // A repeated or out-of-order reliable packet is acknowledged again but not handled, so the
    // peer can stop retransmitting it.
    if (sequence != m_rxExpected) {
        ++m_duplicates;
        SendAck();
        return;
    }
    // Sequence numbers are three bits wide, so 7 wraps to 0.
    m_rxExpected = (m_rxExpected + 1) % 8;
    SendAck();
    // A DFU request needs at least its 8-byte setup record.
    if (channel == kChannelDfu && length >= 8)
        HandleDfu(payload, length);
}

void CBluetoothModule::HandleLink(LinkMessage message)
{
    // Link handshake: a SyncResponse moves Shy to Curious, and a ConfResponse moves Curious to
    // Garrulous. Sync is always answered, and Conf only once the module has left Shy.
    switch (message) {
    case LinkMessage::Sync:
        SendLink(LinkMessage::SyncResponse);
        break;
    case LinkMessage::SyncResponse:
        if (m_link == LinkState::Shy) {
            m_link = LinkState::Curious;
            SendLink(LinkMessage::Conf);
            m_linkRepeatAt = platform::NowMs() + kLinkRepeatMs;
        }
        break;
    case LinkMessage::Conf:
        if (m_link != LinkState::Shy)
            SendLink(LinkMessage::ConfResponse);
        break;
    case LinkMessage::ConfResponse:
        if (m_link == LinkState::Curious)
            m_link = LinkState::Garrulous;
        break;
    }
}

void CBluetoothModule::HandleDfu(const BYTE* payload, std::size_t size)
{
    const BYTE* setup = payload;
    const BYTE type = setup[0];
    const BYTE request = setup[1];
    // The setup record is type, request, a 2-byte value, a 2-byte index that is not read here, and
    // a 2-byte length, all little-endian; for a download, value is the block number.
    const WORD value = BluetoothModuleWord(setup + 2);
    const WORD length = BluetoothModuleWord(setup + 6);
    const BYTE* data = payload + 8;
    const std::size_t dataSize = size - 8;
    m_dfuRequests.Add(request);
    const auto fail = [this](BYTE status) {
        m_state = kDfuError;
        m_status = status;
    };
    std::vector<BYTE> answer;

    if (type == 0xC1 && request == 8) {
        for (BYTE i = 0; i < 12; ++i)
            answer.push_back(static_cast<BYTE>(0xB0 + i));
    } else if (type == 0xC1 && request == 9) {
        // The transfer size goes in the first two bytes, low byte first.
        answer = {static_cast<BYTE>(m_transferSize), static_cast<BYTE>(m_transferSize >> 8), 0, 0, 0, 0};
    } else if (type == 0xA1 && request == kDfuGetStatus) {
        // Each status poll moves the state forward one step. With m_busyPolls at 2, the first poll
        // goes from DnloadSync to DnBusy, the second leaves it busy with one left, and the third
        // reaches DnloadIdle.
        switch (m_state) {
        case kDnloadSync:
            m_state = m_busyLeft > 0 ? kDnBusy : kDnloadIdle;
            break;
        case kDnBusy:
            if (--m_busyLeft <= 0)
                m_state = kDnloadIdle;
            break;
        case kManifestSync:
            m_state = kManifest;
            break;
        case kManifest:
            m_state = m_image.empty() ? kDfuError : kDfuIdle;
            break;
        default:
            break;
        }
        // This module's status record puts the state first.
        answer = {m_state, m_status, 0, 0, 0, 0};
    } else if (type == 0x21 && request == kDfuDnload && length > 0) {
        // A block is taken only in DfuIdle or DnloadIdle, with the setup length equal to the data
        // that came with it and no larger than the transfer size. Its number must equal
        // m_nextBlock, which rises by one for each block taken.
        if ((m_state != kDfuIdle && m_state != kDnloadIdle) || length != dataSize || length > m_transferSize) {
            fail(kErrStalledPacket);
        } else if (value != m_nextBlock) {
            fail(kErrAddress);
        } else if (const std::optional<FaultRule> fault = Faults().Next(FaultWhen::Frame, value);
                   fault && fault->what == FaultWhat::Refuse) {
            fail(kErrWrite);
        } else {
            m_image.insert(m_image.end(), data, data + dataSize);
            ++m_nextBlock;
            m_state = kDnloadSync;
            m_busyLeft = m_busyPolls;
            if (fault && fault->what == FaultWhat::Silence)
                FallSilent();
        }
    } else if (type == 0x21 && request == kDfuDnload) {
        if (m_state == kDnloadIdle)
            m_state = kManifestSync;
        else
            fail(kErrStalledPacket);
    } else if ((type == 0x0F || type == 0x21) && request == kDfuClrStatus) {
        m_state = kDfuIdle;
        m_status = 0;
    } else if (type == 0x41 && request == 7 && m_state == kDfuIdle && m_nextBlock > 0) {
        // The unit ends the download: the module restarts on its new
        // firmware once this answer is out.
        m_finished = true;
    } else {
        fail(kErrStalledPacket);
    }
    // A module that has gone silent sends no answer, so the unit sees only a timeout.
    if (IsSilent())
        return;
    SendResponse(setup, answer);
}

void CBluetoothModule::SendLink(LinkMessage message)
{
    SendPacket(kChannelLink, false, 0, bcsp::LinkPayload(message).data(), bcsp::kLinkPayloadSize);
}

void CBluetoothModule::SendAck()
{
    SendPacket(kChannelAck, false, 0, nullptr, 0);
}

void CBluetoothModule::SendResponse(const BYTE* setup, const std::vector<BYTE>& data)
{
    // The answer echoes the setup record with its length field replaced by the size of the data; a
    // 6-byte status sets bytes 6 and 7 to 6 and 0. Only one response is outstanding at a time, and
    // a new one replaces an unacknowledged one.
    m_outstanding.assign(setup, setup + 8);
    m_outstanding[6] = static_cast<BYTE>(data.size());
    m_outstanding[7] = static_cast<BYTE>(data.size() >> 8);
    m_outstanding.insert(m_outstanding.end(), data.begin(), data.end());
    m_outstandingSequence = m_txSequence;
    m_txSequence = (m_txSequence + 1) % 8;
    m_unacknowledged = true;
    SendReliable();
}

void CBluetoothModule::SendReliable()
{
    m_sentAt = platform::NowMs();
    SendPacket(kChannelDfu, true, m_outstandingSequence, m_outstanding.data(), m_outstanding.size());
}

void CBluetoothModule::SendPacket(BYTE channel, bool reliable, BYTE sequence, const BYTE* payload, std::size_t size)
{
    bcsp::Header header;
    header.sequence = sequence;
    // Every packet carries the current acknowledgement of what has been received.
    header.acknowledgement = m_rxExpected;
    header.crc = true;
    header.reliable = reliable;
    header.channel = channel;
    SendFrame(bcsp::EncodePacket(header, payload, size), true);
}

void CBluetoothModule::SendFrame(std::vector<BYTE> frame, bool faults)
{
    if (const std::optional<FaultRule> fault = faults ? Faults().Next(FaultWhen::Frame, kPacketSent) : std::nullopt) {
        // Delay queues the frame to go out detail milliseconds later; Garble flips one bit and
        // still sends it; any other kind drops the frame.
        if (fault->what == FaultWhat::Delay) {
            m_delayed.push_back({platform::NowMs() + fault->detail, std::move(frame)});
            return;
        }
        if (fault->what != FaultWhat::Garble)
            return; // lost on the way
        // Flips bit 0x10 of the middle byte, index 5 in a 10-byte frame, so that the frame's check
        // fails at the peer.
        frame[frame.size() / 2] ^= 0x10;
    }
    Emit(frame);
}

// ---- set-up and records ----

void CBluetoothModule::SetWakeAnswer(WakeAnswer answer)
{
    std::lock_guard guard(m_lock);
    m_wakeAnswer = answer;
}

void CBluetoothModule::SetTransferSize(WORD size)
{
    std::lock_guard guard(m_lock);
    m_transferSize = size;
}

void CBluetoothModule::SilenceChanged()
{
    std::lock_guard guard(m_lock);
    Reschedule();
}

void CBluetoothModule::SilenceAt(Stage stage)
{
    // Arms silence for an entry into that stage; EnterStage checks it.
    Faults().Add({FaultWhen::Stage, static_cast<DWORD>(stage), 1, 1, FaultWhat::Silence, 0});
}

int CBluetoothModule::Opens() const
{
    std::lock_guard guard(m_lock);
    return m_opens;
}

void CBluetoothModule::SilenceAfterBlock(int block)
{
    // HandleDfu checks this rule against the block number of each download.
    Faults().Add({FaultWhen::Frame, static_cast<DWORD>(block), 1, 1, FaultWhat::Silence, 0});
}

void CBluetoothModule::FailBlock(int block, int times)
{
    // HandleDfu fails a refused block with kErrWrite whatever detail the rule carries.
    Faults().Add({FaultWhen::Frame, static_cast<DWORD>(block), 1, times, FaultWhat::Refuse, kErrWrite});
}

void CBluetoothModule::SetBusyPolls(int polls)
{
    std::lock_guard guard(m_lock);
    m_busyPolls = polls;
}

CBluetoothModule::Stage CBluetoothModule::CurrentStage() const
{
    std::lock_guard guard(m_lock);
    // Once the download has ended, Finished is reported whatever m_stage still holds.
    return m_finished ? Stage::Finished : m_stage;
}

std::vector<BYTE> CBluetoothModule::Image() const
{
    std::lock_guard guard(m_lock);
    return m_image;
}

bool CBluetoothModule::Finished() const
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

std::vector<BYTE> CBluetoothModule::DfuRequests() const
{
    std::lock_guard guard(m_lock);
    return m_dfuRequests.Items();
}

std::vector<std::array<BYTE, 8>> CBluetoothModule::H4Requests() const
{
    std::lock_guard guard(m_lock);
    return m_h4Requests.Items();
}

int CBluetoothModule::DuplicatesReceived() const
{
    std::lock_guard guard(m_lock);
    return m_duplicates;
}

int CBluetoothModule::Retransmissions() const
{
    std::lock_guard guard(m_lock);
    return m_retransmissions;
}

int CBluetoothModule::FramesRefused() const
{
    std::lock_guard guard(m_lock);
    return m_refused;
}

BYTE CBluetoothModule::LineParity() const
{
    std::lock_guard guard(m_lock);
    return m_parity;
}

int CBluetoothModule::ParityChanges() const
{
    std::lock_guard guard(m_lock);
    return m_parityChanges;
}

} // namespace sim

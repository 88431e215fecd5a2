/*
 * Drives a firmware download to a module over a serial link in three modes. In H4 mode it sends
 * four vendor commands, each wrapping a USB setup packet, and moves on at each complete event; the
 * last command switches the link to BCSP with even parity. BCSP establishment exchanges sync and
 * conf until both sides have sent and seen both responses. Data mode then sends DFU requests as
 * reliable packets, one outstanding at a time, and Poll retransmits them. Received bytes enter
 * through DispatchReceivedData. The first failure is kept in m_error and stops the link;
 * completion sets m_complete.
 */
#include "updater/DfuLink.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <algorithm>

namespace {

// An 8-byte USB setup packet.
struct Setup {
    BYTE requestType;
    BYTE request;
    WORD value;
    WORD index;
    WORD length;
};

constexpr BYTE kH4Command = 0x01;
constexpr BYTE kH4Event = 0x04;
constexpr BYTE kH4EventVendor = 0xFF;
constexpr BYTE kH4EventCommandStatus = 0x0F;
constexpr WORD kH4VendorOpcode = 0xFC00;
constexpr BYTE kH4VendorTag = 0xCC;
constexpr std::size_t kSetupSize = 8;
constexpr std::size_t kH4EventHead = 3; // 0x04, event code, parameter length

// The setup packet of a request (the data length of a download apart).
Setup SetupOf(DfuRequest request)
{
    switch (request) {
    case DfuRequest::H4Vendor8:
    case DfuRequest::Vendor8:
        // 0xC1 and 0xA1 have the device-to-host bit set, so their length is the most data the
        // module may return. 0x21 and 0x41 send to the module.
        return {0xC1, 8, 0, 0, 12};
    case DfuRequest::H4Vendor9:
        return {0xC1, 9, 0, 0, 12};
    case DfuRequest::H4Detach:
        return {0x21, 0, 5000, 0, 0}; // DFU_DETACH
    case DfuRequest::H4Vendor7:
    case DfuRequest::Vendor7:
        return {0x41, 7, 0, 0, 0};
    case DfuRequest::GetStatus:
        return {0xA1, 3, 0, 0, 6}; // DFU_GETSTATUS
    case DfuRequest::Vendor9:
        return {0xC1, 9, 0, 0, 6};
    case DfuRequest::Download:
    case DfuRequest::DownloadEnd:
        return {0x21, 1, 0, 0, 0}; // DFU_DNLOAD
    case DfuRequest::ClearStatus:
        return {0x0F, 4, 0, 0, 0}; // DFU_CLRSTATUS, with the module's request type
    case DfuRequest::None:
        break;
    }
    // None, and any value outside the enum, gives an all-zero setup.
    return {};
}

void AppendSetup(std::vector<BYTE>& out, const Setup& setup)
{
    out.push_back(setup.requestType);
    out.push_back(setup.request);
    // The three words go low byte first, as USB setup packets are laid out; a value of 5000
    // (0x1388) becomes 88 13.
    for (WORD w : {setup.value, setup.index, setup.length}) {
        out.push_back(static_cast<BYTE>(w));
        out.push_back(static_cast<BYTE>(w >> 8));
    }
}

} // namespace

CDfuLink::CDfuLink(Writer writer, ParitySwitch parity) : m_writer(std::move(writer)), m_parity(std::move(parity)) {}

bool CDfuLink::Start(const BYTE* image, std::size_t size)
{
    m_image = image;
    m_imageSize = size;
    m_mode = DfuLinkMode::H4;
    // Mode and image are set before the check, so a failed start still leaves H4 mode. An empty
    // image is refused without writing anything.
    if (!image || !size)
        return Fail(DfuLinkError::DfuRefused);
    // Fail returns false, so this gives the send's success and turns a failed first write into an
    // H4 connection error.
    return SendH4Request(DfuRequest::H4Vendor8) || Fail(DfuLinkError::H4Connection);
}

bool CDfuLink::Fail(DfuLinkError error)
{
    // Only the first error is kept. Later failures still stop the link and clear the waiting
    // flags, so Poll sends nothing more.
    if (m_error == DfuLinkError::None)
        m_error = error;
    m_stop = true;
    m_unacknowledged = false;
    m_awaitingResponse = false;
    return false;
}

bool CDfuLink::Write(const std::vector<BYTE>& bytes)
{
    // Without a writer every send fails.
    return m_writer && m_writer(bytes.data(), bytes.size());
}

bool CDfuLink::DispatchReceivedData(const BYTE* data, std::size_t size)
{
    // After a stop, input is ignored, and the result tells a completion apart from an error.
    if (m_stop)
        return m_error == DfuLinkError::None;
    // m_stop is checked at every byte, so bytes after the final answer or a failure are dropped.
    for (std::size_t i = 0; i < size && !m_stop; ++i) {
        if (m_mode == DfuLinkMode::H4) {
            if (!ParseH4Byte(data[i])) {
                NKDbgPrintfW(u"FailData: ");
                // The whole received chunk is logged, not only the byte that failed.
                for (std::size_t k = 0; k < size; ++k)
                    NKDbgPrintfW(u"0x%02x ", data[k]);
                NKDbgPrintfW(u"\n");
                return Fail(DfuLinkError::H4Connection);
            }
        } else if (!ParseBcspByte(data[i])) {
            return Fail(m_mode == DfuLinkMode::BcspLink ? DfuLinkError::BcspSync : DfuLinkError::BcspConnection);
        }
    }
    return m_error == DfuLinkError::None;
}

void CDfuLink::TimeOut()
{
    // A timeout fails with the error that belongs to the current mode.
    switch (m_mode) {
    case DfuLinkMode::H4:
        Fail(DfuLinkError::H4Connection);
        break;
    case DfuLinkMode::BcspLink:
        Fail(DfuLinkError::BcspSync);
        break;
    case DfuLinkMode::BcspData:
        Fail(DfuLinkError::BcspConnection);
        break;
    }
}

// ---- H4 ----

bool CDfuLink::SendH4Request(DfuRequest request)
{
    // An H4 command packet: type 0x01, the vendor opcode low byte first, and a parameter length of
    // 9 (the tag byte plus the 8-byte setup). The tag follows.
    std::vector<BYTE> command = {kH4Command, static_cast<BYTE>(kH4VendorOpcode),
                                 static_cast<BYTE>(kH4VendorOpcode >> 8), 1 + kSetupSize, kH4VendorTag};
    AppendSetup(command, SetupOf(request));
    m_request = request;
    return Write(command);
}

bool CDfuLink::ParseH4Byte(BYTE byte)
{
    bool good = true;
    // Only the first four bytes of an event are checked: the type, the event code, a parameter
    // length above 3, and a tag or zero. Later bytes are stored unchecked.
    switch (m_h4Count) {
    case 0:
        good = byte == kH4Event;
        break;
    case 1:
        good = byte == kH4EventVendor || byte == kH4EventCommandStatus;
        break;
    case 2:
        good = byte > 3;
        break;
    case 3:
        good = byte == kH4VendorTag || byte == 0;
        break;
    default:
        break;
    }
    if (!good) {
        NKDbgPrintfW(u"ERROR H4  h4_flow_count: %d \n", static_cast<int>(m_h4Count));
        m_h4Count = 0;
        return false;
    }
    m_h4[m_h4Count++] = byte;
    // Handling waits for at least four bytes and for the whole event. With a length byte of 6 the
    // event ends at its ninth byte: 3 head bytes plus 6.
    if (m_h4Count < kH4EventHead + 1 || m_h4Count < kH4EventHead + m_h4[2])
        return true;
    // The count is reset before handling so the next event is parsed from its first byte.
    m_h4Count = 0;
    return HandleH4Event();
}

bool CDfuLink::HandleH4Event()
{
    // Any complete event moves the chain on (8, 9, detach, 7) without reading the event's
    // contents.
    switch (m_request) {
    case DfuRequest::H4Vendor8:
        return SendH4Request(DfuRequest::H4Vendor9);
    case DfuRequest::H4Vendor9:
        return SendH4Request(DfuRequest::H4Detach);
    case DfuRequest::H4Detach:
        return SendH4Request(DfuRequest::H4Vendor7);
    case DfuRequest::H4Vendor7:
        // The module now runs its loader, which speaks BCSP with even parity
        // and starts link establishment.
        m_request = DfuRequest::None;
        m_mode = DfuLinkMode::BcspLink;
        m_decoder.Reset();
        // With no parity switch, the change of mode succeeds on its own.
        return !m_parity || m_parity(true);
    default:
        NKDbgPrintfW(u"NONE_H4_COMMAND  \n");
        return true;
    }
}

// ---- BCSP ----

bool CDfuLink::ParseBcspByte(BYTE byte)
{
    switch (m_decoder.Push(byte)) {
    case bcsp::CBcspDecoder::Result::None:
        return true;
    case bcsp::CBcspDecoder::Result::Bad:
        // A damaged frame: the module sends it again.
        ++m_droppedFrames;
        return true;
    case bcsp::CBcspDecoder::Result::Packet:
        break;
    }
    return HandleBcspPacket();
}

bool CDfuLink::HandleBcspPacket()
{
    const bcsp::Header& header = m_decoder.Packet();
    const BYTE* payload = m_decoder.Payload();
    const std::size_t size = m_decoder.PayloadSize();
    bcsp::LinkMessage message;
    // A packet counts as a link message only when it is on the link-establishment channel, is
    // unreliable and parses as one.
    const bool link = header.channel == static_cast<BYTE>(bcsp::Channel::LinkEstablishment) && !header.reliable
        && bcsp::ParseLinkMessage(payload, size, &message);
    if (m_mode == DfuLinkMode::BcspLink) {
        // During establishment, any other packet ends the link with a sync error.
        if (!link)
            return false;
        NKDbgPrintfW(u"CHECK SLIP \n");
        return HandleBcspLinkMessage(message);
    }

    // Data mode. Any packet acknowledges our reliable one when it expects
    // the sequence number after it.
    if (m_unacknowledged && header.acknowledgement == (m_reliableSequence + 1) % bcsp::kSequenceModulo)
        m_unacknowledged = false;
    if (link) {
        // The module missed our conf-response and asks again.
        if (message == bcsp::LinkMessage::Conf)
            return SendLink(bcsp::LinkMessage::ConfResponse);
        return true;
    }
    if (!header.reliable)
        return true; // an acknowledgement
    if (header.sequence != m_acknowledgement)
        return SendAcknowledgement(); // a packet we had: tell the module again what we expect
    // Only the packet with the expected sequence is accepted. The expected number moves on before
    // the acknowledgement goes out, so that acknowledgement names the next packet wanted.
    m_acknowledgement = (header.sequence + 1) % bcsp::kSequenceModulo;
    if (!SendAcknowledgement())
        return false;
    // Reliable packets on other channels are acknowledged and otherwise ignored.
    if (header.channel != static_cast<BYTE>(bcsp::Channel::Dfu))
        return true;
    // A response means the module has our request.
    m_unacknowledged = false;
    m_awaitingResponse = false;
    return HandleBcspDfuResponse(payload, size);
}

bool CDfuLink::HandleBcspLinkMessage(bcsp::LinkMessage message)
{
    bool sent = true;
    switch (message) {
    case bcsp::LinkMessage::Sync:
        // A sync is answered with sync until our own sync has drawn a sync-response, and with a
        // sync-response after that. Conf follows the same pattern with conf-response.
        if (m_syncResponseSeen) {
            sent = SendLink(bcsp::LinkMessage::SyncResponse);
            m_syncSent = true;
        } else {
            sent = SendLink(bcsp::LinkMessage::Sync);
        }
        break;
    case bcsp::LinkMessage::SyncResponse:
        NKDbgPrintfW(u"bcsp_sync_resp\n");
        // The module has answered our sync, so conf starts at once.
        sent = SendLink(bcsp::LinkMessage::Conf);
        m_syncResponseSeen = true;
        break;
    case bcsp::LinkMessage::Conf:
        if (m_confResponseSeen) {
            sent = SendLink(bcsp::LinkMessage::ConfResponse);
            m_confResponseSent = true;
        } else {
            sent = SendLink(bcsp::LinkMessage::Conf);
        }
        break;
    case bcsp::LinkMessage::ConfResponse:
        NKDbgPrintfW(u"bcsp_conf_resp\n");
        m_confResponseSeen = true;
        break;
    }
    if (!sent)
        return false;
    // All four flags are required: for both sync and conf we must have answered the module and
    // been answered by it. Only then does data mode start, with the first vendor request.
    if (m_syncSent && m_syncResponseSeen && m_confResponseSent && m_confResponseSeen) {
        m_mode = DfuLinkMode::BcspData;
        return SendDfuRequest(DfuRequest::Vendor8);
    }
    return true;
}

bool CDfuLink::SendLink(bcsp::LinkMessage message)
{
    return Write(bcsp::LinkFrame(message));
}

bool CDfuLink::SendAcknowledgement()
{
    bcsp::Header header;
    header.acknowledgement = m_acknowledgement;
    header.channel = static_cast<BYTE>(bcsp::Channel::Acknowledgement);
    // A bare acknowledgement: only its acknowledgement number and channel are set. It is not
    // stored in m_reliablePayload, so Poll never resends it.
    return Write(bcsp::EncodePacket(header, nullptr, 0));
}

bool CDfuLink::SendDfuRequest(DfuRequest request, WORD value, const BYTE* data, std::size_t size)
{
    Setup setup = SetupOf(request);
    setup.value = value;
    // Only a download carries data, so only it takes the data size as its length; other requests
    // keep the length from SetupOf.
    if (request == DfuRequest::Download)
        setup.length = static_cast<WORD>(size);
    if (request == DfuRequest::ClearStatus)
        NKDbgPrintfW(u"BCSP_DFU_CLR_STATUS_Request\n");
    // The payload is kept so Poll can resend the same bytes under the same sequence.
    m_reliablePayload.clear();
    AppendSetup(m_reliablePayload, setup);
    if (size)
        m_reliablePayload.insert(m_reliablePayload.end(), data, data + size);
    m_request = request;
    // The sequence number is used up here. Retransmissions reuse m_reliableSequence, so a resend
    // never advances it.
    m_reliableSequence = m_sequence;
    m_sequence = (m_sequence + 1) % bcsp::kSequenceModulo;
    m_unacknowledged = true;
    m_awaitingResponse = true;
    return SendReliable();
}

bool CDfuLink::SendReliable()
{
    bcsp::Header header;
    header.sequence = m_reliableSequence;
    header.acknowledgement = m_acknowledgement;
    header.reliable = true;
    header.channel = static_cast<BYTE>(bcsp::Channel::Dfu);
    // Every send, first or repeated, restarts the timer that Poll measures from.
    m_sentAtMs = platform::NowMs();
    return Write(bcsp::EncodePacket(header, m_reliablePayload.data(), m_reliablePayload.size()));
}

void CDfuLink::Poll()
{
    if (m_stop || !m_awaitingResponse)
        return;
    // An unacknowledged packet is resent after kRetransmitMs. Once it is acknowledged, the request
    // is resent only after kResponseTimeoutMs without a response. m_retransmissions only counts;
    // nothing here limits resends.
    if (platform::NowMs() - m_sentAtMs < (m_unacknowledged ? kRetransmitMs : kResponseTimeoutMs))
        return;
    ++m_retransmissions;
    if (!SendReliable())
        Fail(DfuLinkError::BcspConnection);
}

// ---- DFU ----

bool CDfuLink::HandleBcspDfuResponse(const BYTE* payload, std::size_t size)
{
    // m_request still names the request this response answers, because only one request is
    // outstanding at a time.
    const DfuRequest answered = m_request;
    // Responses begin with an 8-byte header; the data follows it.
    const bool hasState = size > kSetupSize;
    // The state is byte 8, just after the echoed header. A response without it reads as AppIdle,
    // and only a GetStatus answer rejects that.
    const DfuState state = hasState ? static_cast<DfuState>(payload[kSetupSize]) : DfuState::AppIdle;
    if (answered == DfuRequest::GetStatus) {
        if (!hasState) {
            NKDbgPrintfW(u"ERROR: DFU status without a state\n");
            return Fail(DfuLinkError::DfuRefused);
        }
        m_dfuState = payload[kSetupSize];
    }
    switch (m_phase) {
    case Phase::BeforeDownload:
        return AnswerBeforeDownload(answered, state, payload, size);
    case Phase::Downloading:
        return AnswerDownloading(answered, state);
    case Phase::AfterLastBlock:
        return AnswerAfterLastBlock(answered, state);
    case Phase::Done:
        return true;
    }
    return true;
}

bool CDfuLink::ClearDfuError()
{
    // The count runs over the whole download. With kMaxDfuErrors of 3, the fourth error state
    // fails the download instead of being cleared.
    if (++m_dfuErrors > kMaxDfuErrors) {
        NKDbgPrintfW(u"ERROR: DFU error state %d times\n", m_dfuErrors);
        return Fail(DfuLinkError::DfuRefused);
    }
    return SendDfuRequest(DfuRequest::ClearStatus);
}

bool CDfuLink::AnswerBeforeDownload(DfuRequest answered, DfuState state, const BYTE* payload, std::size_t size)
{
    switch (answered) {
    case DfuRequest::Vendor8:
        return SendDfuRequest(DfuRequest::Vendor9);
    case DfuRequest::Vendor9: {
        // The transfer size is bytes 8 and 9, low byte first: 00 02 gives 512. A response too
        // short to hold them gives 0, which is refused.
        const std::size_t transfer = size >= kSetupSize + 2 ? payload[8] | payload[9] << 8 : 0;
        if (transfer < 1 || transfer > kMaxTransferSize) {
            NKDbgPrintfW(u"ERROR: Invalid transfer size %d\n", static_cast<int>(transfer));
            return Fail(DfuLinkError::DfuRefused);
        }
        m_transferSize = transfer;
        return SendDfuRequest(DfuRequest::GetStatus);
    }
    case DfuRequest::ClearStatus:
        return SendDfuRequest(DfuRequest::GetStatus);
    case DfuRequest::GetStatus:
        // Downloading starts only from dfuIDLE. An error state is cleared, and any other state is
        // polled again.
        if (state == DfuState::DfuIdle) {
            m_phase = Phase::Downloading;
            return SendNextDfuBlock();
        }
        if (state == DfuState::DfuError)
            return ClearDfuError();
        return SendDfuRequest(DfuRequest::GetStatus);
    default:
        return true;
    }
}

bool CDfuLink::AnswerDownloading(DfuRequest answered, DfuState state)
{
    switch (answered) {
    case DfuRequest::ClearStatus:
        // Set so that a later dfuIDLE is read as the failed block having been dropped, not as a
        // fault.
        m_statusCleared = true;
        return SendDfuRequest(DfuRequest::GetStatus);
    case DfuRequest::Download:
        return SendDfuRequest(DfuRequest::GetStatus);
    case DfuRequest::GetStatus:
        if (state == DfuState::AppIdle || state == DfuState::DnloadIdle) {
            m_statusCleared = false;
            if (m_lastBlock)
                return SendDfuRequest(DfuRequest::DownloadEnd, m_blockCounter);
            return SendNextDfuBlock();
        }
        if (state == DfuState::DfuError)
            return ClearDfuError();
        if (state == DfuState::DfuIdle && m_statusCleared) {
            // The module dropped the block that failed: it goes again.
            m_statusCleared = false;
            return ResendDfuBlock();
        }
        return SendDfuRequest(DfuRequest::GetStatus);
    case DfuRequest::DownloadEnd:
        m_phase = Phase::AfterLastBlock;
        return SendDfuRequest(DfuRequest::GetStatus);
    default:
        return true;
    }
}

bool CDfuLink::AnswerAfterLastBlock(DfuRequest answered, DfuState state)
{
    switch (answered) {
    case DfuRequest::GetStatus:
        if (state == DfuState::DfuIdle)
            return SendDfuRequest(DfuRequest::Vendor7);
        if (state == DfuState::DfuError) {
            NKDbgPrintfW(u"ERROR: the module refused the image\n");
            return Fail(DfuLinkError::DfuRefused);
        }
        return SendDfuRequest(DfuRequest::GetStatus);
    case DfuRequest::Vendor7:
        m_phase = Phase::Done;
        m_request = DfuRequest::None;
        m_complete = true;
        m_stop = true;
        if (m_parity)
            m_parity(false);
        return true;
    default:
        return true;
    }
}

bool CDfuLink::SendNextDfuBlock()
{
    const std::size_t rest = m_imageSize - m_bytesSent;
    const std::size_t size = std::min(rest, m_transferSize);
    // Example: a 1000-byte image with 512-byte transfers sends 512 bytes, then 488, and the second
    // block is marked last because 488 <= 512.
    m_lastBlock = rest <= m_transferSize;
    // Offset and size are kept for ResendDfuBlock, which sends the same bytes again.
    m_blockOffset = m_bytesSent;
    m_blockSize = size;
    m_bytesSent += size;
    return SendDfuBlock(m_blockOffset, size, m_blockCounter++);
}

bool CDfuLink::ResendDfuBlock()
{
    // m_blockCounter was advanced after the first send, so the resent block takes the number one
    // below it.
    return SendDfuBlock(m_blockOffset, m_blockSize, static_cast<WORD>(m_blockCounter - 1));
}

bool CDfuLink::SendDfuBlock(std::size_t offset, std::size_t size, WORD block)
{
    // The block number travels in the setup's value field.
    return SendDfuRequest(DfuRequest::Download, block, m_image + offset, size);
}

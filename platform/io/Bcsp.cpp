/*
 * Builds and checks BCSP frames. Crc feeds bit-reversed bytes through a table-driven CRC-CCITT,
 * and EncodeHeader and DecodeHeader pack and check the 4-byte header. EncodePacket joins the
 * header, the payload and the high-byte-first CRC, then SLIP-escapes all of it between two 0xC0
 * bytes. CBcspDecoder::Push unescapes received bytes into a buffer sized for the largest packet.
 * EndFrame then checks the header checksum, the exact size and the CRC, and only after a Packet
 * result do Packet() and Payload() describe the new frame.
 */
#include "platform/io/Bcsp.h"

#include <algorithm>

namespace bcsp {

namespace {

// Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x10, then 0x40, then 0x80.
BYTE Reverse(BYTE b)
{
    b = static_cast<BYTE>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<BYTE>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<BYTE>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct CrcTable {
    std::array<WORD, 256> entries{};
    CrcTable()
    {
        for (unsigned i = 0; i < 256; ++i) {
            // Byte i sits in the top of a 16-bit register and is shifted eight times, folding in
            // 0x1021 whenever bit 15 is set.
            unsigned crc = i << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1;
            entries[i] = static_cast<WORD>(crc);
        }
    }
};

void SlipAppend(std::vector<BYTE>& out, BYTE b)
{
    if (b == kSlipEnd) {
        out.push_back(kSlipEscape);
        out.push_back(kSlipEscapedEnd);
    } else if (b == kSlipEscape) {
        out.push_back(kSlipEscape);
        out.push_back(kSlipEscapedEscape);
    } else {
        out.push_back(b);
    }
}

constexpr std::array<BYTE, kLinkPayloadSize> kLinkPayloads[] = {
    {0xDA, 0xDC, 0xED, 0xED}, // sync
    {0xAC, 0xAF, 0xEF, 0xEE}, // sync-response
    {0xAD, 0xEF, 0xAC, 0xED}, // conf
    {0xDE, 0xAD, 0xD0, 0xD0}, // conf-response
};

} // namespace

WORD Crc(const BYTE* data, std::size_t size)
{
    // Built on the first call only; a function-local static is initialised once even across
    // threads.
    static const CrcTable table;
    WORD crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<WORD>(crc << 8 ^ table.entries[(crc >> 8 ^ Reverse(data[i])) & 0xFF]);
    return crc;
}

std::array<BYTE, kHeaderSize> EncodeHeader(const Header& header)
{
    std::array<BYTE, kHeaderSize> bytes{};
    // Bits 0-2 hold the sequence, 3-5 the acknowledgement, 6 the CRC flag and 7 the reliable flag.
    bytes[0] = static_cast<BYTE>((header.sequence & 7) | (header.acknowledgement & 7) << 3 | (header.crc ? 0x40 : 0)
                                 | (header.reliable ? 0x80 : 0));
    // Length 0x123 puts 3 in this byte's high nibble and 0x12 in byte 2.
    bytes[1] = static_cast<BYTE>((header.channel & 0x0F) | (header.length & 0x0F) << 4);
    bytes[2] = static_cast<BYTE>(header.length >> 4);
    // Makes the four bytes sum to 0xFF modulo 256, the test DecodeHeader applies.
    bytes[3] = static_cast<BYTE>(0xFF - ((bytes[0] + bytes[1] + bytes[2]) & 0xFF));
    return bytes;
}

bool DecodeHeader(const BYTE* bytes, Header* header)
{
    if (static_cast<BYTE>(bytes[0] + bytes[1] + bytes[2] + bytes[3]) != 0xFF)
        return false;
    header->sequence = bytes[0] & 7;
    header->acknowledgement = (bytes[0] >> 3) & 7;
    header->crc = bytes[0] & 0x40;
    header->reliable = bytes[0] & 0x80;
    header->channel = bytes[1] & 0x0F;
    header->length = static_cast<WORD>(bytes[1] >> 4 | bytes[2] << 4);
    return true;
}

std::vector<BYTE> EncodePacket(Header header, const BYTE* payload, std::size_t size)
{
    // A longer payload is cut to its first 4095 bytes, so the length still fits its 12 bits.
    if (size > kMaxPayload)
        size = kMaxPayload;
    header.length = static_cast<WORD>(size);
    std::vector<BYTE> packet;
    const auto head = EncodeHeader(header);
    packet.insert(packet.end(), head.begin(), head.end());
    if (size)
        packet.insert(packet.end(), payload, payload + size);
    if (header.crc) {
        const WORD crc = Crc(packet.data(), packet.size());
        packet.push_back(static_cast<BYTE>(crc >> 8));
        packet.push_back(static_cast<BYTE>(crc));
    }
    std::vector<BYTE> frame;
    frame.reserve(packet.size() + 8);
    frame.push_back(kSlipEnd);
    for (BYTE b : packet)
        SlipAppend(frame, b);
    frame.push_back(kSlipEnd);
    return frame;
}

const std::array<BYTE, kLinkPayloadSize>& LinkPayload(LinkMessage message)
{
    // Indexes the table unchecked, so the enumerators' order must match kLinkPayloads.
    return kLinkPayloads[static_cast<int>(message)];
}

std::vector<BYTE> LinkFrame(LinkMessage message)
{
    Header header;
    // The default Header carries sequence 0, the CRC flag set and reliable clear.
    header.channel = static_cast<BYTE>(Channel::LinkEstablishment);
    return EncodePacket(header, LinkPayload(message).data(), kLinkPayloadSize);
}

bool ParseLinkMessage(const BYTE* payload, std::size_t size, LinkMessage* message)
{
    if (size != kLinkPayloadSize)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (std::equal(kLinkPayloads[i].begin(), kLinkPayloads[i].end(), payload)) {
            *message = static_cast<LinkMessage>(i);
            return true;
        }
    }
    return false;
}

CBcspDecoder::Result CBcspDecoder::Push(BYTE byte)
{
    switch (m_state) {
    case State::Hunt:
        if (byte == kSlipEnd) {
            m_state = State::InFrame;
            m_size = 0;
            m_overflow = false;
        }
        return Result::None;
    case State::Escape:
        // Any other byte after 0xDB drops the frame and hunts for the next 0xC0.
        if (byte != kSlipEscapedEnd && byte != kSlipEscapedEscape) {
            Reset();
            return Result::Bad;
        }
        byte = byte == kSlipEscapedEnd ? kSlipEnd : kSlipEscape;
        m_state = State::InFrame;
        break;
    case State::InFrame:
        if (byte == kSlipEnd)
            return EndFrame();
        if (byte == kSlipEscape) {
            m_state = State::Escape;
            return Result::None;
        }
        break;
    }
    // Bytes past the buffer are discarded, but the flag makes EndFrame reject the frame.
    if (m_size < m_frame.size())
        m_frame[m_size++] = byte;
    else
        m_overflow = true;
    return Result::None;
}

void CBcspDecoder::Reset()
{
    m_state = State::Hunt;
    m_size = 0;
    m_overflow = false;
}

CBcspDecoder::Result CBcspDecoder::EndFrame()
{
    // The 0xC0 that closes a frame may open the next one.
    const std::size_t size = m_size;
    const bool overflow = m_overflow;
    // The counters are cleared before any check, so the decoder stays InFrame for the next frame
    // whatever this one yields.
    m_size = 0;
    m_overflow = false;
    if (size == 0)
        return Result::None; // back-to-back delimiters
    Header header;
    if (overflow || size < kHeaderSize || !DecodeHeader(m_frame.data(), &header))
        return Result::Bad;
    // A 4-byte payload with a CRC needs exactly 4 + 4 + 2 = 10 bytes.
    if (size != kHeaderSize + header.length + (header.crc ? kCrcSize : 0))
        return Result::Bad;
    if (header.crc) {
        const std::size_t covered = kHeaderSize + header.length;
        const WORD crc = static_cast<WORD>(m_frame[covered] << 8 | m_frame[covered + 1]);
        if (Crc(m_frame.data(), covered) != crc)
            return Result::Bad;
    }
    // Set only for a good packet; Payload() points into m_frame, which the next frame's bytes
    // overwrite.
    m_header = header;
    return Result::Packet;
}

} // namespace bcsp

/*
 * Builds a WMA version 2 recording in ASF form around the platform frame coder. Init picks the
 * stream from the bit rate and opens the coder. Each EncodeFrame passes the frame through the
 * level gate; when the block is empty it opens the block with its 27-byte payload header, codes
 * one frame of silence once per stream, then codes the frame into the block. The caller writes out
 * the packet once BlockComplete holds and then calls AdvancePacket, which moves the send time and
 * block count on. FillHeader stamps a fixed header template with the totals, and a first sound
 * after a gated start restarts the whole stream.
 */
#include "Source/devices/media/WmaEncoder.h"

#include "platform/base/Debug.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"

namespace {

// Stream choices by bit rate.
constexpr int kMonoBitRate = 32000;
constexpr int kLowRateBitRate = 48000;
constexpr int kRate44 = 44100;
constexpr int kRate32 = 32000;
// The first frame of a stream is the coder's start-up (silence the decoder
// keeps to itself), so the first block's sound is one frame shorter.
constexpr int kCoderDelaySamples = kWmaFrameSamples;
// Preroll in samples; WmaStreamFor turns it into milliseconds for the chosen rate, 1486 ms at
// 44100 Hz and 2048 ms at 32000 Hz.
constexpr std::uint64_t kPrerollSamples = 65536;

// Payload header.
constexpr BYTE kErrorCorrectionFlags = 0x82;
constexpr BYTE kLengthTypeFlags = 0x08;
constexpr BYTE kPropertyFlags = 0x5D;
constexpr BYTE kStreamNumber = 1;
constexpr BYTE kReplicatedDataBytes = 8;

// File header offsets.
enum HeaderField : int {
    // Byte offsets into the 512 bytes that WriteTemplate lays out and FillHeader overwrites: File
    // Properties fields from 70, format fields from 212, audio spread fields from 240, description
    // characters from 408, and the Data object's size and packet count from 478.
    kFileSize = 70,
    kDataPackets = 86,
    kPlayDuration = 94,
    kSendDuration = 102,
    kPreroll = 110,
    kFileFlags = 118,
    kMinPacketSize = 122,
    kMaxPacketSize = 126,
    kMaxBitRate = 130,
    kFormatTag = 212,
    kChannels = 214,
    kSamplesPerSec = 216,
    kAvgBytesPerSec = 220,
    kBlockAlign = 224,
    kBitsPerSample = 226,
    kFormatExtraBytes = 228,
    kSamplesPerBlock = 230,
    kEncodeOptions = 234,
    kSuperBlockAlign = 236,
    kSpreadSpan = 240,
    kSpreadPacketLength = 241,
    kSpreadChunkLength = 243,
    kSpreadSilenceLength = 245,
    // The description's text starts at 408, two bytes per character, so 428 and 444 are its
    // characters 10 and 18: "44" and "stereo" in "128 kbps, 44 kHz, stereo".
    kCodecRateText = 408,
    kCodecSampleRateText = 428,
    kCodecChannelText = 444,
    kDataObjectSize = 478,
    kDataTotalPackets = 502,
};
constexpr int kRateTextChars = 3;
// Header durations are in 100-nanosecond units, so milliseconds are multiplied by 10000.
constexpr int k100nsPerMs = 10000;
constexpr DWORD kSeekableFlag = 2;
constexpr WORD kFormatExtra = 10;

using Guid = std::array<BYTE, 16>;
constexpr Guid kHeaderObject{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFilePropertiesObject{0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kStreamPropertiesObject{0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                       0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kHeaderExtensionObject{0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kReservedOne{0x11, 0xD2, 0xD3, 0xAB, 0xBA, 0xA9, 0xCF, 0x11,
                            0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kCodecListObject{0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
constexpr Guid kReservedTwo{0x41, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                            0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
constexpr Guid kDataObject{0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kAudioMedia{0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                           0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr Guid kAudioSpread{0x50, 0xCD, 0xC3, 0xBF, 0x8F, 0x61, 0xCF, 0x11,
                            0x8B, 0xB2, 0x00, 0xAA, 0x00, 0xB4, 0xE2, 0x20};
// The recordings' own file id.
constexpr Guid kFileId{0x57, 0x52, 0x45, 0x4E, 0x43, 0x41, 0x4C, 0x4C, 0x52, 0x45, 0x43, 0x4F, 0x52, 0x44, 0x45, 0x52};

constexpr std::u16string_view kCodecName = u"Wren call recorder WMA version2";
constexpr std::u16string_view kCodecDescription = u"128 kbps, 44 kHz, stereo";

// Writes little-endian values and texts into the header being built.
class HeaderWriter {
public:
    // Writing starts at offset 0 of out and only moves forward; At gives the next offset, which
    // WriteTemplate uses to size the Codec List.
    explicit HeaderWriter(std::uint8_t* out) : m_out(out) {}
    int At() const { return m_at; }
    // Lowest byte first: Put(0x0201, 2) writes 0x01 and then 0x02.
    void Put(std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_out[m_at++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void Zero(int bytes)
    {
        std::memset(m_out + m_at, 0, bytes);
        m_at += bytes;
    }
    void Put(const Guid& guid)
    {
        std::memcpy(m_out + m_at, guid.data(), guid.size());
        m_at += static_cast<int>(guid.size());
    }
    // A counted text: its length in characters with the terminating zero,
    // then the characters and the zero.
    void PutText(std::u16string_view text)
    {
        // For example, the 24-character description is written as the count 25, then 48 bytes of
        // text and a zero unit: 52 bytes in all.
        Put(text.size() + 1, 2);
        for (char16_t c : text)
            Put(c, 2);
        Put(0, 2);
    }

private:
    std::uint8_t* m_out;
    int m_at = 0;
};

// Writes at a fixed offset rather than a running one, so FillHeader can overwrite single fields of
// the finished template.
void PutAt(std::uint8_t* out, int offset, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Widens each byte to a 2-byte unit and overwrites characters in place, with no count or
// terminator, so the text's length stays as the template wrote it.
void PutTextAt(std::uint8_t* out, int offset, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        PutAt(out, offset + static_cast<int>(2 * i), static_cast<BYTE>(text[i]), 2);
}

// The constant part of the header: every object with its fixed values; the
// fields of the recording are filled behind it.
void WriteTemplate(std::uint8_t* out)
{
    // Zeroing all 512 bytes first means the Zero calls and zero Puts below only keep the offsets;
    // fields left at 0 wait for FillHeader.
    std::memset(out, 0, kWmaFileHeaderBytes);
    HeaderWriter w(out);
    w.Put(kHeaderObject);
    // The Header object's size is fixed at 462: its own 30 bytes, then File Properties 104, Stream
    // Properties 114, Header Extension 46 and Codec List 168.
    w.Put(kWmaHeaderObjectBytes, 8);
    w.Put(4, 4); // objects inside
    w.Put(0x0201, 2);
    // File Properties (104 bytes).
    w.Put(kFilePropertiesObject);
    w.Put(104, 8);
    w.Put(kFileId);
    w.Zero(8 * 6); // size, creation date, packets, play and send duration, preroll
    w.Put(kSeekableFlag, 4);
    w.Zero(12); // packet sizes, bit rate
    // Stream Properties (114 bytes): the WAVEFORMATEX with its 10 extra
    // bytes, then the audio spread's 8 bytes.
    w.Put(kStreamPropertiesObject);
    w.Put(114, 8);
    w.Put(kAudioMedia);
    w.Put(kAudioSpread);
    w.Put(0, 8); // time offset
    // 28 bytes of type-specific data (an 18-byte WAVEFORMATEX plus kFormatExtra), then 8 bytes of
    // error-correction data, which are the spread fields at 240 to 247.
    w.Put(18 + kFormatExtra, 4);
    w.Put(8, 4);
    w.Put(kStreamNumber, 2);
    w.Put(0, 4);
    w.Put(kWmaFormatTag, 2);
    // The rest of the format record stays zero here; FillHeader writes the channels through the
    // encode options at 214 to 235.
    w.Zero(28 - 2);
    w.Put(1, 1); // span
    w.Put(0, 4); // virtual packet and chunk length
    w.Put(1, 2); // silence data length
    w.Put(0, 1);
    // Header Extension (46 bytes), empty.
    w.Put(kHeaderExtensionObject);
    w.Put(46, 8);
    w.Put(kReservedOne);
    w.Put(6, 2);
    w.Put(0, 4);
    // Codec List (168 bytes): one audio codec.
    w.Put(kCodecListObject);
    // At() less the GUID just written is where the Codec List begins (294), so its size is 462 −
    // 294 = 168 and it ends exactly where the Data object begins.
    w.Put(kWmaHeaderObjectBytes - (w.At() - static_cast<int>(kCodecListObject.size())), 8);
    w.Put(kReservedTwo);
    w.Put(1, 4);
    w.Put(2, 2); // audio codec
    w.PutText(kCodecName);
    w.PutText(kCodecDescription);
    w.Put(2, 2);
    w.Put(kWmaFormatTag, 2);
    // The Data object's head.
    w.Put(kDataObject);
    // The Data object's size and packet count stay 0 here; FillHeader writes them at 478 and 502.
    w.Put(0, 8);
    w.Put(kFileId);
    w.Put(0, 8);
    w.Put(0x0101, 2);
}

// "32", "48", ... "256" as three characters (zero-filled); empty for a
// rate the description does not name.
std::string RateText(int bitRate)
{
    static constexpr int kNamed[] = {32, 48, 64, 80, 96, 128, 160, 192, 224, 256};
    const int kbps = bitRate / 1000;
    // A rate that is not a whole kbps or not in the list, such as 100000 or 128500, gives empty,
    // and FillHeader then leaves "128" in the description.
    if (bitRate % 1000 != 0 || std::find(std::begin(kNamed), std::end(kNamed), kbps) == std::end(kNamed))
        return {};
    std::string text = std::to_string(kbps);
    // Pads on the left to three characters: 32000 gives "032" and 128000 gives "128".
    return std::string(kRateTextChars - text.size(), '0') + text;
}

} // namespace

void WmaSetupGate(WmaLevelGate* gate, bool on, LONG threshold, LONG silenceLimitMs)
{
    gate->threshold = threshold;
    gate->silenceLimitMs = silenceLimitMs;
    gate->quietFrames = 0;
    gate->silent = false;
    gate->startPending = false;
    gate->gateOn = on;
    // An off gate codes from the first frame, while an on gate waits for the first frame above the
    // threshold; lastLevel is left as it was.
    gate->started = !on;
}

WmaStreamParams WmaStreamFor(int bitRate)
{
    // The default is 44100 Hz stereo with 8 frames per block. 32000 keeps 44100 Hz with one
    // channel, 48000 takes 32000 Hz stereo with 6 frames, and every other rate gets the default.
    WmaStreamParams stream{kRate44, 2, 8, 0};
    if (bitRate == kMonoBitRate)
        stream.channels = 1;
    else if (bitRate == kLowRateBitRate)
        stream = {kRate32, 2, 6, 0};
    // 65536000 / 44100 truncates to 1486 ms; at 32000 Hz it comes out as exactly 2048.
    stream.prerollMs = static_cast<int>(kPrerollSamples * 1000 / stream.sampleRate);
    return stream;
}

int CWmaEncoder::Init(const Config& config, WmaLevelGate* gate)
{
    m_config = config;
    m_stream = WmaStreamFor(config.bitRate);
    m_gate = gate;
    // Restart opens the coder, which has to happen before FrameBytes is read for the payload size
    // below.
    if (!Restart())
        return -1;
    m_payloadBytes = m_stream.framesPerBlock * m_coder.FrameBytes();
    const std::uint64_t blockSamples = static_cast<std::uint64_t>(m_stream.framesPerBlock) * kWmaFrameSamples;
    const std::uint64_t bits = static_cast<std::uint64_t>(m_payloadBytes) * 8 * m_stream.sampleRate;
    // The block's bits over the block's time, rounded up and then raised to a multiple of 8 so
    // that the header's byte rate divides exactly. With eight 745-byte frames at 44100 Hz, 47680 ×
    // 44100 / 16384 ≈ 128337.9 becomes 128338 and then 128344.
    const std::uint64_t rate = (bits + blockSamples - 1) / blockSamples;
    m_effectiveBitRate = static_cast<DWORD>((rate + 7) / 8 * 8);
    return 0;
}

bool CWmaEncoder::Restart()
{
    // Clears every per-stream counter, so a restart from the gate begins a new stream at send time
    // 0 and media object 1; m_payloadBytes and m_effectiveBitRate are kept.
    m_packet.clear();
    m_framesInBlock = 0;
    m_sendTimeMs = 0;
    m_packetCount = 0;
    m_framesCoded = 0;
    m_primed = false;
    m_mediaObject = 1;
    m_blocksDone = 0;
    m_previousLevel = 0;
    return m_coder.Open(m_stream.sampleRate, m_stream.channels, m_config.bitRate);
}

std::uint64_t CWmaEncoder::BlockStartSamples() const
{
    const std::uint64_t block = static_cast<std::uint64_t>(m_stream.framesPerBlock) * kWmaFrameSamples;
    // The first block starts at sample 0 but ends one frame early, because its first frame is the
    // start-up silence; later boundaries fall at n × block − 2048. At 8 frames per block this
    // gives 0–14336, then 14336–30720.
    return m_blocksDone == 0 ? 0 : m_blocksDone * block - kCoderDelaySamples;
}

std::uint64_t CWmaEncoder::BlockEndSamples() const
{
    const std::uint64_t block = static_cast<std::uint64_t>(m_stream.framesPerBlock) * kWmaFrameSamples;
    return (m_blocksDone + 1) * block - kCoderDelaySamples;
}

WORD CWmaEncoder::BlockDurationMs() const
{
    const auto ms = [this](std::uint64_t samples) { return samples * 1000 / m_stream.sampleRate; };
    // Each duration is the difference of two truncated boundary times, so the durations add up to
    // the last boundary's time without drift. At 44100 Hz block 0 gives 325 ms and block 1 gives
    // 696 − 325 = 371 ms.
    return static_cast<WORD>(ms(BlockEndSamples()) - ms(BlockStartSamples()));
}

void CWmaEncoder::BeginBlock()
{
    // One zeroed buffer holds the header, one block of frames and the padding, so the 2 padding
    // bytes are zeros.
    m_packet.assign(kWmaPayloadHeaderBytes + m_payloadBytes + kWmaPacketPaddingBytes, 0);
    std::uint8_t* p = m_packet.data();
    // The block's start in milliseconds shifted by the preroll: block 1 at 44100 Hz gives 1486 +
    // 325 = 1811.
    const DWORD presentation
        = static_cast<DWORD>(m_stream.prerollMs + BlockStartSamples() * 1000 / m_stream.sampleRate);
    // Fixed 27-byte layout: flag bytes 0 to 5 (byte 5 is the padding length), send time 6–9,
    // duration 10–11, stream 12, media object 13, offset 14–17, replicated length 18, then 8
    // replicated bytes holding the payload size (19–22) and presentation time (23–26).
    p[0] = kErrorCorrectionFlags;
    PutAt(p, 1, 0, 2);
    p[3] = kLengthTypeFlags;
    p[4] = kPropertyFlags;
    p[5] = kWmaPacketPaddingBytes;
    PutAt(p, 6, m_sendTimeMs, 4);
    PutAt(p, 10, BlockDurationMs(), 2);
    p[12] = kStreamNumber;
    // A BYTE, so AdvancePacket's increment wraps it from 255 to 0.
    p[13] = m_mediaObject;
    PutAt(p, 14, 0, 4);
    p[18] = kReplicatedDataBytes;
    PutAt(p, 19, static_cast<DWORD>(m_payloadBytes), 4);
    PutAt(p, 23, presentation, 4);
}

LONG CWmaEncoder::LevelOf(const std::int16_t* left, const std::int16_t* right) const
{
    std::uint64_t sum = 0;
    // Mean square over 2048 samples, divided by the channel count; right is not read for one
    // channel, and one square is at most 2^30, so it fits in int.
    for (int i = 0; i < kWmaFrameSamples; ++i) {
        sum += static_cast<std::uint64_t>(left[i] * left[i]);
        if (m_stream.channels == 2)
            sum += static_cast<std::uint64_t>(right[i] * right[i]);
    }
    return static_cast<LONG>(sum / (static_cast<std::uint64_t>(kWmaFrameSamples) * m_stream.channels));
}

// Whether the frame is coded; the gate's record follows the frame.
bool CWmaEncoder::Gate(const std::int16_t* left, const std::int16_t* right)
{
    WmaLevelGate* gate = m_gate;
    // The decision uses the previous frame's level while this frame's level is stored, so the gate
    // runs one frame behind the sound.
    const LONG level = m_previousLevel;
    m_previousLevel = LevelOf(left, right);
    if (!gate || !gate->gateOn)
        return true;
    gate->lastLevel = level;
    // A start noted on the last call takes effect now, so the frame after the first loud one is
    // the first frame coded.
    if (gate->startPending) {
        gate->startPending = false;
        gate->started = true;
    }
    if (level < gate->threshold) {
        gate->quietFrames = std::min<LONG>(gate->quietFrames + 1, kWmaMostQuietFrames);
        // A frame lasts 46 ms at 44100 Hz (truncated) and 64 ms at 32000 Hz. With a 3000 ms limit
        // at 44100 Hz, the 66th quiet frame (3036 ms) turns silent on, and the first 65 are still
        // coded.
        const LONG frameMs = kWmaFrameSamples * 1000 / m_stream.sampleRate;
        if (gate->quietFrames * frameMs > gate->silenceLimitMs && gate->started && !gate->silent)
            gate->silent = true;
        // Before the start every quiet frame is skipped; after it, quiet frames are coded until
        // the limit passes.
        return gate->started && !gate->silent;
    }
    // Any loud frame ends a silent stretch at once and restarts the quiet count.
    gate->quietFrames = 0;
    gate->silent = false;
    if (gate->started)
        return true;
    // The first sound: the stream starts afresh from the next frame.
    gate->startPending = true;
    // Restart zeroes m_previousLevel, so the level just measured is put back for the next frame's
    // decision.
    const LONG keep = m_previousLevel;
    Restart();
    m_previousLevel = keep;
    return false;
}

int CWmaEncoder::EncodeFrame(const std::int16_t* left, const std::int16_t* right)
{
    // A frame the gate skips returns 0; only a closed coder gives -1 here.
    if (!m_coder.IsOpen() || !Gate(left, right))
        return m_coder.IsOpen() ? 0 : -1;
    if (m_framesInBlock == 0)
        BeginBlock();
    // Prime runs once per stream, after BeginBlock, and fills slot 0, so the first block carries
    // framesPerBlock − 1 frames of sound.
    if (!m_primed && !Prime())
        return -1;
    // Frames sit back to back after the header; the caller must call AdvancePacket once
    // BlockComplete holds and before the next frame, since this offset grows with m_framesInBlock.
    std::uint8_t* at = m_packet.data() + kWmaPayloadHeaderBytes + m_framesInBlock * m_coder.FrameBytes();
    if (!m_coder.Encode(left, right, at)) {
        NKDbgPrintfW(u"!!! warning [CWmaEncoder] EncodeFrame() : the coder failed, at [%ld]\r\n", GetTickCount());
        return -1;
    }
    ++m_framesInBlock;
    ++m_framesCoded;
    return 0;
}

// A stream begins with a frame of silence: the decoder keeps the first
// frame coded to itself, and so gives out every frame of the sound.
bool CWmaEncoder::Prime()
{
    // The same silent buffer serves as both channels; this frame is not counted in m_framesCoded.
    const std::vector<std::int16_t> silence(kWmaFrameSamples, 0);
    std::uint8_t* at = m_packet.data() + kWmaPayloadHeaderBytes;
    if (!m_coder.Encode(silence.data(), silence.data(), at))
        return false;
    m_primed = true;
    ++m_framesInBlock;
    return true;
}

bool CWmaEncoder::BlockComplete() const
{
    return m_framesInBlock == m_stream.framesPerBlock;
}

void CWmaEncoder::AdvancePacket()
{
    // The send time moves by the duration written into the finished packet, before m_blocksDone
    // changes, so BlockDurationMs still describes that block here.
    m_sendTimeMs += BlockDurationMs();
    ++m_packetCount;
    ++m_blocksDone;
    m_mediaObject = static_cast<BYTE>(m_mediaObject + 1);
    m_framesInBlock = 0;
}

void CWmaEncoder::FillHeader(std::uint8_t* header, std::uint64_t fileLength) const
{
    // The template is rebuilt on every call, so the header can be filled again as the file grows;
    // the fields below then overwrite it.
    WriteTemplate(header);
    NKDbgPrintfW(u"File Length : %d\n", static_cast<int>(fileLength));
    // Every packet has the same size, 27 + B + 2, so the minimum and maximum packet sizes are
    // equal.
    const DWORD packetSize = static_cast<DWORD>(m_payloadBytes + kWmaPayloadHeaderBytes + kWmaPacketPaddingBytes);
    PutAt(header, kFileSize, fileLength, 8);
    PutAt(header, kDataPackets, m_packetCount, 8);
    // Play duration includes the preroll and send duration does not; both are in 100 ns units,
    // while the preroll field stays in milliseconds.
    PutAt(header, kPlayDuration, static_cast<std::uint64_t>(m_sendTimeMs + m_stream.prerollMs) * k100nsPerMs, 8);
    PutAt(header, kSendDuration, static_cast<std::uint64_t>(m_sendTimeMs) * k100nsPerMs, 8);
    PutAt(header, kPreroll, static_cast<std::uint64_t>(m_stream.prerollMs), 8);
    PutAt(header, kMinPacketSize, packetSize, 4);
    PutAt(header, kMaxPacketSize, packetSize, 4);
    PutAt(header, kMaxBitRate, m_effectiveBitRate, 4);
    PutAt(header, kChannels, static_cast<WORD>(m_stream.channels), 2);
    PutAt(header, kSamplesPerSec, static_cast<DWORD>(m_stream.sampleRate), 4);
    PutAt(header, kAvgBytesPerSec, m_effectiveBitRate / 8, 4);
    // Block alignment is one frame's bytes, so the decoder takes a payload frame by frame; the
    // super block alignment and spread lengths are the whole block.
    PutAt(header, kBlockAlign, static_cast<WORD>(m_coder.FrameBytes()), 2);
    PutAt(header, kBitsPerSample, 16, 2);
    PutAt(header, kFormatExtraBytes, kFormatExtra, 2);
    PutAt(header, kSamplesPerBlock, static_cast<DWORD>(kWmaFrameSamples), 4);
    PutAt(header, kEncodeOptions, static_cast<WORD>(m_coder.EncodeOptions()), 2);
    PutAt(header, kSuperBlockAlign, static_cast<DWORD>(m_payloadBytes), 4);
    PutAt(header, kSpreadPacketLength, static_cast<WORD>(m_payloadBytes), 2);
    PutAt(header, kSpreadChunkLength, static_cast<WORD>(m_payloadBytes), 2);
    // Only a rate RateText names replaces "128"; 32000 Hz replaces "44", and mono replaces
    // "stereo" with "mono" and two spaces, which keeps the text's length.
    if (const std::string rate = RateText(m_config.bitRate); !rate.empty())
        PutTextAt(header, kCodecRateText, rate.substr(0, kRateTextChars));
    if (m_stream.sampleRate == kRate32)
        PutTextAt(header, kCodecSampleRateText, "32");
    if (m_stream.channels == 1)
        PutTextAt(header, kCodecChannelText, "mono  ");
    // The Data object starts at 462 and counts its own 50-byte head, so its size is the file
    // length less the Header object.
    PutAt(header, kDataObjectSize, fileLength - kWmaHeaderObjectBytes, 8);
    PutAt(header, kDataTotalPackets, m_packetCount, 8);
}

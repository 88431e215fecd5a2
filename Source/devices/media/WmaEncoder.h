// The call recorder's Windows Media Audio encoder: WMA version 2 (format
// tag 0x0161) in the Advanced Systems Format. Frames of 2048 samples per
// channel are coded by the platform's WMA frame coder; this encoder groups
// them into blocks, one block per ASF data packet, writes each packet's
// 27-byte payload header and padding, keeps the stream's timing, runs the
// level gate that can skip quiet stretches, and fills the 512-byte file
// header (the ASF Header object and the head of the Data object) at the end.
//
// A block is framesPerBlock coded frames of the coder's fixed frame size;
// the payload of a packet is exactly one block (B bytes), so a packet is
// 27 + B + 2 bytes. The decoder is told the frame size as its block
// alignment and decodes the frames of a payload one by one.
#pragma once

#include "platform/base/Types.h"
#include "platform/media/WmaFrameCoder.h"

#include <cstdint>
#include <vector>

inline constexpr WORD kWmaFormatTag = 0x0161;
inline constexpr int kWmaFrameSamples = 2048;
inline constexpr int kWmaPayloadHeaderBytes = 27;
inline constexpr int kWmaPacketPaddingBytes = 2;
inline constexpr int kWmaFileHeaderBytes = 512;
// The Header object; the Data object's 50-byte head follows it.
inline constexpr int kWmaHeaderObjectBytes = 462;
inline constexpr int kWmaMostQuietFrames = 768;

// The level gate, shared by the recorder and the encoder. The level is the
// mean square of a frame's samples (both channels).
struct WmaLevelGate {
    LONG threshold = 0;
    LONG silenceLimitMs = 0;
    LONG quietFrames = 0;      // at most kWmaMostQuietFrames
    LONG lastLevel = 0;        // written by the encoder
    bool gateOn = false;       //
    bool silent = false;       // a quiet stretch longer than the limit is being skipped
    bool startPending = false; // the first sound was heard at the last frame
    bool started = true;       // frames are coded and packets emitted
};

// Stores threshold and limit, clears the quiet count, silent and start
// pending; a gate that is off starts at once.
void WmaSetupGate(WmaLevelGate* gate, bool on, LONG threshold, LONG silenceLimitMs);

// What the bit rate chooses.
struct WmaStreamParams {
    int sampleRate = 0;
    int channels = 0;
    int framesPerBlock = 0;
    int prerollMs = 0;
};
WmaStreamParams WmaStreamFor(int bitRate);

class CWmaEncoder {
public:
    struct Config {
        int bitRate = 128000;
    };

    // Sets the stream up for the bit rate and clears the state: 0, or -1
    // when the frame coder cannot be opened. The gate (may be null: none)
    // must outlive the encoder's use.
    int Init(const Config& config, WmaLevelGate* gate = nullptr);

    // Consumes one frame of kWmaFrameSamples per channel (right is ignored
    // for one channel): the level gate may skip it; else it is coded into
    // the current block, which begins with its payload header. 0, or -1
    // when the coder fails (the frame is lost).
    int EncodeFrame(const std::int16_t* left, const std::int16_t* right);

    // The current block holds all its frames: Packet() is the whole packet.
    bool BlockComplete() const;
    const std::uint8_t* Packet() const { return m_packet.data(); }
    int PacketBytes() const { return static_cast<int>(m_packet.size()); }
    // After the complete packet was written out: the timing moves on by the
    // block and the next block begins.
    void AdvancePacket();

    // The 512-byte file header for a file of fileLength bytes (header
    // included) holding the packets written so far.
    void FillHeader(std::uint8_t* header, std::uint64_t fileLength) const;

    const WmaStreamParams& Stream() const { return m_stream; }
    // B: the bytes of one block.
    int PayloadBytes() const { return m_payloadBytes; }
    int FrameBytes() const { return m_coder.FrameBytes(); }
    // The header's bit rate: the block's bits over its time, rounded up to
    // a multiple of 8.
    DWORD EffectiveBitRate() const { return m_effectiveBitRate; }
    DWORD SendTimeMs() const { return m_sendTimeMs; }
    DWORD PacketCount() const { return m_packetCount; }
    // Frames coded since the stream began (the gate's skipped ones and the
    // start-up frame are not).
    DWORD FramesCoded() const { return m_framesCoded; }
    // The duration the current block's payload header carries.
    WORD BlockDurationMs() const;

private:
    bool Gate(const std::int16_t* left, const std::int16_t* right);
    bool Restart();
    bool Prime();
    void BeginBlock();
    LONG LevelOf(const std::int16_t* left, const std::int16_t* right) const;
    std::uint64_t BlockStartSamples() const;
    std::uint64_t BlockEndSamples() const;

    platform::media::WmaFrameCoder m_coder;
    Config m_config;
    WmaStreamParams m_stream;
    WmaLevelGate* m_gate = nullptr;
    int m_payloadBytes = 0;
    DWORD m_effectiveBitRate = 0;
    std::vector<std::uint8_t> m_packet;
    int m_framesInBlock = 0;
    DWORD m_sendTimeMs = 0;
    DWORD m_packetCount = 0;
    DWORD m_framesCoded = 0;
    bool m_primed = false; // the start-up frame is coded
    BYTE m_mediaObject = 1;
    std::uint64_t m_blocksDone = 0; // since the stream began
    LONG m_previousLevel = 0;
};

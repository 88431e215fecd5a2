/*
 * Simulates a Bluetooth phone module on a serial port, together with the phone it talks to.
 * Receive reassembles the unit's command frames and passes each one down the chain Handle →
 * HandleLink → HandleCall → HandlePlayer, and every reply leaves through Emit. The test and
 * console methods (Pair, Ring, Play and the others) change the same pairing, connection, call and
 * profile state and emit unsolicited frames. All of this state is guarded by m_lock, and the
 * methods named …Locked, plus the Handle chain, expect that lock to be held already. The
 * phone-book download and the voice or ring sound advance in timed steps on the board scheduler.
 * Pairings, contacts and tracks can be kept in a media folder and read back from it.
 */
#include "sim/phone/BluetoothPhone.h"

#include "platform/base/Clock.h"
#include "platform/ui/Sound.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"
#include "sim/phone/PhoneFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace sim {

namespace {

// Each command from the unit starts with these four bytes. The byte after them counts the code
// byte plus its payload, so a whole frame takes 5 + that count bytes.
constexpr BYTE kPrefix[] = {0x01, 0xCD, 0xFF, 0xCD};
// Each reply frame starts with this byte, followed by a length byte (payload size + 1) and then
// the reply code.
constexpr BYTE kFrameStart = 0xCD;
constexpr BYTE kVersion[] = {0x05, 0x01, 0x00, 0x12};
constexpr BYTE kOk = 0x00;
constexpr BYTE kFailed = 0x01;

// Commands the module takes.
enum BluetoothPhoneCommand : BYTE {
    CMD_SEARCH = 0x00,
    CMD_SEARCH_CANCEL = 0x01,
    CMD_READ_PAIRINGS = 0x03,
    CMD_DELETE_PAIRING = 0x04,
    CMD_STATUS = 0x05,
    CMD_RECONNECT_FIRST = 0x09,
    CMD_RECONNECT_OTHER = 0x0A,
    CMD_CONNECT = 0x0F,
    CMD_DISCONNECT = 0x10,
    CMD_START_UP = 0x14,
    CMD_LEVEL1 = 0x27,
    CMD_LEVEL3 = 0x29,
    CMD_ANSWER = 0x2C,
    CMD_END = 0x2D,
    CMD_REJECT = 0x2E,
    CMD_REDIAL = 0x2F,
    CMD_DIAL = 0x30,
    CMD_AUDIO_TRANSFER = 0x31,
    CMD_DIGIT = 0x32,
    CMD_VOICE_DIAL = 0x3C,
    CMD_PLAY = 0x41,
    CMD_PAUSE = 0x42,
    CMD_A2DP_CONNECT = 0x51,
    CMD_A2DP_DISCONNECT = 0x52,
    CMD_LEVEL2 = 0x55,
    CMD_STOP = 0x58,
    CMD_FORWARD = 0x59,
    CMD_BACKWARD = 0x5A,
    CMD_OPTION = 0x60,
    CMD_PB_START = 0x64,
    CMD_PB_STOP = 0x6B,
    CMD_VERSION = 0x70,
    CMD_LOOPBACK_START = 0x73,
    CMD_LOOPBACK_STOP = 0x74,
};

// Frames the module sends.
enum Reply : BYTE {
    RPL_SEARCH = 0x81,
    RPL_PAIRED = 0x82,
    RPL_PAIRING_DELETED = 0x85,
    RPL_STATUS = 0x86,
    RPL_REMOTE_NAME = 0x8A,
    RPL_HF_STATE = 0x90,
    RPL_HF_CONNECT = 0x91,
    RPL_HF_PROFILE = 0x92,
    RPL_HF_DISCONNECT = 0x93,
    RPL_LEVEL1 = 0x96,
    RPL_LEVEL3 = 0x98,
    RPL_ANSWERED = 0x9B,
    RPL_ENDED = 0x9C,
    RPL_REJECTED = 0x9D,
    RPL_REDIALLED = 0x9E,
    RPL_DIGIT = 0xA0,
    RPL_TITLE = 0xA8,
    RPL_FOUND = 0xAA,
    RPL_VOICE_DIAL = 0xAB,
    RPL_CALL_AUDIO = 0xAE,
    RPL_CALLER = 0xAF,
    RPL_AUDIO_PHONE = 0xB1,
    RPL_AUDIO_UNIT = 0xB2,
    RPL_PB = 0xBB,
    RPL_A2DP_STATE = 0xC0,
    RPL_A2DP_CONNECT = 0xC1,
    RPL_A2DP_DISCONNECT = 0xC2,
    RPL_LEVEL2 = 0xC3,
    RPL_PLAYER = 0xC5,
    RPL_PB_STATE = 0xC7,
    RPL_AVRCP_STATE = 0xCF,
    RPL_VERSION = 0xD0,
    RPL_ACK = 0xE0,
    RPL_OPTION = 0xE2,
};

// Profile states as the module reports them.
constexpr int kHfConnectable = 2;
constexpr int kHfConnected = 3;
constexpr int kHfOutgoing = 4;
constexpr int kHfIncoming = 5;
constexpr int kHfActive = 6;
constexpr int kA2dpIdle = 0;
constexpr int kA2dpConnected = 2;
constexpr int kA2dpStreaming = 3;
constexpr int kAvrcpIdle = 1;
constexpr int kAvrcpConnected = 3;
constexpr int kPbReady = 0;
constexpr int kPbConnected = 2;
constexpr int kPbDownloading = 3;

// Appended after the contacts to close the phone-book stream that Pump sends.
const std::string kStreamEnd = "\r\n\xCD\x02\xBC\x01\r\n";

// Builds a payload made of a leading byte, a length byte and at most 240 bytes of text; longer
// text is cut off. For example, first 1 with "Hello" gives 01 05 followed by the five letters.
std::vector<BYTE> Counted(BYTE first, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), 0xF0);
    std::vector<BYTE> payload(2 + length);
    payload[0] = first;
    payload[1] = static_cast<BYTE>(length);
    std::copy_n(text.data(), length, payload.data() + 2);
    return payload;
}

} // namespace

CBluetoothPhone::CBluetoothPhone() = default;

// Withdraws the callbacks scheduled under both owner keys: the phone itself (reconnect and stream
// retries) and m_voiceOwner (voice ticks). Every one of these lambdas captures this.
CBluetoothPhone::~CBluetoothPhone()
{
    CBoardScheduler::Shared().Cancel(this);
    CBoardScheduler::Shared().Cancel(&m_voiceOwner);
}

std::shared_ptr<CBluetoothPhone> CBluetoothPhone::Install(LPCWSTR port)
{
    return InstallSerialPeer(std::make_shared<CBluetoothPhone>(), port);
}

// Hashes the name byte by byte: xor the byte in, then multiply, with 32-bit wrap-around. The hash
// is placed after the two fixed bytes, high byte first. The same name therefore always yields the
// same address, which lets pairings stored by name get their addresses back.
CBluetoothPhone::Address CBluetoothPhone::AddressOf(const std::string& name)
{
    // A stable address per name: a company part and a hash of the name.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return {0x00,
            0x1A,
            static_cast<BYTE>(hash >> 24),
            static_cast<BYTE>(hash >> 16),
            static_cast<BYTE>(hash >> 8),
            static_cast<BYTE>(hash)};
}

// Clears the input buffer, so that bytes left over from an earlier session cannot join a frame in
// the new one.
void CBluetoothPhone::OnOpen()
{
    std::lock_guard guard(m_lock);
    m_open = true;
    m_input.clear();
}

// Discards any unsent phone-book stream. Scheduler callbacks for this owner are cancelled only
// after the lock has been released.
void CBluetoothPhone::OnClose()
{
    {
        std::lock_guard guard(m_lock);
        m_open = false;
        m_stream.clear();
        m_streaming = false;
    }
    CBoardScheduler::Shared().Cancel(this);
}

void CBluetoothPhone::Receive(const BYTE* data, std::size_t size)
{
    std::lock_guard guard(m_lock);
    m_input.insert(m_input.end(), data, data + size);
    TakeCommands();
}

// Pulls complete frames out of m_input until none is left. For example, 01 CD FF CD 03 70 AA BB
// gives count 3, code 0x70 and payload AA BB, and all 8 bytes are consumed. Every code is recorded
// before the fault plan is checked. A Call rule keyed by the code with Refuse sends the command's
// failure reply in place of handling it; any other rule lets the command be handled as usual.
void CBluetoothPhone::TakeCommands()
{
    for (;;) {
        const auto start = std::search(m_input.begin(), m_input.end(), std::begin(kPrefix), std::end(kPrefix));
        // Keep what may be the start of a prefix.
        const std::size_t keep = std::min<std::size_t>(m_input.size(), sizeof kPrefix - 1);
        if (start == m_input.end()) {
            m_input.erase(m_input.begin(), m_input.end() - static_cast<std::ptrdiff_t>(keep));
            return;
        }
        m_input.erase(m_input.begin(), start);
        // At least the prefix, the count and the code must be present before the count can be
        // read.
        if (m_input.size() < sizeof kPrefix + 2)
            return;
        const std::size_t len = m_input[4];
        // A count of zero cannot hold a code. Dropping only the prefix's first byte makes the next
        // search start beyond this prefix.
        if (len == 0) {
            m_input.erase(m_input.begin());
            continue;
        }
        // Waits until the whole frame has arrived.
        if (m_input.size() < sizeof kPrefix + 1 + len)
            return;
        const BYTE code = m_input[5];
        const std::vector<BYTE> payload(m_input.begin() + 6, m_input.begin() + 5 + static_cast<std::ptrdiff_t>(len));
        m_input.erase(m_input.begin(), m_input.begin() + 5 + static_cast<std::ptrdiff_t>(len));
        m_commands.Add(code);
        const std::optional<FaultRule> fault = Faults().Next(FaultWhen::Call, code);
        if (fault && fault->what == FaultWhat::Refuse)
            Refuse(code);
        else
            Handle(code, payload);
    }
}

// Commands not in the table get no reply at all. For example, a refused 0x0F answers
// RPL_HF_CONNECT with kFailed. A refused phone-book start gets the same RPL_PB 0 that a
// disconnected one gets.
void CBluetoothPhone::Refuse(BYTE code)
{
    // The failure reply of each command that has one; the others go
    // unanswered.
    struct Failure {
        BYTE command;
        BYTE reply;
        std::vector<BYTE> payload;
    };
    static const Failure kFailures[] = {
        {CMD_DELETE_PAIRING, RPL_PAIRING_DELETED, {kFailed}},
        {CMD_CONNECT, RPL_HF_CONNECT, {kFailed}},
        {CMD_RECONNECT_FIRST, RPL_HF_CONNECT, {kFailed}},
        {CMD_RECONNECT_OTHER, RPL_HF_CONNECT, {kFailed}},
        {CMD_A2DP_CONNECT, RPL_A2DP_CONNECT, {kFailed, 0}},
        {CMD_A2DP_DISCONNECT, RPL_A2DP_DISCONNECT, {kFailed}},
        {CMD_ANSWER, RPL_ANSWERED, {kFailed}},
        {CMD_END, RPL_ENDED, {kFailed}},
        {CMD_REJECT, RPL_REJECTED, {kFailed}},
        {CMD_REDIAL, RPL_REDIALLED, {kFailed}},
        {CMD_DIGIT, RPL_DIGIT, {kFailed}},
        {CMD_VOICE_DIAL, RPL_VOICE_DIAL, {kFailed}},
        {CMD_PLAY, RPL_PLAYER, {kFailed}},
        {CMD_PAUSE, RPL_PLAYER, {kFailed}},
        {CMD_STOP, RPL_PLAYER, {kFailed}},
        {CMD_FORWARD, RPL_PLAYER, {kFailed}},
        {CMD_BACKWARD, RPL_PLAYER, {kFailed}},
        {CMD_PB_START, RPL_PB, {0}},
    };
    for (const Failure& failure : kFailures) {
        if (failure.command == code) {
            Emit(failure.reply, failure.payload);
            return;
        }
    }
}

// Frames are dropped without a trace while the peer is silent or the port is closed. For example,
// RPL_LEVEL1 with payload {5} goes out as CD 02 96 05. Frame rules in the fault plan are keyed by
// the reply code.
void CBluetoothPhone::Emit(BYTE code, std::vector<BYTE> payload)
{
    if (IsSilent() || !m_open)
        return;
    std::vector<BYTE> frame{kFrameStart, static_cast<BYTE>(payload.size() + 1), code};
    frame.insert(frame.end(), payload.begin(), payload.end());
    if (auto fault = Faults().Next(FaultWhen::Frame, code)) {
        if (fault->what == FaultWhat::Silence)
            return;
        if (fault->what == FaultWhat::Garble)
            frame[1] = 0; // a frame the unit cannot take
    }
    Transmit(frame);
}

// Records the state so that CMD_STATUS can report it.
void CBluetoothPhone::EmitHf(int state)
{
    m_hf = state;
    Emit(RPL_HF_STATE, {static_cast<BYTE>(state)});
}

void CBluetoothPhone::EmitA2dp(int state)
{
    m_a2dp = state;
    Emit(RPL_A2DP_STATE, {static_cast<BYTE>(state)});
}

// The payload is the six address bytes, a length byte, and at most 240 bytes of the name. The
// length byte just pushed also serves as the number of name bytes to copy.
void CBluetoothPhone::EmitNamed(BYTE code, const std::string& name, const Address& address)
{
    std::vector<BYTE> payload(address.begin(), address.end());
    payload.push_back(static_cast<BYTE>(std::min<std::size_t>(name.size(), 0xF0)));
    payload.insert(payload.end(), name.begin(), name.begin() + payload.back());
    Emit(code, payload);
}

// Returns a pointer into m_pairings. Any push_back or erase on that vector invalidates it.
const CBluetoothPhone::Pairing* CBluetoothPhone::FindPairing(const Address& address) const
{
    for (const Pairing& pairing : m_pairings) {
        if (pairing.address == address)
            return &pairing;
    }
    return nullptr;
}

// Handles commands that need no connection logic and passes the rest on. first is the first
// payload byte, or 0 when the payload is empty.
void CBluetoothPhone::Handle(BYTE code, const std::vector<BYTE>& payload)
{
    const BYTE first = payload.empty() ? 0 : payload[0];
    switch (code) {
    case CMD_VERSION:
        Emit(RPL_VERSION, std::vector<BYTE>(std::begin(kVersion), std::end(kVersion)));
        break;
    case CMD_LEVEL1:
    case CMD_LEVEL2:
    case CMD_LEVEL3: {
        // Indexes follow the level numbers, not the command codes, which do not rise in the same
        // order.
        const int which = code == CMD_LEVEL1 ? 0 : code == CMD_LEVEL2 ? 1 : 2;
        m_levels[which] = first;
        Emit(code == CMD_LEVEL1 ? RPL_LEVEL1 : code == CMD_LEVEL2 ? RPL_LEVEL2 : RPL_LEVEL3, {first});
        break;
    }
    case CMD_START_UP:
    case CMD_LOOPBACK_START:
    case CMD_LOOPBACK_STOP:
        Emit(RPL_ACK, {code});
        // Start-up may bring a phone that is in reach back after a delay.
        if (code == CMD_START_UP)
            ReconnectLaterLocked();
        break;
    case CMD_STATUS:
        // Sends the number of pairings followed by the HF, A2DP, AVRCP and phone-book states, one
        // byte each.
        Emit(RPL_STATUS,
             {static_cast<BYTE>(m_pairings.size()), static_cast<BYTE>(m_hf), static_cast<BYTE>(m_a2dp),
              static_cast<BYTE>(m_avrcp), static_cast<BYTE>(m_pb)});
        break;
    case CMD_OPTION:
        Emit(RPL_OPTION, {kOk});
        break;
    case CMD_PB_START:
        if (!m_connected) {
            Emit(RPL_PB, {0});
            break;
        }
        StartDownload();
        break;
    case CMD_PB_STOP:
        m_stream.clear();
        m_streaming = false;
        Emit(RPL_PB, {0});
        if (m_connected) {
            m_pb = kPbConnected;
            Emit(RPL_PB_STATE, {kPbConnected});
        }
        break;
    default:
        HandleLink(code, payload);
        break;
    }
}

// Handles search, pairing, connection and A2DP commands.
void CBluetoothPhone::HandleLink(BYTE code, const std::vector<BYTE>& payload)
{
    switch (code) {
    case CMD_SEARCH:
        m_searching = true;
        Emit(RPL_SEARCH, {1});
        // Only the phone named m_name is in reach, and it is reported only while it is not already
        // connected.
        if (!m_connected)
            EmitNamed(RPL_FOUND, m_name, AddressOf(m_name));
        break;
    case CMD_SEARCH_CANCEL:
        m_searching = false;
        Emit(RPL_SEARCH, {0});
        break;
    case CMD_READ_PAIRINGS:
        for (const Pairing& pairing : m_pairings)
            EmitNamed(RPL_FOUND, pairing.name, pairing.address);
        break;
    case CMD_DELETE_PAIRING: {
        Address address{};
        std::copy_n(payload.begin(), std::min(payload.size(), address.size()), address.begin());
        // Only a payload of exactly six bytes can name a pairing; a shorter one is partly copied
        // but then rejected.
        const Pairing* pairing = payload.size() == address.size() ? FindPairing(address) : nullptr;
        // Disconnects first while pairing still points into the vector; erasing the entry
        // invalidates that pointer.
        if (pairing && m_connected && pairing->address == AddressOf(m_name))
            DisconnectLocked();
        if (pairing) {
            m_pairings.erase(m_pairings.begin() + (pairing - m_pairings.data()));
            KeepPairingsLocked();
        }
        Emit(RPL_PAIRING_DELETED, {pairing ? kOk : kFailed});
        break;
    }
    case CMD_CONNECT: {
        Address address{};
        std::copy_n(payload.begin(), std::min(payload.size(), address.size()), address.begin());
        // On success, ConnectLocked sends its own frames, so this branch only reports failure.
        if (payload.size() != address.size() || !ConnectLocked(address))
            Emit(RPL_HF_CONNECT, {kFailed});
        break;
    }
    case CMD_RECONNECT_FIRST:
    case CMD_RECONNECT_OTHER:
        if (m_connected || !ConnectLocked(AddressOf(m_name)))
            Emit(RPL_HF_CONNECT, {kFailed});
        break;
    case CMD_DISCONNECT:
        DisconnectLocked();
        break;
    case CMD_A2DP_CONNECT:
        Emit(RPL_A2DP_CONNECT, {m_connected ? kOk : kFailed, 0});
        if (m_connected && m_a2dp < kA2dpConnected)
            EmitA2dp(kA2dpConnected);
        break;
    case CMD_A2DP_DISCONNECT:
        // The reply is OK only if A2DP was connected or streaming.
        Emit(RPL_A2DP_DISCONNECT, {m_a2dp >= kA2dpConnected ? kOk : kFailed});
        if (m_a2dp != kA2dpIdle)
            EmitA2dp(kA2dpIdle);
        break;
    default:
        HandleCall(code, payload);
        break;
    }
}

// Handles call commands. Anything that is not a call command goes on to HandlePlayer.
void CBluetoothPhone::HandleCall(BYTE code, const std::vector<BYTE>& payload)
{
    switch (code) {
    case CMD_DIAL:
    case CMD_REDIAL:
        // Dial stores the number even when no call can start, so a later redial reuses it.
        if (code == CMD_DIAL)
            m_dialled.assign(payload.begin(), payload.end());
        if (code == CMD_REDIAL)
            Emit(RPL_REDIALLED, {m_connected && !m_dialled.empty() ? kOk : kFailed});
        // A call starts only when a phone is connected, no call is up and there is a number. Dial
        // itself sends no reply frame; a successful dial is shown only by the HF state changing to
        // outgoing.
        if (m_connected && m_call == Call::None && !m_dialled.empty()) {
            HoldMusicForCallLocked();
            m_call = Call::Outgoing;
            m_number = m_dialled;
            m_audioOnPhone = false;
            EmitHf(kHfOutgoing);
        }
        break;
    case CMD_ANSWER:
        Emit(RPL_ANSWERED, {m_call == Call::Incoming ? kOk : kFailed});
        // Only a ringing call can be answered from the unit. The test-side Answer also accepts
        // outgoing calls.
        if (m_call == Call::Incoming) {
            m_call = Call::Active;
            EmitHf(kHfActive);
            Emit(RPL_CALL_AUDIO, {1});
            StartVoiceLocked();
        }
        break;
    case CMD_END:
    case CMD_REJECT:
        Emit(code == CMD_END ? RPL_ENDED : RPL_REJECTED, {m_call != Call::None ? kOk : kFailed});
        // Does nothing when no call is up; the failure reply has already been sent.
        EndCallLocked();
        break;
    case CMD_AUDIO_TRANSFER:
        // Toggles even when no call is up. The reply code tells which side now carries the audio.
        m_audioOnPhone = !m_audioOnPhone;
        Emit(m_audioOnPhone ? RPL_AUDIO_PHONE : RPL_AUDIO_UNIT, {m_call != Call::None ? kOk : kFailed});
        break;
    case CMD_DIGIT:
        Emit(RPL_DIGIT, {m_call == Call::Active ? kOk : kFailed});
        break;
    case CMD_VOICE_DIAL:
        Emit(RPL_VOICE_DIAL, {m_connected ? kOk : kFailed});
        break;
    default:
        HandlePlayer(code);
        break;
    }
}

// Player commands need a connected phone with A2DP at least connected.
void CBluetoothPhone::HandlePlayer(BYTE code)
{
    const bool audio = m_connected && m_a2dp >= kA2dpConnected;
    switch (code) {
    case CMD_PLAY:
        Emit(RPL_PLAYER, {audio ? kOk : kFailed});
        if (audio && m_a2dp != kA2dpStreaming) {
            EmitA2dp(kA2dpStreaming);
            Emit(RPL_TITLE, Counted(1, m_title));
        }
        break;
    case CMD_PAUSE:
    case CMD_STOP:
        Emit(RPL_PLAYER, {audio ? kOk : kFailed});
        if (m_a2dp == kA2dpStreaming)
            EmitA2dp(kA2dpConnected);
        break;
    case CMD_FORWARD:
    case CMD_BACKWARD:
        Emit(RPL_PLAYER, {audio ? kOk : kFailed});
        if (audio) {
            // The track number never goes below 1; going backward from track 1 stays on track 1.
            m_track = std::max(1, m_track + (code == CMD_FORWARD ? 1 : -1));
            m_title = TrackTitle(m_track);
            Emit(RPL_TITLE, Counted(1, m_title));
        }
        break;
    default:
        break; // a command the module does not know goes unanswered
    }
}

// Only the address of m_name can connect. An unknown phone is paired when there is room; a full
// list fails without emitting anything. Being already connected returns true without sending
// frames. Otherwise the connect frames go out in this order: HF connect, profile, HF state, remote
// name, A2DP, AVRCP, phone book.
bool CBluetoothPhone::ConnectLocked(const Address& address)
{
    if (address != AddressOf(m_name))
        return false; // no such phone in reach
    if (!FindPairing(address)) {
        if (m_pairings.size() >= kMaxPairings)
            return false;
        m_pairings.push_back({m_name, address});
        KeepPairingsLocked();
        Emit(RPL_PAIRED, {kOk});
    }
    if (!m_inReach) {
        m_inReach = true;
        KeepPairingsLocked();
    }
    if (m_connected)
        return true;
    m_connected = true;
    if (m_searching) {
        m_searching = false;
        Emit(RPL_SEARCH, {0});
    }
    Emit(RPL_HF_CONNECT, {kOk});
    Emit(RPL_HF_PROFILE, {0});
    EmitHf(kHfConnected);
    EmitNamed(RPL_REMOTE_NAME, m_name, address);
    EmitA2dp(kA2dpConnected);
    m_avrcp = kAvrcpConnected;
    Emit(RPL_AVRCP_STATE, {kAvrcpConnected});
    m_pb = kPbConnected;
    Emit(RPL_PB_STATE, {kPbConnected});
    return true;
}

// Audio-off is sent only for a call that had audio. Music resumes only if it was streaming when
// the call began and A2DP is still just connected.
void CBluetoothPhone::EndCallLocked()
{
    if (m_call == Call::None)
        return;
    if (m_call == Call::Active || m_call == Call::Held)
        Emit(RPL_CALL_AUDIO, {0});
    m_call = Call::None;
    m_number.clear();
    EmitHf(kHfConnected);
    if (m_musicHeldForCall && m_connected && m_a2dp == kA2dpConnected) {
        EmitA2dp(kA2dpStreaming);
        Emit(RPL_TITLE, Counted(1, m_title));
    }
    m_musicHeldForCall = false;
}

// Remembers whether music was streaming so that EndCallLocked can resume it.
void CBluetoothPhone::HoldMusicForCallLocked()
{
    m_musicHeldForCall = m_a2dp == kA2dpStreaming;
    if (m_musicHeldForCall)
        EmitA2dp(kA2dpConnected);
}

// Drops any call without sending call frames and stops the phone-book stream. m_inReach is left as
// it is, so a later start-up can reconnect the same phone.
void CBluetoothPhone::DisconnectLocked()
{
    if (!m_connected)
        return;
    m_call = Call::None;
    m_musicHeldForCall = false;
    m_stream.clear();
    m_streaming = false;
    if (m_a2dp != kA2dpIdle)
        EmitA2dp(kA2dpIdle);
    Emit(RPL_HF_DISCONNECT, {kOk});
    EmitHf(kHfConnectable);
    m_avrcp = kAvrcpIdle;
    Emit(RPL_AVRCP_STATE, {kAvrcpIdle});
    m_pb = kPbReady;
    Emit(RPL_PB_STATE, {kPbReady});
    m_connected = false;
}

// The stream is a line break, then the contacts, then kStreamEnd. A Stage Silence rule keyed by
// kPhonebookStage supplies, in its detail field, the number of bytes after which the phone goes
// away; -1 means no cut.
void CBluetoothPhone::StartDownload()
{
    Emit(RPL_PB, {1});
    m_pb = kPbDownloading;
    Emit(RPL_PB_STATE, {kPbDownloading});
    // The stream starts on a line of its own, after the frames.
    m_stream.assign({'\r', '\n'});
    m_stream.insert(m_stream.end(), m_contacts.begin(), m_contacts.end());
    m_stream.insert(m_stream.end(), kStreamEnd.begin(), kStreamEnd.end());
    m_streamed = 0;
    m_streaming = true;
    const std::optional<FaultRule> cut = Faults().Next(FaultWhen::Stage, kPhonebookStage);
    m_cutAfter = cut && cut->what == FaultWhat::Silence ? static_cast<long>(cut->detail) : -1;
    Pump();
}

// Sends the stream in pieces of at most kStreamPiece bytes. Transmit returns how many bytes it
// took. A short write reschedules Pump after kStreamRetryMs. For a cut, take a cut at 100 with 80
// bytes already sent: the next piece shrinks to 20 bytes, and once those are taken the phone
// disconnects. A cut at 0 disconnects before anything is sent.
void CBluetoothPhone::Pump()
{
    while (m_streaming && m_open && !IsSilent() && !m_stream.empty()) {
        std::size_t n = std::min(m_stream.size(), kStreamPiece);
        const bool cut = m_cutAfter >= 0 && m_streamed + static_cast<long>(n) >= m_cutAfter;
        if (cut)
            n = static_cast<std::size_t>(std::max(0L, m_cutAfter - m_streamed));
        const std::size_t sent = n ? Transmit(m_stream.data(), n) : 0;
        m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<std::ptrdiff_t>(sent));
        m_streamed += static_cast<long>(sent);
        if (cut && sent == n) {
            m_cutAfter = -1;
            DisconnectLocked(); // the phone went away mid-download
            return;
        }
        if (sent < n) {
            CBoardScheduler::Shared().At(this, platform::NowMs() + kStreamRetryMs, [this] {
                std::lock_guard guard(m_lock);
                Pump();
            });
            return;
        }
    }
    // Only a stream that finished while still connected returns the phone book to the connected
    // state.
    if (m_streaming && m_stream.empty() && m_connected) {
        m_streaming = false;
        m_pb = kPbConnected;
        Emit(RPL_PB_STATE, {kPbConnected});
    }
}

// ---- the voice ----

void CBluetoothPhone::FollowAudio(const std::shared_ptr<CAudioProcessor>& audio)
{
    std::lock_guard guard(m_lock);
    m_audio = audio;
}

int CBluetoothPhone::VoiceBlocks() const
{
    std::lock_guard guard(m_lock);
    return m_voiceBlocks;
}

// Takes no lock; VoiceTick calls it with m_lock already held. The call is heard only while its
// audio is on the unit and the processor reports either call audio or the Bluetooth input as the
// main source.
bool CBluetoothPhone::CallHeard() const
{
    const std::shared_ptr<CAudioProcessor> audio = m_audio.lock();
    if (!audio || m_audioOnPhone)
        return false;
    return audio->Value(AudioIoctl::CallAudio) == 1 || audio->Value(AudioIoctl::MainSource) == kBluetoothInput;
}

int CBluetoothPhone::RingBlocks() const
{
    std::lock_guard guard(m_lock);
    return m_ringBlocks;
}

void CBluetoothPhone::StartVoiceLocked()
{
    // The m_voiceRuns flag keeps a second tick chain from starting alongside the first. The first
    // tick runs at once.
    if (m_audio.expired() || m_voiceRuns)
        return;
    m_voiceRuns = true;
    CBoardScheduler::Shared().At(&m_voiceOwner, platform::NowMs(), [this] { VoiceTick(); });
}

// Each tick produces one block: ring tone while the call is incoming, voice while it is active,
// and only when the call is heard. The tick reschedules itself every kVoiceBlockMs whether or not
// the call is heard. A held or ended call stops the chain, and the samples are queued outside the
// lock.
void CBluetoothPhone::VoiceTick()
{
    std::vector<std::int16_t> samples;
    {
        std::lock_guard guard(m_lock);
        if (m_call != Call::Active && m_call != Call::Incoming) {
            m_voiceRuns = false;
            return; // the call ended (or is held): its sound with it
        }
        if (CallHeard() && m_call == Call::Incoming) {
            samples = m_ring.Next(static_cast<int>(kVoiceBlockMs));
            ++m_ringBlocks;
        } else if (CallHeard()) {
            samples = m_voice.Next(static_cast<int>(kVoiceBlockMs));
            ++m_voiceBlocks;
        }
        CBoardScheduler::Shared().At(&m_voiceOwner, platform::NowMs() + kVoiceBlockMs, [this] { VoiceTick(); });
    }
    if (!samples.empty())
        platform::QueueStreamSound(samples.data(), samples.size());
}

// ---- the phone ----

bool CBluetoothPhone::Pair(const std::string& name)
{
    std::lock_guard guard(m_lock);
    if (name.empty())
        return false;
    // One more phone is turned down before anything changes.
    if (!FindPairing(AddressOf(name)) && m_pairings.size() >= kMaxPairings)
        return false;
    // Disconnects a different phone before switching m_name, because ConnectLocked only reaches
    // the phone named m_name.
    if (m_connected && name != m_name)
        DisconnectLocked();
    const std::string previous = m_name;
    m_name = name;
    if (!ConnectLocked(AddressOf(name))) {
        // On failure the previous name comes back, so a failed pair leaves the state unchanged.
        m_name = previous;
        return false;
    }
    KeepPairingsLocked();
    return true;
}

bool CBluetoothPhone::Connect()
{
    std::lock_guard guard(m_lock);
    // Connects only a phone that is already paired; this method never pairs.
    return !m_connected && FindPairing(AddressOf(m_name)) && ConnectLocked(AddressOf(m_name));
}

bool CBluetoothPhone::Disconnect()
{
    std::lock_guard guard(m_lock);
    if (!m_connected)
        return false;
    DisconnectLocked();
    // Out of reach, the phone is no longer reconnected on start-up; this is kept in the pairings
    // file.
    m_inReach = false;
    KeepPairingsLocked();
    return true;
}

void CBluetoothPhone::ReconnectLaterLocked()
{
    if (!m_inReach || m_connected || !FindPairing(AddressOf(m_name)))
        return;
    // The conditions are checked again when the timer fires, because the phone may have been
    // connected, removed or closed in the meantime.
    CBoardScheduler::Shared().At(this, platform::NowMs() + kReconnectMs, [this] {
        std::lock_guard guard(m_lock);
        if (m_open && m_inReach && !m_connected && FindPairing(AddressOf(m_name)))
            ConnectLocked(AddressOf(m_name));
    });
}

bool CBluetoothPhone::Ring(const std::string& number)
{
    std::lock_guard guard(m_lock);
    if (!m_connected || m_call != Call::None || number.empty())
        return false;
    HoldMusicForCallLocked();
    m_call = Call::Incoming;
    m_number = number;
    m_audioOnPhone = false;
    // A fresh tone makes every ring start from the beginning.
    m_ring = CRingTone();
    EmitHf(kHfIncoming);
    Emit(RPL_CALLER, Counted(0, number));
    StartVoiceLocked();
    return true;
}

bool CBluetoothPhone::Answer()
{
    std::lock_guard guard(m_lock);
    // The test side can also answer an outgoing call, standing for the remote party picking up.
    if (m_call != Call::Incoming && m_call != Call::Outgoing)
        return false;
    m_call = Call::Active;
    EmitHf(kHfActive);
    Emit(RPL_CALL_AUDIO, {1});
    StartVoiceLocked();
    return true;
}

bool CBluetoothPhone::Hold()
{
    std::lock_guard guard(m_lock);
    if (m_call != Call::Active && m_call != Call::Held)
        return false;
    // Toggles between active and held. Resuming restarts the voice, because VoiceTick stopped its
    // chain when the call was held.
    const bool resume = m_call == Call::Held;
    m_call = resume ? Call::Active : Call::Held;
    Emit(RPL_CALL_AUDIO, {static_cast<BYTE>(resume ? 1 : 0)});
    if (resume)
        StartVoiceLocked();
    return true;
}

bool CBluetoothPhone::Hangup()
{
    std::lock_guard guard(m_lock);
    if (m_call == Call::None)
        return false;
    EndCallLocked();
    return true;
}

void CBluetoothPhone::SetContacts(std::string vcards)
{
    std::lock_guard guard(m_lock);
    m_contacts = std::move(vcards);
    // A phone book the phone could not keep whole is served, not kept.
    if (!m_mediaFolder.empty())
        KeepBoardState(m_mediaFolder + "/" + kPhoneContactsFile,
                       PhoneContactsFault(m_contacts) ? std::string_view() : std::string_view(m_contacts));
}

void CBluetoothPhone::SetTracks(std::vector<std::string> titles)
{
    std::lock_guard guard(m_lock);
    m_tracks = std::move(titles);
    m_title = TrackTitle(m_track);
    if (!m_mediaFolder.empty())
        KeepBoardState(m_mediaFolder + "/" + kPhoneTracksFile, PhoneFileText(m_tracks));
}

// Each file is read through its fault check; a missing or rejected file leaves the current value
// in place.
void CBluetoothPhone::KeepMediaIn(const std::string& folder)
{
    std::lock_guard guard(m_lock);
    m_mediaFolder = folder;
    if (std::optional<std::string> contacts
        = ReadBoardState(folder + "/" + kPhoneContactsFile, kBoardFileBytes, PhoneContactsFault))
        m_contacts = std::move(*contacts);
    if (std::optional<std::string> tracks
        = ReadBoardState(folder + "/" + kPhoneTracksFile, kBoardFileBytes, PhoneTracksFault))
        m_tracks = PhoneFileLines(*tracks);
    m_title = TrackTitle(m_track);
    if (std::optional<std::string> kept
        = ReadBoardState(folder + "/" + kPhonePairingsFile, kBoardFileBytes, PhonePairingsFault)) {
        // The first line names the phone in reach, empty when none is; the
        // check made sure it has its end.
        const std::size_t end = kept->find('\n');
        std::string first = kept->substr(0, end);
        if (!first.empty() && first.back() == '\r')
            first.pop_back();
        // Addresses are recomputed from the names, and at most kMaxPairings names are taken.
        const std::vector<std::string> names = PhoneFileLines(std::string_view(*kept).substr(end + 1));
        m_pairings.clear();
        for (std::size_t i = 0; i < names.size() && m_pairings.size() < kMaxPairings; ++i)
            m_pairings.push_back({names[i], AddressOf(names[i])});
        m_inReach = !first.empty();
        // Out of reach, the phone that comes back is the first registered.
        if (m_inReach)
            m_name = first;
        else if (!m_pairings.empty())
            m_name = m_pairings.front().name;
    }
}

// Writes the in-reach name (empty when none), then one paired name per line. For example, P1 in
// reach with P1 and P2 paired gives "P1\nP1\nP2\n".
void CBluetoothPhone::KeepPairingsLocked()
{
    if (m_mediaFolder.empty())
        return;
    std::string text = (m_inReach ? m_name : std::string()) + "\n";
    for (const Pairing& pairing : m_pairings)
        text += pairing.name + "\n";
    KeepBoardFile(m_mediaFolder + "/" + kPhonePairingsFile, text);
}

bool CBluetoothPhone::IsWaveLine(const std::string& line)
{
    // Needs more than four characters, so ".wav" alone is not a wave line; the comparison ignores
    // case. For example, "song.WAV" is a wave line.
    std::string ending = line.size() > 4 ? line.substr(line.size() - 4) : std::string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending == ".wav";
}

std::string CBluetoothPhone::TitleOfLine(const std::string& line)
{
    // For example, "music/song.wav" gives the title "song".
    return IsWaveLine(line) ? std::filesystem::path(line).stem().string() : line;
}

std::optional<CBluetoothPhone::Playing> CBluetoothPhone::Streaming() const
{
    std::lock_guard guard(m_lock);
    if (!m_connected || m_a2dp != kA2dpStreaming)
        return std::nullopt;
    // wave stays empty when no wave line has the current title.
    Playing playing{m_title, {}};
    for (const std::string& line : m_tracks) {
        if (IsWaveLine(line) && TitleOfLine(line) == m_title) {
            playing.wave = line;
            break;
        }
    }
    return playing;
}

std::string CBluetoothPhone::TrackTitle(int track) const
{
    // Tracks are numbered from 1. For example, track 3 with only two titles gives "Track 3".
    if (track >= 1 && track <= static_cast<int>(m_tracks.size()))
        return TitleOfLine(m_tracks[static_cast<std::size_t>(track - 1)]);
    return "Track " + std::to_string(track);
}

bool CBluetoothPhone::Play(const std::string& title)
{
    std::lock_guard guard(m_lock);
    if (!m_connected || m_a2dp < kA2dpConnected)
        return false;
    // An empty title keeps the current one. The title frame is sent even when music is already
    // streaming.
    if (!title.empty())
        m_title = title;
    if (m_a2dp != kA2dpStreaming)
        EmitA2dp(kA2dpStreaming);
    Emit(RPL_TITLE, Counted(1, m_title));
    return true;
}

bool CBluetoothPhone::Pause()
{
    std::lock_guard guard(m_lock);
    if (m_a2dp != kA2dpStreaming)
        return false;
    EmitA2dp(kA2dpConnected);
    return true;
}

void CBluetoothPhone::CutDownloadAfter(long bytes)
{
    // Removes any earlier cut first, so a negative count just removes the cut.
    Faults().Remove(FaultWhen::Stage, kPhonebookStage, FaultWhat::Silence);
    if (bytes >= 0)
        Faults().Add({FaultWhen::Stage, kPhonebookStage, 1, 1, FaultWhat::Silence, static_cast<DWORD>(bytes)});
}

std::vector<BYTE> CBluetoothPhone::Commands() const
{
    std::lock_guard guard(m_lock);
    return m_commands.Items();
}

std::string CBluetoothPhone::Dialled() const
{
    std::lock_guard guard(m_lock);
    return m_dialled;
}

std::vector<std::string> CBluetoothPhone::Pairings() const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    for (const Pairing& pairing : m_pairings)
        names.push_back(pairing.name);
    return names;
}

bool CBluetoothPhone::IsConnected() const
{
    std::lock_guard guard(m_lock);
    return m_connected;
}

CBluetoothPhone::Call CBluetoothPhone::CallState() const
{
    std::lock_guard guard(m_lock);
    return m_call;
}

std::array<int, 3> CBluetoothPhone::Levels() const
{
    std::lock_guard guard(m_lock);
    return m_levels;
}

std::string CBluetoothPhone::Status() const
{
    std::lock_guard guard(m_lock);
    // Indexed by the Call value, so this list must follow the order of the enum.
    static const char* const kCalls[] = {"none", "outgoing", "incoming", "active", "held"};
    std::ostringstream line;
    line << "phone " << m_name << (m_connected ? " connected" : " disconnected") << " paired " << m_pairings.size()
         << " call " << kCalls[static_cast<int>(m_call)];
    if (m_call != Call::None)
        line << ' ' << m_number;
    line << " audio " << (m_a2dp == kA2dpStreaming ? "playing " + m_title : "stopped") << (IsSilent() ? " silent" : "")
         << "\n";
    return line.str();
}

} // namespace sim

// ---- the console ----

namespace sim {

namespace {

constexpr const char* kPhoneUsage
    = "phone pair NAME, phone connect|disconnect, phone ring NUMBER, phone "
      "answer|hold|hangup, phone contacts FILE.vcf, phone tracks FILE, "
      "phone play [TITLE]|pause, phone fault none|silent|drop CODE|garble CODE|refuse CODE|cut BYTES";

// Joins words from index `from` with single spaces. For example, {"phone","play","My","Song"} from
// 2 gives "My Song".
std::string BluetoothPhoneJoined(const std::vector<std::string>& words, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// A reply code in hexadecimal ("90", "0x90") or "any".
bool ParseCode(const std::string& word, DWORD* code)
{
    if (word == "any") {
        *code = FaultRule::kAnyKey;
        return true;
    }
    try {
        std::size_t used = 0;
        // With base 16, stoul also accepts a 0x prefix. Invalid or out-of-range text throws and is
        // reported as false.
        const unsigned long value = std::stoul(word, &used, 16);
        if (used != word.size() || value > 0xFF)
            return false;
        *code = static_cast<DWORD>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Registers the "phone" verb and a status line, and returns the entries that AddConsole produced.
std::vector<CConsoleRegistry::CEntry> CBluetoothPhone::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddVerb(ConsoleVerb{
        "phone",
        "", // listed with wrenctl's usage
        &CBluetoothPhone::CheckVerb,
        [this](const std::vector<std::string>& words) { return RunVerb(words); },
    }));
    entries.push_back(console.AddStatus([this] { return Status(); }));
    return entries;
}

// words[0] is the verb "phone" itself. Bare verbs take exactly two words, pair and fault take at
// least three, ring, contacts and tracks exactly three, and play two or more. RunVerb and
// FaultVerb index words on the strength of these checks.
bool CBluetoothPhone::CheckVerb(const std::vector<std::string>& words, std::string* error)
{
    const std::size_t n = words.size();
    const std::string verb = n >= 2 ? words[1] : std::string();
    const bool bare = verb == "connect" || verb == "disconnect" || verb == "answer" || verb == "hangup"
        || verb == "hold" || verb == "pause";
    const bool known = (bare && n == 2) || ((verb == "pair" || verb == "fault") && n >= 3)
        || ((verb == "ring" || verb == "contacts" || verb == "tracks") && n == 3) || (verb == "play" && n >= 2);
    if (!known)
        *error = kPhoneUsage;
    return known;
}

std::string CBluetoothPhone::RunVerb(const std::vector<std::string>& words)
{
    const std::string& verb = words[1];
    auto result = [](bool done, const char* why) { return done ? std::string("OK") : std::string("ERR ") + why; };
    if (verb == "pair") {
        // The name is joined from the remaining words, so it may contain spaces.
        const std::string name = BluetoothPhoneJoined(words, 2);
        if (!IsBoardTextLine(name))
            return "ERR the phone's name is one line of UTF-8 text";
        return result(Pair(name), "the module's list of phones is full");
    }
    if (verb == "connect")
        return result(Connect(), "no paired phone is there to connect");
    if (verb == "disconnect")
        return result(Disconnect(), "no phone is connected");
    if (verb == "ring")
        return result(Ring(words[2]), "no connected phone, or a call is already up");
    if (verb == "answer")
        return result(Answer(), "no call rings");
    if (verb == "hangup")
        return result(Hangup(), "no call is up");
    if (verb == "hold")
        return result(Hold(), "no call is talking or held");
    if (verb == "play")
        return result(Play(BluetoothPhoneJoined(words, 2)), "no audio connection");
    if (verb == "pause")
        return result(Pause(), "nothing plays");
    if (verb == "contacts") {
        std::optional<std::string> contacts = ReadBoardFile(words[2]);
        if (!contacts)
            return "ERR cannot read " + words[2];
        // An empty phone book is accepted as it is.
        if (!contacts->empty() && PhoneContactsFault(*contacts))
            return "ERR not a phone book of whole vCards: " + words[2];
        SetContacts(std::move(*contacts));
        return "OK";
    }
    if (verb == "tracks") {
        const std::optional<std::string> titles = ReadBoardFile(words[2]);
        if (!titles)
            return "ERR cannot read " + words[2];
        // A WAV file is named from the list's own folder.
        std::vector<std::string> lines = PhoneFileLines(*titles);
        // For example, "a.wav" in "media/list.txt" becomes "media/a.wav".
        const std::filesystem::path folder = std::filesystem::path(words[2]).parent_path();
        for (std::string& line : lines) {
            if (IsWaveLine(line) && std::filesystem::path(line).is_relative())
                line = (folder / line).lexically_normal().string();
        }
        if (!std::all_of(lines.begin(), lines.end(), IsBoardTextLine))
            return "ERR not titles of UTF-8 text, one a line: " + words[2];
        SetTracks(std::move(lines));
        return "OK";
    }
    return FaultVerb(words);
}

std::string CBluetoothPhone::FaultVerb(const std::vector<std::string>& words)
{
    const std::string& kind = words[2];
    // Clears every fault rule and ends silence.
    if (kind == "none" && words.size() == 3) {
        Faults().Clear();
        SetSilent(false);
        return "OK";
    }
    if (kind == "silent" && words.size() == 3) {
        SetSilent(true);
        return "OK";
    }
    DWORD code = 0;
    if ((kind == "drop" || kind == "garble" || kind == "refuse") && words.size() == 4 && ParseCode(words[3], &code)) {
        // drop and garble take the module's frames of a reply code, refuse
        // the unit's commands of a command code.
        FaultRule rule;
        // refuse becomes a Call Refuse rule; drop and garble become Frame Silence and Frame Garble
        // rules.
        rule.when = kind == "refuse" ? FaultWhen::Call : FaultWhen::Frame;
        rule.key = code;
        rule.what = kind == "drop" ? FaultWhat::Silence : kind == "garble" ? FaultWhat::Garble : FaultWhat::Refuse;
        Faults().Add(rule);
        return "OK";
    }
    if (kind == "cut" && words.size() == 4) {
        try {
            std::size_t used = 0;
            const long bytes = std::stol(words[3], &used);
            // The count must be a whole non-negative decimal number.
            if (used == words[3].size() && bytes >= 0) {
                CutDownloadAfter(bytes);
                return "OK";
            }
        } catch (const std::exception&) {
        }
    }
    return "ERR phone fault none|silent|drop CODE|garble CODE|refuse CODE|cut BYTES";
}

} // namespace sim

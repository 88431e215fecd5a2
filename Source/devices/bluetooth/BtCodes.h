// The Bluetooth module's codes on "COM3:": the commands the unit sends in
// its host frames and the reply codes of the module's frames.
#pragma once

#include "platform/base/Types.h"

namespace devices {

enum class BtCommand : BYTE {
    SearchStart = 0x00,
    SearchCancel = 0x01,
    ReadPairings = 0x03,   // sent when the module reports pairings the unit does not know
    DeletePairing = 0x04,  // address; answer 0x85
    DeviceStatus = 0x05,   // answer 0x86
    ReconnectFirst = 0x09, // answer 0x8A
    ReconnectOther = 0x0A, // answer 0x8A
    Connect = 0x0F,        // address
    Disconnect = 0x10,
    StartUp = 0x14,       // answer 0xE0
    SetLevel1 = 0x27,     // one byte; answer 0x96
    SetLevel3 = 0x29,     // one byte; answer 0x98
    CallAnswer = 0x2C,    // operation 94
    CallEnd = 0x2D,       // operation 96
    CallReject = 0x2E,    // operation 95
    Redial = 0x2F,        // answer 0x9E
    Dial = 0x30,          // the number as text
    AudioTransfer = 0x31, // answer 0xB1 or 0xB2
    SendDigit = 0x32,     // one byte
    VoiceDial = 0x3C,     // answer 0xAB
    PlayerPlay = 0x41,    // answer 0xC5
    PlayerPause = 0x42,   // answer 0xC5
    A2dpConnect = 0x51,   // address
    A2dpDisconnect = 0x52,
    SetLevel2 = 0x55,      // one byte; answer 0xC3
    PlayerStop = 0x58,     // answer 0xC5
    PlayerForward = 0x59,  // answer 0xC5
    PlayerBackward = 0x5A, // answer 0xC5
    ModuleOption = 0x60,
    PhonebookStart = 0x64, // answer 0xBB with 1
    PhonebookStop = 0x6B,  // answer 0xBB with 0
    Version = 0x70,        // answer 0xD0, 4 bytes
    LoopbackStart = 0x73,  // answer 0xE0 with 0x73
    LoopbackStop = 0x74,   // answer 0xE0 with 0x74
};

enum class BtReply : BYTE {
    ModuleReset = 0x80,
    SearchState = 0x81, // flag: 1 started, else ended
    PairingDone = 0x82,
    Pairings = 0x83, // value: how many; the rest data
    PairingDeleted = 0x85,
    DeviceStatus = 0x86, // data: 5 bytes, [1..4] the HF, A2DP, AVRCP and PB states
    RemoteName = 0x8A,   // address and name
    HfState = 0x90,
    HfConnectStatus = 0x91,
    HfProfile = 0x92,
    HfDisconnectStatus = 0x93,
    AudioOnUnit = 0x94,
    AudioOnPhone = 0x95,
    Level1Report = 0x96,
    Level1 = 0x97,
    Level3Report = 0x98,
    Level3 = 0x99,
    CallAnswered = 0x9B,
    CallEnded = 0x9C,
    CallRejected = 0x9D,
    Redialled = 0x9E,
    CallControl = 0x9F,
    DigitSent = 0xA0,
    TrackTitle = 0xA8,   // value, UTF-8 text
    SearchResult = 0xAA, // address and name
    VoiceDialed = 0xAB,
    IncomingCall = 0xAC,
    CallAudio = 0xAE,    // value non-zero: the call's audio is up
    CallerNumber = 0xAF, // value, code-page text
    AudioToPhone = 0xB1,
    AudioToUnit = 0xB2,
    PhonebookState = 0xBB, // value: 1 download started, 0 stopped
    PhonebookEnd = 0xBC,
    A2dpState = 0xC0,
    A2dpConnectStatus = 0xC1,
    A2dpDisconnectStatus = 0xC2,
    Level2Report = 0xC3,
    Level2 = 0xC4,
    PlayerDone = 0xC5,
    PbState = 0xC7,
    AvrcpState = 0xCF,
    Version = 0xD0,
    Acknowledge = 0xE0,
    ModuleOption = 0xE2,
};

inline constexpr BYTE kBtReplyFirst = 0x80;
inline constexpr BYTE kBtReplyLast = 0xE2;

} // namespace devices

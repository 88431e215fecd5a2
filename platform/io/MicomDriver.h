// The control codes of the micom driver "NEC1:", and the messages the
// driver posts to the window registered with it.
#pragma once

#include "platform/base/Types.h"

enum class MicomIoctl : DWORD {
    // Input: the window that receives the micom's messages, pointer-sized
    // (0 unregisters). Output: the driver's version, 32-bit. The tuner's
    // port opens with it too, passing its 32-bit start word instead of a
    // window (no window is registered then).
    RegisterWindow = 0xC1000008,
    // No buffers. Sets the micom's clock from the unit's.
    SetRtc = 0xC1000014,
    // Input: nothing, or a 32-bit value. Restarts the micom (and the unit).
    Reset = 0xC100001C,
    // Output: the status word, 32-bit (MicomStatusBit).
    GetStatus = 0xC1000070,
    // Puts the micom's loader into its download mode.
    UpgradeStart = 0xC10000C8,
    // Input: one S-record line, its characters without line end or
    // terminator. Output: 2 bytes, the loader's answer.
    Upgrade = 0xC10000CC,
    // Ends the download; the loader takes the new firmware.
    UpgradeEnd = 0xC10000D0,
    // Input: one byte, 1 display backlight on, 0 off.
    Backlight = 0xC10000DC,
    // Input: one byte, 1 tuner powered, 0 off.
    TunerPower = 0xC10000E4,
    // Input: one byte, 1 amplifier muted, 0 not.
    AmpMute = 0xC10000F4,
    // Input: one byte, a TiltCommand for the screen's tilt motor.
    Tilt = 0xC10000FC,
    // Input: one byte, the unit setting the micom keeps.
    Setting = 0xC1000100,
    // Input: two bytes, the unit's state (tilt position, power state).
    SetState = 0xC1000108,
    // No buffers. The unit is alive (resets the micom's watchdog).
    Alive = 0xC100010C,
    // Output: the micom's firmware version, four bytes.
    Version = 0xC1000030,
    // Input: two bytes {command letter, argument}: the steering-wheel keys'
    // decoding (SteeringKeyCommand).
    SetUserHandleKey = 0xC1000110,
    // Input: one byte, 1 when the intro plays its sound, else 0. The same
    // code tells the amplifier type (AmpInfo): 0 internal, 1 analog output.
    Intro = 0xC1000118,
    AmpInfo = Intro,
    // No buffers. Initialises the micom's settings.
    Init = 0xC1000124,
    // Input: the status block (kMicomBlock0Size bytes) to keep.
    WriteBlock0 = 0xC100012C,
    // Input: the text block (kMicomTextBlockSize bytes) to keep.
    WriteTextBlock = 0xC1000130,
    // Output: the status block kept, kMicomBlock0Size bytes.
    ReadBlock0 = 0xC1000134,
    // Output: the text block kept (older drivers), kMicomTextBlockSize bytes.
    ReadTextBlockOld = 0xC1000138,
    // Output: the status block as the micom checked it at start.
    ReadBlock0Checked = 0xC100013C,
    // Output: the text block kept, kMicomTextBlockSize bytes.
    ReadTextBlock = 0xC1000140,
    // Input: one byte: 0 while the engineering screen is shown, 1 after; and
    // before an update, so that the micom keeps the power on while the
    // updater runs.
    SendAlive = 0xC1000144,
};

// The steering-wheel keys' commands (MicomIoctl::SetUserHandleKey): a
// vehicle type's letter with kSteeringNoArgument selects that type's
// decoding; the letter kSteeringLearnLetter with an argument works on the
// user-learned set.
inline constexpr BYTE kSteeringLearnLetter = 'l';
inline constexpr BYTE kSteeringNoArgument = 0xFF; // with 'l': enter learning
enum class SteeringLearn : BYTE {
    // 0 ... 9: learn the key of that code (SteeringKeyCode)
    Save = 10,
    DeleteAll = 11,
    Leave = 12,
};
// The keys of the learned set, by the code the learning command carries;
// the micom confirms a learned key with MicomNotice::HandleSetOk and the
// value kSteeringLearnedBase + code (SteeringLearnedSaved and
// SteeringLearnedDeleted for a save and a delete).
enum class SteeringKeyCode : BYTE {
    SeekUp = 0,
    SeekDown = 1,
    Mode = 2,
    Mute = 3,
    VolumeUp = 4,
    VolumeDown = 5,
    Power = 6,
    Voice = 7,
    PhoneOff = 8,
    PhoneOn = 9,
};
inline constexpr int kSteeringKeyCount = 10;
inline constexpr DWORD kSteeringLearnedBase = 16;
inline constexpr DWORD kSteeringLearnedSaved = kSteeringLearnedBase + kSteeringKeyCount;
inline constexpr DWORD kSteeringLearnedDeleted = kSteeringLearnedSaved + 1;

// The status block: 136 bytes of settings, then the byte sum of those 136
// bytes as a little-endian 32-bit word.
inline constexpr DWORD kMicomBlock0Size = 140;
inline constexpr DWORD kMicomBlock0SumOffset = 136;
inline constexpr DWORD kMicomTextBlockSize = 240;

// The commands of the screen's tilt motor (MicomIoctl::Tilt). What each
// does with the angle is the micom's business; a commanded move ends with
// MicomNotice::TiltMoveEnd.
enum class TiltCommand : BYTE {
    Stop = 1,
    MoveUp = 2,   // moves while held, until Stop
    MoveDown = 3, // moves while held, until Stop
    FullOpen = 4,
    FullClose = 5,
    LastAngle = 6,
    BasicAngle = 8,
    AdjustUp = 9, // the basic angle's adjustment, while held
    AdjustDown = 10,
    StoreMemory = 11,
    RecallMemory = 12,
    StoreMemo = 13,
    RecallMemo = 14,
    DVDAngle = 15, // the disc loading angle
    DVDAngle2 = 16,
};

// Where the second disc angle (TiltCommand::DVDAngle2) stands, as the end of
// a move reports the tilt's position: the disc can leave the slot there.
inline constexpr DWORD kTiltDiscAngle2 = 0x2d;

// Bits of the status word.
enum class MicomStatusBit : DWORD {
    Acc = 0x02,
    TailLamp = 0x04,
    RearCamera = 0x08,
    Starting = 0x20,
    AutoLight = 0x80,
};

// The registered message the micom posts: wParam a MicomNotice, lParam its
// value.
inline constexpr const WCHAR* kMicomMessageName = u"AP_MSG_NEC_2_SHELL";

enum class MicomNotice : DWORD {
    PowerOff = 100,
    AccOffWaitOn = 104,  // ACC went off: the unit prepares to sleep
    AccOffWaitOff = 105, // ACC came back
    Key = 107,           // value: key code << 16 | MicomKeyState
    AccOffOff = 108,     // the micom cuts the power
    DiranaCommandEnd = 109,
    DiranaInitStatus = 110,
    Speed = 111,
    TailStatus = 115,     // value 1 on, 0 off
    BackGearStatus = 116, // value 1 reverse gear in, 0 out
    StartingStatus = 118,
    TelMuteStatus = 119,
    RadioStMono = 121, // the tuner's stereo indication: value 1 stereo, 0 mono
    TiltMoveEnd = 122, // the tilt stopped moving; value its position
    HandleSetOk = 123, // a steering key was learned
};

// The low 16 bits of a key notice.
enum class MicomKeyState : DWORD {
    Up = 0x30,
    Down = 0x31,
    EncoderUp = 0x32,
    EncoderDown = 0x33,
};

// Key codes of the bezel (hard) keys and the steering-wheel keys.
enum class MicomKey : DWORD {
    Mute = 16,
    VolumeDown = 17,
    VolumeUp = 18,
    AvNavi = 22,
    Voice = 23,
    Tilt = 26,
    RightEncoder = 29,
    SteeringSeekUp = 119,
    SteeringSeekDown = 120,
    SteeringMode = 121, // the source chooser: a press, and a long press held on the unit
    SteeringMute = 122,
    SteeringVolumeUp = 123,
    SteeringVolumeDown = 124,
    SteeringPower = 125,
    SteeringVoice = 126,
    SteeringPhoneOff = 127, // ends a call: the micom sends its press only
    SteeringPhoneOn = 128,  // the phone: the Bluetooth screen, a call taken
};

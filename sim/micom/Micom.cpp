/*
 * Acts as the board's micom device under "NEC1:", sending each control code to the part that
 * serves it: the tuner, tilt, steering wheel keys, firmware loader, and otherwise the run time.
 * Status changes, keys and part callbacks become notices posted under kMicomMessageName. The
 * constructor wires the tilt, steering and tuner callbacks into those notices and into the radio's
 * named event. A restart set by OnReset runs after each successful loader Reset. AddConsole adds
 * the `key`, `tilt` and `swkey` verbs and their status lines.
 */
#include "sim/micom/Micom.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "platform/os/Sync.h"
#include "sim/kit/Install.h"

namespace sim {

namespace {

constexpr LPCWSTR kRadioCommandEndEvent = u"NECMICOM_RADIO_CMD_END_EVENT";

// A key notice's value.
DWORD MicomKeyValue(MicomKey key, MicomKeyState state)
{
    // The key goes in the high 16 bits and the state in the low 16; key 3 with state 1 gives
    // 0x00030001.
    return static_cast<DWORD>(key) << 16 | static_cast<DWORD>(state);
}

// Signals the radio's named event: a search report is ready.
void SignalRadioCommandEnd()
{
    // A named CreateEventW opens the event if it already exists, so whoever waits on that name
    // sees the set; closing this handle leaves the event to its other holders.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kRadioCommandEndEvent);
    if (!event)
        return;
    SetEvent(event);
    CloseHandle(event);
}

} // namespace

// The tilt and steering state files are the run time's name plus "-tilt" and "-swkey" ("m.state"
// gives "m.state-tilt"); an empty name keeps all three empty.
CMicom::CMicom(std::string stateFile)
    : m_runTime(stateFile), m_tilt(stateFile.empty() ? std::string() : stateFile + "-tilt"),
      m_steering(stateFile.empty() ? std::string() : stateFile + "-swkey")
{
    m_tilt.SetMoveEndSignal([this](int angle) { TiltMoveEnd(static_cast<DWORD>(angle)); });
    // A steering callback code becomes a wheel key through SteeringKey and is pressed for the
    // given hold.
    m_steering.SetSignals([this](DWORD value) { Notify(MicomNotice::HandleSetOk, value); },
                          [this](int code, DWORD holdMs) { Press(SteeringKey(code), holdMs); });
    m_tuner.SetReportSignal(SignalRadioCommandEnd);
    m_tuner.SetStereoSignal([this](bool stereo) { Notify(MicomNotice::RadioStMono, stereo ? 1 : 0); });
}

std::shared_ptr<CMicom> CMicom::Install(std::string stateFile)
{
    auto micom = std::make_shared<CMicom>(std::move(stateFile));
    // Uninstall removes the same device name.
    return InstallDevice(std::move(micom), u"NEC1:");
}

void CMicom::OnReset(std::function<void()> restart)
{
    // The lock pairs with the copy Control takes before it calls the restart.
    std::lock_guard<std::mutex> guard(m_resetLock);
    m_onReset = std::move(restart);
}

void CMicom::Uninstall()
{
    UninstallDevice(u"NEC1:");
}

BOOL CMicom::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    const auto ioctl = static_cast<MicomIoctl>(code);
    // Codes are checked in this order: window, version, tuner power, tilt, wheel key, loader
    // codes, and last the run time for anything else.
    if (ioctl == MicomIoctl::RegisterWindow)
        return Register(in, inSize, out, outSize, returned);
    if (ioctl == MicomIoctl::Version) {
        if (!OutputFits(out, outSize, sizeof(kFirmwareVersion)))
            return FALSE;
        std::copy(std::begin(kFirmwareVersion), std::end(kFirmwareVersion), out);
        if (returned)
            *returned = sizeof(kFirmwareVersion);
        return TRUE;
    }
    if (ioctl == MicomIoctl::TunerPower) {
        if (!InputIs(in, inSize, 1))
            return FALSE;
        m_tuner.SetPower(in[0] != 0);
        return TRUE;
    }
    if (ioctl == MicomIoctl::Tilt) {
        if (!InputIs(in, inSize, 1))
            return FALSE;
        // A tilt byte the tilt part refuses fails with ERROR_INVALID_PARAMETER.
        return m_tilt.Command(in[0]) ? TRUE : Fail(ERROR_INVALID_PARAMETER);
    }
    if (ioctl == MicomIoctl::SetUserHandleKey) {
        if (!InputIs(in, inSize, 2))
            return FALSE;
        // The steering part's result is returned as it is.
        return m_steering.Command(in[0], in[1]);
    }
    if (CMicomLoader::Handles(ioctl)) {
        const BOOL done = m_loader.Control(ioctl, in, inSize, out, outSize, returned);
        // The restart runs only after a Reset the loader accepted, and outside m_resetLock: the
        // std::mutex is not recursive, so a restart that calls OnReset would otherwise deadlock.
        if (done && ioctl == MicomIoctl::Reset) {
            std::function<void()> onReset;
            {
                std::lock_guard<std::mutex> guard(m_resetLock);
                onReset = m_onReset;
            }
            if (onReset)
                onReset();
        }
        return done;
    }
    return m_runTime.Control(ioctl, in, inSize, out, outSize, returned);
}

BOOL CMicom::Register(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    if (!OutputFits(out, outSize, 4))
        return FALSE;
    // The tuner port's open passes a 32-bit start word, not a window.
    const bool startWord = in && inSize == sizeof(DWORD) && sizeof(DWORD) != sizeof(HWND);
    if (!startWord && !TakeWindow(in, inSize))
        return FALSE;
    // Either way the reply is the 4-byte driver version.
    platform::PutRawWord(out, kDefaultDriverVersion);
    if (returned)
        *returned = 4;
    return TRUE;
}

BOOL CMicom::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    // Zeroed first, so a failed read reports nothing read.
    if (read)
        *read = 0;
    // The tuner either fills all of size or fails, so success reports the whole size.
    if (!m_tuner.Read(buffer, size))
        return Fail(ERROR_GEN_FAILURE);
    if (read)
        *read = size;
    return TRUE;
}

BOOL CMicom::Write(const BYTE* data, DWORD size, DWORD* written)
{
    if (written)
        *written = 0;
    if (!m_tuner.Write(data, size))
        return Fail(ERROR_GEN_FAILURE);
    if (written)
        *written = size;
    return TRUE;
}

void CMicom::Change(MicomStatusBit bit, bool on, MicomNotice notice, DWORD value)
{
    // Posts only on a change: SetReverseGear(true) while the bit is already set posts nothing.
    if (((m_runTime.Status() & static_cast<DWORD>(bit)) != 0) == on)
        return;
    m_runTime.SetStatusBit(bit, on);
    Notify(notice, value);
}

void CMicom::SetAcc(bool on)
{
    // Turning Acc on posts AccOffWaitOff and turning it off posts AccOffWaitOn, both with value 0.
    Change(MicomStatusBit::Acc, on, on ? MicomNotice::AccOffWaitOff : MicomNotice::AccOffWaitOn, 0);
}

void CMicom::SetTailLamp(bool on)
{
    Change(MicomStatusBit::TailLamp, on, MicomNotice::TailStatus, on ? 1 : 0);
}

void CMicom::SetReverseGear(bool on)
{
    Change(MicomStatusBit::RearCamera, on, MicomNotice::BackGearStatus, on ? 1 : 0);
}

void CMicom::KeyDown(MicomKey key)
{
    Notify(MicomNotice::Key, MicomKeyValue(key, MicomKeyState::Down));
}

void CMicom::KeyUp(MicomKey key)
{
    Notify(MicomNotice::Key, MicomKeyValue(key, MicomKeyState::Up));
}

void CMicom::Press(MicomKey key, DWORD holdMs)
{
    // The down and up notices are posted as a pair, holdMs apart.
    const std::shared_ptr<platform::PostedPair> pair
        = PostPair(kMicomMessageName, static_cast<DWORD>(MicomNotice::Key), MicomKeyValue(key, MicomKeyState::Down),
                   MicomKeyValue(key, MicomKeyState::Up), holdMs);
    // The wait for the pair to be taken lasts until the hold plus kLetGoWaitMs has passed; it is
    // skipped while the manual clock is active.
    if (pair && !platform::ManualClockActive())
        pair->WaitTaken(platform::NowMs() + holdMs + kLetGoWaitMs);
}

void CMicom::Encoder(bool up)
{
    // The encoder uses the right encoder's key with an up or down state in place of a press.
    Notify(MicomNotice::Key,
           static_cast<DWORD>(MicomKey::RightEncoder) << 16
               | static_cast<DWORD>(up ? MicomKeyState::EncoderUp : MicomKeyState::EncoderDown));
}

void CMicom::TiltMoveEnd(DWORD position)
{
    Notify(MicomNotice::TiltMoveEnd, position);
}

MicomKey CMicom::SteeringKey(int code)
{
    static constexpr MicomKey kKeys[kSteeringKeyCount] = {
        MicomKey::SteeringSeekUp,   MicomKey::SteeringSeekDown,   MicomKey::SteeringMode,  MicomKey::SteeringMute,
        MicomKey::SteeringVolumeUp, MicomKey::SteeringVolumeDown, MicomKey::SteeringPower, MicomKey::SteeringVoice,
        MicomKey::SteeringPhoneOff, MicomKey::SteeringPhoneOn,
    };
    // The code is not checked here, so it must be 0 to kSteeringKeyCount - 1; the table's order
    // matches the button list in the swkey error.
    return kKeys[code];
}

void CMicom::Notify(MicomNotice notice, DWORD value)
{
    Post(kMicomMessageName, static_cast<DWORD>(notice), value);
}

} // namespace sim

namespace sim {

std::vector<CConsoleRegistry::CEntry> CMicom::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddVerb(BoardVerb("key", [this](const BoardCommand& command) {
        // An encoder command turns the encoder; any other command presses its key for holdMs.
        if (command.encoder) {
            Encoder(command.encoderUp);
            return std::string("OK");
        }
        Press(command.key, command.holdMs);
        return std::string("OK");
    })));
    entries.push_back(console.AddVerb(ConsoleVerb{
        "tilt",
        "", // listed with wrenctl's usage
        [](const std::vector<std::string>& words, std::string* error) {
            // Accepts "tilt", "tilt jam" and "tilt free".
            const bool known = words.size() == 1 || (words.size() == 2 && (words[1] == "jam" || words[1] == "free"));
            if (!known)
                *error = "tilt: give nothing, jam or free";
            return known;
        },
        [this](const std::vector<std::string>& words) {
            // "jam" sets the jam and "free" clears it; the reply describes the tilt in either
            // case.
            if (words.size() == 2)
                m_tilt.SetJammed(words[1] == "jam");
            return "OK " + m_tilt.Describe();
        },
    }));
    entries.push_back(console.AddStatus([this] { return "tilt " + m_tilt.Describe() + "\n"; }));
    entries.push_back(console.AddVerb(ConsoleVerb{
        "swkey",
        "", // listed with wrenctl's usage
        [](const std::vector<std::string>& words, std::string* error) {
            // Accepts "swkey" alone or with a button name that ButtonOf knows.
            const bool known = words.size() == 1
                || (words.size() == 2 && CMicomSteering::ButtonOf(words[1]) != CMicomSteering::kNone);
            if (!known)
                *error = "swkey: give nothing or a wheel button (seekup seekdown mode mute volup voldown power voice "
                         "phoneoff phoneon)";
            return known;
        },
        [this](const std::vector<std::string>& words) {
            if (words.size() == 1)
                return "OK " + m_steering.Describe();
            // The press uses BoardCommand's default hold time.
            return "OK " + m_steering.Press(words[1], BoardCommand{}.holdMs);
        },
    }));
    entries.push_back(console.AddStatus([this] { return "swkey " + m_steering.Describe() + "\n"; }));
    return entries;
}

} // namespace sim

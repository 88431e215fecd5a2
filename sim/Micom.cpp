/*
 * Routes each request of the micom's driver and turns the board's inputs into posted notices.
 * Control sends the window registration to Register, the codes CMicomLoader::Handles claims to
 * m_loader, and every other code to m_runTime, which also holds the status word. The input setters
 * flip one status bit through Change and post a notice only when the bit really changed. Keys and
 * encoder steps post without touching the status word.
 */
#include "sim/Micom.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/Install.h"

#include <chrono>
#include <thread>

namespace sim {

CMicom::CMicom(std::string stateFile) : m_runTime(std::move(stateFile)) {}

std::shared_ptr<CMicom> CMicom::Install(std::string stateFile)
{
    auto micom = std::make_shared<CMicom>(std::move(stateFile));
    return InstallDevice(std::move(micom), u"NEC1:");
}

void CMicom::Uninstall()
{
    UninstallDevice(u"NEC1:");
}

// The registration is checked first, then the loader's codes, so anything the loader does not
// claim falls through to the run-time side.
BOOL CMicom::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    const auto ioctl = static_cast<MicomIoctl>(code);
    if (ioctl == MicomIoctl::RegisterWindow)
        return Register(in, inSize, out, outSize, returned);
    if (CMicomLoader::Handles(ioctl))
        return m_loader.Control(ioctl, in, inSize, out, outSize, returned);
    return m_runTime.Control(ioctl, in, inSize, out, outSize, returned);
}

BOOL CMicom::Register(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    // The window is taken only when there is room for the 4-byte version word.
    if (!OutputFits(out, outSize, 4) || !TakeWindow(in, inSize))
        return FALSE;
    platform::PutRawWord(out, kDefaultDriverVersion);
    if (returned)
        *returned = 4;
    return TRUE;
}

void CMicom::Change(MicomStatusBit bit, bool on, MicomNotice notice, DWORD value)
{
    // A bit already in the asked state changes nothing and posts nothing, so a second SetAcc(true)
    // in a row is silent.
    if (((m_runTime.Status() & static_cast<DWORD>(bit)) != 0) == on)
        return;
    m_runTime.SetStatusBit(bit, on);
    Notify(notice, value);
}

void CMicom::SetAcc(bool on)
{
    // The notice depends on the direction of the change; both carry the value 0.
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
    // The key goes in the upper 16 bits of the value and its state in the lower 16.
    Notify(MicomNotice::Key, static_cast<DWORD>(key) << 16 | static_cast<DWORD>(MicomKeyState::Down));
}

void CMicom::KeyUp(MicomKey key)
{
    Notify(MicomNotice::Key, static_cast<DWORD>(key) << 16 | static_cast<DWORD>(MicomKeyState::Up));
}

void CMicom::Encoder(bool up)
{
    Notify(MicomNotice::Key,
           static_cast<DWORD>(MicomKey::RightEncoder) << 16
               | static_cast<DWORD>(up ? MicomKeyState::EncoderUp : MicomKeyState::EncoderDown));
}

void CMicom::TiltMoveEnd(DWORD position)
{
    Notify(MicomNotice::TiltMoveEnd, position);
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
    // A key press sleeps for the hold on the console's thread between down and up, so the verb
    // returns only after the key is released; an encoder step posts one notice and returns at
    // once.
    entries.push_back(console.AddVerb(BoardVerb("key", [this](const BoardCommand& command) {
        if (command.encoder) {
            Encoder(command.encoderUp);
            return std::string("OK");
        }
        KeyDown(command.key);
        std::this_thread::sleep_for(std::chrono::milliseconds(command.holdMs));
        KeyUp(command.key);
        return std::string("OK");
    })));
    return entries;
}

} // namespace sim

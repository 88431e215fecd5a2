/*
 * Installs the remote-control device on "RMT1:" and turns key presses into posted messages. Press
 * sends a press, one repeat per repeat period and a release through Send. Send keeps the held key
 * under m_lock and then posts kRemoteMessageName with the state and the key. Control answers two
 * calls: Register, handed to TakeWindow, and Clean, which clears the held key and counts cleans.
 * AddConsole adds a "remote" console verb that presses the key it names.
 */
#include "sim/car/RemoteControl.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "sim/kit/Install.h"

namespace sim {

std::shared_ptr<CRemoteControl> CRemoteControl::Install()
{
    auto remote = std::make_shared<CRemoteControl>();
    return InstallDevice(std::move(remote), u"RMT1:");
}

void CRemoteControl::Uninstall()
{
    UninstallDevice(u"RMT1:");
}

BOOL CRemoteControl::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE*, DWORD, DWORD*)
{
    switch (static_cast<RemoteIoctl>(code)) {
    case RemoteIoctl::Register:
        return TakeWindow(in, inSize) ? TRUE : FALSE;
    case RemoteIoctl::Clean: {
        // Clean is refused unless InputIs accepts its input with 0; only then are the held key and
        // the count touched.
        if (!InputIs(in, inSize, 0))
            return FALSE;
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = 0;
        ++m_cleans;
        return TRUE;
    }
    }
    // Any control code other than the two handled here fails with ERROR_INVALID_FUNCTION.
    return Fail(ERROR_INVALID_FUNCTION);
}

void CRemoteControl::Press(RemoteKey key, int repeats)
{
    Send(RemoteKeyState::Down, key);
    for (int i = 0; i < repeats; ++i)
        Send(RemoteKeyState::Repeat, key);
    Send(RemoteKeyState::Up, key);
}

void CRemoteControl::Send(RemoteKeyState state, RemoteKey key)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A release clears the held key to 0; a press or a repeat stores the key's number. The
        // scope ends before Post, so m_lock is never held while posting.
        m_held = state == RemoteKeyState::Up ? 0 : static_cast<DWORD>(key);
    }
    Post(kRemoteMessageName, static_cast<DWORD>(state), static_cast<DWORD>(key));
}

DWORD CRemoteControl::HeldKey() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_held;
}

int CRemoteControl::Cleans() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cleans;
}

} // namespace sim

namespace sim {

std::vector<CConsoleRegistry::CEntry> CRemoteControl::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    // The lambda captures this, so the entries returned must go before the peer does. Words that
    // do not parse get an "ERR" reply from BoardVerb, and the handler is not called.
    entries.push_back(console.AddVerb(BoardVerb("remote", [this](const BoardCommand& command) {
        Press(command.remote, command.repeats);
        return std::string("OK");
    })));
    return entries;
}

} // namespace sim

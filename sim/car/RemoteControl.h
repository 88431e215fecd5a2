// The remote-control receiver behind the driver "RMT1:". A key of the
// remote posts "AP_MSG_RF_REMOCON_2_APP" with the press, then one repeat
// for every repeat period it is held, then the release.
#pragma once

#include "platform/io/RemoteDriver.h"
#include "sim/kit/BoardCommand.h"
#include "sim/kit/BoardDevice.h"

#include <memory>

namespace sim {

class CRemoteControl : public CBoardDevice {
public:
    // Installs a new one; the last copy of the pointer going removes it again
    // (Install.h). Uninstall removes whatever is installed now.
    [[nodiscard]] static std::shared_ptr<CRemoteControl> Install();
    static void Uninstall();

    // A key pressed, held for repeats repeat periods, released.
    void Press(RemoteKey key, int repeats = 0);
    // The single steps.
    void Send(RemoteKeyState state, RemoteKey key);
    // The key being held (between a press and its release), 0 when none.
    DWORD HeldKey() const;
    int Cleans() const;

    // The console verbs and status lines this peer answers; they stay while
    // the entries live (the peer must outlive them).
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;

private:
    mutable std::mutex m_lock;
    DWORD m_held = 0;
    int m_cleans = 0;
};

} // namespace sim

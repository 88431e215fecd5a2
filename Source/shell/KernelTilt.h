// CKernelTilt: the shell's tilt steps. It takes the tilt and disc events and
// the tilt screen's toggle (10411), the tilt key held and the remote's
// open/close, and runs the timers that settle the tilt after a disc left or
// did not load. The disc's way out and the deck's work are its CTiltDisc's.
//
// User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/shell/TiltDisc.h"
#include "platform/base/Types.h"

class CKernelObj;

class CKernelTilt {
public:
    explicit CKernelTilt(CKernelObj& shell) : m_shell(shell) {}
    CKernelTilt(const CKernelTilt&) = delete;
    CKernelTilt& operator=(const CKernelTilt&) = delete;

    // The tilt and disc events, the tilt screen's toggle (10411); guarded
    // ones are ignored unless the unit runs.
    int TiltEventIsInvoked(int code, int kind, LPARAM param);
    // The tilt key held (4111 the tilt screen, 4113 the disc's way out) and
    // the remote's open/close.
    int TiltKey(int code, int kind);
    // The tilt's timers: the settle after a disc left, the reload wait.
    void TiltTimer(KernelTimer id);
    // The disc's way out and the deck's work.
    const CTiltDisc& Disc() const { return m_tilt; }

private:
    // The tilt screen goes, or comes as the top layer.
    int ToggleTiltScreen();
    // The disc's events: taken out, put in, reloaded, an error, the deck's
    // operation steps.
    int DiscEventIsInvoked(int code, LPARAM param);

    CKernelObj& m_shell;
    CTiltDisc m_tilt; // the disc's way out and the deck's work
};

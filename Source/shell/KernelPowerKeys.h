// CKernelPowerKeys: the power and screen-off keys and the ACC check. A key
// switches the unit off behind a black layer (unless the colour-key cover
// only goes) or on again, never while the kernel is busy since the last
// power key; after ACC went off the check polls until the micom's
// power-off or ACC's return.
//
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class CKernelObj;

class CKernelPowerKeys {
public:
    explicit CKernelPowerKeys(CKernelObj& shell) : m_shell(shell) {}
    CKernelPowerKeys(const CKernelPowerKeys&) = delete;
    CKernelPowerKeys& operator=(const CKernelPowerKeys&) = delete;

    // The power and screen-off keys.
    int PowerKey(int code, int kind);
    // Starts the ACC check (ACC is off at start).
    void BeginAccCheck();
    // The ACC check's tick.
    void AccCheck();

private:
    // Switches the unit off or on again; 1 when done, 0 while the kernel is
    // busy since the last power key.
    int SwitchOff();
    int SwitchOn();

    CKernelObj& m_shell;
};

// CKernelSettings: the kernel's settings and registry steps. It pushes the
// stored audio and display settings to their drivers, adds the key
// translators and writes the registry values once, writes the voice
// controller's information file, puts every record back to its defaults and
// runs the factory reset, whose GPS port and asked flag it owns.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/DeviceHandle.h"
#include "platform/base/Types.h"

class CKernelObj;

class CKernelSettings {
public:
    explicit CKernelSettings(CKernelObj& shell) : m_shell(shell) {}
    CKernelSettings(const CKernelSettings&) = delete;
    CKernelSettings& operator=(const CKernelSettings&) = delete;

    // Pushes the stored audio and display settings to the audio processor,
    // the display driver and the micom.
    void LoadSettingReg();
    // Runs SetupKeysAndRegistry once.
    void SetupKeysOnce();
    void SetupKeysAndRegistry();
    void WriteDefaultRegistry();
    void FactoryReset();
    // Timer 30000: the GPS receiver powers down and the micom restarts the
    // unit.
    void FactoryResetEnd();
    // Writes the voice controller's default information file (create
    // always); 0 when it cannot be written.
    static BOOL WriteVoiceInfo(LPCWSTR path);

    // The factory reset is asked for (it waits for the navigation program's
    // end while that runs).
    void AskFactoryReset() { m_bFactoryReset = TRUE; }
    BOOL IsFactoryResetAsked() const { return m_bFactoryReset; }

private:
    CKernelObj& m_shell;
    IxSerialComm m_gpsPort; // "COM4:" during the factory reset
    BOOL m_bKeysSetUp = FALSE;
    BOOL m_bFactoryReset = FALSE;
};

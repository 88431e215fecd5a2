// CKernelSignals: the kernel's signals and state words. It follows the park
// input and the tail lamps (day or night brightness), restarts the screen
// saver's delay on the user's activity and sends the micom its state
// request of the main source.
//
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class CKernelObj;

class CKernelSignals {
public:
    explicit CKernelSignals(CKernelObj& shell) : m_shell(shell) {}
    CKernelSignals(const CKernelSignals&) = delete;
    CKernelSignals& operator=(const CKernelSignals&) = delete;

    // The user's activity: the screen saver goes and its delay starts again.
    void UserActivity(LPARAM param);
    // Restarts the screen-saver timer (20000) with the delay the setting
    // record holds (seconds); a delay of 0 or less, or no record, leaves it
    // stopped.
    void RestartScreenSaver();
    void ParkSignal();
    // The micom's state request of the main source: 1 a tuner, 0 else.
    void SourceStateIsChanged(int modelId);
    void SendMicomState(BYTE first, BYTE second);
    void TailLampIsChanged(BOOL on);

    // The state word of the main source sent last: 1 while the tuner (FM
    // or AM) is the source, else 0.
    int GetRadioSource() const { return m_nRadioSource; }
    BOOL IsParked() const { return m_bPark; }
    BOOL IsTailLampOn() const { return m_bTailLamp; }

private:
    CKernelObj& m_shell;
    int m_nRadioSource = 0;
    BOOL m_bPark = FALSE;     // the park input says parked
    BOOL m_bTailLamp = FALSE; // the tail lamps are on (night)
};

// The control page of a video picture-in-picture screen (page 3305): over
// the video area, its information panel (child 3309) hides after 5 s
// without a touch so that only the frame and the video remain; a touch, or
// the screens' restart action (12802), shows it again and restarts the
// time.
//
// User-interface thread only.
#pragma once

#include "Source/ui/PIPCodes.h"
#include "Source/ui/VideoPlanePanel.h"

class CPIPControlPage : public CVideoPlanePanel {
public:
    // restartCode: the action that restarts the idle time (the screens'
    // 12802 unless told).
    explicit CPIPControlPage(int restartCode = PIP_RESTARTIDLE);
    ~CPIPControlPage() override;

    // Listens to the restart action while attached.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The restart action restarts the idle time.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    static constexpr int kIdleMs = 5000;

private:
    int m_nRestartCode;
};

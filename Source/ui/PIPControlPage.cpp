/*
 * A video-plane panel with a 5 s idle time that listens to its restart action only while attached
 * and restarts the idle time when it hears it.
 */
#include "Source/ui/PIPControlPage.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/ui/PIPCodes.h"

CPIPControlPage::CPIPControlPage(int restartCode) : CVideoPlanePanel(kIdleMs), m_nRestartCode(restartCode)
{
    m_heard.Hear(restartCode, AEV_DEFAULT);
}

CPIPControlPage::~CPIPControlPage() = default;

LRESULT CPIPControlPage::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Listen();
    else if (code == IXEV_DETACHED)
        StopListening();
    return CVideoPlanePanel::OnEvent(code, param);
}

int CPIPControlPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only the default kind restarts the time; other actions go to the base panel.
    if (code == m_nRestartCode && kind == AEV_DEFAULT) {
        RestartTimer();
        return 0;
    }
    return CVideoPlanePanel::ActionIsInvoked(code, kind, param);
}

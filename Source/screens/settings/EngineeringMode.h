// The engineering screen (view 10056), for service staff: a menu page, the
// audio level page (EngineeringPages.h) and the diagnostic page
// (EngineeringDiagnostic.h). It
// has no button anywhere: the access gesture (EngineeringAccess.h) opens
// it. From the menu the technician switches the park signal and the
// navigation's dead reckoning off and on by two flag files, starts the
// touch calibration and leaves for the desktop; the audio level page, the
// diagnostic page and the desktop need the marker file kSecurityFile.
//
// While the screen is shown the micom is told so (MicomIoctl::SendAlive 0,
// 1 when it goes). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

class CEngineering_Diagnostic;
class CEngineeringAudioLevelPage;
class CEngineeringMenuPage;

class EngineeringMode : public IxFrameView {
public:
    enum : int {
        PAGE_MENU = 13330,
        PAGE_AUDIOLEVEL = 13331,
        PAGE_DIAGNOSTIC = 13332,
        ID_MENU = 13301, // back to the menu page
        ID_AUDIOLEVEL = 13302,
        ID_DIAGNOSTIC = 13303,
        ID_CALIBRATE = 13304,
        ID_DESKTOP = 13305,
        ID_PARKCHECK = 13306,
        ID_PARKTEXT = 13307,
        ID_NAVIDR = 13308,
        ID_NAVIDRTEXT = 13309,
        ID_FIRSTLEVEL = 13311, // 13311 ... 13316: the audio level page's buttons
        ID_LASTLEVEL = 13316,
    };
    static const WCHAR kSecurityFile[];
    static const WCHAR kParkSignalOffFile[];
    static const WCHAR kNaviDrOffFile[];
    static const WCHAR kCalibrateProgram[];
    static const WCHAR kDesktopProgram[];
    static const WCHAR kDesktopClass[];
    static constexpr int kDesktopPollMs = 100;
    static constexpr int kDesktopPolls = 50; // the desktop's window is waited for 5 s at most

    EngineeringMode();

    // The three pages, the menu page active.
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // Every action answers 0 (not taken).
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The screen's flags (the flag files' presence when the menu was built,
    // changed by the toggles).
    static BOOL IsParkSignalOff() { return s_bParkSignalOff; }
    static BOOL IsNaviDrOff() { return s_bNaviDrOff; }
    static BOOL HasSecurityFile();
    // The desktop command: 1 when the desktop's window came up and the
    // unit's window was hidden; 0 when the desktop could not be started or
    // did not come up in time (the unit stays).
    static BOOL ReturnToDesktop(HWND mainWindow);

    // A page while the screen is built (PAGE_*), else null.
    IxView* Page(int id) const;

protected:
    // The pages go with the screen's children.
    void DropCreated() override;

private:
    void ToggleParkCheck();
    void ToggleNaviDr();
    void ShowPage(int id);

    static BOOL s_bParkSignalOff;
    static BOOL s_bNaviDrOff;
    CSettingLink m_link;
    CEngineeringMenuPage* m_pMenu = nullptr;
    CEngineeringAudioLevelPage* m_pAudioLevel = nullptr;
    CEngineering_Diagnostic* m_pDiagnostic = nullptr;
};

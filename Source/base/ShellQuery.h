// What screens, the menu and the shared screen parts may ask of the running
// shell, without seeing it: the shell's view center answers while it lives
// (SetShellQuery); without one every answer is that of a unit with an empty
// view history, nothing running and its ACC off.
#pragma once

#include "Source/base/ScreenTable.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class IxShellQuery {
public:
    virtual ~IxShellQuery() = default;
    // The most recent view of the history (noMenu: menus passed over).
    virtual ViewId LastView(BOOL noMenu) = 0;
    // The most recent source view of the history.
    virtual ViewId LastSourceView(BOOL noMenu) = 0;
    virtual int NaviState() = 0;
    virtual BOOL ColorKeyCoverUp() = 0;
    // Mode 4, or below 5 with init-mode 0.
    virtual BOOL PoweredOff() = 0;
    virtual BOOL CameraUp() = 0;
    // Whether the newest history entry is the AV-off mark.
    virtual BOOL AvOff() = 0;
    // A device's state and alias state as the model center keeps them.
    virtual int DeviceState(int device) = 0;
    virtual int AliasState(int device) = 0;
    virtual void LowerSecondGate() = 0;
    virtual void RaiseOutputGate() = 0;
    // The unit's screen tables, every library's.
    virtual std::span<const CScreenTable> ScreenTables() = 0;
};

// The shell registers its query for as long as it runs (nullptr to leave).
void SetShellQuery(IxShellQuery* query);

// ---- The answers (FID_NONE, 0 or FALSE without a shell, unless said) ----
ViewId GetLastView(BOOL noMenu);
ViewId GetLastSourceView(BOOL noMenu);
int GetNaviState();
BOOL IsColorKeyCoverUp();
BOOL IsPoweredOff();
BOOL IsCameraUp();
// 1 unless the newest history entry is the AV-off mark (1 without a shell).
BOOL IsAvOn();
// The ACC's device state is 3.
BOOL IsAccOn();
int ViewCenterDeviceState(int device);
int ViewCenterAliasState(int device);
void ViewCenterLowerSecondGate();
void ViewCenterRaiseOutputGate();
// The unit's screen tables (none without a shell).
std::span<const CScreenTable> GetScreenTables();

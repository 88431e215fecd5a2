/*
 * Forwards each shell question to the one IxShellQuery that SetShellQuery registered, held in a
 * file-local pointer. With none registered it answers as a unit without a shell: FID_NONE, 0 or
 * FALSE, and TRUE for IsAvOn.
 */
#include "Source/base/ShellQuery.h"

#include "Source/base/ModelCodes.h"

namespace {

// Not owned: nothing here deletes it. SetShellQuery(nullptr) clears it.
IxShellQuery* g_pQuery = nullptr;

} // namespace

void SetShellQuery(IxShellQuery* query)
{
    g_pQuery = query;
}

ViewId GetLastView(BOOL noMenu)
{
    return g_pQuery ? g_pQuery->LastView(noMenu) : FID_NONE;
}

ViewId GetLastSourceView(BOOL noMenu)
{
    return g_pQuery ? g_pQuery->LastSourceView(noMenu) : FID_NONE;
}

int GetNaviState()
{
    return g_pQuery ? g_pQuery->NaviState() : 0;
}

BOOL IsColorKeyCoverUp()
{
    return g_pQuery && g_pQuery->ColorKeyCoverUp();
}

BOOL IsPoweredOff()
{
    return g_pQuery && g_pQuery->PoweredOff();
}

BOOL IsCameraUp()
{
    return g_pQuery && g_pQuery->CameraUp();
}

BOOL IsAvOn()
{
    // This is the one answer that is TRUE without a shell, because it tests for the AV-off mark
    // instead of asking whether the AV is on.
    return !g_pQuery || !g_pQuery->AvOff();
}

BOOL IsAccOn()
{
    // Goes through ViewCenterDeviceState, so without a shell the state reads 0 and the ACC counts
    // as off.
    return ViewCenterDeviceState(DEVNO_ACC) == 3;
}

int ViewCenterDeviceState(int device)
{
    return g_pQuery ? g_pQuery->DeviceState(device) : 0;
}

int ViewCenterAliasState(int device)
{
    return g_pQuery ? g_pQuery->AliasState(device) : 0;
}

void ViewCenterLowerSecondGate()
{
    if (g_pQuery)
        g_pQuery->LowerSecondGate();
}

void ViewCenterRaiseOutputGate()
{
    if (g_pQuery)
        g_pQuery->RaiseOutputGate();
}

std::span<const CScreenTable> GetScreenTables()
{
    return g_pQuery ? g_pQuery->ScreenTables() : std::span<const CScreenTable>{};
}

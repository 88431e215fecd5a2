// CViewCenterQuery: the shell query screens ask through
// (Source/base/ShellQuery.h), answered from the running view center; every
// answer is the neutral one while no view center exists.
#pragma once

#include "Source/base/ShellQuery.h"

class CViewCenterQuery : public IxShellQuery {
public:
    ViewId LastView(BOOL noMenu) override;
    ViewId LastSourceView(BOOL noMenu) override;
    int NaviState() override;
    BOOL ColorKeyCoverUp() override;
    BOOL PoweredOff() override;
    BOOL CameraUp() override;
    BOOL AvOff() override;
    int DeviceState(int device) override;
    int AliasState(int device) override;
    void LowerSecondGate() override;
    void RaiseOutputGate() override;
    // The catalog's tables, also while no view center exists.
    std::span<const CScreenTable> ScreenTables() override;
};

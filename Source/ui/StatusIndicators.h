// The status views most screens place on themselves:
//
// - CIndicatorBar: the strip at the top of a screen: the storages present,
//   Bluetooth, the navigation program, the mute state, the reception level
//   of DMB or DAB and the dual-zone mode, as icons on the top bar.
// - CMuteIndicator: the mute symbol alone (the on-screen display, the
//   picture-in-picture panels, several source screens).
//
// Both only place their icons and answer the status view's operations.
#pragma once

#include "Source/ui/SystemStatusView.h"

// The frame of the antenna icon for a reception level: -1 hidden, else
// 0 for 0, 1 for 1-2, 2 for 3-4, 3 for 5 and more.
int AntennaFrame(int modelId, int level);
// Whether the second zone's audio owner plays a source of its own there.
BOOL IsDualZoneOwner(int modelId);

class CIndicatorBar : public CSystemStatusView {
public:
    CIndicatorBar() : CSystemStatusView(SSV_INDICATORBAR, 0) {}

    int OnCreate(const IxElementParams* params) override;
    // The base's refresh, then the dual-zone icon from the second zone's owner.
    void Refresh() override;
    void StorageStateIsChanged(int device, int state) override;
    void MuteIsChanged(int mute) override;
    void SourceIsChanged(int modelId, int value) override;
    void BluetoothDeviceIsChanged(int device, int state) override;
    void Device103IsChanged(BOOL on, int state) override;

    // The bar's size as the screens place it.
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 75;
    static const WCHAR kBackground[];
    static const WCHAR kMutePicture[];

private:
    void ShowDualZone();
};

class CMuteIndicator : public CSystemStatusView {
public:
    CMuteIndicator() : CSystemStatusView(SSV_MUTE, 0) {}

    int OnCreate(const IxElementParams* params) override;
    void MuteIsChanged(int mute) override;

    static constexpr int kWidth = 58;
    static constexpr int kHeight = 54;
};

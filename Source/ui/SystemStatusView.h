// The base of the small views that show the state of the whole unit rather
// than of one source: storage cards and disks, the Bluetooth phone, the
// audio source with its reception value, the mute state, device 103 and the
// clock. While attached it listens to the model center, the broadcast
// models, the Bluetooth model and the device events, and calls one virtual
// operation per kind of change the notification mask (SSV_*) asks for;
// derived views draw them. Refresh fills every wanted kind from the current
// state (at attach, and whenever a derived view wants). User-interface
// thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/StatusCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

class IxModelCenter;

class CSystemStatusView : public IxView {
public:
    // mask: SSV_* bits; clockInterval: ms between ShowTime calls (0 none).
    CSystemStatusView(DWORD mask, int clockInterval);
    ~CSystemStatusView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Fills every wanted kind from the current state.
    virtual void Refresh();
    virtual void ShowTime(const SYSTEMTIME&) {}
    // device: 10-19; state: SSD_*.
    virtual void StorageStateIsChanged(int, int) {}
    // The model center's mute word.
    virtual void MuteIsChanged(int) {}
    // The main zone's source (a broadcast model's id, else 0) and its value
    // (-1 none).
    virtual void SourceIsChanged(int, int) {}
    // device: 50-59; state: SSD_*.
    virtual void BluetoothDeviceIsChanged(int, int) {}
    // MODELID_BLUETOOTH and whether its source runs (0 without the model).
    virtual void BluetoothIsChanged(int, BOOL) {}
    // Device 103 is on (a ready event, or in state SSD_PRESENT), and its state.
    virtual void Device103IsChanged(BOOL, int) {}

    DWORD GetMask() const { return m_dwMask; }
    BOOL IsListening() const { return m_listen.IsListening(); }
    UINT_PTR ClockTimerId() const { return IxTimerId(&m_nClockInterval); }
    // The model center taken at attach (null before, or without one).
    IxModelCenter* GetCenter() const { return m_pCenter; }

protected:
    BOOL Wants(DWORD bits) const { return (m_dwMask & bits) != 0; }
    // SourceIsChanged for the main zone's new owner, as the center reported it.
    void ReportSource(int modelId);
    // Lists a device family through the center (present ones too with
    // SSV_STORAGEALL) and reports each through report.
    void ReportFamily(int family, void (CSystemStatusView::*report)(int, int));

private:
    void Attach();
    void Detach();

    DWORD m_dwMask;
    int m_nClockInterval; // its address is the clock timer's id
    IxModelCenter* m_pCenter = nullptr;
    IxListenScope m_listen; // device events, the model center and the source models, from attach to detach
};

// The state a device event's kind stands for (SSD_*).
int StatusDeviceState(int kind);

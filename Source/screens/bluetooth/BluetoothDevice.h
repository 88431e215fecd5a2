// The registered-device page (12420 of the Bluetooth page sheet): the
// phones paired with the unit, at most eight, with their count "n/8";
// registering a new phone (the module searches and the phone pairs),
// deleting one that is not connected (after a question), connecting the
// selected phone and disconnecting the connected one. The pairing and the
// connection show their progress as message popups: searching, registering,
// registered; connecting, connected, audio only or failed.
//
// The delete question remembers the phone it asked about: the answer
// deletes that phone only, and only while it is still registered, so a
// selection changed meanwhile or a notice answered under the same layer
// deletes nothing. A deleted phone is never kept as the selected row.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/bluetooth/BluetoothListPage.h"
#include "platform/base/Types.h"

class CBluetoothModel;
class CDataNode;

class CBluetoothDevice : public CBluetoothListPage {
public:
    explicit CBluetoothDevice(CBluetoothModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // "n/8": the number of registered phones.
    IxString CountText() const;
    void ShowCount();
    // Shows the searching popup while no phone is connected.
    void CheckSearching();
    // Follows the connected phone: the connecting popup gives way to the
    // connected popup or the audio-only notice.
    void UpdateConnectedDeviceStatus();

private:
    void AddChildren() override;
    void ShowMessage(int layer, int message, int periodMs);
    void RemoveLater(int layer);
    int DeviceCount() const;
    // The index of the node among the registered phones; -1 when it is not
    // one of them (compared by address only: the node may be gone).
    int IndexOf(const CDataNode* device) const;
    // The selected row is dropped when its phone is no longer registered.
    void ForgetRemovedSelection();
    void Register();
    void AskDelete();
    void AnswerDelete(int kind);
    void Connect();
    int OnHardKey(int code, int kind);
    int OnModelNotice(int kind);
    int OnButton(int code, int kind);

    const CDataNode* m_pAsked = nullptr; // the phone the delete question is about
};

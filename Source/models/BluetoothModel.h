// The Bluetooth model (model id 8080, device 50): the hands-free phone and
// the phone's audio, driven through the Bluetooth bridge. On top of the
// device-source model it switches the main zone's audio to the phone's
// input while a call's audio is at the unit and back to the source that
// played before (the hold flag keeps the call screens away), connects the
// last phone again when the unit starts (the reconnect command, tried five
// times a second apart), passes voice-recognition and source-change events
// to the bridge, and keeps its record "Wren_Bluetooth.reg": the bridge's
// properties 8, 10 and 12 and the reconnect flag (property 32).
//
// User-interface thread only.
#pragma once

#include "Source/base/ModelCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/models/AuxModel.h"
#include "Source/models/LastStatusFile.h"

inline constexpr const WCHAR* kBluetoothRecordName = u"Wren_Bluetooth.reg";
inline constexpr DWORD kBluetoothRecordSize = 32;
// Bridge properties the record keeps (an odd id writes the even one).
enum : int {
    BTP_FIRST = 8,
    BTP_SECOND = 10,
    BTP_THIRD = 12,
    BTP_RECONNECT = 32,
    BTP_CALLAUDIO = 3,  // above 0 while a call's audio is up
    BTP_AUDIOSTATE = 4, // 2 while the phone's audio profile plays
    BTP_CLEANUP = 30,   // asked at clean-up (31 with a non-zero value)
    BTP_CLEANUPALL = 31,
};

class CBluetoothModel : public AuxModel {
public:
    // Takes the bridge (deleted with the model) and loads the record.
    CBluetoothModel(devices::IxDeviceBridge* bridge, int device);
    ~CBluetoothModel() override;

    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    void DeviceStateIsChanged(int device, int kind) override;

    // The record back to its defaults, written.
    void SystemInit();
    // Hands the record's values to the bridge, then connects.
    int ConnectWithRecord();
    // Switches the main zone's audio to the phone (on) or back; 0 without
    // a model center.
    int SwitchCallAudio(BOOL on);
    int GetSavedSource() const { return m_nSavedSource; }
    void SetSavedSource(int modelId) { m_nSavedSource = modelId; }
    // Setting the hold clears the call-audio flag.
    void SetHold(BOOL on);
    BOOL IsHold() const { return m_bHold; }
    BOOL IsCallAudio() const { return m_bCallAudio; }
    // The next ACMD_KEY_MODE opens the small call popup.
    void SetPendingNotify() { m_bPendingNotify = TRUE; }
    // The record's four values.
    int RecordValue(int index) const;
    // Hands the entry (a call of the call list, a contact's number) to the
    // bridge as the number to dial, then dials it; FALSE when either step
    // is refused.
    BOOL Dial(CDataNode* entry);
    // Dials a number typed or shown: it is kept in the model's own number
    // node (kind 6), which outlives the bridge's use of it. An empty number
    // dials nothing.
    BOOL DialNumber(LPCWSTR number);
    // Hands a registered device to the bridge as the phone to connect;
    // FALSE when the bridge refuses it (busy, or no such device).
    BOOL ConnectPhone(CDataNode* device);

    void LoadLastStatus() override;
    void SaveLastStatus(int reason, int resumeState) override;

protected:
    void Cleanup(LPARAM sender, LPARAM value) override;

private:
    class CRecord : public LastStatusFile {
    public:
        CRecord() : LastStatusFile(kBluetoothRecordSize) {}

    protected:
        void DefaultPayload(BYTE* payload, DWORD size) override;
    };

    void OnBridgeEvent(int event);
    // Gives the bridge's unit what it answers from (the main audio's owner,
    // the bridge mute, the first card's root).
    void RefreshUnit();
    void OnSourceChanged(int modelId);
    void StartReconnect();
    void TryReconnect();
    void SwitchAudioTo(int modelId);
    void SetRecordValue(int index, int value);
    BOOL Reconnects() const;

    CRecord m_record;
    int m_nSavedSource = MODELID_BLUETOOTH;
    BOOL m_bHold = FALSE;
    BOOL m_bPendingNotify = FALSE;
    BOOL m_bCallAudio = FALSE;
    int m_nReconnectInterval = 1000; // its address is the retry timer's id
    int m_nReconnectTries = 0;
    CDataNode m_dialNode; // the number typed or shown that is dialled
};

// The Bluetooth model (get-or-create): made with its bridge on "COM3:" and
// connected; the caller holds one reference.
CBluetoothModel* GetBluetoothModel();

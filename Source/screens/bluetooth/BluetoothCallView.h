// The call page (page 12130 of the Bluetooth screen, the page shown first).
// Outside a call it shows the date and time, refreshed at each minute, and
// a call button that dials the last number; during a call the call's state
// ("전화 발신중입니다.", "전화가 왔습니다.", or the running call time), the
// number or the contact who has it, the buttons to answer, reject or end
// the call and to move its voice between the car and the phone, and the
// call volume, which it sends to the phone every 200 ms until the phone
// reports the level shown. A phone connected with the headset profile gets
// the headset button for every call button.
//
// The contact is the one whose number equals the call's number as a whole
// (CBTCallPopup::FindContactName): a number that only begins like one, or
// a shorter one, names nobody. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/bluetooth/BtPhoneView.h"
#include "platform/base/Types.h"

class CBluetoothModel;
class CDataNode;

class CBluetoothCallView : public CBtPhoneView {
public:
    static constexpr int kDurationMs = 1000;

    // The model may be null: the page shows and sends nothing.
    explicit CBluetoothCallView(CBluetoothModel* model);
    ~CBluetoothCallView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Shows the number, with the contact's name when the phonebook has it.
    void ShowNumber(const IxString& number);
    // The call list's newest entry through ShowNumber.
    void RefreshCaller();
    // Follows the call state (force: even when it did not change).
    void RefreshState(BOOL force);
    // Dials the call list's newest entry, or the number shown; FALSE when
    // there is nothing to dial or the phone refused.
    BOOL DialTarget();
    // show: the phone's call volume is shown; else a differing level shown
    // is sent unless the volume timer runs.
    void RefreshVolume(BOOL show);

    int GetShownState() const { return m_nShownState; }
    UINT_PTR DurationTimerId() const;

private:
    BOOL Headset() const;
    BOOL Shown(int id);
    void Show(int id, BOOL show);
    void FirstPaint();
    // The buttons of a ringing (incoming) or outgoing call.
    void ShowCallButtons(BOOL incoming);
    void RefreshHeadset(BOOL pressed);
    void OnTimer(UINT_PTR id);
    void OnCallKey(int kind);
    int OnModelNotice(int kind);
    int OnButton(int id);

    int m_nShownState = -1;
    // Its address is the timer's id.
    int m_nDurationPeriod = kDurationMs;
};

// The Bluetooth screen (view 5361): the hands-free phone's source screen.
// It holds one page, the page sheet (3300), which owns the Bluetooth pages
// (the call page first, the dial pad), switches between them on the menu
// bars' buttons and on the hard keys, sends the phone's transport and call
// keys to the model, and refuses the mode and audio buttons during a call
// with a message. Both are built the first time the screen is shown.
//
// While the page sheet is attached the model holds its hold flag, so that a
// call does not switch screens; on the first paint a module that is not
// ready leaves the screen at once and a phone that is not connected opens
// the registered-device page. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ScreenTable.h"
#include "Source/ui/SourceSheet.h"
#include "platform/base/Types.h"

class CBluetoothModel;

class CBluetoothPageSheet : public IxSheet {
public:
    // The model gets a reference of the sheet.
    explicit CBluetoothPageSheet(CBluetoothModel* model);
    ~CBluetoothPageSheet() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    CBluetoothModel* GetBtModel() const { return m_pModel; }
    // Shows the page unless it is the active one.
    void ShowBtPage(int id);

private:
    int Status(int id) const;
    BOOL Command(int code, LPARAM value = 0);
    void Attach();
    void Detach();
    void FirstPaint();
    // A message layer over the screen, unless one with the id is shown.
    void ShowMessage(int layer, int message);
    int OnModelNotice(int kind);
    int OnPlayKey();
    int OnCallKey();
    int OnEndCallKey();
    // The seek and play keys of the phone's audio (kind 4111 or 4116).
    int OnAudioKey(int code, int kind);
    BOOL AudioUsable() const;

    IxRef<CBluetoothModel> m_pModel;
    // The page buttons, the keys and the model's notifications.
    IxListenScope m_listen;
};

class CBluetoothMainSheet : public CSourceSheet {
public:
    static constexpr int kMessageTime = 5000;
    static constexpr int kUpdateInterval = 500;

    // model: null takes the Bluetooth model at the first show.
    explicit CBluetoothMainSheet(CBluetoothModel* model = nullptr);
    ~CBluetoothMainSheet() override;

    void SetState(int state, LPARAM param) override;
    // Shown by an activity change that brings it up over the navigation
    // while a phonebook download runs: the phonebook page comes forward.
    void OnShow() override;
    // The screen takes the main zone's sound for the Bluetooth model (the
    // phone's music and calls), as every source screen takes its model's:
    // the source that played before gives it up.
    void EnterSource() override;

    CBluetoothModel* GetBtModel() const { return m_pBtModel; }
    CBluetoothPageSheet* GetPageSheet() const { return m_pPages; }

private:
    void Build();

    IxRef<CBluetoothModel> m_pBtModel;
    CBluetoothPageSheet* m_pPages = nullptr;
};

// The Bluetooth screens' table of pages (see Source/base/ScreenTable.h).
CScreenTable BluetoothScreens();

// The phone's music (page 12400 of the Bluetooth screen): play, pause,
// play/pause, stop, previous and next track and the music volume through
// the model, the stream's state ("블루투스 뮤직 동작 중 입니다." ...) and the
// date and time. Entering the page with the phone connected for calls only
// asks the module once to connect the audio profile (with its message until
// the stream reports connected); after a call that stopped the music, play
// is asked 5000 ms after the page came up unless the stream plays first.
// The track keys show their button pressed while held and send one command.
//
// User-interface thread only.
#pragma once

#include "Source/screens/bluetooth/BtPhoneView.h"
#include "platform/base/Types.h"

class CBluetoothModel;

class CBluetoothMusicView : public CBtPhoneView {
public:
    static constexpr int kResumeMs = 5000;

    explicit CBluetoothMusicView(CBluetoothModel* model);
    ~CBluetoothMusicView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The text of an audio stream summary (null for a value without one).
    static LPCWSTR StateText(int summary);
    void RefreshState();

private:
    BOOL AudioUsable() const;
    void Attach();
    void OnTimer(UINT_PTR id);
    void ConnectAudio();
    int OnButton(int code);
    int OnTrackKey(int code, int kind);

    // Its address is the timer's id.
    int m_nResumePeriod = kResumeMs;
};

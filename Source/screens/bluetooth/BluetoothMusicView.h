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

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

class CBluetoothModel;

class CBluetoothMusicView : public IxView {
public:
    static constexpr int kClockMs = 60000;
    static constexpr int kVolumeMs = 200;
    static constexpr int kResumeMs = 5000;
    static constexpr int kFirstTickMs = 30;

    explicit CBluetoothMusicView(CBluetoothModel* model);
    ~CBluetoothMusicView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The text of an audio stream summary (null for a value without one).
    static LPCWSTR StateText(int summary);
    void RefreshState();
    int GetLevel() const { return m_nLevel; }

protected:
    // The date and time the clock line shows (a test answers for it).
    virtual void Now(SYSTEMTIME* now) const;

private:
    int Status(int id) const;
    BOOL Command(int code, LPARAM value = 0);
    BOOL AudioUsable() const;
    void StartTimer(const int* period, int ms);
    void StopTimer(const int* period);
    BOOL TimerRuns(const int* period) const;
    void Attach();
    void Detach();
    void OnTimer(UINT_PTR id);
    void StepVolume(int step);
    void ShowLevel();
    void ConnectAudio();
    int OnButton(int code);
    int OnTrackKey(int code, int kind);

    CBluetoothModel* m_pModel;
    int m_nLevel = 0;
    // Their addresses are the timers' ids.
    int m_nClockPeriod = kClockMs;
    int m_nVolumePeriod = kVolumeMs;
    int m_nResumePeriod = kResumeMs;
    BOOL m_bListening = FALSE;
    DWORD m_filter[12] = {};
};

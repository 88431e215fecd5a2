// What the call page and the phone's music page share: the model they hold
// a reference of, the bridge's status and commands, their buttons' filter,
// the page's frame (title, corner button, menu bar, the panel with its
// screen and the volume line under it), the clock line refreshed at each
// minute, and the volume stepped on the page and sent to the phone every
// 200 ms until the phone reports the level shown.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

#include <span>

class CBluetoothModel;
struct CBtMenuEntry;

class CBtPhoneView : public IxView {
public:
    static constexpr int kClockMs = 60000;
    static constexpr int kVolumeMs = 200;
    static constexpr int kFirstTickMs = 30;

    // What the pages' volume lines differ in.
    struct VolumeLine {
        int nLevelKind; // the level the phone keeps (call or music)
        int nStatusId;  // the bridge's status that reports it
        int nLabelId;
        int nDownId;
        int nUpId;
        const WCHAR* pszPicture; // the line's caption
    };

    ~CBtPhoneView() override;

    int GetLevel() const { return m_nLevel; }
    UINT_PTR ClockTimerId() const;
    UINT_PTR VolumeTimerId() const;

protected:
    // The model (may be null: the page shows and sends nothing) gets a
    // reference of the page. The buttons' clicks and the keys (static
    // tables) are heard while the page listens; the clock line is the label
    // clockLabel.
    CBtPhoneView(CBluetoothModel* model, std::span<const int> buttons, std::span<const int> keys,
                 const VolumeLine& volume, int clockLabel);

    // The date and time the clock line shows (a test answers for it).
    virtual void Now(SYSTEMTIME* now) const;

    int Status(int id) const;
    BOOL Command(int code, LPARAM value = 0);
    void StartTimer(const int* period, int ms);
    void StopTimer(const int* period);
    BOOL TimerRuns(const int* period) const;
    BOOL IsButton(int code) const;

    // The title, the corner button, the menu bar, the panel and its screen
    // and the volume line.
    void AddFrame(int cornerId, const WCHAR* cornerPicture, std::span<const CBtMenuEntry> menu);
    // Starts or stops hearing the buttons, the model and the keys; stopping
    // also ends every timer of the page.
    void Listen(BOOL on);

    void StartClock();
    void StopClock();
    // The clock's and the volume's timers; FALSE for any other.
    BOOL OnSharedTimer(UINT_PTR id);

    // The phone's level, shown.
    void TakeLevel();
    void ShowLevel();
    void StepVolume(int step);
    // The level shown, sent when the phone's differs and no resend is due.
    void SendLevelIfDiffers();

    IxRef<CBluetoothModel> m_pModel;
    int m_nLevel = 0;

private:
    void SendLevel();

    VolumeLine m_volume;
    int m_nClockLabel;
    // Their addresses are the timers' ids.
    int m_nClockPeriod = kClockMs;
    int m_nVolumePeriod = kVolumeMs;
    // The buttons, the keys and the model's notifications.
    IxListenScope m_listen;
};

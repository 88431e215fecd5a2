// The sheet base of every screen that shows a tuner model: the FM, AM, DMB
// and DAB screens, their on-screen-display and picture-in-picture panels and
// the dual-zone radio panels. It holds the model, listens to its
// notifications while attached and turns them into the displays (frequency,
// channel name, signal and stereo, channel count and position, preset
// buttons, the search popups and indicators, the video page), and turns the
// screen's own buttons into tuner operations. Children a screen lacks are
// probed into a mask when the view is shown and each time another page
// shows, and are not updated. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/RadioCodes.h"
#include "platform/base/Types.h"

class RadioModel;

class CRadioView : public IxSheet {
public:
    // zone: 0 for the main screens, the zone id for a dual-zone panel. The
    // model (may be null) is held until the view goes.
    CRadioView(int zone, RadioModel* model);
    ~CRadioView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    RadioModel* GetModel() const { return m_pModel; }
    int GetZone() const { return m_nZone; }
    DWORD GetMissingChildren() const { return m_dwMissing; }
    int GetScanPopupState() const { return m_nScanPopup; }
    int GetSearchPopupState() const { return m_nSearchPopup; }
    // ms between the model's status polls while attached (0: the default).
    void SetUpdateInterval(int ms) { m_nUpdateInterval = ms; }
    int UpdateInterval() const { return m_nUpdateInterval > 0 ? m_nUpdateInterval : kDefaultUpdateMs; }
    UINT_PTR MessageTimerId() const { return IxTimerId(&m_nMessageState); }

    // ---- Operations of the screen, each a hook a screen may replace ----
    virtual void BindChildren();
    virtual void TakeSource();
    virtual void ReleaseSource();
    // RVS_*: scanning, a search list offered, tuning, or idle.
    virtual int UpdateSearchState();
    virtual void TuneOnEnter();
    // The popups; null lets the indicator stand for it.
    // The base's scan popup is a radio search view over the whole sheet.
    virtual IxElement* MakeScanPopup();
    virtual IxElement* MakeTuningPopup() { return nullptr; }
    virtual IxElement* MakeMessagePopup(int) { return nullptr; }
    virtual void ShowMessageView(int message);
    // The message's display time: -1 or 1 closes it at once.
    virtual int ShowMessage(int message, LPARAM parameter);
    virtual void ShowVideo();
    virtual void LeaveZone();
    virtual void ShowDrivingPage(BOOL on);
    virtual void StepFrequency(BOOL up);
    virtual void StartStepping(BOOL up);
    virtual void StopStepping();
    virtual void SeekUp(BOOL up);
    virtual void SeekWithTimeout(BOOL up);
    virtual void EndSeek();
    virtual void ShowFrequency(int frequency);
    virtual void ShowStationName(int frequency);
    virtual void ShowFrequencyMarker(int frequency);
    virtual void ShowSignal(int level);
    virtual void ShowStereo(BOOL on);
    virtual void EnablePresetButton(BOOL on);
    virtual void EnablePresetArrows(BOOL up, BOOL down);
    virtual void EnableScanButton(BOOL on);
    virtual void ShowChannelCount();
    virtual void ShowItemNumber();
    virtual void ShowDrivingLock(BOOL on);
    // The band's pattern applied to the frequency (empty for a negative one).
    virtual void FormatFrequency(int frequency, IxString& text) const;
    // Hooks the screens fill: notification 20, notification 42 (parameter +
    // 200) and the band child's button.
    virtual void OnReception(LPARAM) {}
    virtual void OnListHook(int) {}
    virtual void OnBandButton() {}
    // The band's presets were written or cleared as a whole (an automatic
    // store ended): the screen's preset buttons read them again.
    virtual void RefreshPresetButtons() {}

    void RefreshBandInfo();
    void RefreshSignal();
    void RefreshPresetArrows();
    void RefreshScanButton();
    // Tunes the frequency of the row chosen in list listId (index: the
    // row; negative: the list's selected row).
    void TuneToListSelection(int listId, int index);
    // The model asked its views to bind again: the band's first frequency
    // tuned when it has none, the scan popup back while a scan runs, every child
    // refreshed and the lists told to read the model again.
    void Rebind();
    void OpenScanPopup();
    void CloseScanPopup();
    void CloseMessage();

    static constexpr int kDefaultUpdateMs = 2000;
    static constexpr int kSeekTimeoutMs = 5000;

protected:
    // Another page shows: its children are the ones the displays reach now.
    void OnPageChanged() override;
    BOOL Has(unsigned bit) const { return (m_dwMissing & bit) == 0; }
    int OnModelNotice(int kind, LPARAM value);
    // The preset, marker and search notices.
    void OnSearchNotice(int kind);
    int OnButton(int id, int kind);
    BOOL OnStepButton(int id, int kind);
    BOOL OnPageButton(int id);
    void Attached();
    void Shown();
    void Detached();
    BOOL IsShownNow() const;
    void SetSearchPopup(BOOL on);
    // Puts the video page up or down as the model's video and the park brake
    // allow, when the video page is the active one.
    void ReviewVideoPage();
    // The source flags the view takes and gives back.
    DWORD SourceFlags() const;

    int m_nZone;
    IxRef<RadioModel> m_pModel;
    BOOL m_bShownOnce = FALSE; // the view takes the source when it is shown
    int m_nUpdateInterval = 0;
    int m_nTimeout = kSeekTimeoutMs;
    int m_nVideoTarget = -1;  // the model's video target; -1 for sound-only screens
    int m_nEnteredEvent;      // broadcast when the view takes the source
    DWORD m_dwSourceKind = 0; // the source kind asked for; 0: by the model
    int m_nScanPopup = RVP_NONE;
    int m_nSearchPopup = RVP_NONE;
    DWORD m_dwMissing = 0;
    int m_nScanLayer = 0;
    int m_nMessageState = 1; // 1: no message; else its close delay (its address is the timer id)
    IxListenScope m_listen;  // the buttons, the broadcasts and the model, from attach to detach
};

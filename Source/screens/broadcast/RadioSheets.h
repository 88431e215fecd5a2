// The FM (view 5202) and AM (view 5205) radio screens: radio views over
// their models with the control page (3300) and, when built, the channel
// page (4000). The pages and the model are made the first time the screen
// is shown; showing it again builds nothing.
//
// The up and down arrows step the frequency on a tap and step on while
// held (the held commands 3742 / 3743 of the radio view). A seek that stops
// on a station while a seek arrow is still held goes on in that direction;
// else the screen ends it on the station. The other band's button (its id
// is the other screen's view id) switches bands without powering the tuner
// down in between. Leaving the screen while a seek runs stops it on the
// frequency reached. While the automatic store runs its progress popup
// (5223) stands over the screen. User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ScreenTable.h"
#include "Source/ui/RadioView.h"

class CFmAmRadioModel;

class CFmAmRadioSheet : public CRadioView {
public:
    // The model (null: the band's own, taken at the first show) gets a
    // reference of the screen.
    CFmAmRadioSheet(BOOL fm, CFmAmRadioModel* model);
    ~CFmAmRadioSheet() override;

    void SetState(int state, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The station name the tuner knows for the frequency (empty for a
    // negative one).
    void ShowStationName(int frequency) override;
    // "87.5" on FM (10 kHz units), "1602" on AM (kHz).
    void FormatFrequency(int frequency, IxString& text) const override;
    // The preset strip reads every preset again ({11616}).
    void RefreshPresetButtons() override;

    BOOL IsFm() const { return m_bFm; }
    BOOL IsBuilt() const { return m_bBuilt; }
    // The view id of the other band's screen.
    int OtherBand() const;
    CFmAmRadioModel* GetRadioModel() const;

    static constexpr int kUpdateMs = 1000;

private:
    // The model and the pages, once.
    void Build();
    // A seek the bridge ended: on while an arrow is held, else finished.
    void OnSeekDone();
    // The automatic store's progress popup over the screen (once), and its
    // end.
    void MakeSearchPopup();
    void CloseSearchPopup();

    BOOL m_bFm;
    BOOL m_bBuilt = FALSE;
    IxListenScope m_otherBand; // the other band's screen asked for, from attach to detach
    // The band's own model, as the control page and the band switch know it
    // (the same model the radio view holds).
    IxRef<CFmAmRadioModel> m_pRadio;
};

class CFMRadioSheet : public CFmAmRadioSheet {
public:
    explicit CFMRadioSheet(CFmAmRadioModel* model = nullptr) : CFmAmRadioSheet(TRUE, model) {}
};

class CAMRadioSheet : public CFmAmRadioSheet {
public:
    explicit CAMRadioSheet(CFmAmRadioModel* model = nullptr) : CFmAmRadioSheet(FALSE, model) {}
};

// The broadcast screens' table of pages (see Source/base/ScreenTable.h).
CScreenTable BroadcastScreens();

// The FM (5202) and AM (5205) title bars: the band's title picture, the
// mute indicator and the frequency ("88.1MHz", "1017kHz"). The tuner's keys
// seek, step through the stations found, recall and store the presets and
// start or stop the automatic store while the bar stands over the map; a
// seek held on runs on from each station it stops on until the key is let
// go. Every key but the automatic store's is ignored while the automatic
// store runs. The model is the FM or AM model, taken when the bar is
// first built and kept after. A step to the next station found shows its
// frequency at once and tunes it a moment later, once the bar is painted
// (the tune holds the thread through the mute, the tuner's settle and the
// unmute). User-interface thread only.
#pragma once

#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/RadioViewVariants.h"

class COSDRadioView : public CRadioOSDView {
public:
    // fm: the FM bar, else the AM bar. The model (null: the band's own,
    // taken when the bar is first built) is held until the bar goes.
    COSDRadioView(BOOL fm, RadioModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void BindChildren() override;
    // "%d.%dMHz" of a frequency in 10 kHz, "%dkHz" of one in kHz.
    void FormatFrequency(int frequency, IxString& text) const override;

    // 1 up, -1 down, 0 no seek held on.
    int GetSeekDirection() const { return m_nSeekDirection; }

private:
    // A source key; TRUE when the bar acted on it.
    BOOL OnSourceKey(int code, int kind);
    BOOL OnSeekKey(BOOL up, int kind);
    BOOL OnStationKey(BOOL up, int kind);
    BOOL OnPresetStepKey(BOOL up, int kind);
    BOOL OnPresetKey(int index, int kind);
    void OnSeekDone();
    BOOL Seeking() const;
    void ShowBandTitle();
    // The next station found shown and its tune started on the tune timer.
    void StepListed(BOOL up);
    // The stepped-to station tuned, when a step waits for it.
    void TunePending();
    UINT_PTR TuneTimerId() const { return IxTimerId(&m_nSeekDirection); }

    const BOOL m_bFm;
    int m_nSeekDirection = 0;
    IxListenScope m_keys;
};

// The FM (page 5202) and AM (page 5205) pages of the picture-in-picture
// layer: beside the map, the band's title, the preset counter ("4/6" while
// the frequency is the 4th of 6 presets, empty otherwise), the equaliser
// preset, the mute symbol, the station's name, stereo or mono, the
// frequency in large figures with its unit, the two seek buttons and the
// button back to the full screen.
//
// The seek buttons and the seek keys: a tap steps to the next or previous
// station found by the automatic store; held, a seek starts (the button
// keeps its pressed look), and held again while it runs, the seek ends and
// the old frequency comes back. While a seek button stays pressed, each
// station the seek stops on starts the next seek. The preset keys recall
// (short) or store (held) their own preset; the preset step keys step
// through the presets round their ends; the automatic store's key starts
// or stops it. While the automatic store runs the seek keys and the store
// of a preset do nothing.
//
// The contents are built at each activation (the layer's pages are built
// when shown); the model, taken at the first build, stays with the page.
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/RadioViewVariants.h"

class CRadioPIP : public CRadioPIPView {
public:
    // The model (null: the FM or AM model, by the page's id, taken at the
    // first build) is held until the page goes.
    explicit CRadioPIP(RadioModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    // Attach: the keys and buttons heard; detach: no longer.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void BindChildren() override;
    // "</10%10>" of an FM frequency (10 kHz units), "</1>" of an AM one.
    void FormatFrequency(int frequency, IxString& text) const override;
    // The station's name as the tuner sends it.
    void ShowStationName(int frequency) override;

    BOOL IsFm() const;
    // The preset counter as shown ("" when the frequency is no preset).
    IxString PresetPosition() const;

    static constexpr WCHAR kFmPattern[] = u"</10%10>";
    static constexpr WCHAR kAmPattern[] = u"</1>";

private:
    // A key or button of the table; TRUE when it was one.
    BOOL OnHeardKey(int code, int kind);
    void OnSeekButton(BOOL up, int kind);
    void OnStationKey(BOOL up, int kind);
    void OnPresetStepKey(BOOL up, int kind);
    void OnPresetKey(int index, int kind);
    // The bridge's seek stopped on a station: on while a seek button is
    // pressed, else finished there.
    void OnSeekDone();
    // Ends a running seek with the old frequency back; FALSE when none ran.
    BOOL EndRunningSeek();
    BOOL AutoStoreRuns() const;
    void PressSeekButton(BOOL up, BOOL on);
    BOOL SeekButtonPressed(BOOL up) const;
    void ShowPresetPosition();
    void ShowBandTitle();

    BOOL m_bFm = TRUE;
    IxListenScope m_keys;
};

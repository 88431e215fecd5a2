// The frequency and preset view of the radio screens' title: it keeps its
// list child 3835 (a CPresetTextList, or any element that takes the same
// properties) filled with the band's presets, each its station's name or
// its frequency in the band's units, with the current preset selected, and
// turns the preset buttons into model operations:
//
// - 3835 chosen (kinds 4096, 4111, value the row): that preset becomes
//   current and is tuned; held (4113): the current frequency is stored there;
// - 3836 / 3837: the previous / next preset, kept within the presets;
// - 3838: the current frequency stored (where it already is, else in the
//   first free preset, else added at the end);
// - 3839: the current frequency stored in the current preset;
// - 3825: the list filled again.
//
// With follow-tuning set, a tune shows the preset of the tuned frequency as
// the current row. CRadioTitleBase is the same view as the radio screens'
// title derives it. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class RadioModel;

class CFrequencyText : public IxView {
public:
    // The model (may be null) is held until the view goes.
    CFrequencyText(RadioModel* model, BOOL followTuning);
    ~CFrequencyText() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    // Always 0: the model's notices and the buttons go on.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Makes preset index current and tunes it.
    virtual void SelectPreset(int index);
    // Stores the current frequency in preset index and makes it current.
    virtual void StorePresetHere(int index);
    // Selects row index of 3835 (none for a negative index).
    virtual void ShowCurrentPreset(int index);
    // Stores the frequency where it already is, else in the first free
    // preset, else at the end; the preset becomes current.
    virtual void StorePreset(int frequency);
    // The next or the previous preset, kept within the presets.
    virtual void SelectNextPreset(BOOL up);
    // Every preset's text into 3835, then the current preset.
    virtual void FillPresetList();
    // The band's pattern applied to the frequency (empty for a negative one).
    virtual void FormatFrequency(int frequency, IxString& text) const;

    // Preset index's text: its station's name, else its frequency.
    IxString PresetText(int index) const;
    BOOL FollowsTuning() const { return m_bFollowTuning; }

private:
    void Attach();
    void OnModelNotice(int kind, LPARAM value);
    BOOL OnButton(int id, int kind, LPARAM value);
    // Puts preset index's text into 3835 with the property given.
    void PutPresetText(int property, int index);
    // The row of the band's current frequency among the presets.
    void FollowTune();

    IxRef<RadioModel> m_pModel;
    BOOL m_bFollowTuning;
    IxListenScope m_listen; // the buttons, tunes and the model, from attach to detach
};

class CRadioTitleBase : public CFrequencyText {
public:
    CRadioTitleBase(RadioModel* model, BOOL followTuning) : CFrequencyText(model, followTuning) {}
};

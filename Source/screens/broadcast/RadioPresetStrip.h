// The preset strip of the radio control page: eight preset buttons in two
// rows of four, each showing its preset's frequency ("87.5" on FM, "1602"
// on AM). A tap recalls the preset (the model makes it current and tunes
// it), a press held for 800 ms stores the current frequency in it. The
// strip hears the same as the queued action {3835, kind, index}: kinds
// 4096 and 4111 recall, 4113 stores; and it reads every preset again on
// {11616}. As the radio title base it also hears the preset keys of the
// screen (3836 and 3837 the previous and next preset, 3838 and 3839 store).
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/FrequencyText.h"
#include "platform/base/Types.h"

class RadioModel;

// One preset button: the preset's number and its frequency (property 60).
class CRadioPresetButton : public IxButtonView {
public:
    // number: 1 to 8. The model (may be null) gets a reference.
    CRadioPresetButton(RadioModel* model, int number);
    ~CRadioPresetButton() override;

    int OnCreate(const IxElementParams* params) override;
    // Property 60: the frequency shown (0 leaves the label as it is).
    int SetProperty(int id, LPARAM value) override;

    int GetNumber() const { return m_nNumber; }

    static constexpr int kFrequencyProperty = 60;

private:
    IxRef<RadioModel> m_pModel;
    int m_nNumber;
};

// The eight buttons; their gestures become the queued action 3835.
class CRadioPresetList : public IxView {
public:
    explicit CRadioPresetList(RadioModel* model);
    ~CRadioPresetList() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin) override;

    // Every button reads its preset's frequency again.
    void FillItems();

    static constexpr int kCount = 8;
    static constexpr int kHoldMs = 800;

private:
    IxRef<RadioModel> m_pModel;
    IxListenScope m_listen; // preset changes, from attach to detach
};

// The strip: the list over the whole strip, on the radio title base, which
// turns the action 3835 into a recall (SelectPreset) or a store
// (StorePresetHere); the strip shows either at once.
class CRadioPresetPanel : public CRadioTitleBase {
public:
    explicit CRadioPresetPanel(RadioModel* model);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;

    // Makes preset index (0-7) current and tunes it.
    void SelectPreset(int index) override;
    // Stores the band's current frequency as preset index and makes it
    // current.
    void StorePresetHere(int index) override;

private:
    RadioModel* m_pModel;
};

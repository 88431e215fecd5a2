// The six pages of the audio settings screen (AudioSettingSheet.h). Each
// page builds its elements when it is created, brings them up to the
// setting record and the audio processor when it becomes the active page
// (Comes), tidies them when it stops being it (Goes), and carries out what
// its own controls ask, which the sheet hands it. Every page holds the
// setting model's reference while it lives; the sheet that made it outlives
// it.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/screens/settings/AudioSettingSheet.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

class CSettingModel;

class CAudioSettingPage : public IxView {
public:
    // Builds the page's elements.
    int OnCreate(const IxElementParams* params) override;
    // The page becomes the active one.
    virtual void Comes() {}
    // It stops being the active one.
    virtual void Goes() {}

protected:
    // model: the sheet's setting model (null: none), referenced by the page.
    CAudioSettingPage(CAudioSettingSheet& sheet, CSettingModel* model);

    virtual void AddElements() = 0;
    CAudioSettingSheet& Sheet() const { return m_sheet; }
    CSettingModel* Model() const { return m_link.Model(); }
    // The setting record; null without the model.
    BYTE* Status() const { return m_link.Status(); }
    // Stores the surround effect off and sends it.
    void SendSurroundOff();

private:
    CAudioSettingSheet& m_sheet;
    CSettingLink m_link;
};

// The first page: the way to the other pages and the automatic sound.
class CAudioSoundMenuPage : public CAudioSettingPage {
public:
    CAudioSoundMenuPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioSettingPage(sheet, model) {}

    void Comes() override;
    // The stored flag flips; its button follows. Nothing is sent.
    void ToggleAutoSound();

private:
    void AddElements() override;
};

// Balance and fader on a grid, and the bass effect.
class CAudioBalancePage : public CAudioSettingPage {
public:
    CAudioBalancePage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioSettingPage(sheet, model) {}

    // Sends the stored pair and bass effect, and shows what was taken.
    void Comes() override;
    // One of the five move buttons (the sheet's ID_UP ... ID_CENTRE): a
    // step at the limit, or one the processor refuses, changes nothing.
    void Step(int code);
    // The next bass effect after the shown one.
    void StepBass();

    int GetBalance() const { return m_nBalance; }
    int GetFader() const { return m_nFader; }

private:
    void AddElements() override;
    // Sends the balance and fader; TRUE when the processor took them.
    BOOL SendBalance(int balance, int fader);
    void ShowMarks();

    int m_nBalance = CAudioSettingSheet::kLevelCentre;
    int m_nFader = CAudioSettingSheet::kLevelCentre;
};

// What the two equaliser pages share: the right panel and the seven band
// sliders.
class CAudioEqPage : public CAudioSettingPage {
public:
    // The sliders show the levels.
    void ShowBands(const int* levels);
    // A band was moved by hand: the chosen preset or memory is no longer
    // what the sliders show.
    virtual void BandMoved() = 0;

protected:
    CAudioEqPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioSettingPage(sheet, model) {}

    // The frame, the panel with its button to the other page, the sliders.
    void AddEqElements(const WCHAR* title, int otherPage, const WCHAR* otherPicture);
};

// The five fixed presets.
class CAudioEqPresetPage : public CAudioEqPage {
public:
    CAudioEqPresetPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioEqPage(sheet, model) {}

    // Shows the stored preset (all flat for the user memories); sends
    // nothing.
    void Comes() override;
    void Goes() override;
    void BandMoved() override;
    // Surround off, the preset applied and shown.
    void Choose(int preset);

private:
    void AddElements() override;
};

// The four user memories: a short press applies one, a long one stores the
// sliders in it.
class CAudioEqUserPage : public CAudioEqPage {
public:
    CAudioEqUserPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioEqPage(sheet, model) {}

    // Sends (and shows) the stored preset's levels, or the current
    // memory's.
    void Comes() override;
    void Goes() override;
    void BandMoved() override;
    // The hold button's notice (kind) of the memory's button.
    void Choose(int memory, int kind);

private:
    void AddElements() override;
    // Sends the levels (clamped); shows each the processor took.
    void SendBands(const int* levels);
};

// The surround effect: its switch and six controls.
class CAudioSurroundPage : public CAudioSettingPage {
public:
    CAudioSurroundPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioSettingPage(sheet, model) {}

    void Comes() override;
    void Switch();
    // A control's slider moved to the level (ignored while surround is off).
    void ControlMoved(int control, int level);

private:
    void AddElements() override;
    // Sends and shows each stored control (clamped).
    void SendControls();
    // Off: every slider shows the middle.
    void ShowOff();
    // Shows the state, sends it, then sends the controls or shows them off.
    void Apply(BOOL on);
};

// The key-press sound: three sounds or off, and its gain.
class CAudioKeySoundPage : public CAudioSettingPage {
public:
    CAudioKeySoundPage(CAudioSettingSheet& sheet, CSettingModel* model) : CAudioSettingPage(sheet, model) {}

    void Comes() override;
    void Goes() override;
    // A sound, off, or the gain up or down (the sheet's ID_KEYSOUND_FIRST
    // ... ID_GAIN_DOWN).
    void Press(int code);

    int GetGain() const { return m_nGain; }

private:
    void AddElements() override;

    int m_nGain = CAudioSettingSheet::kGainMax;
};

// The audio settings screen (view 10044): six pages in one frame view. The
// sound menu leads to the balance and fader page (with the bass effect),
// the two EQ pages (five presets; four user memories, a long press stores
// the sliders), the surround page (six controls and its switch) and the
// key-sound page (three sounds or off, and the gain); it also switches the
// automatic sound. Every change goes to the audio processor "ASP1:" at once
// and is kept in the setting record, which is written when the screen goes.
// Each page is a class of its own (AudioSettingPages.h); the sheet makes
// them, listens for every action of the screen and hands each control's
// action to its page.
//
// User-interface thread only.
#pragma once

#include "Source/screens/settings/SettingSheet.h"
#include "platform/base/Types.h"

class IxView;
class CAudioSettingPage;

class CAudioSettingSheet : public CSettingSheet {
public:
    // Pages.
    enum : int {
        PAGE_MENU = 3300,
        PAGE_BALANCE = 11235,
        PAGE_EQPRESET = 11236,
        PAGE_EQUSER = 11237,
        PAGE_SURROUND = 11238,
        PAGE_KEYSOUND = 11239,
    };
    // Elements and their actions.
    enum : int {
        ID_MENU_BALANCE = 11201,
        ID_MENU_EQ = 11202,
        ID_MENU_KEYSOUND = 11203,
        ID_MENU_SURROUND = 11204,
        ID_TO_PRESETS = 11205,
        ID_TO_MEMORIES = 11206,
        ID_PRESET_FIRST = 11207, // 11207 ... 11211: flat, pop, rock, jazz, classic
        ID_MEMORY_FIRST = 11212, // 11212 ... 11215: memories 1 to 4
        ID_UP = 11216,
        ID_DOWN = 11217,
        ID_LEFT = 11218,
        ID_RIGHT = 11219,
        ID_CENTRE = 11220,
        ID_KEYSOUND_FIRST = 11221, // 11221 ... 11223: sounds 1 to 3
        ID_KEYSOUND_OFF = 11224,
        ID_GAIN_UP = 11225,
        ID_GAIN_DOWN = 11226,
        ID_GAIN_TEXT = 11227,
        ID_SURROUND_SWITCH = 11228,
        ID_BASS = 11229,
        ID_FADER_MARK = 11230,
        ID_BALANCE_MARK = 11231,
        ID_BALANCE_TEXT = 11232,
        ID_FADER_TEXT = 11233,
        ID_BASS_STATE = 11234,
        ID_BAND_FIRST = 11240,     // 11240 ... 11246: the seven EQ bands
        ID_SURROUND_FIRST = 11260, // 11260 ... 11265: the six surround controls
        ID_SURROUND_STATE = 11268,
        ID_AUTOSOUND = 11269,
    };
    static constexpr int kPresets = 5;
    static constexpr int kMemories = 4;
    static constexpr int kBands = 7;
    static constexpr int kSurroundControls = 6;
    // The surround controls' highest levels (the last has eight levels).
    static constexpr int kSurroundMax[kSurroundControls] = {20, 20, 20, 20, 20, 7};
    static constexpr int kKeySounds = 3;
    static constexpr int kLevelCentre = 15; // balance and fader, 0 ... 30
    static constexpr int kLevelMax = 30;
    static constexpr int kBassEffects = 4;
    static constexpr int kGainMax = 5;

    CAudioSettingSheet();

    // Page changes (and the sheet's coming and going) prepare the page that
    // comes and tidy the one that goes; a control's action goes to its page.
    int ActionIsInvoked(int code, int kind, LPARAM value) override;

    // Both equaliser pages' sliders show the levels.
    void ShowBands(const int* levels);

    // The balance page's pair and the key-sound page's gain (their starting
    // values before the pages are built).
    int GetBalance() const;
    int GetFader() const;
    int GetGain() const;

private:
    IxView* NewPage(int id) override;
    void SheetAttached() override;
    void SheetDetached() override;
    void ShowPage(int id);
    // The page of the id as the class NewPage made it for that id.
    template <class PageClass> PageClass* PageAs(int id) const { return static_cast<PageClass*>(Page(id)); }
    CAudioSettingPage* AudioPage(int id) const;
    // A control's action, handed to the page it belongs to.
    void PageAction(int code, int kind, LPARAM value);
};

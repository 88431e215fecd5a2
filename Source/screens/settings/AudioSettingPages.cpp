/*
 * Builds the pages of the audio settings screen and carries out their actions: a sound menu,
 * balance and fader, preset and user equaliser pages, surround, and key-press sound. A page's
 * OnCreate creates the view and then calls AddElements to lay out its children. Comes reads the
 * stored settings when the page is shown, sends them to the device and sets the elements, and Goes
 * clears button selections. Pages share state through the status block, read with SettingWord and
 * written with PutSettingWord, and through the model's preset and band calls. Values reach the
 * device as bytes through SendAudio, and several elements change only when the send succeeds.
 */
#include "Source/screens/settings/AudioSettingPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/LevelSliders.h"
#include "Source/screens/settings/SettingParts.h"

#include <algorithm>

namespace {

using Sheet = CAudioSettingSheet;

// Failure formats passed to SendAudio with one argument and the caller's line.
constexpr const WCHAR* kBalanceFailure = u"TAMRO ASP: DeviceIoControl %d ,BALANCE : %d \r\n";
constexpr const WCHAR* kBandFailure = u"TAMRO ASP: DeviceIoControl %d, Band: %d \r\n";
constexpr const WCHAR* kSwitchFailure = u"TAMRO ASP: DeviceIoControl %d\r\n";
constexpr const WCHAR* kEffectFailure = u"TAMRO ASP: DeviceIoControl %d, EFFECT: %d \r\n";
constexpr const WCHAR* kKeyFailure = u"TAMRO ASP: ERROR : %d\r\n";

// Device code of each surround control, indexed by control number.
constexpr AudioIoctl kSurroundCodes[Sheet::kSurroundControls] = {
    AudioIoctl::SrsValue1, AudioIoctl::SrsValue2, AudioIoctl::SrsValue3,
    AudioIoctl::SrsValue4, AudioIoctl::SrsValue5, AudioIoctl::SrsValue6,
};
// x of each surround slider, in control order; all the sliders sit at y 143.
constexpr int kSurroundX[Sheet::kSurroundControls] = {57, 157, 399, 538, 668, 299};
// What a surround slider shows while the effect is off.
constexpr int kSurroundOffLevel = 10;
// Fallback levels for a mode that has no preset table.
constexpr int kFlat[Sheet::kBands] = {10, 10, 10, 10, 10, 10, 10};

// The hold times of the memory buttons: a long press stores.
constexpr int kMemoryHoldMs = 800;
// Passed to each memory button's IxPressWrapper; Choose tells the wrapper's notices apart by their
// kind.
constexpr int kMemoryRepeatMs = 500;

// The hold button's notices.
constexpr int kShortPress = AEV_SHORTPRESS;
// Choose treats a short press as load, a long release as store, and hold reached as a redraw only.
constexpr int kHoldReached = AEV_LONGPRESS;
constexpr int kLongPress = AEV_LONGRELEASE;

// The balance page's marks: 10 pixels a step over the grid.
constexpr int kMarkOrigin = 36;
// Balance x = 36 + 10 * balance and fader y = 425 - 10 * fader. Level 15 gives x 186 and y 275,
// where AddElements first places the marks.
constexpr int kFaderBase = 425;
constexpr int kMarkStep = 10;
// Only the top edge is used: the balance mark sits one pixel below it, at y 128.
constexpr RECT kGridRect{36, 127, 338, 428};

// The cast keeps the low eight bits, so 256 would go out as 0. Returns SendAudio's result, which
// callers take as success.
BOOL SendByte(AudioIoctl code, int value, const WCHAR* failure, int argument, int line)
{
    const BYTE byte = static_cast<BYTE>(value);
    return SendAudio(code, &byte, 1, failure, argument, line);
}

// Surround levels sit 4 bytes apart from SETTING_SRS; control 2 is at SETTING_SRS + 8.
DWORD SurroundOffset(int control)
{
    return SETTING_SRS + static_cast<DWORD>(4 * control);
}

// A slider of the page at (x, y), 75 x 280.
void AddSlider(IxView* page, CLevelSlider* slider, int id, int x, int y)
{
    // The params are cleared, then set with the id and no flags. The slider is created before it
    // is added to the page.
    IxElementParams params{};
    params.Clear();
    params.Set(x, y, 75, 280, id, 0);
    slider->Create(&params);
    page->AddChild(slider);
}

// One button of a row; the loop that uses it supplies y, size and frame count.
struct MenuButton {
    int id;
    const WCHAR* picture;
    int x;
};

} // namespace

// ---------------------------------------------------------------------------
// What every page shares

CAudioSettingPage::CAudioSettingPage(CAudioSettingSheet& sheet, CSettingModel* model)
    : m_sheet(sheet), m_link({}, model)
{
}

// The base view is created before AddElements adds children, and the base result is returned.
int CAudioSettingPage::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddElements();
    return result;
}

// The off state is stored before the switch is sent, so the status reads off even if the send
// fails. With no status, only the send happens.
void CAudioSettingPage::SendSurroundOff()
{
    if (BYTE* status = Status())
        PutSettingWord(status, SETTING_SRSON, 0);
    SendByte(AudioIoctl::SrsOnOff, 0, kSwitchFailure, 0, __LINE__);
}

// ---------------------------------------------------------------------------
// The sound menu

void CAudioSoundMenuPage::AddElements()
{
    // Five 134-pixel buttons side by side from x 65, each picture with four frames.
    AddPageFrame(this, u"audioset_sub_bg.bmp", u"audioset_title_bg.bmp", SID_BACK);
    const MenuButton buttons[] = {{Sheet::ID_MENU_BALANCE, u"soundbal_all.bmp", 65},
                                  {Sheet::ID_MENU_EQ, u"audioeq_all.bmp", 199},
                                  {Sheet::ID_MENU_KEYSOUND, u"audiobtnsound_all.bmp", 333},
                                  {Sheet::ID_MENU_SURROUND, u"srsset_all.bmp", 467},
                                  {Sheet::ID_AUTOSOUND, u"Auto_sound.bmp", 601}};
    for (const MenuButton& b : buttons)
        AddStateButton(this, b.id, Box(b.x, 156, 134, 231), SettingPicture(b.picture, 4));
}

// Shows the guidance button selected when the stored value is non-zero.
void CAudioSoundMenuPage::Comes()
{
    if (BYTE* status = Status())
        SetChildSelected(this, Sheet::ID_AUTOSOUND, SettingWord(status, SETTING_GUIDANCE) != 0, TRUE);
}

// Any non-zero stored value becomes 0 and 0 becomes 1; the button follows the new value.
void CAudioSoundMenuPage::ToggleAutoSound()
{
    BYTE* status = Status();
    if (!status)
        return;
    const int on = SettingWord(status, SETTING_GUIDANCE) == 0 ? 1 : 0;
    PutSettingWord(status, SETTING_GUIDANCE, on);
    SetChildSelected(this, Sheet::ID_AUTOSOUND, on, TRUE);
}

// ---------------------------------------------------------------------------
// Balance and fader

void CAudioBalancePage::AddElements()
{
    // The marks are 3-pixel lines across the grid, first placed at x 186 and y 275. The bass state
    // picture has one frame per effect, so its frame index is the effect.
    AddPageFrame(this, u"sound bal_sub_bg.bmp", u"sound bal_title_bg.bmp", SID_PAGEBACK);
    AddPicture(this, 0, Box(37, 127, 301, 301), SettingPicture(u"sound bal_grid_bg.bmp", 1));
    AddPicture(this, 0, Box(380, 150, 140, 47), SettingPicture(u"sound bal_text_bg.bmp", 1));
    AddPicture(this, 0, Box(380, 250, 140, 47), SettingPicture(u"sound bal_text_bg.bmp", 1));
    AddTextField(this, Sheet::ID_BALANCE_TEXT, Box(380, 150, 140, 47));
    AddTextField(this, Sheet::ID_FADER_TEXT, Box(380, 250, 140, 47));
    AddPicture(this, Sheet::ID_BALANCE_MARK, Box(186, 128, 3, 300), SettingPicture(u"scroll_vertically.bmp", 1));
    AddPicture(this, Sheet::ID_FADER_MARK, Box(38, 275, 300, 3), SettingPicture(u"scroll_horizontal.bmp", 1));
    AddStateButton(this, Sheet::ID_UP, Box(614, 119, 73, 69), SettingPicture(u"move_up_all.bmp", 2));
    AddStateButton(this, Sheet::ID_DOWN, Box(614, 267, 73, 69), SettingPicture(u"move_down_all.bmp", 2));
    AddStateButton(this, Sheet::ID_LEFT, Box(542, 191, 69, 73), SettingPicture(u"move_left_all.bmp", 2));
    AddStateButton(this, Sheet::ID_RIGHT, Box(690, 191, 69, 73), SettingPicture(u"move_right_all.bmp", 2));
    AddStateButton(this, Sheet::ID_CENTRE, Box(614, 191, 73, 73), SettingPicture(u"move_center_all.bmp", 2));
    AddStateButton(this, Sheet::ID_BASS, Box(542, 373, 109, 63), SettingPicture(u"sb_pbass_btn_all.bmp", 2));
    AddPicture(this, Sheet::ID_BASS_STATE, Box(661, 383, 89, 43),
               SettingPicture(u"pbass_all.bmp", Sheet::kBassEffects));
}

// Reads the fader as level 1 and the balance as level 0 and sends them as read. The members take
// clamped copies only if the send succeeds, so a failure keeps the old marks. An out-of-range
// effect falls back to 0.
void CAudioBalancePage::Comes()
{
    BYTE* status = Status();
    if (!status)
        return;
    const int fader = SettingGetLevel(1);
    const int balance = SettingGetLevel(0);
    if (SendBalance(balance, fader)) {
        m_nBalance = std::clamp(balance, 0, Sheet::kLevelMax);
        m_nFader = std::clamp(fader, 0, Sheet::kLevelMax);
        ShowMarks();
    }
    int effect = SettingWord(status, SETTING_EFFECT);
    if (effect < 0 || effect >= Sheet::kBassEffects)
        effect = 0;
    if (SendByte(AudioIoctl::Effect, effect, kEffectFailure, effect, __LINE__))
        SetChildProperty(this, Sheet::ID_BASS_STATE, IXP_FRAME, effect);
}

// Balance then fader in one two-byte packet; the balance is the failure message's argument.
BOOL CAudioBalancePage::SendBalance(int balance, int fader)
{
    const BYTE bytes[2] = {static_cast<BYTE>(balance), static_cast<BYTE>(fader)};
    return SendAudio(AudioIoctl::BalanceFader, bytes, 2, kBalanceFailure, balance, __LINE__);
}

// Moves both marks from the members, writes both numbers and marks the page for redraw.
void CAudioBalancePage::ShowMarks()
{
    MoveChildTo(this, Sheet::ID_BALANCE_MARK, kMarkOrigin + kMarkStep * m_nBalance, kGridRect.top + 1, FALSE);
    MoveChildTo(this, Sheet::ID_FADER_MARK, kMarkOrigin + 2, kFaderBase - kMarkStep * m_nFader, FALSE);
    SetNumberField(this, Sheet::ID_BALANCE_TEXT, m_nBalance);
    SetNumberField(this, Sheet::ID_FADER_TEXT, m_nFader);
    MarkUpdate();
}

// Moves one step, or sets both to kLevelCentre on ID_CENTRE. At a limit, such as ID_LEFT with
// balance 0, no branch matches and nothing is sent. The members, marks and stored pair (fader
// first) change only after a successful send.
void CAudioBalancePage::Step(int code)
{
    int balance = m_nBalance;
    int fader = m_nFader;
    if (code == Sheet::ID_UP && fader < Sheet::kLevelMax)
        ++fader;
    else if (code == Sheet::ID_DOWN && fader > 0)
        --fader;
    else if (code == Sheet::ID_LEFT && balance > 0)
        --balance;
    else if (code == Sheet::ID_RIGHT && balance < Sheet::kLevelMax)
        ++balance;
    else if (code == Sheet::ID_CENTRE)
        balance = fader = Sheet::kLevelCentre;
    else
        return; // at the limit: nothing is sent or stored
    if (!SendBalance(balance, fader))
        return;
    m_nBalance = balance;
    m_nFader = fader;
    ShowMarks();
    SettingSetLevelPair(m_nFader, m_nBalance);
}

// Advances from the picture's current frame, wrapping the last effect to 0. The effect is stored
// even if the send fails, the picture moves only on success, and the level pair is saved every
// time.
void CAudioBalancePage::StepBass()
{
    const int frame = QueryChild(this, Sheet::ID_BASS_STATE, IXQ_CURFRAME, nullptr);
    if (frame >= 0 && frame < Sheet::kBassEffects) {
        const int effect = (frame + 1) % Sheet::kBassEffects;
        const BOOL sent = SendByte(AudioIoctl::Effect, effect, kEffectFailure, effect, __LINE__);
        PutSettingWord(Status(), SETTING_EFFECT, effect);
        if (sent)
            SetChildProperty(this, Sheet::ID_BASS_STATE, IXP_FRAME, effect);
    }
    SettingSetLevelPair(m_nFader, m_nBalance);
}

// ---------------------------------------------------------------------------
// The equaliser pages

void CAudioEqPage::AddEqElements(const WCHAR* title, int otherPage, const WCHAR* otherPicture)
{
    // otherPage is the id of the button that switches to the other equaliser page. Band sliders
    // are 90 pixels apart from x 25, so band 6 sits at x 565.
    AddPageFrame(this, u"eq_subbg.bmp", title, SID_PAGEBACK);
    AddPicture(this, 0, Box(661, 75, 139, 405), UnitPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    AddStateButton(this, otherPage, Box(661, 75, 139, 66), SettingPicture(otherPicture, 2));
    for (int band = 0; band < Sheet::kBands; ++band)
        AddSlider(this, new CEqLevelSlider, Sheet::ID_BAND_FIRST + band, 25 + 90 * band, 118);
}

// Writes levels to this page's band sliders unclamped; levels must hold kBands entries.
void CAudioEqPage::ShowBands(const int* levels)
{
    for (int band = 0; band < Sheet::kBands; ++band)
        SetChildProperty(this, Sheet::ID_BAND_FIRST + band, IXP_FRAME, levels[band]);
}

void CAudioEqPresetPage::AddElements()
{
    // Preset buttons about 126 pixels apart from x 20, four frames each; ID_PRESET_FIRST + n is
    // preset n.
    AddEqElements(u"eq1_title_bg.bmp", Sheet::ID_TO_MEMORIES, u"eq_rmenu_eq2_all.bmp");
    const MenuButton buttons[] = {{Sheet::ID_PRESET_FIRST, u"eq1_botbtn_flat_all.bmp", 20},
                                  {Sheet::ID_PRESET_FIRST + 1, u"eq1_botbtn_pop_all.bmp", 147},
                                  {Sheet::ID_PRESET_FIRST + 2, u"eq1_botbtn_rock_all.bmp", 273},
                                  {Sheet::ID_PRESET_FIRST + 3, u"eq1_botbtn_jazz_all.bmp", 400},
                                  {Sheet::ID_PRESET_FIRST + 4, u"eq1_botbtn_classic_all.bmp", 526}};
    for (const MenuButton& b : buttons)
        AddStateButton(this, b.id, Box(b.x, 414, 119, 54), SettingPicture(b.picture, 4));
}

// Selects the button of the stored mode and shows its levels, or the flat levels when
// SettingEqPreset has no table for it.
void CAudioEqPresetPage::Comes()
{
    BYTE* status = Status();
    if (!status)
        return;
    const int preset = SettingWord(status, SETTING_EQMODE);
    SelectOneOf(this, Sheet::ID_PRESET_FIRST, Sheet::kPresets, preset);
    const int* levels = SettingEqPreset(preset);
    Sheet().ShowBands(levels ? levels : kFlat);
}

// Clears the preset selection when the page is left.
void CAudioEqPresetPage::Goes()
{
    SelectOneOf(this, Sheet::ID_PRESET_FIRST, Sheet::kPresets, -1);
}

// After a slider move the levels no longer match any preset, so no button stays selected.
void CAudioEqPresetPage::BandMoved()
{
    SelectOneOf(this, Sheet::ID_PRESET_FIRST, Sheet::kPresets, -1);
}

// Surround is turned off before the preset is applied through the model; the screen levels and
// selection follow.
void CAudioEqPresetPage::Choose(int preset)
{
    SendSurroundOff();
    Model()->ApplyEqPreset(preset);
    Sheet().ShowBands(SettingEqPreset(preset));
    SelectOneOf(this, Sheet::ID_PRESET_FIRST, Sheet::kPresets, preset);
}

void CAudioEqUserPage::AddElements()
{
    AddEqElements(u"eq2_title_bg.bmp", Sheet::ID_TO_PRESETS, u"eq_rmenu_eq1_all.bmp");
    // Memory buttons 162 pixels apart from x 20; ID_MEMORY_FIRST + n is memory n.
    const MenuButton buttons[] = {{Sheet::ID_MEMORY_FIRST, u"eq2_botbtn_m1_all.bmp", 20},
                                  {Sheet::ID_MEMORY_FIRST + 1, u"eq2_botbtn_m2_all.bmp", 182},
                                  {Sheet::ID_MEMORY_FIRST + 2, u"eq2_botbtn_m3_all.bmp", 344},
                                  {Sheet::ID_MEMORY_FIRST + 3, u"eq2_botbtn_m4_all.bmp", 506}};
    for (const MenuButton& b : buttons) {
        // A hold button: short and long presses report different kinds.
        auto* button = new IxStateButton(0, 0);
        IxElementParams params{};
        params.Clear();
        params.Set(b.x, 414, 139, 54, b.id, IXF_DIRECTNOTIFY | IXF_HITCLIENT);
        button->Create(&params);
        // The wrapper, not the button, becomes the page's child; the background is set after
        // Create.
        auto* wrapper = new IxPressWrapper(button, kMemoryHoldMs, kMemoryRepeatMs);
        AddChild(wrapper);
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(SettingPicture(b.picture, 4)));
    }
}

// Clamps each level to 0..kEqLevelMax and passes it to CSettingModel::SetEqBand; a slider moves
// only when that call reports success.
void CAudioEqUserPage::SendBands(const int* levels)
{
    for (int band = 0; band < Sheet::kBands; ++band) {
        const int level = std::clamp(levels[band], 0, kEqLevelMax);
        if (CSettingModel::SetEqBand(band, level))
            SetChildProperty(this, Sheet::ID_BAND_FIRST + band, IXP_FRAME, level);
    }
}

// Outside the user mode, the current preset's levels (or the flat levels) are sent and shown. In
// the user mode, the stored memory, clamped to 0..kMemories-1, is selected and its saved levels
// are sent.
void CAudioEqUserPage::Comes()
{
    BYTE* status = Status();
    if (!status)
        return;
    const int preset = SettingWord(status, SETTING_EQMODE);
    if (preset != kEqUserPreset) {
        const int* levels = SettingEqPreset(preset);
        SendBands(levels ? levels : kFlat);
        return;
    }
    const int memory = std::clamp(SettingWord(status, SETTING_USERPRESET), 0, Sheet::kMemories - 1);
    SelectOneOf(this, Sheet::ID_MEMORY_FIRST, Sheet::kMemories, memory);
    int levels[Sheet::kBands];
    for (int band = 0; band < Sheet::kBands; ++band)
        levels[band] = SettingWord(status, SettingUserBandOffset(memory, band));
    SendBands(levels);
}

// Clears the memory selection when the page is left.
void CAudioEqUserPage::Goes()
{
    SelectOneOf(this, Sheet::ID_MEMORY_FIRST, Sheet::kMemories, -1);
}

// After a slider move the levels no longer match a memory, so the selection is cleared.
void CAudioEqUserPage::BandMoved()
{
    SelectOneOf(this, Sheet::ID_MEMORY_FIRST, Sheet::kMemories, -1);
}

// A short press stores the memory index, applies the user mode and shows the memory's saved levels
// clamped to 0..kEqLevelMax. A long release saves the sliders' current frames into the memory,
// unclamped. Short press and hold reached mark the sheet for redraw. For any kind, surround goes
// off and the button is selected.
void CAudioEqUserPage::Choose(int memory, int kind)
{
    BYTE* status = Status();
    SendSurroundOff();
    if (kind == kShortPress || kind == kHoldReached)
        IxKernel::MarkUpdateAll(&Sheet());
    if (kind == kShortPress) {
        PutSettingWord(status, SETTING_USERPRESET, memory);
        Model()->ApplyEqPreset(kEqUserPreset);
        for (int band = 0; band < Sheet::kBands; ++band)
            SetChildProperty(this, Sheet::ID_BAND_FIRST + band, IXP_FRAME,
                             std::clamp(SettingWord(status, SettingUserBandOffset(memory, band)), 0, kEqLevelMax));
    } else if (kind == kLongPress) {
        PutSettingWord(status, SETTING_USERPRESET, memory);
        for (int band = 0; band < Sheet::kBands; ++band) {
            const int level = QueryChild(this, Sheet::ID_BAND_FIRST + band, IXQ_CURFRAME, nullptr);
            PutSettingWord(status, SettingUserBandOffset(memory, band), level);
        }
    }
    SelectOneOf(this, Sheet::ID_MEMORY_FIRST, Sheet::kMemories, memory);
}

// ---------------------------------------------------------------------------
// Surround

void CAudioSurroundPage::AddElements()
{
    // A control whose maximum is 20 gets an equaliser-style slider and the others get a surround
    // slider; all sit at y 143.
    AddPageFrame(this, u"srs_subbg.bmp", u"srs_title_bg.bmp", SID_PAGEBACK);
    for (int c = 0; c < Sheet::kSurroundControls; ++c) {
        CLevelSlider* slider
            = Sheet::kSurroundMax[c] == 20 ? static_cast<CLevelSlider*>(new CEqLevelSlider) : new CSurroundLevelSlider;
        AddSlider(this, slider, Sheet::ID_SURROUND_FIRST + c, kSurroundX[c], 143);
    }
    AddStateButton(this, Sheet::ID_SURROUND_SWITCH, Box(298, 80, 95, 53), SettingPicture(u"srs_btn_all.bmp", 2));
    AddPicture(this, Sheet::ID_SURROUND_STATE, Box(403, 90, 63, 53), SettingPicture(u"srs_all.bmp", 2));
}

// Sends each stored level clamped to its control's maximum; a slider moves only when its send
// succeeds. With no status, nothing is sent.
void CAudioSurroundPage::SendControls()
{
    BYTE* status = Status();
    for (int c = 0; status && c < Sheet::kSurroundControls; ++c) {
        const int level = std::clamp(SettingWord(status, SurroundOffset(c)), 0, Sheet::kSurroundMax[c]);
        if (SendByte(kSurroundCodes[c], level, kBandFailure, c, __LINE__))
            SetChildProperty(this, Sheet::ID_SURROUND_FIRST + c, IXP_FRAME, level);
    }
}

// Shows every slider at kSurroundOffLevel without sending anything.
void CAudioSurroundPage::ShowOff()
{
    for (int c = 0; c < Sheet::kSurroundControls; ++c)
        SetChildProperty(this, Sheet::ID_SURROUND_FIRST + c, IXP_FRAME, kSurroundOffLevel);
}

// Frame 0 of the state picture means on and frame 1 means off. The switch byte is sent before the
// levels, and the levels go out only when on.
void CAudioSurroundPage::Apply(BOOL on)
{
    SetChildProperty(this, Sheet::ID_SURROUND_STATE, IXP_FRAME, on ? 0 : 1);
    SendByte(AudioIoctl::SrsOnOff, on ? 1 : 0, kSwitchFailure, 0, __LINE__);
    if (on)
        SendControls();
    else
        ShowOff();
}

// Applies the stored switch when the page is shown, resending the levels if it is on.
void CAudioSurroundPage::Comes()
{
    if (BYTE* status = Status())
        Apply(SettingWord(status, SETTING_SRSON) != 0);
}

// Flips the stored switch, so any non-zero value becomes off, and applies the new state.
void CAudioSurroundPage::Switch()
{
    BYTE* status = Status();
    const BOOL on = SettingWord(status, SETTING_SRSON) == 0;
    PutSettingWord(status, SETTING_SRSON, on ? 1 : 0);
    Apply(on);
}

// Ignored while surround is off. The level is sent as given but stored clamped to the control's
// maximum, so later sends from SendControls stay in range.
void CAudioSurroundPage::ControlMoved(int control, int level)
{
    BYTE* status = Status();
    if (SettingWord(status, SETTING_SRSON) == 0)
        return;
    SendByte(kSurroundCodes[control], level, kBandFailure, control, __LINE__);
    PutSettingWord(status, SurroundOffset(control), std::clamp(level, 0, Sheet::kSurroundMax[control]));
}

// ---------------------------------------------------------------------------
// The key-press sound

void CAudioKeySoundPage::AddElements()
{
    // Three type buttons, then the off button, 168 pixels apart from x 64; below them the gain row
    // reads down, number, up.
    AddPageFrame(this, u"Button_active_subbg.bmp", u"button_BTsound_title.bmp", SID_PAGEBACK);
    const MenuButton buttons[] = {{Sheet::ID_KEYSOUND_FIRST, u"Button_BTsound01_all.bmp", 64},
                                  {Sheet::ID_KEYSOUND_FIRST + 1, u"Button_BTsound02_all.bmp", 232},
                                  {Sheet::ID_KEYSOUND_FIRST + 2, u"Button_BTsound03_all.bmp", 400},
                                  {Sheet::ID_KEYSOUND_OFF, u"Button_Btsound-off_all.bmp", 568}};
    for (const MenuButton& b : buttons)
        AddStateButton(this, b.id, Box(b.x, 132, 168, 231), SettingPicture(b.picture, 4));
    AddStateButton(this, Sheet::ID_GAIN_DOWN, Box(254, 407, 99, 58), SettingPicture(u"Button_down_all.bmp", 2));
    AddTextField(this, Sheet::ID_GAIN_TEXT, Box(353, 407, 95, 58));
    AddStateButton(this, Sheet::ID_GAIN_UP, Box(448, 407, 99, 58), SettingPicture(u"Button_up_all.bmp", 2));
}

// Gain is kept within 1..kGainMax even while off. Type -1 means off: the button after the
// kKeySounds types is selected and the gain shows 0.
void CAudioKeySoundPage::Comes()
{
    BYTE* status = Status();
    if (!status)
        return;
    m_nGain = std::clamp(SettingWord(status, SETTING_BUTTONGAIN), 1, Sheet::kGainMax);
    const int type = SettingWord(status, SETTING_BUTTONTYPE);
    SelectOneOf(this, Sheet::ID_KEYSOUND_FIRST, Sheet::kKeySounds + 1, type == -1 ? Sheet::kKeySounds : type);
    if (type == -1)
        SetTextField(this, Sheet::ID_GAIN_TEXT, u"0");
    else
        SetNumberField(this, Sheet::ID_GAIN_TEXT, m_nGain);
}

// Clears the type selection when the page is left.
void CAudioKeySoundPage::Goes()
{
    SelectOneOf(this, Sheet::ID_KEYSOUND_FIRST, Sheet::kKeySounds, -1);
}

// A type button selects, stores and sends the type and shows the kept gain. Off stores the current
// gain, shows 0 and stores type -1. Gain buttons do nothing while off; otherwise they step within
// 1..kGainMax and send gain - 1, so gain 1 goes out as 0.
void CAudioKeySoundPage::Press(int code)
{
    BYTE* status = Status();
    if (code >= Sheet::ID_KEYSOUND_FIRST && code < Sheet::ID_KEYSOUND_FIRST + Sheet::kKeySounds) {
        const int type = code - Sheet::ID_KEYSOUND_FIRST;
        SelectOneOf(this, Sheet::ID_KEYSOUND_FIRST, Sheet::kKeySounds + 1, type);
        PutSettingWord(status, SETTING_BUTTONTYPE, type);
        SetNumberField(this, Sheet::ID_GAIN_TEXT, m_nGain);
        SendByte(AudioIoctl::KeySoundType, type, kKeyFailure, 0, __LINE__);
    } else if (code == Sheet::ID_KEYSOUND_OFF) {
        SelectOneOf(this, Sheet::ID_KEYSOUND_FIRST, Sheet::kKeySounds + 1, Sheet::kKeySounds);
        PutSettingWord(status, SETTING_BUTTONGAIN, m_nGain);
        SetTextField(this, Sheet::ID_GAIN_TEXT, u"0");
        PutSettingWord(status, SETTING_BUTTONTYPE, -1);
    } else if (code == Sheet::ID_GAIN_UP || code == Sheet::ID_GAIN_DOWN) {
        if (SettingWord(status, SETTING_BUTTONTYPE) == -1)
            return;
        const int gain = std::clamp(m_nGain + (code == Sheet::ID_GAIN_UP ? 1 : -1), 1, Sheet::kGainMax);
        m_nGain = gain;
        PutSettingWord(status, SETTING_BUTTONGAIN, gain);
        SetNumberField(this, Sheet::ID_GAIN_TEXT, gain);
        SendByte(AudioIoctl::ButtonGain, gain - 1, kKeyFailure, 0, __LINE__);
    }
}

// The audio settings screen's actions and page changes.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/AudioSettingSheet.h"
#include "Source/screens/settings/SettingParts.h"

#include <algorithm>

namespace {

using Sheet = CAudioSettingSheet;

// Failure formats handed to SendAudio along with one argument and the caller's line; each send
// uses the one that matches its control.
constexpr const WCHAR* kBalanceFailure = u"TAMRO ASP: DeviceIoControl %d ,BALANCE : %d \r\n";
constexpr const WCHAR* kBandFailure = u"TAMRO ASP: DeviceIoControl %d, Band: %d \r\n";
constexpr const WCHAR* kSwitchFailure = u"TAMRO ASP: DeviceIoControl %d\r\n";
constexpr const WCHAR* kEffectFailure = u"TAMRO ASP: DeviceIoControl %d, EFFECT: %d \r\n";
constexpr const WCHAR* kKeyFailure = u"TAMRO ASP: ERROR : %d\r\n";

// Device code of each surround control, indexed by control number; SendSurroundControls and
// SurroundMoved both look up the code for control c here.
constexpr AudioIoctl kSurroundCodes[Sheet::kSurroundControls] = {
    AudioIoctl::SrsValue1, AudioIoctl::SrsValue2, AudioIoctl::SrsValue3,
    AudioIoctl::SrsValue4, AudioIoctl::SrsValue5, AudioIoctl::SrsValue6,
};
// Fallback levels, one per band, used when SettingEqPreset returns no table for the stored mode.
constexpr int kFlat[Sheet::kBands] = {10, 10, 10, 10, 10, 10, 10};

// The hold button's notices.
constexpr int kShortPress = AEV_SHORTPRESS;
// ChooseMemory tells these kinds apart: a short press loads a memory, a long release stores into
// it, and reaching the hold time only refreshes the display.
constexpr int kHoldReached = AEV_LONGPRESS;
constexpr int kLongPress = AEV_LONGRELEASE;

// The balance page's marks: 10 pixels a step over the grid.
constexpr int kMarkOrigin = 36;
// Fader mark y = kFaderBase - kMarkStep * fader, so a higher fader moves the mark up; fader 15
// gives 425 - 150 = 275.
constexpr int kFaderBase = 425;
constexpr int kMarkStep = 10;
// Only its top edge is used: the balance mark is placed one pixel below it, at y 128.
constexpr RECT kGridRect{36, 127, 338, 428};

// Sends one value as a single byte. The cast keeps only the low eight bits, so 256 would go out as
// 0. Returns what SendAudio returns, which callers take as success.
BOOL SendByte(AudioIoctl code, int value, const WCHAR* failure, int argument, int line)
{
    const BYTE byte = static_cast<BYTE>(value);
    return SendAudio(code, &byte, 1, failure, argument, line);
}

// Surround levels are stored 4 bytes apart from SETTING_SRS: control 0 is at SETTING_SRS and
// control 2 is at SETTING_SRS + 8.
DWORD SurroundOffset(int control)
{
    return SETTING_SRS + static_cast<DWORD>(4 * control);
}

} // namespace

// The off state is stored before the off switch is sent, so the status reads off even if the send
// fails. A missing status only skips the store.
void CAudioSettingSheet::SendSurroundOff()
{
    if (BYTE* status = Status())
        PutSettingWord(status, SETTING_SRSON, 0);
    SendByte(AudioIoctl::SrsOnOff, 0, kSwitchFailure, 0, __LINE__);
}

// Sends balance then fader as one two-byte packet; the balance doubles as the failure message's
// argument.
BOOL CAudioSettingSheet::SendBalance(int balance, int fader)
{
    const BYTE bytes[2] = {static_cast<BYTE>(balance), static_cast<BYTE>(fader)};
    return SendAudio(AudioIoctl::BalanceFader, bytes, 2, kBalanceFailure, balance, __LINE__);
}

// Places both marks from m_nBalance and m_nFader and writes their numbers. Balance x = 36 + 10 *
// balance, so balance 15 lands at x 186. Does nothing if the balance page is absent.
void CAudioSettingSheet::ShowMarks()
{
    IxView* page = Page(PAGE_BALANCE);
    if (!page)
        return;
    MoveChildTo(page, ID_BALANCE_MARK, kMarkOrigin + kMarkStep * m_nBalance, kGridRect.top + 1, FALSE);
    MoveChildTo(page, ID_FADER_MARK, kMarkOrigin + 2, kFaderBase - kMarkStep * m_nFader, FALSE);
    SetNumberField(page, ID_BALANCE_TEXT, m_nBalance);
    SetNumberField(page, ID_FADER_TEXT, m_nFader);
    page->MarkUpdate();
}

// Writes levels to the band sliders of both equaliser pages, skipping either page if it is absent.
// levels must hold kBands entries and is not clamped here.
void CAudioSettingSheet::ShowBands(const int* levels)
{
    for (int page : {static_cast<int>(PAGE_EQPRESET), static_cast<int>(PAGE_EQUSER)})
        if (IxView* view = Page(page))
            for (int band = 0; band < kBands; ++band)
                SetChildProperty(view, ID_BAND_FIRST + band, IXP_FRAME, levels[band]);
}

// Clamps each level to 0..kEqLevelMax (a level of -3 goes as 0) and hands it to
// CSettingModel::SetEqBand. The user page's slider moves only when that call reports success and
// the page exists.
void CAudioSettingSheet::SendBands(const int* levels)
{
    IxView* view = Page(PAGE_EQUSER);
    for (int band = 0; band < kBands; ++band) {
        const int level = std::clamp(levels[band], 0, kEqLevelMax);
        if (CSettingModel::SetEqBand(band, level) && view)
            SetChildProperty(view, ID_BAND_FIRST + band, IXP_FRAME, level);
    }
}

// Reads each stored surround level, clamps it to that control's maximum and sends it. The slider
// moves only if the send succeeded, and with no status the loop runs zero times.
void CAudioSettingSheet::SendSurroundControls()
{
    BYTE* status = Status();
    IxView* view = Page(PAGE_SURROUND);
    for (int c = 0; status && c < kSurroundControls; ++c) {
        const int level = std::clamp(SettingWord(status, SurroundOffset(c)), 0, Sheet::kSurroundMax[c]);
        if (SendByte(kSurroundCodes[c], level, kBandFailure, c, __LINE__) && view)
            SetChildProperty(view, ID_SURROUND_FIRST + c, IXP_FRAME, level);
    }
}

// Runs when page id is shown. It reads the stored settings for that page, sends them to the device
// where the page drives it, and sets the page's elements. Nothing happens without a status block
// or the page.
void CAudioSettingSheet::PageComes(int id)
{
    BYTE* status = Status();
    IxView* page = Page(id);
    if (!status || !page)
        return;
    switch (id) {
    case PAGE_MENU:
        SetChildSelected(page, ID_AUTOSOUND, SettingWord(status, SETTING_GUIDANCE) != 0, TRUE);
        break;
    case PAGE_BALANCE: {
        // Level 1 is read as the fader and level 0 as the balance. The pair is sent as read, and
        // the members take clamped copies only after the send succeeds, so a failed send leaves
        // the old marks.
        const int fader = SettingGetLevel(1);
        const int balance = SettingGetLevel(0);
        if (SendBalance(balance, fader)) {
            m_nBalance = std::clamp(balance, 0, kLevelMax);
            m_nFader = std::clamp(fader, 0, kLevelMax);
            ShowMarks();
        }
        // An out-of-range stored effect falls back to 0; the bass picture's frame follows the
        // effect only when the device accepted it.
        int effect = SettingWord(status, SETTING_EFFECT);
        if (effect < 0 || effect >= kBassEffects)
            effect = 0;
        if (SendByte(AudioIoctl::Effect, effect, kEffectFailure, effect, __LINE__))
            SetChildProperty(page, ID_BASS_STATE, IXP_FRAME, effect);
        break;
    }
    case PAGE_EQPRESET: {
        // Selects the button of the stored mode; a mode with no level table shows the flat levels.
        const int preset = SettingWord(status, SETTING_EQMODE);
        SelectOneOf(page, ID_PRESET_FIRST, kPresets, preset);
        const int* levels = SettingEqPreset(preset);
        ShowBands(levels ? levels : kFlat);
        break;
    }
    case PAGE_EQUSER: {
        const int preset = SettingWord(status, SETTING_EQMODE);
        // Outside the user mode the page shows the current preset's levels, sending them through
        // SendBands.
        if (preset != kEqUserPreset) {
            const int* levels = SettingEqPreset(preset);
            SendBands(levels ? levels : kFlat);
            break;
        }
        // The stored memory index is clamped to 0..kMemories-1, so a negative index opens memory
        // 0.
        const int memory = std::clamp(SettingWord(status, SETTING_USERPRESET), 0, kMemories - 1);
        SelectOneOf(page, ID_MEMORY_FIRST, kMemories, memory);
        int levels[kBands];
        for (int band = 0; band < kBands; ++band)
            levels[band] = SettingWord(status, SettingUserBandOffset(memory, band));
        SendBands(levels);
        break;
    }
    case PAGE_SURROUND: {
        // Frame 0 of the state picture shows on and frame 1 shows off. When off, every surround
        // slider is shown at 10 and no levels are sent.
        const BOOL on = SettingWord(status, SETTING_SRSON) != 0;
        SetChildProperty(page, ID_SURROUND_STATE, IXP_FRAME, on ? 0 : 1);
        SendByte(AudioIoctl::SrsOnOff, on ? 1 : 0, kSwitchFailure, 0, __LINE__);
        if (on)
            SendSurroundControls();
        else
            for (int c = 0; c < kSurroundControls; ++c)
                SetChildProperty(page, ID_SURROUND_FIRST + c, IXP_FRAME, 10);
        break;
    }
    case PAGE_KEYSOUND: {
        // Gain is kept within 1..kGainMax even while the sound is off. Type -1 means off: it
        // selects the extra button after the kKeySounds types, and the gain text shows 0.
        m_nGain = std::clamp(SettingWord(status, SETTING_BUTTONGAIN), 1, kGainMax);
        const int type = SettingWord(status, SETTING_BUTTONTYPE);
        SelectOneOf(page, ID_KEYSOUND_FIRST, kKeySounds + 1, type == -1 ? kKeySounds : type);
        if (type == -1)
            SetTextField(page, ID_GAIN_TEXT, u"0");
        else
            SetNumberField(page, ID_GAIN_TEXT, m_nGain);
        break;
    }
    default:
        break;
    }
}

// Clears the selection of the page's button group when the page is left; other pages are left as
// they are.
void CAudioSettingSheet::PageGoes(int id)
{
    IxView* page = Page(id);
    if (!page)
        return;
    if (id == PAGE_EQPRESET)
        SelectOneOf(page, ID_PRESET_FIRST, kPresets, -1);
    else if (id == PAGE_EQUSER)
        SelectOneOf(page, ID_MEMORY_FIRST, kMemories, -1);
    else if (id == PAGE_KEYSOUND)
        SelectOneOf(page, ID_KEYSOUND_FIRST, kKeySounds, -1);
}

// Routes the sheet's element notices. Menu buttons change page, single buttons go to their
// handler, and id ranges are turned into indexes. It returns 0 in all cases and ignores every
// notice while there is no status block.
int CAudioSettingSheet::ActionIsInvoked(int code, int kind, LPARAM value)
{
    BYTE* status = Status();
    if (!status)
        return 0;
    switch (code) {
    case ID_MENU_BALANCE:
        ShowPage(PAGE_BALANCE);
        break;
    case ID_MENU_EQ:
        // Stored modes below kEqUserPreset open the preset page; the user mode and any higher
        // value open the memories page.
        ShowPage(SettingWord(status, SETTING_EQMODE) < kEqUserPreset ? PAGE_EQPRESET : PAGE_EQUSER);
        break;
    case ID_MENU_KEYSOUND:
        ShowPage(PAGE_KEYSOUND);
        break;
    case ID_MENU_SURROUND:
        ShowPage(PAGE_SURROUND);
        break;
    case ID_TO_PRESETS:
        ShowPage(PAGE_EQPRESET);
        break;
    case ID_TO_MEMORIES:
        ShowPage(PAGE_EQUSER);
        break;
    case SID_PAGEBACK:
    case SID_CLOSE:
        // Leaving the memories drops the sliders' unsaved moves.
        if (GetActivePageId() == PAGE_EQUSER && Model())
            Model()->ApplyEqPreset(SettingWord(status, SETTING_EQMODE));
        ShowPage(PAGE_MENU);
        break;
    case ID_AUTOSOUND: {
        // Toggles guidance: any non-zero value becomes 0, and 0 becomes 1.
        const int on = SettingWord(status, SETTING_GUIDANCE) == 0 ? 1 : 0;
        PutSettingWord(status, SETTING_GUIDANCE, on);
        SetChildSelected(Page(PAGE_MENU), ID_AUTOSOUND, on, TRUE);
        break;
    }
    case ID_BASS:
        StepBass();
        break;
    case ID_SURROUND_SWITCH:
        SwitchSurround();
        break;
    default:
        // Each range maps an id to an index, so ID_PRESET_FIRST + 2 chooses preset 2. The balance
        // and key-sound ranges depend on their ids being consecutive. Band and surround notices
        // carry the new level in value.
        if (code >= ID_PRESET_FIRST && code < ID_PRESET_FIRST + kPresets)
            ChoosePreset(code - ID_PRESET_FIRST);
        else if (code >= ID_MEMORY_FIRST && code < ID_MEMORY_FIRST + kMemories)
            ChooseMemory(code - ID_MEMORY_FIRST, kind);
        else if (code >= ID_UP && code <= ID_CENTRE)
            StepBalance(code);
        else if (code >= ID_KEYSOUND_FIRST && code <= ID_GAIN_DOWN)
            KeySound(code);
        else if (code >= ID_BAND_FIRST && code < ID_BAND_FIRST + kBands)
            BandMoved(code - ID_BAND_FIRST, static_cast<int>(value));
        else if (code >= ID_SURROUND_FIRST && code < ID_SURROUND_FIRST + kSurroundControls)
            SurroundMoved(code - ID_SURROUND_FIRST, static_cast<int>(value));
        break;
    }
    return 0;
}

// Turns surround off first, then applies the preset through the model and mirrors its levels and
// selection on screen.
void CAudioSettingSheet::ChoosePreset(int preset)
{
    SendSurroundOff();
    Model()->ApplyEqPreset(preset);
    ShowBands(SettingEqPreset(preset));
    SelectOneOf(Page(PAGE_EQPRESET), ID_PRESET_FIRST, kPresets, preset);
}

// The kind decides the work. A short press loads the memory: it stores the index, applies the user
// mode and shows the saved levels clamped to 0..kEqLevelMax. A long release saves the sliders'
// current frames into the memory, unclamped. Short press and hold reached also mark the whole
// sheet for redraw. For any kind, surround goes off and the memory button is selected.
void CAudioSettingSheet::ChooseMemory(int memory, int kind)
{
    BYTE* status = Status();
    IxView* page = Page(PAGE_EQUSER);
    SendSurroundOff();
    if (kind == kShortPress || kind == kHoldReached)
        IxKernel::MarkUpdateAll(this);
    if (kind == kShortPress) {
        PutSettingWord(status, SETTING_USERPRESET, memory);
        Model()->ApplyEqPreset(kEqUserPreset);
        for (int band = 0; page && band < kBands; ++band)
            SetChildProperty(page, ID_BAND_FIRST + band, IXP_FRAME,
                             std::clamp(SettingWord(status, SettingUserBandOffset(memory, band)), 0, kEqLevelMax));
    } else if (kind == kLongPress) {
        PutSettingWord(status, SETTING_USERPRESET, memory);
        for (int band = 0; page && band < kBands; ++band) {
            const int level = QueryChild(page, ID_BAND_FIRST + band, IXQ_CURFRAME, nullptr);
            PutSettingWord(status, SettingUserBandOffset(memory, band), level);
        }
    }
    SelectOneOf(page, ID_MEMORY_FIRST, kMemories, memory);
}

// The band goes to the model. The active page's selection is cleared because the sliders no longer
// match a preset or memory.
void CAudioSettingSheet::BandMoved(int band, int level)
{
    CSettingModel::SetEqBand(band, level);
    if (GetActivePageId() == PAGE_EQPRESET)
        SelectOneOf(Page(PAGE_EQPRESET), ID_PRESET_FIRST, kPresets, -1);
    else
        SelectOneOf(Page(PAGE_EQUSER), ID_MEMORY_FIRST, kMemories, -1);
}

// Moves are ignored while surround is off. The level is sent as given but stored clamped to the
// control's maximum.
void CAudioSettingSheet::SurroundMoved(int control, int level)
{
    BYTE* status = Status();
    if (SettingWord(status, SETTING_SRSON) == 0)
        return;
    SendByte(kSurroundCodes[control], level, kBandFailure, control, __LINE__);
    PutSettingWord(status, SurroundOffset(control), std::clamp(level, 0, Sheet::kSurroundMax[control]));
}

// Moves balance or fader by one step, or sets both to kLevelCentre for ID_CENTRE. Example: with
// the fader at kLevelMax, ID_UP matches no branch and the method returns.
void CAudioSettingSheet::StepBalance(int code)
{
    int balance = m_nBalance;
    int fader = m_nFader;
    if (code == ID_UP && fader < kLevelMax)
        ++fader;
    else if (code == ID_DOWN && fader > 0)
        --fader;
    else if (code == ID_LEFT && balance > 0)
        --balance;
    else if (code == ID_RIGHT && balance < kLevelMax)
        ++balance;
    else if (code == ID_CENTRE)
        balance = fader = kLevelCentre;
    else
        return; // at the limit: nothing is sent or stored
    // The members, the marks and the stored pair change only after the device accepts the new
    // pair; the pair is stored fader first.
    if (!SendBalance(balance, fader))
        return;
    m_nBalance = balance;
    m_nFader = fader;
    ShowMarks();
    SettingSetLevelPair(m_nFader, m_nBalance);
}

// Cycles the bass effect from the picture's current frame, wrapping the last effect to 0. The new
// effect is stored even if the send fails, but the picture advances only on success. With no page
// the frame is -1 and the effect is left unchanged.
void CAudioSettingSheet::StepBass()
{
    IxView* page = Page(PAGE_BALANCE);
    const int frame = page ? QueryChild(page, ID_BASS_STATE, IXQ_CURFRAME, nullptr) : -1;
    if (frame >= 0 && frame < kBassEffects) {
        const int effect = (frame + 1) % kBassEffects;
        const BOOL sent = SendByte(AudioIoctl::Effect, effect, kEffectFailure, effect, __LINE__);
        PutSettingWord(Status(), SETTING_EFFECT, effect);
        if (sent)
            SetChildProperty(page, ID_BASS_STATE, IXP_FRAME, effect);
    }
    // The level pair is saved on every call, even when the effect did not change.
    SettingSetLevelPair(m_nFader, m_nBalance);
}

// Flips the stored switch, updates the state picture and sends the switch. Turning on sends every
// stored level; turning off shows all sliders at 10.
void CAudioSettingSheet::SwitchSurround()
{
    BYTE* status = Status();
    const BOOL on = SettingWord(status, SETTING_SRSON) == 0;
    PutSettingWord(status, SETTING_SRSON, on ? 1 : 0);
    IxView* page = Page(PAGE_SURROUND);
    SetChildProperty(page, ID_SURROUND_STATE, IXP_FRAME, on ? 0 : 1);
    SendByte(AudioIoctl::SrsOnOff, on ? 1 : 0, kSwitchFailure, 0, __LINE__);
    if (on) {
        SendSurroundControls();
        return;
    }
    for (int c = 0; c < kSurroundControls; ++c)
        SetChildProperty(page, ID_SURROUND_FIRST + c, IXP_FRAME, 10);
}

// A type button selects, stores and sends the type and shows the kept gain. Off stores the current
// gain, shows 0 and stores type -1. Gain buttons do nothing while off; otherwise they step within
// 1..kGainMax and send gain - 1, so gain 1 goes out as 0.
void CAudioSettingSheet::KeySound(int code)
{
    BYTE* status = Status();
    IxView* page = Page(PAGE_KEYSOUND);
    if (code >= ID_KEYSOUND_FIRST && code < ID_KEYSOUND_FIRST + kKeySounds) {
        const int type = code - ID_KEYSOUND_FIRST;
        SelectOneOf(page, ID_KEYSOUND_FIRST, kKeySounds + 1, type);
        PutSettingWord(status, SETTING_BUTTONTYPE, type);
        SetNumberField(page, ID_GAIN_TEXT, m_nGain);
        SendByte(AudioIoctl::KeySoundType, type, kKeyFailure, 0, __LINE__);
    } else if (code == ID_KEYSOUND_OFF) {
        SelectOneOf(page, ID_KEYSOUND_FIRST, kKeySounds + 1, kKeySounds);
        PutSettingWord(status, SETTING_BUTTONGAIN, m_nGain);
        SetTextField(page, ID_GAIN_TEXT, u"0");
        PutSettingWord(status, SETTING_BUTTONTYPE, -1);
    } else if (code == ID_GAIN_UP || code == ID_GAIN_DOWN) {
        if (SettingWord(status, SETTING_BUTTONTYPE) == -1)
            return;
        const int gain = std::clamp(m_nGain + (code == ID_GAIN_UP ? 1 : -1), 1, kGainMax);
        m_nGain = gain;
        PutSettingWord(status, SETTING_BUTTONGAIN, gain);
        SetNumberField(page, ID_GAIN_TEXT, gain);
        SendByte(AudioIoctl::ButtonGain, gain - 1, kKeyFailure, 0, __LINE__);
    }
}

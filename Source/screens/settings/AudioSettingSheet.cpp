/*
 * Runs the audio settings screen as a sheet of six pages. NewPage builds each page, and every page
 * gets the same setting model; the sheet listens for the action words HeardActions lists. Every
 * action first needs the setting record. Page links and back or close switch pages through
 * ShowPage, which calls Goes on the leaving page before the switch and Comes on the arriving one
 * after it. Every other action is routed by its id range in PageAction to the page that owns the
 * control. The getters read a page's values and fall back to the starting levels while that page
 * is unbuilt.
 */
#include "Source/screens/settings/AudioSettingSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/AudioSettingPages.h"
#include "Source/screens/settings/SettingParts.h"

#include <vector>

namespace {

using Sheet = CAudioSettingSheet;

// The six page ids handed to the base sheet; NewPage has a class for each of them.
constexpr int kPageIds[] = {Sheet::PAGE_MENU,   Sheet::PAGE_BALANCE,  Sheet::PAGE_EQPRESET,
                            Sheet::PAGE_EQUSER, Sheet::PAGE_SURROUND, Sheet::PAGE_KEYSOUND};

// The sheet's actions; the memories are heard in every kind (a long press
// stores).
std::vector<DWORD> HeardActions()
{
    std::vector<DWORD> heard;
    // Ids 11201 to 11220 in a row: the four menu links, the two EQ page links, the five presets,
    // the four memories and the five move buttons. Only the memories get kind 0.
    for (int id = Sheet::ID_MENU_BALANCE; id <= Sheet::ID_CENTRE; ++id) {
        const bool memory = id >= Sheet::ID_MEMORY_FIRST && id < Sheet::ID_MEMORY_FIRST + Sheet::kMemories;
        heard.push_back(IxActionWord(id, memory ? 0 : AEV_DEFAULT));
    }
    // 11221 to 11226: the three sounds, off, and gain up and down. The gain text and the mark,
    // text and state ids are not heard.
    for (int id = Sheet::ID_KEYSOUND_FIRST; id <= Sheet::ID_GAIN_DOWN; ++id)
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    for (int id : {static_cast<int>(Sheet::ID_SURROUND_SWITCH), static_cast<int>(Sheet::ID_BASS),
                   static_cast<int>(Sheet::ID_AUTOSOUND), static_cast<int>(SID_PAGEBACK), static_cast<int>(SID_CLOSE)})
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    for (int band = 0; band < Sheet::kBands; ++band)
        heard.push_back(IxActionWord(Sheet::ID_BAND_FIRST + band, AEV_DEFAULT));
    for (int c = 0; c < Sheet::kSurroundControls; ++c)
        heard.push_back(IxActionWord(Sheet::ID_SURROUND_FIRST + c, AEV_DEFAULT));
    return heard;
}

} // namespace

// The page list and the heard actions are fixed when the sheet is made; the pages themselves come
// later through NewPage.
CAudioSettingSheet::CAudioSettingSheet() : CSettingSheet(kPageIds, HeardActions()) {}

// Every page gets the same model pointer, which may be null. An id outside the six yields null.
IxView* CAudioSettingSheet::NewPage(int id)
{
    CSettingModel* model = Model();
    switch (id) {
    case PAGE_MENU:
        return new CAudioSoundMenuPage(*this, model);
    case PAGE_BALANCE:
        return new CAudioBalancePage(*this, model);
    case PAGE_EQPRESET:
        return new CAudioEqPresetPage(*this, model);
    case PAGE_EQUSER:
        return new CAudioEqUserPage(*this, model);
    case PAGE_SURROUND:
        return new CAudioSurroundPage(*this, model);
    case PAGE_KEYSOUND:
        return new CAudioKeySoundPage(*this, model);
    default:
        return nullptr;
    }
}

CAudioSettingPage* CAudioSettingSheet::AudioPage(int id) const
{
    return PageAs<CAudioSettingPage>(id);
}

void CAudioSettingSheet::ShowPage(int id)
{
    const int old = GetActivePageId();
    // Asking for the page already shown does nothing, so Comes is not run twice on it.
    if (old == id)
        return;
    // Goes runs while the old page is still the active one. Comes runs only after the switch, when
    // the new page is active.
    if (CAudioSettingPage* page = AudioPage(old))
        page->Goes();
    SetActivePageById(id, 0, 0);
    if (CAudioSettingPage* page = AudioPage(id))
        page->Comes();
    MarkUpdate();
}

void CAudioSettingSheet::SheetAttached()
{
    // Attaching the whole sheet prepares whichever page is active, as if it had just come;
    // detaching tidies it the same way.
    if (CAudioSettingPage* page = AudioPage(GetActivePageId()))
        page->Comes();
}

void CAudioSettingSheet::SheetDetached()
{
    if (CAudioSettingPage* page = AudioPage(GetActivePageId()))
        page->Goes();
}

void CAudioSettingSheet::ShowBands(const int* levels)
{
    // The levels go to each EQ page that has been built; an unbuilt one is skipped.
    for (int id : {static_cast<int>(PAGE_EQPRESET), static_cast<int>(PAGE_EQUSER)})
        if (auto* page = PageAs<CAudioEqPage>(id))
            page->ShowBands(levels);
}

int CAudioSettingSheet::GetBalance() const
{
    const auto* page = PageAs<CAudioBalancePage>(PAGE_BALANCE);
    // Before the balance page exists, the sheet reports the centre level, 15 of 0 to 30.
    return page ? page->GetBalance() : kLevelCentre;
}

int CAudioSettingSheet::GetFader() const
{
    const auto* page = PageAs<CAudioBalancePage>(PAGE_BALANCE);
    return page ? page->GetFader() : kLevelCentre;
}

int CAudioSettingSheet::GetGain() const
{
    const auto* page = PageAs<CAudioKeySoundPage>(PAGE_KEYSOUND);
    return page ? page->GetGain() : kGainMax;
}

int CAudioSettingSheet::ActionIsInvoked(int code, int kind, LPARAM value)
{
    BYTE* status = Status();
    // Without the setting record, every action is dropped, including page changes and back or
    // close. The return is 0 on every path.
    if (!status)
        return 0;
    switch (code) {
    case ID_MENU_BALANCE:
        ShowPage(PAGE_BALANCE);
        break;
    case ID_MENU_EQ:
        // An EQ mode below kEqUserPreset opens the preset page; any other mode opens the memories
        // page.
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
    default:
        PageAction(code, kind, value);
        break;
    }
    return 0;
}

void CAudioSettingSheet::PageAction(int code, int kind, LPARAM value)
{
    // The slider level arrives in value; only band and surround actions use it.
    const int level = static_cast<int>(value);
    if (code == ID_AUTOSOUND) {
        if (auto* page = PageAs<CAudioSoundMenuPage>(PAGE_MENU))
            page->ToggleAutoSound();
    } else if ((code >= ID_UP && code <= ID_CENTRE) || code == ID_BASS) {
        // The five move buttons and the bass button all belong to the balance page. If that page
        // is not built yet, the action is dropped, as it is for every page below.
        if (auto* page = PageAs<CAudioBalancePage>(PAGE_BALANCE))
            code == ID_BASS ? page->StepBass() : page->Step(code);
    } else if (code >= ID_PRESET_FIRST && code < ID_PRESET_FIRST + kPresets) {
        if (auto* page = PageAs<CAudioEqPresetPage>(PAGE_EQPRESET))
            page->Choose(code - ID_PRESET_FIRST);
    } else if (code >= ID_MEMORY_FIRST && code < ID_MEMORY_FIRST + kMemories) {
        if (auto* page = PageAs<CAudioEqUserPage>(PAGE_EQUSER))
            page->Choose(code - ID_MEMORY_FIRST, kind);
    } else if (code >= ID_BAND_FIRST && code < ID_BAND_FIRST + kBands) {
        // The band is sent as it stands; the stored preset or memory stays.
        CSettingModel::SetEqBand(code - ID_BAND_FIRST, level);
        // Any active page other than the preset page counts as the memories page here.
        const int eqPage = GetActivePageId() == PAGE_EQPRESET ? PAGE_EQPRESET : PAGE_EQUSER;
        if (auto* page = PageAs<CAudioEqPage>(eqPage))
            page->BandMoved();
    } else if (code == ID_SURROUND_SWITCH
               || (code >= ID_SURROUND_FIRST && code < ID_SURROUND_FIRST + kSurroundControls)) {
        if (auto* page = PageAs<CAudioSurroundPage>(PAGE_SURROUND))
            code == ID_SURROUND_SWITCH ? page->Switch() : page->ControlMoved(code - ID_SURROUND_FIRST, level);
    } else if (code >= ID_KEYSOUND_FIRST && code <= ID_GAIN_DOWN) {
        if (auto* page = PageAs<CAudioKeySoundPage>(PAGE_KEYSOUND))
            page->Press(code);
    }
}

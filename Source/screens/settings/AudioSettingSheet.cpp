#include "Source/screens/settings/AudioSettingSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/LevelSliders.h"
#include "Source/screens/settings/SettingParts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Sheet = CAudioSettingSheet;

// The hold times of the memory buttons: a long press stores.
constexpr int kMemoryHoldMs = 800;
constexpr int kMemoryRepeatMs = 500;

constexpr int kSurroundX[Sheet::kSurroundControls] = {57, 157, 399, 538, 668, 299};

// A slider of the page at (x, y), 75 x 280.
void AddSlider(IxView* page, CLevelSlider* slider, int id, int x, int y)
{
    IxElementParams params{};
    params.Clear();
    params.Set(x, y, 75, 280, id, 0);
    slider->Create(&params);
    page->AddChild(slider);
}

struct MenuButton {
    int id;
    const WCHAR* picture;
    int x;
};

void BuildMenu(IxView* page)
{
    AddPageFrame(page, u"audioset_sub_bg.bmp", u"audioset_title_bg.bmp", SID_BACK);
    const MenuButton buttons[] = {{Sheet::ID_MENU_BALANCE, u"soundbal_all.bmp", 65},
                                  {Sheet::ID_MENU_EQ, u"audioeq_all.bmp", 199},
                                  {Sheet::ID_MENU_KEYSOUND, u"audiobtnsound_all.bmp", 333},
                                  {Sheet::ID_MENU_SURROUND, u"srsset_all.bmp", 467},
                                  {Sheet::ID_AUTOSOUND, u"Auto_sound.bmp", 601}};
    for (const MenuButton& b : buttons)
        AddStateButton(page, b.id, Box(b.x, 156, 134, 231), SettingPicture(b.picture, 4));
}

void BuildBalance(IxView* page)
{
    AddPageFrame(page, u"sound bal_sub_bg.bmp", u"sound bal_title_bg.bmp", SID_PAGEBACK);
    AddPicture(page, 0, Box(37, 127, 301, 301), SettingPicture(u"sound bal_grid_bg.bmp", 1));
    AddPicture(page, 0, Box(380, 150, 140, 47), SettingPicture(u"sound bal_text_bg.bmp", 1));
    AddPicture(page, 0, Box(380, 250, 140, 47), SettingPicture(u"sound bal_text_bg.bmp", 1));
    AddTextField(page, Sheet::ID_BALANCE_TEXT, Box(380, 150, 140, 47));
    AddTextField(page, Sheet::ID_FADER_TEXT, Box(380, 250, 140, 47));
    AddPicture(page, Sheet::ID_BALANCE_MARK, Box(186, 128, 3, 300), SettingPicture(u"scroll_vertically.bmp", 1));
    AddPicture(page, Sheet::ID_FADER_MARK, Box(38, 275, 300, 3), SettingPicture(u"scroll_horizontal.bmp", 1));
    AddStateButton(page, Sheet::ID_UP, Box(614, 119, 73, 69), SettingPicture(u"move_up_all.bmp", 2));
    AddStateButton(page, Sheet::ID_DOWN, Box(614, 267, 73, 69), SettingPicture(u"move_down_all.bmp", 2));
    AddStateButton(page, Sheet::ID_LEFT, Box(542, 191, 69, 73), SettingPicture(u"move_left_all.bmp", 2));
    AddStateButton(page, Sheet::ID_RIGHT, Box(690, 191, 69, 73), SettingPicture(u"move_right_all.bmp", 2));
    AddStateButton(page, Sheet::ID_CENTRE, Box(614, 191, 73, 73), SettingPicture(u"move_center_all.bmp", 2));
    AddStateButton(page, Sheet::ID_BASS, Box(542, 373, 109, 63), SettingPicture(u"sb_pbass_btn_all.bmp", 2));
    AddPicture(page, Sheet::ID_BASS_STATE, Box(661, 383, 89, 43),
               SettingPicture(u"pbass_all.bmp", Sheet::kBassEffects));
}

void BuildEq(IxView* page, BOOL presets)
{
    AddPageFrame(page, u"eq_subbg.bmp", presets ? u"eq1_title_bg.bmp" : u"eq2_title_bg.bmp", SID_PAGEBACK);
    AddPicture(page, 0, Box(661, 75, 139, 405), UnitPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    if (presets)
        AddStateButton(page, Sheet::ID_TO_MEMORIES, Box(661, 75, 139, 66), SettingPicture(u"eq_rmenu_eq2_all.bmp", 2));
    else
        AddStateButton(page, Sheet::ID_TO_PRESETS, Box(661, 75, 139, 66), SettingPicture(u"eq_rmenu_eq1_all.bmp", 2));
    for (int band = 0; band < Sheet::kBands; ++band)
        AddSlider(page, new CEqLevelSlider, Sheet::ID_BAND_FIRST + band, 25 + 90 * band, 118);
    if (presets) {
        const MenuButton buttons[] = {{Sheet::ID_PRESET_FIRST, u"eq1_botbtn_flat_all.bmp", 20},
                                      {Sheet::ID_PRESET_FIRST + 1, u"eq1_botbtn_pop_all.bmp", 147},
                                      {Sheet::ID_PRESET_FIRST + 2, u"eq1_botbtn_rock_all.bmp", 273},
                                      {Sheet::ID_PRESET_FIRST + 3, u"eq1_botbtn_jazz_all.bmp", 400},
                                      {Sheet::ID_PRESET_FIRST + 4, u"eq1_botbtn_classic_all.bmp", 526}};
        for (const MenuButton& b : buttons)
            AddStateButton(page, b.id, Box(b.x, 414, 119, 54), SettingPicture(b.picture, 4));
        return;
    }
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
        auto* wrapper = new IxPressWrapper(button, kMemoryHoldMs, kMemoryRepeatMs);
        page->AddChild(wrapper);
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(SettingPicture(b.picture, 4)));
    }
}

void BuildSurround(IxView* page)
{
    AddPageFrame(page, u"srs_subbg.bmp", u"srs_title_bg.bmp", SID_PAGEBACK);
    for (int c = 0; c < Sheet::kSurroundControls; ++c) {
        CLevelSlider* slider
            = Sheet::kSurroundMax[c] == 20 ? static_cast<CLevelSlider*>(new CEqLevelSlider) : new CSurroundLevelSlider;
        AddSlider(page, slider, Sheet::ID_SURROUND_FIRST + c, kSurroundX[c], 143);
    }
    AddStateButton(page, Sheet::ID_SURROUND_SWITCH, Box(298, 80, 95, 53), SettingPicture(u"srs_btn_all.bmp", 2));
    AddPicture(page, Sheet::ID_SURROUND_STATE, Box(403, 90, 63, 53), SettingPicture(u"srs_all.bmp", 2));
}

void BuildKeySound(IxView* page)
{
    AddPageFrame(page, u"Button_active_subbg.bmp", u"button_BTsound_title.bmp", SID_PAGEBACK);
    const MenuButton buttons[] = {{Sheet::ID_KEYSOUND_FIRST, u"Button_BTsound01_all.bmp", 64},
                                  {Sheet::ID_KEYSOUND_FIRST + 1, u"Button_BTsound02_all.bmp", 232},
                                  {Sheet::ID_KEYSOUND_FIRST + 2, u"Button_BTsound03_all.bmp", 400},
                                  {Sheet::ID_KEYSOUND_OFF, u"Button_Btsound-off_all.bmp", 568}};
    for (const MenuButton& b : buttons)
        AddStateButton(page, b.id, Box(b.x, 132, 168, 231), SettingPicture(b.picture, 4));
    AddStateButton(page, Sheet::ID_GAIN_DOWN, Box(254, 407, 99, 58), SettingPicture(u"Button_down_all.bmp", 2));
    AddTextField(page, Sheet::ID_GAIN_TEXT, Box(353, 407, 95, 58));
    AddStateButton(page, Sheet::ID_GAIN_UP, Box(448, 407, 99, 58), SettingPicture(u"Button_up_all.bmp", 2));
}

void BuildPage(IxView* page, int id)
{
    switch (id) {
    case Sheet::PAGE_MENU:
        BuildMenu(page);
        break;
    case Sheet::PAGE_BALANCE:
        BuildBalance(page);
        break;
    case Sheet::PAGE_EQPRESET:
    case Sheet::PAGE_EQUSER:
        BuildEq(page, id == Sheet::PAGE_EQPRESET);
        break;
    case Sheet::PAGE_SURROUND:
        BuildSurround(page);
        break;
    default:
        BuildKeySound(page);
        break;
    }
}

constexpr int kPageIds[] = {Sheet::PAGE_MENU,   Sheet::PAGE_BALANCE,  Sheet::PAGE_EQPRESET,
                            Sheet::PAGE_EQUSER, Sheet::PAGE_SURROUND, Sheet::PAGE_KEYSOUND};

// The sheet's actions; the memories are heard in every kind (a long press
// stores).
std::vector<DWORD> HeardActions()
{
    std::vector<DWORD> heard;
    for (int id = Sheet::ID_MENU_BALANCE; id <= Sheet::ID_CENTRE; ++id) {
        const bool memory = id >= Sheet::ID_MEMORY_FIRST && id < Sheet::ID_MEMORY_FIRST + Sheet::kMemories;
        heard.push_back(IxActionWord(id, memory ? 0 : AEV_DEFAULT));
    }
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

CAudioSettingSheet::CAudioSettingSheet() : CSettingSheet(kPageIds, HeardActions()) {}

IxView* CAudioSettingSheet::NewPage(int)
{
    return new CBuiltPage(BuildPage);
}

void CAudioSettingSheet::ShowPage(int id)
{
    const int old = GetActivePageId();
    if (old == id)
        return;
    PageGoes(old);
    SetActivePageById(id, 0, 0);
    PageComes(id);
    MarkUpdate();
}

void CAudioSettingSheet::SheetAttached()
{
    PageComes(GetActivePageId());
}

void CAudioSettingSheet::SheetDetached()
{
    PageGoes(GetActivePageId());
}

/*
 * Builds the display settings screen: a menu, a colour page, a brightness page and a saver page,
 * the picture sliders on them, and the display-driver escapes that set colour gains, brightness
 * and contrast. The colour page is a CRGBContrastView; the other pages are CBuiltPage views filled
 * by BuildPage. ShowPage unbinds the colour page from the video below when leaving it, switches
 * pages, then calls PageComes, which loads the new page's controls from the status block and from
 * the contrast stored for the current lamp state. Attaching reloads the active page, and detaching
 * unbinds the colour page. ActionIsInvoked and the value-changing helpers live in
 * DisplaySettingActions.cpp.
 */
#include "Source/screens/settings/DisplaySettingSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/base/UnitLink.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/LevelSliders.h"
#include "Source/screens/settings/RGBContrastView.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/base/Debug.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using DisplaySheet = CDisplaySettingSheet;

// kContrast and kHue are fixed words sent with every bright/contrast escape; kBrightnessScale
// multiplies the level's distance from kBrightnessFlat.
constexpr int kContrast = 32;
constexpr int kHue = 0;
constexpr int kBrightnessScale = 10;
constexpr int kDisplaySettingLevels = 21; // -10 ... +10
constexpr int kColourBase = -10;          // the colour sliders' lowest value

// The 21 pictures of a slider: "<prefix>-10.bmp" ... "<prefix>+00.bmp" ... "<prefix>+10.bmp".
struct LevelPictures {
    // pointers hold the c_str() of paths, so they stay valid only while this object stays in
    // place; the static instances in Pictures keep them alive.
    std::u16string paths[kDisplaySettingLevels];
    const WCHAR* pointers[kDisplaySettingLevels];
    explicit LevelPictures(const char16_t* prefix)
    {
        for (int i = 0; i < kDisplaySettingLevels; ++i) {
            // For example, i 0 gives v -10 and the suffix "-10", i 10 gives "+00", and i 13 gives
            // "+03".
            const int v = i - 10;
            std::u16string text = u"\\NAND\\Wren\\Images\\Setting\\";
            text += prefix;
            text += v < 0 ? u'-' : u'+';
            text += static_cast<char16_t>(u'0' + std::abs(v) / 10);
            text += static_cast<char16_t>(u'0' + std::abs(v) % 10);
            text += u".bmp";
            paths[i] = text;
            pointers[i] = paths[i].c_str();
        }
    }
};

// which must be 0 to 4: red, green, blue, bright, then block. The five sets are built on the first
// call.
const LevelPictures& Pictures(int which)
{
    static const LevelPictures kRed(u"q_red_"), kGreen(u"q_green_"), kBlue(u"q_blue_"), kBright(u"q_bright_"),
        kBlock(u"quality_block");
    const LevelPictures* all[] = {&kRed, &kGreen, &kBlue, &kBright, &kBlock};
    return *all[which];
}

// The slider's range is base to base + 20: -10 to +10 for the colours, and 0 to 20 for the
// brightness sliders.
void DisplaySettingAddSlider(IxView* page, int id, const RECT& box, int pictures, BOOL wide, int base)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    CPictureLevelSlider::Look look{};
    look.levels = Pictures(pictures).pointers;
    look.minimum = base;
    look.maximum = base + kDisplaySettingLevels - 1;
    if (wide) { // the brightness page's slider
        look.levelBox = Box(107, 15, 272, 33);
        look.decrease = u"\\NAND\\Wren\\Images\\Setting\\ctrl_-_all.bmp";
        look.increase = u"\\NAND\\Wren\\Images\\Setting\\ctrl_+_all.bmp";
        // The increase button's offset is measured from the slider's own left edge: 100 pixels in
        // from its right end here, 78 on the narrow slider.
        look.increaseAt = POINT{width - 100, 0};
    } else {
        look.levelBox = Box(82, 10, 227, 29);
        look.decrease = u"\\NAND\\Wren\\Images\\Setting\\quality_rgb-_all.bmp";
        look.increase = u"\\NAND\\Wren\\Images\\Setting\\quality_rgb+_all.bmp";
        look.increaseAt = POINT{width - 78, 0};
    }
    look.decreaseAt = POINT{0, 0};
    auto* slider = new CPictureLevelSlider(look);
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, width, height, id, 0);
    // The slider is created at the box's position in page coordinates, then handed to the page as
    // a child.
    slider->Create(&params);
    page->AddChild(slider);
}

BOOL Escape(DisplayEscape code, const int* words, int count)
{
    // The screen DC carries the escape. The input size is count ints in bytes, and a negative
    // result becomes FALSE; the DC is released on both outcomes.
    HDC dc = GetDC(nullptr);
    if (!dc)
        return FALSE;
    const int result = ExtEscape(dc, static_cast<int>(code), count * static_cast<int>(sizeof(int)),
                                 reinterpret_cast<LPCSTR>(words), 0, nullptr);
    ReleaseDC(nullptr, dc);
    return result >= 0 ? TRUE : FALSE;
}

void BuildMenu(IxView* page)
{
    AddPageFrame(page, u"audioset_sub_bg.bmp", u"Button_display_title.bmp", SID_BACK);
    AddStateButton(page, DisplaySheet::ID_TO_COLOUR, Box(232, 156, 168, 231),
                   SettingPicture(u"Button_contrast_all.bmp", 2));
    AddStateButton(page, DisplaySheet::ID_TO_SAVER, Box(400, 156, 168, 231),
                   SettingPicture(u"Button_dis-save_all.bmp", 2));
}

void BuildColour(IxView* page)
{
    AddPicture(page, 0, Box(0, 0, 800, 75), UnitPicture(u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp", 1));
    AddPicture(page, 0, Box(0, 6, 183, 62), SettingPicture(u"quality_title_bg.bmp", 1));
    AddStateButton(page, DisplaySheet::ID_RESET, Box(401, 11, 125, 54),
                   SettingPicture(u"quality_basic_setting_all.bmp", 2));
    AddStateButton(page, SID_CLOSE, Box(535, 11, 125, 54), SettingPicture(u"title_close_all.bmp", 2));
    AddStateButton(page, SID_PAGEBACK, Box(669, 11, 125, 54), SettingPicture(u"back_all.bmp", 2));
    AddPicture(page, 0, Box(146, 249, 94, 231), SettingPicture(u"quality_ctrl_bg.bmp", 1));
    const int ids[]
        = {DisplaySheet::ID_RED, DisplaySheet::ID_GREEN, DisplaySheet::ID_BLUE, DisplaySheet::ID_BRIGHTNESS};
    // The rows sit 54 pixels apart at y 259, 313, 367 and 421. The row index doubles as the
    // picture set (red, green, blue, bright), and only the brightness row has base 0.
    for (int row = 0; row < 4; ++row)
        DisplaySettingAddSlider(page, ids[row], Box(249, 259 + 54 * row, 393, 49), row, FALSE,
                                row < 3 ? kColourBase : 0);
}

void BuildBrightness(IxView* page)
{
    AddPicture(page, 0, Box(0, 75, 800, 405), SettingPicture(u"quality_sub_bg.bmp", 1));
    AddPicture(page, 0, Box(59, 119, 680, 252), SettingPicture(u"quality_sub_img.bmp", 1));
    AddPicture(page, 0, Box(0, 0, 800, 75), UnitPicture(u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp", 1));
    AddPicture(page, 0, Box(0, 6, 183, 62), SettingPicture(u"quality_title_bg.bmp", 1));
    AddStateButton(page, SID_CLOSE, Box(535, 11, 125, 54), SettingPicture(u"title_close_all.bmp", 2));
    AddStateButton(page, SID_PAGEBACK, Box(669, 11, 125, 54), SettingPicture(u"back_all.bmp", 2));
    // The wide slider uses picture set 4, the block pictures, with range 0 to 20.
    DisplaySettingAddSlider(page, DisplaySheet::ID_BRIGHTNESS, Box(157, 398, 486, 64), 4, TRUE, 0);
}

void BuildSaver(IxView* page)
{
    AddPageFrame(page, u"Button_active_subbg.bmp", u"button_dis-save_title.BMP", SID_PAGEBACK);
    AddStateButton(page, DisplaySheet::ID_SAVER_PHOTOS, Box(148, 132, 168, 231),
                   SettingPicture(u"Button_slide_all.bmp", 4));
    AddStateButton(page, DisplaySheet::ID_SAVER_BARS, Box(316, 132, 168, 231),
                   SettingPicture(u"Button_spectrum_all.bmp", 4));
    AddStateButton(page, DisplaySheet::ID_SAVER_OFF, Box(484, 132, 168, 231),
                   SettingPicture(u"Button_dis-off_all.bmp", 4));
    AddStateButton(page, DisplaySheet::ID_SHORTER, Box(254, 407, 99, 58), SettingPicture(u"Button_down_all.bmp", 2));
    AddTextField(page, DisplaySheet::ID_DELAY_TEXT, Box(353, 407, 95, 58));
    AddStateButton(page, DisplaySheet::ID_LONGER, Box(448, 407, 99, 58), SettingPicture(u"Button_up_all.bmp", 2));
}

// The colour page never arrives here because NewPage gives it its own view, so any id other than
// the menu or brightness page builds the saver page.
void BuildPage(IxView* page, int id)
{
    if (id == DisplaySheet::PAGE_MENU)
        BuildMenu(page);
    else if (id == DisplaySheet::PAGE_BRIGHTNESS)
        BuildBrightness(page);
    else
        BuildSaver(page);
}

constexpr int kDisplaySettingPageIds[]
    = {DisplaySheet::PAGE_MENU, DisplaySheet::PAGE_COLOUR, DisplaySheet::PAGE_BRIGHTNESS, DisplaySheet::PAGE_SAVER};

// FID_EXT_TAIL, the lamp-state report, is heard alongside the page buttons.
std::vector<DWORD> DisplaySettingHeardActions()
{
    std::vector<DWORD> heard;
    for (int id : {static_cast<int>(DisplaySheet::ID_TO_COLOUR), static_cast<int>(DisplaySheet::ID_TO_SAVER),
                   static_cast<int>(SID_PAGEBACK), static_cast<int>(DisplaySheet::ID_SAVER_PHOTOS),
                   static_cast<int>(DisplaySheet::ID_SAVER_BARS), static_cast<int>(DisplaySheet::ID_SAVER_OFF),
                   static_cast<int>(DisplaySheet::ID_LONGER), static_cast<int>(DisplaySheet::ID_SHORTER),
                   static_cast<int>(DisplaySheet::ID_RESET), static_cast<int>(DisplaySheet::ID_RED),
                   static_cast<int>(DisplaySheet::ID_GREEN), static_cast<int>(DisplaySheet::ID_BLUE),
                   static_cast<int>(DisplaySheet::ID_BRIGHTNESS), static_cast<int>(FID_EXT_TAIL)})
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    return heard;
}

} // namespace

BOOL CDisplaySettingSheet::SetLcdColorGains(int red, int green, int blue)
{
    const int words[3] = {red, green, blue};
    return Escape(DisplayEscape::Settings, words, 3);
}

BOOL CDisplaySettingSheet::SetLcdBrightContrast(int level)
{
    // For example, a level of kBrightnessFlat + 3 sends a brightness word of 30, with contrast 32
    // and hue 0.
    const int words[3] = {(level - kBrightnessFlat) * kBrightnessScale, kContrast, kHue};
    NKDbgPrintfW(u"[LCD Color CTL] Bright= %d, Contrast= %d, Hue= %d \r\n", words[0], words[1], words[2]);
    return Escape(DisplayEscape::BrightContrast, words, 3);
}

BOOL CDisplaySettingSheet::SetLcdBrightnessDirect(int level)
{
    // The level is sent as is, without the offset or scale used by the bright/contrast escape.
    return Escape(DisplayEscape::Brightness, &level, 1);
}

CDisplaySettingSheet::CDisplaySettingSheet() : CSettingSheet(kDisplaySettingPageIds, DisplaySettingHeardActions()) {}

IxView* CDisplaySettingSheet::NewPage(int id)
{
    // Only the colour page needs the video binding of CRGBContrastView; every other page is a
    // CBuiltPage.
    return id == PAGE_COLOUR ? static_cast<IxView*>(new CRGBContrastView(BuildColour)) : new CBuiltPage(BuildPage);
}

int CDisplaySettingSheet::Night() const
{
    // The result is 1 while the tail lamp is on and 0 otherwise, and selects the stored contrast
    // slot.
    return GetUnitLink().Is(UnitState::TailLamp) ? 1 : 0;
}

CRGBContrastView* CDisplaySettingSheet::ColourPage() const
{
    // The result is null when the colour page is absent or is not a CRGBContrastView.
    return dynamic_cast<CRGBContrastView*>(Page(PAGE_COLOUR));
}

void CDisplaySettingSheet::ShowPage(int id)
{
    if (GetActivePageId() == id)
        return;
    // The colour page lets the video below go when it goes.
    if (CRGBContrastView* colour = ColourPage(); colour && GetActivePageId() == PAGE_COLOUR)
        colour->Unbind();
    // The switch's result is ignored here; PageComes then returns early if the page or the status
    // block is missing.
    SetActivePageById(id, 0, 0);
    PageComes(id);
    MarkUpdate();
}

void CDisplaySettingSheet::PageComes(int id)
{
    BYTE* status = Status();
    IxView* page = Page(id);
    if (!status || !page)
        return;
    if (id == PAGE_COLOUR) {
        if (CRGBContrastView* colour = ColourPage())
            colour->Bind(GetLastView(TRUE));
        for (int c = 0; c < 3; ++c)
            SetChildProperty(page, ID_RED + c, IXP_FRAME, SettingWord(status, SETTING_DISPLAY + 4 * c));
        SetChildProperty(page, ID_BRIGHTNESS, IXP_FRAME, SettingGetContrastValue(Night()));
    } else if (id == PAGE_BRIGHTNESS) {
        SetChildProperty(page, ID_BRIGHTNESS, IXP_FRAME, SettingGetContrastValue(Night()));
    } else if (id == PAGE_SAVER) {
        const int delay = SettingWord(status, SETTING_SAVERDELAY);
        const auto* found = std::find(std::begin(kDelays), std::end(kDelays), delay);
        // An unlisted stored delay leaves the index at 0 and blanks the text without storing
        // anything. A listed one goes through StepDelay(0), which shows it and writes the same
        // value back.
        m_nDelayIndex = 0;
        if (found != std::end(kDelays)) {
            m_nDelayIndex = static_cast<int>(found - std::begin(kDelays));
            StepDelay(0);
        } else {
            SetTextField(page, ID_DELAY_TEXT, u"");
        }
        ShowSaverMode(SettingWord(status, SETTING_SAVERTYPE));
    }
}

void CDisplaySettingSheet::ShowSaverMode(int mode)
{
    // The mode becomes a button position among the three saver buttons: off 2, photos 0, bars 1,
    // and -1 for any other mode.
    const int index = mode == SAVER_OFF ? 2 : mode == SAVER_PHOTOS ? 0 : mode == SAVER_BARS ? 1 : -1;
    SelectOneOf(Page(PAGE_SAVER), ID_SAVER_PHOTOS, 3, index);
}

void CDisplaySettingSheet::SheetAttached()
{
    // Attaching reloads whichever page is active, so its controls reflect the stored values and
    // the current lamp state.
    PageComes(GetActivePageId());
}

void CDisplaySettingSheet::SheetDetached()
{
    if (CRGBContrastView* colour = ColourPage())
        colour->Unbind();
}

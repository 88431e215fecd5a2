/*
 * Builds the engineering screen's pages. CEngineeringPage::OnCreate lays down the shared frame,
 * then calls each subclass's AddElements, so page controls are added after the background. The
 * menu and audio level pages turn small button tables into two-frame state images. The menu also
 * adds its two switches and their state texts: it reads them from EngineeringMode's static flags
 * when built and rewrites them through ShowParkCheck and ShowNaviDr.
 */
#include "Source/screens/settings/EngineeringPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/EngineeringMode.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/PopupParts.h"

#include <iterator>

namespace {

using Screen = EngineeringMode;

constexpr WCHAR kTopBar[] = u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp";
constexpr WCHAR kEngineeringBackground[] = u"\\NAND\\Wren\\Images\\etc\\engineering_bg.bmp";
constexpr WCHAR kEngineeringClose[] = u"\\NAND\\Wren\\Images\\etc\\cam_close_all.bmp";
// As the switch code reads it back (right - left), Box takes left, top, width and height, so this
// box spans x 669 to 794 and y 11 to 65.
constexpr RECT kEngineeringCloseBox = Box(669, 11, 125, 54);
constexpr int kEngineeringBarHeight = 75;
constexpr int kTitleWidth = 224, kEngineeringTitleHeight = 62;
constexpr int kStateFont = FONTSLOT_POPUPTEXT;
constexpr DWORD kEngineeringCentred = IXF_HCENTER | IXF_VCENTER;

constexpr WCHAR kEngineeringEnable[] = u"Enable";
constexpr WCHAR kEngineeringDisable[] = u"Disable";
constexpr WCHAR kOn[] = u"ON";
constexpr WCHAR kOff[] = u"OFF";

struct EngineeringButton {
    int id;
    RECT box;
    const WCHAR* picture;
};

const EngineeringButton kMenuButtons[] = {
    {Screen::ID_AUDIOLEVEL, Box(81, 133, 290, 67), u"\\NAND\\Wren\\Images\\etc\\audiolevel_all.bmp"},
    {Screen::ID_DIAGNOSTIC, Box(429, 133, 290, 67), u"\\NAND\\Wren\\Images\\etc\\diagnostic_all.bmp"},
    {Screen::ID_CALIBRATE, Box(81, 233, 290, 67), u"\\NAND\\Wren\\Images\\etc\\touchcal_all.bmp"},
    {Screen::ID_DESKTOP, Box(429, 233, 290, 67), u"\\NAND\\Wren\\Images\\etc\\returnos_all.bmp"},
};

// Ids run from ID_FIRSTLEVEL + 0 to + 5, that is 13311 to 13316, ending at ID_LASTLEVEL. There are
// four wide buttons on the left and two tall ones on the right.
const EngineeringButton kLevelButtons[] = {
    {Screen::ID_FIRSTLEVEL, Box(126, 123, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_radio_all.bmp"},
    {Screen::ID_FIRSTLEVEL + 1, Box(126, 203, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_dvd_all.bmp"},
    {Screen::ID_FIRSTLEVEL + 2, Box(126, 283, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_cpu_all.bmp"},
    {Screen::ID_FIRSTLEVEL + 3, Box(126, 363, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_navi_all.bmp"},
    {Screen::ID_FIRSTLEVEL + 4, Box(535, 123, 110, 97), u"\\NAND\\Wren\\Images\\etc\\al_up_all.bmp"},
    {Screen::ID_FIRSTLEVEL + 5, Box(535, 333, 110, 97), u"\\NAND\\Wren\\Images\\etc\\al_down_all.bmp"},
};

void EngineeringAddButtons(IxView* page, const EngineeringButton* buttons, std::size_t count)
{
    // Every button gets two frames and kTwoFrameStates. The count comes from std::size of the
    // table, so adding a row needs no other change.
    for (std::size_t i = 0; i < count; ++i)
        AddStateImage(page, buttons[i].id, buttons[i].box, buttons[i].picture, 2, kTwoFrameStates);
}

} // namespace

int CEngineeringTitleBar::OnCreate(const IxElementParams* params)
{
    // The base creation runs first. The bar picture covers the full 75-pixel height, and the 224 x
    // 62 title picture sits 6 pixels down at the left, added after the bar.
    const int r = IxView::OnCreate(params);
    AddStateImage(this, 0, Box(0, 0, kPageWidth, kEngineeringBarHeight), kTopBar, 1);
    AddStateImage(this, 0, Box(0, 6, kTitleWidth, kEngineeringTitleHeight), m_title, 1);
    return r;
}

int CEngineeringPage::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    // Order matters: the fill, then the title bar as a child view, then the background below the
    // bar, then AddElements. Each page's controls therefore come after the frame.
    FillPage(this);
    // The bar keeps the title pointer, not a copy, so the page's title must outlive it; the
    // constructors pass string literals.
    auto* bar = new CEngineeringTitleBar(m_title);
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, kPageWidth, kEngineeringBarHeight, 0, 0);
    bar->Create(&place);
    AddChild(bar);
    AddStateImage(this, 0, Box(0, kEngineeringBarHeight, kPageWidth, kPageHeight - kEngineeringBarHeight),
                  kEngineeringBackground, 1);
    AddElements();
    return r;
}

CEngineeringMenuPage::CEngineeringMenuPage() : CEngineeringPage(u"\\NAND\\Wren\\Images\\etc\\engineering_title.bmp") {}

void CEngineeringMenuPage::AddElements()
{
    // The menu's close sends FID_EXT_BACKKEY, while the audio level and diagnostic pages' close
    // sends ID_MENU, which the screen turns into a return to the menu page.
    AddStateImage(this, FID_EXT_BACKKEY, kEngineeringCloseBox, kEngineeringClose, 2, kTwoFrameStates);
    EngineeringAddButtons(this, kMenuButtons, std::size(kMenuButtons));
    // The two switches: a picture per state (normal, selected), the state
    // written beside.
    static const int kSwitchStates[6] = {0, 1, 0, 1, 1, 0};
    IxStringArray park;
    park.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\parkcheck_nor.bmp"));
    park.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\parkcheck_sel.bmp"));
    IxStringArray navi;
    navi.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\NaviDR_nor.bmp"));
    navi.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\NaviDR_sel.bmp"));
    const struct {
        int id;
        RECT box;
        const IxStringArray* pictures;
    } switches[]
        = {{Screen::ID_PARKCHECK, Box(81, 330, 290, 67), &park}, {Screen::ID_NAVIDR, Box(429, 333, 290, 67), &navi}};
    for (const auto& s : switches) {
        // Unlike the buttons, each switch's image is built from its two-picture list with
        // kSwitchStates, and the element is created with IXF_INVALIDATEALL.
        auto* element = new IxStateImage;
        IxElementParams params{};
        params.Clear();
        params.Set(s.box.left, s.box.top, s.box.right - s.box.left, s.box.bottom - s.box.top, s.id, IXF_INVALIDATEALL);
        params.nContentKind = IXCONTENT_IMAGE;
        params.lContentValue
            = reinterpret_cast<LPARAM>(IxImageRef::CreateFromList(kSwitchStates, *s.pictures, IXLM_NOW));
        element->Create(&params);
        AddChild(element);
    }
    // The texts read the screen's flags at build time, so EngineeringMode sets the flags before
    // creating the pages; later changes arrive through ShowParkCheck and ShowNaviDr.
    AddText(this, Screen::ID_PARKTEXT, Box(230, 330, 130, 67), kEngineeringCentred, kStateFont,
            Screen::IsParkSignalOff() ? kEngineeringDisable : kEngineeringEnable);
    AddText(this, Screen::ID_NAVIDRTEXT, Box(580, 330, 130, 67), kEngineeringCentred, kStateFont,
            Screen::IsNaviDrOff() ? kOff : kOn);
}

void CEngineeringMenuPage::ShowParkCheck(BOOL off)
{
    // The park text shows Disable when the signal is off, while the dead-reckoning text uses OFF
    // and ON instead.
    SetChildText(this, Screen::ID_PARKTEXT, IxString(off ? kEngineeringDisable : kEngineeringEnable), TRUE);
}

void CEngineeringMenuPage::ShowNaviDr(BOOL off)
{
    SetChildText(this, Screen::ID_NAVIDRTEXT, IxString(off ? kOff : kOn), TRUE);
}

CEngineeringAudioLevelPage::CEngineeringAudioLevelPage()
    : CEngineeringPage(u"\\NAND\\Wren\\Images\\etc\\audiolevel_title.bmp")
{
}

void CEngineeringAudioLevelPage::AddElements()
{
    AddStateImage(this, Screen::ID_MENU, kEngineeringCloseBox, kEngineeringClose, 2, kTwoFrameStates);
    EngineeringAddButtons(this, kLevelButtons, std::size(kLevelButtons));
}

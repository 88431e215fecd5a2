// The display settings screen's actions.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/DisplaySettingSheet.h"
#include "Source/screens/settings/RGBContrastView.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/MessagePopup.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kPhotoCard = DEVNO_SD0;
constexpr int kDisplaySettingActionsMounted = 3;
constexpr int kPopupMs = 3000;
constexpr const WCHAR* kNoPicturesText = u"SD1\\ScreenSaver 폴더에 사진을 추가해 주십시오.";

} // namespace

int CDisplaySettingSheet::ActionIsInvoked(int code, int, LPARAM value)
{
    // Without the status block no action is handled at all, not even paging back.
    BYTE* status = Status();
    if (!status)
        return 0;
    switch (code) {
    case SID_PAGEBACK:
        ShowPage(PAGE_MENU);
        break;
    case ID_TO_COLOUR:
        // The colour page stands over a running video; without one the
        // brightness page opens.
        ShowPage(CRGBContrastView::IsVideoRunningBelow(GetLastView(TRUE)) ? PAGE_COLOUR : PAGE_BRIGHTNESS);
        break;
    case ID_TO_SAVER:
        ShowPage(PAGE_SAVER);
        break;
    case ID_RED:
    case ID_GREEN:
    case ID_BLUE:
        // value is the moved slider's new level; ColourMoved reads the other two colours back from
        // their sliders.
        ColourMoved(code, static_cast<int>(value));
        break;
    case ID_BRIGHTNESS:
        // On the colour page, brightness goes through the bright/contrast escape. Elsewhere the
        // raw level goes to the brightness escape. Both paths store the level in the slot for the
        // current lamp state given by Night.
        if (GetActivePageId() == PAGE_COLOUR) {
            SettingSetContrastValue(static_cast<int>(value), Night());
            SetLcdBrightContrast(static_cast<int>(value));
        } else {
            NKDbgPrintfW(u"[CBrightContrastView] : FID_BRIGHTSPIN  pressed.. value : %d \r\n", static_cast<int>(value));
            SetLcdBrightnessDirect(static_cast<int>(value));
            SettingSetContrastValue(static_cast<int>(value), Night());
        }
        break;
    case ID_RESET:
        ResetColours();
        break;
    case FID_EXT_TAIL: {
        // The other state's brightness is shown; nothing is sent (the shell
        // sets the display for the lamps itself).
        const int stored = SettingGetContrastValue(value ? 1 : 0);
        // The saver page has no brightness slider, so it is left untouched.
        if (IxView* page = Page(GetActivePageId()); page && GetActivePageId() != PAGE_SAVER)
            SetChildProperty(page, ID_BRIGHTNESS, IXP_FRAME, stored);
        NKDbgPrintfW(GetActivePageId() == PAGE_COLOUR ? u"[CRGBContrastView] :FID_SET_TAIL, value : %d\r\n"
                                                      : u"[CBrightContrastView] :FID_SET_TAIL, value : %d\r\n",
                     stored);
        break;
    }
    case ID_SAVER_PHOTOS:
        ChooseSaver(SAVER_PHOTOS);
        break;
    case ID_SAVER_BARS:
        ChooseSaver(SAVER_BARS);
        break;
    case ID_SAVER_OFF:
        ChooseSaver(SAVER_OFF);
        break;
    case ID_LONGER:
        StepDelay(1);
        break;
    case ID_SHORTER:
        StepDelay(-1);
        break;
    default:
        break;
    }
    return 0;
}

void CDisplaySettingSheet::ColourMoved(int code, int value)
{
    IxView* page = Page(PAGE_COLOUR);
    int colours[3];
    // This relies on the red, green and blue ids being consecutive. For example, with code
    // ID_GREEN and value 4, colours becomes {red slider's frame, 4, blue slider's frame}.
    for (int c = 0; c < 3; ++c)
        colours[c] = ID_RED + c == code ? value : QueryChild(page, ID_RED + c, IXQ_CURFRAME, nullptr);
    // Stored whether or not the driver took it.
    SetLcdColorGains(colours[0], colours[1], colours[2]);
    SettingSetRGB(colours[0], colours[1], colours[2]);
}

void CDisplaySettingSheet::ResetColours()
{
    // Storage is reset first, then the display, then the sliders: colours go to 0 and brightness
    // to kBrightnessFlat, which sends a brightness word of 0.
    SettingSetRGB(0, 0, 0);
    SettingSetContrastValue(kBrightnessFlat, Night());
    SetLcdBrightContrast(kBrightnessFlat);
    SetLcdColorGains(0, 0, 0);
    IxView* page = Page(PAGE_COLOUR);
    for (int c = 0; c < 3; ++c)
        SetChildProperty(page, ID_RED + c, IXP_FRAME, 0);
    SetChildProperty(page, ID_BRIGHTNESS, IXP_FRAME, kBrightnessFlat);
}

void CDisplaySettingSheet::ChooseSaver(int mode)
{
    // Photos need the photo card in alias state 3 and the screen-saver folder present. Otherwise a
    // popup shows for kPopupMs and the stored saver type stays unchanged.
    if (mode == SAVER_PHOTOS
        && (ModelCenterGetAliasState(kPhotoCard) != kDisplaySettingActionsMounted
            || CSettingModel::IsScreenSaverFolderMissing())) {
        auto* popup = new CMessagePopup(kNoPicturesText, MPS_INFORMATION, 0, MPB_OK, kPopupMs);
        // If Show fails, the popup is deleted here; if it succeeds, this code does not delete it.
        if (!popup->Show(this, ID_NOPICTURES, kMessageBox, -1))
            delete popup;
        return;
    }
    PutSettingWord(Status(), SETTING_SAVERTYPE, mode);
    ShowSaverMode(mode);
}

void CDisplaySettingSheet::StepDelay(int step)
{
    const int count = static_cast<int>(std::size(kDelays));
    // The index is clamped to the table's ends. For example, index 0 with step -1 stays at 0. A
    // step of 0 writes the current delay back and redraws the text.
    m_nDelayIndex = std::clamp(m_nDelayIndex + step, 0, count - 1);
    PutSettingWord(Status(), SETTING_SAVERDELAY, kDelays[m_nDelayIndex]);
    const std::string digits = std::to_string(kDelays[m_nDelayIndex]);
    // The ASCII digits are widened one by one into UTF-16 characters.
    std::u16string text(digits.begin(), digits.end());
    text += u"초";
    SetTextField(Page(PAGE_SAVER), ID_DELAY_TEXT, text.c_str());
}

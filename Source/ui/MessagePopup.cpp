/*
 * Builds the message popup's rows, background and buttons once, at creation, and answers presses.
 * OnCreate takes any text carried in the creation record and cuts it into lines. It sets the
 * background the style names, then places the rows and whichever of OK and Cancel the button set
 * holds. The static tests HasOk and HasCancel drive both the layout and OnInput, so the button set
 * also decides whether a plain touch answers the popup.
 */
#include "Source/ui/MessagePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementText.h"
#include "Source/base/ShellIds.h"

const WCHAR CMessagePopup::kInformationImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\biginfo_popup.bmp";
const WCHAR CMessagePopup::kQuestionImage[] = u"\\NAND\\Wren\\Images\\Setting\\question_popup.bmp";
const WCHAR CMessagePopup::kOkImage[] = u"\\NAND\\Wren\\Images\\Setting\\popup_two_ok_btn_all.bmp";
const WCHAR CMessagePopup::kCancelImage[] = u"\\NAND\\Wren\\Images\\Setting\\popup_two_cancel_btn_all.bmp";

namespace {

// The buttons' flags: centred caption, the notice straight to the popup,
// the whole button takes the press.
constexpr DWORD kMessagePopupButtonFlags = IXF_HCENTER | IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT;
constexpr DWORD kRowFlags = IXF_HCENTER | IXF_VCENTER;
// Captions of buttons whose picture is missing.
constexpr WCHAR kOkCaption[] = u"확인";
constexpr WCHAR kCancelCaption[] = u"취소";

} // namespace

CMessagePopup::CMessagePopup(LPCWSTR text, LPCWSTR secondText, int style, int lineCount, int buttons, int timeoutMs)
    : CPopupCore(timeoutMs, PopupNotices::All), m_text(text ? text : u""), m_nStyle(style), m_nButtons(buttons),
      m_nLineCount(lineCount), m_secondText(secondText ? secondText : u"")
{
    m_dwFlags |= IXF_HITCLIENT;
}

CMessagePopup::CMessagePopup(LPCWSTR text, int style, int lineCount, int buttons, int timeoutMs)
    : CMessagePopup(text, nullptr, style, lineCount, buttons, timeoutMs)
{
}

BOOL CMessagePopup::HasOk(int buttons)
{
    // True for MPB_OK, MPB_OK2 and the three OK-Cancel sets (5 to 7); MPB_NONE and the Cancel-only
    // sets give false.
    return buttons == MPB_OK || buttons == MPB_OK2 || (buttons >= MPB_OKCANCEL && buttons <= MPB_OKCANCEL3);
}

BOOL CMessagePopup::HasCancel(int buttons)
{
    return buttons == MPB_CANCEL || buttons == MPB_CANCEL2 || (buttons >= MPB_OKCANCEL && buttons <= MPB_OKCANCEL3);
}

LPCWSTR CMessagePopup::BackgroundFor(int style, LPCWSTR secondText)
{
    switch (style) {
    case MPS_INFORMATION:
        return kInformationImage;
    case MPS_QUESTION:
        return kQuestionImage;
    case MPS_CUSTOM:
        // A custom style with a null or empty second text has no picture; so do MPS_HDDWARNING and
        // any unknown style, through the default.
        return secondText && *secondText ? secondText : nullptr;
    default:
        return nullptr;
    }
}

int CMessagePopup::OnCreate(const IxElementParams* params)
{
    // Runs before the split, so a text carried by the creation record replaces the constructor's.
    TakeCarriedText(params, &m_text);
    // Only IXF_HEND is taken from the record's flags; it is passed on to every row.
    const DWORD rowFlags = kRowFlags | (params ? params->dwFlags & IXF_HEND : 0);

    IxStringArray lines;
    const int textLines = SplitPopupLines(m_text.Text(), &lines);
    m_nRows = PopupRowCount(m_nLineCount, textLines);

    const LPCWSTR picture = BackgroundFor(m_nStyle, m_secondText.Text());
    // When the picture's file is missing, the backdrop keeps only its fill.
    IxImage* image = picture && PopupPictureExists(picture) ? new IxBitmapImage(picture, IXLM_NOW) : nullptr;
    SetBackground(new CPopupBackdrop(kPopupFill, image));

    const BOOL ok = HasOk(m_nButtons);
    const BOOL cancel = HasCancel(m_nButtons);
    const int base = ok || cancel ? kRowBaseWithButtons : kRowBase;
    const int font = PopupFont(FONTSLOT_POPUPTEXT);
    for (int i = 0; i < m_nRows; ++i) {
        // The block of rows rises 9 for each row: two rows with buttons sit at 119 - 18 + 6 = 107
        // and 135, and three without buttons sit at 109, 137 and 165.
        const int y = base - 9 * m_nRows + 6 + kRowHeight * i;
        AddPopupRow(this, FID_POPUP_LINE1 + i, RECT{kRowX, y, kRowX + kRowWidth, y + kRowHeight}, rowFlags, font,
                    lines.TextAt(i));
    }

    // A lone button sits at 140; with both buttons, OK is at 10 and Cancel at 270.
    const int okX = cancel ? kOkX : kSingleX;
    const int cancelX = ok ? kCancelX : kSingleX;
    if (ok)
        AddPopupButton(this, BTN_POPUP_OK, RECT{okX, kButtonY, okX + kButtonWidth, kButtonY + kButtonHeight},
                       kMessagePopupButtonFlags, kOkImage, 2, kOkCaption);
    if (cancel)
        AddPopupButton(this, BTN_POPUP_CANCEL,
                       RECT{cancelX, kButtonY, cancelX + kButtonWidth, kButtonY + kButtonHeight},
                       kMessagePopupButtonFlags, kCancelImage, 2, kCancelCaption);
    return 1;
}

int CMessagePopup::OnInput(int code, LPARAM data)
{
    if (code == IXIN_DOWN) {
        // A popup without buttons answers a touch anywhere; one with buttons
        // only keeps the press from what lies under it.
        if (!HasOk(m_nButtons) && !HasCancel(m_nButtons))
            Answer(PopupEnd::Ok);
        return 0;
    }
    return CPopupCore::OnInput(code, data);
}

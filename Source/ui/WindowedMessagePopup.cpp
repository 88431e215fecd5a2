/*
 * Builds the popup's children when it is created: the text split into rows, a backdrop with an
 * optional picture, and up to two buttons. The layout follows CMessagePopup's measures, except
 * that the hard-disk warning gets its own picture, narrower rows and row base. On detach it first
 * reshapes what is left over the navigation program, according to NaviState, and only then passes
 * the event to the base. A press answers Ok only when the popup has no buttons.
 */
#include "Source/ui/WindowedMessagePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementText.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"

// Used only for MPS_HDDWARNING, in place of the background CMessagePopup would choose.
const WCHAR CWindowedMessagePopup::kWarningImage[] = u"\\NAND\\Wren\\Images\\PIP\\HD_Warning.bmp";

namespace {

constexpr DWORD kWindowedMessagePopupButtonFlags = IXF_HCENTER | IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT;
constexpr DWORD kWindowedMessagePopupRowFlags = IXF_HCENTER | IXF_VCENTER;
constexpr WCHAR kWindowedMessagePopupOkCaption[] = u"확인";
constexpr WCHAR kWindowedMessagePopupCancelCaption[] = u"취소";
// What lets the navigation map show through.
constexpr COLORREF kWindowedMessagePopupColorKey = 0xF800F8;
// Navigation states the popup acts on when it is taken away.
constexpr int kWindowedMessagePopupNaviFull = 2;
constexpr int kWindowedMessagePopupNaviBeside = 3;

} // namespace

CWindowedMessagePopup::CWindowedMessagePopup(LPCWSTR text, int style, int lineCount, int buttons, int timeoutMs)
    : CPopupCore(timeoutMs, PopupNotices::NotClosed), m_text(text ? text : u""), m_nStyle(style), m_nButtons(buttons),
      m_nLineCount(lineCount)
{
    m_dwFlags |= IXF_HITCLIENT;
}

CWindowedMessagePopup::CWindowedMessagePopup(LPCWSTR text, LPCWSTR secondText, int style, int lineCount, int buttons,
                                             int timeoutMs)
    : CWindowedMessagePopup(text, style, lineCount, buttons, timeoutMs)
{
    // A null second text becomes empty; with MPS_CUSTOM, BackgroundFor reads it as the picture
    // path.
    m_secondText = IxString(secondText ? secondText : u"");
}

int CWindowedMessagePopup::NaviState() const
{
    return GetNaviState();
}

void CWindowedMessagePopup::PushOwnLayer(IxElement* owner, int level)
{
    // A level of 0 or below is raised to 1, and a null owner passes TRUE as the last argument.
    PushTopLayer(owner, this, level > 0 ? level : 1, owner == nullptr);
}

int CWindowedMessagePopup::OnCreate(const IxElementParams* params)
{
    // The rows are split from whatever m_text holds after this call, not from the constructor's
    // text alone.
    TakeCarriedText(params, &m_text);
    // Only the IXF_HEND bit of the creator's flags reaches the rows; without params none does.
    const DWORD rowFlags = kWindowedMessagePopupRowFlags | (params ? params->dwFlags & IXF_HEND : 0);

    IxStringArray lines;
    const int textLines = SplitPopupLines(m_text.Text(), &lines);
    m_nRows = PopupRowCount(m_nLineCount, textLines);

    const BOOL warning = m_nStyle == MPS_HDDWARNING;
    const LPCWSTR picture = warning ? kWarningImage : CMessagePopup::BackgroundFor(m_nStyle, m_secondText.Text());
    // The picture loads only when a path was chosen and the file exists; otherwise the backdrop
    // gets a null image over the fill.
    IxImage* image = picture && PopupPictureExists(picture) ? new IxBitmapImage(picture, IXLM_NOW) : nullptr;
    SetBackground(new CPopupBackdrop(kPopupFill, image));

    const BOOL ok = CMessagePopup::HasOk(m_nButtons);
    const BOOL cancel = CMessagePopup::HasCancel(m_nButtons);
    const int base
        = warning ? kWarningRowBase : (ok || cancel ? CMessagePopup::kRowBaseWithButtons : CMessagePopup::kRowBase);
    const int width = warning ? kWarningRowWidth : CMessagePopup::kRowWidth;
    const int font = PopupFont(warning ? FONTSLOT_POPUPWARNING : FONTSLOT_POPUPTEXT);
    for (int i = 0; i < m_nRows; ++i) {
        // Each extra row moves the first row up by 9 px, which keeps the block around the base.
        // For the warning with 2 rows the first row is at 70 - 18 + 6 = 58 and the second at 58
        // plus kRowHeight.
        const int y = base - 9 * m_nRows + 6 + CMessagePopup::kRowHeight * i;
        // Row ids run on from FID_POPUP_LINE1; LeaveOverNavigation hides only up to
        // FID_POPUP_LINE3.
        AddPopupRow(this, FID_POPUP_LINE1 + i,
                    RECT{CMessagePopup::kRowX, y, CMessagePopup::kRowX + width, y + CMessagePopup::kRowHeight},
                    rowFlags, font, lines.TextAt(i));
    }

    const int top = CMessagePopup::kButtonY;
    const int bottom = top + CMessagePopup::kButtonHeight;
    // A lone button sits at kSingleX; with both, each takes its own x.
    const int okX = cancel ? CMessagePopup::kOkX : CMessagePopup::kSingleX;
    const int cancelX = ok ? CMessagePopup::kCancelX : CMessagePopup::kSingleX;
    if (ok)
        AddPopupButton(this, BTN_POPUP_OK, RECT{okX, top, okX + CMessagePopup::kButtonWidth, bottom},
                       kWindowedMessagePopupButtonFlags, CMessagePopup::kOkImage, 2, kWindowedMessagePopupOkCaption);
    if (cancel)
        AddPopupButton(this, BTN_POPUP_CANCEL, RECT{cancelX, top, cancelX + CMessagePopup::kButtonWidth, bottom},
                       kWindowedMessagePopupButtonFlags, CMessagePopup::kCancelImage, 2,
                       kWindowedMessagePopupCancelCaption);
    return 1;
}

void CWindowedMessagePopup::LeaveOverNavigation()
{
    // NaviState is virtual, so a derived class can stand in for the navigation program.
    switch (NaviState()) {
    case kWindowedMessagePopupNaviFull:
        // The map shows through where the popup was until its window goes.
        for (int id = FID_POPUP_LINE1; id <= FID_POPUP_LINE3; ++id)
            SetChildVisibleInside(this, id, FALSE, FALSE);
        SetChildVisibleInside(this, BTN_POPUP_OK, FALSE, FALSE);
        SetChildVisibleInside(this, BTN_POPUP_CANCEL, FALSE, FALSE);
        // The background becomes a plain colour-key image of the popup's own size, with rows and
        // buttons hidden and no repaint of their own.
        SetBackground(new IxColorImage(kWindowedMessagePopupColorKey, Width(), Height()));
        Invalidate(IXINV_REPAINT, nullptr, nullptr);
        // The repaint happens now because OnEvent calls this just before the base handles the
        // detach.
        UpdateWindow();
        break;
    case kWindowedMessagePopupNaviBeside:
        // In the beside state no repaint is made; a global action asks the navigation program to
        // show its view again.
        PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
}

LRESULT CWindowedMessagePopup::OnEvent(int code, LPARAM param)
{
    // Before the base destroys the window.
    if (code == IXEV_DETACHED)
        LeaveOverNavigation();
    return CPopupCore::OnEvent(code, param);
}

int CWindowedMessagePopup::OnInput(int code, LPARAM data)
{
    // IXIN_DOWN never reaches the base, whether or not it answers.
    if (code == IXIN_DOWN) {
        // With no buttons there is nothing else to close the popup by input, so any press answers
        // Ok.
        if (!CMessagePopup::HasOk(m_nButtons) && !CMessagePopup::HasCancel(m_nButtons))
            Answer(PopupEnd::Ok);
        return 0;
    }
    return CPopupCore::OnInput(code, data);
}

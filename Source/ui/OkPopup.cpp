/*
 * Builds a popup of text lines and one OK button. Both constructors copy the lines; OnCreate then
 * fills the screen, adds the card with its backdrop and an optional picture, shares kRowsHeight
 * among the rows and adds the button. The button's action is heard through m_listen, which OnEvent
 * keeps in step with attach and detach before CPopupCore handles the event.
 */
#include "Source/ui/OkPopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/PopupParts.h"

const WCHAR COkPopup::kPicture[] = u"\\NAND\\Wren\\Images\\Bluetooth\\biginfo_popup.bmp";
const WCHAR COkPopup::kOkNormal[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_nor.bmp";
const WCHAR COkPopup::kOkPressed[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_sel.bmp";

namespace {

constexpr DWORD kOkPopupRowFlags = IXF_HCENTER | IXF_VCENTER;
// The whole button takes the press; its click goes out as an action.
constexpr DWORD kOkFlags = IXF_INVALIDATEALL | IXF_HITCLIENT | IXF_HCENTER | IXF_VCENTER;
// The OK button's caption.
constexpr WCHAR kOkPopupOkCaption[] = u"확인";

} // namespace

COkPopup::COkPopup(const IxStringArray& lines, int timeoutMs)
    : CPopupCore(timeoutMs, PopupNotices::None), m_listen{{BTN_POPUP_OK, AEV_DEFAULT}}
{
    for (int i = 0; i < lines.Count(); ++i)
        m_lines.Add(lines.At(i));
}

COkPopup::COkPopup(std::initializer_list<LPCWSTR> lines, int timeoutMs)
    : CPopupCore(timeoutMs, PopupNotices::None), m_listen{{BTN_POPUP_OK, AEV_DEFAULT}}
{
    for (LPCWSTR line : lines)
        m_lines.AddText(line ? line : u"");
}

COkPopup::~COkPopup() = default;

int COkPopup::OnCreate(const IxElementParams*)
{
    SetBackground(new IxColorImage(kScreenFill, Width(), Height()));

    // A missing picture file leaves the backdrop without a picture.
    IxImage* picture = PopupPictureExists(kPicture) ? new IxBitmapImage(kPicture, IXLM_NOW) : nullptr;
    auto* card = new IxStaticImage;
    IxElementParams params{};
    params.Clear();
    // The card's size comes from kPictureRect: 524 by 314 at (138, 83).
    params.Set(kPictureRect.left, kPictureRect.top, kPictureRect.right - kPictureRect.left,
               kPictureRect.bottom - kPictureRect.top, 0, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(new CPopupBackdrop(kPopupFill, picture));
    card->Create(&params);
    AddChild(card);

    // No lines: no rows (the rows share their height by the count).
    const int count = m_lines.Count();
    if (count > 0) {
        // Integer division: 3 lines get 60 px each at y 140, 200 and 260; 7 lines get 25 px each
        // and use 175 of the 180.
        const int height = kRowsHeight / count;
        const int font = PopupFont(FONTSLOT_OKPOPUP);
        for (int i = 0; i < count; ++i) {
            const int y = kRowY + i * height;
            AddPopupRow(this, 0, RECT{kRowX, y, kRowX + kRowWidth, y + height}, kOkPopupRowFlags, font,
                        m_lines.TextAt(i));
        }
    }
    AddPopupButtonFromList(this, BTN_POPUP_OK, kOkRect, kOkFlags, kOkNormal, kOkPressed, kOkPopupOkCaption);
    return 1;
}

LRESULT COkPopup::OnEvent(int code, LPARAM param)
{
    // The listen scope follows attach and detach before the base sees the event.
    m_listen.Follow(this, code);
    return CPopupCore::OnEvent(code, param);
}

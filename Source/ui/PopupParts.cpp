/*
 * Supplies the pieces that popups and screens are built from. CPopupBackdrop paints a fill colour
 * under an optional picture, and the Add functions create rows, buttons and marquee lines in a
 * view, with fonts looked up by slot through PopupFont. Buttons first check that their pictures
 * exist on disk; if not, they fall back to a backdrop-only button with a text caption.
 * SplitPopupLines and PopupRowCount decide how many rows a message takes, and the remaining
 * helpers press a button for a key, format text and take text carried in creation parameters.
 */
#include "Source/ui/PopupParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementText.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"

#include <cstdarg>
#include <cstdio>
#include <new>

CPopupBackdrop::CPopupBackdrop(COLORREF fill, IxImage* picture) : IxImageProxy(picture), m_crFill(fill) {}

BOOL CPopupBackdrop::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    if (!dc)
        return FALSE;
    // The fill is limited to the overlap of dst and clip: dst (0, 0, 100, 50) and clip (80, 40,
    // 200, 200) fill (80, 40, 100, 50); no overlap draws nothing and still returns TRUE.
    RECT area = dst;
    if (clip) {
        area.left = dst.left > clip->left ? dst.left : clip->left;
        area.top = dst.top > clip->top ? dst.top : clip->top;
        area.right = dst.right < clip->right ? dst.right : clip->right;
        area.bottom = dst.bottom < clip->bottom ? dst.bottom : clip->bottom;
        if (area.left >= area.right || area.top >= area.bottom)
            return TRUE;
    }
    // If the brush cannot be made, the fill is skipped but the picture is still drawn.
    if (HBRUSH brush = CreateSolidBrush(m_crFill)) {
        FillRect(dc->GetDC(), &area, brush);
        DeleteObject(brush);
    }
    IxImageProxy::Draw(dc, dst, clip);
    return TRUE;
}

BOOL PopupPictureExists(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int PopupFont(int slot)
{
    return slot >= 0 && slot < kFontSlots ? g_nFontIndex[slot] : -1;
}

int SplitPopupLines(LPCWSTR text, IxStringArray* lines)
{
    if (lines)
        lines->RemoveAll();
    if (!text || !*text)
        return 0;
    int count = 0;
    const WCHAR* start = text;
    const WCHAR* p = text;
    // For example, a CR LF b gives a and b; a LF LF b gives a, an empty line and b; a LF gives
    // only a. With lines null, only the count is returned.
    for (;;) {
        if (*p == 0 || *p == u'\r' || *p == u'\n') {
            // The text's end right after a break adds no line.
            if (*p != 0 || p != start || count == 0) {
                if (lines) {
                    IxString line;
                    line.AssignChars(start, static_cast<int>(p - start));
                    lines->Add(line);
                }
                ++count;
            }
            if (*p == 0)
                break;
            // CR LF counts as one break; a lone CR or a lone LF is a break of its own.
            if (*p == u'\r' && p[1] == u'\n')
                ++p;
            start = p + 1;
        }
        ++p;
    }
    return count;
}

int PopupRowCount(int given, int textLines)
{
    // A given count of 1 to 3 wins; otherwise the text's line count is clamped to 1 to 3, so given
    // 0 with 5 lines gives 3, and with 0 lines gives 1.
    if (given >= 1 && given <= 3)
        return given;
    if (textLines <= 1)
        return 1;
    return textLines >= 3 ? 3 : textLines;
}

IxStaticText* AddPopupRow(IxView* view, int id, const RECT& box, DWORD flags, int font, LPCWSTR text)
{
    if (!view)
        return nullptr;
    auto* row = new IxStaticText;
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    row->Create(&params);
    view->AddChild(row);
    row->SetProperty(IXP_FONT, font);
    IxString line(text ? text : u"");
    row->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&line));
    return row;
}

namespace {

IxStateButton* PopupPartsAddButton(IxView* view, int id, const RECT& box, DWORD flags, IxImageRef* picture,
                                   BOOL present, LPCWSTR caption)
{
    auto* button = new IxStateButton(0, 0);
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    button->Create(&params);
    view->AddChild(button);
    button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(new CPopupBackdrop(kPopupButtonFill, picture)));
    // The caption is set only when the picture is missing, so a button that has its picture shows
    // no text.
    if (!present && caption) {
        button->SetProperty(IXP_FONT, PopupFont(FONTSLOT_POPUPTEXT));
        IxString text(caption);
        button->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    }
    return button;
}

} // namespace

IxStateButton* AddPopupButton(IxView* view, int id, const RECT& box, DWORD flags, LPCWSTR picture, int frames,
                              LPCWSTR caption)
{
    if (!view)
        return nullptr;
    const BOOL present = PopupPictureExists(picture);
    IxImageRef* image = present ? IxImageRef::CreateFrames(nullptr, picture, frames, IXLM_NOW) : nullptr;
    return PopupPartsAddButton(view, id, box, flags, image, present, caption);
}

IxStateButton* AddPopupButtonFromList(IxView* view, int id, const RECT& box, DWORD flags, LPCWSTR normal,
                                      LPCWSTR pressed, LPCWSTR caption)
{
    if (!view)
        return nullptr;
    // Both pictures must exist; if either is missing, the button gets only the backdrop and the
    // caption.
    const BOOL present = PopupPictureExists(normal) && PopupPictureExists(pressed);
    IxImageRef* image = nullptr;
    if (present) {
        IxStringArray paths;
        paths.AddText(normal);
        paths.AddText(pressed);
        image = IxImageRef::CreateFromList(nullptr, paths, IXLM_NOW);
    }
    return PopupPartsAddButton(view, id, box, flags, image, present, caption);
}

IxElement* AddMarqueeRow(IxView* view, int id, const RECT& box, int fontSlot, int delayMs, int stepMs)
{
    auto* text = new (std::nothrow) IxMarqueeText(delayMs, stepMs, 70, 2, 0);
    if (!text)
        return nullptr;
    IxElementParams params = PlaceElement(id, box, IXF_VCENTER);
    text->Create(&params);
    text->SetProperty(IXP_FONT, PopupFont(fontSlot));
    view->AddChild(text);
    return text;
}

void PressButtonByKey(IxElement* view, int button, int kind)
{
    // The action is pushed once, when the key is first held, and the button is drawn pressed; a
    // short press or a long release only draws it released, and other kinds do nothing.
    if (kind == AEV_HOLDSTART) {
        PushGlobalAction(button, AEV_DEFAULT, 0);
        SetChildPressed(view, button, TRUE, TRUE);
    } else if (kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE) {
        SetChildPressed(view, button, FALSE, TRUE);
    }
}

IxString FormatText(const char* format, ...)
{
    // Output longer than 159 bytes is cut by vsnprintf before the UTF-8 text is converted.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return IxString(platform::FromUtf8(text).c_str());
}

void TakeCarriedText(const IxElementParams* params, IxString* text)
{
    // Only the three string content kinds are read; for any other kind, or with null params, text
    // keeps its value.
    if (params
        && (params->nContentKind == IXCONTENT_SHARESTRING || params->nContentKind == IXCONTENT_STRINGDATA
            || params->nContentKind == IXCONTENT_TEXT)) {
        IxElementText carried;
        carried.SetFromParams(params);
        *text = carried.Get();
    }
}

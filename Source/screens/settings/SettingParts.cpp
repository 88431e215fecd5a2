/*
 * Builds the shared parts of settings pages from library elements. Pictures are loaded at once
 * through UnitPicture, which SettingPicture feeds with a path under the settings folder;
 * AddPageFrame assembles a page's frame from those pictures, the indicator bar and either state
 * buttons or state images. The text helpers go through the popup row functions, SelectOneOf sets
 * the selection of a run of consecutive ids, SendAudio forwards a request on the unit link's audio
 * handle, and CBuiltPage runs a build function once its page is created.
 */
#include "Source/screens/settings/SettingParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/gfx/Color.h"

#include <algorithm>
#include <new>
#include <string>
#include <tuple>

namespace {

constexpr const WCHAR* kSettingFolder = u"\\NAND\\Wren\\Images\\Setting\\";
constexpr COLORREF kSettingPartsKeyColour = RGB(255, 0, 255); // transparent in keyed pictures
constexpr COLORREF kPageFill = RGB(10, 14, 20);
constexpr RECT kCloseBox = Box(535, 11, 125, 54);
constexpr RECT kBackBox = Box(669, 11, 125, 54);

IxElementParams SettingPartsPlace(int id, const RECT& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    // RECT corners become x, y, width, height: Box(535, 11, 125, 54) is RECT {535, 11, 660, 65},
    // placed back as width 125 and height 54.
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    return params;
}

} // namespace

std::u16string SettingPath(const WCHAR* file)
{
    std::u16string path(kSettingFolder);
    path += file;
    return path;
}

const int kTwoFrameStates[6] = {0, 1, 0, 1, 1, 0};

IxImage* UnitPicture(const WCHAR* path, int frames)
{
    // A strip of several frames goes through CreateFrames with no state table; one frame is a
    // plain bitmap, and nothrow gives null when allocation fails.
    if (frames > 1)
        return IxImageRef::CreateFrames(nullptr, path, frames, IXLM_NOW);
    return new (std::nothrow) IxBitmapImage(path, IXLM_NOW);
}

IxImage* SettingPicture(const WCHAR* file, int frames)
{
    // The temporary path lives until the end of this full expression, so its c_str stays valid
    // while the picture loads.
    return UnitPicture(SettingPath(file).c_str(), frames);
}

void AddPicture(IxView* view, int id, const RECT& box, IxImage* image)
{
    auto* element = new IxImageElement;
    IxElementParams params = SettingPartsPlace(id, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    view->AddChild(element);
}

void AddStateButton(IxView* view, int id, const RECT& box, IxImage* image, DWORD flags)
{
    auto* button = new IxStateButton(0, 0);
    // The whole button takes the touch: its picture carries no text, and a
    // button without text would take it at its centre point alone.
    IxElementParams params = SettingPartsPlace(id, box, flags | IXF_HITCLIENT);
    button->Create(&params);
    view->AddChild(button);
    // The button is created and added first; a null picture leaves its background unset.
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
}

IxElement* NewStateImage(int id, const RECT& box, const WCHAR* path, int frames, const int* table, BOOL keyed)
{
    auto* element = new IxStateImage;
    IxElementParams params = SettingPartsPlace(id, box, id ? static_cast<DWORD>(IXF_INVALIDATEALL) : 0u);
    IxImage* image = IxImageRef::CreateFrames(table, path, frames, IXLM_NOW);
    if (image && keyed)
        image->Control(IXIC_COLORKEY, kSettingPartsKeyColour);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    return element;
}

void AddStateImage(IxView* view, int id, const RECT& box, const WCHAR* path, int frames, const int* table, BOOL keyed)
{
    view->AddChild(NewStateImage(id, box, path, frames, table, keyed));
}

void FillPage(IxView* page)
{
    page->SetBackground(new IxColorImage(kPageFill, kPageWidth, kPageHeight));
}

IxView* NewFilledPage(int id)
{
    auto* page = new IxView;
    IxElementParams params = SettingPartsPlace(id, Box(0, 0, kPageWidth, kPageHeight), 0);
    page->Create(&params);
    FillPage(page);
    return page;
}

void AddTextField(IxView* view, int id, const RECT& box)
{
    AddPopupRow(view, id, box, IXF_HCENTER | IXF_VCENTER, PopupFont(FONTSLOT_POPUPTEXT), u"");
}

void SetTextField(IxView* view, int id, const WCHAR* text)
{
    SetChildText(view, id, IxString(text ? text : u""), TRUE);
}

void AddText(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text)
{
    AddPopupRow(view, id, box, flags, PopupFont(fontSlot), text);
}

void SetNumberField(IxView* view, int id, int value)
{
    const std::string digits = std::to_string(value);
    // to_string gives only ASCII digits and a minus sign, so widening each char is exact: -12
    // becomes u"-12".
    const std::u16string text(digits.begin(), digits.end());
    SetTextField(view, id, text.c_str());
}

void AddIndicatorBar(IxView* view)
{
    auto* bar = new CIndicatorBar;
    IxElementParams params = SettingPartsPlace(0, Box(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight), 0);
    bar->Create(&params);
    view->AddChild(bar);
}

void AddPageFrame(IxView* view, const PageFrame& frame)
{
    if (frame.background)
        AddPicture(view, 0, Box(0, 75, kPageWidth, 405), SettingPicture(frame.background, 1));
    if (frame.indicatorBar)
        AddIndicatorBar(view);
    AddPicture(view, 0, Box(0, 6, frame.titleWidth, 62), SettingPicture(frame.title, 1));
    constexpr const WCHAR* kClose = u"title_close_all.bmp";
    // State images return early, so no state button is added; close then loads from the settings
    // folder keyed, back from its full unit path with the two-frame table and no key.
    if (frame.stateImages) {
        if (frame.closeId)
            AddStateImage(view, frame.closeId, kCloseBox, SettingPath(kClose).c_str(), 2, kTwoFrameStates, TRUE);
        AddStateImage(view, frame.backId, kBackBox, frame.backPicture, 2, kTwoFrameStates);
        return;
    }
    // Close is a file of the settings folder while back's picture is a full unit path, hence
    // SettingPicture for one and UnitPicture for the other.
    if (frame.closeId)
        AddStateButton(view, frame.closeId, kCloseBox, SettingPicture(kClose, 2), frame.buttonFlags);
    AddStateButton(view, frame.backId, kBackBox, UnitPicture(frame.backPicture, 2), frame.buttonFlags);
}

void AddPageFrame(IxView* view, const WCHAR* background, const WCHAR* title, int backId)
{
    // The remaining fields take their defaults: title width 183, the indicator bar, the default
    // back picture and SID_CLOSE.
    AddPageFrame(view, PageFrame{background, title, backId});
}

void SelectOneOf(IxView* view, int first, int count, int chosen)
{
    for (int i = 0; i < count; ++i)
        SetChildSelected(view, first + i, i == chosen, TRUE);
}

BOOL SendAudio(AudioIoctl code, const BYTE* bytes, DWORD size, const WCHAR* failure, int argument, int line)
{
    BYTE copy[4] = {};
    std::copy(bytes, bytes + std::min<DWORD>(size, sizeof(copy)), copy);
    if (GetUnitLink().m_hAudio.Ioctl(static_cast<DWORD>(code), copy, size, nullptr, 0, nullptr))
        return TRUE;
    // A failure logs two lines: the source prefix with the caller's line, then the caller's format
    // filled with the system error and the argument.
    NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\SettingAudio", line);
    NKDbgPrintfW(failure, static_cast<int>(GetLastError()), argument);
    return FALSE;
}

int CBuiltPage::OnCreate(const IxElementParams* params)
{
    // The base creation runs first so GetId answers the page's id when the build function adds the
    // children; the base result is returned unchanged.
    const int result = IxView::OnCreate(params);
    m_build(this, GetId());
    return result;
}

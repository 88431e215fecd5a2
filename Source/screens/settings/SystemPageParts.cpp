/*
 * Builds the pieces the system settings pages share: pictures loaded from unit paths, image
 * elements, state buttons, text rows and the standard page frame. Each Add function turns a RECT
 * into x, y, width and height through Place, creates the element and adds it as a child of the
 * view. Allocations use nothrow, so an element that cannot be allocated is left out of the page.
 */
#include "Source/screens/settings/SystemPageParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace syspage {
namespace {

// Turns right and bottom into width and height: Box(535, 11, 125, 54) has right 660 and bottom 65,
// which gives width 125 and height 54 again. The params are cleared before Set fills them.
IxElementParams Place(int id, const RECT& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    return params;
}

} // namespace

IxImage* Picture(const WCHAR* path, int frames)
{
    // More than one frame goes through the frame factory; 1, 0 or a negative count loads a plain
    // bitmap.
    if (frames > 1)
        return IxImageRef::CreateFrames(nullptr, path, frames, IXLM_NOW);
    return new (std::nothrow) IxBitmapImage(path, IXLM_NOW);
}

IxImage* SettingPicture(const WCHAR* file, int frames)
{
    // The file name is joined to the settings folder, so "title_close_all.bmp" becomes
    // "\NAND\Wren\Images\Setting\title_close_all.bmp".
    std::u16string path(kSettingFolder);
    path += file;
    return Picture(path.c_str(), frames);
}

void AddPicture(IxView* view, int id, const RECT& box, IxImage* image)
{
    auto* element = new (std::nothrow) IxImageElement;
    if (!element)
        return;
    IxElementParams params = Place(id, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    // The image pointer travels in the params as an LPARAM, and a null picture from a failed load
    // is passed on as it is.
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    view->AddChild(element);
}

void AddButton(IxView* view, int id, const RECT& box, IxImage* image)
{
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return;
    // The whole picture takes the touch.
    IxElementParams params = Place(id, box, IXF_HITCLIENT);
    button->Create(&params);
    view->AddChild(button);
    // The picture is set only after the button is created and added; a null picture leaves the
    // button without a background.
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
}

void AddText(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text)
{
    AddPopupRow(view, id, box, flags, PopupFont(fontSlot), text);
}

void SetText(IxView* view, int id, const WCHAR* text)
{
    SetChildText(view, id, IxString(text ? text : u""), TRUE);
}

void AddPageFrame(IxView* view, const PageFrame& frame)
{
    // Only the background and the bar can be left out. The title, close and back are always added,
    // in that order, after them.
    if (frame.background)
        AddPicture(view, 0, Box(0, 75, 800, 405), SettingPicture(frame.background, 1));
    if (frame.indicatorBar) {
        if (auto* bar = new (std::nothrow) CIndicatorBar) {
            IxElementParams params = Place(0, Box(0, 0, 800, 75), 0);
            bar->Create(&params);
            view->AddChild(bar);
        }
    }
    AddPicture(view, 0, Box(0, 6, 203, 62), SettingPicture(frame.title, 1));
    AddButton(view, frame.closeId, Box(535, 11, 125, 54), SettingPicture(u"title_close_all.bmp", 2));
    AddButton(view, frame.backId, Box(669, 11, 125, 54), Picture(frame.backPicture, 2));
}

} // namespace syspage

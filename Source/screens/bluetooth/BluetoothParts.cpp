/*
 * Builds the pieces the Bluetooth pages are made of: pictures found under the Bluetooth image
 * folder, plain picture elements, two-frame buttons, labels, the title, the list column with its
 * phonebook list, and the clock text. Each element is placed through Place, created, and added to
 * the given view. Allocations use nothrow new, and a failed one leaves only that element out.
 */
#include "Source/screens/bluetooth/BluetoothParts.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/models/AuxModel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtPhonebookList.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

constexpr WCHAR kFolder[] = u"\\NAND\\Wren\\Images\\Bluetooth\\";
// Indexed by SYSTEMTIME's wDayOfWeek, where 0 is Sunday; BtClockText takes the value modulo 7 so
// the index stays inside the table.
constexpr const char* kWeekdays[] = {"일", "월", "화", "수", "목", "금", "토"};
constexpr int kHalfDay = 12;

// Turns a RECT's edges into position and size: BtBox(17, 154, 66, 75) comes back as x 17, y 154,
// 66 wide and 75 high.
IxElementParams Place(int id, const RECT& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    return params;
}

// A name starting with a backslash is taken as a whole path; any other name gets kFolder in front.
// The name's first character is read, so it must not be null.
std::u16string PicturePath(const WCHAR* name)
{
    std::u16string path;
    if (name[0] != u'\\')
        path = kFolder;
    path += name;
    return path;
}

} // namespace

IxImage* BtPicture(const WCHAR* name, int frames)
{
    const std::u16string path = PicturePath(name);
    // Several frames load as one framed image, a single frame as a plain bitmap.
    if (frames > 1)
        return IxImageRef::CreateFrames(nullptr, path.c_str(), frames, IXLM_NOW);
    return new (std::nothrow) IxBitmapImage(path.c_str(), IXLM_NOW);
}

void BtAddPicture(IxView* view, int id, const RECT& box, const WCHAR* name)
{
    auto* element = new (std::nothrow) IxImageElement;
    if (!element)
        return;
    IxElementParams params = Place(id, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(BtPicture(name, 1));
    element->Create(&params);
    view->AddChild(element);
}

IxElement* BtAddButton(IxView* view, int id, const RECT& box, const WCHAR* name, DWORD flags)
{
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return nullptr;
    // The whole button takes the touch: its picture carries no text, and a
    // button without text would take it at its centre point alone.
    IxElementParams params = Place(id, box, flags | IXF_HITCLIENT);
    button->Create(&params);
    view->AddChild(button);
    // If the picture cannot be made, the button is still added and returned, only without a
    // background.
    if (IxImage* image = BtPicture(name, 2))
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    return button;
}

IxStaticText* BtAddLabel(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text)
{
    return AddPopupRow(view, id, box, flags, PopupFont(fontSlot), text);
}

void BtAddTitle(IxView* view, const WCHAR* title)
{
    if (auto* bar = new (std::nothrow) CIndicatorBar) {
        IxElementParams params = Place(0, BtBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight), 0);
        bar->Create(&params);
        view->AddChild(bar);
    }
    // The bar and the title picture are added independently, so either one can be missing alone.
    BtAddPicture(view, 0, BtBox(0, 6, 183, 62), title);
}

IxString BtClockText(const SYSTEMTIME& now)
{
    // Converts hours 0 to 23 to the 12-hour form: 0 gives 12 AM, 12 gives 12 PM, 15 gives 3 PM.
    const int hour = now.wHour % kHalfDay == 0 ? kHalfDay : now.wHour % kHalfDay;
    return FormatText("%02d월 %02d일 (%s) %s %02d:%02d", now.wMonth, now.wDay, kWeekdays[now.wDayOfWeek % 7],
                      now.wHour < kHalfDay ? "AM" : "PM", hour, now.wMinute);
}

// Only the root's direct children are searched, and the first with the id is returned; a null
// model or root gives null.
CDataNode* BtTreeList(AuxModel* model, int id)
{
    CDataNode* root = model ? model->GetRoot() : nullptr;
    for (CDataNode* child = root ? root->FirstChild() : nullptr; child; child = child->Next()) {
        if (child->GetId() == id)
            return child;
    }
    return nullptr;
}

void BtAddListColumn(IxView* view, AuxModel* model, int listMode, int listWidth)
{
    // Four 75-high buttons stacked from y 154 to 454, the same span as the 300-high list at x 85.
    BtAddButton(view, BTPM_PAGEUP, BtBox(17, 154, 66, 75), u"list_page_up_all.bmp");
    BtAddButton(view, BTPM_LINEUP, BtBox(17, 229, 66, 75), u"list_up_all.bmp");
    BtAddButton(view, BTPM_LINEDOWN, BtBox(17, 304, 66, 75), u"list_down_all.bmp");
    BtAddButton(view, BTPM_PAGEDOWN, BtBox(17, 379, 66, 75), u"list_page_down_all.bmp");
    if (auto* list = new (std::nothrow) CBTPhonebookList(model, listMode)) {
        IxElementParams params{};
        params.Clear();
        params.Set(85, 154, listWidth, 300, BTL_LIST, 0);
        list->Create(&params);
        view->AddChild(list);
    }
}

int BtStepListByKey(int code, int kind)
{
    if (code == KEY_REMOTE_LEFTUPHELD || code == KEY_REMOTE_LEFTDOWNHELD)
        return 1;
    // Only the end of a short press and each repeat while held move the list, as a posted line-up
    // or line-down action; other kinds move nothing, and the key is still taken.
    if (kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT) {
        const BOOL up = code == FID_EXT_SEEKUPHELD || code == KEY_REMOTE_RIGHTUPHELD;
        PushGlobalAction(up ? BTPM_LINEUP : BTPM_LINEDOWN, AEV_DEFAULT, 0);
    }
    return 1;
}

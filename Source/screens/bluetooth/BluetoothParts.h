// What the Bluetooth pages share: their pictures (under the Bluetooth
// folder unless a path is whole), plain pictures, two-frame buttons and
// text labels in a unit font slot, the texts of the clock line, and the
// model's data-tree lists.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

#include <span>

class AuxModel;
class CDataNode;
class IxImage;
class IxStaticText;

// RECT from x, y, width, height.
constexpr RECT BtBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// The picture: a name alone is under "\NAND\Wren\Images\Bluetooth\", a path
// beginning with a backslash is taken whole. Loaded now; null when it cannot
// be read.
IxImage* BtPicture(const WCHAR* name, int frames);

void BtAddPicture(IxView* view, int id, const RECT& box, const WCHAR* name);
// A two-frame button (normal, pressed) reporting its clicks under the id.
IxElement* BtAddButton(IxView* view, int id, const RECT& box, const WCHAR* name, DWORD flags = 0);
IxStaticText* BtAddLabel(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text);
// The top indicator bar and the title picture every page starts with.
void BtAddTitle(IxView* view, const WCHAR* title);

// A list page's left column (page up, line up, line down, page down) and,
// beside it, the model's list of the mode, the given width wide.
void BtAddListColumn(IxView* view, AuxModel* model, int listMode, int listWidth);
// A list page's hard keys but the call key: on a short press and while held
// the seek-up key and the remote's right-up key move the list a line up, the
// others a line down; the remote's left-up and 89 keys are taken without a
// move. Always 1.
int BtStepListByKey(int code, int kind);

// "01월 03일 (일) AM 12:30": month, day, weekday, AM or PM, hour 1 to 12,
// minute.
IxString BtClockText(const SYSTEMTIME& now);

// The child of the data tree's root with the id (the call list 5, the
// phonebook 8, ...); null when the model or the list is missing.
CDataNode* BtTreeList(AuxModel* model, int id);

// What the pages of the system settings screen share: their pictures, the
// frame every page stands in (background, indicator bar, title, close and
// back), buttons whose picture frames follow the element's states, text
// fields in a font of the unit's table, and the ids the pages have in
// common.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

class IxImage;

namespace syspage {

// Ids the system pages share with the shell and the other settings screens.
enum : int {
    ID_BACK = 10001,    // back on the menu page (the shell leaves the screen)
    ID_CLOSE = 10002,   // close (the shell leaves the screen)
    ID_PAGEBACK = 3403, // back from a page to the menu page
};

// Font slots of the unit's table the pages write with.
enum : int {
    FONT_INFO = 41,      // 19 px white: the information page's rows
    FONT_CALHEADER = 35, // 31 px white: the calendar's year and month
    FONT_CALDAY = 48,    // 20 px white: a day of the shown month
    FONT_CALDIMMED = 39, // 18 px grey: a day of the month before or after
    FONT_CALTODAY = 54,  // 22 px yellow: today
    FONT_CLOCKDATE = 61, // 24 px white: the clock page's date
    FONT_CLOCKNOON = 48, // 20 px white: AM and PM
    FONT_CLOCKTIME = 80, // 50 px white: the clock page's time
};

inline constexpr const WCHAR* kSettingFolder = u"\\NAND\\Wren\\Images\\Setting\\";

// RECT from x, y, width, height.
constexpr RECT Box(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// The picture at a unit path with its frames side by side (1 for a plain
// picture), loaded now; null when it cannot be made.
IxImage* Picture(const WCHAR* path, int frames);
// The same for a file of "\NAND\Wren\Images\Setting\".
IxImage* SettingPicture(const WCHAR* file, int frames);

void AddPicture(IxView* view, int id, const RECT& box, IxImage* image);
// A button whose picture frames follow its states (normal, pressed,
// disabled, selected, ...).
void AddButton(IxView* view, int id, const RECT& box, IxImage* image);
// A one-line text in a font slot of the unit's table.
void AddText(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text);
void SetText(IxView* view, int id, const WCHAR* text);

// The frame of a page: the background at (0, 75) (none: left out), the
// indicator bar (unless left out), the title at (0, 6), close at (535, 11)
// and back (backId, its picture backPicture) at (669, 11).
struct PageFrame {
    const WCHAR* background; // a file of the settings folder, or null
    const WCHAR* title;      // a file of the settings folder
    int backId;
    BOOL indicatorBar = TRUE;
    const WCHAR* backPicture = u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp";
    int closeId = ID_CLOSE;
};
void AddPageFrame(IxView* view, const PageFrame& frame);

} // namespace syspage

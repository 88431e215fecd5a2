// What the settings pages share: their pictures under
// "\NAND\Wren\Images\Setting\", the frame every page stands in (background,
// title, close and back buttons), the dark page fill, buttons and pictures
// whose frames follow the element's states, number fields, the one-of-several selection, the audio
// processor's requests with their failure log, and the level slider (a row
// of level pictures with a button above and below that steps the value and
// reports it as an action of the slider's id).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"
#include "platform/io/AudioDriver.h"

#include <string>

class IxImage;

// RECT from x, y, width, height.
constexpr RECT Box(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// Every settings page is a full screen.
inline constexpr int kPageWidth = 800;
inline constexpr int kPageHeight = 480;

// Ids shared by the settings pages.
enum : int {
    SID_BACK = FID_EXT_MODEBUTTON,   // back on a sheet's menu page (the shell's back)
    SID_CLOSE = FID_EXT_BACKKEY,     // close (the shell's close)
    SID_PAGEBACK = FID_EXT_PAGEBACK, // back from a sub-page to the menu page
    SID_MENUPAGE = 3300,             // the menu page of a settings sheet
};

// The full unit path of a file of the settings folder.
std::u16string SettingPath(const WCHAR* file);
// The picture "\NAND\Wren\Images\Setting\<file>" with its frames side by
// side (1 for a plain picture); loaded now. Null when it cannot be read.
IxImage* SettingPicture(const WCHAR* file, int frames);
// The same for a full unit path.
IxImage* UnitPicture(const WCHAR* path, int frames);

// A plain picture element (id 0 when nothing refers to it).
void AddPicture(IxView* view, int id, const RECT& box, IxImage* image);
// A button whose picture's frames follow its states (normal, pressed,
// disabled, selected ...); IXF_HITCLIENT among the flags makes the whole
// picture take the touch.
void AddStateButton(IxView* view, int id, const RECT& box, IxImage* image, DWORD flags = 0);
// Frames of a two-frame picture by state: normal, pressed or selected.
extern const int kTwoFrameStates[6];
// A picture element over the full unit path's frames (side by side) whose
// frame follows the element's state through the table (normal, pressed,
// disabled, selected, selected and pressed, current; null: the picture's
// own frames). A keyed picture is transparent where it is magenta. With an
// id the element repaints its whole box when its state changes. A picture
// that cannot be read draws nothing.
IxElement* NewStateImage(int id, const RECT& box, const WCHAR* path, int frames, const int* table = nullptr,
                         BOOL keyed = FALSE);
void AddStateImage(IxView* view, int id, const RECT& box, const WCHAR* path, int frames, const int* table = nullptr,
                   BOOL keyed = FALSE);
// A page (kPageWidth x kPageHeight) of the id, filled dark; FillPage gives
// an existing page the fill.
IxView* NewFilledPage(int id);
void FillPage(IxView* page);
// A one-line number or text field.
void AddTextField(IxView* view, int id, const RECT& box);
void SetTextField(IxView* view, int id, const WCHAR* text);
void SetNumberField(IxView* view, int id, int value);
// A one-line text in a font slot of the unit's table.
void AddText(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text);

// The status strip at the top of a page (0, 0, 800 x 75).
void AddIndicatorBar(IxView* view);
// The frame of a settings page: the background at (0, 75) (none: left
// out), the indicator bar at the top (unless left out), the title at (0, 6),
// close at (535, 11) (unless left out) and back (backId, its picture backPicture) at
// (669, 11). Close and back are state buttons, or with stateImages state
// pictures over kTwoFrameStates (close keyed) that repaint their whole box.
struct PageFrame {
    const WCHAR* background; // a file of the settings folder, or null
    const WCHAR* title;      // a file of the settings folder
    int backId;
    int titleWidth = 183;
    BOOL indicatorBar = TRUE;
    const WCHAR* backPicture = u"\\NAND\\Wren\\Images\\Setting\\back_all.bmp";
    int closeId = SID_CLOSE; // 0: no close button
    DWORD buttonFlags = 0;   // of close and back
    BOOL stateImages = FALSE;
};
void AddPageFrame(IxView* view, const PageFrame& frame);
void AddPageFrame(IxView* view, const WCHAR* background, const WCHAR* title, int backId);

// Font slots of the unit's table the settings pages write with.
namespace settingfont {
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
} // namespace settingfont

// Selects the button first + chosen among count buttons and deselects the
// others (a chosen outside 0 .. count - 1 selects none).
void SelectOneOf(IxView* view, int first, int count, int chosen);

// Sends a request to the audio processor "ASP1:". On failure logs the
// source line and the message (format with the system error, then the
// argument) and answers 0.
BOOL SendAudio(AudioIoctl code, const BYTE* bytes, DWORD size, const WCHAR* failure, int argument, int line);

// A page whose children a function adds when it is created (given the
// page and its id).
class CBuiltPage : public IxView {
public:
    using Build = void (*)(IxView* page, int id);
    explicit CBuiltPage(Build build) : m_build(build) {}
    int OnCreate(const IxElementParams* params) override;

private:
    Build m_build;
};

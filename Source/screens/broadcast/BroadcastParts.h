// What the broadcast screens share: their pictures, plain picture
// elements, buttons whose frames follow their states, press-held buttons
// (a button inside a press wrapper), text labels in a slot of the unit's
// fonts, and the frequency texts of the FM and AM bands.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Types.h"

class IxImage;
class IxStaticText;

// Font slots of the unit's table the broadcast screens write with.
namespace bcfont {
enum : int {
    FONT_LISTTITLE = 52, // 22 px white: the list pages' titles
    FONT_LISTROW = 61,   // 24 px white: a list row
    FONT_SMALL = 32,     // 16 px white: a preset's number, the bar's label
    FONT_NAME = 48,      // 20 px white: the station name
    FONT_STEREO = 37,    // 18 px yellow: stereo and mono
    FONT_UNIT = 61,      // 24 px white: MHz and kHz
    FONT_FREQUENCY = 80, // 50 px white: the frequency
};
} // namespace bcfont

// RECT from x, y, width, height.
constexpr RECT BcBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// The unit's picture at the path, `frames` frames side by side; loaded now.
// Null when it cannot be read.
IxImage* BcPicture(const WCHAR* path, int frames);

// The same with magenta (0xFF00FF) left unpainted.
IxImage* BcKeyedPicture(const WCHAR* path, int frames);

void BcAddPicture(IxView* view, int id, const RECT& box, IxImage* image);
// A button whose picture frames follow its states (normal, pressed, ...).
IxElement* BcAddButton(IxView* view, int id, const RECT& box, IxImage* image);
// A button inside a press wrapper with the hold delay and the repeat period
// (0: none); the wrapper reports the gesture notices under the id.
// directNotify: they go to the view instead of the kernel's queue.
IxElement* BcAddHeldButton(IxView* view, int id, const RECT& box, IxImage* image, int holdMs, int repeatMs,
                           BOOL directNotify = FALSE);
IxStaticText* BcAddLabel(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text);

// A decimal number as text.
IxString BcNumber(int value);
// "%d.%d" of an FM frequency in units of 10 kHz (8750: 87.5), "%d" of an AM
// frequency in kHz.
IxString BcFrequencyText(BOOL fm, int frequency);

class RadioModel;

// The model center's storage device of the number is mounted.
BOOL BcDeviceMounted(int device);

// The model's picture shows now: on, neither hidden nor blanked.
BOOL BcPictureVisible(const RadioModel* model);
// A DMB or DAB channel's name where the band has one, else its number.
IxString BcChannelName(RadioModel* model, int channel);

// A picture of "\NAND\Wren\Images\DMB_DAB\" by its name.
IxImage* BcBroadcastPicture(const WCHAR* name, int frames);
// The top of the DMB and DAB screens: the indicator bar, the title picture
// (0, 6), the size button sizeId (535, 11) and the mode button (669, 11).
void BcAddBroadcastTitle(IxView* view, const WCHAR* title, int sizeId, const WCHAR* sizePicture);
// Their right column: picture-in-picture, the other broadcast screen's
// button (otherId), the channel list and the channel scan.
void BcAddBroadcastColumn(IxView* view, int otherId, const WCHAR* otherPicture);

// The channel step a hard key of the DMB and DAB screens stands for: the
// seek, frequency and preset-step keys give the previous (3740, one row up
// the channel list) or next (3741) channel; 0 for any other key.
int BcChannelStep(int key);

// The element made with the id and the rectangle and added to the view;
// null stays null.
template <class T> T* BcPlace(IxView* view, T* element, int id, const RECT& box)
{
    if (!element)
        return nullptr;
    IxElementParams params = PlaceElement(id, box, 0);
    element->Create(&params);
    view->AddChild(element);
    return element;
}

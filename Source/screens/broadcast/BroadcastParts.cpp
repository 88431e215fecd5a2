/*
 * Builds the pieces the broadcast screens share: it loads pictures, places pictures and buttons
 * into a view from a RECT, wraps held buttons in a press wrapper, formats numbers and frequencies,
 * and reads the radio model, the model center's devices and channel names. Each element helper
 * turns the RECT into a position and size through BroadcastPartsPlace, creates the element and
 * adds it to the view. When an allocation fails, the helper returns null or does nothing. The DMB
 * and DAB helpers combine these into the title row and the right column.
 */
#include "Source/screens/broadcast/BroadcastParts.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/image/Image.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

// The colour the keyed pictures leave unpainted.
constexpr COLORREF kKeyColour = 0xFF00FF;

// Turns the box's left, top, right and bottom into left, top, width and height: BcBox(661, 75,
// 139, 66) comes back as 661, 75, 139 and 66.
IxElementParams BroadcastPartsPlace(int id, const RECT& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    return params;
}

IxStateButton* MakeButton(int id, const RECT& box, DWORD flags)
{
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return nullptr;
    // The whole button takes the touch: its picture carries no text, and a
    // button without text would take it at its centre point alone.
    IxElementParams params = BroadcastPartsPlace(id, box, flags | IXF_HITCLIENT);
    button->Create(&params);
    return button;
}

} // namespace

IxImage* BcPicture(const WCHAR* path, int frames)
{
    // More than one frame goes through IxImageRef::CreateFrames; a single frame is loaded as a
    // plain bitmap.
    if (frames > 1)
        return IxImageRef::CreateFrames(nullptr, path, frames, IXLM_NOW);
    return new (std::nothrow) IxBitmapImage(path, IXLM_NOW);
}

IxImage* BcKeyedPicture(const WCHAR* path, int frames)
{
    IxImage* image = BcPicture(path, frames);
    // A picture that failed to load comes back as null, with no colour key set.
    if (image)
        image->Control(IXIC_COLORKEY, kKeyColour);
    return image;
}

void BcAddPicture(IxView* view, int id, const RECT& box, IxImage* image)
{
    auto* element = new (std::nothrow) IxImageElement;
    if (!element)
        return;
    IxElementParams params = BroadcastPartsPlace(id, box, 0);
    // The image becomes the element's content. A null image still leaves an element with the id
    // and the box, which is how the narrow list row gets its empty focus place.
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    view->AddChild(element);
}

IxElement* BcAddButton(IxView* view, int id, const RECT& box, IxImage* image)
{
    IxStateButton* button = MakeButton(id, box, 0);
    if (!button)
        return nullptr;
    view->AddChild(button);
    // The background is set after the button joins the view; without an image the button has no
    // background.
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    return button;
}

IxElement* BcAddHeldButton(IxView* view, int id, const RECT& box, IxImage* image, int holdMs, int repeatMs,
                           BOOL directNotify)
{
    // The button is always made with direct notification, while the wrapper gets it only when
    // directNotify is set. The wrapper, not the button, joins the view and is returned.
    IxStateButton* button = MakeButton(id, box, IXF_DIRECTNOTIFY);
    if (!button)
        return nullptr;
    auto* wrapper = new (std::nothrow) IxPressWrapper(button, holdMs, repeatMs);
    if (!wrapper) {
        // The button is deleted here when the wrapper cannot be made, because nothing else holds
        // it yet.
        delete button;
        return nullptr;
    }
    if (directNotify)
        wrapper->SetFlags(IXF_DIRECTNOTIFY, 0);
    view->AddChild(wrapper);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    return wrapper;
}

IxStaticText* BcAddLabel(IxView* view, int id, const RECT& box, DWORD flags, int fontSlot, const WCHAR* text)
{
    return AddPopupRow(view, id, box, flags, PopupFont(fontSlot), text);
}

IxString BcNumber(int value)
{
    return FormatText("%d", value);
}

IxString BcFrequencyText(BOOL fm, int frequency)
{
    // FM keeps one decimal and drops the last digit: 8750 gives "87.5", and 10795 gives 107 and 95
    // / 10 = 9, so "107.9". AM 603 gives "603".
    return fm ? FormatText("%d.%d", frequency / 100, (frequency % 100) / 10) : FormatText("%d", frequency);
}

BOOL BcPictureVisible(const RadioModel* model)
{
    if (!model)
        return FALSE;
    const DWORD status = model->GetStatus();
    // Video must be on and must be neither hidden nor waiting to go off. A status without the on
    // bit gives FALSE.
    return (status & MSB_VIDEOON) && !(status & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT));
}

BOOL BcDeviceMounted(int device)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Each step may come back empty: no model center, no device manager or no entry for the number
    // all give FALSE.
    IxDeviceManager* devices = center ? center->Devices().GetDeviceManager() : nullptr;
    const IxDeviceEntry* entry = devices ? devices->FindDevice(device) : nullptr;
    return entry && entry->nState == IXDS_MOUNTED;
}

IxString BcChannelName(RadioModel* model, int channel)
{
    IxString name;
    // The number stands in for the name when there is no model, when the lookup fails or when the
    // name is empty.
    if (!model || !model->GetChannelName(channel, name) || name.IsEmpty())
        name = BcNumber(channel);
    return name;
}

int BcChannelStep(int key)
{
    // The upward keys give MSC_PREVIOUS and the downward ones give MSC_NEXT.
    if (key == BCK_SEEKUP || key == BCK_FREQUP || key == BCK_NEXTPRESET)
        return MSC_PREVIOUS;
    if (key == BCK_SEEKDOWN || key == BCK_FREQDOWN || key == BCK_PREVPRESET)
        return MSC_NEXT;
    return 0;
}

IxImage* BcBroadcastPicture(const WCHAR* name, int frames)
{
    // The name is appended as it is, so it must be a bare file name: u"broad_auto_btn_all.bmp"
    // ends up directly under the DMB_DAB folder.
    std::u16string path(u"\\NAND\\Wren\\Images\\DMB_DAB\\");
    path += name;
    return BcPicture(path.c_str(), frames);
}

void BcAddBroadcastTitle(IxView* view, const WCHAR* title, int sizeId, const WCHAR* sizePicture)
{
    // The indicator bar takes its own size at the origin. Both buttons use two-frame pictures so
    // that their frames follow their states.
    BcPlace(view, new (std::nothrow) CIndicatorBar, 0, BcBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    BcAddPicture(view, 0, BcBox(0, 6, 183, 62), BcBroadcastPicture(title, 1));
    BcAddButton(view, sizeId, BcBox(535, 11, 125, 54), BcBroadcastPicture(sizePicture, 2));
    BcAddButton(view, FID_EXT_MODEBUTTON, BcBox(669, 11, 125, 54),
                BcPicture(u"\\NAND\\Wren\\Images\\Multi media\\title_mode_all.bmp", 2));
}

void BcAddBroadcastColumn(IxView* view, int otherId, const WCHAR* otherPicture)
{
    // The column's background spans 405 pixels from y 75, and the buttons stack without gaps: 75 +
    // 66 = 141, 141 + 68 = 209, 209 + 68 = 277, with the last one ending at 345.
    BcAddPicture(view, 0, BcBox(661, 75, 139, 405),
                 BcPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
    BcAddButton(view, FID_EXT_VOICELAST, BcBox(661, 75, 139, 66),
                BcPicture(u"\\NAND\\Wren\\Images\\Multi media\\pip_all.bmp", 2));
    BcAddButton(view, otherId, BcBox(661, 141, 139, 68), BcBroadcastPicture(otherPicture, 2));
    BcAddButton(view, FID_EXT_LISTBUTTON, BcBox(661, 209, 139, 68), BcBroadcastPicture(u"broad_chlist_btn_all.bmp", 2));
    BcAddButton(view, BTN_BROADCAST_SCAN, BcBox(661, 277, 139, 68), BcBroadcastPicture(u"broad_auto_btn_all.bmp", 2));
}

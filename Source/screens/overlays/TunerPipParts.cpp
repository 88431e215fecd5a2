/*
 * Builds the tuner pages' two-frame state buttons from one picture file, placed in a view at a
 * given box. A repeating button is placed inside a press wrapper with hold and repeat timings and
 * notifies directly; if the wrapper cannot be made, the bare button goes in instead. On a failed
 * button allocation the picture taken is released and nothing is added.
 */
#include "Source/screens/overlays/TunerPipParts.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPParts.h"

#include <new>

void AddTunerPipButton(IxView* view, int id, const RECT& box, const WCHAR* path, BOOL repeating)
{
    // The 2 splits the picture into the released and pressed frames.
    IxImage* image = PipPicture(path, 2);
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button) {
        if (image)
            image->Release();
        return;
    }
    // A click repaints the whole frame; the whole button takes the touch.
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id,
               IXF_INVALIDATEALL | IXF_HITCLIENT | (repeating ? static_cast<DWORD>(IXF_DIRECTNOTIFY) : 0u));
    button->Create(&params);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    IxElement* wrapper = repeating ? new (std::nothrow) IxPressWrapper(button, PIPR_HOLDMS, PIPR_REPEATMS) : nullptr;
    // Exactly one element is added: the wrapper when one was made, otherwise the button itself.
    view->AddChild(wrapper ? wrapper : button);
}

/*
 * Helpers that turn a box into creation parameters, load a picture, and place a picture element in
 * a view; the element takes the reference of the image it is given.
 */
#include "Source/ui/PictureParts.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"

#include <new>

IxElementParams PlaceElement(int id, const RECT& box, DWORD flags)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, flags);
    return params;
}

IxImage* LoadPicture(const WCHAR* path, int frames)
{
    // A single frame is loaded as a plain bitmap; more frames go through CreateFrames, which
    // splits the file into a strip of that many frames.
    return frames > 1 ? static_cast<IxImage*>(IxImageRef::CreateFrames(nullptr, path, frames, IXLM_NOW))
                      : new (std::nothrow) IxBitmapImage(path, IXLM_NOW);
}

IxImageElement* AddPictureElement(IxView* view, int id, const RECT& box, IxImage* image)
{
    auto* element = new (std::nothrow) IxImageElement;
    if (!element) {
        if (image)
            image->Release();
        return nullptr;
    }
    IxElementParams params = PlaceElement(id, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    view->AddChild(element);
    return element;
}

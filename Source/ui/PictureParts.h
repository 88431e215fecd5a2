// The picture elements the screens build from: an element's placement from
// its box, a picture of the unit loaded now (one file, or a strip of frames
// side by side), and an image element showing a picture in a view.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

class IxImage;

// The creation record of an element with the id and flags filling the box.
IxElementParams PlaceElement(int id, const RECT& box, DWORD flags);
// The picture of a path (a strip of frames side by side when frames > 1),
// loaded now; null when memory runs out.
IxImage* LoadPicture(const WCHAR* path, int frames);
// An image element in the box showing the image (whose reference it takes;
// released when the element cannot be made), added to the view.
IxImageElement* AddPictureElement(IxView* view, int id, const RECT& box, IxImage* image);

/*
 * Builds the capture popup's content: one static image element filling the popup, showing the
 * chosen picture on a popup backdrop. The display timeout starts when the popup is attached.
 */
#include "Source/ui/CapturePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Source/ui/PopupParts.h"

const WCHAR CCapturePopup::kDefaultImage[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";

CCapturePopup::CCapturePopup(LPCWSTR imagePath, int displayMs)
    : CPopupCore(displayMs, PopupNotices::None, PopupTimeoutStart::Attach),
      m_path(imagePath && *imagePath ? imagePath : kDefaultImage)
{
}

int CCapturePopup::OnCreate(const IxElementParams*)
{
    // A missing file gives no picture, but the backdrop element is still made, showing only the
    // fill.
    IxImage* picture = PopupPictureExists(m_path.Text()) ? new IxBitmapImage(m_path.Text(), IXLM_NOW) : nullptr;
    auto* image = new IxStaticImage;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, Width(), Height(), 0, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    // The backdrop object is passed as the element's image content.
    params.lContentValue = reinterpret_cast<LPARAM>(new CPopupBackdrop(kPopupFill, picture));
    image->Create(&params);
    AddChild(image);
    return 1;
}

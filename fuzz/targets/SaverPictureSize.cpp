// The photo screen saver's size check reads the first bytes of any file on
// the card: whatever they hold, it answers a positive width and height or
// refuses, and never reads past the bytes given.
#include "Source/screens/settings/ScreenSaverViews.h"
#include "fuzz/FuzzTarget.h"

#include <vector>

WREN_FUZZ_TARGET(SaverPictureSize)
{
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<BYTE> bytes(data, data + size);
    int width = 0;
    int height = 0;
    if (CScreenSaverView::PictureSizeOf(bytes.data(), static_cast<DWORD>(bytes.size()), &width, &height))
        FUZZ_CHECK(width > 0 && height > 0);
    return 0;
}

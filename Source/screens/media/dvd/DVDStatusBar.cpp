/*
 * Adds the DVD top bar's pictures once the base status view is created, and shows the mute icon
 * only while the base reports mute.
 */
#include "Source/screens/media/dvd/DVDStatusBar.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"

namespace {

// Used when the constructor got no title path.
constexpr WCHAR kDvdStatusBarTitle[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_Title_DVD.BMP";
const WCHAR* const kVoice[]
    = {u"\\NAND\\Wren\\Images\\Basic\\voice_nor.bmp", u"\\NAND\\Wren\\Images\\Basic\\voice_touch.bmp"};
constexpr WCHAR kMute[] = u"\\NAND\\Wren\\Images\\Basic\\mute_nor.bmp";

void Hide(IxElement* element)
{
    if (element)
        element->Show(FALSE, FALSE);
}

} // namespace

int CDVDStatusBar::OnCreate(const IxElementParams* params)
{
    // The base is created first, and its result is returned once the pictures are added.
    const int r = CSystemStatusView::OnCreate(params);
    SetBackground(MediaPicture(MultiMediaPath(u"top_bar_bg.bmp").Text(), 1));
    AddMediaPicture(this, DVDC_TITLE, MediaBox(0, 6, 183, 63),
                    MediaPicture(m_pTitle ? m_pTitle : kDvdStatusBarTitle, 1));
    // The voice icon: normal and touched, one picture each.
    AddIconElement(this, DVDC_VOICE, MediaBox(190, 10, 58, 54), kVoice, 2, IXF_HIDDEN);
    // The mute icon starts hidden; MuteIsChanged shows it for any non-zero mute.
    Hide(AddMediaPicture(this, DVDC_MUTE, MediaBox(260, 10, 58, 54), MediaPicture(kMute, 1, TRUE)));
    return r;
}

void CDVDStatusBar::MuteIsChanged(int mute)
{
    SetChildVisibleInside(this, DVDC_MUTE, mute != 0, TRUE);
}

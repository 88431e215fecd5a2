/*
 * Adds the file-information parts of a media page and drives its animated wait picture.
 * AddFileInfo places the storage and mode icons, the equalizer preset panel, the position and
 * length texts and the progress bar. AddWaitPicture loads the wait frames into one hidden icon
 * element; ShowWaitPicture, StepWaitPicture and HideWaitPicture then show it, advance it on the
 * page's timer and hide it, each finding it by MFS_WAIT.
 */
#include "Source/screens/media/FileInfoParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/DiscProgressBar.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/MediaViewCodes.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

// The progress bar's place: its left edge is the page's own.
constexpr int kBarTop = 359;
constexpr int kBarWidth = 465;
constexpr int kBarHeight = 27;

const WCHAR* const kStorageIcons[] = {
    u"\\NAND\\Wren\\Images\\Multi media\\video_device_sd.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_device_usb.bmp",
};
const WCHAR* const kModeIcons[] = {
    u"\\NAND\\Wren\\Images\\Multi media\\video_Info_repeat.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_Info_folder_rpt.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_Info_folder_rdm.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_Info_all_rdm.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_Info_scan.bmp",
};

} // namespace

void AddFileInfo(IxView* page, MMediaModel* model, int barLeft)
{
    AddIconElement(page, MFS_STORAGEICON, MediaBox(517, 292, 64, 30), kStorageIcons, 2, IXF_HIDDEN);
    AddIconElement(page, MFS_MODEICON, MediaBox(584, 292, 64, 30), kModeIcons, 5, IXF_HIDDEN);
    // Both panels use nothrow allocation, so a failure passes null to PlaceMediaElement.
    PlaceMediaElement(page, new (std::nothrow) CEqPresetPanel(0), 0, MediaBox(517, 330, 131, 47));
    AddMediaText(page, MVC_POSITION, MediaBox(26, 382, 100, 19), FONT_SMALL);
    AddMediaText(page, MVC_LENGTH, MediaBox(394, 382, 100, 19), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    PlaceMediaElement(page, new (std::nothrow) CDiscProgressBar(model), 0,
                      MediaBox(barLeft, kBarTop, kBarWidth, kBarHeight));
}

void AddWaitPicture(IxView* page, int x, int y)
{
    // The IxStrings stay alive until AddIconElement, because paths points into their text.
    IxString waits[kWaitFrames];
    const WCHAR* paths[kWaitFrames];
    for (int i = 0; i < kWaitFrames; ++i) {
        const std::string n = std::to_string(i + 1);
        std::u16string path(u"\\NAND\\Wren\\Images\\Basic\\wait");
        // Numbers below 10 get a leading zero: frame index 0 gives wait01.bmp, and index 11 gives
        // wait12.bmp.
        if (i + 1 < 10)
            path += u'0';
        path.append(n.begin(), n.end());
        path += u".bmp";
        waits[i] = IxString(path.c_str());
        paths[i] = waits[i].Text();
    }
    AddIconElement(page, MFS_WAIT, MediaBox(x, y, 74, 74), paths, kWaitFrames, IXF_HIDDEN);
}

void ShowWaitPicture(IxElement* page, UINT_PTR timer)
{
    if (IxElement* wait = page->FindElement(IXFIND_ID, MFS_WAIT, nullptr, page, page)) {
        wait->SetProperty(IXP_FRAME, 0);
        wait->Show(TRUE, TRUE);
    }
    // The timer starts after the picture is reset to frame 0 and shown.
    SetElementTimer(page, timer, kWaitStepMs);
}

void HideWaitPicture(IxElement* page, UINT_PTR timer)
{
    // The timer is killed first, so no further step runs after the picture hides.
    KillElementTimer(page, timer);
    if (IxElement* wait = page->FindElement(IXFIND_ID, MFS_WAIT, nullptr, page, page))
        wait->Show(FALSE, TRUE);
}

int StepWaitPicture(IxElement* page, int frame)
{
    // The last frame wraps to 0; the caller keeps the returned frame for the next step.
    const int next = (frame + 1) % kWaitFrames;
    if (IxElement* wait = page->FindElement(IXFIND_ID, MFS_WAIT, nullptr, page, page))
        wait->SetProperty(IXP_FRAME, next);
    return next;
}

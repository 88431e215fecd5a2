/*
 * Builds the driving cover over a PIP page and switches it with the video. OnCreate lays a colour
 * backdrop the size of the panel and the notice picture, then leaves the panel hidden and
 * disabled. VideoReported enables the panel and shows it only while IsDriving holds, or hides and
 * disables it. ShowCover then works only while the panel is enabled.
 */
#include "Source/ui/PIPDrivePanel.h"

#include "Lib_cpp/image/Image.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/PIPParts.h"

#include <new>

const WCHAR CPIPDrivePanel::kNotice[] = u"\\NAND\\Wren\\Images\\PIP\\pip_drive.BMP";

int CPIPDrivePanel::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    SetBackground(new (std::nothrow) IxColorImage(kBackground, Width(), Height()));
    // The notice at (3, 149) of the page either way.
    const int top = m_bUpper ? 149 - PIP_MIDDLETOP : 149;
    auto* notice = new (std::nothrow) IxImageElement;
    if (notice) {
        IxElementParams place{};
        place.Clear();
        place.Set(3, top, 394, 99, 0, 0);
        place.nContentKind = IXCONTENT_IMAGE;
        place.lContentValue = reinterpret_cast<LPARAM>(PipPicture(kNotice, 1));
        notice->Create(&place);
        AddChild(notice);
    }
    SetFlags(IXF_HIDDEN | IXF_DISABLED, 0);
    return r;
}

void CPIPDrivePanel::VideoReported(BOOL on)
{
    if (on) {
        // Enabled first, so that later ShowCover calls for brake changes take effect.
        Enable(TRUE, 0);
        if (IsDriving())
            Show(TRUE, TRUE);
        return;
    }
    Show(FALSE, TRUE);
    Enable(FALSE, 0);
}

void CPIPDrivePanel::ShowCover(BOOL on)
{
    if (IsCoverEnabled())
        Show(on, TRUE);
}

BOOL CPIPDrivePanel::IsDriving() const
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // A missing model center counts as not driving.
    return center && center->Devices().IsDeviceMounted102();
}

/*
 * Adjusts the base catalog for the kernel application. DVD views are recorded as FID_DVD, and a
 * fixed set of views is never recorded. A view group resolves to the history's last view of that
 * group. Every view counts as present, and settings views count as menus but never as media-play
 * views.
 */
#include "Source/shell/KernelViewCatalog.h"

#include "Source/base/CodeRanges.h"
#include "Source/shell/ViewGroups.h"

void CKernelViewCatalog::RecordView(ViewId fid)
{
    if (IsDvdView(fid)) {
        CViewCatalog::RecordView(FID_DVD);
        return;
    }
    if (fid == FID_NONE || fid == FID_IPOD_VIDEO || fid == FID_IPOD_MUSIC || IsSettingsView(fid) || fid == FID_DUALZONE
        || fid == FID_TILTSCREEN || fid == FID_PHOTO)
        return;
    CViewCatalog::RecordView(fid);
}

ViewId CKernelViewCatalog::ResolveView(ViewId view, int* selection, BOOL) const
{
    // The selection is always reset to 0, and the third argument is ignored.
    if (selection)
        *selection = 0;
    if (IsViewGroup(view))
        return History().GroupLastView(view);
    return view;
}

BOOL CKernelViewCatalog::IsViewDevicePresent(ViewId) const
{
    return TRUE;
}

BOOL CKernelViewCatalog::IsMediaPlayView(ViewId view) const
{
    if (IsSettingsView(view))
        return FALSE;
    return IsMediaPlayViewId(view);
}

BOOL CKernelViewCatalog::IsMenuView(ViewId view) const
{
    return CViewCatalog::IsMenuView(view) || IsSettingsView(view);
}

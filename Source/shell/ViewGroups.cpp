/*
 * Holds three constant tables and answers stateless lookups over them. The group table gives each
 * view group a contiguous range of member view ids, a default view and a device-family base.
 * Lookups go by group id (FindViewGroup), by member view (ViewGroupOf) or by device number
 * (CommandGroupOf). The other two tables hold the MODE key's cycle and the source views an action
 * may name.
 */
#include "Source/shell/ViewGroups.h"

#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"

namespace {

// Order matters: ViewGroupOf answers the first group whose range holds the view, and CViewHistory
// indexes its per-group last views by this position.
const CViewGroup kGroups[kViewGroupCount] = {
    {FID_GROUP_RADIO, FID_RADIO_FIRST, FID_RADIO_LAST, FID_FM, 0},
    {FID_GROUP_TV, FID_DMB, FID_DAB, FID_DMB, 0},
    {FID_GROUP_FILES, FID_FILES, FID_PHOTO, FID_FILES, DEVNO_SD0},
    {FID_GROUP_IPOD, FID_IPOD_FIRST, FID_IPOD_LAST, FID_IPOD, DEVNO_IPOD},
    {FID_GROUP_AUX, FID_AUX_FIRST, FID_AUX_LAST, FID_AUX, DEVNO_AUX},
    {FID_GROUP_DVD, FID_DVD_FIRST, FID_DVD_LAST, FID_DVD, DEVNO_DVD},
    {FID_GROUP_BLUETOOTH, FID_BLUETOOTH_FIRST, FID_BLUETOOTH_LAST, FID_BLUETOOTH, DEVNO_BLUETOOTH},
};

// The MODE key's cycle; the files, AUX and iPod entries are groups.
const int kModeCycle[] = {
    FID_GROUP_FILES,    FID_GROUP_AUX,      FID_GROUP_IPOD, FID_RADIO_FIRST, FID_FM,
    FID_FM + 1,         FID_FM_LAST,        FID_AM,         FID_AM + 1,      FID_AM_LAST,
    FID_RADIO_LAST - 2, FID_RADIO_LAST - 1, FID_RADIO_LAST, FID_DMB,         FID_DAB,
};

// The source views an action may name, in the filter's order.
const int kSourceViewActions[] = {
    FID_FILES,          FID_MOVIE,      FID_MUSIC,    FID_PHOTO,  FID_RADIO_FIRST, FID_FM,
    FID_FM + 1,         FID_FM_LAST,    FID_AM,       FID_AM + 1, FID_AM_LAST,     FID_RADIO_LAST - 2,
    FID_RADIO_LAST - 1, FID_RADIO_LAST, FID_DMB,      FID_DAB,    FID_AUX,         FID_IPOD,
    FID_IPOD + 1,       FID_IPOD + 2,   FID_IPOD + 3, FID_DVD,    FID_BLUETOOTH,
};

} // namespace

const CViewGroup* ViewGroupTable()
{
    return kGroups;
}

const CViewGroup* FindViewGroup(ViewId group)
{
    // Only group ids match here; a plain view id falls through to null.
    for (const CViewGroup& g : kGroups) {
        if (g.nGroup == group)
            return &g;
    }
    return nullptr;
}

ViewId ViewGroupOf(ViewId view)
{
    for (const CViewGroup& g : kGroups) {
        if (view >= g.nFirst && view <= g.nLast)
            return g.nGroup;
    }
    // A view outside every group's range, such as a menu view, belongs to no group.
    return FID_NONE;
}

BOOL IsViewInViewGroup(ViewId view, ViewId group)
{
    const CViewGroup* g = FindViewGroup(group);
    return g && view >= g->nFirst && view <= g->nLast;
}

ViewId DefaultViewOfGroup(ViewId group, ViewId defaultMain)
{
    if (group == FID_NONE)
        return defaultMain;
    const CViewGroup* g = FindViewGroup(group);
    // An id that is not a group comes back unchanged, so callers may pass a view as well as a
    // group.
    return g ? g->nDefault : group;
}

int CommandBaseOf(ViewId groupOrView)
{
    const CViewGroup* g = FindViewGroup(groupOrView);
    // A member view falls back to its group's entry; a view of the files range answers the files
    // group's base, DEVNO_SD0.
    if (!g)
        g = FindViewGroup(ViewGroupOf(groupOrView));
    return g ? g->nCommandBase : 0;
}

ViewId CommandGroupOf(int device)
{
    // Device numbers outside DEVNO_SD0 up to the Bluetooth family's end are refused before
    // DeviceFamilyOf runs.
    if (device < DEVNO_SD0 || device >= DEVNO_BLUETOOTH + kDeviceFamilySize)
        return FID_NONE;
    const int base = DeviceFamilyOf(device);
    for (const CViewGroup& g : kGroups) {
        if (g.nCommandBase == base)
            return g.nGroup;
    }
    return FID_NONE;
}

ViewId MainViewOf(ViewId view)
{
    // The movie, music and photo ids are taken as one contiguous range.
    return view >= FID_MOVIE && view <= FID_PHOTO ? FID_FILES : view;
}

ViewId NextSourceViewOf(ViewId view)
{
    // A view of the files, AUX or iPod groups continues from its group.
    const ViewId group = ViewGroupOf(view);
    // Mapping a member view to its group lets it be found in the cycle, whose entries for these
    // three are groups.
    if (group == FID_GROUP_FILES || group == FID_GROUP_AUX || group == FID_GROUP_IPOD)
        view = group;
    constexpr int count = static_cast<int>(sizeof(kModeCycle) / sizeof(kModeCycle[0]));
    for (int i = 0; i < count; ++i) {
        if (kModeCycle[i] == view)
            return AsViewId(kModeCycle[(i + 1) % count]);
    }
    return FID_NONE;
}

BOOL IsMenuViewId(ViewId view)
{
    return view == FID_FILES || IsMenuGroupView(view);
}

BOOL IsMediaPlayViewId(ViewId view)
{
    return IsSourceView(view) && view != FID_FILES && view != FID_PHOTO;
}

std::span<const int> SourceViewActions()
{
    return kSourceViewActions;
}

BOOL IsSourceViewAction(int code)
{
    // A linear scan; a code not in the list answers FALSE.
    for (int view : kSourceViewActions) {
        if (view == code)
            return TRUE;
    }
    return FALSE;
}

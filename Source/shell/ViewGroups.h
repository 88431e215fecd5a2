// The fixed classification of the unit's view ids: the view groups (one per
// source family) with their members, default views and device families,
// the navigation, menu, media-play and source views, the main view of a
// sub-screen and the MODE key's cycle through the sources. ViewCenter's
// view slots answer with these unless a subclass widens them.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <span>

// A view group: its id, its member views, its default view and the base of
// the device family it needs (0: none).
struct CViewGroup {
    ViewId nGroup;
    ViewId nFirst;
    ViewId nLast;
    ViewId nDefault;
    int nCommandBase;
};

// The seven groups in table order (radio, TV, files, iPod, AUX, DVD,
// Bluetooth); kViewGroupCount entries.
inline constexpr int kViewGroupCount = 7;
const CViewGroup* ViewGroupTable();
// The group's entry, null for any other id.
const CViewGroup* FindViewGroup(ViewId group);

// The group the view belongs to, FID_NONE for none.
ViewId ViewGroupOf(ViewId view);
BOOL IsViewInViewGroup(ViewId view, ViewId group);
// The group's default view; group 0 answers defaultMain; other ids are
// answered unchanged.
ViewId DefaultViewOfGroup(ViewId group, ViewId defaultMain);
// The device family of a group or of a member view (10 storage, 20 AUX, 30
// iPod, 40 DVD, 50 Bluetooth), 0 for none.
int CommandBaseOf(ViewId groupOrView);
// The view group of a device number (10..59), FID_NONE for none.
ViewId CommandGroupOf(int device);
// The main view of a sub-screen: 5102..5104 → 5101; others unchanged.
ViewId MainViewOf(ViewId view);
// The MODE key's next source after the view, FID_NONE when the view is not
// in the cycle.
ViewId NextSourceViewOf(ViewId view);

// 5101 and the menu views 3100..3111.
BOOL IsMenuViewId(ViewId view);
// Above 5100, except 5101 and 5104.
BOOL IsMediaPlayViewId(ViewId view);
// The source views an action may name to run them: the files' views, the
// radio's, TV, AUX, the iPod's first four, the DVD and Bluetooth. The
// dispatcher's filter and its source-view step both use this list.
std::span<const int> SourceViewActions();
BOOL IsSourceViewAction(int code);

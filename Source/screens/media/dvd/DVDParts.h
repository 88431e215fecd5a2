// What the pages of the DVD screen share: the page of a disc kind, the way
// out of the DVD source, and the message box (the popup picture with a
// centred text) of the manager and upgrade pages.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

class IxElement;

// The page offset (from the manager page) the manager asks for a disc kind
// the deck reported: kinds 2 to 9 give kind - 1, kind 10 (an upgrade disc
// as a data disc tells it) gives the upgrade page's offset; below 2 the kind
// is not known yet (-1).
int DvdPageOffset(int discKind);
// Leaves the DVD source: the view-left event of the DVD screen, then back.
void LeaveDvdSource();
// The popup picture in the box and over it a text of
// the id in the font slot, centred in the box; the text element.
IxElement* AddDvdMessageBox(IxView* view, int textId, const RECT& box, int fontSlot);
// Paints the page's background colour over the whole view.
void SetDvdPageBackground(IxView* view);

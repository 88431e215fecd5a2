// What the pages of the DVD screen share: the page of a disc kind, the way
// out of the DVD source, the message box (the popup picture with a
// centred text) of the manager and upgrade pages.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CDVDModel;
class IxElement;

// The page offset (from the manager page) the manager asks for a disc kind
// the deck reported: kinds 2 to 9 give kind - 1, kind 10 (an upgrade disc
// as a data disc tells it) gives the upgrade page's offset; below 2 the kind
// is not known yet (-1). A data disc of mixed files (kind 8) is no upgrade:
// it goes to the music page, which opens on the disc's file list, and the
// file chosen there tells the disc's kind.
int DvdPageOffset(int discKind);
// Leaves the DVD source: the view-left event of the DVD screen, then back.
void LeaveDvdSource();
// Data discs: the folder the deck is in becomes the model's scan target
// (FALSE without a model or a folder).
BOOL ScanDeckFolder(CDVDModel* dvd);
// The popup picture in the box and over it a text of
// the id in the font slot, centred in the box; the text element.
IxElement* AddDvdMessageBox(IxView* view, int textId, const RECT& box, int fontSlot);
// Paints the page's background colour over the whole view.
void SetDvdPageBackground(IxView* view);
// The page's top bar (the status bar, or a disc's information bar in its
// place) across the top of the page.
void AddDvdTopBar(IxView* page, IxView* bar);
// A remote key as the disc pages take it: a short press or the end of a
// long one.
BOOL IsDvdRemotePress(int kind);
// A key acting as a page's button: the button's click queued.
void ClickDvdButton(int id);
// The track buttons of a disc's page: previous and next tap the page, the
// two search buttons ask the deck for the search that way first, then tap
// it. FALSE for another button.
BOOL OnDvdTrackButton(CDVDModel* dvd, int code);
// The track keys the VCD and CD pages share, on a press: seek up and down
// and the remote's skip keys click next and previous, the remote's search
// keys and the right and left keys the two search buttons. 0 when the
// code was one of them, -1 otherwise.
int DvdTrackKey(int code, int kind);
// The number pad's digits 0 to 9 and its enter key, clicked: a panel
// with the pad hears them.
void HearDvdDigits(IxListenScope& heard);

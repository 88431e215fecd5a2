// How a library of screens makes its pages and layers known: one table per
// library, a row per screen. The shell's catalog gathers the tables and the
// frame makes each page through its row, so adding a screen touches only its
// own folder (its files and its library's table). A layer that its screen
// makes and pushes itself (a popup, a wait animation, an entry page) has a
// row without a factory, for the rules the rest of the unit keeps with it.
#pragma once

#include "Lib_cpp/controls/Element.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <new>
#include <span>

// What the view history does with a screen shown: keeps it, or passes it
// over (the menus, which back never returns to).
enum class ScreenHistory { Kept, PassedOver };

// What the rear camera's screen does with the screen when it comes up over
// it: leaves it, or closes it; a call screen closed is reopened when the
// camera goes, as long as the call is still up.
enum class CameraRule {
    Stays,
    Closes,
    ClosesSmallCall,     // the small call popup
    ClosesLargeCall,     // the large call popup
    ClosesPhonebookCall, // the phone book's download, a call behind it
};

struct CScreenEntry {
    ViewId nView; // the view id, also the page's element id
    // The page over the parameters (the full screen, the view id), ready to
    // be added to the frame; null when memory runs out. Null for a layer
    // its screen makes.
    IxElement* (*pfnNew)(IxElementParams& params);
    ViewId nGroup; // its view group (FID_GROUP_*), FID_NONE for none
    ScreenHistory history;
    CameraRule camera = CameraRule::Stays;
};

using CScreenTable = std::span<const CScreenEntry>;

// The row of a layer its screen makes and pushes, which the rear camera's
// screen closes.
constexpr CScreenEntry LayerClosedByCamera(int id, CameraRule rule = CameraRule::Closes)
{
    return {static_cast<ViewId>(id), nullptr, FID_NONE, ScreenHistory::Kept, rule};
}

// The common factory: a T created over the parameters.
template <class T> IxElement* NewCreatedScreen(IxElementParams& params)
{
    T* page = new (std::nothrow) T;
    if (page)
        page->Create(&params);
    return page;
}

// How a library of screens makes its pages known: one table per library,
// a row per screen. The shell's catalog gathers the tables and the frame
// makes each page through its row, so adding a screen touches only its
// own folder (its files and its library's table).
#pragma once

#include "Lib_cpp/controls/Element.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <new>
#include <span>

// What the view history does with a screen shown: keeps it, or passes it
// over (the menus, which back never returns to).
enum class ScreenHistory { Kept, PassedOver };

struct CScreenEntry {
    ViewId nView; // the view id, also the page's element id
    // The page over the parameters (the full screen, the view id), ready to
    // be added to the frame; null when memory runs out.
    IxElement* (*pfnNew)(IxElementParams& params);
    ViewId nGroup; // its view group (FID_GROUP_*), FID_NONE for none
    ScreenHistory history;
};

using CScreenTable = std::span<const CScreenEntry>;

// The common factory: a T created over the parameters.
template <class T> IxElement* NewCreatedScreen(IxElementParams& params)
{
    T* page = new (std::nothrow) T;
    if (page)
        page->Create(&params);
    return page;
}

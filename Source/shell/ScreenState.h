// CScreenState: what the view center's screen switching stands on: the
// top-level mode, the navigation map's view and layout (the activity), the
// permanent view, the view a key asked for before the unit ran, the
// on-screen-display layer over the map with the page it was last given,
// and the update bracket that gathers the saves of one change.
//
// The view center switches the screens; this object holds their state and
// the steps that touch nothing else. User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class COverlaySheet;

// Top-level modes, in the order the unit passes through them: the screen
// state compares them as ranges (stopped or before, started, running). The
// values are the ones the logs print.
enum class ViewMode : int {
    Null = 0,     // created, nothing has run
    Stopped = 1,  // stopped by ACC off
    NullNavi = 2, // navigation-first: the map comes before any screen
    PowerOff = 4, // screen and sources off
    Run = 6,      // running
};

// The mode's number, for the logs.
constexpr int ModeNumber(ViewMode mode)
{
    return static_cast<int>(mode);
}

// The at values of a screen change.
enum : int {
    VCAT_START = 1,
    VCAT_ATTACH = 2,
    VCAT_NAVIENDED = 3,
    VCAT_BACK = 4,
    VCAT_AV = 5,
};

// Option bits.
enum : DWORD {
    VCOPT_PERMANENTRUN = 0x1,     // view actions run through the permanent-view-aware path
    VCOPT_ACTIVITYONCLEAR = 0x10, // clearing the permanent view re-applies the layout
    VCOPT_MODESKIPSMENU = 0x1000, // the MODE cycle skips menu views
};

// How the OSD was last set (nOsdHow).
enum : int {
    VCOSD_MAIN = 0,
    VCOSD_NAVIASKED = 2,
    VCOSD_NAVIASKEDPAGE = 3,
    VCOSD_BESIDEPERMANENT = 5,
    VCOSD_NAVISHOWN = 6,
};

struct CScreenState {
    // The map shows (its view id is positive while shown, negative while
    // asked for).
    bool IsNaviShown() const { return fidNavi > 0; }
    // The screens run, or the map runs first with navigation first.
    bool InRunModes(BOOL naviAtFirst) const
    {
        return nMode >= ViewMode::Run || (nMode == ViewMode::NullNavi && naviAtFirst);
    }
    // The screens run (mode 6).
    bool IsRunning() const { return nMode >= ViewMode::Run; }
    // The unit has started: its screens run or it is powered off.
    bool HasStarted() const { return nMode >= ViewMode::PowerOff; }
    // Nothing has run yet, or ACC off stopped the unit.
    bool IsIdle() const { return nMode <= ViewMode::Stopped; }
    // The map's views are gone: no map, no OSD page, no permanent map.
    void ClearNaviViews(bool permanentIsNavi);

    // The update bracket: saves of the history asked for inside it are
    // made once, when the outermost level ends.
    void BeginUpdate()
    {
        if (nUpdateDepth++ == 0)
            bSavePending = FALSE;
    }
    // Ends one level; true when the outermost ended (the pending save, if
    // any, is due).
    bool EndUpdate()
    {
        if (nUpdateDepth <= 0 || --nUpdateDepth > 0)
            return false;
        return true;
    }
    // A save inside the bracket waits for its end: whether it was deferred.
    bool DeferSave()
    {
        if (nUpdateDepth <= 0)
            return false;
        bSavePending = TRUE;
        return true;
    }
    // The deferred save is due once; whether there was one.
    bool TakePendingSave()
    {
        const bool pending = bSavePending;
        bSavePending = FALSE;
        return pending;
    }

    ViewMode nMode = ViewMode::Null;
    int nActivity = -1; // the navigation layout (-1 unknown, 0 the map full screen)
    int fidNavi = 0;
    ViewId fidPermanent = FID_NONE;
    ViewId fidWaitKey = FID_NONE; // the view a key asked for before the unit ran
    int nFirstScreen = 0;
    DWORD dwOptions = 0;
    COverlaySheet* pOsd = nullptr;
    int atOsd = 0;
    ViewId fidOsd = FID_NONE;
    int nOsdHow = VCOSD_MAIN;
    BOOL bShowPending = FALSE;
    BOOL bLayerOverMap = FALSE; // the main window stands over the map for a layer
    int nSuppress = 0;
    int nUpdateDepth = 0;
    BOOL bSavePending = FALSE;
    // A switch between the map and the main screen under way: back to the
    // main screen (AV) or to the map asked for.
    BOOL bAvRequested = FALSE;
    BOOL bNaviRequested = FALSE;
    BOOL bBackToMenu = FALSE; // the back command came over a camera view: the 3D menu comes first
    DWORD dwModeKeyTick = 0;  // the last switch by the mode key (or the map shown)
};

/*
 * Ties the application into the kernel frame, with creation and destruction as the only entry
 * points that do work. Created runs the set-up in a fixed order: hook, font, kernel tuning, bitmap
 * preloading, font table, gate link, then the start pages in g_StartPages order. The pages are
 * built through NewPage, which looks each view id up in the screen catalog. The destructor undoes
 * the font registration and releases the font table that Created filled.
 */
#include "Source/shell/PlayerFrame.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Lib_cpp/image/Bitmap.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/GateLink.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/ScreenCatalog.h"
#include "Source/shell/StartupLists.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/File.h"
#include "platform/os/Thread.h"

#include <new>

namespace {

// Set only inside Created's page loop, so GetStartTick returns 0 until that loop reaches index
// kStartTickAfterPage.
DWORD g_dwStartTick = 0;

constexpr const WCHAR* kUnitFontFile = u"\\NAND\\Wren\\Corvan_AVN.ttf";
constexpr const WCHAR* kUnitFontLeftover = u"\\NAND\\Wren\\Corvan_AVN.tt2";

constexpr DWORD kExtKeyBusyLimitMs = 700;
constexpr int kGestureStep = 15;
constexpr int kRepeatMs = 200;

int CountUnitFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count)
{
    // Counts each family the enumeration reports; returning 1 lets the enumeration go on to the
    // next one.
    ++*reinterpret_cast<int*>(count);
    return 1;
}

} // namespace

void LoadSystemFont(BOOL on)
{
    int count = 0;
    // Whether a family with the unit's face already exists decides the step: the font is added
    // only when none is found and removed only when one is, so a repeated call with the same
    // argument does nothing.
    EnumFontFamiliesW(nullptr, g_UnitFontFace.m_pszData, CountUnitFamily, reinterpret_cast<LPARAM>(&count));
    if (on && count == 0)
        AddFontResourceW(kUnitFontFile);
    else if (!on && count > 0)
        RemoveFontResourceW(kUnitFontFile);
    if (GetFileAttributesW(kUnitFontLeftover) != INVALID_FILE_ATTRIBUTES)
        DeleteFileW(kUnitFontLeftover);
}

CPlayerFrame::CPlayerFrame(HINSTANCE instance, IxFrameWnd* window)
    : IxKernelFrame(instance, window, g_uIxNotifyAction, g_uIxRecall, g_uIxFromExternal)
{
}

CPlayerFrame::~CPlayerFrame()
{
    LoadSystemFont(FALSE);
    GetFontTable().ReleaseAll();
}

DWORD CPlayerFrame::GetStartTick()
{
    return g_dwStartTick;
}

IxElement* CPlayerFrame::Created()
{
    NKDbgPrintfW(u"[IxKernelFrame] Created() CurrentThreadID=[0x%lx] \r\n",
                 static_cast<unsigned long>(GetCurrentThreadId()));
    // The hook is made without throwing; if the allocation fails, no hook is set and creation goes
    // on without one.
    if (auto* core = new (std::nothrow) CKernelObj)
        SetHook(core);
    LoadSystemFont(TRUE);
    IxFsHeapAcquire();

    SetBusyLimit(kExtKeyBusyLimitMs);
    GestureConstants().nStartThreshold = kGestureStep;
    if (IxKernel* kernel = GetKernel())
        kernel->SetRepeatPeriod(kRepeatMs);

    IxStringArray preload{kPreloadCount};
    if (BuildPreloadList(&preload))
        GetPreloader().SetBitmapQueue(preload, 0);
    IxBitmapCache::SetKeepLimit(kKeptPictureBytes);

    FillUnitFonts(GetFontTable(), g_nFontIndex);

    CGateLink::Get().SetWindow(GetWindowHandle());
    for (int i = 0; i < kStartPageCount; ++i) {
        // The tick is read before page kStartTickAfterPage is created, so it marks the moment
        // after the pages before it were added.
        if (i == kStartTickAfterPage)
            g_dwStartTick = GetTickCount();
        // A page whose screen is unknown, or whose creation fails, is skipped and the next index
        // is still processed.
        if (IxElement* page = NewPage(g_StartPages[i]))
            AddPage(page);
    }
    return nullptr;
}

IxElement* CPlayerFrame::NewPage(ViewId viewId)
{
    const CScreenEntry* screen = FindScreen(viewId);
    if (!screen || !screen->pfnNew)
        return nullptr;
    IxElementParams params;
    params.Clear();
    // Every page is created at the origin with the same 800 by 480 size and carries its view id in
    // the parameters.
    params.Set(0, 0, 800, 480, viewId, 0);
    return screen->pfnNew(params);
}

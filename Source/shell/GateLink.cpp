/*
 * Answers the menu's questions from shell state read at each call, so nothing is cached between
 * calls. The one thing kept is the window handle given to SetWindow, and until it is set the
 * load-complete notice is dropped.
 */
#include "Source/shell/GateLink.h"

#include "Lib_cpp/core/Ref.h"
#include "Source/base/CodeRanges.h"
#include "Source/models/SettingModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/ViewCenter.h"
#include "Source/shell/ViewGroups.h"
#include "platform/ui/Window.h"

CGateLink& CGateLink::Get()
{
    static CGateLink* link = new CGateLink; // outlives the menu's loader thread
    return *link;
}

int CGateLink::GetLastSourceView(int n)
{
    ViewCenter* center = ViewCenter::GetInstance();
    if (!center || n < 1)
        return 0;
    // Counts only source views, walking the history from entry 0 up. With n of 2 the second source
    // view met is returned, and 0 when the history holds fewer.
    for (int i = 0, found = 0; i < center->Views().History().Count(); ++i) {
        const ViewId view = center->Views().History().Entry(i);
        if (IsSourceView(view) && ++found == n)
            return view;
    }
    return 0;
}

BOOL CGateLink::IsAvOff()
{
    ViewCenter* center = ViewCenter::GetInstance();
    return center && center->Views().IsAvOff();
}

BOOL CGateLink::IsVolumePopupBlocked()
{
    // Nothing in the shell keeps the menu's volume popup off yet.
    return FALSE;
}

std::u16string CGateLink::GetGateBackgroundPath()
{
    const IxRef<CSettingModel> setting = IxAdopt(GetSettingModel());
    if (!setting)
        return std::u16string();
    const IxString path = setting->GetGateBackgroundPath();
    // A null text from the model gives an empty path, as a missing setting model does above.
    return std::u16string(path.Text() ? path.Text() : u"");
}

void CGateLink::GateImagesLoaded()
{
    if (m_hWindow)
        PostMessageW(m_hWindow, g_uIxNotifyAction, IxActionWord(FID_EXT_LOADCOMPLETE, AEV_DEFAULT),
                     FID_EXT_VC_LOADVOICE);
}

// CKernelModeKey: the mode popup, asked for by the shell (10100) or the
// navigation program (10152), and the mode key (10421) that opens it, moves
// its highlight and takes it.
#include "Source/shell/KernelModeKey.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/LumoBridge.h"
#include "Source/shell/ModePopup.h"
#include "Source/shell/ViewGroups.h"

#include <new>

int CKernelModeKey::ModePopupIsAsked(int code)
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    if (!frame)
        return 1;
    // The navigation program's call waits while the program holds the unit.
    if (code == FID_EXT_NAVIMODEPOPUP && LumoBridge::IsNaviHeld())
        return 0;
    if (IsMenuGroupView(m_shell.GetActiveView()))
        frame->PostAction(IXA_BACK, AEV_DEFAULT, 0);
    if (frame->IsLayerShown(FID_MODEPOPUP)) {
        if (code == FID_EXT_NAVIMODEPOPUP)
            PushGlobalAction(FID_EXT_MODECLOSE, AEV_DEFAULT, 0);
        return 1;
    }
    PushModePopup();
    return 1;
}

void CKernelModeKey::PushModePopup()
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    auto* popup = frame ? new (std::nothrow) CModePopup : nullptr;
    if (!popup)
        return;
    popup->SetRectNow(RECT{0, 0, 800, 480});
    frame->GetKernel()->PushTopLayer(popup, nullptr, 1);
    m_shell.Placement().RaiseLayerOverMap();
}

int CKernelModeKey::ModeKey(int kind)
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    // While the navigation program starts, its window takes the screen.
    if (!frame || m_shell.m_navi.nMode == NAVI_LAUNCHING)
        return 1;
    if (IsMenuGroupView(m_shell.GetActiveView()))
        frame->PostAction(IXA_BACK, AEV_DEFAULT, 0);
    if (LumoBridge::IsNaviHeld())
        return 1;
    // During a Bluetooth call the key goes to ViewCenter (the Bluetooth
    // model comes with its subsystem).
    if (!frame->IsLayerShown(FID_MODEPOPUP)) {
        if (kind == AEV_SHORTPRESS)
            PushModePopup();
        else
            PushGlobalAction(FID_EXT_MODETAKE, AEV_DEFAULT, 0);
    } else {
        PushGlobalAction(kind == AEV_SHORTPRESS ? FID_EXT_MODENEXT : FID_EXT_MODETAKE, AEV_DEFAULT, 0);
    }
    return 1;
}

/*
 * Moves and shows the kernel frame's window over the navigation map, working on the view center's
 * screen state. The window is fitted to the OSD's rectangle while the OSD shows, tucked away with
 * its layers popped when nothing shows beside the map, or restored at the frame's own rectangle.
 * RaiseLayerOverMap and LayerOverMapIsGone work as a pair. The first sets bLayerOverMap once and
 * raises nSuppress by one. The second undoes both, but only once no layer of kLayersOverMap is
 * shown. The output gates are requests handed to the model center's request set, and only when it
 * exists.
 */
#include "Source/shell/MainWindowPlacement.h"

#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/ViewCenter.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/ui/Window.h"

namespace {

// The main window raised over the screen would cover the layers that draw
// through windows of their own (the rear-view camera's screen above all):
// they go back on top of it, in their layer order.
void KeepLayerWindowsOnTop(IxKernelFrame* frame)
{
    // Each layer's visible child window is raised topmost in index order, so a later layer ends
    // above an earlier one. Layers without a view or a window are skipped.
    const IxArray<IxLayerEntry>& layers = frame->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        HWND window = layers[i].pView ? layers[i].pView->GetChildWindow() : nullptr;
        if (window && IsWindowVisible(window))
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

} // namespace

void CMainWindowPlacement::FitMainWindowToOsd()
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    HWND hwnd = frame ? frame->GetWindowHandle() : nullptr;
    if (!hwnd || !m_center.m_screen.pOsd)
        return;
    // An empty home rectangle, whose right edge is not past its left, falls back to the OSD's
    // current rectangle.
    RECT home = m_center.m_screen.pOsd->GetHomeRect();
    if (home.right <= home.left)
        m_center.m_screen.pOsd->GetRect(&home);
    // The window takes the OSD's screen rectangle, and the OSD is then set at the window's origin
    // with the same size. A home of {100, 50, 900, 530} gives an 800 by 480 window at (100, 50)
    // and an OSD rectangle of {0, 0, 800, 480}.
    SetWindowPos(hwnd, HWND_TOPMOST, home.left, home.top, home.right - home.left, home.bottom - home.top,
                 SWP_SHOWWINDOW);
    m_center.m_screen.pOsd->SetRectNow(RECT{0, 0, home.right - home.left, home.bottom - home.top});
}

void CMainWindowPlacement::PlaceMainWindowOverMap()
{
    // A missing OSD counts as hidden, so the window is tucked away.
    if (m_center.m_screen.pOsd && !m_center.m_screen.pOsd->HasFlag(IXF_HIDDEN)) {
        FitMainWindowToOsd();
        return;
    }
    // Nothing to show beside the map: the main window steps out of its way.
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        TuckMainWindowAway(frame);
}

void CMainWindowPlacement::TuckMainWindowAway(IxKernelFrame* frame)
{
    // The frame is told a repaint is coming and every layer is popped before the window is hidden.
    // The window keeps its size and place.
    frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
    frame->PopAllLayers();
    if (HWND hwnd = frame->GetWindowHandle())
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
}

void CMainWindowPlacement::HideMainWindow()
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    if (!frame)
        return;
    // The colour-key page is shown before the window goes.
    m_center.Osd().ShowColorKeyPage(TRUE);
    TuckMainWindowAway(frame);
    if (HWND hwnd = frame->GetWindowHandle())
        ShowWindow(hwnd, SW_HIDE);
}

void CMainWindowPlacement::RestoreMainWindow()
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    if (!frame)
        return;
    if (HWND hwnd = frame->GetWindowHandle()) {
        const RECT& rc = frame->GetRect();
        // The window comes back topmost at the frame's own rectangle, and the layer windows are
        // raised over it again.
        SetWindowPos(hwnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
        KeepLayerWindowsOnTop(frame);
    }
    frame->FlushAndUpdate();
}

void CMainWindowPlacement::RaiseMainWindow()
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    if (HWND hwnd = frame ? frame->GetWindowHandle() : nullptr) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        KeepLayerWindowsOnTop(frame);
    }
}

void CMainWindowPlacement::RaiseLayerOverMap()
{
    // Without a navigation view id above zero nothing changes, not even the flag.
    if (m_center.m_screen.fidNavi <= 0)
        return;
    // The flag keeps nSuppress counted once, however often a layer is raised. LayerOverMapIsGone
    // takes the count back.
    if (!m_center.m_screen.bLayerOverMap) {
        m_center.m_screen.bLayerOverMap = TRUE;
        ++m_center.m_screen.nSuppress;
    }
    if (m_center.GetActiveView() != FID_COLORKEY)
        m_center.Osd().ShowColorKeyPage(TRUE);
    // A layer pushed while the window was hidden was neither laid out nor
    // drawn: the whole window is laid out and painted as it comes up.
    if (IxKernel* kernel = IxGetKernel())
        kernel->RequestRepaint();
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        if (HWND hwnd = frame->GetWindowHandle())
            InvalidateRect(hwnd, nullptr, FALSE);
    RestoreMainWindow();
}

void CMainWindowPlacement::LayerOverMapIsGone()
{
    if (!m_center.m_screen.bLayerOverMap)
        return;
    IxKernelFrame* frame = m_center.GetKernelFrame();
    // While any layer of kLayersOverMap is still shown, or when there is no frame, the state stays
    // as it is.
    for (const int layer : kLayersOverMap)
        if (frame && frame->IsLayerShown(layer))
            return;
    m_center.m_screen.bLayerOverMap = FALSE;
    --m_center.m_screen.nSuppress;
    // The window goes back over the map only with a navigation view id above zero.
    if (m_center.m_screen.fidNavi > 0)
        PlaceMainWindowOverMap();
}

void CMainWindowPlacement::RaiseOutputGate()
{
    if (m_center.m_pCenter)
        m_center.m_pCenter->Requests().WantRequestB();
}

void CMainWindowPlacement::LowerOutputGate()
{
    if (m_center.m_pCenter)
        m_center.m_pCenter->Requests().UnwantRequestB();
}

void CMainWindowPlacement::LowerSecondGate()
{
    // The request is cleared only while the power state's second-gate flag is set.
    if (m_center.m_power.bSecondGate && m_center.m_pCenter)
        m_center.m_pCenter->Requests().SetRequestA(FALSE);
}

// CMainWindowPlacement: where the main window stands over the navigation
// map (fitted to the OSD layer, tucked away, hidden, full screen), the
// layers that bring it over the map, and the model center's output gates
// that open and close with the screen.
//
// It works on the view center's screen state and frame; the view center
// owns it. User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"

class IxKernelFrame;
class ViewCenter;

// The layers that bring the main window over the map while they stand.
inline constexpr int kLayersOverMap[] = {FID_TILTSCREEN, FID_MODEPOPUP};

class CMainWindowPlacement {
public:
    explicit CMainWindowPlacement(ViewCenter& center) : m_center(center) {}
    CMainWindowPlacement(const CMainWindowPlacement&) = delete;
    CMainWindowPlacement& operator=(const CMainWindowPlacement&) = delete;

    // ---- The model center's output gates ----
    void RaiseOutputGate();
    void LowerOutputGate();
    // Only while the second-gate flag is set.
    void LowerSecondGate();

    // ---- The main window's placement over the navigation map ----
    void FitMainWindowToOsd();
    // After the map was shown: fitted to the OSD layer while it shows, else
    // hidden without a change of size (the map is all there is to see).
    void PlaceMainWindowOverMap();
    // The layers popped and the main window hidden without a size change.
    void TuckMainWindowAway(IxKernelFrame* frame);
    void HideMainWindow();
    void RestoreMainWindow();
    void RaiseMainWindow();
    // A layer the driver must see over the map (the tilt screen, the mode
    // popup) was pushed: the main window comes over the map at full size,
    // the colour-key page behind the layer, and the OSD's broadcasts leave
    // it there. Once no such layer is left it goes back to its place over
    // the map (fitted to the OSD layer or out of the way).
    void RaiseLayerOverMap();
    // After each message: once the last such layer has gone, the main
    // window goes back to its place over the map.
    void LayerOverMapIsGone();

private:
    ViewCenter& m_center;
};

// COsdSteps: the colour-key page and cover, and the OSD layer over the
// navigation map.
#include "Source/shell/OsdSteps.h"

#include "Source/base/CodeRanges.h"
#include "Source/shell/ViewCenter.h"
#include "Source/ui/OverlaySheet.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// The colour-key page and cover

void COsdSteps::ShowColorKeyPage(BOOL on)
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    // Without a kernel frame nothing happens, not even the repaint.
    if (!frame)
        return;
    if (on) {
        // On switches to the colour-key page unless it is already active; off clears the active
        // page. Both cases repaint now.
        if (m_center.GetActiveView() != FID_COLORKEY)
            frame->SetActivePageById(FID_COLORKEY, 0, 0);
    } else {
        frame->SetActivePage(nullptr, 0, 0);
    }
    m_center.RepaintNow();
}

void COsdSteps::ShowColorKeyCover()
{
    // The flag makes a repeated call do nothing. It is set even when no frame or cover was made,
    // so only RemoveColorKeyCover clears it.
    if (m_center.m_power.bColorKeyCover)
        return;
    IxKernelFrame* frame = m_center.GetKernelFrame();
    if (IxElement* cover = frame ? m_center.MakeColorKeyCover() : nullptr)
        m_center.PushFullScreenLayer(frame, cover, FID_COLORKEYCOVER);
    // The output gate lowers only when no camera view is shown.
    if (m_center.m_power.fidCamera == 0)
        m_center.Placement().LowerOutputGate();
    m_center.m_power.bColorKeyCover = TRUE;
}

void COsdSteps::RemoveColorKeyCover()
{
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        frame->PopLayer(FID_COLORKEYCOVER);
    m_center.RepaintNow();
    m_center.m_power.bColorKeyCover = FALSE;
    // The gate rises again only when the screen is not off.
    if (!m_center.IsScreenOff())
        m_center.Placement().RaiseOutputGate();
}

BOOL COsdSteps::IsColorKeyCoverUp() const
{
    return m_center.m_power.bColorKeyCover;
}

// ---------------------------------------------------------------------------
// The OSD layer

COverlaySheet* COsdSteps::GetOsdLayer() const
{
    return m_center.m_screen.pOsd;
}

int COsdSteps::CloseOsdLayer()
{
    // A reference to the screen state's pointer, so the delete and reset act on the shared layer.
    // The result is 1 with or without a layer.
    COverlaySheet*& osd = m_center.m_screen.pOsd;
    if (osd) {
        if (IxKernelFrame* frame = m_center.GetKernelFrame())
            frame->DetachView(osd);
        delete osd;
        osd = nullptr;
    }
    return 1;
}

void COsdSteps::MakeLayerWhenMissing()
{
    if (m_center.m_screen.pOsd)
        return;
    // The layer is built for activity 0, the full-screen layout, and the real activity is put back
    // straight after.
    const int old = m_center.m_screen.nActivity;
    m_center.m_screen.nActivity = 0;
    RebuildOsdLayer();
    m_center.m_screen.nActivity = old;
}

void COsdSteps::RebuildOsdLayer()
{
    CScreenState& screen = m_center.m_screen;
    IxKernelFrame* frame = m_center.GetKernelFrame();
    // A layer made again under a main screen stays suppressed as the old one
    // was: its page would show (and a PIP page take its source's picture)
    // over that screen.
    const BOOL suppressed = screen.pOsd && screen.pOsd->IsSuppressed();
    if (screen.pOsd) {
        if (frame)
            frame->DetachView(screen.pOsd);
        delete screen.pOsd;
        screen.pOsd = nullptr;
    }
    // A negative activity builds the layer for 0. When making fails the screen is left without a
    // layer; when attaching fails the new layer is deleted too.
    screen.pOsd = m_center.MakeOsdLayer(std::max(screen.nActivity, 0));
    if (!screen.pOsd)
        return;
    screen.pOsd->SetSuppressed(suppressed);
    if (frame && !frame->AttachView(screen.pOsd)) {
        delete screen.pOsd;
        screen.pOsd = nullptr;
        return;
    }
    // Enabled here only in Run; outside Run, NaviIsShown and PrepareNaviAtFirst enable it.
    if (screen.nMode == ViewMode::Run)
        screen.pOsd->SetEnabled(TRUE);
}

void COsdSteps::SetOsdPage(int at, ViewId view)
{
    if (m_center.m_screen.pOsd)
        m_center.m_screen.pOsd->SetPage(at, view, 0);
    if (view)
        m_center.Views().RecordView(view);
}

ViewId COsdSteps::ChooseOsdView(int at) const
{
    if (m_center.Views().IsAvOff())
        return FID_AVOFF;
    if (const ViewId media = m_center.Views().FindLastMediaView(at, nullptr))
        return media;
    // The fallback is always asked for VCAT_AV, whatever at was passed.
    return m_center.Views().GetDefaultView(VCAT_AV, FID_NONE);
}

/*
 * Builds the view catalog, registers the one instance with the shell query, and handles the
 * kernel's attach, detach and timer events, the power and MODE keys, the update bracket that
 * defers saves of the last status, and the questions about what the screen shows. Attach loads the
 * registry values and the history, then starts listening. Detach undoes that and stops the
 * navigation model. Timer ids come from the addresses of the period members, so OnEvent can tell
 * which step a timer belongs to. AfterPass tracks the volume box and publishes the unit answers
 * after every pass. SetActivity changes the navigation layout inside an update bracket, so the
 * saves it triggers run once, at the bracket's end.
 */
#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewCenterQuery.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Window.h"
#include "platform/unit/UnitQuery.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The registered instance that GetInstance returns. The destructor clears it only while it still
// points at the object being destroyed, so destroying an older instance does not unregister a
// newer one.
ViewCenter* g_pViewCenter = nullptr;
CViewCenterQuery g_query;

} // namespace

// ---------------------------------------------------------------------------
// Construction

ViewCenter::ViewCenter(ViewId defaultMainView, int historyCapacity)
    : m_power(*this), m_osd(*this), m_views(std::make_unique<CViewCatalog>(*this, defaultMainView, historyCapacity)),
      m_listened(*this)
{
    m_nId = 0;
    SetFlags(IXF_HIDDEN, 0);
    // The most recently constructed instance becomes the registered one.
    g_pViewCenter = this;
    SetShellQuery(&g_query);
}

ViewCenter::~ViewCenter()
{
    // Only the registered instance takes down the shell query and the published unit answers.
    if (g_pViewCenter == this) {
        g_pViewCenter = nullptr;
        SetShellQuery(nullptr);
        platform::ForgetUnitAnswers();
    }
}

ViewCenter* ViewCenter::GetInstance()
{
    return g_pViewCenter;
}

// ---------------------------------------------------------------------------
// Kernel entries

LRESULT ViewCenter::OnEvent(int code, LPARAM param)
{
    IxKernel* kernel = IxGetKernel();
    switch (code) {
    case IXEV_ATTACHED:
        SetFlags(0, IXF_LAYOUTPENDING);
        // Attach can arrive more than once. While listening, it returns at once, so the registry
        // values and the history are loaded only once per listening period.
        if (m_listened.IsListening())
            return 1;
        m_pCenter = IxModelCenter::GetInstance();
        LoadRegistryValues();
        LoadLastStatus();
        // Listening starts last, after the model center, the registry values and the history are
        // in place.
        m_listened.Listen(kernel);
        return 1;
    case IXEV_DETACHED:
        // A detach without an earlier attach does nothing.
        if (!m_listened.IsListening())
            return 1;
        // Any mode past Stopped goes through the ACC-off step before the teardown.
        if (m_screen.nMode > ViewMode::Stopped)
            Power().ToAccOff();
        if (m_screen.pOsd) {
            // The OSD layer is detached from the frame before it is deleted, so the frame keeps no
            // pointer to the freed layer.
            if (IxKernelFrame* frame = GetKernelFrame())
                frame->DetachView(m_screen.pOsd);
            delete m_screen.pOsd;
            m_screen.pOsd = nullptr;
        }
        m_listened.StopListening(kernel);
        if (kernel)
            IxKillTimer(this, 0);
        if (m_navi.pModel) {
            // The model is moved out first, so m_navi.pModel is already null while Stop runs. The
            // local reference keeps the model alive until it is unsubscribed.
            const IxRef<CNaviModelLink> model = std::move(m_navi.pModel);
            model->Stop(TRUE);
            if (kernel)
                kernel->Unsubscribe(model->GetModelId(), this);
        }
        return 1;
    case IXEV_TIMER: {
        // StartTimer uses IxTimerId(member) as the id and the member's value as the period, so
        // comparing against each member's id identifies the step.
        const auto id = static_cast<UINT_PTR>(param);
        if (id == IxTimerId(&m_navi.nFirstWait)) {
            m_navi.FirstWaitIsOver();
        } else if (id == IxTimerId(&m_navi.nRetry)) {
            m_navi.LaunchNaviRetry();
        } else if (id == IxTimerId(&m_navi.nWatchdog)) {
            // The watchdog fires only once: it is stopped, then the program is restarted with code
            // 1.
            StopTimer(&m_navi.nWatchdog);
            m_navi.RestartNavi(1);
        } else if (id == IxTimerId(&m_power.nCloseWait)) {
            m_navi.NaviCloseIsOverdue();
        } else if (id == IxTimerId(&m_power.nPowerOffRetry)) {
            Power().RequestPowerOff();
        }
        return 1;
    }
    default:
        // Every other event goes to the element's own handler.
        return IxElement::OnEvent(code, param);
    }
}

void ViewCenter::OnFrameStarted()
{
    if (m_pCenter)
        m_pCenter->SetExternalMute(TRUE);
    // The daemon count starts again at zero before the launched action is pushed.
    m_power.nDaemons = 0;
    PushGlobalAction(ACMD_DAEMONLAUNCHED, AEV_DEFAULT, -1);
}

int ViewCenter::ExtKeyIsInvoked(int code, int kind)
{
    if (code == ACMD_KEY_POWER && (kind == AEV_DEFAULT || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS)) {
        // Trace: if the screens are not running, every accepted kind goes to PowerKeyWhileOff. If
        // they are running, a short press with AV off turns AV on, and a short press with AV on
        // and the program at NAVI_LAUNCHED or beyond turns AV off. A long press, a default press,
        // or a short press before the launch all power the unit off.
        if (!m_screen.IsRunning())
            Power().PowerKeyWhileOff();
        else if (m_views->IsAvOff() && kind == AEV_SHORTPRESS)
            AvOn();
        else if (!m_views->IsAvOff() && kind == AEV_SHORTPRESS && m_navi.nMode >= NAVI_LAUNCHED)
            AvOff();
        else
            Power().ToPowerOff();
        return 1;
    }
    if (code == ACMD_KEY_MODE && kind == AEV_DEFAULT) {
        // A default MODE press is handled as the navigation toggle, through the dispatcher.
        ActionIsInvoked(ACMD_NAVITOGGLE, AEV_DEFAULT, 0);
        return 1;
    }
    // 0 leaves every other key to the caller.
    return 0;
}

// ---------------------------------------------------------------------------
// Update bracket and saves

void ViewCenter::BeginUpdate()
{
    m_screen.BeginUpdate();
}

void ViewCenter::EndUpdate()
{
    // Saves run only when m_screen.EndUpdate reports true. A save deferred inside the bracket runs
    // as a full save (0), followed by the init-mode save (2) when the power state reports an
    // init-mode change.
    if (!m_screen.EndUpdate())
        return;
    if (m_screen.TakePendingSave())
        SaveLastStatus(0);
    if (m_power.TakeInitModeChange())
        SaveLastStatus(2);
}

void ViewCenter::RequestSave(int when)
{
    // Only a full save (0) that the screen state accepts for deferral waits for the bracket's end.
    // For example, RequestSave(1) always saves at once.
    if (when != 0 || !m_screen.DeferSave())
        SaveLastStatus(when);
}

void ViewCenter::SaveLastStatus(int when)
{
    // Here only 0 and 1 write the history, and the status is sent only when StoreHistory reports a
    // change. Overrides may handle 2.
    if ((when == 0 || when == 1) && m_views->StoreHistory())
        SendLastStatus();
}

void ViewCenter::LoadLastStatus()
{
    m_views->LoadHistory();
}

// ---------------------------------------------------------------------------
// State queries

int ViewCenter::GetNaviState() const
{
    return m_navi.ShellState(m_screen.fidNavi, m_screen.nActivity);
}

ViewId ViewCenter::GetActiveView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    IxElement* page = frame ? frame->GetActivePage() : nullptr;
    // FID_NONE when there is no frame or no active page.
    return page ? AsViewId(page->GetId()) : FID_NONE;
}

ViewId ViewCenter::GetShownView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    // The checks run in order of precedence: camera, screen-off layer, colour-key cover, layers
    // over the map, the map's view, then the active page. Each frame check tolerates a null frame.
    if (m_power.fidCamera > 0)
        return m_power.fidCamera;
    if (frame && frame->IsLayerShown(FID_SCREENOFF))
        return FID_SCREENOFF;
    if (frame && frame->IsLayerShown(FID_COLORKEYCOVER))
        return FID_COLORKEYCOVER;
    // The chooser and the tilt screen stand over the map and over a
    // source's page alike: either is what the driver sees.
    for (const int layer : kLayersOverMap)
        if (frame && frame->IsLayerShown(layer))
            return AsViewId(layer);
    if (m_screen.fidNavi > 0)
        return AsViewId(m_screen.fidNavi);
    return GetActiveView();
}

LRESULT ViewCenter::AnswerUnitQuery(UnitQuery question) const
{
    switch (question) {
    case UnitQuery::ShownView:
        return GetShownView();
    case UnitQuery::MainVolume: {
        const IxModelCenter* models = GetModelCenter();
        // -1 when there is no model center.
        return models ? models->GetVolumeStep(ZONE_MAIN) : -1;
    }
    case UnitQuery::VolumeBoxShown:
        return m_volumeBox.shown ? 1 : 0;
    case UnitQuery::VolumeBoxOpens:
        return m_volumeBox.opens;
    }
    // -1 for a question value the switch does not handle.
    return -1;
}

void ViewCenter::AfterPass()
{
    // Only the registered instance publishes answers.
    if (g_pViewCenter != this)
        return;
    m_placement.LayerOverMapIsGone();
    IxKernelFrame* frame = GetKernelFrame();
    const bool boxShown = frame && frame->IsLayerShown(FID_VOLUME);
    // opens counts the passes on which the box appears. A box that stays up across several passes
    // counts once: the sequence hidden, shown, shown adds 1.
    if (boxShown && !m_volumeBox.shown)
        ++m_volumeBox.opens;
    m_volumeBox.shown = boxShown;
    for (UnitQuery question :
         {UnitQuery::ShownView, UnitQuery::MainVolume, UnitQuery::VolumeBoxShown, UnitQuery::VolumeBoxOpens})
        platform::PublishUnitAnswer(question, AnswerUnitQuery(question));
}

// ---------------------------------------------------------------------------
// Slots with ViewCenter's own bodies

void ViewCenter::CloseVolumePopup(int value)
{
    IxKernelFrame* frame = GetKernelFrame();
    // A negative value leaves the box up.
    if (value >= 0 && frame && frame->IsLayerShown(FID_VOLUME))
        frame->PopLayer(FID_VOLUME);
}

int ViewCenter::SetActivity(int activity, int where, ViewId fid)
{
    // While the colour-key cover is up, any activity request only removes the cover and reports 0.
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return 0;
    }
    // Nothing changes when the activity is already current and `where` agrees. 0 always agrees, 1
    // only while there is no map view, and -1 only while there is one. For -1 with a nonzero
    // activity, the main window is raised again. Reports 1.
    if (activity == m_screen.nActivity
        && (where == 0 || (where == 1 && m_screen.fidNavi == 0) || (where == -1 && m_screen.fidNavi != 0))) {
        if (where < 0 && m_screen.nActivity != 0)
            m_placement.RaiseMainWindow();
        return 1;
    }
    // A change is made once the program has reached NAVI_LAUNCHED, or for any `where` of 0 or
    // more.
    if (m_navi.nMode >= NAVI_LAUNCHED || where >= 0) {
        // The bracket defers the saves triggered below until this scope ends.
        CViewUpdate update(this);
        if (m_navi.pModel)
            m_navi.pModel->PrepareLayout(activity, 0);
        CloseVolumePopup(0);
        // The OSD layer is rebuilt and the layout sent to the model only when the activity really
        // changes.
        if (activity != m_screen.nActivity) {
            NKDbgPrintfW(u"[ViewCenter] SetActivity() : Activity is changed from [%d] to [%d], mode=[%d], at [%ld]\r\n",
                         m_screen.nActivity, activity, ModeNumber(m_screen.nMode), static_cast<long>(GetTickCount()));
            m_screen.nActivity = activity;
            Osd().RebuildOsdLayer();
            if (m_navi.pModel)
                m_navi.pModel->SetLayout(activity);
        }
        // `where` above 0 leaves the map for the main view only while the map shows. Below 0 it
        // always goes to the map's view.
        if (where > 0 && m_screen.fidNavi != 0)
            ToMainView(fid);
        else if (where < 0)
            ToNaviView(fid);
        if (m_navi.pModel)
            m_navi.pModel->SyncView();
        return 1;
    }
    // Navigation-first path: the map becomes the map view and the permanent view, the activity is
    // recorded, and the first start is prepared. The result is still 0.
    if (m_navi.bAtFirst && m_navi.nMode >= NAVI_STARTABLE) {
        m_screen.fidNavi = FID_NAVI;
        m_screen.fidPermanent = FID_NAVI;
        m_screen.nActivity = activity;
        m_navi.PrepareNaviAtFirst();
    } else {
        NKDbgPrintfW(u"[ViewCenter] SetActivity() : cannot change Activity since cannot go to Navi mode, "
                     u"Activity=[%d], mode=[%d], navi-mode=[%d], at [%ld]\r\n",
                     m_screen.nActivity, ModeNumber(m_screen.nMode), m_navi.nMode, static_cast<long>(GetTickCount()));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Helpers

void ViewCenter::PushFullScreenLayer(IxKernelFrame* frame, IxElement* view, ViewId fid)
{
    IxElementParams params;
    params.Clear();
    const RECT& rc = frame->GetRect();
    // The width and height come from the rectangle. For example, (0,0)-(800,480) gives a layer at
    // 0,0 sized 800 by 480.
    params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, fid, 0);
    view->Create(&params);
    frame->GetKernel()->PushTopLayer(view, nullptr, 1);
}

void ViewCenter::PrepareAv()
{
    if (m_pCenter)
        m_pCenter->StartSources();
    Broadcast(ACMD_APPPREPARE, 2);
}

void ViewCenter::RepaintNow()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Service(IXSVC_REPAINTNOW, nullptr, 1);
}

void ViewCenter::Broadcast(int code, LPARAM value)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(code, AEV_DEFAULT, value);
}

void ViewCenter::StartTimer(int* member)
{
    IxSetTimer(this, IxTimerId(member), *member);
}

void ViewCenter::StopTimer(int* member)
{
    IxKillTimer(this, IxTimerId(member));
}

void ViewCenter::ClearPermanent()
{
    m_screen.fidPermanent = FID_NONE;
    // With the option set, the activity is forced to -1 so that SetActivity sees a change and
    // applies the old layout again with `where` 0. For example, activity 2 becomes -1, then
    // SetActivity(2, 0, FID_NONE) passes its equality check.
    if ((m_screen.dwOptions & VCOPT_ACTIVITYONCLEAR) && m_screen.nActivity > 0) {
        const int old = m_screen.nActivity;
        m_screen.nActivity = -1;
        SetActivity(old, 0, FID_NONE);
    }
}

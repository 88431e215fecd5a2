#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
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

// The layers that bring the main window over the map while they stand.
constexpr int kLayersOverMap[] = {FID_TILTSCREEN, FID_MODEPOPUP};

ViewCenter* g_pViewCenter = nullptr;
CViewCenterQuery g_query;

} // namespace

// ---------------------------------------------------------------------------
// Construction

ViewCenter::ViewCenter(ViewId defaultMainView, int historyCapacity)
    : m_views(std::make_unique<CViewCatalog>(*this, defaultMainView, historyCapacity)), m_listened(*this)
{
    m_nId = 0;
    SetFlags(IXF_HIDDEN, 0);
    g_pViewCenter = this;
    SetShellQuery(&g_query);
}

ViewCenter::~ViewCenter()
{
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
        if (m_listened.IsListening())
            return 1;
        m_pCenter = IxModelCenter::GetInstance();
        LoadRegistryValues();
        LoadLastStatus();
        m_listened.Listen(kernel);
        return 1;
    case IXEV_DETACHED:
        if (!m_listened.IsListening())
            return 1;
        if (m_screen.nMode > ViewMode::Stopped)
            ToAccOff();
        if (m_screen.pOsd) {
            if (IxKernelFrame* frame = GetKernelFrame())
                frame->DetachView(m_screen.pOsd);
            delete m_screen.pOsd;
            m_screen.pOsd = nullptr;
        }
        m_listened.StopListening(kernel);
        if (kernel)
            kernel->KillTimer(this, 0);
        if (m_navi.pModel) {
            const IxRef<CNaviModelLink> model = std::move(m_navi.pModel);
            model->Stop(TRUE);
            if (kernel)
                kernel->Unsubscribe(model->GetModelId(), this);
        }
        return 1;
    case IXEV_TIMER: {
        const auto id = static_cast<UINT_PTR>(param);
        if (id == IxTimerId(&m_navi.nFirstWait)) {
            FirstWaitIsOver();
        } else if (id == IxTimerId(&m_navi.nRetry)) {
            LaunchNaviRetry();
        } else if (id == IxTimerId(&m_navi.nWatchdog)) {
            StopTimer(&m_navi.nWatchdog);
            RestartNavi(1);
        } else if (id == IxTimerId(&m_power.nCloseWait)) {
            NaviCloseIsOverdue();
        } else if (id == IxTimerId(&m_power.nPowerOffRetry)) {
            RequestPowerOff();
        }
        return 1;
    }
    default:
        return IxElement::OnEvent(code, param);
    }
}

void ViewCenter::OnFrameStarted()
{
    if (m_pCenter)
        m_pCenter->SetExternalMute(TRUE);
    m_power.nDaemons = 0;
    PushGlobalAction(ACMD_DAEMONLAUNCHED, AEV_DEFAULT, -1);
}

int ViewCenter::ExtKeyIsInvoked(int code, int kind)
{
    if (code == ACMD_KEY_POWER && (kind == AEV_DEFAULT || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS)) {
        if (!m_screen.IsRunning())
            PowerKeyWhileOff();
        else if (IsAvOff() && kind == AEV_SHORTPRESS)
            AvOn();
        else if (!IsAvOff() && kind == AEV_SHORTPRESS && m_navi.nMode >= NAVI_LAUNCHED)
            AvOff();
        else
            ToPowerOff();
        return 1;
    }
    if (code == ACMD_KEY_MODE && kind == AEV_DEFAULT) {
        ActionIsInvoked(ACMD_NAVITOGGLE, AEV_DEFAULT, 0);
        return 1;
    }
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
    if (!m_screen.EndUpdate())
        return;
    if (m_screen.TakePendingSave())
        SaveLastStatus(0);
    if (m_power.TakeInitModeChange())
        SaveLastStatus(2);
}

void ViewCenter::RequestSave(int when)
{
    if (when != 0 || !m_screen.DeferSave())
        SaveLastStatus(when);
}

void ViewCenter::SaveLastStatus(int when)
{
    if ((when == 0 || when == 1) && m_views->StoreHistory())
        SendLastStatus();
}

void ViewCenter::LoadLastStatus()
{
    m_views->LoadHistory();
}

BOOL ViewCenter::IsAvOff() const
{
    const CViewHistory& history = m_views->History();
    return history.Count() > 0 && history.Newest() == FID_AVOFF;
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
    return page ? AsViewId(page->GetId()) : FID_NONE;
}

ViewId ViewCenter::GetShownView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    if (m_power.fidCamera > 0)
        return m_power.fidCamera;
    if (frame && frame->IsLayerShown(FID_SCREENOFF))
        return FID_SCREENOFF;
    if (frame && frame->IsLayerShown(FID_COLORKEYCOVER))
        return FID_COLORKEYCOVER;
    if (m_screen.fidNavi > 0) {
        for (const int layer : kLayersOverMap)
            if (frame && frame->IsLayerShown(layer))
                return AsViewId(layer);
        return AsViewId(m_screen.fidNavi);
    }
    return GetActiveView();
}

LRESULT ViewCenter::AnswerUnitQuery(UnitQuery question) const
{
    switch (question) {
    case UnitQuery::ShownView:
        return GetShownView();
    case UnitQuery::MainVolume: {
        const IxModelCenter* models = GetModelCenter();
        return models ? models->GetVolumeStep(ZONE_MAIN) : -1;
    }
    }
    return -1;
}

void ViewCenter::AfterPass()
{
    if (g_pViewCenter != this)
        return;
    LayerOverMapIsGone();
    for (UnitQuery question : {UnitQuery::ShownView, UnitQuery::MainVolume})
        platform::PublishUnitAnswer(question, AnswerUnitQuery(question));
}

// ---------------------------------------------------------------------------
// Slots with ViewCenter's own bodies

void ViewCenter::ShowColorKeyPage(BOOL on)
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return;
    if (on) {
        if (GetActiveView() != FID_COLORKEY)
            frame->SetActivePageById(FID_COLORKEY, 0, 0);
    } else {
        frame->SetActivePage(nullptr, 0, 0);
    }
    RepaintNow();
}

void ViewCenter::ShowNavi(ViewId fid)
{
    if (!m_navi.pModel || m_screen.fidNavi > 0)
        return;
    m_screen.fidNavi = -fid;
    m_navi.pModel->SetLayout(std::max(m_screen.nActivity, 0));
    m_navi.pModel->Show(fid);
}

void ViewCenter::NaviIsShown()
{
    if (m_screen.nMode == ViewMode::NullNavi && m_navi.bAtFirst)
        return;
    if (m_screen.fidNavi < 0) {
        BOOL wasOff = FALSE;
        if (!m_screen.HasStarted()) {
            if (m_screen.pOsd)
                m_screen.pOsd->SetEnabled(TRUE);
            m_screen.nMode = ViewMode::Run;
            wasOff = TRUE;
        }
        m_screen.fidNavi = -m_screen.fidNavi;
        m_screen.fidPermanent = AsViewId(m_screen.fidNavi);
        if (m_navi.pModel)
            m_navi.pModel->SetPlacing(TRUE);
        BOOL suppressed = FALSE;
        if (m_screen.fidOsd == FID_AVOFF || m_screen.nMode < ViewMode::Run) {
            HideMainWindow();
        } else {
            ShowColorKeyPage(TRUE);
            m_screen.bShowPending = TRUE;
            ++m_screen.nSuppress;
            suppressed = TRUE;
        }
        if (m_screen.pOsd) {
            const RECT& home = m_screen.pOsd->GetHomeRect();
            if (home.right > home.left)
                m_screen.pOsd->SetRectNow(home);
        }
        SetOsdPage(m_screen.atOsd, m_screen.fidOsd);
        if (suppressed) {
            --m_screen.nSuppress;
            RepaintNow();
        }
        if (m_navi.pModel)
            m_navi.pModel->SetPlacing(FALSE);
        if (m_screen.bShowPending) {
            PlaceMainWindowOverMap();
            m_screen.bShowPending = FALSE;
        }
        if (wasOff) {
            LowerSecondGate();
            if (!(m_screen.nMode == ViewMode::PowerOff || m_power.nInitMode == 0))
                RaiseOutputGate();
        }
    } else if (m_screen.fidNavi > 0 && m_navi.pModel) {
        const int layout = std::max(m_navi.pModel->GetLayout(), 0);
        if (layout != m_screen.nActivity) {
            m_screen.nActivity = layout;
            RebuildOsdLayer();
            HideMainWindow();
            m_screen.nOsdHow = VCOSD_NAVISHOWN;
            m_screen.atOsd = VCAT_START;
            m_screen.fidOsd = ChooseOsdView(VCAT_AV);
            SetOsdPage(m_screen.atOsd, m_screen.fidOsd);
        }
    }
}

int ViewCenter::CloseOsdLayer()
{
    if (m_screen.pOsd) {
        if (IxKernelFrame* frame = GetKernelFrame())
            frame->DetachView(m_screen.pOsd);
        delete m_screen.pOsd;
        m_screen.pOsd = nullptr;
    }
    return 1;
}

void ViewCenter::CloseVolumePopup(int value)
{
    IxKernelFrame* frame = GetKernelFrame();
    if (value >= 0 && frame && frame->IsLayerShown(FID_VOLUME))
        frame->PopLayer(FID_VOLUME);
}

void ViewCenter::RebuildOsdLayer()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (m_screen.pOsd) {
        if (frame)
            frame->DetachView(m_screen.pOsd);
        delete m_screen.pOsd;
        m_screen.pOsd = nullptr;
    }
    m_screen.pOsd = MakeOsdLayer(std::max(m_screen.nActivity, 0));
    if (!m_screen.pOsd)
        return;
    if (frame && !frame->AttachView(m_screen.pOsd)) {
        delete m_screen.pOsd;
        m_screen.pOsd = nullptr;
        return;
    }
    if (m_screen.nMode == ViewMode::Run)
        m_screen.pOsd->SetEnabled(TRUE);
}

int ViewCenter::SetActivity(int activity, int where, ViewId fid)
{
    if (m_power.bColorKeyCover) {
        RemoveColorKeyCover();
        return 0;
    }
    if (activity == m_screen.nActivity
        && (where == 0 || (where == 1 && m_screen.fidNavi == 0) || (where == -1 && m_screen.fidNavi != 0))) {
        if (where < 0 && m_screen.nActivity != 0)
            RaiseMainWindow();
        return 1;
    }
    if (m_navi.nMode >= NAVI_LAUNCHED || where >= 0) {
        CViewUpdate update(this);
        if (m_navi.pModel)
            m_navi.pModel->PrepareLayout(activity, 0);
        CloseVolumePopup(0);
        if (activity != m_screen.nActivity) {
            NKDbgPrintfW(u"[ViewCenter] SetActivity() : Activity is changed from [%d] to [%d], mode=[%d], at [%ld]\r\n",
                         m_screen.nActivity, activity, ModeNumber(m_screen.nMode), static_cast<long>(GetTickCount()));
            m_screen.nActivity = activity;
            RebuildOsdLayer();
            if (m_navi.pModel)
                m_navi.pModel->SetLayout(activity);
        }
        if (where > 0 && m_screen.fidNavi != 0)
            ToMainView(fid);
        else if (where < 0)
            ToNaviView(fid);
        if (m_navi.pModel)
            m_navi.pModel->SyncView();
        return 1;
    }
    if (m_navi.bAtFirst && m_navi.nMode >= NAVI_STARTABLE) {
        m_screen.fidNavi = FID_NAVI;
        m_screen.fidPermanent = FID_NAVI;
        m_screen.nActivity = activity;
        PrepareNaviAtFirst();
    } else {
        NKDbgPrintfW(u"[ViewCenter] SetActivity() : cannot change Activity since cannot go to Navi mode, "
                     u"Activity=[%d], mode=[%d], navi-mode=[%d], at [%ld]\r\n",
                     m_screen.nActivity, ModeNumber(m_screen.nMode), m_navi.nMode, static_cast<long>(GetTickCount()));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Navigation and cover steps used by the dispatcher

void ViewCenter::NaviIsClosed()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsClosed() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ",
                 ModeNumber(m_screen.nMode), m_navi.nMode,
                 static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_navi.pModel.Get())), m_screen.fidNavi);
    if (m_screen.nMode != ViewMode::Stopped)
        m_navi.nMode = NAVI_DESTROY;
}

void ViewCenter::DaemonIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] DaemonIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_screen.nMode), m_power.nInitMode, m_navi.nMode, static_cast<long>(GetTickCount()));
    ToAccOn();
}

void ViewCenter::ShowColorKeyCover()
{
    if (m_power.bColorKeyCover)
        return;
    IxKernelFrame* frame = GetKernelFrame();
    if (IxElement* cover = frame ? MakeColorKeyCover() : nullptr)
        PushFullScreenLayer(frame, cover, FID_COLORKEYCOVER);
    if (m_power.fidCamera == 0)
        LowerOutputGate();
    m_power.bColorKeyCover = TRUE;
}

void ViewCenter::PushFullScreenLayer(IxKernelFrame* frame, IxElement* view, ViewId fid)
{
    IxElementParams params;
    params.Clear();
    const RECT& rc = frame->GetRect();
    params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, fid, 0);
    view->Create(&params);
    frame->GetKernel()->PushTopLayer(view, nullptr, 1);
}

void ViewCenter::RemoveColorKeyCover()
{
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->PopLayer(FID_COLORKEYCOVER);
    RepaintNow();
    m_power.bColorKeyCover = FALSE;
    if (!IsScreenOff())
        RaiseOutputGate();
}

void ViewCenter::HideNavi()
{
    if (m_navi.pModel) {
        if (m_screen.fidNavi > 0)
            RestoreMainWindow();
        m_navi.pModel->Hide();
    }
    m_screen.fidNavi = 0;
}

// ---------------------------------------------------------------------------
// Window placement

void ViewCenter::FitMainWindowToOsd()
{
    IxKernelFrame* frame = GetKernelFrame();
    HWND hwnd = frame ? frame->GetWindowHandle() : nullptr;
    if (!hwnd || !m_screen.pOsd)
        return;
    RECT home = m_screen.pOsd->GetHomeRect();
    if (home.right <= home.left)
        m_screen.pOsd->GetRect(&home);
    SetWindowPos(hwnd, HWND_TOPMOST, home.left, home.top, home.right - home.left, home.bottom - home.top,
                 SWP_SHOWWINDOW);
    m_screen.pOsd->SetRectNow(RECT{0, 0, home.right - home.left, home.bottom - home.top});
}

void ViewCenter::PlaceMainWindowOverMap()
{
    if (m_screen.pOsd && !m_screen.pOsd->HasFlag(IXF_HIDDEN)) {
        FitMainWindowToOsd();
        return;
    }
    // Nothing to show beside the map: the main window steps out of its way.
    if (IxKernelFrame* frame = GetKernelFrame())
        TuckMainWindowAway(frame);
}

void ViewCenter::TuckMainWindowAway(IxKernelFrame* frame)
{
    frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
    frame->PopAllLayers();
    if (HWND hwnd = frame->GetWindowHandle())
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
}

void ViewCenter::HideMainWindow()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return;
    ShowColorKeyPage(TRUE);
    TuckMainWindowAway(frame);
    if (HWND hwnd = frame->GetWindowHandle())
        ShowWindow(hwnd, SW_HIDE);
}

namespace {

// The main window raised over the screen would cover the layers that draw
// through windows of their own (the rear-view camera's screen above all):
// they go back on top of it, in their layer order.
void KeepLayerWindowsOnTop(IxKernelFrame* frame)
{
    const IxArray<IxLayerEntry>& layers = frame->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        HWND window = layers[i].pView ? layers[i].pView->GetChildWindow() : nullptr;
        if (window && IsWindowVisible(window))
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

} // namespace

void ViewCenter::RestoreMainWindow()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return;
    if (HWND hwnd = frame->GetWindowHandle()) {
        const RECT& rc = frame->GetRect();
        SetWindowPos(hwnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
        KeepLayerWindowsOnTop(frame);
    }
    frame->FlushAndUpdate();
}

void ViewCenter::RaiseLayerOverMap()
{
    if (m_screen.fidNavi <= 0)
        return;
    if (!m_screen.bLayerOverMap) {
        m_screen.bLayerOverMap = TRUE;
        ++m_screen.nSuppress;
    }
    if (GetActiveView() != FID_COLORKEY)
        ShowColorKeyPage(TRUE);
    // A layer pushed while the window was hidden was neither laid out nor
    // drawn: the whole window is laid out and painted as it comes up.
    if (IxKernel* kernel = IxGetKernel())
        kernel->RequestRepaint();
    if (IxKernelFrame* frame = GetKernelFrame())
        if (HWND hwnd = frame->GetWindowHandle())
            InvalidateRect(hwnd, nullptr, FALSE);
    RestoreMainWindow();
}

void ViewCenter::LayerOverMapIsGone()
{
    if (!m_screen.bLayerOverMap)
        return;
    IxKernelFrame* frame = GetKernelFrame();
    for (const int layer : kLayersOverMap)
        if (frame && frame->IsLayerShown(layer))
            return;
    m_screen.bLayerOverMap = FALSE;
    --m_screen.nSuppress;
    if (m_screen.fidNavi > 0)
        PlaceMainWindowOverMap();
}

void ViewCenter::RaiseMainWindow()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (HWND hwnd = frame ? frame->GetWindowHandle() : nullptr) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        KeepLayerWindowsOnTop(frame);
    }
}

// ---------------------------------------------------------------------------
// Helpers

void ViewCenter::SetOsdPage(int at, ViewId view)
{
    if (m_screen.pOsd)
        m_screen.pOsd->SetPage(at, view, 0);
    if (view)
        m_views->RecordView(view);
}

ViewId ViewCenter::ChooseOsdView(int at) const
{
    if (IsAvOff())
        return FID_AVOFF;
    if (const ViewId media = m_views->FindLastMediaView(at, nullptr))
        return media;
    return m_views->GetDefaultView(VCAT_AV, FID_NONE);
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

void ViewCenter::RaiseOutputGate()
{
    if (m_pCenter)
        m_pCenter->WantRequestB();
}

void ViewCenter::LowerOutputGate()
{
    if (m_pCenter)
        m_pCenter->UnwantRequestB();
}

void ViewCenter::LowerSecondGate()
{
    if (m_power.bSecondGate && m_pCenter)
        m_pCenter->SetRequestA(FALSE);
}

void ViewCenter::Broadcast(int code, LPARAM value)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(code, AEV_DEFAULT, value);
}

void ViewCenter::StartTimer(int* member)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->SetTimer(this, IxTimerId(member), *member);
}

void ViewCenter::StopTimer(int* member)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, IxTimerId(member));
}

void ViewCenter::ClearNaviViews()
{
    m_screen.ClearNaviViews(IsNaviView(AsViewId(m_screen.fidPermanent)));
}

void ViewCenter::ClearPermanent()
{
    m_screen.fidPermanent = FID_NONE;
    if ((m_screen.dwOptions & VCOPT_ACTIVITYONCLEAR) && m_screen.nActivity > 0) {
        const int old = m_screen.nActivity;
        m_screen.nActivity = -1;
        SetActivity(old, 0, FID_NONE);
    }
}

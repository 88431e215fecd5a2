#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/OverlayLayer.h"
#include "Source/shell/ViewGroups.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

ViewCenter* g_pViewCenter = nullptr;
CViewCenterQuery g_query;

constexpr DWORD Row(int code)
{
    return static_cast<DWORD>(code) & 0xFFFF; // kind 0: any kind
}

// The hidden windowless control whose id is a listened code.
class CListenedControl : public IxElement {
public:
    void Draw(IxPaintRecord*) override {}
};

BOOL Contains(const IxArray<int>& list, int value)
{
    return list.IndexOfValue(value) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

ViewCenter::ViewCenter(int defaultMainView, int historyCapacity)
    : m_history(historyCapacity), m_fidDefaultMain(defaultMainView)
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
    }
}

ViewCenter* ViewCenter::GetInstance()
{
    return g_pViewCenter;
}

BOOL ViewCenter::AddListenedCode(int code)
{
    // Rows may not change while they are registered.
    if (m_bListenedRegistered || code == 0 || IsInFixedFilter(code))
        return FALSE;
    for (int i = 0; i < m_listened.Count(); ++i) {
        if (static_cast<int>(m_listened[i] & 0xFFFF) == (code & 0xFFFF))
            return FALSE;
    }
    return m_listened.Add(Row(code));
}

BOOL ViewCenter::AddListenedControl(int id)
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return FALSE;
    auto* control = new (std::nothrow) CListenedControl;
    if (!control) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    IxElementParams params;
    params.Clear();
    params.Set(0, 0, 0, 0, id, IXF_HIDDEN);
    control->Create(&params);
    frame->AddChild(control);
    AddListenedCode(id);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Kernel entries

LRESULT ViewCenter::OnEvent(int code, LPARAM param)
{
    IxKernel* kernel = IxGetKernel();
    switch (code) {
    case IXEV_ATTACHED:
        SetFlags(0, IXF_LAYOUTPENDING);
        if (m_bListening)
            return 1;
        m_pCenter = IxModelCenter::GetInstance();
        LoadRegistryValues();
        LoadLastStatus();
        if (kernel) {
            kernel->AddListener(FixedFilter(), this);
            kernel->Subscribe(IXA_DEVICEEVENT, this);
            if (m_listened.Count() > 0 && m_listened.Add(0)) {
                m_bListenedRegistered = TRUE;
                kernel->AddListener(m_listened.Data(), this);
            }
        }
        m_bListening = TRUE;
        return 1;
    case IXEV_DETACHED:
        if (!m_bListening)
            return 1;
        if (m_nMode > VCMODE_STOPPED)
            ToAccOff();
        if (m_pOSD) {
            if (IxKernelFrame* frame = GetKernelFrame())
                frame->DetachView(m_pOSD);
            ReleaseLayerView(m_pOSD);
            m_pOSD = nullptr;
        }
        SaveRegistryValues();
        if (kernel) {
            kernel->RemoveListener(FixedFilter(), this);
            if (m_bListenedRegistered)
                kernel->RemoveListener(m_listened.Data(), this);
            kernel->Unsubscribe(IXA_DEVICEEVENT, this);
            kernel->KillTimer(this, 0);
        }
        m_bListening = FALSE;
        if (m_pNaviModel) {
            CNaviModelLink* model = m_pNaviModel;
            m_pNaviModel = nullptr;
            model->Stop(TRUE);
            if (kernel)
                kernel->Unsubscribe(model->GetModelId(), this);
            model->Release();
        }
        return 1;
    case IXEV_TIMER: {
        const auto id = static_cast<UINT_PTR>(param);
        if (id == IxTimerId(&m_nTimerA)) {
            StopTimer(&m_nTimerA);
            if (IxElement* layer = MakeTimerALayer()) {
                if (kernel)
                    kernel->PushTopLayer(layer, nullptr, 1);
            }
        } else if (id == IxTimerId(&m_nFirstWait)) {
            FirstWaitIsOver();
        } else if (id == IxTimerId(&m_nRetry)) {
            LaunchNaviRetry();
        } else if (id == IxTimerId(&m_nWatchdog)) {
            StopTimer(&m_nWatchdog);
            RestartNavi(1);
        } else if (id == IxTimerId(&m_nCloseWait)) {
            NaviCloseIsOverdue();
        } else if (id == IxTimerId(&m_nPowerOffRetry)) {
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
    m_nDaemons = CountDaemons();
    if (m_nDaemons <= 0)
        PushGlobalAction(ACMD_DAEMONLAUNCHED, AEV_DEFAULT, -1);
}

int ViewCenter::ExtKeyIsInvoked(int code, int kind)
{
    if (code == ACMD_KEY_POWER && (kind == AEV_DEFAULT || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS)) {
        if (m_nMode < 5)
            PowerKeyWhileOff();
        else if (IsAvOff() && kind == AEV_SHORTPRESS)
            AvOn();
        else if (!IsAvOff() && kind == AEV_SHORTPRESS && m_nNaviMode >= NAVI_LAUNCHED)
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
    if (m_nUpdateDepth++ == 0)
        m_bSavePending = FALSE;
}

void ViewCenter::EndUpdate()
{
    if (m_nUpdateDepth <= 0 || --m_nUpdateDepth > 0)
        return;
    if (m_bSavePending) {
        m_bSavePending = FALSE;
        SaveLastStatus(0);
    }
    if (m_nInitMode != m_nSavedInitMode) {
        SaveLastStatus(2);
        m_nSavedInitMode = m_nInitMode;
    }
}

void ViewCenter::RequestSave(int when)
{
    if (when == 0 && m_nUpdateDepth > 0)
        m_bSavePending = TRUE;
    else
        SaveLastStatus(when);
}

void ViewCenter::SaveLastStatus(int when)
{
    if ((when == 0 || when == 1) && StoreHistory())
        SendLastStatus();
}

BOOL ViewCenter::StoreHistory()
{
    BYTE* block = GetBlock0();
    return block && m_history.StoreTo(block);
}

void ViewCenter::LoadLastStatus()
{
    m_history.Clear();
    // A block refused by its checksum keeps these bytes from the bad block:
    // they are no history then.
    const BYTE* block = GetBlock0();
    if (!block || GetBlock0CheckValue() <= 0)
        return;
    m_history.LoadFrom(block);
}

// ---------------------------------------------------------------------------
// History

void ViewCenter::RecordView(int fid)
{
    if (m_history.Record(fid))
        RequestSave(1);
}

void ViewCenter::DropView(int fid)
{
    if (m_history.Drop(fid))
        RequestSave(1);
}

int ViewCenter::FindLastView(int kind, BOOL noMenu) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const int v = GetHistoryEntry(i);
        if (!self->IsHistoryView(v, kind) || (noMenu && self->IsMenuView(v)))
            continue;
        return v;
    }
    return 0;
}

int ViewCenter::FindLastSourceView(int kind, BOOL noMenu) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const int v = GetHistoryEntry(i);
        if (!IsSourceViewId(v) || !self->IsHistoryView(v, kind) || (noMenu && self->IsMenuView(v)))
            continue;
        return v;
    }
    return 0;
}

int ViewCenter::FindLastMediaView(int kind, const IxArray<int>* filter) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const int v = GetHistoryEntry(i);
        if (!self->IsHistoryView(v, kind) || !self->IsMediaPlayView(v))
            continue;
        if (filter && Contains(*filter, v))
            continue;
        if (!self->IsViewDevicePresent(v))
            continue;
        return v;
    }
    return 0;
}

BOOL ViewCenter::IsAvOff() const
{
    return m_history.Count() > 0 && m_history.Newest() == FID_AVOFF;
}

// ---------------------------------------------------------------------------
// State queries

int ViewCenter::GetNaviState() const
{
    switch (m_nNaviMode) {
    case NAVI_NONE:
    case NAVI_DESTROY:
    case NAVI_STARTABLE:
        return 0;
    case NAVI_LAUNCHING:
    case NAVI_LAUNCHED:
        return 1;
    default:
        if (m_fidNavi < 1)
            return 4;
        return m_nActivity == 0 ? 2 : 3;
    }
}

int ViewCenter::GetActiveView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    IxElement* page = frame ? frame->GetActivePage() : nullptr;
    return page ? page->GetId() : 0;
}

int ViewCenter::GetShownView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    if (m_fidCamera > 0)
        return m_fidCamera;
    if (frame && frame->IsLayerShown(FID_SCREENOFF))
        return FID_SCREENOFF;
    if (m_bColorKeyCover)
        return FID_COLORKEYCOVER;
    if (m_fidNavi > 0)
        return m_fidNavi;
    return GetActiveView();
}

BOOL ViewCenter::IsScreen(int fid) const
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame || fid == 0)
        return FALSE;
    for (IxListNode* node = frame->Pages().Head(); node; node = node->m_pNext) {
        if (IxElement::FromNode(node)->GetId() == fid)
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// View slots

int ViewCenter::ResolveView(int view, int* selection, BOOL noMenu)
{
    int sel = 0;
    if (FindViewGroup(view)) {
        int found = 0;
        for (int i = 0; i < m_history.Count() && !found; ++i) {
            const int v = GetHistoryEntry(i);
            if (IsViewInGroup(v, view) && IsHistoryView(v, 0))
                found = v;
        }
        view = found ? found : GetDefaultView(0, view);
    }
    int result = view;
    if (const int base = GetCommandBase(view)) {
        IxArray<int> family{8};
        if (m_pCenter)
            m_pCenter->CollectFamily(base, &family, FALSE);
        BOOL mounted = FALSE;
        BOOL present = FALSE;
        for (int i = 0; i < family.Count(); ++i) {
            mounted = mounted || family[i] > 0;
            present = present || family[i] < 0;
        }
        if (mounted) {
            result = view;
        } else if (present) {
            result = GetMainView(view);
            sel = result == view ? 0 : view;
        } else {
            result = 0;
        }
    }
    if (noMenu && result && IsMenuView(result)) {
        result = 0;
        sel = 0;
    }
    if (selection)
        *selection = sel;
    return result;
}

BOOL ViewCenter::IsViewDevicePresent(int view)
{
    const int base = GetCommandBase(view);
    if (!base)
        return TRUE;
    IxArray<int> family{8};
    if (m_pCenter)
        m_pCenter->CollectFamily(base, &family, FALSE);
    for (int i = 0; i < family.Count(); ++i) {
        if (family[i] > 0)
            return TRUE;
    }
    return FALSE;
}

int ViewCenter::GetDefaultView(int, int group)
{
    return DefaultViewOfGroup(group, m_fidDefaultMain);
}

BOOL ViewCenter::IsMediaPlayView(int view)
{
    return IsMediaPlayViewId(view);
}

BOOL ViewCenter::IsMenuView(int view)
{
    return IsMenuViewId(view);
}

BOOL ViewCenter::IsHistoryView(int view, int kind)
{
    // The AV choices (at 3 and 4) pass over the menus.
    return (kind == 3 || kind == 4) ? !CViewHistory::IsPassedOver(view, IsMenuView(view)) : TRUE;
}

BOOL ViewCenter::IsViewInGroup(int view, int group)
{
    return IsViewInViewGroup(view, group);
}

int ViewCenter::GetViewGroup(int view)
{
    return ViewGroupOf(view);
}

int ViewCenter::GetNextSourceView(int view)
{
    return NextSourceViewOf(view);
}

int ViewCenter::GetMainView(int view)
{
    return MainViewOf(view);
}

int ViewCenter::GetCommandGroup(int device)
{
    return CommandGroupOf(device);
}

int ViewCenter::GetCommandBase(int groupOrView)
{
    return CommandBaseOf(groupOrView);
}

// ---------------------------------------------------------------------------
// Slots with ViewCenter's own bodies

void ViewCenter::ReleaseLayerView(IxElement* view)
{
    delete view;
}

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

void ViewCenter::ShowNavi(int fid)
{
    if (!m_pNaviModel || m_fidNavi > 0)
        return;
    m_fidNavi = -fid;
    m_pNaviModel->SetLayout(std::max(m_nActivity, 0));
    m_pNaviModel->Show(fid);
}

void ViewCenter::NaviIsShown()
{
    if (m_nMode == VCMODE_NULLNAVI && m_fNaviAtFirst)
        return;
    if (m_fidNavi < 0) {
        BOOL wasOff = FALSE;
        if (m_nMode < 3) {
            if (m_pOSD)
                m_pOSD->SetEnabled(TRUE);
            m_nMode = VCMODE_RUN;
            wasOff = TRUE;
        }
        m_fidNavi = -m_fidNavi;
        m_fidPermanent = m_fidNavi;
        if (m_pNaviModel)
            m_pNaviModel->SetPlacing(TRUE);
        BOOL suppressed = FALSE;
        if (m_fidOSD == FID_AVOFF || m_nMode < VCMODE_RUN) {
            HideMainWindow();
        } else {
            ShowColorKeyPage(TRUE);
            m_bShowPending = TRUE;
            ++m_nSuppress;
            suppressed = TRUE;
        }
        if (m_pOSD) {
            const RECT& home = m_pOSD->GetHomeRect();
            if (home.right > home.left)
                m_pOSD->SetRectNow(home);
        }
        SetOsdPage(m_atOSD, m_fidOSD);
        if (suppressed) {
            --m_nSuppress;
            RepaintNow();
        }
        if (m_pNaviModel)
            m_pNaviModel->SetPlacing(FALSE);
        if (m_bShowPending) {
            FitMainWindowToOsd();
            m_bShowPending = FALSE;
        }
        if (wasOff) {
            LowerSecondGate();
            if (!(m_nMode == VCMODE_POWEROFF || m_nInitMode == 0))
                RaiseOutputGate();
        }
    } else if (m_fidNavi > 0 && m_pNaviModel) {
        const int layout = std::max(m_pNaviModel->GetLayout(), 0);
        if (layout != m_nActivity) {
            m_nActivity = layout;
            RebuildOsdLayer();
            HideMainWindow();
            m_OSD = VCOSD_NAVISHOWN;
            m_atOSD = VCAT_START;
            m_fidOSD = ChooseOsdView(VCAT_AV);
            SetOsdPage(m_atOSD, m_fidOSD);
        }
    }
}

int ViewCenter::CloseOsdLayer()
{
    if (m_pOSD) {
        if (IxKernelFrame* frame = GetKernelFrame())
            frame->DetachView(m_pOSD);
        ReleaseLayerView(m_pOSD);
        m_pOSD = nullptr;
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
    if (m_pOSD) {
        if (frame)
            frame->DetachView(m_pOSD);
        ReleaseLayerView(m_pOSD);
        m_pOSD = nullptr;
    }
    m_pOSD = MakeOsdLayer(std::max(m_nActivity, 0));
    if (!m_pOSD)
        return;
    if (frame && !frame->AttachView(m_pOSD)) {
        ReleaseLayerView(m_pOSD);
        m_pOSD = nullptr;
        return;
    }
    if (m_nMode == VCMODE_RUN)
        m_pOSD->SetEnabled(TRUE);
}

int ViewCenter::SetActivity(int activity, int where, int fid)
{
    if (m_bColorKeyCover) {
        RemoveColorKeyCover();
        return 0;
    }
    if (activity == m_nActivity && (where == 0 || (where == 1 && m_fidNavi == 0) || (where == -1 && m_fidNavi != 0))) {
        if (where < 0 && m_nActivity != 0)
            RaiseMainWindow();
        return 1;
    }
    if (m_nNaviMode >= NAVI_LAUNCHED || where >= 0) {
        CViewUpdate update(this);
        if (m_pNaviModel)
            m_pNaviModel->PrepareLayout(activity, 0);
        CloseVolumePopup(0);
        if (activity != m_nActivity) {
            NKDbgPrintfW(u"[ViewCenter] SetActivity() : Activity is changed from [%d] to [%d], mode=[%d], at [%ld]\r\n",
                         m_nActivity, activity, m_nMode, static_cast<long>(GetTickCount()));
            m_nActivity = activity;
            RebuildOsdLayer();
            if (m_pNaviModel)
                m_pNaviModel->SetLayout(activity);
        }
        if (where > 0 && m_fidNavi != 0)
            ToMainView(fid);
        else if (where < 0)
            ToNaviView(fid);
        if (m_pNaviModel)
            m_pNaviModel->SyncView();
        return 1;
    }
    if (m_fNaviAtFirst && m_nNaviMode >= NAVI_STARTABLE) {
        m_fidNavi = FID_NAVI;
        m_fidPermanent = FID_NAVI;
        m_nActivity = activity;
        PrepareNaviAtFirst();
    } else {
        NKDbgPrintfW(u"[ViewCenter] SetActivity() : cannot change Activity since cannot go to Navi mode, "
                     u"Activity=[%d], mode=[%d], navi-mode=[%d], at [%ld]\r\n",
                     m_nActivity, m_nMode, m_nNaviMode, static_cast<long>(GetTickCount()));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Start of running

void ViewCenter::StartToRun(int fid)
{
    NKDbgPrintfW(u"[ViewCenter] => StartToRun(fid=[%d]) : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], "
                 u"active=[%d], osd=[%d], at [%ld]\r\n",
                 fid, m_nMode, m_nNaviMode, m_nInitMode, m_fidPermanent, GetActiveView(),
                 m_pOSD ? m_pOSD->GetOverlayPage() : -1, static_cast<long>(GetTickCount()));
    CViewUpdate update(this);
    if (m_pCenter)
        m_pCenter->StartSources();
    if (m_nMode <= VCMODE_STOPPED) {
        LoadLastStatus();
        const int old = m_nActivity;
        m_nActivity = -1;
        SetActivity(std::max(old, 0), 0, 0);
        if (m_nNaviMode < 2) {
            m_fidNavi = 0;
            if (IsNaviViewId(m_fidPermanent))
                m_fidPermanent = 0;
            m_atOSD = 0;
            m_fidOSD = 0;
            m_OSD = VCOSD_MAIN;
        }
        Broadcast(ACMD_APPPREPARE, 0);
        if (fid != 0)
            m_nInitMode = 1;
        BOOL run = TRUE;
        if (fid > FID_MENU_FIRST) {
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull : to Main) : modeRun\r\n");
            InitialMain(VCAT_START, fid);
        } else if (fid == 0 && m_nInitMode != 1) {
            run = FALSE;
        } else if (fid == 0 && !IsNaviViewId(m_fidPermanent)) {
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull : to Main) : modeRun\r\n");
            InitialMain(VCAT_START, 0);
        } else if (m_nNaviMode < NAVI_LAUNCHED) {
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull) : modePowerOff\r\n");
            run = FALSE;
        } else {
            const int magnitude = std::abs(m_fidNavi);
            m_fidNavi = 0;
            RunNavi(VCAT_START, fid ? fid : magnitude, IsAvOff() ? FID_AVOFF : 0);
            LowerSecondGate();
            if (m_fidCamera == 0 && m_pCenter && !m_pCenter->GetRequestB()) {
                RepaintNow();
                RaiseOutputGate();
            }
        }
        if (run) {
            m_nMode = VCMODE_RUN;
            if (m_pCenter)
                m_pCenter->SetExternalMute(FALSE);
            if (m_pOSD)
                m_pOSD->SetEnabled(TRUE);
            RepaintNow();
            if (m_fidCamera == 0) {
                LowerSecondGate();
                RaiseOutputGate();
            }
        } else {
            m_nMode = VCMODE_POWEROFF;
            if (m_pCenter)
                m_pCenter->SetExternalMute(TRUE);
            if (m_fidCamera == 0)
                LowerOutputGate();
            else
                RaiseOutputGate();
        }
        if (m_nMode > 5 && m_nTimerA > 0)
            StartTimer(&m_nTimerA);
    } else if (m_nMode == VCMODE_NULLNAVI) {
        if (fid > FID_MENU_FIRST) {
            if (m_pCenter)
                m_pCenter->SetExternalMute(FALSE);
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNullNavi : to Main) : modeRun\r\n");
            InitialMain(VCAT_START, fid);
            m_nMode = VCMODE_RUN;
        }
    } else if (m_nMode <= VCMODE_POWEROFF) {
        Broadcast(ACMD_APPPREPARE, 1);
        BOOL toMain;
        if (fid != 0) {
            m_nInitMode = 1;
            toMain = fid > FID_MENU_FIRST;
        } else {
            toMain = !IsNaviViewId(m_fidPermanent);
        }
        if (m_pOSD && !m_pOSD->IsEnabled())
            m_pOSD->SetEnabled(TRUE);
        if (toMain) {
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modePowerOff : to Main) : modeRun\r\n");
            InitialMain(VCAT_START, fid);
            m_nMode = VCMODE_RUN;
            m_nInitMode = 1;
            RepaintNow();
        } else if (m_nNaviMode < NAVI_LAUNCHED) {
            if (m_nNaviMode < NAVI_LAUNCHING)
                LaunchNaviSafe();
            m_nMode = VCMODE_NULLNAVI;
        } else {
            const int magnitude = std::abs(m_fidNavi);
            m_fidNavi = 0;
            if (IxKernelFrame* frame = GetKernelFrame()) {
                if (HWND hwnd = frame->GetWindowHandle())
                    InvalidateRect(hwnd, nullptr, FALSE);
            }
            ShowColorKeyPage(TRUE);
            RunNavi(VCAT_START, fid ? fid : magnitude, IsAvOff() ? FID_AVOFF : 0);
            LowerSecondGate();
            if (m_fidCamera == 0 && m_pCenter && !m_pCenter->GetRequestB()) {
                RepaintNow();
                RaiseOutputGate();
            }
            m_nMode = VCMODE_RUN;
        }
        if (m_pCenter)
            m_pCenter->SetExternalMute(FALSE);
        if (m_nMode > 5 && m_nTimerA > 0)
            StartTimer(&m_nTimerA);
        RaiseOutputGate();
    }
    NKDbgPrintfW(u"[ViewCenter] <= StartToRun(fid=[%d]) : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], "
                 u"active=[%d], osd=[%d], at [%ld]\r\n",
                 fid, m_nMode, m_nNaviMode, m_nInitMode, m_fidPermanent, GetActiveView(),
                 m_pOSD ? m_pOSD->GetOverlayPage() : -1, static_cast<long>(GetTickCount()));
}

void ViewCenter::InitialMain(int at, int fid)
{
    NKDbgPrintfW(u"[ViewCenter] InitialMain(fid=[%d]) : mode=[%d], navi-mode=[%d], permanent=[%d], active=[%d], "
                 u"osd=[%d], at [%ld]\r\n",
                 fid, m_nMode, m_nNaviMode, m_fidPermanent, GetActiveView(), m_pOSD ? m_pOSD->GetOverlayPage() : -1,
                 static_cast<long>(GetTickCount()));
    if (fid == 0 && MayBecomePermanent(m_fidPermanent))
        fid = m_fidPermanent;
    if (fid > FID_MENU_FIRST) {
        if (MayBecomePermanent(fid))
            m_fidPermanent = fid;
        else
            ClearPermanent();
    }
    int view = 0;
    int sel = 0;
    if (fid != 0) {
        IxArray<int> candidates{8};
        GetKeyCandidates(fid, &candidates);
        for (int i = 0; i < candidates.Count() && !view; ++i) {
            const int v = ResolveView(candidates[i], &sel, FALSE);
            if (v && IsScreen(v))
                view = v;
        }
    }
    for (int i = 0; i < m_history.Count() && !view; ++i) {
        const int entry = GetHistoryEntry(i);
        if (entry == FID_AVOFF || !IsHistoryView(entry, at))
            continue;
        const int v = ResolveView(entry, &sel, FALSE);
        if (v && IsScreen(v))
            view = v;
    }
    if (!view) {
        view = GetDefaultView(at, 0);
        sel = 0;
    }
    RunMain(at, view, sel);
    LowerSecondGate();
    if (m_fidCamera == 0 && m_pCenter && !m_pCenter->GetRequestB()) {
        RepaintNow();
        RaiseOutputGate();
    }
}

// ---------------------------------------------------------------------------
// Screen switching

void ViewCenter::RunMain(int at, int fidMain, int fidSel)
{
    // A screen that the frame lacks (its page could not be made) would leave
    // the unit dark: the 3D menu is always there.
    if (!IsScreen(fidMain) && IsScreen(FID_GATE)) {
        NKDbgPrintfW(u"[ViewCenter] RunMain() : no screen for fid=[%d], the 3D menu instead\r\n", fidMain);
        fidMain = FID_GATE;
        fidSel = 0;
    }
    NKDbgPrintfW(u"[ViewCenter] RunMain(at=[%d], fidMain=[%d], fidSel=[%d]) : mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 at, fidMain, fidSel, m_nMode, m_nNaviMode, m_fidPermanent, GetActiveView(),
                 m_pOSD ? m_pOSD->GetOverlayPage() : -1, static_cast<long>(GetTickCount()));
    const BOOL displayed = m_fidNavi > 0 || m_bNaviInitial;
    if (m_pOSD) {
        m_pOSD->SetSuppressed(TRUE);
        m_pOSD->ShowOverlay(FALSE);
    }
    if (!IsMenuView(fidMain) && !IsMediaPlayView(fidMain)) {
        int osd = FindLastMediaView(at, nullptr);
        if (!osd)
            osd = GetDefaultView(VCAT_AV, 0);
        if (osd && IsMediaPlayView(osd)) {
            m_OSD = VCOSD_MAIN;
            m_atOSD = at;
            m_fidOSD = osd;
            SetOsdPage(at, osd);
        }
    }
    IxKernelFrame* frame = GetKernelFrame();
    if (frame && GetActiveView() != fidMain)
        frame->SetActivePageById(fidMain, static_cast<LPARAM>(fidSel), 0);
    CloseVolumePopup(1);
    if (displayed)
        HideNavi();
    RestoreMainWindow();
    RequestSave(0);
}

void ViewCenter::RunNavi(int at, int fidNavi, int fidOSD)
{
    NKDbgPrintfW(u"[ViewCenter] RunNavi(at=[%d], fidNavi=[%d], fidOSD=[%d]) : mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 at, fidNavi, fidOSD, m_nMode, m_nNaviMode, m_fidPermanent, GetActiveView(),
                 m_pOSD ? m_pOSD->GetOverlayPage() : -1, static_cast<long>(GetTickCount()));
    if (m_pOSD)
        m_pOSD->SetSuppressed(FALSE);
    if (m_fidNavi == 0 && !m_bNaviInitial) {
        if (!fidNavi)
            fidNavi = FID_NAVI;
        if (!fidOSD)
            fidOSD = ChooseOsdView(at);
        m_OSD = (m_pOSD && !m_pOSD->GetActivePage()) ? VCOSD_NAVIASKED : VCOSD_NAVIASKEDPAGE;
        m_atOSD = at;
        m_fidOSD = fidOSD;
        ShowNavi(fidNavi);
        CloseVolumePopup(-1);
        RequestSave(0);
        return;
    }
    if (m_bNaviInitial)
        m_fidNavi = FID_NAVI;
    if (m_pNaviModel) {
        m_pNaviModel->SetLayout(std::max(m_nActivity, 0));
        m_pNaviModel->Show(fidNavi ? fidNavi : std::abs(m_fidNavi));
        m_pNaviModel->SyncView();
    }
    if (!fidOSD)
        fidOSD = ChooseOsdView(at);
    BOOL suppressed = FALSE;
    if (m_fidOSD != FID_AVOFF && m_nMode >= VCMODE_RUN) {
        ++m_nSuppress;
        m_bShowPending = TRUE;
        suppressed = TRUE;
    }
    ShowColorKeyPage(TRUE);
    m_OSD = VCOSD_NAVISHOWN;
    m_atOSD = at;
    m_fidOSD = fidOSD;
    SetOsdPage(at, fidOSD);
    if (fidNavi)
        m_fidNavi = m_fidNavi <= 0 ? -fidNavi : fidNavi;
    RepaintNow();
    if (m_bShowPending) {
        FitMainWindowToOsd();
        m_bShowPending = FALSE;
    }
    // The shown and hidden notices of this change are queued: they find the
    // depth back at rest.
    if (suppressed)
        --m_nSuppress;
    RequestSave(0);
}

void ViewCenter::InvokeView(int fid, int fidSel, int at)
{
    int where = 0;
    if (IsNaviViewId(fid)) {
        where = -fid;
    } else if (IsMediaPlayView(fid) && !IsMenuView(fid)) {
        if (MayBecomePermanent(fid))
            where = fid;
        else if (IsNaviViewId(m_fidPermanent))
            where = m_fidNavi > 0 ? -1 : -m_fidPermanent;
        else if (m_fidPermanent != 0)
            where = m_fidPermanent;
    }
    NKDbgPrintfW(u"[ViewCenter] InvokeView(fid=[%d], fidSel=[%d]) : WhereToGo=[%d], mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 fid, fidSel, where, m_nMode, m_nNaviMode, m_fidPermanent, GetActiveView(),
                 m_pOSD ? m_pOSD->GetOverlayPage() : -1, static_cast<long>(GetTickCount()));
    CViewUpdate update(this);
    const BOOL avOff = IsAvOff();
    if (where < 0) {
        if (m_nNaviMode < NAVI_LAUNCHED)
            return;
        if (where == -1) {
            if (avOff)
                PrepareAv();
            m_OSD = VCOSD_NAVISHOWN;
            m_atOSD = at;
            m_fidOSD = fid;
            SetOsdPage(at, fid);
        } else if (IsNaviViewId(fid)) {
            RunNavi(at, fid, 0);
        } else {
            if (avOff && fid)
                PrepareAv();
            RunNavi(at, 0, fid);
        }
        return;
    }
    if (avOff && fid != FID_GATE)
        PrepareAv();
    if (where == 0) {
        RunMain(at, fid, fidSel);
    } else {
        m_OSD = VCOSD_BESIDEPERMANENT;
        m_atOSD = at;
        m_fidOSD = fid;
        SetOsdPage(at, fid);
    }
}

int ViewCenter::ViewIsExeced(int fid)
{
    if (!(m_nMode == VCMODE_NULLNAVI || m_nMode >= VCMODE_RUN))
        return 0;
    if (IsNaviViewId(fid) && m_nNaviMode < NAVI_LAUNCHED) {
        if (m_fNaviAtFirst && m_nNaviMode > 2)
            PrepareNaviAtFirst();
        return 0;
    }
    if (const int last = FindLastView(0, FALSE)) {
        IxArray<int> exclusive{8};
        GetExclusiveViews(last, &exclusive);
        if (Contains(exclusive, fid)) {
            NKDbgPrintfW(u"[ViewCenter] ViewIsExeced() : canNOT run View since Exclusive, mode=[%d], fid=[%d], "
                         u"fidActive=[%d], at [%ld]\r\n",
                         m_nMode, fid, GetActiveView(), static_cast<long>(GetTickCount()));
            ExclusiveRefused(fid, GetActiveView());
            return 0;
        }
    }
    if (m_nMode >= VCMODE_RUN) {
        int sel = 0;
        const int view = ResolveView(fid, &sel, FALSE);
        if (!view || !(IsScreen(view) || IsNaviViewId(view))) {
            NKDbgPrintfW(u"[ViewCenter] ViewIsExeced() : no screen for fid=[%d], at [%ld]\r\n", fid,
                         static_cast<long>(GetTickCount()));
            return 0;
        }
        InvokeView(view, sel, 0);
        return 1;
    }
    StartToRun(fid);
    return 1;
}

int ViewCenter::ViewKeyIsInvoked(int fid)
{
    const BOOL navi = IsNaviViewId(fid);
    if (!(m_nMode == VCMODE_NULLNAVI || m_nMode >= VCMODE_RUN) || (navi && m_nNaviMode < NAVI_LAUNCHED)) {
        if (navi && m_fNaviAtFirst && m_nNaviMode > 2 && m_nNaviMode < NAVI_LAUNCHED)
            PrepareNaviAtFirst();
        m_fidWaitKey = fid;
        return 0;
    }
    IxArray<int> candidates{8};
    GetKeyCandidates(fid, &candidates);
    IxArray<int> cycle{8};
    GetKeyCycle(fid, &cycle);
    const int active = GetActiveView();
    const int activeGroup = GetViewGroup(active);
    if (activeGroup && Contains(candidates, activeGroup) && cycle.Count() > 0) {
        int start = cycle.IndexOfValue(active);
        if (start < 0)
            start = cycle.IndexOfValue(activeGroup);
        const int n = cycle.Count();
        for (int k = 1; k <= n; ++k) {
            const int entry = cycle[((start < 0 ? -1 : start) + k) % n];
            int sel = 0;
            const int v = ResolveView(entry, &sel, FALSE);
            if (v && IsScreen(v)) {
                InvokeView(v, sel, 0);
                return 1;
            }
        }
        return 0;
    }
    if (m_nMode == VCMODE_NULLNAVI) {
        StartToRun(fid);
        return 1;
    }
    for (int i = 0; i < candidates.Count(); ++i) {
        int sel = 0;
        const int v = ResolveView(candidates[i], &sel, FALSE);
        if (!v || !(IsScreen(v) || IsNaviViewId(v)))
            continue;
        if (v > FID_MENU_FIRST && MayBecomePermanent(v))
            m_fidPermanent = v;
        else if (!IsMenuView(v))
            ClearPermanent();
        InvokeView(v, sel, 0);
        return 1;
    }
    return 0;
}

void ViewCenter::ViewIsBack(int when, int fidFrom)
{
    NKDbgPrintfW(u"[ViewCenter] ViewIsBack() : mode=[%d], when=[%d], fid-from=[%d], permanent=[%d], at [%ld]\r\n",
                 m_nMode, when, fidFrom, m_fidPermanent, static_cast<long>(GetTickCount()));
    if (IsAvOff()) {
        RunNavi(VCAT_BACK, 0, FID_AVOFF);
        return;
    }
    int view = 0;
    int sel = 0;
    // The screen being left is no target even when it did not announce that
    // it left.
    for (int i = 0; i < m_history.Count() && !view; ++i) {
        const int entry = GetHistoryEntry(i);
        if ((fidFrom != 0 && entry == fidFrom) || !IsHistoryView(entry, when))
            continue;
        const int v = ResolveView(entry, &sel, FALSE);
        if (v && (IsScreen(v) || IsNaviViewId(v)))
            view = v;
    }
    if (!view) {
        view = GetDefaultView(when, 0);
        sel = 0;
    }
    InvokeView(view, sel, when);
}

void ViewCenter::ToMainView(int fid)
{
    if (m_bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    if (m_nMode < VCMODE_RUN)
        return;
    ++m_nSuppress;
    if (!fid)
        fid = FindLastView(0, FALSE);
    if (!fid)
        fid = GetDefaultView(VCAT_START, 0);
    if (!IsMenuView(fid))
        ClearPermanent();
    InvokeView(fid, 0, 0);
    --m_nSuppress;
}

void ViewCenter::ToNaviView(int fid)
{
    if (m_bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    if (m_nMode < VCMODE_RUN || m_nNaviMode < NAVI_LAUNCHED)
        return;
    if (!fid)
        fid = FID_NAVI;
    m_fidPermanent = fid;
    InvokeView(fid, 0, 0);
}

void ViewCenter::AvOff()
{
    if (m_bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    CViewUpdate update(this);
    if (m_pCenter)
        m_pCenter->RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    // The mark first, so that every way below shows it.
    RecordView(FID_AVOFF);
    if (m_nNaviMode < NAVI_LAUNCHED) {
        m_nMode = VCMODE_NULLNAVI;
    } else if (m_nActivity == 0) {
        RunNavi(VCAT_AV, 0, FID_AVOFF);
        LowerSecondGate();
        if (m_fidCamera == 0 && m_pCenter && !m_pCenter->GetRequestB()) {
            RepaintNow();
            RaiseOutputGate();
        }
    } else {
        SetActivity(0, -1, 0);
    }
    if (m_pCenter)
        m_pCenter->StopSources();
    Broadcast(ACMD_APPCLEANUP, 2);
}

void ViewCenter::AvOn()
{
    if (m_bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    CViewUpdate update(this);
    PrepareAv();
    // The mark goes, so that the view before it comes back.
    while (IsAvOff())
        DropView(FID_AVOFF);
    RunNavi(VCAT_AV, 0, 0);
    m_nMode = VCMODE_RUN;
}

void ViewCenter::ModeCycle()
{
    if (m_nMode != VCMODE_RUN)
        return;
    const int start = GetHistoryEntry(0);
    // The cycle holds the files, AUX and iPod views as their groups.
    int startEntry = start;
    const int startGroup = ViewGroupOf(start);
    if (startGroup == FID_GROUP_FILES || startGroup == FID_GROUP_AUX || startGroup == FID_GROUP_IPOD)
        startEntry = startGroup;
    const BOOL noMenu = (m_dwOptions & VCOPT_MODESKIPSMENU) != 0;
    int current = start;
    for (int step = 0; step < 32; ++step) {
        const int next = GetNextSourceView(current);
        if (!next || next == start || next == startEntry)
            return;
        int sel = 0;
        const int view = ResolveView(next, &sel, noMenu);
        if (view && IsScreen(view)) {
            InvokeView(view, sel, 0);
            return;
        }
        current = next;
    }
}

int ViewCenter::RunPermanentAware(int fid)
{
    if (!(m_nMode == VCMODE_NULLNAVI || m_nMode >= VCMODE_RUN))
        return 0;
    if (fid > FID_MENU_FIRST && MayBecomePermanent(fid))
        m_fidPermanent = fid;
    else
        ClearPermanent();
    return ViewIsExeced(fid);
}

// ---------------------------------------------------------------------------
// Navigation and cover steps used by the dispatcher

void ViewCenter::NaviIsClosed()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsClosed() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ", m_nMode,
                 m_nNaviMode, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_pNaviModel)), m_fidNavi);
    if (m_nMode != VCMODE_STOPPED)
        m_nNaviMode = NAVI_DESTROY;
}

void ViewCenter::DaemonIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] DaemonIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n", m_nMode,
                 m_nInitMode, m_nNaviMode, static_cast<long>(GetTickCount()));
    ToAccOn();
}

void ViewCenter::ShowColorKeyCover()
{
    if (m_bColorKeyCover)
        return;
    IxKernelFrame* frame = GetKernelFrame();
    if (IxElement* cover = MakeColorKeyCover()) {
        IxElementParams params;
        params.Clear();
        const RECT& rc = frame ? frame->GetRect() : RECT{0, 0, 800, 480};
        params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FID_COLORKEYCOVER, 0);
        cover->Create(&params);
        if (frame)
            frame->GetKernel()->PushTopLayer(cover, nullptr, 1);
        else
            ReleaseLayerView(cover);
    }
    if (m_fidCamera == 0)
        LowerOutputGate();
    m_bColorKeyCover = TRUE;
}

void ViewCenter::RemoveColorKeyCover()
{
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->PopLayer(FID_COLORKEYCOVER);
    RepaintNow();
    m_bColorKeyCover = FALSE;
    if (!(m_nMode == VCMODE_POWEROFF || (m_nMode < 5 && m_nInitMode == 0)))
        RaiseOutputGate();
}

void ViewCenter::HideNavi()
{
    if (m_pNaviModel) {
        if (m_fidNavi > 0)
            RestoreMainWindow();
        m_pNaviModel->Hide();
    }
    m_fidNavi = 0;
}

// ---------------------------------------------------------------------------
// Window placement

void ViewCenter::FitMainWindowToOsd()
{
    IxKernelFrame* frame = GetKernelFrame();
    HWND hwnd = frame ? frame->GetWindowHandle() : nullptr;
    if (!hwnd || !m_pOSD)
        return;
    RECT home = m_pOSD->GetHomeRect();
    if (home.right <= home.left)
        m_pOSD->GetRect(&home);
    SetWindowPos(hwnd, HWND_TOPMOST, home.left, home.top, home.right - home.left, home.bottom - home.top,
                 SWP_SHOWWINDOW);
    m_pOSD->SetRectNow(RECT{0, 0, home.right - home.left, home.bottom - home.top});
}

void ViewCenter::HideMainWindow()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return;
    ShowColorKeyPage(TRUE);
    frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
    frame->PopAllLayers();
    if (HWND hwnd = frame->GetWindowHandle()) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
        ShowWindow(hwnd, SW_HIDE);
    }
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

void ViewCenter::SetOsdPage(int at, int view)
{
    if (m_pOSD)
        m_pOSD->SetOverlayPage(at, view);
    if (view)
        RecordView(view);
}

int ViewCenter::ChooseOsdView(int at) const
{
    if (IsAvOff())
        return FID_AVOFF;
    if (const int media = FindLastMediaView(at, nullptr))
        return media;
    return const_cast<ViewCenter*>(this)->GetDefaultView(VCAT_AV, 0);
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
    if (m_bSecondGate && m_pCenter)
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
    if (IsNaviViewId(m_fidPermanent))
        m_fidPermanent = 0;
    m_fidNavi = 0;
    m_atOSD = 0;
    m_fidOSD = 0;
    m_OSD = VCOSD_MAIN;
}

void ViewCenter::ClearPermanent()
{
    m_fidPermanent = 0;
    if ((m_dwOptions & VCOPT_ACTIVITYONCLEAR) && m_nActivity > 0) {
        const int old = m_nActivity;
        m_nActivity = -1;
        SetActivity(old, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// What screens ask: the running view center answers through the shell query.

int CViewCenterQuery::LastView(BOOL noMenu)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->FindLastView(0, noMenu) : 0;
}

int CViewCenterQuery::LastSourceView(BOOL noMenu)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->FindLastSourceView(0, noMenu) : 0;
}

int CViewCenterQuery::NaviState()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc ? vc->GetNaviState() : 0;
}

BOOL CViewCenterQuery::ColorKeyCoverUp()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->IsColorKeyCoverUp();
}

BOOL CViewCenterQuery::PoweredOff()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && (vc->GetMode() == VCMODE_POWEROFF || (vc->GetMode() < 5 && vc->GetInitMode() == 0));
}

BOOL CViewCenterQuery::CameraUp()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->GetCameraView() != 0;
}

BOOL CViewCenterQuery::AvOff()
{
    ViewCenter* vc = ViewCenter::GetInstance();
    return vc && vc->IsAvOff();
}

int CViewCenterQuery::DeviceState(int device)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    IxModelCenter* center = vc ? vc->GetModelCenter() : nullptr;
    return center ? center->GetState(device) : 0;
}

int CViewCenterQuery::AliasState(int device)
{
    ViewCenter* vc = ViewCenter::GetInstance();
    IxModelCenter* center = vc ? vc->GetModelCenter() : nullptr;
    return center ? center->GetAliasState(device) : 0;
}

void CViewCenterQuery::LowerSecondGate()
{
    if (ViewCenter* vc = ViewCenter::GetInstance())
        vc->LowerSecondGate();
}

void CViewCenterQuery::RaiseOutputGate()
{
    if (ViewCenter* vc = ViewCenter::GetInstance())
        vc->RaiseOutputGate();
}

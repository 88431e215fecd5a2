#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewCenterQuery.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Window.h"
#include "platform/unit/UnitQuery.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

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

ViewCenter::ViewCenter(ViewId defaultMainView, int historyCapacity)
    : m_power(*this), m_osd(*this), m_history(historyCapacity), m_fidDefaultMain(defaultMainView)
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
        if (m_screen.nMode > ViewMode::Stopped)
            Power().ToAccOff();
        if (m_screen.pOsd) {
            if (IxKernelFrame* frame = GetKernelFrame())
                frame->DetachView(m_screen.pOsd);
            delete m_screen.pOsd;
            m_screen.pOsd = nullptr;
        }
        if (kernel) {
            kernel->RemoveListener(FixedFilter(), this);
            if (m_bListenedRegistered)
                kernel->RemoveListener(m_listened.Data(), this);
            kernel->Unsubscribe(IXA_DEVICEEVENT, this);
            kernel->KillTimer(this, 0);
        }
        m_bListening = FALSE;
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
            m_navi.FirstWaitIsOver();
        } else if (id == IxTimerId(&m_navi.nRetry)) {
            m_navi.LaunchNaviRetry();
        } else if (id == IxTimerId(&m_navi.nWatchdog)) {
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
            Power().PowerKeyWhileOff();
        else if (IsAvOff() && kind == AEV_SHORTPRESS)
            AvOn();
        else if (!IsAvOff() && kind == AEV_SHORTPRESS && m_navi.nMode >= NAVI_LAUNCHED)
            AvOff();
        else
            Power().ToPowerOff();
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

void ViewCenter::RecordView(ViewId fid)
{
    if (m_history.Record(fid))
        RequestSave(1);
}

void ViewCenter::DropView(ViewId fid)
{
    if (m_history.Drop(fid))
        RequestSave(1);
}

ViewId ViewCenter::FindLastView(int kind, BOOL noMenu) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = m_history.Entry(i);
        if (!self->IsHistoryView(v, kind) || (noMenu && self->IsMenuView(v)))
            continue;
        return v;
    }
    return FID_NONE;
}

ViewId ViewCenter::FindLastSourceView(int kind, BOOL noMenu) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = m_history.Entry(i);
        if (!IsSourceView(v) || !self->IsHistoryView(v, kind) || (noMenu && self->IsMenuView(v)))
            continue;
        return v;
    }
    return FID_NONE;
}

ViewId ViewCenter::FindLastMediaView(int kind, const IxArray<int>* filter) const
{
    auto* self = const_cast<ViewCenter*>(this);
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = GetHistoryEntry(i);
        if (!self->IsHistoryView(v, kind) || !self->IsMediaPlayView(v))
            continue;
        if (filter && Contains(*filter, v))
            continue;
        if (!self->IsViewDevicePresent(v))
            continue;
        return v;
    }
    return FID_NONE;
}

BOOL ViewCenter::IsAvOff() const
{
    return m_history.Count() > 0 && m_history.Newest() == FID_AVOFF;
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
    m_placement.LayerOverMapIsGone();
    for (UnitQuery question : {UnitQuery::ShownView, UnitQuery::MainVolume})
        platform::PublishUnitAnswer(question, AnswerUnitQuery(question));
}

BOOL ViewCenter::IsScreen(ViewId fid) const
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

ViewId ViewCenter::ResolveView(ViewId view, int* selection, BOOL noMenu)
{
    int sel = 0;
    if (FindViewGroup(view)) {
        ViewId found = FID_NONE;
        for (int i = 0; i < m_history.Count() && !found; ++i) {
            const ViewId v = GetHistoryEntry(i);
            if (IsViewInGroup(v, view) && IsHistoryView(v, 0))
                found = v;
        }
        view = found ? found : GetDefaultView(0, view);
    }
    ViewId result = view;
    if (const int base = GetCommandBase(view)) {
        IxArray<int> family{8};
        if (m_pCenter)
            m_pCenter->Devices().CollectFamily(base, &family, FALSE);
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
            result = FID_NONE;
        }
    }
    if (noMenu && result && IsMenuView(result)) {
        result = FID_NONE;
        sel = 0;
    }
    if (selection)
        *selection = sel;
    return result;
}

BOOL ViewCenter::IsViewDevicePresent(ViewId view)
{
    const int base = GetCommandBase(view);
    if (!base)
        return TRUE;
    IxArray<int> family{8};
    if (m_pCenter)
        m_pCenter->Devices().CollectFamily(base, &family, FALSE);
    for (int i = 0; i < family.Count(); ++i) {
        if (family[i] > 0)
            return TRUE;
    }
    return FALSE;
}

ViewId ViewCenter::GetDefaultView(int, ViewId group)
{
    return DefaultViewOfGroup(group, m_fidDefaultMain);
}

BOOL ViewCenter::IsMediaPlayView(ViewId view)
{
    return IsMediaPlayViewId(view);
}

BOOL ViewCenter::IsMenuView(ViewId view)
{
    return IsMenuViewId(view);
}

BOOL ViewCenter::IsHistoryView(ViewId view, int kind)
{
    // The AV choices (at 3 and 4) pass over the menus.
    return (kind == 3 || kind == 4) ? !CViewHistory::IsPassedOver(view, IsMenuView(view)) : TRUE;
}

BOOL ViewCenter::IsViewInGroup(ViewId view, ViewId group)
{
    return IsViewInViewGroup(view, group);
}

ViewId ViewCenter::GetNextSourceView(ViewId view)
{
    return NextSourceViewOf(view);
}

ViewId ViewCenter::GetMainView(ViewId view)
{
    return MainViewOf(view);
}

ViewId ViewCenter::GetCommandGroup(int device)
{
    return CommandGroupOf(device);
}

int ViewCenter::GetCommandBase(ViewId groupOrView)
{
    return CommandBaseOf(groupOrView);
}

// ---------------------------------------------------------------------------
// Slots with ViewCenter's own bodies

void ViewCenter::CloseVolumePopup(int value)
{
    IxKernelFrame* frame = GetKernelFrame();
    if (value >= 0 && frame && frame->IsLayerShown(FID_VOLUME))
        frame->PopLayer(FID_VOLUME);
}

int ViewCenter::SetActivity(int activity, int where, ViewId fid)
{
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return 0;
    }
    if (activity == m_screen.nActivity
        && (where == 0 || (where == 1 && m_screen.fidNavi == 0) || (where == -1 && m_screen.fidNavi != 0))) {
        if (where < 0 && m_screen.nActivity != 0)
            m_placement.RaiseMainWindow();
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
            Osd().RebuildOsdLayer();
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
    if (IxKernel* kernel = IxGetKernel())
        kernel->SetTimer(this, IxTimerId(member), *member);
}

void ViewCenter::StopTimer(int* member)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, IxTimerId(member));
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

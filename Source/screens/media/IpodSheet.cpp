#include "Source/screens/media/IpodSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/IpodModel.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/IpodReadingPanel.h"
#include "Source/screens/media/IpodVideoSheet.h"
#include "Source/ui/SheetCodes.h"

#include <new>

namespace {

// Whether the page shows its status message (the iPod being read).
bool StatusOpen(const CModelSheet* page)
{
    return page && page->GetPopupState() != MSU_NONE;
}

// The pages asked for, the message layer and device events, heard while
// attached.
constexpr int kIpodSubscribed[] = {IPS_SHOWMUSIC, IPS_SHOWVIDEO, IPM_MESSAGELAYER, IXA_DEVICEEVENT};

} // namespace

CiPodSheet::CiPodSheet()
{
    SetId(FID_IPOD);
    SetFlags(IXF_CREATEONACTIVATE, 0); // the pages are made when first shown
    m_heard.Hear({{IPM_SHOWWAIT, AEV_DEFAULT}, {IPM_SHOWLOADING, AEV_DEFAULT}});
    m_heard.Subscribe(kIpodSubscribed);
}

CiPodSheet::~CiPodSheet() = default;

int CiPodSheet::OnCreate(const IxElementParams* params)
{
    const int r = IxSheet::OnCreate(params);
    if (auto* music = new (std::nothrow) CiPodMusicSheet) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), FID_IPOD_MUSIC, 0);
        music->Create(&place);
        AddPage(music);
        m_pMusic = music;
    }
    if (auto* video = new (std::nothrow) CiPodVideoSheet) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), FID_IPOD_VIDEO, 0);
        video->Create(&place);
        AddPage(video);
        m_pVideo = video;
    }
    if (auto* panel = new (std::nothrow) CiPodReadingPanel) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), IPR_PANEL, IXF_HIDDEN | IXF_HITCLIENT);
        panel->Create(&place);
        AddChild(panel);
        m_pPanel = panel;
    }
    IxSheet* first = s_fiPodAttached ? static_cast<IxSheet*>(m_pMusic) : static_cast<IxSheet*>(m_pVideo);
    if (first)
        SetActivePage(first, 0, 0);
    return r;
}

LRESULT CiPodSheet::OnEvent(int code, LPARAM param)
{
    m_heard.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        BroadcastViewEntered(FID_IPOD);
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        if (IsLayerShown(IPB_LOADINGVIEW))
            PopLayerLater(IPB_LOADINGVIEW);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == WaitTimerId()) {
            KillElementTimer(this, WaitTimerId());
            PopLayerLater(IPB_WAITVIEW);
            return 1;
        }
        break;
    default:
        break;
    }
    return IxSheet::OnEvent(code, param);
}

int CiPodSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case IPS_SHOWMUSIC:
        return ShowMusicPage();
    case IPS_SHOWVIDEO:
        return ShowVideoPage();
    case IPM_MESSAGELAYER:
        PopLayerLater(IPM_MESSAGELAYER);
        return 1;
    case IXA_DEVICEEVENT:
        OnDeviceEvent(kind, static_cast<int>(param));
        return 0; // the other screens hear it too
    case IPM_SHOWWAIT:
        ShowWaitView();
        return 0;
    case IPM_SHOWLOADING:
        // Queued by a page as its status message opens, a message closed
        // before this came has nothing left to show the view for: pushed
        // now, the view would stand over the page (a window of its own,
        // taking the page's touches) with no one left to take it away.
        if (param != IPM_LOADING_FORSTATUS || StatusOpen(m_pMusic) || StatusOpen(m_pVideo))
            ShowLoadingView();
        return 0;
    default:
        return IxSheet::ActionIsInvoked(code, kind, param);
    }
}

void CiPodSheet::ShowWaitView()
{
    PushBusyView(IPB_WAITVIEW);
    if (m_nWaitTimeout != 0)
        SetElementTimer(this, WaitTimerId(), m_nWaitTimeout);
}

void CiPodSheet::ShowLoadingView()
{
    PushBusyView(IPB_LOADINGVIEW);
}

void CiPodSheet::PushBusyView(int id)
{
    if (m_nPushing == id || IsLayerShown(id))
        return;
    IxElement* view = id == IPB_WAITVIEW ? NewIpodWaitView() : NewIpodLoadingView();
    if (!view)
        return;
    // A push first runs the actions queued before it, among them the second
    // show of a track's start: that one finds this view on its way instead
    // of pushing another, which the one removal would leave over the page.
    const int outer = m_nPushing;
    m_nPushing = id;
    if (id == IPB_WAITVIEW)
        PushLayer(this, view, -1, FALSE);
    else
        PushTopLayer(this, view, 0, FALSE);
    m_nPushing = outer;
}

int CiPodSheet::ShowPage(BOOL video)
{
    IxSheet* target = video ? static_cast<IxSheet*>(m_pVideo) : static_cast<IxSheet*>(m_pMusic);
    if (!target || GetActivePage() == target)
        return 1;
    if (s_fiPodModeChanging)
        return 1;
    s_fiPodModeChanging = 1;
    if (m_pPanel)
        m_pPanel->ShowMessage(IpodMessage::ChangingMode);
    Redraw();
    RepaintNow(FALSE);
    SwitchIpodModels(video);
    if (GetActivePage() != target)
        SetActivePage(target, 0, 0);
    return 1;
}

void CiPodSheet::OnDeviceEvent(int kind, int device)
{
    if (device == DEVNO_USB) {
        // The hard disk: only the video page has a capture button.
        if (!m_pVideo || GetActivePage() != m_pVideo)
            return;
        if (kind == AEV_DEFAULT)
            m_pVideo->UpdateCaptureButton();
        else if (kind == AEV_DETACH)
            SetChildVisibleInside(m_pVideo, IPV_CAPTURE, FALSE, TRUE);
        return;
    }
    if (device != DEVNO_IPOD)
        return;
    if (kind == AEV_DETACH) {
        if (IsLayerShown(IPB_WAITVIEW))
            PopLayerLater(IPB_WAITVIEW);
        // The connection given up while the iPod stays on its connector
        // (it stopped answering) asks for it to be plugged in again.
        if (m_pPanel)
            m_pPanel->ShowMessage(IsIpodOffItsConnector() ? IpodMessage::NotConnected : IpodMessage::PoorConnection);
        Redraw();
        RepaintNow(FALSE);
        PushGlobalAction(IPM_STOPWORK, AEV_DEFAULT, 0);
    } else if (kind == AEV_ATTACH) {
        if (m_pMusic && GetActivePage() != m_pMusic)
            SetActivePage(m_pMusic, 0, 0);
    }
}

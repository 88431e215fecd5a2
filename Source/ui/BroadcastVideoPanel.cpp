#include "Source/ui/BroadcastVideoPanel.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/RadioModel.h"

namespace {

// The model's video states that keep the video plane dark.
constexpr DWORD kVideoBlocked = MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT;

} // namespace

CBroadcastVideoPanel::CBroadcastVideoPanel(RadioModel* model, int idleMs) : IxIdleTimerView(idleMs), m_pModel(model)
{
    if (m_pModel)
        m_pModel->AddRef();
    // The model broadcasts its tune start and the video's pause and resume
    // to every view; the park brake is everyone's news.
    m_filter[0] = IxActionWord(RKE_TUNESTART, AEV_DEFAULT);
    m_filter[1] = IxActionWord(RKE_VIDEORESUMED, AEV_DEFAULT);
    m_filter[2] = IxActionWord(RKE_VIDEOPAUSED, AEV_DEFAULT);
    m_filter[3] = IxActionWord(ACMD_PARKBRAKE, 0);
}

CBroadcastVideoPanel::~CBroadcastVideoPanel()
{
    Detach();
    if (m_pColourKey)
        m_pColourKey->Release();
    if (m_pStandIn)
        m_pStandIn->Release();
    if (m_pModel)
        m_pModel->Release();
}

void CBroadcastVideoPanel::SetPictures(IxImage* colourKey, IxImage* standIn)
{
    if (m_pColourKey)
        m_pColourKey->Release();
    if (m_pStandIn)
        m_pStandIn->Release();
    m_pColourKey = colourKey;
    m_pStandIn = standIn;
}

BOOL CBroadcastVideoPanel::VideoAllowed() const
{
    if (!m_pModel || m_pModel->IsScanning())
        return FALSE;
    const DWORD status = m_pModel->GetStatus();
    if (!(status & MSB_VIDEOON) || (status & kVideoBlocked))
        return FALSE;
    IxModelCenter* center = IxModelCenter::GetInstance();
    return !(center && center->IsDeviceMounted102());
}

BOOL CBroadcastVideoPanel::ShowsVideo() const
{
    return m_pColourKey && !m_bVideoHidden && VideoAllowed();
}

BOOL CBroadcastVideoPanel::VideoRectInPanel(RECT* out) const
{
    RadioRect video{};
    if (!m_pModel || !out || !m_pModel->Video().GetVideoRect(&video))
        return FALSE;
    // The model's rectangle is on the screen; the panel draws in its own
    // coordinates.
    int x = 0;
    int y = 0;
    for (const IxElement* e = this; e; e = e->GetParent()) {
        RECT rc{};
        e->GetRect(&rc);
        x += rc.left;
        y += rc.top;
    }
    *out = RECT{video.left - x, video.top - y, video.right - x, video.bottom - y};
    return TRUE;
}

void CBroadcastVideoPanel::Draw(IxPaintRecord* record)
{
    if (record) {
        const RECT whole{0, 0, Width(), Height()};
        RECT video{};
        if (ShowsVideo() && VideoRectInPanel(&video))
            DrawFramed(record, m_pColourKey, video, m_pStandIn);
        else if (m_pStandIn)
            m_pStandIn->Draw(record->dc, whole, &record->clip);
    }
    IxIdleTimerView::Draw(record);
}

void CBroadcastVideoPanel::Attach()
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || m_bListening)
        return;
    m_bListening = kernel->AddListener(m_filter, this);
    if (m_pModel)
        kernel->Subscribe(m_pModel->GetModelId(), this);
    m_bVideoHidden = !VideoAllowed();
}

void CBroadcastVideoPanel::Detach()
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || !m_bListening)
        return;
    kernel->RemoveListener(m_filter, this);
    if (m_pModel)
        kernel->Unsubscribe(m_pModel->GetModelId(), this);
    m_bListening = FALSE;
}

LRESULT CBroadcastVideoPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        Detach();
    return IxIdleTimerView::OnEvent(code, param);
}

int CBroadcastVideoPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        OnNotice(kind);
        return 0;
    }
    if (code == ACMD_PARKBRAKE
        || ((code == RKE_TUNESTART || code == RKE_VIDEORESUMED || code == RKE_VIDEOPAUSED) && kind == AEV_DEFAULT)) {
        OnNotice(code);
        return 0; // everyone's news
    }
    return IxIdleTimerView::ActionIsInvoked(code, kind, param);
}

void CBroadcastVideoPanel::OnNotice(int kind)
{
    switch (kind) {
    case RKE_TUNESTART:
        RepaintVideo();
        break;
    // Every change of what lets the video show looks again whether it may:
    // a panel that came while the video was off shows it once it is on.
    case RN_VIDEOON:
    case RN_VIDEOOFF:
    case RKE_VIDEORESUMED:
    case RKE_VIDEOPAUSED:
    case RN_SCANEND:
    case RN_SCANEND + 1:
    case ACMD_PARKBRAKE:
        if (m_pColourKey)
            m_bVideoHidden = !VideoAllowed();
        RepaintVideo();
        break;
    case RN_SCANCOUNT:
        m_bVideoHidden = TRUE;
        RepaintVideo();
        break;
    default:
        break;
    }
}

void CBroadcastVideoPanel::RepaintVideo()
{
    if (m_pColourKey)
        InvalidateArea(nullptr, IXINV_UPDATE);
}

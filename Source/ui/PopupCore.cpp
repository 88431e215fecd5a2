#include "Source/ui/PopupCore.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ServiceCodes.h"

namespace {

int NoticeOf(PopupEnd end)
{
    switch (end) {
    case PopupEnd::Ok:
        return PPN_OK;
    case PopupEnd::Cancel:
        return PPN_CANCEL;
    default:
        return PPN_CLOSED;
    }
}

// The modal loop's result.
int ResultOf(PopupEnd end)
{
    switch (end) {
    case PopupEnd::Ok:
        return 1;
    case PopupEnd::Cancel:
        return 2;
    default:
        return 0;
    }
}

BOOL Tells(PopupNotices notices, PopupEnd end)
{
    switch (notices) {
    case PopupNotices::All:
        return TRUE;
    case PopupNotices::NotClosed:
        return end != PopupEnd::Closed;
    default:
        return FALSE;
    }
}

} // namespace

template <class View>
CPopupCore<View>::CPopupCore(int timeoutMs, PopupNotices notices, PopupTimeoutStart start)
    : m_nTimeout(timeoutMs > 0 ? timeoutMs : 0), m_notices(notices), m_start(start)
{
}

template <class View> CPopupCore<View>::~CPopupCore()
{
    // Only a popup still attached as a layer is being taken away by its
    // deletion (one never shown, or whose frame has closed, says nothing).
    if (m_bAnswered || !this->HasFlag(IXF_ACTIVE))
        return;
    m_bAnswered = TRUE;
    if (m_bModal) {
        // Off the layer stack first: ending the loop removes the modal layer,
        // which must not delete this popup a second time.
        if (IxKernel* kernel = IxGetKernel())
            kernel->ForgetElement(this);
    }
    Deliver(PopupEnd::Closed);
}

template <class View> BOOL CPopupCore<View>::Prepare(int id, const RECT& rect)
{
    if (!IxGetKernel() || id < 1 || m_bShown)
        return FALSE;
    IxElementParams params{};
    params.Clear();
    params.Set(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, id, 0);
    this->Create(&params);
    m_bShown = TRUE;
    return TRUE;
}

template <class View> BOOL CPopupCore<View>::Show(IxElement* owner, int id, const RECT& rect, int priority)
{
    if (!Prepare(id, rect))
        return FALSE;
    PushOwnLayer(owner, priority);
    return TRUE;
}

template <class View> void CPopupCore<View>::PushOwnLayer(IxElement* owner, int priority)
{
    PushLayer(owner, this, priority, owner == nullptr);
}

template <class View> int CPopupCore<View>::ShowModal(IxElement* owner, int id, const RECT& rect)
{
    if (!Prepare(id, rect))
        return -1;
    m_bModal = TRUE;
    IxLayerRecord record{this, owner};
    // The popup is gone once the loop has ended.
    return static_cast<int>(IxGetKernel()->Service(IXSVC_MODAL, &record, 0));
}

template <class View> void CPopupCore<View>::StartTimeout()
{
    if (m_nTimeout > 0 && !m_bAnswered)
        SetElementTimer(this, TimerId(), m_nTimeout);
}

template <class View> void CPopupCore<View>::Answer(PopupEnd end)
{
    if (m_bAnswered)
        return;
    m_bAnswered = TRUE;
    KillElementTimer(this, 0);
    Deliver(end);
}

template <class View> void CPopupCore<View>::Deliver(PopupEnd end)
{
    const int id = this->GetId();
    const BOOL button = end == PopupEnd::Ok || end == PopupEnd::Cancel;
    // A modal popup's buttons answer through the loop alone.
    if (Tells(m_notices, end) && !(m_bModal && button))
        PostElementNotify(this, id, NoticeOf(end), 0);
    if (m_bModal) {
        // The loop removes the modal layer: the popup may be gone after this.
        // (A loop that has ended already is left as it is.)
        EndModal(ResultOf(end));
        return;
    }
    // A popup taken away is going already; asking for its layer's removal
    // again could take a newer popup of the same id with it.
    if (end != PopupEnd::Closed)
        PopLayerLater(id);
}

template <class View> LRESULT CPopupCore<View>::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        if (m_start == PopupTimeoutStart::Attach)
            StartTimeout();
        break;
    case IXEV_PAUSED:
        if (m_start == PopupTimeoutStart::FirstPause)
            StartTimeout();
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == TimerId()) {
            Answer(PopupEnd::TimeOut);
            return 1;
        }
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        // Taken away before it answered (a modal loop still running ends).
        if (!m_bAnswered) {
            m_bAnswered = TRUE;
            IxElementWatch self(this);
            Deliver(PopupEnd::Closed);
            if (!self.Alive())
                return 1;
        }
        break;
    default:
        break;
    }
    return View::OnEvent(code, param);
}

template <class View> int CPopupCore<View>::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (kind == AEV_DEFAULT && (code == BTN_POPUP_OK || code == BTN_POPUP_CANCEL)) {
        Answer(code == BTN_POPUP_OK ? PopupEnd::Ok : PopupEnd::Cancel);
        return 1;
    }
    return View::ActionIsInvoked(code, kind, param);
}

template class CPopupCore<IxView>;
template class CPopupCore<IxChildWindowView>;

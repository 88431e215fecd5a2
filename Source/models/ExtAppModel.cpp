/*
 * Keeps an external program's state for its model and passes the model's requests on to the
 * program's link, which the model owns and deletes. Launch, Show and Hide move the state through
 * idle, launching, ready, showing, shown and hidden, and each picks the link operation that fits
 * the current state. Without a link the state still moves and the call is dropped. The link's
 * reports come back as MLA_EXTAPPREPORT actions that name the link by its weak handle. OnReport
 * turns them into the model's notices, the ready state and the video status bits.
 */
#include "Source/models/ExtAppModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

ExtAppModel::ExtAppModel(int modelId, IxExtAppBridge* bridge) : IxModel(modelId), m_pBridge(bridge) {}

ExtAppModel::~ExtAppModel()
{
    delete m_pBridge;
}

int ExtAppModel::Launch()
{
    // A second launch while one is under way or done is refused. The link's own answer is ignored,
    // so 1 only means the state moved.
    if (m_nState != EXTAPP_IDLE)
        return 0;
    m_nState = EXTAPP_LAUNCHING;
    if (m_pBridge)
        m_pBridge->AppLaunch();
    return 1;
}

// The state and layout reset even when the link refuses or is missing, so the next Show starts
// from layout 0.
LRESULT ExtAppModel::Stop(int flag)
{
    const LRESULT answer = m_pBridge ? m_pBridge->AppStop(flag) : 0;
    m_nState = EXTAPP_IDLE;
    m_nLayout = 0;
    return answer;
}

int ExtAppModel::GetLayout() const
{
    return m_pBridge ? m_pBridge->AppGetLayout() : 0;
}

void ExtAppModel::HoldView(BOOL on, int value)
{
    if (m_pBridge)
        m_pBridge->AppHold(on, value);
}

void ExtAppModel::SyncView()
{
    if (m_pBridge)
        m_pBridge->AppSync();
}

void ExtAppModel::SetLayout(int layout)
{
    // The layout is kept in every state for the next Show; only a picture that is showing or shown
    // gets it at once.
    m_nLayout = layout;
    if ((m_nState == EXTAPP_SHOWING || m_nState == EXTAPP_SHOWN) && m_pBridge)
        m_pBridge->AppSetLayout(layout);
}

LRESULT ExtAppModel::Show(int flag)
{
    if (m_nState == EXTAPP_SHOWING || m_nState == EXTAPP_SHOWN)
        return m_pBridge ? m_pBridge->AppShowAgain(flag) : 0;
    if (m_pBridge)
        m_pBridge->AppShow(flag, m_nLayout);
    m_nState = EXTAPP_SHOWING;
    return 1;
}

int ExtAppModel::Hide()
{
    // A show the program has not confirmed yet is withdrawn rather than hidden. In any other state
    // nothing changes and 0 returns.
    if (m_nState == EXTAPP_SHOWING) {
        if (m_pBridge)
            m_pBridge->AppCancelShow();
    } else if (m_nState == EXTAPP_SHOWN) {
        if (m_pBridge)
            m_pBridge->AppHide();
    } else {
        return 0;
    }
    m_nState = EXTAPP_HIDDEN;
    return 1;
}

int ExtAppModel::Notify(int value)
{
    if (m_pBridge)
        m_pBridge->AppNotify(value);
    return 1;
}

void ExtAppModel::VideoIsReady()
{
    // Ready and showing both become shown. A repeat while shown only repeats the notice, and the
    // idle, launching and hidden states ignore it.
    if (m_nState == EXTAPP_READY || m_nState == EXTAPP_SHOWING) {
        m_nState = EXTAPP_SHOWN;
        m_dwStatus |= MSB_VIDEOREADY;
        Notify(NAVIN_SHOWN, 0);
    } else if (m_nState == EXTAPP_SHOWN) {
        Notify(NAVIN_SHOWN, 0);
    }
}

int ExtAppModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == IXA_BROADCASTMESSAGE) {
        if (m_pBridge)
            m_pBridge->AppEvent(kind, param);
        return 1;
    }
    if (code != MLA_EXTAPPREPORT)
        return 0;
    // Only the model's own link reports to it.
    if (!m_pBridge || IxWeakRef<IxExtAppBridge>::Adopt(param).Get() != m_pBridge)
        return 0;
    OnReport(kind);
    return 1;
}

void ExtAppModel::OnReport(int report)
{
    // The hidden and off-wait bits count as not showing even with MSB_VIDEOON set, so a VisibleSet
    // in that case notifies video on again.
    const BOOL videoShowing = (m_dwStatus & MSB_VIDEOON) && !(m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT));
    switch (static_cast<LumoNotice>(report)) {
    case LumoNotice::WarningClosed:
        Notify(NAVIN_INITIAL, 0);
        break;
    case LumoNotice::WindowKnown:
        Notify(NAVIN_PREPARED, 0);
        break;
    case LumoNotice::Started:
        // A start from idle is taken too, as well as one after Launch; a model that is already
        // ready or past it keeps its state.
        if (m_nState != EXTAPP_IDLE && m_nState != EXTAPP_LAUNCHING)
            break;
        NKDbgPrintfW(u"[ExtAppModel] mmnReady : prepare to ready, state=[%d], at [%ld]\r\n", m_nState,
                     static_cast<long>(GetTickCount()));
        Notify(NAVIN_LAUNCHED, 0);
        m_nState = EXTAPP_READY;
        break;
    case LumoNotice::LayoutChanged:
        VideoIsReady();
        break;
    case LumoNotice::VisibleSet:
        if (videoShowing)
            break;
        m_dwStatus |= MSB_VIDEOON;
        Notify(NAVIN_VIDEOON, 0);
        break;
    case LumoNotice::Hidden:
        if (!videoShowing)
            break;
        m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOON);
        Notify(NAVIN_VIDEOOFF, 0);
        break;
    default:
        break;
    }
}

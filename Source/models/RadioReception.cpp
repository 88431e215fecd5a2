// What a radio model hears of its station: the level poll, the status pair,
// the texts and the list.
#include "Source/models/RadioReception.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/models/RadioModel.h"

using devices::TunerResult;

// Returns the cached level. Only while tuned with no level known (-1) does it ask the bridge once,
// scaling the status triple through the model's SignalLevel; a failed status read leaves -1.
int RadioReception::GetSignal()
{
    devices::XxBridgeDevice* bridge = m_model.m_pBridge;
    if (m_model.m_nState == RADIO_TUNED && m_nLevel < 0 && bridge) {
        devices::TunerStatus status;
        if (bridge->GetStatus(&status) == TunerResult::Done)
            m_nLevel = m_model.SignalLevel(status.a, status.b, status.c);
    }
    return m_nLevel;
}

// The interval is stored even when not tuned or while the video's ready delay is pending, so Tuned
// or VideoSettled can start the timer later. An unchanged interval does nothing.
void RadioReception::SetStatusPoll(int intervalMs)
{
    if (intervalMs == m_nPollInterval)
        return;
    m_nPollInterval = intervalMs;
    IxKernel* kernel = IxGetKernel();
    if (m_model.m_nState != RADIO_TUNED || !kernel || m_model.m_video.ReadyPending())
        return;
    if (intervalMs > 0)
        IxSetTimer(&m_model, IxTimerId(&m_nPollInterval), intervalMs);
    m_model.Notify(RN_LEVEL, m_nLevel);
}

void RadioReception::StopStatusPoll()
{
    if (m_nPollInterval == 0)
        return;
    m_nPollInterval = 0;
    StopPollTimer();
}

// The timer id is the address of m_nPollInterval, which gives this object its own id among the
// model's timers.
void RadioReception::StopPollTimer()
{
    IxKillTimer(&m_model, IxTimerId(&m_nPollInterval));
}

void RadioReception::Clear()
{
    m_nLevel = -1;
    // -1 marks each value as unknown, so the next poll sees a change and notifies again.
    m_status[0] = m_status[1] = -1;
    m_strText1.Release();
    m_strText2.Release();
    m_listData.clear();
}

void RadioReception::Tuned()
{
    if (m_nPollInterval <= 0)
        return;
    IxSetTimer(&m_model, IxTimerId(&m_nPollInterval), m_nPollInterval);
}

void RadioReception::VideoSettled()
{
    if (m_model.m_nState != RADIO_TUNED || !m_model.m_pBridge)
        return;
    // The timer is armed only if none is set, so a poll already started by Tuned keeps its
    // schedule.
    if (m_nPollInterval > 0 && !IxIsTimerSet(&m_model, IxTimerId(&m_nPollInterval))) {
        IxSetTimer(&m_model, IxTimerId(&m_nPollInterval), m_nPollInterval);
        m_model.Notify(RN_LEVEL, m_nLevel);
    }
    TextChanged(TRUE);
    TextChanged(FALSE);
}

BOOL RadioReception::OnTimer(UINT_PTR id)
{
    if (id != IxTimerId(&m_nPollInterval))
        return FALSE;
    PollStatus();
    return TRUE;
}

void RadioReception::PollStatus()
{
    devices::XxBridgeDevice* bridge = m_model.m_pBridge;
    if (m_model.m_nState != RADIO_TUNED || !bridge)
        return;
    devices::TunerStatus status;
    if (bridge->GetStatus(&status) != TunerResult::Done)
        return;
    const int level = m_model.SignalLevel(status.a, status.b, status.c);
    if (level != m_nLevel) {
        // RN_RECEPTION fires when the level drops to 0 or rises from 0 or unknown. Its value tells
        // whether the level before was above 0: 3 to 0 sends 1, and 0 to 4 sends 0.
        if (level == 0 || m_nLevel < 1)
            m_model.Notify(RN_RECEPTION, m_nLevel > 0);
        m_nLevel = level;
        m_model.Notify(RN_LEVEL, level);
    }
    // Only a and b are compared, so a change of c alone can move the level without sending
    // RN_STOPPED.
    if (status.a != m_status[0] || status.b != m_status[1]) {
        m_status[0] = status.a;
        m_status[1] = status.b;
        m_model.Notify(RN_STOPPED, 0);
    }
}

void RadioReception::TextChanged(BOOL first)
{
    devices::XxBridgeDevice* bridge = m_model.m_pBridge;
    IxString text;
    const TunerResult got = first ? bridge->GetTextData(&text) : bridge->GetTextData2(&text);
    IxString& kept = first ? m_strText1 : m_strText2;
    // A failed read or an unchanged text keeps the old text and sends nothing.
    if (got == TunerResult::Done && !text.Equals(kept)) {
        kept = text;
        m_model.Notify(first ? RN_TEXT1 : RN_TEXT2, !kept.IsEmpty());
    }
}

void RadioReception::ListChanged()
{
    // The list is emptied before the bridge fills it, so nothing of the old list survives. RN_LIST
    // carries whether the new list has entries.
    m_listData.clear();
    m_model.m_pBridge->GetListData(&m_listData);
    m_model.Notify(RN_LIST, !m_listData.empty());
}

/*
 * Builds a zero-ended action filter and a list of subscription ids while idle, then registers both
 * with the global kernel for one receiver. Listening stops on request, on detach or in the
 * destructor, each time through the stored receiver.
 */
#include "Lib_cpp/kernel/ListenScope.h"

#include "Lib_cpp/kernel/Kernel.h"

#include <algorithm>

IxListenScope::IxListenScope(std::initializer_list<Row> rows) : IxListenScope()
{
    Hear(rows);
}

IxListenScope::~IxListenScope()
{
    if (m_pReceiver)
        Listen(m_pReceiver, FALSE);
}

void IxListenScope::Hear(int code, int kind)
{
    if (m_pReceiver)
        return;
    // The last slot is the ending 0, so the new row takes it and a fresh 0 follows: {0} becomes
    // {row, 0}.
    m_filter.back() = IxActionWord(code, kind);
    m_filter.push_back(0);
}

void IxListenScope::Hear(std::initializer_list<Row> rows)
{
    Hear(std::span<const Row>(rows.begin(), rows.size()));
}

void IxListenScope::Hear(std::span<const Row> rows)
{
    for (const Row& row : rows)
        Hear(row.code, row.kind);
}

void IxListenScope::Subscribe(int id)
{
    if (!m_pReceiver && std::find(m_subscribed.begin(), m_subscribed.end(), id) == m_subscribed.end())
        m_subscribed.push_back(id);
}

void IxListenScope::Subscribe(std::span<const int> ids)
{
    for (int id : ids)
        Subscribe(id);
}

void IxListenScope::Listen(IxReceiver* receiver, BOOL on)
{
    IxKernel* kernel = IxGetKernel();
    // Stopping needs no receiver: the scope drops the one it listens for.
    if (!kernel || (on && !receiver) || (on != FALSE) == IsListening())
        return;
    if (!on) {
        // A filter of just {0} was never registered, so there is nothing to remove.
        if (HasRows())
            kernel->RemoveListener(m_filter.data(), m_pReceiver);
        for (int id : m_subscribed)
            kernel->Unsubscribe(id, m_pReceiver);
        m_pReceiver = nullptr;
        return;
    }
    // When the add fails, no id is subscribed and m_pReceiver stays null, so the scope still
    // reports not listening.
    if (HasRows() && !kernel->AddListener(m_filter.data(), receiver))
        return;
    for (int id : m_subscribed)
        kernel->Subscribe(id, receiver);
    // Set last, so IsListening turns true only once registration is done.
    m_pReceiver = receiver;
}

void IxListenScope::Follow(IxReceiver* receiver, int event)
{
    if (event == IXEV_ATTACHED)
        Listen(receiver, TRUE);
    else if (event == IXEV_DETACHED)
        Listen(receiver, FALSE);
}

BOOL IxListenScope::Hears(int code, int kind) const
{
    return IxMatchesFilter(m_filter.data(), IxActionWord(code, kind));
}

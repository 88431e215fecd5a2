/*
 * Holds the kernel's tables (listeners with filters, subscriptions per id, keyed records, input
 * tables, timers) and delivers each action through them. Deliver first offers the action to the
 * newest receivers of its id's subscription; only when none accepts does it reach the listeners
 * whose filters match, found through the look-up indexes when they are valid or by testing every
 * filter otherwise. Removals only null a slot and set a compaction flag, and Compact does nothing
 * while a walk runs, so a walk's indexes and counts stay usable while handlers change the tables.
 * The free functions reach the kernel through one global pointer that the constructor sets, and
 * layers, broadcasts and frames are passed to the host through Service.
 */
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"

#include "Lib_cpp/core/Diag.h"

#include <new>
#include <utility>

namespace {

// The last kernel constructed; cleared only by that kernel's destructor.
IxKernel* g_pKernel = nullptr;

} // namespace

// A row matches on {its id, kind 0 or the word's kind}, or on {id 0, the word's kind}. For word id
// 7 kind 3, the rows {7, 0}, {7, 3} and {0, 3} match and {7, 5} does not. A zero row ends the
// table, and a null table matches nothing.
BOOL IxMatchesFilter(const DWORD* table, DWORD word)
{
    if (!table)
        return FALSE;
    DWORD id = word & 0xFFFF;
    DWORD kind = word >> 16;
    for (const DWORD* row = table; *row; ++row) {
        DWORD rowId = *row & 0xFFFF;
        DWORD rowKind = *row >> 16;
        if (rowId == id && (rowKind == 0 || rowKind == kind))
            return TRUE;
        if (rowId == 0 && rowKind == kind)
            return TRUE;
    }
    return FALSE;
}

IxKernel* IxGetKernel()
{
    return g_pKernel;
}

void IxBroadcast(WORD id, WORD code, LPARAM value)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(id, code, value);
}

BOOL IxSetTimer(IxReceiver* target, UINT_PTR id, int intervalMs)
{
    return g_pKernel ? g_pKernel->SetTimer(target, id, intervalMs) : FALSE;
}

void IxKillTimer(IxReceiver* target, UINT_PTR id)
{
    if (g_pKernel)
        g_pKernel->KillTimer(target, id);
}

BOOL IxIsTimerSet(IxReceiver* target, UINT_PTR id)
{
    return g_pKernel ? g_pKernel->IsTimerSet(target, id) : FALSE;
}

// Returns the queue slot it filled, or null when there is no kernel, no queue, or PushSlot gives
// no slot.
IxRingEntry* PushGlobalAction(int id, int kind, LPARAM value)
{
    IxKernel* kernel = g_pKernel;
    if (!kernel || !kernel->GetQueue())
        return nullptr;
    IxRingEntry* slot = kernel->GetQueue()->PushSlot();
    if (!slot)
        return nullptr;
    *slot = IxRingEntry{IxActionWord(id, kind), value};
    return slot;
}

// Each new kernel replaces the global one, so the functions above reach the latest.
IxKernel::IxKernel(IxKernelHost* host, IxRing* queue, IxArray<IxTimerEntry>* timers)
    : m_pHost(host), m_pQueue(queue), m_pTimers(timers)
{
    g_pKernel = this;
}

// The kernel owns the subscription entries, the keyed records and the press observers, and deletes
// them here.
IxKernel::~IxKernel()
{
    for (int i = 0; i < m_subscriptions.Count(); ++i)
        delete m_subscriptions[i];
    for (int i = 0; i < m_records.Count(); ++i)
        delete m_records[i].pRecord;
    for (int i = 0; i < m_pressObservers.Count(); ++i)
        delete m_pressObservers[i].pObserver;
    if (g_pKernel == this)
        g_pKernel = nullptr;
}

// ---------------------------------------------------------------------------
// Listeners and subscribers

BOOL IxKernel::AddListener(const DWORD* filter, IxReceiver* receiver)
{
    // A pop-up's few listeners come and go behind the indexed ones, which
    // a broadcast matches one by one after them; more make the index stale.
    if (m_listeners.Count() - m_listenerIndex.Indexed() >= kUnindexedListeners)
        m_listenerIndex.Invalidate();
    return m_listeners.Add(IxListenerPair{filter, receiver});
}

// Clears only the first matching pair and leaves its slot in place, so indexes into the table stay
// valid until Compact removes it.
void IxKernel::RemoveListener(const DWORD* filter, IxReceiver* receiver)
{
    for (int i = 0; i < m_listeners.Count(); ++i) {
        IxListenerPair& pair = m_listeners[i];
        if (pair.pFilter == filter && pair.pReceiver == receiver) {
            pair.pReceiver = nullptr;
            m_bCompactListeners = TRUE;
            return;
        }
    }
}

IxSubscription* IxKernel::FindSubscription(int id) const
{
    for (int i = 0; i < m_subscriptions.Count(); ++i) {
        if (m_subscriptions[i]->nId == id)
            return m_subscriptions[i];
    }
    return nullptr;
}

// Creates the id's entry on first use; the new entry is not in the subscription index's slots, so
// the index is marked stale.
BOOL IxKernel::Subscribe(int id, IxReceiver* receiver)
{
    IxSubscription* entry = FindSubscription(id);
    if (!entry) {
        entry = new (std::nothrow) IxSubscription{id};
        if (!entry) {
            IxRecordError(IXERR_NOMEMORY);
            return FALSE;
        }
        // A failed add frees the new entry without recording an error here.
        if (!m_subscriptions.Add(entry)) {
            delete entry;
            return FALSE;
        }
        m_subscriptionIndex.Invalidate();
    }
    return entry->receivers.Add(receiver);
}

// Only the first slot holding the receiver is cleared; an entry left with no receivers is deleted
// by Compact.
void IxKernel::Unsubscribe(int id, IxReceiver* receiver)
{
    IxSubscription* entry = FindSubscription(id);
    if (!entry)
        return;
    int i = entry->receivers.IndexOfValue(receiver);
    if (i < 0 || !receiver)
        return;
    entry->receivers[i] = nullptr;
    m_bCompactSubscriptions = TRUE;
}

void IxKernel::Compact()
{
    // The flags stay set, so a later call after the walks end does the work.
    if (m_nWalks > 0)
        return;
    if (m_bCompactListeners) {
        // Pairs removed behind the indexed ones leave the index as it is;
        // one removed among them moves what it points at.
        const int indexed = m_listenerIndex.IsValid() ? m_listenerIndex.Indexed() : 0;
        // Counts the unbroken run of live pairs from the front. With 4 pairs indexed and a null at
        // slot 2, kept is 2 and the index goes stale. With the only null at slot 5, kept reaches
        // 4, only unindexed slots shift, and the index stays valid.
        int kept = 0;
        while (kept < indexed && m_listeners[kept].pReceiver)
            ++kept;
        if (kept < indexed)
            m_listenerIndex.Invalidate();
        for (int i = kept; i < m_listeners.Count(); ++i) {
            if (m_listeners[i].pReceiver)
                m_listeners[kept++] = m_listeners[i];
        }
        while (m_listeners.Count() > kept)
            m_listeners.RemoveAt(m_listeners.Count() - 1);
    }
    if (m_bCompactSubscriptions) {
        for (int i = 0; i < m_subscriptions.Count();) {
            IxSubscription* entry = m_subscriptions[i];
            int kept = 0;
            for (int j = 0; j < entry->receivers.Count(); ++j) {
                if (entry->receivers[j])
                    entry->receivers[kept++] = entry->receivers[j];
            }
            while (entry->receivers.Count() > kept)
                entry->receivers.RemoveAt(entry->receivers.Count() - 1);
            if (kept == 0) {
                m_subscriptions.RemoveAt(i);
                delete entry;
                // The index's slots point at entries, so deleting one makes it stale.
                m_subscriptionIndex.Invalidate();
            } else {
                ++i;
            }
        }
    }
    m_bCompactListeners = FALSE;
    m_bCompactSubscriptions = FALSE;
}

// Without a host every service answers 0.
LRESULT IxKernel::Service(int code, void* record, LPARAM value)
{
    return m_pHost ? m_pHost->Service(code, record, value) : 0;
}

void IxKernel::Broadcast(int id, int kind, LPARAM value)
{
    IxActionRecord record{IxActionWord(id, kind), value};
    Service(IXSVC_BROADCAST, &record, 0);
}

void IxKernel::FlagFrame()
{
    Service(IXSVC_FLAGFRAME, nullptr, 0);
}

void IxKernel::DrainQueue()
{
    Service(IXSVC_DRAIN, nullptr, 0);
}

void IxKernel::PushLayer(IxElement* view, IxElement* owner, int priority)
{
    IxLayerRecord record{view, owner};
    Service(IXSVC_PUSH, &record, priority);
}

void IxKernel::PushTopLayer(IxElement* view, IxElement* owner, int level)
{
    IxLayerRecord record{view, owner};
    Service(IXSVC_PUSHTOP, &record, level);
}

// Ignores its argument and goes through the global kernel rather than this one.
void IxKernel::MarkUpdateAll(IxElement*)
{
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->RequestInvalidateAll();
    }
}

// Linear search by key; on a miss with create set, a new record is added, and on failure it is
// freed and null returned.
IxKeyedRecord* IxKernel::GetRecord(int key, BOOL create)
{
    for (int i = 0; i < m_records.Count(); ++i) {
        if (m_records[i].nKey == key)
            return m_records[i].pRecord;
    }
    if (!create)
        return nullptr;
    auto* record = new (std::nothrow) IxKeyedRecord;
    if (!record || !m_records.Add(KeyedEntry{key, record})) {
        delete record;
        return nullptr;
    }
    return record;
}

// Deletes the record, so pointers that GetRecord returned for this key must not be used
// afterwards.
void IxKernel::RemoveRecord(int key)
{
    for (int i = 0; i < m_records.Count(); ++i) {
        if (m_records[i].nKey == key) {
            delete m_records[i].pRecord;
            m_records.RemoveAt(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Input tables

BOOL IxKernel::AddKeyReceiver(IxElement* element)
{
    if (!element)
        return FALSE;
    // A receiver already present is not added twice, and the call still succeeds.
    if (IsKeyReceiver(element))
        return TRUE;
    return m_keyReceivers.Add(element);
}

void IxKernel::RemoveKeyReceiver(IxElement* element)
{
    int i = m_keyReceivers.IndexOfValue(element);
    if (i >= 0 && element)
        m_keyReceivers.RemoveAt(i);
}

BOOL IxKernel::IsKeyReceiver(const IxElement* element) const
{
    for (int i = 0; i < m_keyReceivers.Count(); ++i) {
        if (m_keyReceivers[i] == element)
            return TRUE;
    }
    return FALSE;
}

// Mapping a mapped key replaces its command rather than adding a second row.
BOOL IxKernel::MapKey(UINT key, int command)
{
    for (int i = 0; i < m_keyMap.Count(); ++i) {
        if (m_keyMap[i].uKey == key) {
            m_keyMap[i].nCommand = command;
            return TRUE;
        }
    }
    return m_keyMap.Add(IxKeyMapEntry{key, command});
}

void IxKernel::UnmapKey(UINT key)
{
    for (int i = 0; i < m_keyMap.Count(); ++i) {
        if (m_keyMap[i].uKey == key) {
            m_keyMap.RemoveAt(i);
            return;
        }
    }
}

int IxKernel::MappedCommand(UINT key) const
{
    for (int i = 0; i < m_keyMap.Count(); ++i) {
        if (m_keyMap[i].uKey == key)
            return m_keyMap[i].nCommand;
    }
    // 0 means unmapped, so a key mapped to command 0 reads the same as an unmapped one.
    return 0;
}

BOOL IxKernel::AddAccessGesture(const IxAccessRect* table, int viewId)
{
    if (!table)
        return FALSE;
    // Adding the same table again updates its view and restarts its progress at 0.
    for (int i = 0; i < m_accessGestures.Count(); ++i) {
        if (m_accessGestures[i].pTable == table) {
            m_accessGestures[i].nViewId = viewId;
            m_accessGestures[i].nProgress = 0;
            return TRUE;
        }
    }
    return m_accessGestures.Add(IxAccessGesture{table, viewId, 0});
}

void IxKernel::RemoveAccessGesture(const IxAccessRect* table)
{
    for (int i = 0; i < m_accessGestures.Count(); ++i) {
        if (m_accessGestures[i].pTable == table) {
            m_accessGestures.RemoveAt(i);
            return;
        }
    }
}

BOOL IxKernel::AddKeySequence(const UINT* table, int viewId)
{
    if (!table)
        return FALSE;
    // Same rule as gestures: a table already present gets the new view and its progress reset.
    for (int i = 0; i < m_keySequences.Count(); ++i) {
        if (m_keySequences[i].pTable == table) {
            m_keySequences[i].nViewId = viewId;
            m_keySequences[i].nProgress = 0;
            return TRUE;
        }
    }
    return m_keySequences.Add(IxKeySequence{table, viewId, 0});
}

void IxKernel::RemoveKeySequence(const UINT* table)
{
    for (int i = 0; i < m_keySequences.Count(); ++i) {
        if (m_keySequences[i].pTable == table) {
            m_keySequences.RemoveAt(i);
            return;
        }
    }
}

// The kernel takes ownership of the observer: on failure it is deleted, so the caller must not use
// it after FALSE.
BOOL IxKernel::AddPressObserver(int actionId, LPARAM value, IxPressObserver* observer)
{
    if (!observer)
        return FALSE;
    if (!m_pressObservers.Add(IxPressObserverEntry{actionId, value, observer})) {
        delete observer;
        return FALSE;
    }
    return TRUE;
}

// An observer not in the table is not deleted.
void IxKernel::RemovePressObserver(IxPressObserver* observer)
{
    for (int i = 0; i < m_pressObservers.Count(); ++i) {
        if (m_pressObservers[i].pObserver == observer) {
            m_pressObservers.RemoveAt(i);
            delete observer;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Timers

BOOL IxKernel::SetTimer(IxReceiver* target, UINT_PTR id, int intervalMs)
{
    // Entry states read by the timer code: a null target is a free slot, a positive interval has
    // not started, a negative one is running, and 0 is killed until the next synchronisation.
    if (!target || !m_pTimers)
        return FALSE;
    IxArray<IxTimerEntry>& timers = *m_pTimers;
    bool placed = intervalMs <= 0; // a non-positive interval only cancels
    // One pass reuses the first free slot for the new timer and cancels every earlier live entry
    // with the same target and id.
    for (int i = 0; i < timers.Count(); ++i) {
        IxTimerEntry& entry = timers[i];
        if (!entry.pTarget) {
            if (!placed) {
                entry = IxTimerEntry{target, intervalMs, id};
                placed = true;
            }
            continue;
        }
        if (entry.pTarget == target && entry.uId == id && entry.nInterval != 0) {
            if (entry.nInterval > 0)
                entry.pTarget = nullptr; // never started: free at once
            else
                entry.nInterval = 0; // running: killed at the next synchronisation
        }
    }
    // No free slot was found, so the new timer is appended.
    if (!placed)
        return timers.Add(IxTimerEntry{target, intervalMs, id});
    return TRUE;
}

void IxKernel::KillTimer(IxReceiver* target, UINT_PTR id)
{
    if (!target || !m_pTimers)
        return;
    IxArray<IxTimerEntry>& timers = *m_pTimers;
    for (int i = 0; i < timers.Count(); ++i) {
        IxTimerEntry& entry = timers[i];
        // An id of 0 stands for every timer of the target; a non-zero id stops at its first live
        // match.
        if (entry.pTarget != target || entry.nInterval == 0 || (id != 0 && entry.uId != id))
            continue;
        if (entry.nInterval > 0)
            entry.pTarget = nullptr;
        else
            entry.nInterval = 0;
        if (id != 0)
            return;
    }
}

BOOL IxKernel::IsTimerSet(IxReceiver* target, UINT_PTR id) const
{
    if (!target || !m_pTimers)
        return FALSE;
    const IxArray<IxTimerEntry>& timers = *m_pTimers;
    for (int i = 0; i < timers.Count(); ++i) {
        const IxTimerEntry& entry = timers[i];
        // A running timer killed but not yet synchronised counts as not set.
        if (entry.pTarget == target && entry.uId == id && entry.nInterval != 0)
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------

void IxKernel::ForgetReceiver(IxReceiver* receiver)
{
    // Unlike RemoveListener, every slot holding the receiver is cleared, in the listeners and in
    // all subscriptions.
    if (!receiver)
        return;
    for (int i = 0; i < m_listeners.Count(); ++i) {
        if (m_listeners[i].pReceiver == receiver) {
            m_listeners[i].pReceiver = nullptr;
            m_bCompactListeners = TRUE;
        }
    }
    for (int i = 0; i < m_subscriptions.Count(); ++i) {
        IxArray<IxReceiver*>& receivers = m_subscriptions[i]->receivers;
        for (int j = 0; j < receivers.Count(); ++j) {
            if (receivers[j] == receiver) {
                receivers[j] = nullptr;
                m_bCompactSubscriptions = TRUE;
            }
        }
    }
    // A cancelled running entry keeps its target until the next
    // synchronisation; it is never delivered to and never dereferenced.
    KillTimer(receiver, 0);
}

void IxKernel::ForgetElement(IxElement* element)
{
    if (!element)
        return;
    // Clears each kernel pointer that names the element, then lets the host forget it too.
    if (m_pFocus == element)
        m_pFocus = nullptr;
    if (m_pCaptureTarget == element)
        m_pCaptureTarget = nullptr;
    RemoveKeyReceiver(element);
    if (m_pPointerNoticeView == element)
        m_pPointerNoticeView = nullptr;
    if (m_pHost)
        m_pHost->ForgetElement(element);
}

void IxKernel::PostAction(int id, int kind, LPARAM value)
{
    if (m_pHost)
        m_pHost->PostAction(id, kind, value);
}

void IxKernel::Deliver(DWORD word, LPARAM value)
{
    int id = IxActionId(word);
    int kind = IxActionKind(word);
    // The indexes are rebuilt only between walks: a walk in progress may be
    // reading them.
    if (m_nWalks == 0) {
        if (!m_listenerIndex.IsValid())
            m_listenerIndex.Build(m_listeners.Data(), m_listeners.Count());
        if (!m_subscriptionIndex.IsValid())
            m_subscriptionIndex.Build(m_subscriptions.Data(), m_subscriptions.Count());
    }
    // The tables only grow during the walk: removals clear slots and the
    // compaction waits until no walk runs. Entries added during the walk do
    // not receive the action that is being delivered.
    const int count = m_listeners.Count();
    BeginWalk();
    bool accepted = false;
    // There is at most one entry per id.
    if (IxSubscription* entry = m_subscriptionIndex.IsValid() ? m_subscriptionIndex.Find(id) : FindSubscription(id)) {
        // Walks newest first; the first receiver returning true takes the action, and then no
        // listener hears it.
        for (int j = entry->receivers.Count() - 1; j >= 0; --j) {
            IxReceiver* view = entry->receivers[j];
            if (view && view->ActionIsInvoked(id, kind, value)) {
                accepted = true;
                break;
            }
        }
    }
    if (accepted) {
        // Accepted by a subscriber: the deferred work is flushed once here, since DeliverTo was
        // not called.
        if (m_bDeferredWork && m_pHost)
            m_pHost->FlushDeferredWork();
    } else if (m_listenerIndex.IsValid()) {
        // The indexed listeners, then those added behind them, of the table
        // as it stood when this walk began (in table order); a listener
        // removed meanwhile has a null view.
        IxListenerIndex::Runs runs;
        m_listenerIndex.Find(word, &runs);
        if (runs.count == 1) {
            // One run (the common case): walked straight through, its ends
            // kept in registers across the receivers' calls. The table is
            // read afresh for each listener: a handler may grow it.
            for (const int* at = runs.begin[0]; at != runs.end[0]; ++at)
                DeliverTo(m_listeners[*at].pReceiver, id, kind, value);
        } else {
            int i;
            while (IxNextListener(runs, &i))
                DeliverTo(m_listeners[i].pReceiver, id, kind, value);
        }
        // Listeners appended after the last Build are absent from the runs and are matched filter
        // by filter.
        if (m_listenerIndex.Indexed() < count)
            WalkListeners(m_listenerIndex.Indexed(), count, word, value);
    } else {
        WalkListeners(0, count, word, value);
    }
    EndWalk();
}

void IxKernel::WalkListeners(int first, int end, DWORD word, LPARAM value)
{
    for (int i = first; i < end; ++i) {
        // Copied before delivery, because the handler may grow the table and move its storage.
        const IxListenerPair pair = m_listeners[i];
        if (pair.pReceiver && IxMatchesFilter(pair.pFilter, word))
            DeliverTo(pair.pReceiver, IxActionId(word), IxActionKind(word), value);
    }
}

void IxKernel::DeliverTo(IxReceiver* receiver, int id, int kind, LPARAM value)
{
    if (!receiver)
        return;
    // The result is ignored: every matching listener hears the action, unlike the subscribers.
    receiver->ActionIsInvoked(id, kind, value);
    if (m_bDeferredWork && m_pHost)
        m_pHost->FlushDeferredWork();
}

void IxKernel::BeginPass()
{
    // Resets the requests gathered during one pass, so the Take functions report only what this
    // pass asked for.
    m_bInvalidateAll = FALSE;
    m_nWindowRequest = IXWR_NONE;
    m_caretRequest.width = kIxNoCaret;
    m_nSoftKeyRequest = 0;
}

IxArray<int> IxKernel::TakePopLater()
{
    // Hands the list to the caller and leaves a new empty array behind.
    IxArray<int> batch(std::move(m_popLater));
    m_popLater = IxArray<int>(8);
    return batch;
}

// Each request is reported once: taking it resets it to IXWR_NONE.
int IxKernel::TakeWindowRequest()
{
    int request = m_nWindowRequest;
    m_nWindowRequest = IXWR_NONE;
    return request;
}

BOOL IxKernel::TakeCaretRequest(IxCaretRect* out)
{
    // kIxNoCaret in width marks no pending caret request; a taken request is cleared the same way.
    if (m_caretRequest.width == kIxNoCaret)
        return FALSE;
    *out = m_caretRequest;
    m_caretRequest.width = kIxNoCaret;
    return TRUE;
}

// The browse tree of a device-source model: the root, the target and the
// target lists, and the loads and scans through the bridge.
#include "Source/models/AuxBrowse.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"
#include "platform/base/Clock.h"

// DropRoot runs before the tree is deleted because it deletes the root through m_pTree; in the
// other order the root would be handed to a deleted tree.
AuxBrowse::~AuxBrowse()
{
    DropRoot();
    delete m_pTree;
}

// Without a bridge the root and current node become null, yet the tree number still moves on, so
// anything kept from the earlier root is known stale.
void AuxBrowse::TakeRoot()
{
    devices::IxDeviceBridge* bridge = m_model.m_pBridge;
    m_pRoot = bridge ? bridge->GetRoot() : nullptr;
    m_pCurrentNode = m_pRoot;
    ++m_nTreeNumber;
}

void AuxBrowse::DropRoot()
{
    // Without a tree the bridge keeps the root it gave.
    if (m_pTree && m_pRoot)
        m_pTree->DeleteRoot(m_pRoot);
    m_pRoot = nullptr;
    m_pCurrentNode = nullptr;
}

// Returns FALSE when the node is the current one already, so callers can skip a refresh; a null
// node is accepted and clears the current node.
BOOL AuxBrowse::SetCurrent(CDataNode* node)
{
    if (node == m_pCurrentNode)
        return FALSE;
    m_pCurrentNode = node;
    return TRUE;
}

void AuxBrowse::TargetFirstList()
{
    // Acts only when at least one list is known and there is no target or its index is negative;
    // after Forget sets (null, -1), the first list found becomes the target at index 0.
    if (m_targetLists.Count() > 0 && (!m_pTargetNode || m_nTargetIndex < 0))
        SetTarget(m_targetLists[0], 0);
}

BOOL AuxBrowse::NodeName(CDataNode* node, IxString& name) const
{
    // With no tree or a null node these lookups answer FALSE or 0 rather than asking the tree.
    return m_pTree && node ? m_pTree->NodeName(node, name) : FALSE;
}

int AuxBrowse::NodeChildren(CDataNode* node, IxArray<CDataNode*>* out) const
{
    return m_pTree && node ? m_pTree->Children(node, out) : 0;
}

BOOL AuxBrowse::EntryName(CDataNode* node, int index, IxString& name) const
{
    return m_pTree && node ? m_pTree->EntryName(node, index, name) : FALSE;
}

BOOL AuxBrowse::IsScanTimer(UINT_PTR id) const
{
    // The id is derived from the address of m_nScanInterval, the same way ArmTimer and KillTimer
    // derive it.
    return id == IxTimerId(&m_nScanInterval);
}

void AuxBrowse::CancelLoad()
{
    // Only a running load is cancelled; the waiting bit is left alone, and callers that must drop
    // a waiting load clear it themselves.
    if (!(m_dwLoad & kLoadRunning))
        return;
    if (m_model.m_pBridge)
        m_model.m_pBridge->CancelScan();
    m_model.KillTimer(&m_nScanInterval);
    m_dwLoad &= ~kLoadRunning;
    m_pLoading = nullptr;
}

// Both load bits and the scan are dropped, but the bridge is not asked to cancel.
void AuxBrowse::LoadFailed()
{
    m_model.KillTimer(&m_nScanInterval);
    m_dwLoad = 0;
    m_pLoading = nullptr;
    m_pScanTarget = nullptr;
}

void AuxBrowse::Suspend()
{
    if (!m_pRoot)
        return;
    // The scan goes on when the source comes back (ResumeScan).
    m_pPendingScan = m_pScanTarget;
    m_pScanTarget = nullptr;
    // CancelLoad clears only the running bit; the assignment after it also drops a load waiting
    // for a play step.
    CancelLoad();
    m_dwLoad = 0;
}

void AuxBrowse::Forget()
{
    CancelLoad();
    m_dwLoad = 0;
    m_pLoading = nullptr;
    m_pScanTarget = nullptr;
    m_pPendingScan = nullptr;
    SetTarget(nullptr, -1);
    m_targetLists.RemoveAll();
}

void AuxBrowse::RunWaitingLoad()
{
    if (!(m_dwLoad & kLoadWaiting))
        return;
    m_dwLoad &= ~kLoadWaiting;
    // notify is FALSE, so the load start is not broadcast a second time; RequestLoad may set the
    // waiting bit again if a play step is still pending.
    RequestLoad(m_pLoading, FALSE);
}

void AuxBrowse::AddTargetList(CDataNode* node)
{
    // Each list is kept once, in the order it was first found.
    if (m_targetLists.IndexOfValue(node) < 0)
        m_targetLists.Add(node);
}

int AuxBrowse::LoadNode(CDataNode* node)
{
    // Gives 0 when not connected or when this node is already loading; a null node only cancels
    // the current load and gives 1.
    if (!m_model.m_connection.IsConnected())
        return 0;
    m_dwLoad &= ~kLoadWaiting;
    if ((m_dwLoad & kLoadRunning) && m_pLoading == node)
        return 0;
    CancelLoad();
    if (!node)
        return 1;
    m_dwScanStart = GetTickCount();
    return RequestLoad(node, TRUE);
}

int AuxBrowse::RequestLoad(CDataNode* node, BOOL notify)
{
    // Gives 0 only here; every later outcome (already complete, waiting, cancelled by a listener,
    // requested) gives 1.
    if (!node || !m_pTree || !(m_model.m_dwStatus & AUXB_ANYRESOURCE))
        return 0;
    if (m_pTree->IsComplete(node)) {
        if (notify)
            m_model.Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
        return 1;
    }
    m_pLoading = node;
    if (m_model.m_playback.PlayStepPending()) {
        // The node stays in m_pLoading so RunWaitingLoad can request it once the play step is
        // over.
        m_dwLoad |= kLoadWaiting;
        return 1;
    }
    // Loading before the start is told: a list that asks for its node again
    // when it hears the start finds that node loading (asking anew would
    // start it over, and tell the start again, without end).
    m_dwLoad |= kLoadRunning;
    if (notify)
        m_model.Broadcast(AUXK_LOADSTART, 0);
    if (!(m_dwLoad & kLoadRunning) || m_pLoading != node)
        return 1; // a listener of the start cancelled it or loads another node
    if (m_model.m_pBridge)
        m_model.m_pBridge->Request(node, static_cast<int>(m_dwLoad));
    // The timer is armed only for a positive interval; its expiry is treated by the model as a
    // failed refresh.
    if (m_nScanInterval > 0)
        m_model.ArmTimer(&m_nScanInterval, m_nScanInterval);
    return 1;
}

int AuxBrowse::ScanTarget(CDataNode* node)
{
    // Gives 0 when not connected or when this node is already the scan's start.
    if (!m_model.m_connection.IsConnected() || node == m_pScanTarget)
        return 0;
    m_dwLoad &= ~kLoadWaiting;
    CancelLoad();
    if (!node)
        return 1;
    m_pScanTarget = node;
    CDataNode* found = m_pTree ? m_pTree->FindPlayableList(node, nullptr) : nullptr;
    // Nothing playable below the node: the search goes on from the root, with the node as the
    // second argument, the same form NodeFinished uses to step from one list to the next.
    if (!found && m_pTree && m_pRoot && node != m_pRoot)
        found = m_pTree->FindPlayableList(m_pRoot, node);
    if (!found) {
        // With no playable list anywhere, the node itself is reported complete and the scan ends.
        m_model.Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
        m_pScanTarget = nullptr;
        if (m_model.m_playback.GetAutoStartDelay() >= 0)
            m_model.m_playback.AutoStart(FALSE);
        return 1;
    }
    m_dwScanStart = GetTickCount();
    if (m_pTree->IsComplete(found)) {
        // Nothing to load there: it is a target list as it is.
        AddTargetList(found);
        NodeFinished(found);
        return 1;
    }
    return RequestLoad(found, TRUE);
}

void AuxBrowse::ResumeScan()
{
    if (!m_pRoot || !m_model.m_connection.IsConnected() || !m_pPendingScan)
        return;
    CDataNode* pending = m_pPendingScan;
    // Cleared before the scan so a refused scan is not retried on the next resume.
    m_pPendingScan = nullptr;
    ScanTarget(pending);
}

void AuxBrowse::NodeIsLoaded()
{
    m_model.KillTimer(&m_nScanInterval);
    CDataNode* asked = m_pLoading;
    // The bridge may hand back a different node, a part of the one asked; when it gives null, the
    // asked node counts as loaded.
    CDataNode* loaded = m_model.m_pBridge->TakeRequest(asked);
    if (!loaded)
        loaded = asked;
    if (!loaded || !m_pTree)
        return;
    // Any entries make the node a target list, even when only part of it is loaded.
    if (m_pTree->EntryCount(loaded) > 0) {
        AddTargetList(loaded);
        if (m_model.m_dwStatus & AUXB_ANYRESOURCE)
            m_model.m_playback.AutoStart(TRUE);
    }
    if (loaded != asked) {
        m_model.Notify(AUXN_NODEPARTIAL, reinterpret_cast<LPARAM>(loaded));
        if (!m_pScanTarget && asked) {
            // The running bit is cleared first so that, if RequestLoad only waits for a play step,
            // no load appears to be running.
            m_dwLoad &= ~kLoadRunning;
            RequestLoad(asked, FALSE);
        }
        return;
    }
    m_dwLoad &= ~kLoadRunning;
    if (m_pTree->IsComplete(loaded)) {
        NodeFinished(loaded);
        return;
    }
    // The next part of the same list.
    m_model.Notify(AUXN_NODEPARTIAL, reinterpret_cast<LPARAM>(loaded));
    RequestLoad(loaded, FALSE);
}

void AuxBrowse::NodeFinished(CDataNode* node)
{
    m_model.Notify(AUXN_NODECOMPLETE, reinterpret_cast<LPARAM>(node));
    if (m_pScanTarget) {
        // A scan goes on with the next playable list below its start.
        for (CDataNode* next = m_pTree->FindPlayableList(m_pScanTarget, node); next;
             next = m_pTree->FindPlayableList(m_pScanTarget, next)) {
            if (!m_pTree->IsComplete(next)) {
                RequestLoad(next, FALSE);
                return;
            }
            AddTargetList(next);
        }
        m_pScanTarget = nullptr;
    }
    m_pLoading = nullptr;
    if (m_model.m_playback.GetAutoStartDelay() >= 0)
        m_model.m_playback.AutoStart(FALSE);
}

// The browse tree of a device-source model: the root the bridge gives, the
// node the screens stand on, the target (a list node and an index in it),
// the playable lists found so far, and the loads and scans that fill the
// tree through the bridge (one load at a time, a load waits while a play
// step is under way, a scan walks on from list to list). The tree itself
// (given at construction, may be null) is deleted with it. Its scan timer
// is one of the model's kernel timers. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "Source/devices/BrowseTree.h"
#include "platform/base/Types.h"

class AuxModel;

class AuxBrowse {
public:
    AuxBrowse(AuxModel& model, devices::IxBrowseTree* tree) : m_model(model), m_pTree(tree) {}
    ~AuxBrowse();
    AuxBrowse(const AuxBrowse&) = delete;
    AuxBrowse& operator=(const AuxBrowse&) = delete;

    // ---- Loads and scans ----
    int LoadNode(CDataNode* node);
    int RequestLoad(CDataNode* node, BOOL notify);
    int ScanTarget(CDataNode* node);
    void ResumeScan();

    // ---- The tree ----
    devices::IxBrowseTree* GetTree() const { return m_pTree; }
    CDataNode* GetRoot() const { return m_pRoot; }
    // Each root taken from the bridge gets a new number: what was kept of
    // a tree is known stale once the number moved on.
    int GetTreeNumber() const { return m_nTreeNumber; }
    CDataNode* GetCurrentNode() const { return m_pCurrentNode; }
    CDataNode* GetTargetNode() const { return m_pTargetNode; }
    int GetTargetIndex() const { return m_nTargetIndex; }
    int GetTargetListCount() const { return m_targetLists.Count(); }
    CDataNode* GetTargetList(int i) const { return m_targetLists.At(i); }
    BOOL NodeName(CDataNode* node, IxString& name) const;
    int NodeChildren(CDataNode* node, IxArray<CDataNode*>* out) const;
    BOOL EntryName(CDataNode* node, int index, IxString& name) const;

    // ---- Steps of the model ----
    // The root comes from the bridge and is the current node; DropRoot
    // deletes it (through the tree: without one the bridge keeps it).
    void TakeRoot();
    void DropRoot();
    // TRUE when the node changed.
    BOOL SetCurrent(CDataNode* node);
    void SetTarget(CDataNode* node, int index)
    {
        m_pTargetNode = node;
        m_nTargetIndex = index;
    }
    // Without a target, the first playable list found becomes it.
    void TargetFirstList();
    BOOL IsScanning() const { return m_pScanTarget != nullptr; }
    BOOL IsLoadingScan() const { return m_pLoading && m_pScanTarget; }
    DWORD ScanStart() const { return m_dwScanStart; }
    // The bridge loaded the node it was asked for (or a part of it).
    void NodeIsLoaded();
    // A load that waited for a play step goes on.
    void RunWaitingLoad();
    BOOL IsLoadWaiting() const { return (m_dwLoad & kLoadWaiting) != 0; }
    void LoadFailed();
    // The source gave its resources up: the scan goes on when it comes back.
    void Suspend();
    // Back to a new device: loads, scans, target and lists forgotten.
    void Forget();
    // TRUE when the timer is the scan's (the model handles it).
    BOOL IsScanTimer(UINT_PTR id) const;
    void SetScanInterval(int ms) { m_nScanInterval = ms; }

private:
    static constexpr DWORD kLoadRunning = 0x1;
    static constexpr DWORD kLoadWaiting = 0x2;

    void NodeFinished(CDataNode* node);
    void CancelLoad();
    void AddTargetList(CDataNode* node);

    AuxModel& m_model;
    devices::IxBrowseTree* m_pTree;
    CDataNode* m_pRoot = nullptr;
    int m_nTreeNumber = 0;
    CDataNode* m_pCurrentNode = nullptr;
    IxArray<CDataNode*> m_targetLists{8};
    CDataNode* m_pTargetNode = nullptr;
    int m_nTargetIndex = -1;
    DWORD m_dwLoad = 0;
    CDataNode* m_pLoading = nullptr;
    CDataNode* m_pScanTarget = nullptr;
    CDataNode* m_pPendingScan = nullptr;
    DWORD m_dwScanStart = 0;
    // The interval's address is the scan timer's id.
    int m_nScanInterval = 0;
};

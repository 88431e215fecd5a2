// The media tree: the folders of the storages a media model plays from,
// each node holding the names of its files that pass the model's extension
// filter. The tree is filled from the file system's cache, follows the
// file system's change reports (files and folders added and removed, a top
// folder changed or gone), scans single folders on a scan thread, keeps the
// current folder and a list of path prefixes counted as present without
// asking the disk (the files a copy job is writing). Everything it learns it
// queues as notifications of the model (MTN_*). User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/models/Model.h"

class IxNotifyTarget;
class IxScanThread;

// A change record as the tree takes it: kinds MTC_*.
struct MediaTreeChange {
    int nKind = 0;
    BOOL bFolder = FALSE;
    IxString strPath;
};
using MediaTreeChanges = IxRecordList<MediaTreeChange>;

class MediaTreeModel : public IxModel, private IxFileListener {
public:
    // The extensions (without the dot) files must have; count 0 admits every
    // file. Registers with the file system as a listener of its changes.
    MediaTreeModel(int modelId, const LPCWSTR* extensions, int count);
    ~MediaTreeModel() override;

    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // ---- The tree ----
    // A top folder for the path, filled from the file system's cache down
    // depth levels (the cache lists what it has not listed yet). Null when
    // memory runs out.
    IxFolderNode* AddTopFolder(LPCWSTR path, int depth);
    IxFolderNode* FirstTopNode() const { return m_pTop; }
    // Fills the node and its folders down depth levels from the file
    // system's cache (which lists what it has not listed yet).
    BOOL FillFolder(IxFolderNode* node, int depth);
    // Builds the node's folders from a media scan's found files (full paths
    // under the node, each folder's files together, as the scan delivers
    // them), from index first on: folder nodes are made as the paths name
    // them and take their files' names. Answers how many paths were taken.
    int AddScannedFiles(IxFolderNode* node, const IxStringArray& paths, int first = 0);
    // The top node of the name (without case).
    IxFolderNode* FindTopNode(LPCWSTR name) const;
    // The node of the folder path: the top node of the longest leading part,
    // then child by child; null when a component is missing.
    IxFolderNode* FindNodeByPath(LPCWSTR path) const;
    // Named nodes (exact names): nodes that other parts look up by name.
    BOOL AddNamedNode(LPCWSTR name, IxFolderNode* node);
    IxFolderNode* FindNodeByName(LPCWSTR name) const;
    // Removes a top or named node: a node flagged MTF_OWNFILE deletes its
    // file; ends its folder scan; posts MTN_NODEGONE.
    void RemoveNode(IxFolderNode* node);
    // The full paths of the node's files, in the node's order.
    BOOL NodeFilePaths(const IxFolderNode* node, IxStringArray& paths) const;
    // The node's path (without a trailing '\').
    static IxString NodePath(const IxFolderNode* node);

    // Adds the names to the node (those it lacks); posts MTN_FILES and
    // tells FilesAdded. 1 when every name was added.
    virtual BOOL AddFiles(IxFolderNode* node, const IxStringArray& names);
    // Reads the folder for a caller: a filled node, or none, answers at once
    // (scan status 3); otherwise a folder scan starts. 0 for an absent top
    // node or when no scan could start.
    BOOL RequestFolder(IxFolderNode* node);
    int GetScanStatus() const { return m_nScanStatus; }

    // ---- Changes ----
    // One report of changes, as the file system's refresh gives them.
    void ApplyChanges(const MediaTreeChanges& records);
    // The storages' presence: a top folder that came back is listed again
    // (MTN_SCANNED), one that went is marked absent (MTN_GONE).
    void CheckStorages();

    // ---- Folder scans ----
    BOOL StartFolderScan(IxFolderNode* node);
    void EndFolderScan(DWORD timeoutMs);
    IxFolderNode* GetScannedNode() const { return m_pScanned; }

    // ---- Current folder, mode word, marked node ----
    void SetCurrentFolder(IxFolderNode* node, LPCWSTR path, BOOL notify);
    void ClearCurrentFolder(IxFolderNode* node, BOOL notify) { SetCurrentFolder(node, u"", notify); }
    IxFolderNode* GetCurrentFolder() const { return m_pCurrent; }
    const IxString& GetCurrentFolderPath() const { return m_strCurrent; }
    void SetModeWord(LPARAM value, BOOL notify);
    LPARAM GetModeWord() const { return m_nModeWord; }
    void SetMarkedNode(IxFolderNode* node) { m_pMarked = node; }
    IxFolderNode* GetMarkedNode() const { return m_pMarked; }

    // ---- Exclusions ----
    // True when the path begins with an exclusion entry (without case);
    // otherwise the disk decides.
    BOOL FileExists(LPCWSTR path) const;
    // The exclusion list becomes the files a running copy job writes.
    void RefreshExclusions();
    void ClearExclusions();
    BOOL AddExclusion(LPCWSTR prefix);
    int GetExclusionCount() const { return m_arrExcluded.Count(); }

    const LPCWSTR* GetFilter() const { return m_filter.Count() ? m_filter.Data() : nullptr; }
    int GetFilterCount() const { return m_filter.Count(); }

protected:
    // Hooks of the media model.
    // The current folder (or a folder above it) went (path null: the node
    // left the tree).
    virtual void CurrentFolderGone(LPCWSTR path, int kind);
    // A refresh of the file system ended.
    virtual void TreeRefreshed();
    // Files were added to a node, or its folder scan ended.
    virtual void FilesAdded(IxFolderNode* node);
    virtual void FolderScanned(IxFolderNode* node);

private:
    void OnFileChanges(const IxFileChangeList& changes) override;
    void OnFileChangesDone() override;

    BOOL Admits(LPCWSTR name) const;
    void ApplyChange(const MediaTreeChange& change, IxArray<IxFolderNode*>& filled, IxArray<IxFolderNode*>& changed,
                     IxArray<IxFolderNode*>& removed);
    void TopFolderGone(IxFolderNode* top, const MediaTreeChange& change, IxArray<IxFolderNode*>& removed);
    void CollectSubtree(IxFolderNode* node, IxArray<IxFolderNode*>& out);
    void TakeScanResults(BOOL finished);
    BOOL IsUnder(const IxFolderNode* node, const IxFolderNode* top) const;

    IxArray<LPCWSTR> m_filter{8};
    IxStringArray m_filterText{8};
    IxFolderNode* m_pTop = nullptr;
    struct Named {
        IxString name;
        IxFolderNode* node;
    };
    IxRecordList<Named> m_named{4};
    IxFolderNode* m_pMarked = nullptr;
    LPARAM m_nModeWord = 0;
    IxFolderNode* m_pCurrent = nullptr;
    IxString m_strCurrent;
    IxRef<IxNotifyTarget> m_pScanTarget;
    IxScanThread* m_pScan = nullptr;
    IxFolderNode* m_pScanned = nullptr;
    int m_nScanStatus = 0;
    IxStringArray m_arrExcluded{8};
    IxArray<int> m_excludedLength{8};
    IxArray<IxFolderNode*> m_doomed{8};     // unlinked during a report, deleted at its end
    IxArray<IxFolderNode*> m_cacheRoots{4}; // roots this tree added to the file system's cache
    BOOL m_bListening = FALSE;
};

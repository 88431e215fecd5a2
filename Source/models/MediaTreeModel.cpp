/*
 * Keeps a tree of folder nodes, a chain of top folders with children and file lists limited to the
 * model's extension filter, and keeps it current with the file system. Nodes are filled from the
 * file-system cache through FillFolder or by one background scan thread, whose results arrive
 * through ActionIsInvoked under MMA_SCAN and are moved into the scanned node by TakeScanResults.
 * File-change batches from the listener are turned into MediaTreeChange records and applied by
 * ApplyChanges. Removed subtrees are parked in m_doomed and deleted only once the batch has been
 * notified. Each change is announced through Notify with the node pointer as value, and the hooks
 * CurrentFolderGone, TreeRefreshed, FilesAdded and FolderScanned do nothing here.
 */
#include "Source/models/MediaTreeModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Source/models/MediaCodes.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"

#include <new>

namespace {

// Growth of a folder scan's result list.
constexpr int kScanGrowth = 100;

// The text after the last '\' (the whole text without one).
LPCWSTR NamePart(LPCWSTR path)
{
    // Example: "C:\Music\a.mp3" gives "a.mp3", and "a.mp3" gives the whole text.
    LPCWSTR name = path;
    for (LPCWSTR p = path; *p; ++p) {
        if (*p == u'\\')
            name = p + 1;
    }
    return name;
}

// The node pointer itself is the notification value, which is why ApplyChanges can compare
// m_nModeWord with it.
LPARAM NodeValue(const IxFolderNode* node)
{
    return reinterpret_cast<LPARAM>(node);
}

} // namespace

// A null extensions array gives an empty filter. Whether the listener was added is kept, so that
// the destructor removes only a listener that was really added.
MediaTreeModel::MediaTreeModel(int modelId, const LPCWSTR* extensions, int count) : IxModel(modelId)
{
    for (int i = 0; i < count && extensions; ++i)
        m_filterText.AddText(extensions[i]);
    for (int i = 0; i < m_filterText.Count(); ++i)
        m_filter.Add(m_filterText.TextAt(i));
    m_bListening = IxFileSystem::GetInstance()->AddListener(this);
}

// The listener goes first so that no change callback reaches a model being torn down. The scan
// ends before any node is deleted because the scan thread reports into m_pScanned.
MediaTreeModel::~MediaTreeModel()
{
    if (m_bListening)
        IxFileSystem::GetInstance()->RemoveListener(this);
    EndFolderScan(kScanEndWaitMs);
    while (m_pTop) {
        IxFolderNode* next = m_pTop->m_pNext;
        delete m_pTop;
        m_pTop = next;
    }
    for (int i = 0; i < m_doomed.Count(); ++i)
        delete m_doomed[i];
    for (int i = 0; i < m_cacheRoots.Count(); ++i)
        IxFileSystem::GetInstance()->RemoveRoot(m_cacheRoots[i]);
}

BOOL MediaTreeModel::Admits(LPCWSTR name) const
{
    return IxMatchesExtension(name, GetFilter(), GetFilterCount());
}

IxString MediaTreeModel::NodePath(const IxFolderNode* node)
{
    IxString path;
    IxFileSystem::GetNodePath(node, FALSE, path);
    return path;
}

// Finds the cache root for the node's path, or adds one the first time, and expands it one level
// deeper than requested. FILLED is cleared first, so the result reports only this fill. Roots
// added here are recorded so that the destructor can remove them.
BOOL MediaTreeModel::FillFolder(IxFolderNode* node, int depth)
{
    IxFileSystem* files = IxFileSystem::GetInstance();
    const IxString path = NodePath(node);
    IxFolderNode* cache = files->FindNode(path.Text());
    if (!cache) {
        // The cache learns the storage the first time a model plays from it.
        cache = files->AddRoot(this, path.Text());
        if (!cache)
            return FALSE;
        m_cacheRoots.Add(cache);
    }
    files->Expand(cache, depth + 1);
    node->m_dwFlags &= ~IXFN_FILLED;
    files->FillSubtree(node, GetFilter(), GetFilterCount(), depth);
    return (node->m_dwFlags & IXFN_FILLED) != 0;
}

// Appends at the end of the chain, so top folders keep the order they were added in. A folder that
// is absent is marked STALE and left unfilled until CheckStorages sees it appear. Null comes back
// only when allocation fails.
IxFolderNode* MediaTreeModel::AddTopFolder(LPCWSTR path, int depth)
{
    auto* node = new (std::nothrow) IxFolderNode(path, nullptr);
    if (!node) {
        IxRecordNoMemory();
        return nullptr;
    }
    IxFolderNode** link = &m_pTop;
    while (*link)
        link = &(*link)->m_pNext;
    *link = node;
    if (!IxFolderExists(path))
        node->m_dwFlags |= IXFN_STALE;
    else
        FillFolder(node, depth);
    return node;
}

// Matches the whole top name, ignoring case.
IxFolderNode* MediaTreeModel::FindTopNode(LPCWSTR name) const
{
    for (IxFolderNode* node = m_pTop; node; node = node->m_pNext) {
        if (lstrcmpiW(node->m_strName.Text(), name) == 0)
            return node;
    }
    return nullptr;
}

// Takes the longest top name that prefixes the path at a separator, then walks the remaining
// components through children. Example: with tops "D:\Media" and "D:\Media\Music", the path
// "D:\Media\Music\Rock" picks the second top (length 14) and looks up the child "Rock". The
// boundary test keeps "D:\Media2" from matching "D:\Media".
IxFolderNode* MediaTreeModel::FindNodeByPath(LPCWSTR path) const
{
    if (!path || !*path)
        return nullptr;
    IxFolderNode* best = nullptr;
    int bestLength = -1;
    for (IxFolderNode* top = m_pTop; top; top = top->m_pNext) {
        const int length = top->m_strName.Length();
        if (length > bestLength && IxStartsWithNoCase(path, top->m_strName.Text(), length)
            && (path[length] == 0 || path[length] == u'\\')) {
            best = top;
            bestLength = length;
        }
    }
    if (!best)
        return nullptr;
    IxFolderNode* node = best;
    LPCWSTR p = path + bestLength;
    IxString component;
    // Doubled separators are skipped, and a trailing one ends the walk at the node reached. A
    // missing component makes the result null.
    while (*p && node) {
        while (*p == u'\\')
            ++p;
        LPCWSTR start = p;
        while (*p && *p != u'\\')
            ++p;
        if (p == start)
            break;
        component.AssignChars(start, static_cast<int>(p - start));
        node = node->FindChild(component.Text());
    }
    return node;
}

// Duplicate names are not refused, and FindNodeByName returns the first one added.
BOOL MediaTreeModel::AddNamedNode(LPCWSTR name, IxFolderNode* node)
{
    return m_named.Add(Named{IxString(name), node});
}

IxFolderNode* MediaTreeModel::FindNodeByName(LPCWSTR name) const
{
    for (int i = 0; i < m_named.Count(); ++i) {
        if (m_named[i].name.Equals(name))
            return m_named[i].node;
    }
    return nullptr;
}

// A node counts as under itself.
BOOL MediaTreeModel::IsUnder(const IxFolderNode* node, const IxFolderNode* top) const
{
    for (const IxFolderNode* n = node; n; n = n->m_pParent) {
        if (n == top)
            return TRUE;
    }
    return FALSE;
}

// The scan, the mark and the current folder are let go before the node is unlinked, so that none
// of them is left pointing at freed memory. MTN_NODEGONE is sent while the pointer is still valid.
void MediaTreeModel::RemoveNode(IxFolderNode* node)
{
    if (!node)
        return;
    if (node->m_dwFlags & MTF_OWNFILE)
        DeleteFileW(NodePath(node).Text());
    if (m_pScanned && IsUnder(m_pScanned, node))
        EndFolderScan(kScanEndWaitMs);
    if (m_pMarked && IsUnder(m_pMarked, node))
        m_pMarked = nullptr;
    if (m_pCurrent && IsUnder(m_pCurrent, node))
        ClearCurrentFolder(nullptr, TRUE);
    // Walks backwards so that RemoveAt does not skip the entry after a removed one.
    for (int i = m_named.Count() - 1; i >= 0; --i) {
        if (m_named[i].node == node)
            m_named.RemoveAt(i);
    }
    if (node->m_pParent) {
        node->m_pParent->UnlinkChild(node);
    } else {
        for (IxFolderNode** link = &m_pTop; *link; link = &(*link)->m_pNext) {
            if (*link == node) {
                *link = node->m_pNext;
                break;
            }
        }
    }
    Notify(MTN_NODEGONE, NodeValue(node));
    delete node;
}

// Takes the paths from index first that lie strictly below the node, creates missing folder nodes
// and puts each file name in its deepest folder; it returns how many names were added. Example:
// with the node at "D:\M", "D:\M\A\b.mp3" gives folderLength 6 ("D:\M\A") and creates or finds the
// child "A". "D:\M\b.mp3" gives folderLength 4, so the file goes to the node itself.
int MediaTreeModel::AddScannedFiles(IxFolderNode* node, const IxStringArray& paths, int first)
{
    if (!node)
        return 0;
    const IxString top = NodePath(node);
    const int topLength = top.Length();
    IxString lastFolder;
    IxFolderNode* lastNode = nullptr;
    IxString component;
    int taken = 0;
    for (int i = first; i < paths.Count(); ++i) {
        LPCWSTR path = paths.TextAt(i);
        // The separator test rejects "D:\M2\..." and the node's own path.
        if (!IxStartsWithNoCase(path, top.Text(), topLength) || path[topLength] != u'\\')
            continue;
        LPCWSTR name = NamePart(path);
        const int folderLength = static_cast<int>(name - path) - 1;
        IxFolderNode* folder = lastNode;
        // The last folder is cached, so a run of files in the same folder skips the walk.
        if (!lastNode || folderLength != lastFolder.Length()
            || IxCompareNoCase(path, lastFolder.Text(), folderLength) != 0) {
            // Down from the node, component by component, making what is
            // missing.
            folder = node;
            for (LPCWSTR p = path + topLength; folder && p < path + folderLength;) {
                while (*p == u'\\')
                    ++p;
                LPCWSTR start = p;
                while (p < path + folderLength && *p != u'\\')
                    ++p;
                if (p == start)
                    break;
                component.AssignChars(start, static_cast<int>(p - start));
                IxFolderNode* child = folder->FindChild(component.Text());
                folder = child ? child : folder->AppendChild(component.Text());
            }
            if (!folder)
                continue;
            lastFolder.AssignChars(path, folderLength);
            lastNode = folder;
        }
        // A name that fails to be added is not counted. FILLED is set on each folder that receives
        // a file.
        if (folder->m_arrFiles.AddText(name)) {
            folder->m_dwFlags |= IXFN_FILLED;
            ++taken;
        }
    }
    return taken;
}

// Returns FALSE for a null node or at the first failed add, leaving the paths made so far.
BOOL MediaTreeModel::NodeFilePaths(const IxFolderNode* node, IxStringArray& paths) const
{
    paths.RemoveAll();
    if (!node)
        return FALSE;
    const IxString folder = IxWithSeparator(NodePath(node).Text());
    for (int i = 0; i < node->m_arrFiles.Count(); ++i) {
        if (!paths.Add(IxConcat(folder.Text(), node->m_arrFiles.TextAt(i))))
            return FALSE;
    }
    return TRUE;
}

BOOL MediaTreeModel::AddFiles(IxFolderNode* node, const IxStringArray& names)
{
    if (!node)
        return FALSE;
    BOOL ok = TRUE;
    // AddFile is evaluated before ok, so every name is tried even after a failure. The notify and
    // the hook follow whatever the outcome.
    for (int i = 0; i < names.Count(); ++i)
        ok = IxFileSystem::GetInstance()->AddFile(node, names.TextAt(i)) && ok;
    Notify(MTN_FILES, NodeValue(node));
    FilesAdded(node);
    return ok;
}

// Status 0 means not done, and 3 means nothing to scan. A stale top folder fails with status 0,
// while a stale child is not refused here.
BOOL MediaTreeModel::RequestFolder(IxFolderNode* node)
{
    m_nScanStatus = 0;
    if (node && (node->m_dwFlags & IXFN_STALE) && !node->m_pParent)
        return FALSE;
    if (!node || (node->m_dwFlags & IXFN_FILLED)) {
        m_nScanStatus = 3;
        return TRUE;
    }
    return StartFolderScan(node);
}

// Any running scan is ended first, so only one scan exists at a time. The notify target is created
// once and reused for later scans.
BOOL MediaTreeModel::StartFolderScan(IxFolderNode* node)
{
    if (!node)
        return FALSE;
    EndFolderScan(kScanEndWaitMs);
    if (!m_pScanTarget) {
        m_pScanTarget = IxMakeRef<IxNotifyTarget>(MMA_SCAN);
        if (!m_pScanTarget)
            return FALSE;
    }
    auto* scan = new (std::nothrow) IxFinalThread<IxScanThread>(kScanGrowth, m_pScanTarget, 0);
    if (!scan)
        return FALSE;
    const IxString path = NodePath(node);
    if (!scan->Scan(path.Text(), GetFilter(), GetFilterCount(), 0, 0)) {
        delete scan;
        return FALSE;
    }
    m_pScan = scan;
    m_pScanned = node;
    return TRUE;
}

// Cancel waits up to the timeout before the thread object is deleted.
void MediaTreeModel::EndFolderScan(DWORD timeoutMs)
{
    if (!m_pScan)
        return;
    IxFsThread::Cancel(m_pScan, timeoutMs);
    delete m_pScan;
    m_pScan = nullptr;
    m_pScanned = nullptr;
}

// The results are read under the thread's result lock. The node is held in a local because
// EndFolderScan clears m_pScanned before FolderScanned runs.
void MediaTreeModel::TakeScanResults(BOOL finished)
{
    IxFolderNode* node = m_pScanned;
    {
        IxLockGuard hold(m_pScan->ResultLock());
        const IxStringArray& found = m_pScan->GetResults();
        for (int i = 0; i < found.Count(); ++i)
            IxFileSystem::GetInstance()->AddFile(node, NamePart(found.TextAt(i)));
    }
    if (!finished) {
        Notify(MTN_SCANSTEP, NodeValue(node));
        return;
    }
    node->m_dwFlags |= IXFN_FILLED;
    Notify(MTN_SCANEND, NodeValue(node));
    EndFolderScan(kScanEndWaitMs);
    FolderScanned(node);
}

int MediaTreeModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == MMA_STORAGECHECK) {
        CheckStorages();
        return 0;
    }
    // Only events whose parameter refers to the running scan thread are handled, so late events
    // from an ended scan return 0.
    if (code != MMA_SCAN || !m_pScan || IxWeakRef<IxScanThread>::Adopt(param).Get() != m_pScan)
        return 0;
    if (kind == AEV_BEGIN)
        Notify(MTN_SCANSTART, NodeValue(m_pScanned));
    else if (kind == AEV_COMPLETE)
        TakeScanResults(TRUE);
    else if (kind == AEV_DEFAULT)
        TakeScanResults(FALSE);
    return 1;
}

// Acts only when presence differs from the STALE flag. A storage that reappears is refilled to
// depth 1.
void MediaTreeModel::CheckStorages()
{
    for (IxFolderNode* top = m_pTop; top; top = top->m_pNext) {
        const BOOL present = IxFolderExists(top->m_strName.Text());
        const BOOL wasPresent = !(top->m_dwFlags & IXFN_STALE);
        if (present == wasPresent)
            continue;
        if (present) {
            top->m_dwFlags &= ~IXFN_STALE;
            FillFolder(top, 1);
            Notify(MTN_SCANNED, NodeValue(top));
        } else {
            top->m_dwFlags |= IXFN_STALE;
            Notify(MTN_GONE, NodeValue(top));
        }
    }
}

// A null path counts as empty. Nothing happens when the node and the path, ignoring case, are
// unchanged.
void MediaTreeModel::SetCurrentFolder(IxFolderNode* node, LPCWSTR path, BOOL notify)
{
    if (!path)
        path = u"";
    if (node == m_pCurrent && lstrcmpiW(m_strCurrent.Text(), path) == 0)
        return;
    m_pCurrent = node;
    m_strCurrent.Assign(path);
    if (notify)
        Notify(MTN_FOLDER, NodeValue(node));
}

void MediaTreeModel::SetModeWord(LPARAM value, BOOL notify)
{
    if (value == m_nModeWord)
        return;
    m_nModeWord = value;
    if (notify)
        Notify(MTN_MODEWORD, value);
}

// Paths under a running job's destinations count as existing without a disk check.
// m_excludedLength holds each prefix's length at the same index.
BOOL MediaTreeModel::FileExists(LPCWSTR path) const
{
    if (!path || !*path)
        return FALSE;
    for (int i = 0; i < m_arrExcluded.Count(); ++i) {
        if (IxStartsWithNoCase(path, m_arrExcluded.TextAt(i), m_excludedLength[i]))
            return TRUE;
    }
    return IxFileExists(path);
}

// Exclusions are cleared first, so they apply only while a job is running. Empty destinations are
// skipped.
void MediaTreeModel::RefreshExclusions()
{
    ClearExclusions();
    const IxFileJob* job = IxFileSystem::GetInstance()->GetJob();
    if (!job || job->GetState() != IXJOBSTATE_RUNNING)
        return;
    const IxStringArray& written = job->GetDestinations();
    for (int i = 0; i < written.Count(); ++i) {
        if (!written.At(i).IsEmpty())
            AddExclusion(written.TextAt(i));
    }
}

void MediaTreeModel::ClearExclusions()
{
    m_arrExcluded.RemoveAll();
    m_excludedLength.RemoveAll();
}

BOOL MediaTreeModel::AddExclusion(LPCWSTR prefix)
{
    if (!prefix || !*prefix || !m_arrExcluded.AddText(prefix))
        return FALSE;
    return m_excludedLength.Add(lstrlenW(prefix));
}

void MediaTreeModel::CurrentFolderGone(LPCWSTR, int) {}

void MediaTreeModel::TreeRefreshed() {}

void MediaTreeModel::FilesAdded(IxFolderNode*) {}

void MediaTreeModel::FolderScanned(IxFolderNode*) {}

void MediaTreeModel::OnFileChanges(const IxFileChangeList& changes)
{
    MediaTreeChanges records(changes.Count() + 1);
    for (int i = 0; i < changes.Count(); ++i)
        records.Add(MediaTreeChange{static_cast<int>(changes[i].nKind), changes[i].bFolder, changes[i].strPath});
    ApplyChanges(records);
}

void MediaTreeModel::OnFileChangesDone()
{
    TreeRefreshed();
}

// Adds the node first and then each descendant, depth first.
void MediaTreeModel::CollectSubtree(IxFolderNode* node, IxArray<IxFolderNode*>& out)
{
    out.Add(node);
    for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext)
        CollectSubtree(child, out);
}

// Walks the node, its following siblings and all their subtrees, keeping only filled nodes.
static void CollectFilled(IxFolderNode* node, IxArray<IxFolderNode*>& out)
{
    for (; node; node = node->m_pNext) {
        if (node->m_dwFlags & IXFN_FILLED)
            out.Add(node);
        CollectFilled(node->m_pFirstChild, out);
    }
}

static void AddUnique(IxArray<IxFolderNode*>& list, IxFolderNode* node)
{
    if (list.IndexOfValue(node) < 0)
        list.Add(node);
}

// The filled list is taken before any record is applied, so nodes filled during this batch are not
// searched for removed files. Removed nodes leave changed, so they get MTN_REMOVED but no
// MTN_FILES. The doomed nodes are deleted last, so every pointer in the lists stays valid through
// all notifications.
void MediaTreeModel::ApplyChanges(const MediaTreeChanges& records)
{
    IxArray<IxFolderNode*> filled, changed, removed;
    CollectFilled(m_pTop, filled);
    for (int i = 0; i < records.Count(); ++i)
        ApplyChange(records[i], filled, changed, removed);
    for (int i = 0; i < removed.Count(); ++i) {
        IxFolderNode* node = removed[i];
        if (m_nModeWord == NodeValue(node))
            SetModeWord(0, TRUE);
        if (node == m_pCurrent) {
            ClearCurrentFolder(nullptr, TRUE);
            CurrentFolderGone(nullptr, MTC_REMOVED);
        }
        Notify(MTN_REMOVED, NodeValue(node));
        const int at = changed.IndexOfValue(node);
        if (at >= 0)
            changed.RemoveAt(at);
    }
    for (int i = 0; i < changed.Count(); ++i) {
        Notify(MTN_FILES, NodeValue(changed[i]));
        FilesAdded(changed[i]);
    }
    for (int i = 0; i < m_doomed.Count(); ++i)
        delete m_doomed[i];
    m_doomed.RemoveAll();
}

// The top node stays in the chain, emptied and marked STALE. Its children are collected for
// MTN_REMOVED and parked in m_doomed.
void MediaTreeModel::TopFolderGone(IxFolderNode* top, const MediaTreeChange& change, IxArray<IxFolderNode*>& removed)
{
    if (m_pMarked && IsUnder(m_pMarked, top))
        m_pMarked = nullptr;
    if (m_pCurrent == top) {
        ClearCurrentFolder(nullptr, TRUE);
        CurrentFolderGone(change.strPath.Text(), change.nKind);
    }
    for (IxFolderNode* child = top->m_pFirstChild; child; child = child->m_pNext)
        CollectSubtree(child, removed);
    while (IxFolderNode* child = top->m_pFirstChild) {
        top->UnlinkChild(child);
        m_doomed.Add(child);
    }
    top->m_arrFiles.RemoveAll();
    top->m_dwFlags = (top->m_dwFlags & ~IXFN_FILLED) | IXFN_STALE;
    Notify(MTN_GONE, NodeValue(top));
}

// CHANGED and GONE concern only top folders and stop after the current-folder check. REMOVED and
// ADDED edit the parent folder found by path, and file changes count only for names the filter
// admits.
void MediaTreeModel::ApplyChange(const MediaTreeChange& change, IxArray<IxFolderNode*>& filled,
                                 IxArray<IxFolderNode*>& changed, IxArray<IxFolderNode*>& removed)
{
    LPCWSTR path = change.strPath.Text();
    if (change.nKind == MTC_CHANGED || change.nKind == MTC_GONE) {
        IxFolderNode* top = FindTopNode(path);
        if (top && change.nKind == MTC_CHANGED) {
            top->m_dwFlags &= ~IXFN_STALE;
            FillFolder(top, 1);
            Notify(MTN_SCANNED, NodeValue(top));
        } else if (top) {
            TopFolderGone(top, change, removed);
        }
    }
    // A folder above the current one, or the current folder's own record,
    // went: the media model lets go of what it plays.
    if ((change.nKind == MTC_REMOVED || change.nKind == MTC_GONE) && !m_strCurrent.IsEmpty()) {
        const int length = change.strPath.Length();
        // Example: with current "D:\M\A\B", a removed folder "D:\M\A" (length 6) is above because
        // character 6 is '\'. "D:\M\AB" is not above.
        const BOOL above = change.bFolder && length < m_strCurrent.Length()
            && IxStartsWithNoCase(m_strCurrent.Text(), path, length) && m_strCurrent.Text()[length] == u'\\';
        if (above || (!change.bFolder && lstrcmpiW(path, m_strCurrent.Text()) == 0))
            CurrentFolderGone(path, change.nKind);
    }
    if (change.nKind == MTC_CHANGED || change.nKind == MTC_GONE)
        return;
    // Lists that keep full paths (named nodes) lose a removed file too.
    if (change.nKind == MTC_REMOVED && !change.bFolder) {
        for (int i = 0; i < filled.Count(); ++i) {
            IxFolderNode* node = filled[i];
            if (!(node->m_dwFlags & MTF_KEEPFILES) && IxFileSystem::GetInstance()->RemoveFile(node, path))
                AddUnique(changed, node);
        }
    }
    LPCWSTR name = NamePart(path);
    // A path with no separator has no parent folder to change.
    if (name == path)
        return;
    IxString folder;
    folder.AssignChars(path, static_cast<int>(name - path - 1));
    IxFolderNode* node = FindNodeByPath(folder.Text());
    if (!node)
        return;
    if (change.bFolder) {
        AddUnique(changed, node);
        // A new child folder is filled to depth 1 at once, while its parent is reported as
        // changed.
        if (change.nKind == MTC_ADDED && !node->FindChild(name)) {
            if (IxFolderNode* child = node->AppendChild(name))
                FillFolder(child, 1);
        } else if (change.nKind == MTC_REMOVED) {
            if (IxFolderNode* child = node->FindChild(name)) {
                if (m_pMarked && IsUnder(m_pMarked, child))
                    m_pMarked = nullptr;
                CollectSubtree(child, removed);
                node->UnlinkChild(child);
                m_doomed.Add(child);
            }
        }
        return;
    }
    if (!Admits(name))
        return;
    if (change.nKind == MTC_ADDED) {
        IxFileSystem::GetInstance()->AddFile(node, name);
        AddUnique(changed, node);
    } else if (change.nKind == MTC_REMOVED && IxFileSystem::GetInstance()->RemoveFile(node, name)) {
        AddUnique(changed, node);
    }
}

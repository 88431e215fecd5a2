/*
 * Keeps a cached tree of folder nodes under registered roots, refreshes it against the disk and
 * reports the differences to listeners as change records. A path lookup picks the root with the
 * longest matching prefix and then walks the child names, and client trees are filled from the
 * cached node at the same path. Watcher notices arrive through UpdateByNotification. StartJob
 * queues copy, move or delete work on a job thread and remembers the source and destination; the
 * job's end event, received through a kernel subscription, refreshes them. Tree changes are made
 * under m_lock, and the file also holds the C-heap wrappers and the typed data-file and text
 * readers.
 */
#include "Lib_cpp/fs/FileSystem.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/CodePage.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Length without one trailing '\'.
int TrimmedLength(LPCWSTR text)
{
    int n = lstrlenW(text);
    if (n > 0 && text[n - 1] == u'\\')
        --n;
    return n;
}

// Index of the folder part's end (one past the last '\'), 0 without one.
int FolderPartLength(LPCWSTR path)
{
    int end = 0;
    for (int i = 0; path[i]; ++i) {
        if (path[i] == u'\\')
            end = i + 1;
    }
    return end;
}

// TRUE when b's folder part is exactly length characters long and matches the first length
// characters of a byte for byte, so the comparison is case-sensitive.
BOOL SameFolderPart(LPCWSTR a, int length, LPCWSTR b)
{
    return FolderPartLength(b) == length && std::memcmp(a, b, sizeof(WCHAR) * static_cast<std::size_t>(length)) == 0;
}

} // namespace

IxString IxConcat(LPCWSTR a, LPCWSTR b, LPCWSTR c)
{
    // With neither b nor c given, a is returned as a plain copy; otherwise a null b or c counts as
    // empty.
    if (!b && !c)
        return IxString(a);
    // One block of the whole length, filled once.
    const int la = lstrlenW(a), lb = b ? lstrlenW(b) : 0, lc = c ? lstrlenW(c) : 0;
    IxString out;
    LPWSTR text = out.AllocBuffer(la + lb + lc);
    // A failed allocation returns the empty string without copying any part.
    if (!text)
        return out;
    if (la)
        std::memcpy(text, a, static_cast<std::size_t>(la) * sizeof(WCHAR));
    if (lb)
        std::memcpy(text + la, b, static_cast<std::size_t>(lb) * sizeof(WCHAR));
    if (lc)
        std::memcpy(text + la + lb, c, static_cast<std::size_t>(lc) * sizeof(WCHAR));
    text[la + lb + lc] = 0;
    return out;
}

IxString IxWithSeparator(LPCWSTR folder)
{
    IxString out(folder);
    const int n = lstrlenW(folder);
    // An empty folder becomes a lone '\', and a folder already ending in '\' is left alone, so 'A'
    // and 'A\' both give 'A\'.
    if (n == 0 || folder[n - 1] != u'\\')
        out.Append(u"\\", 1);
    return out;
}

// ---------------------------------------------------------------------------
// Path helpers.

BOOL IxFolderExists(LPCWSTR path)
{
    // The probe is forced to start and end with '\', so 'Storage' becomes '\Storage\'. The folder
    // counts as existing when FindFirstFileW finds anything for that text, and the find handle is
    // closed at once.
    if (!path)
        return FALSE;
    IxString probe;
    if (path[0] != u'\\')
        probe.Assign(u"\\");
    probe.Append(path, lstrlenW(path));
    const int n = probe.Length();
    if (n == 0 || probe.Text()[n - 1] != u'\\')
        probe.Append(u"\\", 1);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(probe.Text(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(find);
    return TRUE;
}

BOOL IxIsDotName(LPCWSTR name)
{
    // TRUE only for '.' and '..'; names such as '.hidden' or '...' are not dot names.
    return name && name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

void IxFindFolderRun(const IxStringArray& paths, int index, int* first, int* end)
{
    // For an index outside the array, both outputs stay at index, which is an empty run.
    int from = index, to = index;
    if (index >= 0 && index < paths.Count()) {
        LPCWSTR path = paths.TextAt(index);
        const int length = FolderPartLength(path);
        // The run grows forward, then backward, over adjacent entries with the same folder part.
        // For 'a\x', 'a\y', 'b\z' and index 1 the folder part is 'a\' (length 2), which gives
        // first 0 and end 2. Entries that are not adjacent never join the run.
        to = index + 1;
        while (to < paths.Count() && SameFolderPart(path, length, paths.TextAt(to)))
            ++to;
        while (from > 0 && SameFolderPart(path, length, paths.TextAt(from - 1)))
            --from;
    }
    if (first)
        *first = from;
    if (end)
        *end = to;
}

BOOL IxMatchesExtension(LPCWSTR name, const LPCWSTR* extensions, int count)
{
    // With no extension list, every name matches.
    if (!extensions || count <= 0)
        return TRUE;
    // Only the text after the last dot is compared, case-insensitively, so 'song.backup.MP3'
    // matches 'mp3'. A name with no dot matches nothing.
    LPCWSTR dot = nullptr;
    for (LPCWSTR p = name; *p; ++p) {
        if (*p == u'.')
            dot = p;
    }
    if (!dot)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        if (extensions[i] && lstrcmpiW(dot + 1, extensions[i]) == 0)
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Folder nodes.

IxFolderNode::IxFolderNode(LPCWSTR name, IxFolderNode* parent, int step)
    : m_pParent(parent), m_strName(name), m_arrFiles(step), m_nGrowth(step)
{
}

// Deleting a node deletes its whole subtree, because each child's destructor clears that child's
// own children.
IxFolderNode::~IxFolderNode()
{
    DeleteChildren();
}

IxFolderNode* IxFolderNode::InsertChildBefore(IxFolderNode* before, LPCWSTR name)
{
    auto* child = new (std::nothrow) IxFolderNode(name, this, 16);
    if (!child) {
        IxRecordNoMemory();
        return nullptr;
    }
    // The walk stops at before or at the end of the list, so a null before, or one that is not a
    // child, appends the new node. m_nChildren tracks how many nodes are linked.
    IxFolderNode** link = &m_pFirstChild;
    while (*link && *link != before)
        link = &(*link)->m_pNext;
    child->m_pNext = *link;
    *link = child;
    ++m_nChildren;
    return child;
}

IxFolderNode* IxFolderNode::AppendChild(LPCWSTR name)
{
    return InsertChildBefore(nullptr, name);
}

void IxFolderNode::UnlinkChild(IxFolderNode* child)
{
    // A node that is not a child of this one leaves both the list and the count unchanged.
    for (IxFolderNode** link = &m_pFirstChild; *link; link = &(*link)->m_pNext) {
        if (*link == child) {
            *link = child->m_pNext;
            // Clearing m_pNext detaches the child fully, so it can be relinked or deleted on its
            // own.
            child->m_pNext = nullptr;
            --m_nChildren;
            return;
        }
    }
}

void IxFolderNode::DeleteChild(IxFolderNode* child)
{
    UnlinkChild(child);
    delete child;
}

void IxFolderNode::DeleteChildren()
{
    while (IxFolderNode* child = m_pFirstChild) {
        m_pFirstChild = child->m_pNext;
        delete child;
    }
    m_nChildren = 0;
}

IxFolderNode* IxFolderNode::FindChild(LPCWSTR name) const
{
    for (IxFolderNode* child = m_pFirstChild; child; child = child->m_pNext) {
        // Names compare case-sensitively here, unlike the case-insensitive root match in FindNode.
        if (lstrcmpW(child->m_strName.Text(), name) == 0)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The element that receives the job's actions on the user-interface thread.

class IxFsJobSubscriber final : public IxReceiver {
public:
    explicit IxFsJobSubscriber(IxFileSystem* owner) : m_pOwner(owner) {}
    ~IxFsJobSubscriber()
    {
        // The receiver is passed to the current kernel's ForgetReceiver before it is destroyed.
        if (IxKernel* kernel = IxGetKernel())
            kernel->ForgetReceiver(this);
    }
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        // Only IXA_FILEJOB actions are forwarded to the owner, and kind carries the job event.
        if (code == IXA_FILEJOB)
            m_pOwner->OnJobEvent(kind, value);
        return 0; // the listeners get the action too
    }
    LRESULT OnEvent(int, LPARAM) override { return 0; }

private:
    IxFileSystem* m_pOwner;
};

// ---------------------------------------------------------------------------
// The manager.

IxFileSystem* IxFileSystem::GetInstance()
{
    // Lives for the whole program.
    static IxFileSystem* instance = new IxFileSystem;
    // The language makes sure the function-local static is set up only once, even if the first
    // calls come at the same time.
    return instance;
}

IxFileSystem::IxFileSystem() = default;

IxFileSystem::~IxFileSystem()
{
    // The job, which was given this manager through SetFileSystem, is cancelled and deleted before
    // the roots are freed one by one from the head.
    DeleteJob();
    while (m_pRoots)
        RemoveRoot(m_pRoots);
}

IxFolderNode* IxFileSystem::AddRoot(void* owner, LPCWSTR rootPath, int growth)
{
    // A growth of zero or less falls back to 16. A root has no parent, and its name is the full
    // root path.
    auto* node = new (std::nothrow) IxFolderNode(rootPath, nullptr, growth > 0 ? growth : 16);
    if (!node) {
        IxRecordNoMemory();
        return nullptr;
    }
    node->m_pOwner = owner;
    IxLockGuard hold(m_lock);
    // Roots keep the order in which they were added, because each new one is appended at the tail
    // of m_pRoots.
    IxFolderNode** link = &m_pRoots;
    while (*link)
        link = &(*link)->m_pNext;
    *link = node;
    return node;
}

void IxFileSystem::RemoveRoot(IxFolderNode* root)
{
    IxLockGuard hold(m_lock);
    // The root's whole subtree is deleted. A node that is not a registered root is ignored.
    for (IxFolderNode** link = &m_pRoots; *link; link = &(*link)->m_pNext) {
        if (*link == root) {
            *link = root->m_pNext;
            delete root;
            break;
        }
    }
}

IxFolderNode* IxFileSystem::FindNode(LPCWSTR path) const
{
    if (!path)
        return nullptr;
    // The root that wins is the one whose name, without a trailing '\', is the longest
    // case-insensitive prefix ending at a '\' or at the end of the path. With roots '\Storage\'
    // and '\Storage\Music', the path '\Storage\Music\Rock' picks the second (length 14), and
    // '\StorageX' picks neither.
    IxFolderNode* best = nullptr;
    int bestLength = -1;
    for (IxFolderNode* root = m_pRoots; root; root = root->m_pNext) {
        const int length = TrimmedLength(root->m_strName.Text());
        if (length > bestLength && IxStartsWithNoCase(path, root->m_strName.Text(), length)
            && (path[length] == 0 || path[length] == u'\\')) {
            best = root;
            bestLength = length;
        }
    }
    if (!best)
        return nullptr;
    IxFolderNode* node = best;
    LPCWSTR p = path + bestLength;
    IxString component;
    // Runs of '\' are skipped, and each remaining component must name an existing child, compared
    // case-sensitively. One missing component makes the whole lookup fail, and a path equal to the
    // root returns the root.
    while (*p) {
        while (*p == u'\\')
            ++p;
        LPCWSTR start = p;
        while (*p && *p != u'\\')
            ++p;
        if (p == start)
            break;
        component.AssignChars(start, static_cast<int>(p - start));
        node = node->FindChild(component.Text());
        if (!node)
            return nullptr;
    }
    return node;
}

BOOL IxFileSystem::GetNodePath(const IxFolderNode* node, BOOL trailing, IxString& path)
{
    if (!node) {
        path.Release();
        return FALSE;
    }
    // Ancestors are gathered from the leaf upward, at most 256 of them, and then joined starting
    // from the root.
    const IxFolderNode* chain[256];
    int depth = 0;
    for (const IxFolderNode* n = node; n && depth < 256; n = n->m_pParent)
        chain[depth++] = n;
    IxString out;
    for (int i = depth - 1; i >= 0; --i) {
        LPCWSTR name = chain[i]->m_strName.Text();
        // Only the root's name drops a trailing '\' before the join. Root '\Storage\' with child
        // 'Music' gives '\Storage\Music', or '\Storage\Music\' when trailing is set.
        int length = i == depth - 1 ? TrimmedLength(name) : lstrlenW(name);
        if (i != depth - 1 && !out.Append(u"\\", 1))
            return FALSE;
        if (length && !out.Append(name, length))
            return FALSE;
    }
    if (trailing && !out.Append(u"\\", 1))
        return FALSE;
    path = out;
    return TRUE;
}

BOOL IxFileSystem::ListFolder(const IxString& folderPath, IxStringArray& files, IxStringArray& folders, BOOL* failed)
{
    *failed = FALSE;
    // The pattern is the folder with one '\' followed by '*.*', for example '\Storage\*.*'.
    IxString pattern = IxConcat(IxWithSeparator(folderPath.Text()).Text(), u"*.*");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.Text(), &data);
    // When nothing matches, reported as ERROR_FILE_NOT_FOUND or ERROR_NO_MORE_FILES, the folder
    // counts as empty and the call succeeds. Any other error sets *failed and returns FALSE.
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *failed = error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES;
        return !*failed;
    }
    do {
        // An entry with any attribute bit in m_dwAttributeMask is left out, folders included.
        if (data.dwFileAttributes & m_dwAttributeMask)
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Files and folders keep the order in which the find calls return them, and
            // RefreshFolder later merges against that order.
            if (!IxIsDotName(data.cFileName))
                folders.AddText(data.cFileName);
        } else {
            files.AddText(data.cFileName);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return TRUE;
}

BOOL IxFileSystem::ListChildren(IxFolderNode* node)
{
    if (!node)
        return FALSE;
    IxLockGuard hold(m_lock);
    // The old children, with their subtrees, and the old file list are dropped before the new
    // listing fills them, even if the listing then fails.
    node->DeleteChildren();
    node->m_arrFiles.RemoveAll();
    IxString path;
    GetNodePath(node, FALSE, path);
    IxStringArray files(16), folders(8);
    BOOL failed = FALSE;
    ListFolder(path, files, folders, &failed);
    for (int i = 0; i < files.Count(); ++i)
        node->m_arrFiles.Add(files.At(i));
    for (int i = 0; i < folders.Count(); ++i)
        node->AppendChild(folders.TextAt(i));
    // The result is FALSE only for a real listing error; a folder that does not exist leaves the
    // node empty but still gives TRUE.
    return !failed;
}

void IxFileSystem::Expand(IxFolderNode* node, int depth)
{
    if (!node || depth <= 0)
        return;
    IxLockGuard hold(m_lock);
    // IXFN_EXPANDED makes the disk listing happen once per node, and later changes come through
    // RefreshFolder. Depth 1 lists only this node, depth 2 its children as well, and so on.
    if (!(node->m_dwFlags & IXFN_EXPANDED)) {
        ListChildren(node);
        node->m_dwFlags |= IXFN_EXPANDED;
    }
    if (depth > 1) {
        for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext)
            Expand(child, depth - 1);
    }
}

BOOL IxFileSystem::FillFiles(IxFolderNode* node, const LPCWSTR* extensions, int count)
{
    // node is filled from the cached node at the same path. A node flagged IXFN_WATCHED is not
    // filled, and the result is FALSE.
    if (!node || (node->m_dwFlags & IXFN_WATCHED))
        return FALSE;
    IxLockGuard hold(m_lock);
    IxString path;
    GetNodePath(node, FALSE, path);
    IxFolderNode* cache = FindNode(path.Text());
    if (!cache) {
        return FALSE;
    }
    // The cache node is listed first if it never was, so there are files and children to copy.
    Expand(cache, 1);
    node->m_arrFiles.RemoveAll();
    // Only files that pass the extension filter are copied; the client's previous file list is
    // dropped.
    for (int i = 0; i < cache->m_arrFiles.Count(); ++i) {
        if (IxMatchesExtension(cache->m_arrFiles.TextAt(i), extensions, count))
            node->m_arrFiles.Add(cache->m_arrFiles.At(i));
    }
    // Children in the cache's order; a child the client already has keeps
    // its subtree.
    IxFolderNode* kept = node->m_pFirstChild;
    node->m_pFirstChild = nullptr;
    node->m_nChildren = 0;
    IxFolderNode** tail = &node->m_pFirstChild;
    for (IxFolderNode* source = cache->m_pFirstChild; source; source = source->m_pNext) {
        IxFolderNode* child = nullptr;
        // A client child with exactly the same name is taken out of kept and reused, so its
        // subtree and flags survive.
        for (IxFolderNode** link = &kept; *link; link = &(*link)->m_pNext) {
            if (lstrcmpW((*link)->m_strName.Text(), source->m_strName.Text()) == 0) {
                child = *link;
                *link = child->m_pNext;
                break;
            }
        }
        // If the allocation fails, that child is skipped after the lack of memory is recorded, so
        // the client may end up with fewer children than the cache.
        if (!child) {
            child = new (std::nothrow) IxFolderNode(source->m_strName.Text(), node, 16);
            if (!child) {
                IxRecordNoMemory();
                continue;
            }
        }
        child->m_pNext = nullptr;
        // IXFN_CACHEWATCHED mirrors whether the cache's child is watched; MarkStale and
        // CollectExisting read that flag later.
        if (source->m_dwFlags & IXFN_WATCHED)
            child->m_dwFlags |= IXFN_CACHEWATCHED;
        else
            child->m_dwFlags &= ~IXFN_CACHEWATCHED;
        *tail = child;
        tail = &child->m_pNext;
        ++node->m_nChildren;
    }
    // Client children with no counterpart in the cache are deleted along with their subtrees.
    while (kept) {
        IxFolderNode* next = kept->m_pNext;
        delete kept;
        kept = next;
    }
    node->m_dwFlags |= IXFN_FILLED;
    return TRUE;
}

void IxFileSystem::FillSubtree(IxFolderNode* node, const LPCWSTR* extensions, int count, int depth)
{
    // A stale node is skipped together with everything below it. Other nodes are filled only while
    // IXFN_FILLED is unset, which ClearFiles resets, and depth 0 fills only node itself.
    if (!node || (node->m_dwFlags & IXFN_STALE))
        return;
    IxLockGuard hold(m_lock);
    if (!(node->m_dwFlags & IXFN_FILLED))
        FillFiles(node, extensions, count);
    if (depth > 0) {
        for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext)
            FillSubtree(child, extensions, count, depth - 1);
    }
}

BOOL IxFileSystem::AddFile(IxFolderNode* node, LPCWSTR name)
{
    if (!node || !name)
        return FALSE;
    IxLockGuard hold(m_lock);
    BOOL ok = TRUE;
    int i = 0;
    // Names compare case-insensitively, so 'A.txt' is not added next to 'a.txt'. The node counts
    // as filled even when nothing is added.
    while (i < node->m_arrFiles.Count() && lstrcmpiW(node->m_arrFiles.TextAt(i), name) != 0)
        ++i;
    if (i == node->m_arrFiles.Count())
        ok = node->m_arrFiles.AddText(name);
    node->m_dwFlags |= IXFN_FILLED;
    return ok;
}

BOOL IxFileSystem::AddFiles(IxFolderNode* node, const IxStringArray& names)
{
    BOOL ok = TRUE;
    for (int i = 0; i < names.Count(); ++i)
        ok = AddFile(node, names.TextAt(i)) && ok;
    return ok;
}

BOOL IxFileSystem::RemoveFile(IxFolderNode* node, LPCWSTR name)
{
    if (!node || !name)
        return FALSE;
    IxLockGuard hold(m_lock);
    BOOL removed = FALSE;
    // Only the first case-insensitive match is removed.
    for (int i = 0; i < node->m_arrFiles.Count(); ++i) {
        if (lstrcmpiW(node->m_arrFiles.TextAt(i), name) == 0) {
            node->m_arrFiles.RemoveAt(i);
            removed = TRUE;
            break;
        }
    }
    return removed;
}

int IxFileSystem::RemoveFilesUnder(IxFolderNode* node, LPCWSTR path)
{
    if (!node || !path)
        return 0;
    const int length = lstrlenW(path);
    int removed = 0;
    IxLockGuard hold(m_lock);
    // Walking from the end means RemoveAt never shifts an entry that has not been checked yet. An
    // entry goes only if it is longer than path and begins with it case-insensitively, so 'Music\'
    // removes 'Music\a.mp3' but not an entry equal to 'Music\'.
    for (int i = node->m_arrFiles.Count() - 1; i >= 0; --i) {
        LPCWSTR name = node->m_arrFiles.TextAt(i);
        if (lstrlenW(name) > length && IxStartsWithNoCase(name, path, length)) {
            node->m_arrFiles.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

void IxFileSystem::ClearFiles(IxFolderNode* node)
{
    if (!node)
        return;
    IxLockGuard hold(m_lock);
    node->m_arrFiles.RemoveAll();
    // Clearing IXFN_FILLED lets the next FillSubtree fill the node again.
    node->m_dwFlags &= ~IXFN_FILLED;
}

BOOL IxFileSystem::MarkStale(IxFolderNode* node)
{
    // Watched nodes are never marked, and FALSE is returned for them.
    if (!node || (node->m_dwFlags & IXFN_WATCHED))
        return FALSE;
    IxLockGuard hold(m_lock);
    IxString path;
    GetNodePath(node, FALSE, path);
    const IxFolderNode* cache = FindNode(path.Text());
    // A node is stale when its path no longer resolves in the cache, or when the cache node
    // carries IXFN_CACHEWATCHED. The result says whether the flag changed: TRUE when a folder has
    // just left the cache, FALSE when it was already stale.
    const BOOL stale = !cache || (cache->m_dwFlags & IXFN_CACHEWATCHED);
    const BOOL was = (node->m_dwFlags & IXFN_STALE) != 0;
    if (stale)
        node->m_dwFlags |= IXFN_STALE;
    else
        node->m_dwFlags &= ~IXFN_STALE;
    return stale != was;
}

void IxFileSystem::CollectWatched(IxFolderNode* node, IxStringArray& paths)
{
    if (!node)
        return;
    IxLockGuard hold(m_lock);
    // Depth first over node's descendants, not node itself. Each watched one adds its path without
    // a trailing '\', and the search goes on below it as well.
    for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
        if (child->m_dwFlags & IXFN_WATCHED) {
            IxString path;
            GetNodePath(child, FALSE, path);
            paths.Add(path);
        }
        CollectWatched(child, paths);
    }
}

void IxFileSystem::CollectChildren(IxFolderNode* node, IxArray<IxFolderNode*>& nodes)
{
    if (!node)
        return;
    IxLockGuard hold(m_lock);
    // Pre-order: each child is added before its own descendants.
    for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
        nodes.Add(child);
        CollectChildren(child, nodes);
    }
}

void IxFileSystem::CollectExisting(IxFolderNode* node, IxStringArray& names)
{
    if (!node)
        return;
    IxLockGuard hold(m_lock);
    // Only node's direct children are checked, and their names are added as stored.
    for (IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
        if (child->m_dwFlags & IXFN_CACHEWATCHED)
            names.Add(child->m_strName);
    }
}

void IxFileSystem::RecordChange(LONG kind, BOOL folder, LPCWSTR path)
{
    // Records build up in m_changes until NotifyListeners delivers and clears them.
    IxFileChange change;
    change.nKind = kind;
    change.bFolder = folder;
    change.strPath.Assign(path);
    m_changes.Add(change);
}

void IxFileSystem::RefreshFolder(IxFolderNode* node)
{
    // A node that was never listed has nothing cached to compare, so it is skipped, and its
    // children with it.
    if (!node || !(node->m_dwFlags & IXFN_EXPANDED))
        return;
    IxLockGuard hold(m_lock);
    IxString path;
    GetNodePath(node, FALSE, path);
    const IxString prefix = IxWithSeparator(path.Text());
    IxStringArray files(16), folders(8);
    BOOL failed = FALSE;
    ListFolder(path, files, folders, &failed);

    // Files: the cached list follows the listing, recording what differs.
    IxStringArray& cached = node->m_arrFiles;
    // cursor marks how much of the cached list already matches the listing in order; names compare
    // case-sensitively. For cached a,b,c against listing b,d: b is found later and moved to the
    // front (b,a,c); d is new and inserted as APPEARED (b,d,a,c); then a and c, past the cursor,
    // are recorded as VANISHED, leaving b,d. A moved entry records nothing.
    int cursor = 0;
    for (int i = 0; i < files.Count(); ++i) {
        LPCWSTR name = files.TextAt(i);
        if (cursor < cached.Count() && lstrcmpW(cached.TextAt(cursor), name) == 0) {
            ++cursor;
            continue;
        }
        int later = cursor + 1;
        while (later < cached.Count() && lstrcmpW(cached.TextAt(later), name) != 0)
            ++later;
        if (later < cached.Count()) {
            IxString moved = cached.At(later);
            cached.RemoveAt(later);
            cached.InsertText(cursor, moved.Text());
        } else {
            RecordChange(IXFC_APPEARED, FALSE, IxConcat(prefix.Text(), name).Text());
            cached.InsertText(cursor, name);
        }
        ++cursor;
    }
    while (cached.Count() > cursor) {
        RecordChange(IXFC_VANISHED, FALSE, IxConcat(prefix.Text(), cached.TextAt(cursor)).Text());
        cached.RemoveAt(cursor);
    }

    // Folders: the same merge over the children; equal children are
    // refreshed in turn.
    IxFolderNode* at = node->m_pFirstChild;
    // Children are merged the same way, but a matched or moved child is also refreshed, which goes
    // deeper only for children already expanded.
    for (int i = 0; i < folders.Count(); ++i) {
        LPCWSTR name = folders.TextAt(i);
        if (at && lstrcmpW(at->m_strName.Text(), name) == 0) {
            RefreshFolder(at);
            at = at->m_pNext;
            continue;
        }
        IxFolderNode* later = at ? at->m_pNext : nullptr;
        while (later && lstrcmpW(later->m_strName.Text(), name) != 0)
            later = later->m_pNext;
        if (later) {
            // UnlinkChild lowers m_nChildren, so the relink raises it back. at cannot be null
            // here, because later was found after it.
            node->UnlinkChild(later);
            // Relink before the cursor.
            IxFolderNode** link = &node->m_pFirstChild;
            while (*link != at)
                link = &(*link)->m_pNext;
            later->m_pNext = at;
            *link = later;
            ++node->m_nChildren;
            RefreshFolder(later);
        } else if (node->InsertChildBefore(at, name)) {
            RecordChange(IXFC_APPEARED, TRUE, IxConcat(prefix.Text(), name).Text());
        }
    }
    // Children from at onward are no longer on disk. Each gets a VANISHED record and is then
    // deleted with its subtree.
    while (at) {
        IxFolderNode* next = at->m_pNext;
        RecordChange(IXFC_VANISHED, TRUE, IxConcat(prefix.Text(), at->m_strName.Text()).Text());
        node->DeleteChild(at);
        at = next;
    }
}

BOOL IxFileSystem::AddListener(IxFileListener* listener)
{
    if (!listener)
        return FALSE;
    IxLockGuard hold(m_lock);
    const BOOL ok = m_listeners.Add(listener);
    return ok;
}

void IxFileSystem::RemoveListener(IxFileListener* listener)
{
    IxLockGuard hold(m_lock);
    const int i = m_listeners.IndexOfValue(listener);
    if (i >= 0) {
        // A listener may leave while the others are being told: its slot is
        // emptied now and dropped afterwards.
        if (m_nNotifying > 0)
            m_listeners[i] = nullptr;
        else
            m_listeners.RemoveAt(i);
    }
}

void IxFileSystem::NotifyListeners()
{
    IxLockGuard hold(m_lock);
    // m_nNotifying counts deliveries in progress, nested ones included. While it is above zero,
    // RemoveListener only empties slots, so the indices used here stay valid.
    ++m_nNotifying;
    if (m_changes.Count() > 0) {
        // OnFileChanges goes out only when records exist, but every listener gets
        // OnFileChangesDone each time, after the records are cleared.
        for (int i = 0; i < m_listeners.Count(); ++i) {
            if (m_listeners[i])
                m_listeners[i]->OnFileChanges(m_changes);
        }
    }
    m_changes.RemoveAll();
    for (int i = 0; i < m_listeners.Count(); ++i) {
        if (m_listeners[i])
            m_listeners[i]->OnFileChangesDone();
    }
    if (--m_nNotifying == 0) {
        // Slots emptied by RemoveListener are dropped only when the outermost delivery ends,
        // walking backward so RemoveAt never shifts an unchecked slot.
        for (int i = m_listeners.Count() - 1; i >= 0; --i) {
            if (!m_listeners[i])
                m_listeners.RemoveAt(i);
        }
    }
}

void IxFileSystem::UpdateByNotification(const IxStringArray& paths)
{
    IxLockGuard hold(m_lock);
    // Notices are ignored while a job's refresh list is pending; RefreshAfterJob refreshes those
    // folders when the job ends.
    if (m_arrRefresh.Count() > 0) {
        return;
    }
    NKDbgPrintfW(u"[FILESYS] : try to update Files by Notification, at [%ld]\r\n", GetTickCount());
    // A path with no cached node gives a null node, which RefreshFolder ignores. Listeners are
    // notified even when nothing changed, and then get only OnFileChangesDone.
    for (int i = 0; i < paths.Count(); ++i)
        RefreshFolder(FindNode(paths.TextAt(i)));
    NKDbgPrintfW(u"[FILESYS] : end to update Files by Notification, at [%ld]\r\n", GetTickCount());
    NKDbgPrintfW(u"[FILESYS] : try to notify File Change, at [%ld]\r\n", GetTickCount());
    NotifyListeners();
    NKDbgPrintfW(u"[FILESYS] : end to notify File Change, at [%ld]\r\n", GetTickCount());
}

void IxFileSystem::RefreshAfterJob()
{
    IxLockGuard hold(m_lock);
    if (m_arrRefresh.Count() > 0) {
        // The folders collected by StartJob are refreshed and delivered together. Clearing the
        // list afterwards lets watcher notices through again.
        for (int i = 0; i < m_arrRefresh.Count(); ++i)
            RefreshFolder(FindNode(m_arrRefresh.TextAt(i)));
        NotifyListeners();
        m_arrRefresh.RemoveAll();
    }
}

void IxFileSystem::OnJobEvent(int kind, LPARAM)
{
    // Complete and cancelled end the job; so does a failed step, and its
    // folders must be refreshed and the list cleared as well, or every
    // later watcher notice would be ignored.
    if (kind == IXJOB_EV_COMPLETE || kind == IXJOB_EV_CANCELLED || kind == IXJOB_EV_FAILED)
        RefreshAfterJob();
}

void IxFileSystem::SubscribeJobEvents()
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel)
        return;
    // The subscriber is made once and kept until DeleteJob.
    if (!m_pSubscriber) {
        m_pSubscriber = new (std::nothrow) IxFsJobSubscriber(this);
        if (!m_pSubscriber) {
            IxRecordNoMemory();
            return;
        }
    }
    // The kernel may be a new one since the last job.
    if (IxSubscription* subscription = kernel->FindSubscription(IXA_FILEJOB)) {
        // Scanning the receivers keeps the subscriber from being added twice to the same kernel's
        // IXA_FILEJOB subscription.
        for (int i = 0; i < subscription->receivers.Count(); ++i) {
            if (subscription->receivers[i] == m_pSubscriber)
                return;
        }
    }
    kernel->Subscribe(IXA_FILEJOB, m_pSubscriber);
}

void IxFileSystem::DeleteJob()
{
    // The thread object is cancelled before it is deleted, and the notice target is released
    // rather than deleted.
    if (m_pJob) {
        m_pJob->Cancel(3000);
        delete m_pJob;
        m_pJob = nullptr;
    }
    if (m_pJobTarget) {
        m_pJobTarget->Release();
        m_pJobTarget = nullptr;
    }
    // Deleting the subscriber takes it off the kernel's receivers through its destructor. Clearing
    // the refresh list under m_lock stops UpdateByNotification from being held off.
    delete m_pSubscriber;
    m_pSubscriber = nullptr;
    IxLockGuard hold(m_lock);
    m_arrRefresh.RemoveAll();
}

namespace {

// Shared by every CollectFolder call made for one StartJob. Its pointers refer to StartJob's
// locals and are valid only during that call.
struct JobPlan {
    IxFileJob* job;
    int mode;
    const LPCWSTR* extensions;
    int count;
    const IxStringArray* excluded; // watched folders, with a trailing '\'
    IxVisitedFolders* visited;     // the real folders collected so far
};

// The match is exact apart from case, trailing '\' included, so a watched folder does not exclude
// its own subfolders.
BOOL IsExcluded(const JobPlan& plan, LPCWSTR folder)
{
    for (int i = 0; i < plan.excluded->Count(); ++i) {
        if (lstrcmpiW(plan.excluded->TextAt(i), folder) == 0)
            return TRUE;
    }
    return FALSE;
}

// source and destination end with '\'; destination is empty for a delete.
BOOL CollectFolder(const JobPlan& plan, const IxString& source, const IxString& destination)
{
    // A folder reached again through a link is neither copied nor removed
    // twice (nor without end).
    if (!plan.visited->Enter(source.Text()))
        return TRUE;
    // Subfolder names are only noted during the listing and walked after FindClose, so one find
    // handle is open at a time however deep the tree goes.
    IxStringArray folders(8);
    IxString pattern = IxConcat(source.Text(), u"*.*");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.Text(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!IxIsDotName(data.cFileName) && !folders.AddText(data.cFileName)) {
                    FindClose(find);
                    return FALSE;
                }
                continue;
            }
            if (!IxMatchesExtension(data.cFileName, plan.extensions, plan.count))
                continue;
            const IxString from = IxConcat(source.Text(), data.cFileName);
            // For a delete, the destination is the source path itself.
            const IxString to = destination.IsEmpty() ? from : IxConcat(destination.Text(), data.cFileName);
            // The 64-bit size joins the two halves: high 1 and low 5 give 4294967301.
            const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (!plan.job->AddFile(from.Text(), to.Text(), size)) {
                FindClose(find);
                return FALSE;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    for (int i = 0; i < folders.Count(); ++i) {
        const IxString from = IxConcat(source.Text(), folders.TextAt(i), u"\\");
        IxString to;
        if (!destination.IsEmpty()) {
            to = IxConcat(destination.Text(), folders.TextAt(i), u"\\");
            // Each destination subfolder gets its own step, with no source, before its contents
            // are added.
            if (!plan.job->AddStep(nullptr, to.Text()))
                return FALSE;
        }
        if (!CollectFolder(plan, from, to))
            return FALSE;
    }
    // For a move or a delete, a folder's removal is queued after everything inside it, so folders
    // go deepest first. Excluded watched folders are kept.
    if ((plan.mode == IXJOB_MOVE || plan.mode == IXJOB_DELETE) && !IsExcluded(plan, source.Text()))
        return plan.job->AddFolderRemoval(source.Text());
    return TRUE;
}

} // namespace

// The job thread and its notice target, made on the first job; false (no
// memory recorded) when they cannot be.
BOOL IxFileSystem::EnsureJob()
{
    // The notice target is made before the thread that receives it at construction. If the thread
    // cannot be made, the target is kept for the next try.
    if (!m_pJobTarget) {
        m_pJobTarget = new (std::nothrow) IxNotifyTarget(IXA_FILEJOB);
        if (!m_pJobTarget) {
            IxRecordNoMemory();
            return FALSE;
        }
    }
    if (!m_pJob) {
        m_pJob = new (std::nothrow) IxFinalThread<IxFileJob>(m_pJobTarget);
        if (!m_pJob) {
            IxRecordNoMemory();
            return FALSE;
        }
        m_pJob->SetFileSystem(this);
    }
    return TRUE;
}

// Lists the folder (once) for the refresh after the job. Called with m_lock
// held.
void IxFileSystem::ListForRefresh(LPCWSTR folder)
{
    IxString path;
    // Entries are stored without a trailing '\' and compared case-insensitively, so 'A\' and 'a'
    // share one entry.
    path.AssignChars(folder, TrimmedLength(folder));
    for (int i = 0; i < m_arrRefresh.Count(); ++i) {
        if (lstrcmpiW(m_arrRefresh.TextAt(i), path.Text()) == 0)
            return;
    }
    m_arrRefresh.Add(path);
}

BOOL IxFileSystem::StartJob(int mode, LPCWSTR source, const IxStringArray* folders, const IxStringArray* files,
                            LPCWSTR destination, const LPCWSTR* extensions, int count)
{
    // mode must lie in the range from IXJOB_COPY to IXJOB_DELETE.
    if (!source || mode < IXJOB_COPY || mode > IXJOB_DELETE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A job that is still running makes the call fail with ERROR_BUSY; a finished job object is
    // reused after Reset.
    if (m_pJob && m_pJob->GetState() == IXJOBSTATE_RUNNING && m_pJob->IsRunning()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    if (!EnsureJob())
        return FALSE;
    SubscribeJobEvents();

    // Every mode except delete needs a non-empty destination; a delete ignores any destination
    // given.
    const BOOL hasDestination = mode != IXJOB_DELETE && destination && destination[0];
    if (mode != IXJOB_DELETE && !hasDestination) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const IxString sourceFolder = IxWithSeparator(source);
    const IxString destinationFolder = hasDestination ? IxWithSeparator(destination) : IxString();

    // Watched folders under the source are never removed.
    IxStringArray watched(8), excluded(8);
    {
        // The watched folders under the source are found in the cache and become the excluded list
        // with a trailing '\', so CollectFolder compares paths of the same form.
        IxLockGuard hold(m_lock);
        IxString sourcePath(source);
        sourcePath.AssignChars(source, TrimmedLength(source));
        CollectWatched(FindNode(sourcePath.Text()), watched);
    }
    for (int i = 0; i < watched.Count(); ++i)
        excluded.Add(IxWithSeparator(watched.TextAt(i)));

    IxFileJob* job = m_pJob;
    job->Reset(mode);
    IxVisitedFolders visited;
    const JobPlan plan{job, mode, extensions, count, &excluded, &visited};
    BOOL ok = TRUE;
    // Named files are added even if they cannot be found, with size 0; for a delete, to equals
    // from.
    for (int i = 0; ok && files && i < files->Count(); ++i) {
        const IxString from = IxConcat(sourceFolder.Text(), files->TextAt(i));
        const IxString to = hasDestination ? IxConcat(destinationFolder.Text(), files->TextAt(i)) : from;
        WIN32_FIND_DATAW data;
        ULONGLONG size = 0;
        HANDLE find = FindFirstFileW(from.Text(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            FindClose(find);
        }
        ok = job->AddFile(from.Text(), to.Text(), size);
    }
    for (int i = 0; ok && folders && i < folders->Count(); ++i) {
        const IxString from = IxConcat(sourceFolder.Text(), folders->TextAt(i), u"\\");
        IxString to;
        if (hasDestination) {
            to = IxConcat(destinationFolder.Text(), folders->TextAt(i), u"\\");
            ok = job->AddStep(nullptr, to.Text());
        }
        ok = ok && CollectFolder(plan, from, to);
    }
    // Any failure to add work is reported as lack of memory, and the job is reset so no partial
    // plan remains.
    if (!ok) {
        job->Reset(mode);
        IxRecordNoMemory();
        return FALSE;
    }
    // A plan with nothing to do returns FALSE and records no refresh.
    if (!job->HasWork())
        return FALSE;

    IxLockGuard hold(m_lock);
    // Listing the source and destination for refresh also holds off UpdateByNotification until
    // RefreshAfterJob runs at the job's end.
    ListForRefresh(source);
    if (hasDestination)
        ListForRefresh(destination);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The private heap. The unit's heap calls map onto the C heap here, so a
// buffer is freed the same way whether or not the heap existed when it was
// allocated; the use count is kept for the callers that pair acquire and
// release.

namespace {
std::atomic<int> g_heapUsers{0};
} // namespace

void IxFsHeapAcquire()
{
    g_heapUsers.fetch_add(1);
}

void IxFsHeapRelease()
{
    int users = g_heapUsers.load();
    // On failure, compare_exchange_weak reloads users, so the loop retries against the current
    // count and never takes it below zero.
    while (users > 0 && !g_heapUsers.compare_exchange_weak(users, users - 1)) {}
}

void* IxFsAlloc(std::size_t size)
{
    // A zero-byte request asks for one byte. Failure sets ERROR_NOT_ENOUGH_MEMORY and records
    // IXERR_NOMEMORY.
    void* buffer = std::malloc(size ? size : 1);
    if (!buffer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        IxRecordError(IXERR_NOMEMORY);
    }
    return buffer;
}

void IxFsFree(void* buffer)
{
    std::free(buffer);
}

// ---------------------------------------------------------------------------
// The file handle.

BOOL IxFile::Open(LPCWSTR path, DWORD flags)
{
    // Any open handle is closed first. IXFILE_CREATE creates the file or truncates it; writing
    // without IXFILE_OPENEXISTING opens it or creates it; every other case needs an existing file.
    // Others may read and write the file unless the NOSHARE flags are set.
    Close();
    DWORD access = 0;
    if (flags & IXFILE_READ)
        access |= GENERIC_READ;
    if (flags & IXFILE_WRITE)
        access |= GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if (flags & IXFILE_CREATE)
        disposition = CREATE_ALWAYS;
    else if ((flags & IXFILE_WRITE) && !(flags & IXFILE_OPENEXISTING))
        disposition = OPEN_ALWAYS;
    DWORD share = 0;
    if (!(flags & IXFILE_NOSHAREREAD))
        share |= FILE_SHARE_READ;
    if (!(flags & IXFILE_NOSHAREWRITE))
        share |= FILE_SHARE_WRITE;
    m_hFile = CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_hFile != INVALID_HANDLE_VALUE;
}

void IxFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}

namespace {

void PutWord(BYTE* at, DWORD value)
{
    // Bytes are stored little-endian: 0x12345678 becomes 78, 56, 34, 12, and GetWord reverses
    // this.
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}

DWORD GetWord(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16)
        | (static_cast<DWORD>(at[3]) << 24);
}

BOOL ReadAll(HANDLE file, void* buffer, DWORD size)
{
    DWORD got = 0;
    // A short read counts as failure, and so does a short write in WriteAll.
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

BOOL WriteAll(HANDLE file, const void* data, DWORD size)
{
    DWORD put = 0;
    return WriteFile(file, data, size, &put, nullptr) && put == size;
}

// The size word and the header {16, 1, type, version} of a typed data file;
// FALSE (ERROR_INVALID_PARAMETER) for a payload the size word cannot hold.
BOOL DataFileHeader(BYTE (&header)[kIxDataFileHeader], const void* payload, DWORD length, DWORD type, DWORD version)
{
    // The limit keeps length plus the header within 32 bits, and a non-zero length needs a
    // payload.
    if (length > 0xFFFFFFFFu - kIxDataFileHeader || (length && !payload)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PutWord(header, length + kIxDataFileHeader);
    PutWord(header + 4, 16);
    PutWord(header + 8, 1);
    PutWord(header + 12, type);
    PutWord(header + 16, version);
    return TRUE;
}

} // namespace

BOOL IxFile::WriteDataFile(LPCWSTR path, const void* payload, DWORD length, DWORD type, DWORD version)
{
    BYTE header[kIxDataFileHeader];
    if (!DataFileHeader(header, payload, length, type, version))
        return FALSE;
    Close();
    // The file is created hidden, replaces any existing one, and is not shared while open. On
    // success the handle stays open until Close or the next open.
    m_hFile = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    if (!WriteAll(m_hFile, header, sizeof header))
        return FALSE;
    return length == 0 || WriteAll(m_hFile, payload, length);
}

BOOL IxFile::KeepDataFile(LPCWSTR path, const void* payload, DWORD length, DWORD type, DWORD version)
{
    BYTE header[kIxDataFileHeader];
    if (!DataFileHeader(header, payload, length, type, version))
        return FALSE;
    // Header and payload are joined into one buffer, so platform::KeepFile receives the whole file
    // in a single call.
    std::vector<BYTE> bytes(header, header + kIxDataFileHeader);
    if (length)
        bytes.insert(bytes.end(), static_cast<const BYTE*>(payload), static_cast<const BYTE*>(payload) + length);
    return platform::KeepFile(path, bytes.data(), static_cast<DWORD>(bytes.size()), FILE_ATTRIBUTE_HIDDEN);
}

void* IxFile::ReadDataFile(LPCWSTR path, DWORD type, DWORD version, DWORD* length)
{
    if (length)
        *length = 0;
    Close();
    m_hFile = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    void* payload = nullptr;
    BYTE header[kIxDataFileHeader];
    DWORD high = 0;
    const DWORD size = GetFileSize(m_hFile, &high);
    // The payload is read only if the file is under 4 GiB and longer than the header, its size
    // word equals the real size, and the other four header words match. A file holding only the
    // header is rejected.
    if (size != INVALID_FILE_SIZE && high == 0 && size > kIxDataFileHeader && ReadAll(m_hFile, header, sizeof header)
        && GetWord(header) == size && GetWord(header + 4) == 16 && GetWord(header + 8) == 1
        && GetWord(header + 12) == type && GetWord(header + 16) == version) {
        const DWORD bytes = size - kIxDataFileHeader;
        payload = IxFsAlloc(bytes);
        // The buffer comes from IxFsAlloc, so the caller frees it with IxFsFree. Once the file was
        // opened, the handle is closed on every path.
        if (payload && !ReadAll(m_hFile, payload, bytes)) {
            IxFsFree(payload);
            payload = nullptr;
        }
        if (payload && length)
            *length = bytes;
    }
    Close();
    return payload;
}

LPWSTR IxFile::ReadText(DWORD* length)
{
    if (length)
        *length = 0;
    if (m_hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD high = 0;
    const DWORD size = GetFileSize(m_hFile, &high);
    // Files of 4 GiB or more, under 4 bytes, or above 0x7FFFFFF0 bytes are refused; the upper
    // limit keeps the size within int for MultiByteToWideChar.
    if (size == INVALID_FILE_SIZE || high != 0 || size < 4 || size > 0x7FFFFFF0u)
        return nullptr;
    BYTE head[3];
    if (SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN) != 0 || !ReadAll(m_hFile, head, 3))
        return nullptr;

    if (head[0] == 0xFF && head[1] == 0xFE) {
        // UTF-16LE after the mark; an odd last byte is not a character.
        const DWORD chars = (size - 2) / 2;
        auto* text = static_cast<LPWSTR>(IxFsAlloc((static_cast<std::size_t>(chars) + 1) * sizeof(WCHAR)));
        if (!text)
            return nullptr;
        if (SetFilePointer(m_hFile, 2, nullptr, FILE_BEGIN) != 2
            || !ReadAll(m_hFile, text, chars * static_cast<DWORD>(sizeof(WCHAR)))) {
            IxFsFree(text);
            return nullptr;
        }
        text[chars] = 0;
        if (length)
            *length = chars;
        return text;
    }

    // With no recognised mark, the system code page is used. Conversion starts at byte 0, so a
    // UTF-8 or UTF-7 mark goes through the converter along with the text.
    UINT codePage = CP_ACP;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        codePage = CP_UTF8;
    else if (head[0] == '+' && head[1] == '/' && head[2] == 'v')
        codePage = CP_UTF7;
    auto* bytes = static_cast<char*>(IxFsAlloc(size));
    if (!bytes)
        return nullptr;
    LPWSTR text = nullptr;
    if (SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN) == 0 && ReadAll(m_hFile, bytes, size)) {
        // The first call only measures. The second must produce exactly that many characters, or
        // the result is dropped.
        const int chars = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
        if (chars > 0) {
            text = static_cast<LPWSTR>(IxFsAlloc((static_cast<std::size_t>(chars) + 1) * sizeof(WCHAR)));
            if (text && MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), text, chars) == chars) {
                text[chars] = 0;
                if (length)
                    *length = static_cast<DWORD>(chars);
            } else if (text) {
                IxFsFree(text);
                text = nullptr;
            }
        }
    }
    // The raw bytes are freed on every path. The returned text comes from IxFsAlloc and is freed
    // with IxFsFree.
    IxFsFree(bytes);
    return text;
}

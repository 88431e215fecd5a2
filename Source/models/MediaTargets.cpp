// The targets of a media model and their play order.
#include "Source/models/MediaTargets.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/models/MediaModel.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <new>

namespace {

// The played history is emptied when it holds this many entries.
constexpr int kHistoryLimit = 100;

// A null name is printed as "null" in the trace.
LPCWSTR NameOrNull(LPCWSTR name)
{
    return name ? name : u"null";
}

// The folder part of a path: everything before its last '\'.
IxString MediaTargetsFolderOf(LPCWSTR path)
{
    int last = -1;
    for (int i = 0; path[i]; ++i) {
        if (path[i] == u'\\')
            last = i;
    }
    IxString folder;
    // Requiring last > 0 makes a path without '\' and one whose only '\' is its first character
    // both give an empty folder.
    if (last > 0)
        folder.AssignChars(path, last);
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// Selecting targets.

int MediaTargets::FindTarget(LPCWSTR name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < m_arrTargets.Count(); ++i) {
        // The comparison ignores case, and the first match wins.
        if (lstrcmpiW(m_arrTargets.TextAt(i), name) == 0)
            return i;
    }
    return -1;
}

int MediaTargets::SetTarget(LPCWSTR name)
{
    // An empty name clears the current target (-1). A null name takes the first target, or -1 for
    // an empty list. RefreshNeighbours may then move it past a missing file.
    if (name)
        m_nCurrent = *name ? FindTarget(name) : -1;
    else
        m_nCurrent = m_arrTargets.Count() > 0 ? 0 : -1;
    RefreshNeighbours();
    NKDbgPrintfW(u"[MMediaModel] SetTarget() : given-file=[%s], index=[%d], prev-index=[%d], next-index=[%d], at "
                 u"[%ld]\r\n",
                 NameOrNull(name), m_nCurrent, m_nPrev, m_nNext, GetTickCount());
    return m_nCurrent;
}

BOOL MediaTargets::PlayTarget(int index, BOOL start)
{
    // The current index or one past the end does nothing and reports success. A negative index
    // clears the current target.
    if (index == m_nCurrent || index >= m_arrTargets.Count())
        return TRUE;
    // If the model refuses to stop, the current target stays unchanged.
    if (!m_model.Stop())
        return FALSE;
    m_nCurrent = index < 0 ? -1 : index;
    RefreshNeighbours();
    NKDbgPrintfW(u"[MMediaModel] PlayTarget() : given-index=[%d], index=[%d], prev-index=[%d], next-index=[%d], at "
                 u"[%ld]\r\n",
                 index, m_nCurrent, m_nPrev, m_nNext, GetTickCount());
    m_model.Notify(MMN_TARGET, m_nCurrent);
    if (start)
        m_model.TargetScanTimerStep();
    return TRUE;
}

BOOL MediaTargets::PlayTargetByName(LPCWSTR name, BOOL start)
{
    return PlayTarget(FindTarget(name), start);
}

// ---------------------------------------------------------------------------
// The play order.

void MediaTargets::PlayRange(int index, int* first, int* last) const
{
    // Repeat-one plays a range of the single index. Repeat-folder takes the run IxFindFolderRun
    // finds, whose end is one past its last index.
    if (m_dwPlayMode & MPM_REPEATONE) {
        *first = *last = index;
        return;
    }
    if (m_dwPlayMode & MPM_REPEATFOLDER) {
        int end = index;
        IxFindFolderRun(m_arrTargets, index, first, &end);
        *last = end - 1;
        return;
    }
    *first = 0;
    *last = m_arrTargets.Count() - 1;
}

void MediaTargets::AddHistory(int index)
{
    // The history holds each index once.
    if (index >= 0 && m_history.IndexOfValue(index) < 0)
        m_history.Add(index);
}

// A random index of first..last, not the one stepped from and never by
// looping: the candidates are counted first, in widening passes: unplayed
// and not the one to avoid; unplayed; then (loop on) a new round with an
// empty history, still avoiding; then anything but the one stepped from.
// With loop off a range played through ends (-1).
int MediaTargets::PickRandomIndex(int first, int last, int avoid)
{
    IxSeedRandom();
    const int n = last - first + 1;
    // A range of one entry always gives that entry.
    if (n < 2)
        return first;
    // Two entries with one played give the other directly.
    if (n == 2 && m_history.Count() == 1) {
        if (m_history[0] == first)
            return first + 1;
        if (m_history[0] == first + 1)
            return first;
    }
    // With loop off, a history as long as the range means the range was played through.
    if (m_history.Count() >= n && !IsLoopOn())
        return -1;
    // Loop off keeps the whole round, so that a range longer than the limit
    // still ends once every target was played.
    if ((IsLoopOn() && m_history.Count() >= kHistoryLimit) || m_history.Count() >= n)
        m_history.RemoveAll();
    const int from = m_nCurrent;
    IxArray<int> candidates(n);
    // The passes run in order until one finds candidates. Example: range 0..4, current 2, history
    // {2,3}, avoid 1: pass 0 gives 0 and 4.
    for (int pass = 0; pass < 4 && candidates.Count() == 0; ++pass) {
        if (pass == 2) {
            if (!IsLoopOn())
                return -1;
            m_history.RemoveAll();
        }
        for (int i = first; i <= last; ++i) {
            const bool avoided = (pass == 0 || pass == 2) && i == avoid;
            if (i == from || avoided || (pass < 3 && m_history.IndexOfValue(i) >= 0))
                continue;
            candidates.Add(i);
        }
    }
    if (candidates.Count() == 0)
        return from >= first && from <= last ? from : first;
    return candidates[std::rand() % candidates.Count()];
}

int MediaTargets::StepIndex(BOOL forward, int from)
{
    int first = 0, last = -1;
    PlayRange(from, &first, &last);
    if (last < first)
        return -1;
    if (m_dwPlayMode & MPM_RANDOM)
        return PickRandomIndex(first, last, forward ? m_nPrev : m_nNext);
    if (forward) {
        if (from + 1 <= last)
            return from + 1;
        // Example: range 0..9 stepping forward from 9 gives 0 with loop on and -1 with loop off.
        return IsLoopOn() ? first : -1;
    }
    if (from - 1 >= first)
        return from - 1;
    return IsLoopOn() ? last : -1;
}

int MediaTargets::NextIndexInRange(BOOL forward, int from)
{
    if (from < 0)
        return -1;
    int candidate = StepIndex(forward, from);
    // Following the tree skips the existence test.
    if (m_model.m_dwOptions & MMO_FOLLOWTREE)
        return candidate;
    // Every target is tried at most once more than the list holds: a list
    // whose files are all missing ends instead of turning for ever.
    for (int tried = 0; candidate >= 0; ++tried) {
        if (m_model.FileExists(m_arrTargets.TextAt(candidate)))
            return candidate;
        // Returning to from means the whole range was walked without an existing file.
        if (candidate == from || tried > m_arrTargets.Count())
            return -1;
        if (m_dwPlayMode & MPM_RANDOM)
            AddHistory(candidate);
        candidate = StepIndex(forward, candidate);
    }
    return -1;
}

void MediaTargets::SetFolderOfCurrent()
{
    if (m_nCurrent < 0) {
        m_model.ClearCurrentFolder(nullptr, TRUE);
        return;
    }
    const IxString folder = MediaTargetsFolderOf(m_arrTargets.TextAt(m_nCurrent));
    m_model.SetCurrentFolder(m_model.FindNodeByPath(folder.Text()), folder.Text(), TRUE);
}

void MediaTargets::RefreshNeighboursFrom(BOOL validate)
{
    m_nPrev = m_nNext = -1;
    m_history.RemoveAll();
    // Validation applies only without MMO_FOLLOWTREE and before the model is preparing. A missing
    // current file gives way to the next existing one, and the start and resume positions are
    // reset.
    if (validate && !(m_model.m_dwOptions & MMO_FOLLOWTREE) && m_model.m_nState < MMS_PREPARING && m_nCurrent >= 0
        && !m_model.FileExists(m_arrTargets.TextAt(m_nCurrent))) {
        m_model.m_nStartPos = -1;
        m_model.m_nResumePos = 0;
        m_nCurrent = NextIndexInRange(TRUE, m_nCurrent);
    }
    if (m_nCurrent >= 0) {
        // In random mode the current index counts as played before both neighbours are picked.
        if (m_dwPlayMode & MPM_RANDOM)
            AddHistory(m_nCurrent);
        m_nPrev = NextIndexInRange(FALSE, m_nCurrent);
        m_nNext = NextIndexInRange(TRUE, m_nCurrent);
    }
    SetFolderOfCurrent();
}

void MediaTargets::RefreshNeighbours()
{
    RefreshNeighboursFrom(TRUE);
}

void MediaTargets::MoveCurrentTo(int index, BOOL validate)
{
    m_nCurrent = index;
    RefreshNeighboursFrom(validate);
}

BOOL MediaTargets::Move(BOOL forward, BOOL dryRun)
{
    // Move uses the neighbour computed earlier rather than stepping again.
    const int target = forward ? m_nNext : m_nPrev;
    if (target < 0)
        return FALSE;
    const int current = m_nCurrent, prev = m_nPrev, next = m_nNext;
    // The index left becomes the neighbour on the other side.
    if (forward)
        m_nPrev = m_nCurrent;
    else
        m_nNext = m_nCurrent;
    m_nCurrent = target;
    if (!dryRun && (m_dwPlayMode & MPM_RANDOM))
        AddHistory(m_nCurrent);
    // The neighbour's file may have gone since it was computed; if so, the stepping continues from
    // it.
    if (!m_model.FileExists(m_arrTargets.TextAt(m_nCurrent)))
        m_nCurrent = NextIndexInRange(forward, m_nCurrent);
    // A dry run restores all three indexes and only reports whether a move is possible.
    if (dryRun) {
        const BOOL found = m_nCurrent >= 0;
        m_nCurrent = current;
        m_nPrev = prev;
        m_nNext = next;
        return found;
    }
    // If nothing is found, the current target is restored and the neighbour in that direction
    // becomes -1.
    if (m_nCurrent < 0) {
        m_nCurrent = current;
        m_nPrev = prev;
        if (forward)
            m_nNext = -1;
        else
            m_nPrev = -1;
        return FALSE;
    }
    // Only the far neighbour is recomputed, because the near one was set at the start of the move.
    if (forward)
        m_nNext = NextIndexInRange(TRUE, m_nCurrent);
    else
        m_nPrev = NextIndexInRange(FALSE, m_nCurrent);
    SetFolderOfCurrent();
    return TRUE;
}

BOOL MediaTargets::MoveNext(BOOL dryRun)
{
    return Move(TRUE, dryRun);
}

BOOL MediaTargets::MovePrev(BOOL dryRun)
{
    return Move(FALSE, dryRun);
}

BOOL MediaTargets::StepTarget(BOOL forward, BOOL start)
{
    if (!m_model.Stop())
        return FALSE;
    const BOOL moved = forward ? MoveNext(FALSE) : MovePrev(FALSE);
    // The scan timer step runs even when no move happened, and the result still reports the move.
    if (start)
        m_model.TargetScanTimerStep();
    return moved;
}

BOOL MediaTargets::SkipTarget(BOOL remove)
{
    int direction = 1;
    // The direction comes from the skip trick, then the search trick, otherwise forward. A
    // direction of 0 moves back.
    if (m_model.m_trick.GetBits() & MTB_SCANORSKIP)
        direction = m_model.m_trick.GetSkipDirection();
    else if (m_model.m_trick.GetBits() & MTB_SEARCH)
        direction = m_model.m_trick.GetSearchDirection();
    if (m_nCurrent < 0)
        return FALSE;
    const int old = m_nCurrent;
    // A move counts only if it reached another index.
    BOOL moved = Move(direction != 0, FALSE) && m_nCurrent != old;
    if (remove) {
        // Removal shifts later indexes down by one, so a current target after old is decremented.
        m_arrTargets.RemoveAt(old);
        m_model.Notify(MMN_LISTCHANGED, 0);
        if (!moved) {
            m_model.Stop();
            m_nCurrent = -1;
        } else if (m_nCurrent > old) {
            --m_nCurrent;
        }
        RefreshNeighbours();
    } else if (!moved) {
        m_model.Stop();
        m_nCurrent = m_nPrev = m_nNext = -1;
    }
    if (m_nCurrent >= 0)
        m_model.BridgePrepare();
    return moved;
}

// ---------------------------------------------------------------------------
// The list following the tree.

void MediaTargets::RevalidateCurrent()
{
    // With no current target, the first existing file is taken, and neighbours are refreshed
    // without the existence test.
    m_history.RemoveAll();
    if (m_nCurrent < 0 && m_arrTargets.Count() > 0) {
        m_nCurrent = 0;
        if (!m_model.FileExists(m_arrTargets.TextAt(0)))
            m_nCurrent = NextIndexInRange(TRUE, 0);
    }
    m_model.Notify(MMN_TARGET, m_nCurrent);
    RefreshNeighboursFrom(FALSE);
}

BOOL MediaTargets::ClearTargets()
{
    if (!m_model.Stop())
        return FALSE;
    m_arrTargets.RemoveAll();
    m_arrSource.RemoveAll();
    m_nCurrent = -1;
    RefreshNeighbours();
    m_model.Notify(MMN_TARGET, -1);
    return TRUE;
}

void MediaTargets::RebuildTargets()
{
    m_model.RefreshExclusions();
    m_arrTargets.RemoveAll();
    // m_arrSource keeps every file, while m_arrTargets keeps only those the model reports
    // existing.
    for (int i = 0; i < m_arrSource.Count(); ++i) {
        if (m_model.FileExists(m_arrSource.TextAt(i)))
            m_arrTargets.Add(m_arrSource.At(i));
    }
    m_model.ClearExclusions();
}

BOOL MediaTargets::RebuildFromFolder(const IxStringArray& files, BOOL notify)
{
    // The name is kept because indexes change with the new list.
    const IxString kept = GetCurrentTargetName();
    const int oldIndex = m_nCurrent;
    const BOOL wasPlaying = m_model.m_nState >= MMS_PREPARING;
    if (m_model.m_dwOptions & MMO_FOLLOWTREE) {
        m_arrSource.RemoveAll();
        for (int i = 0; i < files.Count(); ++i)
            m_arrSource.Add(files.At(i));
        RebuildTargets();
    } else {
        m_arrTargets.RemoveAll();
        for (int i = 0; i < files.Count(); ++i)
            m_arrTargets.Add(files.At(i));
    }
    BOOL ok = TRUE;
    BOOL gone = FALSE;
    if (!kept.IsEmpty()) {
        m_nCurrent = FindTarget(kept.Text());
        // The current file missing from the new list stops playback, and the call returns FALSE.
        if (m_nCurrent < 0) {
            gone = TRUE;
            ok = FALSE;
            m_model.Stop();
            // The target now at the old place takes over: when the file that
            // played went, the next one plays.
            if ((m_model.m_dwOptions & MMO_FOLLOWTREE) || wasPlaying)
                m_nCurrent = oldIndex < m_arrTargets.Count() ? oldIndex : m_arrTargets.Count() - 1;
        }
    }
    RefreshNeighbours();
    if (notify)
        m_model.Notify(MMN_TARGET, m_nCurrent);
    if (gone && m_nCurrent >= 0 && ((m_model.m_dwOptions & MMO_FOLLOWTREE) || wasPlaying))
        m_model.TargetScanTimerStep();
    return ok;
}

void MediaTargets::RefreshFromTree()
{
    if (!(m_model.m_dwOptions & MMO_FOLLOWTREE))
        return;
    // The old list is copied so that an unchanged rebuild can return without any notification.
    IxStringArray before(m_arrTargets.Count() + 1);
    for (int i = 0; i < m_arrTargets.Count(); ++i)
        before.Add(m_arrTargets.At(i));
    const IxString kept = GetCurrentTargetName();
    const int oldIndex = m_nCurrent;
    RebuildTargets();
    BOOL same = before.Count() == m_arrTargets.Count();
    for (int i = 0; same && i < before.Count(); ++i)
        same = lstrcmpW(before.TextAt(i), m_arrTargets.TextAt(i)) == 0;
    if (same)
        return;
    BOOL gone = FALSE;
    if (!kept.IsEmpty()) {
        m_nCurrent = FindTarget(kept.Text());
        gone = m_nCurrent < 0;
    }
    if (gone || kept.IsEmpty()) {
        if (gone) {
            m_model.EndAllTrickModes();
            m_model.StopPlayback(TRUE);
        }
        const int count = m_arrTargets.Count();
        // Example: no current target with 4 targets gives 0; an old index of 6 gives 3.
        m_nCurrent = count == 0 ? -1 : (oldIndex < 0 ? 0 : (oldIndex < count ? oldIndex : count - 1));
    }
    RefreshNeighbours();
    m_model.Notify(MMN_TARGET, m_nCurrent);
    if (gone)
        m_model.TargetScanTimerStep();
}

BOOL MediaTargets::RemoveStorageTargets(LPCWSTR storagePath, BOOL play)
{
    if (!storagePath || !*storagePath)
        return FALSE;
    // The prefix is matched case-insensitively against the start of each path, over its whole
    // length.
    const IxString prefix = IxWithSeparator(storagePath);
    const int length = prefix.Length();
    const IxString kept = GetCurrentTargetName();
    const BOOL currentGoes = !kept.IsEmpty() && IxStartsWithNoCase(kept.Text(), prefix.Text(), length);
    // The current target is cleared before playback stops.
    if (currentGoes) {
        m_nCurrent = -1;
        m_model.StopPlayback(FALSE);
    }
    // Removal runs backwards so that each removal leaves the indexes still to be checked
    // unchanged.
    for (int i = m_arrTargets.Count() - 1; i >= 0; --i) {
        if (IxStartsWithNoCase(m_arrTargets.TextAt(i), prefix.Text(), length))
            m_arrTargets.RemoveAt(i);
    }
    if (!currentGoes) {
        // The current target keeps its file; its index may have moved.
        m_nCurrent = FindTarget(kept.Text());
        RefreshNeighbours();
        return TRUE;
    }
    // SetTarget(nullptr) takes the first remaining target, or -1.
    SetTarget(nullptr);
    if (play)
        m_model.TargetScanTimerStep();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Play modes.

BOOL MediaTargets::SetPlayModeBits(DWORD set, DWORD clear, BOOL notify)
{
    // Bits are cleared before set, so a bit in both ends up set. An unchanged mode returns FALSE
    // without notifying.
    const DWORD mode = (m_dwPlayMode & ~clear) | set;
    if (mode == m_dwPlayMode)
        return FALSE;
    m_dwPlayMode = mode;
    if (notify) {
        m_model.SaveLastStatus(2, 0);
        RefreshNeighbours();
        m_model.Notify(MMN_TARGET, m_nCurrent);
    }
    return TRUE;
}

void MediaTargets::SetRepeatOne(BOOL notify)
{
    // Repeat-one and repeat-folder exclude each other.
    SetPlayModeBits(MPM_REPEATONE, MPM_REPEATFOLDER, notify);
}

void MediaTargets::SetRepeatFolder(BOOL notify)
{
    SetPlayModeBits(MPM_REPEATFOLDER, MPM_REPEATONE, notify);
}

void MediaTargets::ClearRepeat(BOOL notify)
{
    SetPlayModeBits(0, MPM_REPEATONE | MPM_REPEATFOLDER, notify);
}

void MediaTargets::SetLoop(BOOL on, BOOL refresh)
{
    // Loop is stored inverted, as MPM_LOOPOFF. Unlike SetPlayModeBits, this always notifies, even
    // without a change.
    m_dwPlayMode = on ? (m_dwPlayMode & ~MPM_LOOPOFF) : (m_dwPlayMode | MPM_LOOPOFF);
    m_model.Notify(MMN_LOOP, on ? 1 : 0);
    if (refresh) {
        m_model.SaveLastStatus(2, 0);
        RefreshNeighbours();
        m_model.Notify(MMN_TARGET, m_nCurrent);
    }
}

void MediaTargets::SetRandom(BOOL on, BOOL refresh)
{
    m_dwPlayMode = on ? (m_dwPlayMode | MPM_RANDOM) : (m_dwPlayMode & ~MPM_RANDOM);
    m_model.Notify(MMN_RANDOM, on ? 1 : 0);
    if (refresh) {
        m_model.SaveLastStatus(2, 0);
        RefreshNeighbours();
        m_model.Notify(MMN_TARGET, m_nCurrent);
    }
}

void MediaTargets::FilesAdded(IxFolderNode* node)
{
    // Only files added to the model's current folder rebuild the list, and only if their paths
    // could be collected.
    if (!node || node != m_model.GetCurrentFolder())
        return;
    IxStringArray files(node->m_arrFiles.Count() + 1);
    if (m_model.NodeFilePaths(node, files))
        RebuildFromFolder(files, TRUE);
}

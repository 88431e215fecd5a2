// The targets of a media model and their play order: the list of files to
// play (with MMO_FOLLOWTREE, the source list's files that exist), the
// current target and its neighbours, the play-mode bits (repeat one, folder
// or list, loop, random) and the played history of the random order. It
// stops, plays and notifies through the model. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "Source/models/MediaCodes.h"
#include "platform/base/Types.h"

class MMediaModel;
class IxFolderNode;

class MediaTargets {
    friend class MediaStorages;

public:
    explicit MediaTargets(MMediaModel& model) : m_model(model) {}
    MediaTargets(const MediaTargets&) = delete;
    MediaTargets& operator=(const MediaTargets&) = delete;

    // ---- Selecting targets ----
    int SetTarget(LPCWSTR name);
    BOOL PlayTarget(int index, BOOL start);
    BOOL PlayTargetByName(LPCWSTR name, BOOL start);
    int FindTarget(LPCWSTR name) const;
    int NextIndexInRange(BOOL forward, int from);
    BOOL MoveNext(BOOL dryRun);
    BOOL MovePrev(BOOL dryRun);
    // Moves to the next or previous target; with start, plays it.
    BOOL StepTarget(BOOL forward, BOOL start);
    // Moves on in the trick direction; with remove the old target leaves the
    // list.
    BOOL SkipTarget(BOOL remove);
    void RefreshNeighbours();
    // The target at the index becomes the current one and its neighbours
    // are worked out again (with validate, the current target's file is
    // checked first).
    void MoveCurrentTo(int index, BOOL validate);
    void RevalidateCurrent();
    BOOL ClearTargets();
    // The files of the current folder (full paths) become the target list.
    BOOL RebuildFromFolder(const IxStringArray& files, BOOL notify);
    // With MMO_FOLLOWTREE: the targets follow the source list's files that
    // exist.
    void RefreshFromTree();
    // Takes out every target under the storage's folder path.
    BOOL RemoveStorageTargets(LPCWSTR storagePath, BOOL play);
    // The files of the folder node become the targets when it is the
    // current folder.
    void FilesAdded(IxFolderNode* node);

    // ---- Play modes ----
    void SetRepeatOne(BOOL notify);
    void SetRepeatFolder(BOOL notify);
    void ClearRepeat(BOOL notify);
    void SetLoop(BOOL on, BOOL refresh);
    void SetRandom(BOOL on, BOOL refresh);
    BOOL IsRepeatOne() const { return (m_dwPlayMode & MPM_REPEATONE) != 0; }
    BOOL IsRepeatFolder() const { return (m_dwPlayMode & MPM_REPEATFOLDER) != 0; }
    BOOL IsRepeatWholeList() const { return !(m_dwPlayMode & (MPM_REPEATONE | MPM_REPEATFOLDER)); }
    BOOL IsLoopOn() const { return !(m_dwPlayMode & MPM_LOOPOFF); }
    BOOL IsRandom() const { return (m_dwPlayMode & MPM_RANDOM) != 0; }
    DWORD GetPlayMode() const { return m_dwPlayMode; }
    // The play-mode bits as a kept record gives them back, nothing notified.
    void RestorePlayMode(DWORD mode) { m_dwPlayMode = mode; }

    // ---- The list ----
    IxString GetCurrentTargetName() const { return m_arrTargets.At(m_nCurrent); }
    IxString GetPrevTargetName() const { return m_arrTargets.At(m_nPrev); }
    IxString GetNextTargetName() const { return m_arrTargets.At(m_nNext); }
    BOOL IsTargetListEmpty() const { return m_arrTargets.Count() == 0; }
    int TargetCount() const { return m_arrTargets.Count(); }
    const IxStringArray& GetTargetList() const { return m_arrTargets; }
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetPrevIndex() const { return m_nPrev; }
    int GetNextIndex() const { return m_nNext; }
    BOOL HasCurrentIndex() const { return m_nCurrent >= 0; }
    // The targets the random order played (indices), emptied when the
    // neighbours are worked out anew.
    IxArray<int>& History() { return m_history; }

private:
    void PlayRange(int index, int* first, int* last) const;
    int StepIndex(BOOL forward, int from);
    int PickRandomIndex(int first, int last, int avoid);
    void AddHistory(int index);
    BOOL Move(BOOL forward, BOOL dryRun);
    void RefreshNeighboursFrom(BOOL validate);
    void SetFolderOfCurrent();
    void RebuildTargets();
    BOOL SetPlayModeBits(DWORD set, DWORD clear, BOOL notify);

    MMediaModel& m_model;
    IxStringArray m_arrTargets{16};
    IxStringArray m_arrSource{16};
    int m_nCurrent = -1;
    int m_nPrev = -1;
    int m_nNext = -1;
    IxArray<int> m_history{16};
    DWORD m_dwPlayMode = 0;
};

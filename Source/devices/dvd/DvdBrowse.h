// The DVD bridge's browse tree of a data disc: the disc walk that builds the
// folders while the disc information is gathered, the requests that fill a
// folder's files one entry at a time through the folder lane, the replies
// that answer them, and playing a folder's file by its entry number.
//
// It owns the tree's pointers (the root, the folder asked for, the one
// being filled, the one the deck is in and the one chosen to play), the
// entry records the replies are read into and the disc walk's place. The
// caller owns the root; the pointers into it hold until Cleanup. Owned by
// the bridge (DvdBridge.h) and used under its lock; it drives the deck
// through the bridge's link, lanes, play position and pending requests.
#pragma once

#include "Source/devices/dvd/DvdEntry.h"
#include "Source/devices/dvd/DvdFolderNode.h"

#include "Lib_cpp/core/Lock.h"
#include "platform/base/Types.h"

#include <functional>

namespace devices {

class CExDeviceDVD;
class DvdLanes;
class DvdPending;
class DvdPlayPosition;
enum class DvdReport : WORD;
enum class DvdWord : int;
enum class DvdDisc : int;

class DvdBrowse {
public:
    DvdBrowse(IxLock& lock, CExDeviceDVD& link, DvdLanes& lanes, DvdPlayPosition& position, DvdPending& pending,
              std::function<void(DvdReport)> post);

    // A new root: whatever pointed into an earlier tree goes with it.
    void SetRoot(DVDFolderNode* root);
    // The bridge's clean-up: no tree, no request, the folder lane empty.
    void Cleanup();
    // A disc's information starts: the walk begins at its first folder.
    void StartWalk();

    // Asks for the folder's entries: the worker fills them one by one
    // through the folder lane.
    void Request(DVDFolderNode* folder);
    void CancelScan();
    // Whether a folder waits to be filled.
    bool HasRequest() const { return m_requested != nullptr; }
    // A round of the worker with the folder lane free: a request starts on
    // the round after the one that saw it.
    void RequestRound();
    // The request waiting starts over: its first round comes again.
    void RestartRequest() { m_requestPhase = 0; }
    // The folder being filled with the entry last received added; null
    // when none is.
    DVDFolderNode* TakeRequest();
    // Sends the folder lane's action (a folder's entry count, an entry by
    // the walk's counter, a file entry's presence or its name): 1 when it
    // was sent, 0 when no folder is being filled.
    int SendFolderQuery(int action, DWORD now);

    // Plays the folder's entry at index, entering the folder first when
    // the deck is in another one.
    void Play(DVDFolderNode* node, int index);
    // Enters the folder chosen to play again: false when none is chosen.
    bool SendChangeDirectory();
    // The folder the deck is in and the file it plays (see the bridge's
    // GetPlayingTarget); 0 before the disc walk found the folder.
    int GetPlayingTarget(CDataNode** node, int* index);
    void SetCurrentNode(DVDFolderNode* node);
    // The folder the deck is in (null before the disc walk found it);
    // takes the bridge's lock.
    DVDFolderNode* CurrentNode() const;

    // The disc walk: whether every folder the deck counted was asked for,
    // whether the next selector may be asked, and asking it.
    bool Walked(int folders) const { return folders == m_entryCounter; }
    bool CanAskWalk() const { return m_walkIndex < kWalkSteps; }
    void AskWalk();

    // The replies (the bridge's dispatcher): a folder entry (0x50), a file
    // entry (0x51) and the playing content (0x59); discInfo while the
    // disc's information is gathered.
    void OnFolderEntry(bool discInfo);
    void OnFileEntry();
    void OnContent(bool discInfo);

    // What the disc holds (DvdDisc): the type the deck reported, the kind
    // of file chosen to play.
    int contentKind = 0;

private:
    int Word(DvdWord word) const;
    DvdDisc Disc() const;
    void WalkFolder();
    void StartRequest();
    void NumberedList(int count);
    void ListDone();
    // Plays the current node's entry at index: true when it was sent.
    bool PlayEntry(DVDFolderNode* node, int index);
    // Classifies the file by its extension and asks for it to play; false
    // for a name without a known extension.
    bool PlayFile(const IxString& name);

    // The disc walk asks each folder for these selectors in turn.
    static constexpr int kWalkSelectors[] = {1, 2, 5};
    static constexpr int kWalkSteps = 3;

    IxLock& m_lock;
    CExDeviceDVD& m_link;
    DvdLanes& m_lanes;
    DvdPlayPosition& m_position;
    DvdPending& m_pending;
    std::function<void(DvdReport)> m_post;

    int m_requestPhase = 0;
    int m_walkIndex = 0;
    DVDFolderNode* m_root = nullptr;
    DVDFolderNode* m_requested = nullptr;
    DVDFolderNode* m_filling = nullptr;
    DVDFolderNode* m_currentNode = nullptr;
    DVDFolderNode* m_chosen = nullptr;
    DvdEntry m_entry;  // the file entries and the disc walk
    DvdEntry m_target; // the folder entered to play
    int m_entryCounter = 0;
    bool m_sameFolder = false;
    bool m_listDone = false;
};

} // namespace devices

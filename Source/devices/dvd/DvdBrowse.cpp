/*
 * Keeps the browse tree of a data disc in step with the deck. The disc walk gathers three selector
 * replies per folder into m_entry and then records that folder. A folder request fills one
 * folder's files by alternating file-flag and file-name queries on the folder lane, and the reply
 * handlers move the lane from each wait state to its next query. Request marks a folder,
 * RequestRound starts it a round later, SendFolderQuery sends the lane's action, and TakeRequest
 * adds the entry received. Play enters the chosen folder through the main lane before its file
 * plays.
 */
#include "Source/devices/dvd/DvdBrowse.h"

#include "Source/devices/dvd/DvdBridge.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <utility>

namespace devices {

DvdBrowse::DvdBrowse(IxLock& lock, CExDeviceDVD& link, DvdLanes& lanes, DvdPlayPosition& position, DvdPending& pending,
                     std::function<void(DvdReport)> post)
    : m_lock(lock), m_link(link), m_lanes(lanes), m_position(position), m_pending(pending), m_post(std::move(post))
{
}

int DvdBrowse::Word(DvdWord word) const
{
    const DVDDeckStatus* status = m_link.Replies().Status();
    return status ? (*status)[word] : -1;
}

DvdDisc DvdBrowse::Disc() const
{
    // With no record this is -1, which lies below every DvdDisc value, so tests such as Disc() >=
    // AudioFiles come out false.
    return static_cast<DvdDisc>(Word(DvdWord::DiscType));
}

// The deck's folder starts as the new root; the request phase and the list-done mark keep their
// values.
void DvdBrowse::SetRoot(DVDFolderNode* root)
{
    m_root = root;
    m_currentNode = root;
    m_requested = nullptr;
    m_filling = nullptr;
    m_chosen = nullptr;
}

void DvdBrowse::Cleanup()
{
    m_requestPhase = 0;
    m_root = nullptr;
    m_requested = nullptr;
    m_filling = nullptr;
    m_currentNode = nullptr;
    m_chosen = nullptr;
    m_listDone = false;
    m_lanes.folder = DvdLane{};
}

// Walked compares the counter with the deck's folder count, so each disc's walk restarts it at 0.
void DvdBrowse::StartWalk()
{
    m_walkIndex = 0;
    m_entryCounter = 0;
}

// ---------------------------------------------------------------------------
// The requests

void DvdBrowse::Request(DVDFolderNode* folder)
{
    // Nothing is being filled, so the folder just waits for the worker's rounds.
    if (!m_filling) {
        m_requestPhase = 0;
        m_requested = folder;
    } else if (m_filling != folder) {
        // If a round has already seen a waiting request, the folder lane and the half-read entry
        // are dropped too.
        if (m_requestPhase) {
            m_lanes.folder = DvdLane{};
            m_entry.Clear();
        }
        m_requested = folder;
        m_requestPhase = 0;
    } else {
        // The folder already being filled is asked again: its lane restarts at the file-flag
        // query.
        m_lanes.folder = DvdLane{};
        m_lanes.folder.action = static_cast<int>(DvdAction::QueryFileFlag);
    }
}

void DvdBrowse::CancelScan()
{
    m_requestPhase = 0;
    m_requested = nullptr;
}

void DvdBrowse::RequestRound()
{
    // The first round only sets the phase and the next calls StartRequest; Request and
    // RestartRequest put the phase back to 0.
    if (!m_requestPhase)
        m_requestPhase = 1;
    else
        StartRequest();
}

void DvdBrowse::StartRequest()
{
    // A request must be waiting, because m_filling is dereferenced below; it moves from
    // m_requested to m_filling.
    m_filling = std::exchange(m_requested, nullptr);
    if (contentKind >= static_cast<int>(DvdDisc::AudioFiles)) {
        if (!m_filling->GetParent() && m_filling->FolderId() == -1)
            m_filling->SetFolderId(0);
        m_lanes.folder = DvdLane{};
        // A negative expected count means the folder's count is unknown, so it is asked for first;
        // a known count goes straight to the file flags.
        m_lanes.folder.action
            = static_cast<int>(m_filling->Expected() < 0 ? DvdAction::QueryFolderCount : DvdAction::QueryFileFlag);
    } else {
        // Discs below AudioFiles have no folder files to read: the list ends at once, and
        // TakeRequest later gives the folder one numbered child.
        ListDone();
    }
    m_requestPhase = 0;
}

void DvdBrowse::ListDone()
{
    if (!m_listDone) {
        m_listDone = true;
        m_post(DvdReport::ListEnded);
    }
}

void DvdBrowse::NumberedList(int count)
{
    // Adds children numbered 1 to count (count 1 gives one child, numbered 1) and ends the fill.
    m_filling->SetExpected(count);
    for (int i = 1; i <= count; ++i)
        m_filling->AddFolder(new DVDFolderNode(i));
    m_filling = nullptr;
    m_listDone = false;
}

DVDFolderNode* DvdBrowse::TakeRequest()
{
    DVDFolderNode* node = m_filling;
    if (!node)
        return nullptr;
    if (contentKind < static_cast<int>(DvdDisc::AudioFiles)) {
        NumberedList(1);
        return node;
    }
    // A flag other than -1 marks a file reply not yet taken, and only a positive flag adds its
    // name as the folder's next text.
    if (m_entry.flag != -1) {
        if (m_entry.flag > 0)
            node->AddText(m_entry.name);
        const int track = Word(DvdWord::Track);
        // Only the folder the deck is in is checked. With FirstFile 2 and three texts after the
        // add, a deck track of 5 sets the play target and posts NodeCurrent.
        if (node == m_currentNode && track == node->TextCount() + node->FirstFile()) {
            m_position.playTarget = track;
            m_post(DvdReport::NodeCurrent);
        }
        m_entry.Clear();
    }
    // Each take lets the next ListDone post; on file discs m_filling stays until StartRequest or
    // NumberedList replaces it.
    m_listDone = false;
    return node;
}

int DvdBrowse::SendFolderQuery(int action, DWORD now)
{
    if (!m_filling) {
        m_lanes.folder = DvdLane{};
        return 0;
    }
    const auto folderWait = [&](DvdAction waiting) {
        m_lanes.folder.action = static_cast<int>(waiting);
        m_lanes.folder.tick = now;
    };
    const int id = m_filling->FolderId();
    if (action == static_cast<int>(DvdAction::QueryFolderCount)) {
        m_link.QueryFolderEntries(0, id, 2);
        folderWait(DvdAction::WaitFolderCount);
    } else if (action == static_cast<int>(DvdAction::QueryFolderEntry)) {
        const bool empty = m_filling->TextCount() + m_filling->GetChildCount() == 0;
        m_link.QueryFolderEntries(0, empty ? 1 : m_entryCounter, 0);
        folderWait(DvdAction::WaitFolderEntry);
    } else {
        const bool name = action == static_cast<int>(DvdAction::QueryFileName);
        // File entries are asked by folder id and the folder's Received value; the last argument
        // picks the name (1) or the flag (0).
        m_link.QueryFileEntries(id, m_filling->Received(), name ? 1 : 0);
        folderWait(name ? DvdAction::WaitFileName : DvdAction::WaitFileFlag);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Playing

int DvdBrowse::GetPlayingTarget(CDataNode** node, int* index)
{
    if (!m_currentNode)
        return 0;
    if (node)
        *node = m_currentNode;
    if (index) {
        *index = m_position.playTarget;
        // File discs give the index within the folder, so play target 7 with FirstFile 2 gives 5;
        // other discs give the play target itself.
        if (Disc() >= DvdDisc::AudioFiles) {
            const int file = m_position.playTarget - m_currentNode->FirstFile();
            // The folder's files may not all have come yet: only a number
            // before them is none.
            *index = file >= 0 ? file : -1;
        }
    }
    m_post(DvdReport::PlayingTarget);
    return 1;
}

void DvdBrowse::SetCurrentNode(DVDFolderNode* node)
{
    m_currentNode = node;
}

DVDFolderNode* DvdBrowse::CurrentNode() const
{
    IxLockGuard hold(m_lock);
    return m_currentNode;
}

void DvdBrowse::Play(DVDFolderNode* node, int index)
{
    m_chosen = node;
    // A different folder is entered first, and play resumes in OnFolderEntry. Until then
    // playTarget holds the raw index, with a negative index counted as 0.
    if (m_chosen != m_currentNode) {
        m_sameFolder = false;
        m_position.playTarget = std::max(index, 0);
        m_target.Clear();
        m_link.ChangeDirectory_ID(m_chosen->FolderId());
        // Sent with ChangeDirectory as the last main action is what OnFolderEntry takes as the
        // chosen folder being entered.
        m_lanes.SetMain(DvdAction::Sent);
        m_lanes.lastMain = static_cast<int>(DvdAction::ChangeDirectory);
        m_lanes.otherRetries = 0;
        m_lanes.main.tick = GetTickCount();
        if (Word(DvdWord::Repeat) != 3)
            m_lanes.query.action = static_cast<int>(DvdAction::RepeatFolder);
    } else {
        PlayEntry(m_chosen, std::max(index, 0));
    }
}

bool DvdBrowse::SendChangeDirectory()
{
    if (!m_chosen)
        return false;
    m_link.ChangeDirectory_ID(m_chosen->FolderId());
    return true;
}

bool DvdBrowse::PlayEntry(DVDFolderNode* node, int index)
{
    m_sameFolder = true;
    m_lanes.setup.action = 0;
    const int target = index + node->FirstFile();
    // When the target is already the deck's track (index 3, FirstFile 2, track 5), the deck is
    // only told to play.
    if (target == Word(DvdWord::Track)) {
        m_position.playTarget = target;
        m_pending.playTargetPending = true;
        m_link.Play(TRUE);
        return true;
    }
    // An index beyond the folder's files names nothing.
    if (index >= node->TextCount())
        return false;
    const IxString name = node->Text(index);
    if (!DvdFileKind(name))
        return false;
    m_position.fileName = name;
    m_position.playTarget = target;
    return PlayFile(name);
}

bool DvdBrowse::PlayFile(const IxString& name)
{
    const int kind = DvdFileKind(name);
    if (!kind)
        return false;
    DVDDeckStatus& status = *m_link.Replies().Status();
    // The disc type word and contentKind take the file's kind, so a .mp3 name gives AudioFiles.
    status[DvdWord::DiscType] = kind;
    if (kind == static_cast<int>(DvdDisc::MovieFiles)) {
        m_link.SetMode(0, 0);
    } else {
        status[DvdWord::SubtitleCurrent] = -1;
        status[DvdWord::SubtitleCount] = -1;
    }
    contentKind = kind;
    m_pending.playTargetPending = true;
    m_lanes.otherRetries = 0;
    m_lanes.SetMain(DvdAction::PlayByNumber);
    if (Word(DvdWord::Scan) > 0)
        m_lanes.query.action = static_cast<int>(DvdAction::ScanOff);
    return true;
}

// ---------------------------------------------------------------------------
// The disc walk and the replies

void DvdBrowse::AskWalk()
{
    m_link.QueryFolderEntries(0, m_entryCounter, kWalkSelectors[m_walkIndex]);
}

void DvdBrowse::WalkFolder()
{
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    // A parse failure returns -1 and matches no selector, so it restarts the folder like an
    // out-of-order reply.
    const int selector = ParseDvdFolderEntry(frame.data(), frame.size(), m_entry);
    if (m_walkIndex >= kWalkSteps || selector != kWalkSelectors[m_walkIndex]) {
        // Out of order or unreadable: the folder is asked again from its
        // first selector.
        m_walkIndex = 0;
        return;
    }
    if (++m_walkIndex < kWalkSteps)
        return;
    // Entry id 0 is the root itself and only takes the count. A negative id, or no root, records
    // nothing.
    if (m_root && m_entry.id == 0) {
        m_root->SetFolderId(0);
        m_root->SetExpected(m_entry.count);
    } else if (m_root && m_entry.id > 0) {
        // A folder whose parent is not in the tree is left out.
        DVDFolderNode* parent = m_entry.parent == 0 ? m_root : DVDFolderNode::Find(m_root, m_entry.parent);
        if (parent)
            parent->AddFolder(new DVDFolderNode(m_entry.name.Text(), m_entry.id, m_entry.parent, m_entry.count));
    }
    // Only a completed folder advances the counter; a rejected reply has the same folder asked
    // again.
    m_entry.Clear();
    m_walkIndex = 0;
    ++m_entryCounter;
}

void DvdBrowse::OnFolderEntry(bool discInfo)
{
    if (discInfo) {
        WalkFolder();
        return;
    }
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    const bool entering = m_lanes.main.action == static_cast<int>(DvdAction::ChangeDirectory)
        || (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
            && (m_lanes.lastMain == static_cast<int>(DvdAction::ChangeDirectory)
                || m_lanes.lastMain == static_cast<int>(DvdAction::QueryRootFolder)));
    if (entering && m_chosen && ParseDvdFolderEntry(frame.data(), frame.size(), m_target) >= 0) {
        // The deck is in a folder other than the one chosen, so the folder lane asks for a folder
        // entry and play waits.
        if (m_target.id != m_chosen->FolderId()) {
            m_lanes.folder.action = static_cast<int>(DvdAction::QueryFolderEntry);
            return;
        }
        const int index = m_position.playTarget;
        // The raw index stored by Play becomes a track number here: index 3 with FirstFile 2 gives
        // 5.
        m_position.playTarget = index + m_chosen->FirstFile();
        if (m_target.count >= 0)
            (*m_link.Replies().Status())[DvdWord::TrackCount] = m_target.count;
        m_currentNode = m_chosen;
        m_position.fileName = m_chosen->Text(index);
        m_lanes.main.action = 0;
        m_lanes.lastMain = 0;
        // A name without an extension is not played; neither is an index
        // beyond the folder's files (the null name).
        if (!PlayFile(m_position.fileName))
            m_lanes.main.action = 0;
        return;
    }
    // Otherwise the reply answers the folder lane. A count reply sets the expected count and ends
    // the list; an unreadable reply, or no folder being filled, leaves the lane waiting.
    if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFolderCount)) {
        if (ParseDvdFolderEntry(frame.data(), frame.size(), m_entry) < 0 || !m_filling)
            return;
        m_filling->SetExpected(m_entry.count);
        m_entry.Clear();
        m_lanes.folder = DvdLane{};
        ListDone();
    } else if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFolderEntry)) {
        m_lanes.folder = DvdLane{};
        m_lanes.folder.action = static_cast<int>(DvdAction::QueryFileName);
    }
}

void DvdBrowse::OnFileEntry()
{
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    if (ParseDvdFileEntry(frame.data(), frame.size(), m_entry) < 0)
        return;
    if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFileFlag)) {
        // A zero flag sends the lane to a folder-entry query; any other flag goes on to the file's
        // name.
        const bool present = m_entry.flag != 0;
        m_lanes.folder = DvdLane{};
        m_lanes.folder.action = static_cast<int>(present ? DvdAction::QueryFileName : DvdAction::QueryFolderEntry);
    } else if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFileName)) {
        // The name stays in m_entry for TakeRequest to add; ListEnded is posted unless it already
        // was.
        m_lanes.folder = DvdLane{};
        ListDone();
    }
}

void DvdBrowse::OnContent(bool discInfo)
{
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    if (!discInfo) {
        DvdEntry record;
        const int selector = ParseDvdContent(frame.data(), frame.size(), record);
        if (selector < 0)
            return;
        // Any readable reply here sets contentQueries back to 0, while the disc-info path sets it
        // to selector + 1.
        m_pending.contentQueries = 0;
        if (selector == 3)
            m_position.fileName = record.name;
        if (selector == 1 && m_chosen && m_chosen->FolderId() == record.id)
            m_sameFolder = true;
        if (selector != 1 && m_lanes.main.action == static_cast<int>(DvdAction::Sent)
            && m_lanes.lastMain == static_cast<int>(DvdAction::QueryContent)) {
            m_lanes.main.action = 0;
            m_lanes.lastMain = 0;
        }
        return;
    }
    const int selector = ParseDvdContent(frame.data(), frame.size(), m_entry);
    if (selector < 0)
        return;
    m_pending.contentQueries = selector + 1;
    // A data disc whose content was still unknown takes the deck's disc type once selector 4
    // arrives.
    if (selector == 4 && contentKind == static_cast<int>(DvdDisc::Data))
        contentKind = Word(DvdWord::DiscType);
    m_position.fileName = m_entry.name;
    m_position.playTarget = m_entry.number;
    // m_entry keeps the number, id and name from earlier replies, so each reply reports the values
    // collected so far. An id not in the tree keeps the current folder.
    DVDFolderNode* current = m_entry.id == 0 ? m_root : DVDFolderNode::Find(m_root, m_entry.id);
    if (current)
        m_currentNode = current;
    m_post(DvdReport::ContentKnown);
}

} // namespace devices

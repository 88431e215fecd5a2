// The DVD bridge's browse tree of a data disc: the disc walk that builds the
// folders while the disc information is gathered, the requests that fill a
// folder's files one entry at a time through the folder lane, the replies
// that answer them, and playing a folder's file by its entry number. It
// runs under the bridge's lock.
#include "Source/devices/dvd/DvdBridge.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <utility>

namespace devices {

namespace {

DVDFolderNode* Folder(CDataNode* node)
{
    return static_cast<DVDFolderNode*>(node);
}

} // namespace

CDataNode* IxDVDBridge::GetRoot()
{
    auto* root = new DVDFolderNode();
    IxLockGuard hold(m_lock);
    // Whatever pointed into an earlier tree goes with it.
    m_root = root;
    m_currentNode = root;
    m_requested = nullptr;
    m_filling = nullptr;
    m_chosen = nullptr;
    return root;
}

int IxDVDBridge::Request(CDataNode* node, int)
{
    if (!node)
        return 0;
    {
        IxLockGuard hold(m_lock);
        DVDFolderNode* folder = Folder(node);
        if (!m_filling) {
            m_requestPhase = 0;
            m_requested = folder;
        } else if (m_filling != folder) {
            if (m_requestPhase) {
                m_lanes.folder = DvdLane{};
                m_entry.Clear();
            }
            m_requested = folder;
            m_requestPhase = 0;
        } else {
            m_lanes.folder = DvdLane{};
            m_lanes.folder.action = static_cast<int>(DvdAction::QueryFileFlag);
        }
    }
    Wake();
    return 1;
}

void IxDVDBridge::CancelScan()
{
    IxLockGuard hold(m_lock);
    m_requestPhase = 0;
    m_requested = nullptr;
}

void IxDVDBridge::StartRequest()
{
    m_filling = std::exchange(m_requested, nullptr);
    if (m_contentKind >= static_cast<int>(DvdDisc::AudioFiles)) {
        if (!m_filling->GetParent() && m_filling->FolderId() == -1)
            m_filling->SetFolderId(0);
        m_lanes.folder = DvdLane{};
        m_lanes.folder.action
            = static_cast<int>(m_filling->Expected() < 0 ? DvdAction::QueryFolderCount : DvdAction::QueryFileFlag);
    } else {
        ListDone();
    }
    m_requestPhase = 0;
}

void IxDVDBridge::ListDone()
{
    if (!m_listDone) {
        m_listDone = true;
        PostReport(DvdReport::ListEnded);
    }
}

void IxDVDBridge::NumberedList(int count)
{
    m_filling->SetExpected(count);
    for (int i = 1; i <= count; ++i)
        m_filling->AddFolder(new DVDFolderNode(i));
    m_filling = nullptr;
    m_listDone = false;
}

CDataNode* IxDVDBridge::TakeRequest(CDataNode*)
{
    IxLockGuard hold(m_lock);
    DVDFolderNode* node = m_filling;
    if (!node)
        return nullptr;
    if (m_contentKind < static_cast<int>(DvdDisc::AudioFiles)) {
        NumberedList(1);
        return node;
    }
    if (m_entry.flag != -1) {
        if (m_entry.flag > 0)
            node->AddText(m_entry.name);
        const int track = Word(DvdWord::Track);
        if (node == m_currentNode && track == node->TextCount() + node->FirstFile()) {
            m_position.playTarget = track;
            PostReport(DvdReport::NodeCurrent);
        }
        m_entry.Clear();
    }
    m_listDone = false;
    return node;
}

int IxDVDBridge::GetPlayingTarget(CDataNode*, CDataNode** node, int* index)
{
    IxLockGuard hold(m_lock);
    if (!m_currentNode)
        return 0;
    if (node)
        *node = m_currentNode;
    if (index) {
        *index = m_position.playTarget;
        if (Disc() >= DvdDisc::AudioFiles) {
            const int file = m_position.playTarget - m_currentNode->FirstFile();
            // The folder's files may not all have come yet: only a number
            // before them is none.
            *index = file >= 0 ? file : -1;
        }
    }
    PostReport(DvdReport::PlayingTarget);
    return 1;
}

int IxDVDBridge::SetCurrentNode(CDataNode* node)
{
    if (!node)
        return 0;
    IxLockGuard hold(m_lock);
    m_currentNode = Folder(node);
    return 1;
}

DVDFolderNode* IxDVDBridge::CurrentNode() const
{
    IxLockGuard hold(m_lock);
    return m_currentNode;
}

IxString IxDVDBridge::FileName() const
{
    IxLockGuard hold(m_lock);
    return m_position.fileName;
}

int IxDVDBridge::PlayTarget() const
{
    IxLockGuard hold(m_lock);
    return m_position.playTarget;
}

int IxDVDBridge::Play(CDataNode* node, int index, int)
{
    {
        IxLockGuard hold(m_lock);
        m_lanes.SetMain(node ? DvdAction::PlayResume : DvdAction::Play);
        if (node && static_cast<int>(Disc()) > static_cast<int>(DvdDisc::AudioCd)) {
            m_chosen = Folder(node);
            if (m_chosen != m_currentNode) {
                m_sameFolder = false;
                m_position.playTarget = std::max(index, 0);
                m_target.Clear();
                m_link.ChangeDirectory_ID(m_chosen->FolderId());
                m_lanes.SetMain(DvdAction::Sent);
                m_lanes.lastMain = static_cast<int>(DvdAction::ChangeDirectory);
                m_lanes.otherRetries = 0;
                m_lanes.main.tick = GetTickCount();
                if (Word(DvdWord::Selection40) != 3)
                    m_lanes.query.action = static_cast<int>(DvdAction::Select40Two);
            } else {
                PlayEntry(m_chosen, std::max(index, 0));
            }
        }
    }
    Wake();
    return -1;
}

bool IxDVDBridge::PlayEntry(DVDFolderNode* node, int index)
{
    m_sameFolder = true;
    m_lanes.setup.action = 0;
    const int target = index + node->FirstFile();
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

bool IxDVDBridge::PlayFile(const IxString& name)
{
    const int kind = DvdFileKind(name);
    if (!kind)
        return false;
    DVDDeckStatus& status = *m_link.Status();
    status[DvdWord::DiscType] = kind;
    if (kind == static_cast<int>(DvdDisc::MovieFiles)) {
        m_link.SetMode(0, 0);
    } else {
        status[DvdWord::SubtitleCurrent] = -1;
        status[DvdWord::SubtitleCount] = -1;
    }
    m_contentKind = kind;
    m_pending.playTargetPending = true;
    m_lanes.otherRetries = 0;
    m_lanes.SetMain(DvdAction::PlayByNumber);
    if (Word(DvdWord::Flag42) > 0)
        m_lanes.query.action = static_cast<int>(DvdAction::Flag42Off);
    return true;
}

// ---------------------------------------------------------------------------
// The replies

void IxDVDBridge::WalkFolder()
{
    const std::vector<BYTE>& frame = m_link.Received();
    const int selector = ParseDvdFolderEntry(frame.data(), frame.size(), m_entry);
    if (m_walkIndex >= kWalkSteps || selector != kWalkSelectors[m_walkIndex]) {
        // Out of order or unreadable: the folder is asked again from its
        // first selector.
        m_walkIndex = 0;
        return;
    }
    if (++m_walkIndex < kWalkSteps)
        return;
    if (m_root && m_entry.id == 0) {
        m_root->SetFolderId(0);
        m_root->SetExpected(m_entry.count);
    } else if (m_root && m_entry.id > 0) {
        // A folder whose parent is not in the tree is left out.
        DVDFolderNode* parent = m_entry.parent == 0 ? m_root : DVDFolderNode::Find(m_root, m_entry.parent);
        if (parent)
            parent->AddFolder(new DVDFolderNode(m_entry.name.Text(), m_entry.id, m_entry.parent, m_entry.count));
    }
    m_entry.Clear();
    m_walkIndex = 0;
    ++m_entryCounter;
}

void IxDVDBridge::OnFolderEntry()
{
    if (m_state == DvdState::DiscInfo) {
        WalkFolder();
        return;
    }
    const std::vector<BYTE>& frame = m_link.Received();
    const bool entering = m_lanes.main.action == static_cast<int>(DvdAction::ChangeDirectory)
        || (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
            && (m_lanes.lastMain == static_cast<int>(DvdAction::ChangeDirectory)
                || m_lanes.lastMain == static_cast<int>(DvdAction::QueryRootFolder)));
    if (entering && m_chosen && ParseDvdFolderEntry(frame.data(), frame.size(), m_target) >= 0) {
        if (m_target.id != m_chosen->FolderId()) {
            m_lanes.folder.action = static_cast<int>(DvdAction::QueryFolderEntry);
            return;
        }
        const int index = m_position.playTarget;
        m_position.playTarget = index + m_chosen->FirstFile();
        if (m_target.count >= 0)
            (*m_link.Status())[DvdWord::TrackCount] = m_target.count;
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

void IxDVDBridge::OnFileEntry()
{
    const std::vector<BYTE>& frame = m_link.Received();
    if (ParseDvdFileEntry(frame.data(), frame.size(), m_entry) < 0)
        return;
    if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFileFlag)) {
        const bool present = m_entry.flag != 0;
        m_lanes.folder = DvdLane{};
        m_lanes.folder.action = static_cast<int>(present ? DvdAction::QueryFileName : DvdAction::QueryFolderEntry);
    } else if (m_lanes.folder.action == static_cast<int>(DvdAction::WaitFileName)) {
        m_lanes.folder = DvdLane{};
        ListDone();
    }
}

void IxDVDBridge::OnContent()
{
    const std::vector<BYTE>& frame = m_link.Received();
    if (m_state != DvdState::DiscInfo) {
        DvdEntry record;
        const int selector = ParseDvdContent(frame.data(), frame.size(), record);
        if (selector < 0)
            return;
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
    if (selector == 4 && m_contentKind == static_cast<int>(DvdDisc::Data))
        m_contentKind = Word(DvdWord::DiscType);
    m_position.fileName = m_entry.name;
    m_position.playTarget = m_entry.number;
    DVDFolderNode* current = m_entry.id == 0 ? m_root : DVDFolderNode::Find(m_root, m_entry.id);
    if (current)
        m_currentNode = current;
    PostReport(DvdReport::ContentKnown);
}

void IxDVDBridge::OnName()
{
    const std::vector<BYTE>& frame = m_link.Received();
    IxString name;
    const int selector = ParseDvdName(frame.data(), frame.size(), name);
    if (selector == 17) {
        m_lanes.list = DvdLane{};
        m_listIndex = 0;
        PostReport(DvdReport::NameCount);
        return;
    }
    // Only the name the list waits for moves it on; a late or repeated
    // reply changes nothing.
    if (selector < 0 || selector > 5 || selector != m_listIndex
        || m_lanes.list.repeat != static_cast<int>(DvdAction::QueryNames))
        return;
    if (static_cast<std::size_t>(selector) < m_names.size())
        m_names[static_cast<std::size_t>(selector)] = name;
    ++m_listIndex;
    m_lanes.list = DvdLane{};
    if (m_listIndex < static_cast<int>(m_names.size())) {
        m_lanes.list.action = static_cast<int>(DvdAction::QueryNames);
        return;
    }
    m_listIndex = 0;
    if (Disc() == DvdDisc::AudioFiles)
        PostReport(DvdReport::AudioNames);
}

} // namespace devices

// The iPod bridge's browse tree: the lists its model asks for, the walk of
// the iPod's database selection to a list, and the pages of records the
// idle poll gathers.
#include "Source/devices/ipod/IpodBridge.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <vector>

namespace devices {

// ---- the lists ----

CDataNode* XxiPodBridge::GetRoot()
{
    auto* root = new CDataNode(static_cast<int>(IpodKind::Root), u"iPodRoot");
    if (m_bAudio) {
        static const struct {
            LPCWSTR name;
            IpodKind kind;
        } kLists[] = {
            {u"재생목록", IpodKind::Playlist}, {u"아티스트", IpodKind::Artist}, {u"앨범", IpodKind::Album},
            {u"장르", IpodKind::Genre},        {u"노래", IpodKind::Song},       {u"작곡가", IpodKind::Composer},
        };
        for (const auto& list : kLists)
            root->AddChild(new CDataNode(static_cast<int>(list.kind), list.name, 0));
    } else {
        root->AddChild(new CDataNode(static_cast<int>(IpodKind::Song), u"동영상", 0));
    }
    IxLockGuard hold(m_lock);
    m_browse.root = m_browse.current = root;
    m_browse.requested = m_browse.page.filling = m_browse.target = m_browse.lastPlayed = nullptr;
    m_browse.fetch = false;
    m_lanes.nav = 0;
    m_browse.page.names.clear();
    m_browse.page.pending = 0;
    return root;
}

int XxiPodBridge::Request(CDataNode* node, int)
{
    {
        IxLockGuard hold(m_lock);
        if (node != m_browse.page.filling) {
            m_browse.fetch = false;
            m_browse.requested = node;
            m_browse.page.pageAgain = 0;
        }
    }
    Wake();
    return 1;
}

CDataNode* XxiPodBridge::TakeRequest(CDataNode*)
{
    IxLockGuard hold(m_lock);
    CDataNode* node = m_browse.page.filling;
    if (!node)
        return nullptr;
    const int category = m_browse.ChildCategory(node);
    if (node->GetChildCount() == 0 && node->GetItemCount() == 0 && node->GetId() != static_cast<int>(IpodKind::Playlist)
        && node->GetTotalCount() >= 2 && !m_browse.page.names.empty())
        IpodBrowse::AddAllEntry(node, category);
    for (const IxString& name : m_browse.page.names) {
        if (category == static_cast<int>(IpodKind::Song))
            node->AddItem(name.Text());
        else
            node->AddChild(new CDataNode(category, name.Text(), 0));
    }
    m_browse.page.Handed();
    m_browse.allEntry = false;
    return node;
}

void XxiPodBridge::CancelScan()
{
    IxLockGuard hold(m_lock);
    m_browse.requested = nullptr;
    m_browse.fetch = false;
    // Records of the cancelled page that still come are no one's.
    m_browse.page.Drop();
    if (m_lanes.main == 0) {
        m_browse.target = nullptr;
        m_lanes.nav = 0;
    }
}

// ---- navigation ----

namespace {

// The nodes from the root down to the node.
std::vector<CDataNode*> PathOf(CDataNode* node)
{
    std::vector<CDataNode*> path;
    for (; node; node = node->GetParent())
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

int PositionOf(const CDataNode* parent, const CDataNode* child)
{
    int index = 0;
    for (const CDataNode* node = parent->FirstChild(); node; node = node->Next(), ++index)
        if (node == child)
            return index;
    return -1;
}

} // namespace

// Works out the next step from the current node towards the target node.
void XxiPodBridge::NavigationPlan()
{
    IxLockGuard hold(m_lock);
    CDataNode* current = m_browse.current;
    CDataNode* target = m_browse.target;
    if (!target)
        return;
    if (m_browse.selectionLost) {
        m_lanes.nav = 1;
        return;
    }
    if (current == target) {
        if (target->GetTotalCount() < 0) {
            m_lanes.nav = 7;
            return;
        }
        m_browse.target = nullptr; // arrived
        // A page asked for is fetched at once, in the same exchange.
        if (target == m_browse.requested)
            m_browse.fetch = true;
        return;
    }
    const std::vector<CDataNode*> here = PathOf(current);
    const std::vector<CDataNode*> there = PathOf(target);
    std::size_t common = 0;
    while (common < here.size() && common < there.size() && here[common] == there[common])
        ++common;
    if (common == 0 || here.front() != m_browse.root) {
        m_browse.target = nullptr; // a node of another tree
        return;
    }
    const std::size_t depth = here.size() - common;
    if (m_bAudio && depth >= 2) {
        m_lanes.nav = 1;
        return;
    }
    if (depth == 0) {
        CDataNode* child = there[common];
        const int index = PositionOf(current, child) - (IpodBrowse::FirstIsAll(current) ? 1 : 0);
        if (current == m_browse.root || (IpodBrowse::IsAllEntry(child) && index < 0)) {
            m_browse.current = child;
            m_lanes.nav = 7;
            return;
        }
        m_browse.childIndex = index;
        m_lanes.nav = 5;
        return;
    }
    CDataNode* parent = current->GetParent();
    if (parent == m_browse.root)
        m_browse.current = parent;
    else if (IpodBrowse::IsAllEntry(parent))
        m_lanes.nav = 1;
    else
        m_lanes.nav = 3;
}

void XxiPodBridge::NavigateToRequest()
{
    IxLockGuard hold(m_lock);
    if (!m_browse.requested)
        return;
    if (!m_browse.selectionLost && m_browse.current == m_browse.requested && m_browse.requested->GetTotalCount() >= 0) {
        m_browse.fetch = true;
    } else {
        m_browse.target = m_browse.requested;
        m_lanes.nav = 0;
    }
}

// ---- pages of records ----

void XxiPodBridge::FetchPage()
{
    std::shared_ptr<XxExDeviceiPod> link;
    int category = 0, start = 0, count = 0;
    {
        IxLockGuard hold(m_lock);
        CDataNode* node = m_browse.requested;
        m_browse.fetch = false;
        if (!node)
            return;
        m_browse.page.filling = node;
        m_browse.page.names.clear();
        m_browse.requested = nullptr;
        const int all = IpodBrowse::FirstIsAll(node) ? 1 : 0;
        start = IpodBrowse::Loaded(node);
        count = std::min(node->GetTotalCount() - all - start, kPageSize);
        if (count < 1) {
            m_browse.page.pending = 0;
            if (!m_browse.page.reported) {
                m_browse.page.reported = true;
                Post(BridgeReport::NodeLoaded);
            }
            return;
        }
        category = m_browse.ChildCategory(node);
        m_browse.page.pending = count;
        m_browse.page.pageStart = start;
        m_browse.page.reported = false;
        m_lanes.idlePolls = 0;
        link = m_session.link;
    }
    if (link && link->Send(IpodCommand::RetrieveCategorizedDbRecords, category, start, count))
        return;
    IxLockGuard hold(m_lock);
    m_browse.page.filling = nullptr;
    m_browse.page.pending = 0;
    Fail(IpodError::NoIpod);
}

void XxiPodBridge::IdlePoll()
{
    std::shared_ptr<XxExDeviceiPod> link;
    int before = 0;
    {
        IxLockGuard hold(m_lock);
        // A node asked for since the round began is fetched first.
        if (m_browse.requested)
            return;
        link = m_session.link;
        before = static_cast<int>(m_browse.page.names.size());
        m_lanes.idleReading = link != nullptr;
    }
    if (!link)
        return;
    link->Receive(this);
    {
        IxLockGuard hold(m_lock);
        m_lanes.idleReading = false;
    }
    bool refused = false;
    for (;;) {
        IpodReplyRecord record;
        const IpodParse parsed = link->Take(this, &record);
        if (parsed == IpodParse::Incomplete)
            break;
        if (parsed == IpodParse::Frame)
            HandleReply(record);
        else
            refused = refused || RefusesPlayStatus(record);
    }
    // The question of the play holds the exchange until its answer, or
    // until as many idle polls as a command's reads brought none.
    if (AskPlayWhenSilent() && link->BeginExchange(this, 0, nullptr) && link->Send(IpodCommand::GetPlayStatus)) {
        IxLockGuard hold(m_lock);
        m_lanes.askPolls = 0;
    }
    IxLockGuard hold(m_lock);
    if (refused || (m_lanes.askPolls >= 0 && ++m_lanes.askPolls > kPollLimit))
        m_lanes.askPolls = -1;
    const IpodHolder player = link->Player();
    if (player && player != this && (m_playState.play != IpodPlay::Unknown || m_playState.Known()))
        LosePlay();
    if (refused && m_lanes.main == 0) {
        // The iPod refuses the Extended Interface's question of its play: it
        // left the mode (it was reset) and plays nothing. The connection is
        // given up, so that the model shows no play and sets it up again.
        m_playState.play = IpodPlay::Unknown;
        m_playState.ForgetCounts();
        m_device->modeEntered = 0;
        Fail(IpodError::NoIpod);
        return;
    }
    const bool waiting = m_browse.page.Waiting() && !m_browse.requested;
    if (!waiting || static_cast<int>(m_browse.page.names.size()) > before) {
        m_lanes.idlePolls = 0;
        return;
    }
    if (++m_lanes.idlePolls < kIdlePollsBeforeAgain)
        return;
    // The page's records stopped coming: it is asked for again, from what
    // the tree holds, a bounded number of times.
    m_lanes.idlePolls = 0;
    if (++m_browse.page.pageAgain >= kResendLimit) {
        m_browse.page.pageAgain = 0;
        m_browse.page.Drop();
        Fail(IpodError::NoIpod);
        return;
    }
    m_browse.requested = m_browse.page.filling;
    m_browse.fetch = true;
}

void XxiPodBridge::TakeRecord(const IpodReplyRecord& reply)
{
    // Only the records the page asked for, each once and in order: stray
    // ones (a page cancelled or asked again) are dropped.
    if (!reply.values.empty() && m_browse.page.Take(reply.text, IpodSigned(reply.values[0])))
        Post(BridgeReport::NodeLoaded);
}

} // namespace devices

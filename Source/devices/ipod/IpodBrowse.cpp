/*
 * Applies the browse tree's category rules for the iPod bridge: it spots a list's all entry,
 * counts the real records a node holds, tells which category a node's children belong to, and puts
 * an all entry at the front of a list while keeping the node's total in step.
 */
#include "Source/devices/ipod/IpodBrowse.h"

#include "Source/devices/ipod/IpodBridge.h"

namespace devices {

bool IpodBrowse::IsAllEntry(const CDataNode* node)
{
    // AddAllEntry gives its entry the negated kind as its data word, which is what this test picks
    // out.
    return node && static_cast<int>(node->GetData()) < 0;
}

bool IpodBrowse::FirstIsAll(const CDataNode* node)
{
    return node && IsAllEntry(node->FirstChild());
}

int IpodBrowse::Loaded(const CDataNode* node)
{
    // Example: an all entry plus five artist children and no items gives five loaded records.
    return node->GetChildCount() + node->GetItemCount() - (FirstIsAll(node) ? 1 : 0);
}

int IpodBrowse::ChildCategory(const CDataNode* node) const
{
    if (!node)
        return 0;
    const int kind = node->GetId();
    // A category directly under the root lists records of its own kind.
    if (!node->GetParent() || node->GetParent() == root)
        return kind;
    if (IsAllEntry(node)) {
        // Through an all entry, an Album-kind entry lists songs and an Artist-kind entry lists
        // albums; otherwise the entry keeps its own kind.
        switch (static_cast<IpodKind>(kind)) {
        case IpodKind::Album:
            return static_cast<int>(allEntry ? IpodKind::Song : IpodKind::Album);
        case IpodKind::Artist:
            return static_cast<int>(allEntry ? IpodKind::Album : IpodKind::Artist);
        default:
            return kind;
        }
    }
    switch (static_cast<IpodKind>(kind)) {
    case IpodKind::Playlist:
    case IpodKind::Album:
    case IpodKind::Song:
        return static_cast<int>(IpodKind::Song);
    case IpodKind::Artist:
    case IpodKind::Composer:
        return static_cast<int>(IpodKind::Album);
    case IpodKind::Genre:
        return static_cast<int>(IpodKind::Artist);
    default:
        return kind;
    }
}

void IpodBrowse::AddAllEntry(CDataNode* node, int category)
{
    static const struct {
        IpodKind list;
        IpodKind kind;
        LPCWSTR name;
    } kAll[] = {
        {IpodKind::Genre, IpodKind::Artist, u"모든 아티스트"},
        {IpodKind::Artist, IpodKind::Album, u"모든 앨범"},
        {IpodKind::Album, IpodKind::Song, u"모든 노래"},
    };
    for (const auto& all : kAll) {
        if (static_cast<int>(all.list) != category)
            continue;
        // Read before the insert so that the stored total becomes the records plus the entry, e.g.
        // 12 becomes 13.
        const int expected = node->GetTotalCount();
        node->AddChildFront(
            new CDataNode(static_cast<int>(all.kind), all.name, static_cast<DWORD>(-static_cast<int>(all.kind))));
        node->SetTotalCount(expected + 1); // the entry is one more than the records
        return;
    }
}

} // namespace devices

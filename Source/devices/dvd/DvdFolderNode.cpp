/*
 * Keeps a data disc's folder tree and counts each folder's entries as the deck reports them. A
 * folder built from a folder entry has already received its parent entry. Each file name or
 * sub-folder added raises the received count, and the expected count is never left below it, so a
 * folder is complete once both counts are equal. Find searches a subtree for a deck folder id.
 */
#include "Source/devices/dvd/DvdFolderNode.h"

#include <algorithm>
#include <string>

namespace devices {

// The root has no parent entry, so it starts with nothing received and an unknown expected count
// (-1).
DVDFolderNode::DVDFolderNode() : CDataNode(kRootKind, u"ROOT") {}

// m_received is set to 1 before SetExpected runs, so an expected count of 0 is raised to 1 and the
// folder can still complete.
DVDFolderNode::DVDFolderNode(LPCWSTR name, int folderId, int parentId, int expected)
    : CDataNode(kFolderKind, name), m_received(1), m_folderId(folderId), m_parentId(parentId)
{
    SetExpected(expected);
}

// m_expected is 1 and the AddText below brings m_received to 1, so this entry is complete once
// built.
DVDFolderNode::DVDFolderNode(int number) : CDataNode(kFolderKind, u""), m_expected(1)
{
    // At least three digits, as "%03d" gives them.
    std::u16string digits;
    // Builds the digits from the right and pads with zeros to three: 7 gives "007", 1234 gives
    // "1234", and a negative number gives "000".
    for (unsigned n = static_cast<unsigned>(number < 0 ? 0 : number); n > 0 || digits.size() < 3; n /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    SetName(digits.c_str());
    AddText(IxString(u"000"));
}

void DVDFolderNode::SetExpected(int count)
{
    // A negative count means unknown (-1). Otherwise the count is never below the entries
    // received: with 3 received, a count of 2 becomes 3.
    m_expected = count < 0 ? -1 : std::max(count, m_received);
}

void DVDFolderNode::Received1()
{
    ++m_received;
    // Keeps the expected count at or above the received count, so an unknown expected count (-1)
    // becomes known here.
    if (m_expected < m_received)
        m_expected = m_received;
}

IxString DVDFolderNode::Text(int index) const
{
    const IxString* name = ItemAt(index);
    // ItemAt gives null beyond the stored names, which gives the null string.
    return name ? *name : IxString();
}

void DVDFolderNode::AddText(const IxString& name)
{
    AddItem(name.Text());
    Received1();
}

void DVDFolderNode::AddFolder(DVDFolderNode* folder)
{
    AddChild(folder);
    Received1();
}

DVDFolderNode* DVDFolderNode::Find(DVDFolderNode* from, int id)
{
    if (!from)
        return nullptr;
    // Pre-order over the subtree of from, by the sibling and parent links.
    CDataNode* node = from;
    while (node) {
        auto* folder = static_cast<DVDFolderNode*>(node);
        if (folder->m_folderId == id)
            return folder;
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        // Climbs until a node has a next sibling, but stops at from so the walk never leaves its
        // subtree.
        while (node != from && !node->Next())
            node = node->GetParent();
        // Back at from means every node under it was visited.
        node = node == from ? nullptr : node->Next();
    }
    return nullptr;
}

} // namespace devices

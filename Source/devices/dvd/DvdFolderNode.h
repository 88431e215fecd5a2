// A folder of a data disc in the DVD deck, as a node of the bridge's browse
// tree: its sub-folders are its children, its files' names its items. The
// deck numbers a folder's entries from 0: a non-root folder's parent entry,
// its sub-folders, its files; the received count counts them as they come,
// the expected count is the deck's count (-1 until known).
#pragma once

#include "Source/devices/DataNode.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

namespace devices {

class DVDFolderNode : public CDataNode {
public:
    static constexpr int kRootKind = -1;
    static constexpr int kFolderKind = 0;

    // The root: kind -1, "ROOT".
    DVDFolderNode();
    // A folder (kind 0) with its deck's ids; it has received its parent
    // entry.
    DVDFolderNode(LPCWSTR name, int folderId, int parentId, int expected);
    // A numbered entry (kind 0, "%03d" of number) of a disc without
    // folders: one entry, the text "000".
    explicit DVDFolderNode(int number);

    bool IsRoot() const { return GetId() == kRootKind; }
    bool IsComplete() const { return m_expected >= 0 && m_received == m_expected; }
    int TextCount() const { return GetItemCount(); }
    // The file name at index; the null string beyond the files.
    IxString Text(int index) const;
    // The first entry's number of the files: the parent entry of a non-root
    // folder, then the sub-folders.
    int FirstFile() const { return GetChildCount() + (IsRoot() ? 0 : 1); }

    int Expected() const { return m_expected; }
    // A count below the entries received already is raised to them: the
    // folder can still complete.
    void SetExpected(int count);
    int Received() const { return m_received; }
    int FolderId() const { return m_folderId; }
    void SetFolderId(int id) { m_folderId = id; }
    int ParentId() const { return m_parentId; }

    // Appends a file name; the expected count grows when it would be
    // exceeded.
    void AddText(const IxString& name);
    // Adds a sub-folder (which counts as an entry received).
    void AddFolder(DVDFolderNode* folder);

    // The first node at or below from (depth first, in list order) whose
    // folder id is id; null when there is none. Walks without recursion:
    // a disc may nest folders deep.
    static DVDFolderNode* Find(DVDFolderNode* from, int id);

private:
    void Received1();

    int m_expected = -1;
    int m_received = 0;
    int m_folderId = -1;
    int m_parentId = -1;
};

} // namespace devices

// A node of a bridge's browse tree (the Bluetooth bridge's devices, call
// list and phonebook; the iPod's lists): a text, a kind, a kind's own data
// word and the children it owns, in a doubly linked list.
//
// The expected child count tells a browser how many children are coming:
// -1 while unknown; every add raises it to at least the children held,
// every remove lowers it by one, SetTotalCount sets it. A bridge's worker
// may set it (the count the device gave) while the user-interface thread
// reads it: it is kept atomic.
//
// A list whose entries are only names (an iPod's songs) keeps them as
// items of its node instead of child nodes.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <atomic>
#include <vector>

class CDataNode {
public:
    CDataNode(int kind, LPCWSTR name, DWORD data = 0);
    virtual ~CDataNode();
    CDataNode(const CDataNode&) = delete;
    CDataNode& operator=(const CDataNode&) = delete;

    const IxString& GetName() const { return m_name; }
    void SetName(LPCWSTR name) { m_name.Assign(name); }
    int GetId() const { return m_nKind; }
    DWORD GetData() const { return m_dwData; }
    void SetData(DWORD data) { m_dwData = data; }
    CDataNode* GetParent() const { return m_pParent; }

    int GetTotalCount() const { return m_nExpected.load(); }
    void SetTotalCount(int count) { m_nExpected.store(count); }
    int GetChildCount() const { return m_nCount; }

    CDataNode* FirstChild() const { return m_pFirst; }
    CDataNode* LastChild() const { return m_pLast; }
    CDataNode* Next() const { return m_pNext; }
    CDataNode* Previous() const { return m_pPrevious; }
    // The child at the index, or null.
    CDataNode* ChildAt(int index) const;

    // Each takes ownership of the child (which must have no parent).
    void AddChild(CDataNode* child);
    void AddChildFront(CDataNode* child);
    // Before the given child of this node; null: appended.
    void InsertChildBefore(CDataNode* child, CDataNode* before);
    // Unlinks and deletes the child.
    void RemoveChild(CDataNode* child);
    // Deletes every child, the last first; both counts become 0.
    void RemoveAllChildren();

    // The node's items: entries that are names only.
    void AddItem(LPCWSTR name) { m_items.emplace_back(name); }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The item at the index, or null.
    const IxString* ItemAt(int index) const
    {
        return index >= 0 && index < GetItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
    }

private:
    void Adopted(CDataNode* child);

    IxString m_name;
    int m_nKind;
    DWORD m_dwData;
    CDataNode* m_pParent = nullptr;
    std::atomic<int> m_nExpected{-1};
    int m_nCount = 0;
    CDataNode* m_pFirst = nullptr;
    CDataNode* m_pLast = nullptr;
    CDataNode* m_pPrevious = nullptr;
    CDataNode* m_pNext = nullptr;
    std::vector<IxString> m_items;
};

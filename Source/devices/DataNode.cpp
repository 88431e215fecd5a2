/*
 * Owns a node's children as a doubly linked list. Each insert goes through InsertChildBefore,
 * which links the child and lets Adopted set its parent and raise both counts. RemoveChild unlinks
 * and deletes one child, and the destructor deletes them all, each child's own destructor freeing
 * its subtree.
 */
#include "Source/devices/DataNode.h"

CDataNode::CDataNode(int kind, LPCWSTR name, DWORD data) : m_name(name), m_nKind(kind), m_dwData(data) {}

CDataNode::~CDataNode()
{
    RemoveAllChildren();
}

CDataNode* CDataNode::ChildAt(int index) const
{
    if (index < 0)
        return nullptr;
    CDataNode* child = m_pFirst;
    // Follows index links from the first child, so an index at or past the count runs off the end
    // and gives null.
    while (child && index-- > 0)
        child = child->m_pNext;
    return child;
}

void CDataNode::Adopted(CDataNode* child)
{
    child->m_pParent = this;
    ++m_nCount;
    // Raised, never lowered: a count the worker sets meanwhile stays.
    int expected = m_nExpected.load();
    // A failed exchange reloads expected, and the loop stops once the stored value already covers
    // m_nCount: -1 with one child held becomes 1, while a 40 set by the worker stays 40.
    while (expected < m_nCount && !m_nExpected.compare_exchange_weak(expected, m_nCount)) {}
}

void CDataNode::AddChild(CDataNode* child)
{
    InsertChildBefore(child, nullptr);
}

void CDataNode::AddChildFront(CDataNode* child)
{
    InsertChildBefore(child, m_pFirst);
}

void CDataNode::InsertChildBefore(CDataNode* child, CDataNode* before)
{
    if (!child)
        return;
    // A before that is not this node's child makes the call an append.
    if (before && before->m_pParent != this)
        before = nullptr;
    child->m_pNext = before;
    child->m_pPrevious = before ? before->m_pPrevious : m_pLast;
    if (child->m_pPrevious)
        child->m_pPrevious->m_pNext = child;
    else
        m_pFirst = child;
    if (before)
        before->m_pPrevious = child;
    else
        m_pLast = child;
    Adopted(child);
}

void CDataNode::RemoveChild(CDataNode* child)
{
    if (!child || child->m_pParent != this)
        return;
    if (child->m_pPrevious)
        child->m_pPrevious->m_pNext = child->m_pNext;
    else
        m_pFirst = child->m_pNext;
    if (child->m_pNext)
        child->m_pNext->m_pPrevious = child->m_pPrevious;
    else
        m_pLast = child->m_pPrevious;
    --m_nCount;
    m_nExpected.fetch_sub(1);
    delete child;
}

void CDataNode::RemoveAllChildren()
{
    while (m_pLast) {
        CDataNode* child = m_pLast;
        m_pLast = child->m_pPrevious;
        delete child;
    }
    m_pFirst = nullptr;
    m_nCount = 0;
    m_nExpected = 0;
}

// The DVD bridge's browse operations: the model's requests for a data
// disc's browse tree, handed to the browse tree (DvdBrowse.h) under the
// bridge's lock, and what the deck plays.
#include "Source/devices/dvd/DvdBridge.h"

namespace devices {

namespace {

// The cast is unchecked, so only nodes that really are DVDFolderNode objects may be passed to the
// methods that use it.
DVDFolderNode* Folder(CDataNode* node)
{
    return static_cast<DVDFolderNode*>(node);
}

} // namespace

CDataNode* IxDVDBridge::GetRoot()
{
    // The root is created before the lock is taken. The browse tree and the caller then hold the
    // same pointer.
    auto* root = new DVDFolderNode();
    IxLockGuard hold(m_lock);
    m_browse.SetRoot(root);
    return root;
}

int IxDVDBridge::Request(CDataNode* node, int)
{
    if (!node)
        return 0;
    {
        IxLockGuard hold(m_lock);
        m_browse.Request(Folder(node));
    }
    // Wake is called after the lock's scope has closed, so the lock is no longer held when the
    // other side wakes.
    Wake();
    return 1;
}

void IxDVDBridge::CancelScan()
{
    IxLockGuard hold(m_lock);
    m_browse.CancelScan();
}

CDataNode* IxDVDBridge::TakeRequest(CDataNode*)
{
    IxLockGuard hold(m_lock);
    return m_browse.TakeRequest();
}

int IxDVDBridge::GetPlayingTarget(CDataNode*, CDataNode** node, int* index)
{
    IxLockGuard hold(m_lock);
    return m_browse.GetPlayingTarget(node, index);
}

int IxDVDBridge::SetCurrentNode(CDataNode* node)
{
    if (!node)
        return 0;
    IxLockGuard hold(m_lock);
    m_browse.SetCurrentNode(Folder(node));
    return 1;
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
        // Passing a node sets PlayResume, and passing no node sets a plain Play. The node goes to
        // the browse tree only for disc kinds whose enum value is above AudioCd.
        m_lanes.SetMain(node ? DvdAction::PlayResume : DvdAction::Play);
        if (node && static_cast<int>(Disc()) > static_cast<int>(DvdDisc::AudioCd))
            m_browse.Play(Folder(node), index);
    }
    Wake();
    // Returns -1 on every path, whether or not a node was given.
    return -1;
}

} // namespace devices

// CViewCatalog: what the view center knows about views. It keeps the short
// history of the screens shown (CViewHistory, saved in the micom's status
// block) and answers the view questions of the screen switching over the
// view groups (ViewGroups.h), the screen table's history column, the model
// center's device families and the frame's pages: which view a group or a
// view runs as, the default views, the menus and media-play views, the
// MODE key's next source and the newest views of the history.
//
// The view center owns one and hands it out (ViewCenter::Views()); the
// kernel application object puts a catalog of its own in its place
// (CKernelViewCatalog) that widens the slots. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/ViewHistory.h"
#include "platform/base/Types.h"

class ViewCenter;

class CViewCatalog {
public:
    // The view center asks for the history's saves and answers the model
    // center and the frame; defaultMainView is group 0's default view.
    CViewCatalog(ViewCenter& center, ViewId defaultMainView, int historyCapacity);
    virtual ~CViewCatalog() = default;
    CViewCatalog(const CViewCatalog&) = delete;
    CViewCatalog& operator=(const CViewCatalog&) = delete;

    // ---- History ----
    const CViewHistory& History() const { return m_history; }
    // Appends unless it is the newest; the group's last view.
    virtual void RecordView(ViewId fid);
    // Removes fid when it is the newest entry.
    void DropView(ViewId fid);
    // Writes the history into the micom's status block; whether it changed.
    BOOL StoreHistory();
    // The history from the micom's status block (none when the block was
    // refused by its checksum).
    void LoadHistory();
    // AV off is the newest entry of the history.
    BOOL IsAvOff() const;
    ViewId FindLastView(int kind, BOOL noMenu) const;
    ViewId FindLastSourceView(int kind, BOOL noMenu) const;
    // The newest media play view accepted for the kind whose device is
    // present and that the filter list does not hold; 0 when none.
    ViewId FindLastMediaView(int kind, const IxArray<int>* filter) const;

    // ---- The view slots of the view groups ----
    virtual ViewId ResolveView(ViewId view, int* selection, BOOL noMenu) const;
    virtual BOOL IsViewDevicePresent(ViewId view) const;
    ViewId GetDefaultView(int kind, ViewId group) const;
    virtual BOOL IsMediaPlayView(ViewId view) const;
    virtual BOOL IsMenuView(ViewId view) const;
    BOOL IsHistoryView(ViewId view, int kind) const;
    BOOL IsViewInGroup(ViewId view, ViewId group) const;
    ViewId GetNextSourceView(ViewId view) const;
    ViewId GetMainView(ViewId view) const;
    ViewId GetCommandGroup(int device) const;
    int GetCommandBase(ViewId groupOrView) const;
    // The frame has a page with the id.
    BOOL IsScreen(ViewId fid) const;

private:
    ViewCenter& m_center;
    CViewHistory m_history;
    ViewId m_fidDefaultMain;
};

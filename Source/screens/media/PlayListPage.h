// The play list page of the movie and music screens (page 4000): the files
// of the browsed folder in a list of six rows with paging buttons, the
// folder and file count texts, the storage button (the storage chooser as
// a layer over the page) and, for music, the current file's album art.
// Keys: the seek keys step the current row, the encoder pages, its press
// opens the row. A row tapped plays its file and brings the screen back to
// its play page.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/MediaFolderView.h"

// Children and codes of the play list page.
enum : int {
    PLP_PAGEUP = 10003,
    PLP_PAGEDOWN = 10004,
    PLP_UP = BTN_JOGLEFT,
    PLP_DOWN = BTN_JOGRIGHT,
    PLP_BACK = FID_EXT_PAGEBACK,
    PLP_ROWS = 6,
    PLP_ROWHEIGHT = 50,
};

// One row: its background shows touched and playing frames.
class CMediaFileListItem : public IxItemButton {
public:
    CMediaFileListItem() : IxItemButton(1, 1) {}
};

class CPlayListPage : public CMediaListPage {
public:
    // The model is held by the page; folder: the browsed folder, shared
    // with the screen.
    CPlayListPage(MMediaModel* model, IxString* folder);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // A row the list reports clicked is opened.
    int OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin) override;

    BOOL IsMusic() const;
    // Scrolls the list by rows (negative: up).
    void ScrollRows(int rows);

protected:
    // The page's children (called once, at creation).
    virtual void Build();
    void AddIndicatorBar();
    void AddPagingButtons();
    void AddFileList(int width);

private:
    IxListenScope m_keys; // the paging buttons and the unit's keys, from attach to detach
};

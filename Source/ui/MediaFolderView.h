// The folder browser page of the media screens:
// - CMediaFolderView: shows a folder through path patterns, the folder
//   ("<dev><dir>") on child -4010 and a last part ("<last>") on -4011; a
//   child the page lacks is skipped.
// - CMediaListPage: the page around the file list (child 4008): the buttons
//   "current folder" (4015), "up" (4016) and "root" (4017) enabled as the
//   browsed folder allows, the list's rows opened (a folder is browsed, the
//   parent row goes up, a file plays, the playing file brings the screen
//   back to its play page), and the kernel's list keys (450 previous row,
//   451 next row, 452 open the current row). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"

class MMediaModel;
class CMediaFileListCtrl;

// Children and events of a folder browser page.
enum : int {
    MFV_FOLDERTEXT = -4010,
    MFV_LASTTEXT = -4011,
    MFV_LIST = 4008,
    MFV_CURRENTFOLDER = 4015,
    MFV_UP = 4016,
    MFV_ROOT = 4017,
    MFV_KEYPREVIOUS = 450,
    MFV_KEYNEXT = 451,
    MFV_KEYOPEN = 452,
};

class CMediaFolderView : public IxView {
public:
    // The model is held (one reference) until the view goes.
    explicit CMediaFolderView(MMediaModel* model);
    ~CMediaFolderView() override;

    // Probes -4010 and -4011 (also when the children came after the
    // creation: at their attach).
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    void ProbeChildren();
    void ShowFolder(const IxString& path);
    void ShowLast(const IxString& path);
    MMediaModel* GetModel() const { return m_pModel; }

protected:
    IxRef<MMediaModel> m_pModel;
    IxString m_strFolderPattern;
    IxString m_strLastPattern;
    DWORD m_dwAbsent = 0;
};

class CMediaListPage : public CMediaFolderView {
public:
    // folder: the browsed folder, shared with the page's creator.
    CMediaListPage(MMediaModel* model, IxString* folder);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int Query(int code, LPARAM* out) override;

    void ShowBrowsedFolder();
    void Browse(const IxString& folder);
    // Opens a row: kind -1 the parent, 1 a folder, else a file.
    virtual void OpenEntry(const IxString& path, int kind);
    const IxString& GetCachedText() const { return m_strCached; }

protected:
    CMediaFileListCtrl* List();
    void Enable(int id, BOOL on);
    void OnModelNotice(int kind);

    IxString* m_pFolder;
    IxString m_strCached;

private:
    IxListenScope m_listen; // the page's buttons, the list keys and the model, from attach to detach
};

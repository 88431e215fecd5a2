// The list of a media folder browser (child 4008 of its page): the
// sub-folders of the browsed folder first (after a parent entry when the
// folder is not a storage root and its parent is in the model's tree), then
// the model's targets that lie in the folder, each file row mapped to its
// target index. The screen gives the list its row elements (recycled: they
// are bound to rows as it scrolls) and the font of the parent entry.
// IXP_TEXTNOW / IXP_TEXTLATER set the browsed folder (empty: none) and
// rebuild from the top. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"

class MMediaModel;

// Kinds of a row.
enum : int {
    MFR_PARENT = -1,
    MFR_FILE = 0,
    MFR_FOLDER = 1,
    MFR_NONE = -2,
};

class CMediaFileListCtrl : public IxDataListView {
public:
    // The model is held (one reference) until the list goes.
    CMediaFileListCtrl(MMediaModel* model, int rowsPerBlock, DWORD style);
    // A grid of rows x columns items with gaps between them and margins
    // (left, top, right, bottom) inside the list.
    CMediaFileListCtrl(MMediaModel* model, int rows, int columns, int columnGap, int rowGap, DWORD style,
                       const RECT& margins);
    ~CMediaFileListCtrl() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int SetProperty(int id, LPARAM value) override;
    void BindItem(IxElement* element, int index) override;

    // The rows anew from the tree and the target list; the position is kept
    // (or the list goes to the top).
    void Rebuild(BOOL keepPosition);
    // The row of the model's current target becomes the current row (and
    // the selected one with IXLS_KEEPINVIEW), scrolled into view.
    void SelectCurrent();
    void SetParentText(const IxString& text) { m_strParentText = text; }
    void SetFonts(int normal, int parent)
    {
        m_nFont = normal;
        m_nParentFont = parent;
    }

    const IxString& GetFolder() const { return m_strFolder; }
    int RowKind(int row) const;
    // The full path of the row: the parent folder, a sub-folder, a file.
    IxString RowPath(int row) const;
    // The target index of a file row, -1 for other rows.
    int TargetOfRow(int row) const;
    int FolderRows() const { return (m_bParent ? 1 : 0) + m_folders.Count(); }
    BOOL IsSelectionPending() const { return m_bPendingSelect; }

    // The folder's parent path ("" for a storage root or a bare name).
    static IxString ParentOf(const IxString& folder);
    // The folder of a file path.
    static IxString FolderOf(const IxString& path);

private:
    IxRef<MMediaModel> m_pModel;
    IxString m_strFolder;
    IxString m_strParentText;
    BOOL m_bParent = FALSE;
    IxStringArray m_folders{8};
    IxArray<int> m_indexMap{8};
    BOOL m_bPendingSelect = FALSE;
    int m_nFont = 0;
    int m_nParentFont = 0;
    IxListenScope m_listen; // the model, from attach to detach
};

// The list screens bound to a browse model (the iPod's lists, a disc's
// titles):
//
// - CModelListRow: one row of such a list: an icon (-4030) from the list's
//   image table and the entry's name (-4020) over the row's bar; the entry
//   the model plays is written in the playing font.
// - CModelListCtrl: the list control over the model's browse tree. It shows
//   the entries of one node (the model's current node unless told another),
//   led by an up entry while the node is not the root or the list has a
//   label (unless its screen has an up button instead), refreshes when the model reports the node loaded, marks the
//   entry the model plays and tells its sheet which of the list's buttons
//   the node allows.
// - CModelListSheet: the screen around the list: it hears the model, the
//   list's presses and its own buttons (reload, up, play), passes a chosen
//   row or the up entry to SelectEntry and keeps the folder name (-4010)
//   and the second text (-4011) written.
//
// The model is held (one reference) by each until it goes. User-interface
// thread only.
#pragma once

#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class AuxModel;
class CDataNode;

// Children, commands and properties of the model list screens.
enum : int {
    MLS_LIST = 4008,         // the list control
    MLS_RELOADBUTTON = 4015, // lists the model's current node again
    MLS_UPBUTTON = 4016,     // one level up
    MLS_PLAYBUTTON = 4017,   // chooses the list's current entry
    MLS_PAGENUMBER = 12930,  // "k/n": the page among the pages (the DVD's and the iPod's lists)
    MLS_FOLDERTEXT = -4010,  // the name of the node shown
    MLS_SECONDTEXT = -4011,  // a second line the screen may give
    MLS_PLAYCURRENT = 450,   // chooses the list's current entry (a key's command)
    MLS_SETFOLDERTEXT = 451, // value: an IxString* for -4010
    MLS_SETSECONDTEXT = 452, // value: an IxString* for -4011
    MLC_SETNODE = 31,        // list property: the node to show (CDataNode*)
    MLI_ITEM = 0,            // the list's icon of a playable entry
    MLI_FOLDER = 1,          // the list's icon of a folder and the up entry
};

// Bits of the missing-children mask.
enum : DWORD {
    MLS_NOFOLDERTEXT = 0x100000,
    MLS_NOSECONDTEXT = 0x200000,
};

class CModelListRow : public IxListRowView {
public:
    // Builds the icon and the label for a row of the size; the label is
    // written with font, the playing entry with playingFont.
    void Build(const RECT& icon, const RECT& label, int font, int playingFont);
    // Shows the entry: its text, its icon (MLI_*; -1 none) and whether it
    // plays; a row without an entry is emptied (and disabled).
    void ShowEntry(const IxString& text, int icon, BOOL playing);
    void ShowNone();

protected:
    void ShowTextValue(const IxString& text, LPARAM value) override;
    void OnTextState(int, const IxString&, LPARAM) override {}
    // Whether a row's value word marks the entry that plays.
    static BOOL PlaysIn(LPARAM value);

private:
    int m_nFont = 0;
    int m_nPlayingFont = 0;
};

class CModelListCtrl : public IxDataListView {
public:
    CModelListCtrl(AuxModel* model, int rows, DWORD style);
    ~CModelListCtrl() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int SetProperty(int id, LPARAM value) override;
    void BindItem(IxElement* element, int index) override;

    AuxModel* GetModel() const { return m_pModel; }
    // The node shown: the one given, else the model's current node.
    CDataNode* GetNode() const;
    // The node has a level above it (the root has none).
    BOOL CanGoUp() const;
    // The up entry leads the list: where the list shows one, while it has a
    // label or the node can go up.
    BOOL ShowsUpEntry() const;
    void SetUpEntry(BOOL shown) { m_bUpEntry = shown; }
    // The node's entries, the up entry included.
    virtual int GetItemCount() const;
    // The entry of the node a list index stands for: -1 the up entry, -2
    // none.
    int EntryOf(int index) const;
    int IndexOfEntry(int entry) const { return entry + (ShowsUpEntry() ? 1 : 0); }
    // The entry the model plays in the node shown, -1 when none.
    virtual int PlayingEntry() const;
    // Counts the entries again, rebinds the rows, tells the sheet which
    // buttons the node allows and marks the playing entry.
    void Refresh();
    void SetLabel(const IxString& label) { m_strLabel = label; }

private:
    IxRef<AuxModel> m_pModel;
    CDataNode* m_pNode = nullptr;
    BOOL m_bOwnNode = FALSE;
    BOOL m_bUpEntry = TRUE;
    IxString m_strLabel;
    int m_nRowsShown = 0;
    IxListenScope m_listen; // the model, from attach to detach
};

class CModelListSheet : public IxView {
public:
    explicit CModelListSheet(AuxModel* model);
    ~CModelListSheet() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    AuxModel* GetModel() const { return m_pModel; }
    DWORD GetMissingChildren() const { return m_dwMissing; }
    CModelListCtrl* GetList() const;

    // Chooses the list's row at index (IXLI_CURRENTITEM: the current row,
    // else the first one shown; another negative value: the last row): the
    // up entry goes up, another entry goes to SelectEntry.
    void Select(int index);
    // Tells the sheet which of its buttons the list's node allows.
    virtual void EnableButtons(BOOL up, BOOL page, BOOL play);

    // ---- Operations a concrete sheet may replace ----
    // The mask of missing children, then UpdateList.
    virtual void Recompute();
    // The list and the folder name from the model's current node.
    virtual void UpdateList();
    // One level up.
    virtual void GoUp() { SelectEntry(TRUE, -1); }
    // A chosen entry of the node shown (toParent: the up entry).
    virtual void SelectEntry(BOOL toParent, int index);
    // The model's node was loaded: the list counts again (all: from the top).
    virtual void Reload(BOOL all);
    void SetFolderText(const IxString& text);
    void SetSecondText(const IxString& text);

protected:
    // A key's hold, long press or plain action repaints the whole sheet.
    void MarkKeyRepaint(int code, int kind);
    // Moves the list's current row (IXLI_PREVIOUS, IXLI_NEXT or an index).
    void MoveCurrent(int step);

    IxRef<AuxModel> m_pModel;
    DWORD m_dwMissing = 0;
    IxListenScope m_listen; // its buttons and the model, from attach to detach
};

// The list control of the Bluetooth screens: six rows of one list node of
// the Bluetooth model's data tree (registered devices, calls, contacts,
// search results), each row an icon chosen by the kind of its node and the
// node's name. The list mode is the id of the listed node's kind in the
// tree; in the device list (mode 2) the connected device is marked.
//
// Properties: BTL_SETLIST (the list node, rebuilt), BTL_SETCURRENT (the
// selected item node), BTL_REFRESH (the list node, recounted). Query
// BTL_ITEMAT: *out holds an index (IXLI_CURRENTITEM, IXLI_SELECTEDITEM, any
// other negative value the last entry) and receives the item node (null
// past the end). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/Ref.h"
#include "platform/base/Types.h"

class AuxModel;
class CDataNode;

// List modes (the kinds of the listed nodes).
enum : int {
    BTLM_DEVICES = 2,
    BTLM_CALLS = 5,
    BTLM_PHONEBOOK = 8,
    BTLM_SEARCH = 13,
};

// The icons of the list's image table.
enum : int {
    BTI_NONE = 0,
    BTI_UNCHECKED = 11,
    BTI_CHECKED = 12,
    BTI_DIALLED = 13,
    BTI_RECEIVED = 14,
    BTI_CONTACT = 15,
    BTI_MOBILE = 16,
    BTI_HOME = 17,
    BTI_OFFICE = 18,
    BTI_FIRST = BTI_UNCHECKED,
    BTI_LAST = BTI_OFFICE,
};

// One row: the icon (-4030) and the name (-4020) over the mode's bar.
class CBTPhonebookItem : public IxListRowView {
public:
    CBTPhonebookItem(AuxModel* model, int listMode);
    ~CBTPhonebookItem() override;

    // Builds the icon and the label for a row of the height.
    void Build(int width, int height, int font);
    // BTL_SETCURRENT: the row's marked state.
    int SetProperty(int id, LPARAM value) override;

protected:
    void ShowTextValue(const IxString& text, LPARAM value) override;
    void OnTextState(int, const IxString&, LPARAM) override {}

private:
    // The icon of the row's node (value): its kind, a phone's check.
    void ShowIcon(LPARAM value);

    IxRef<AuxModel> m_pModel;
    int m_nListMode;
};

class CBTPhonebookList : public IxDataListView {
public:
    static constexpr int kRows = 6;
    static constexpr DWORD kStyle = IXLS_PAGED | IXLS_KEEPINVIEW | IXLS_OWNINPUT | IXLS_MOVEPIXELS;

    // The model is held (one reference) until the list goes.
    CBTPhonebookList(AuxModel* model, int listMode);
    ~CBTPhonebookList() override;

    // Loads the icons and makes the rows (one more than a page).
    int OnCreate(const IxElementParams* params) override;
    int SetProperty(int id, LPARAM value) override;
    int Query(int code, LPARAM* out) override;
    void BindItem(IxElement* element, int index) override;

    // Fills a row: index < 0 clears it (now with flag, else later), an index
    // past the count clears it, else the entry's name and node.
    void SetItemContents(IxElement* row, int index, BOOL flag);
    // Counts the entries again and finds the selected and current ones.
    void Recompute();

    // The icon of a node (BTI_*; BTI_NONE for none).
    static int IconOf(AuxModel* model, const CDataNode* node);
    // The image of an icon from a list's table; null for BTI_NONE or an id
    // the table has no picture for.
    static IxImage* IconImage(const IxListImageTable& table, int icon);

    CDataNode* GetListNode() const { return m_pList; }
    CDataNode* GetSelectedNode() const { return m_pSelected; }
    int GetEntryCount() const { return m_nEntries; }
    int GetSelectedEntry() const { return m_nSelectedEntry; }
    int GetCurrentEntry() const { return m_nCurrentEntry; }
    int GetListMode() const { return m_nListMode; }
    CDataNode* ItemAt(int index) const;

    static int PositionOf(const CDataNode* list, const CDataNode* item);

private:
    int CurrentEntry() const;

    IxRef<AuxModel> m_pModel;
    int m_nListMode;
    CDataNode* m_pList = nullptr;
    CDataNode* m_pSelected = nullptr;
    int m_nEntries = 0;
    int m_nSelectedEntry = -1;
    int m_nCurrentEntry = -1;
};

// The phonebook's search pages: the number search (page 12220, a digit
// keypad) and, on the same base, the name search (page 12250,
// BluetoothNameSearch.h). Every change of the search field's text searches
// the phonebook again (BtPhonebookSearch.h) and lists the matches in the
// model's search-result list, one row per match, with the position "a/b"
// above it; the selected result can be dialled, shown in the contact
// details or taken off the list.
//
// The matched nodes are kept in the shared result list (BtPhonebookShare),
// row for row. Leaving the page empties both; coming back starts with an
// empty field and "0/0".
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/bluetooth/BtPhonebookSearch.h"
#include "Source/ui/BluetoothListView.h"
#include "platform/base/Types.h"

#include <vector>

class CBluetoothModel;
class CBluetoothSearchEdit;
class CDataNode;

class CBluetoothSearchView : public CBluetoothListView {
public:
    CBluetoothSearchView(CBluetoothModel* model, BtSearchKind kind, int fieldId);
    ~CBluetoothSearchView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The search field's text.
    IxString SearchText();
    // Searches the phonebook for the field's text; an empty text leaves the
    // results as they are.
    void Search();
    // Every result row and shared entry removed, nothing selected.
    void ClearResults();
    // "a/b": the selected result's place (0 for none) and the count.
    IxString PositionText();
    void ShowPosition();
    // The selected result's shared entry, null for none.
    CDataNode* SelectedEntry();
    // The contact the selected result belongs to (or is).
    CDataNode* SelectedContact();
    // Dials the selected result (its number, or the contact's first
    // number); FALSE when nothing was dialled.
    BOOL DialSelected();
    // Shows the selected result's contact in the contact details.
    BOOL ShowDetails();
    // Takes the selected result off the list.
    void DeleteSelected();

protected:
    // The page's children: the title, the back button, the field, the
    // position, the list and its two buttons (places differ per page).
    struct Layout {
        const WCHAR* title;
        const WCHAR* background;
        const WCHAR* screen;
        RECT screenBox;
        RECT positionBox;
        RECT listBox;
    };
    void AddCommonChildren(const Layout& layout);
    // Hears the clicks of the ids first to last while attached.
    void HearClicks(int first, int last);
    // A key's character into the field through the soft key (8 deletes).
    void TypeCharacter(WCHAR character);
    // The page's own keys and buttons; non-zero when the code was one.
    virtual BOOL OnPageButton(int code) = 0;
    CBluetoothSearchEdit* Field();
    CBluetoothModel* Model() const { return m_pBtModel; }

private:
    int Status(int id) const;
    void Listen(BOOL on);
    void Attach();
    int OnHardKey(int code, int kind);
    BOOL OnButton(int code);
    int SelectedIndex();

    CBluetoothModel* m_pBtModel;
    BtSearchKind m_kind;
    int m_nFieldId;
    IxListenScope m_listen; // the heard clicks and the keys
};

class CBluetoothNumberSearch : public CBluetoothSearchView {
public:
    explicit CBluetoothNumberSearch(CBluetoothModel* model);

    int OnCreate(const IxElementParams* params) override;

protected:
    BOOL OnPageButton(int code) override;
};

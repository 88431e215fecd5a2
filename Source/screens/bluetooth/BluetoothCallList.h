// The recent-calls page (12350 of the phonebook frame): the connected
// phone's calls as the model keeps them, newest first, with the position
// "a/b", dialling the selected call, and deleting one call or every call
// from the list shown (the phone's own list is not touched).
//
// A call is dialled by its number, which the model keeps in a node of its
// own, so that deleting the call from the list afterwards leaves nothing
// pointing at it. After a deletion the call that took the deleted one's
// place is selected (the one before it at the end of the list).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/bluetooth/BluetoothListPage.h"
#include "platform/base/Types.h"

class CBluetoothModel;
class CDataNode;

class CBluetoothCallListView : public CBluetoothListPage {
public:
    explicit CBluetoothCallListView(CBluetoothModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void ShowPosition();
    // Dials the selected call; FALSE when nothing was dialled.
    BOOL DialSelected();
    // Removes the selected call from the list; FALSE without one.
    BOOL DeleteSelected();
    void DeleteAll();

private:
    void AddChildren() override;
    int OnHardKey(int code, int kind);
    int OnButton(int code);
    CDataNode* Calls() const { return GetListNode(); }
};

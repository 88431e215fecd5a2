// The view that binds one list of the Bluetooth model's data tree (the
// child of the tree's root whose id is the list kind: registered devices,
// calls, phonebook, search results) to its list control, child BTL_LIST (a
// CBTPhonebookList). It follows the model's notices and makes a touched
// row the current item. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class AuxModel;
class CDataNode;

class CBluetoothListView : public IxView {
public:
    // The model is held (one reference) until the view goes.
    CBluetoothListView(AuxModel* model, int listKind);
    ~CBluetoothListView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Finds the list node and gives it and the current item to the list.
    void BuildList();
    // The entry at the index becomes the current item.
    void SelectIndex(int index);
    // The list counts its entries again.
    void UpdateList();
    // Nothing is the current item any more (its entry is going).
    void ClearCurrentItem();

    CDataNode* GetListNode() const { return m_pList; }
    CDataNode* GetCurrentItem() const { return m_pItem; }

private:
    IxElement* List() { return FindChildDeep(m_nListId); }

    IxRef<AuxModel> m_pModel;
    int m_nListKind;
    int m_nListId;
    CDataNode* m_pItem = nullptr;
    CDataNode* m_pList = nullptr;
    IxListenScope m_listen; // the list and the model, from attach to detach
};

// The base of the broadcast screens' channel panels (the channel page and
// the channel bar of the DMB and DAB screens): it holds the tuner model and
// drives its list child 3830 (a CPresetListCtrl, or any element that takes
// the list's current-item property 8 and answers the list queries 1, the
// current item, and 2, an item's frequency, -1 for none):
//
// - 450 (the list key's enter) chooses the list's current item;
// - 451 and 452 move the list's current item to the next and the previous
//   one (wrapping as the list does);
// - a touch on a row of 3830 chooses that row.
//
// A chosen item is remembered (query 2 answers its index, -1 before any)
// and handed to ChooseItem, which tunes the model to the item's frequency;
// a screen replaces it to do more. On attach the list is built again and
// its current item is the band's current frequency. User-interface thread
// only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class IxElement;
class RadioModel;

class CBroadcastListPanel : public IxView {
public:
    // The model (may be null) is held until the panel goes.
    explicit CBroadcastListPanel(RadioModel* model);
    ~CBroadcastListPanel() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // Query 2 answers the index chosen last (-1 none).
    int Query(int code, LPARAM* out) override;

    // Item index of 3830 was chosen: the model tunes its frequency (none
    // when the list answers none, or when it is tuned already).
    virtual void ChooseItem(int index);
    // Builds the list again and puts its current and selected items on the
    // band's current frequency.
    virtual void RefreshList();

    int GetSelectedIndex() const { return m_nSelected; }
    // The list child 3830; null while the panel has none.
    IxElement* GetListChild();
    RadioModel* GetModel() const { return m_pModel; }

private:
    // The item a choice names: IXLI_CURRENTITEM is the list's current item.
    int ResolveItem(IxElement* list, int index) const;

    IxRef<RadioModel> m_pModel;
    int m_nSelected = -1;
    IxListenScope m_listen; // the list keys and choice, from attach to detach
};

// The base of the Bluetooth screens' list pages (the registered devices,
// the recent calls, the phone book): a list view over one list of the
// Bluetooth model that adds its page's parts when it is created, hears its
// page's buttons and the hard keys that scroll it while it listens, and
// asks the model's bridge for states and sends it commands. User-interface
// thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/BluetoothListView.h"
#include "platform/base/Types.h"

#include <span>
#include <vector>

class CBluetoothModel;
class CDataNode;

class CBluetoothListPage : public CBluetoothListView {
public:
    // The list view's creation, then the page's parts (AddChildren).
    int OnCreate(const IxElementParams* params) override;

protected:
    // heard: the page's buttons, heard as actions of heardKind; keys: the
    // hard keys the page subscribes to (a table that lives as long as the
    // page). The model (may be null) is held by the list view.
    CBluetoothListPage(CBluetoothModel* model, int listKind, std::span<const int> heard, int heardKind,
                       std::span<const int> keys);
    // Stops listening.
    ~CBluetoothListPage() override;

    // Adds the page's parts.
    virtual void AddChildren() = 0;
    // Starts or stops hearing the buttons and keys; nothing when already so.
    void Listen(BOOL on);
    // The bridge's status word id (0 without a model).
    int Status(int id) const;
    // Sends the bridge a command; FALSE without a model or when refused.
    BOOL Command(int code, LPARAM value = 0);
    // "place/count" of the current row among rows ("0/count" when it is
    // none of them).
    IxString PositionIn(CDataNode* rows);
    // Moves the list a page (BTPM_PAGEUP, BTPM_PAGEDOWN) or a line
    // (BTPM_LINEUP, else down).
    void Scroll(int id);

    CBluetoothModel* const m_pBtModel;

private:
    IxListenScope m_listen; // the heard actions and the keys
};

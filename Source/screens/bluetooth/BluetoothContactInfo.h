// The contact details page (12200 of the phonebook frame): the shared
// selected contact's name, its mobile, home and office numbers and the kind
// of its main number (the first that is not empty), in a list of five rows;
// the call button and the call key dial the chosen number row, or the main
// number when the name or the kind row is chosen or none is.
//
// The page reads the shared contact each time it is shown and again before
// it dials, so a contact removed meanwhile (the shared selection is cleared
// with it) is never read.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CBluetoothModel;
class CDataNode;

class CBluetoothContactInfo : public IxView {
public:
    static constexpr int kRows = 5;

    // The model is held (one reference) until the page goes.
    explicit CBluetoothContactInfo(CBluetoothModel* model);
    ~CBluetoothContactInfo() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The rows of the contact into rows: its name, its numbers and the main
    // number's kind ("핸드폰", "집", "사무실") when it has one; none for a
    // node that is not a contact.
    static void RowsOf(const CDataNode* contact, IxStringArray* rows);
    // The number the row dials: rows 1 to 3 that number, any other the
    // main number; null when there is none.
    static const CDataNode* NumberFor(const CDataNode* contact, int row);
    // Fills the list from the shared contact.
    void Fill();
    // Dials the chosen row's number; FALSE when nothing was dialled.
    BOOL DialChosen();

private:
    int Status(int id) const;
    void AddChildren();
    void Listen(BOOL on);

    IxRef<CBluetoothModel> m_pModel;
    IxListenScope m_listen; // the call button and the phone-off key
};

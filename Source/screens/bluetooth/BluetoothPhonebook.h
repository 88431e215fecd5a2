// The phonebook frame (page 12170 of the Bluetooth screen) and its
// phonebook page (12190): the phone's contacts in a list with the position
// "a/b", dialling the selected contact's first number, its details, the
// download of the phone's phonebook onto the first SD card (the service
// opened when it is ready, a question before the stored contacts are
// replaced, the progress popup with its cancel) and deleting every contact.
//
// The contact selected and the search results are shared with the pages
// reached from the phonebook (BtPhonebookShare). Whenever contacts are
// removed (a download starts, everything is deleted) both are cleared, as
// is the list's own selection, so that no page reads a removed contact.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/bluetooth/BluetoothListPage.h"
#include "platform/base/Types.h"

#include <vector>

class CBluetoothModel;
class CDataNode;

// What the phonebook's pages share: the contact selected and the results
// of the last name search.
struct CBtPhonebookShare {
    CDataNode* pSelected = nullptr;
    std::vector<CDataNode*> results;
};
CBtPhonebookShare& BtPhonebookShare();
// Forgets the shared contact and results (the contacts are going).
void BtForgetSharedContacts();

class CBluetoothPBMain : public CBluetoothListPage {
public:
    static constexpr int kServiceTries = 5;
    static constexpr int kServiceRetryMs = 1000;
    static constexpr int kCheckingMs = 10000;
    static constexpr int kDownloadStepMs = 300;

    explicit CBluetoothPBMain(CBluetoothModel* model);
    ~CBluetoothPBMain() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void ShowPosition();
    // The download request of the download button (fromButton) or of the
    // checking popup's end.
    void RequestDownload(BOOL fromButton);
    void StartDownload();
    // Removes every contact and forgets every selection of one.
    void RemoveContacts();
    // Dials the selected contact's first number; FALSE when nothing was
    // dialled.
    BOOL DialSelected();

protected:
    // The first SD card's root when it is mounted (a test answers for it).
    virtual BOOL CardRoot(IxString* path) const;

private:
    void AddChildren() override;
    // Stops listening and ends the service retry.
    void StopListening();
    void ShowMessage(int layer, int message, int periodMs);
    void ShowDownloadPopup();
    void OpenService();
    int OnHardKey(int code, int kind);
    int OnModelNotice(int kind);
    int OnButton(int code, int kind);
    CDataNode* Contacts() const { return GetListNode(); }

    int m_nServiceTries = 0;
    int m_nRetryPeriod = kServiceRetryMs; // its address is the service retry timer's id
};

class CBluetoothPhonebookFrame : public IxFrameView {
public:
    explicit CBluetoothPhonebookFrame(CBluetoothModel* model);
    ~CBluetoothPhonebookFrame() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

protected:
    // Makes the phonebook page (a test gives its own).
    virtual CBluetoothPBMain* NewMainPage(CBluetoothModel* model);

private:
    void AddFramePage(IxElement* page, int id);

    IxRef<CBluetoothModel> m_pModel;
    IxListenScope m_listen; // the page buttons, from attach to detach
};

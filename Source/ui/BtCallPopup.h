// The Bluetooth call popup, on a window of its own so that it stands over
// the navigation program: the full panel (dialling, ringing or talking with
// the caller's number and name, the call time, answer, end, hands-free and
// private voice, the Bluetooth screen and close buttons) or the compact
// close icon that opens the panel again. It follows the Bluetooth model's
// call state and closes itself when the call is over (queueing
// BTA_CALLENDED) or on its close buttons.
//
// The caller's name is the contact that holds the call's number, compared
// whole after both are normalised (digits only, a leading "+82" read as
// "0"): a number that only begins like a contact's, or an empty one, names
// nobody.
//
//     (new CBTCallPopup(BTCP_PANEL))->Show(nullptr, ACMD_BTCALLPOPUP, CBTCallPopup::kPanelBox, 1);
#pragma once

#include "Lib_cpp/controls/ChildWindowView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

#include <string>

class CBluetoothModel;
class CDataNode;

// The popup's kinds.
enum : int {
    BTCP_ICON = 0,  // the compact close icon
    BTCP_PANEL = 1, // the full panel
};

class CBTCallPopup : public CPopupCore<IxChildWindowView> {
public:
    static constexpr RECT kPanelBox{20, 97, 20 + 619, 97 + 271};
    static constexpr RECT kIconBox{0, 0, 133, 79};
    static constexpr int kTimePeriodMs = 1000;

    // model: null takes the model center's Bluetooth model (a reference is
    // kept either way).
    explicit CBTCallPopup(int kind, CBluetoothModel* model = nullptr);
    ~CBTCallPopup() override;
    // Its window is painted only as a top layer: it is never modal.
    int ShowModal(IxElement* owner, int id, const RECT& rect) = delete;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Follows the model's call state: closes without a call, shows the
    // dialling, ringing or talking panel.
    void UpdateCallState();
    // The dialling (ringing FALSE) or ringing panel; FALSE when the caller
    // is not known.
    BOOL ShowCall(BOOL ringing);
    // The caller's number, and the contact's name when one holds it.
    BOOL FillCaller();
    // Writes the call time; the milliseconds into the running second.
    int UpdateCallTime();

    int GetKind() const { return m_nKind; }
    int GetLastState() const { return m_nLastState; }

    // "통화중입니다 hh:mm:ss" for a call of that length.
    static IxString CallTimeText(DWORD elapsedMs);
    // The number as compared: its digits, a leading "+82" as "0".
    static std::u16string NormaliseNumber(LPCWSTR number);
    // The name of the first contact of the phonebook with a number equal to
    // this one (normalised); FALSE for none or an empty number.
    static BOOL FindContactName(const CDataNode* phonebook, LPCWSTR number, IxString* name);

protected:
    // The navigation program's state (ViewCenter); a test answers for it.
    virtual int NaviState() const;
    void PushOwnLayer(IxElement* owner, int level) override;

private:
    UINT_PTR TimeTimerId() const { return reinterpret_cast<UINT_PTR>(&m_nTimePeriod); }
    int Status(int id) const;
    void Command(int code);
    void BuildPanel();
    void LeaveOverNavigation();
    void ShowVoiceButton();
    // A call notice: the state followed, the caller refreshed.
    void FollowCall();
    void Close(int followUp);
    int OnButton(int code);
    BOOL ChildShown(int id);

    int m_nKind;
    IxRef<CBluetoothModel> m_pModel;
    int m_nLastState = -1;
    int m_nTimePeriod = kTimePeriodMs; // its address is the call time's timer id
    IxListenScope m_listen;
};

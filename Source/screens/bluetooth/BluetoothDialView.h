// The dial pad (page 12150 of the Bluetooth screen): twelve keys type a
// number into the one-line number field (through the kernel's soft key, so
// the field takes it like typed input), the correction key deletes the last
// character, and the call button or the call key dials the number through
// the model. During an active call the digit, "#" and "*" keys also send
// their tones to the phone, and nothing is dialled.
//
// Entering the page clears the field and gives it the caret. User-interface
// thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CBluetoothModel;
class CDataNode;

class CBluetoothDialView : public IxView {
public:
    // The model (may be null: nothing is sent) gets a reference of the page.
    explicit CBluetoothDialView(CBluetoothModel* model);
    ~CBluetoothDialView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The character of a key (0 for another id).
    static WCHAR KeyCharacter(int id);
    // The number typed so far.
    IxString Number();
    // Dials the number typed; FALSE when nothing was dialled.
    BOOL Dial();

private:
    void AddKeys();
    void Attach();
    void Detach();
    void OnDialKey(int id);
    int Status(int id) const;

    IxRef<CBluetoothModel> m_pModel;
    CDataNode* m_pCalls = nullptr;
    IxListenScope m_listen; // the pad's keys, the model's notifications, the phone-off key
};

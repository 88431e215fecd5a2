// The Bluetooth telephone's numbered messages (1 to 21): a title, for some
// a body of up to three lines, and OK, Cancel, both or no button, on the
// information or the question background. The owner hears {popup id,
// PPN_OK} for OK or when the auto-close period runs out, {popup id,
// PPN_CANCEL} for Cancel.
//
//     (new CBTMessagePopup(6, 3000))->Show(this, 12540, kMessageBox, -1); // "블루투스 기기가 연결되었습니다."
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

class CBTMessagePopup : public CPopupCore<IxView> {
public:
    static constexpr int kFirstMessage = 1;
    static constexpr int kLastMessage = 21;
    static const WCHAR kInformationImage[];
    static const WCHAR kQuestionImage[];
    static const WCHAR kOkImage[];
    static const WCHAR kCancelImage[];

    // number: 1 to 21 (another builds an empty popup); periodMs 0 keeps the
    // popup until it is answered.
    CBTMessagePopup(int number, int periodMs);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;

    int GetNumber() const { return m_nNumber; }

    // The message's title and body (null: none).
    static LPCWSTR TitleOf(int number);
    static LPCWSTR BodyOf(int number);
    static BOOL HasOkButton(int number);
    static BOOL HasCancelButton(int number);
    static BOOL IsQuestion(int number);

private:
    BOOL IsKnown() const { return m_nNumber >= kFirstMessage && m_nNumber <= kLastMessage; }
    void AddBody(LPCWSTR body);

    int m_nNumber;
};

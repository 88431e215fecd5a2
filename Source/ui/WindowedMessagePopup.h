// The message popup on a window of its own (a child-window view), so that
// it stands over the navigation program's window: the kernel object's
// warnings (MPS_HDDWARNING is the hard-disk warning). Rows, buttons,
// time-out and notices are those of CMessagePopup, with two differences:
// taken away before it answered it posts no notice; instead, over the
// navigation map it leaves the colour key behind (navigation state 2) or
// has the navigation program show itself again (state 3).
//
//     auto* popup = new CWindowedMessagePopup(u"음성인식 실행 준비중에 있습니다.", MPS_INFORMATION, 0,
//                                             MPB_CANCEL, 2000);
//     popup->Show(this, 10093, kMessageBox, 1); // this hears {10093, PPN_CLOSED} after 2 s
#pragma once

#include "Lib_cpp/controls/ChildWindowView.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

class CWindowedMessagePopup : public CPopupCore<IxChildWindowView> {
public:
    // The hard-disk warning's narrower rows and their base.
    static constexpr int kWarningRowWidth = 390;
    static constexpr int kWarningRowBase = 70;
    static const WCHAR kWarningImage[];

    CWindowedMessagePopup(LPCWSTR text, int style, int lineCount, int buttons, int timeoutMs);
    // secondText: with MPS_CUSTOM the background picture's path.
    CWindowedMessagePopup(LPCWSTR text, LPCWSTR secondText, int style, int lineCount, int buttons, int timeoutMs);
    // Its window is painted only as a top layer: it is never modal.
    int ShowModal(IxElement* owner, int id, const RECT& rect) = delete;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int OnInput(int code, LPARAM data) override;

    const IxString& GetText() const { return m_text; }
    int GetStyle() const { return m_nStyle; }
    int GetButtons() const { return m_nButtons; }
    int GetRowCount() const { return m_nRows; }

protected:
    // The navigation program's state (ViewCenter); a test answers for it.
    virtual int NaviState() const;
    // As the top layer of the level Show was given (1 and up; the popup's
    // own window is painted only as a top layer).
    void PushOwnLayer(IxElement* owner, int level) override;

private:
    // Taken away over the navigation map: what is left where it was.
    void LeaveOverNavigation();

    IxString m_text;
    int m_nStyle;
    int m_nButtons;
    int m_nLineCount;
    IxString m_secondText;
    int m_nRows = 0;
};

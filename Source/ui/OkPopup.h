// The OK popup: lines of text on the information picture over a near-black
// screen, with one OK button. OK, or the time-out when one is given, closes
// it (after the current broadcast); the owner hears nothing.
//
//     auto* popup = new COkPopup({u"디스크가 없습니다."}, 3000);
//     popup->Show(this, 13030, RECT{0, 0, 800, 480}, -1);
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

#include <initializer_list>

class COkPopup : public CPopupCore<IxView> {
public:
    static constexpr COLORREF kScreenFill = 524288; // near black
    static constexpr RECT kPictureRect{138, 83, 138 + 524, 83 + 314};
    static constexpr RECT kOkRect{278, 338, 278 + 245, 338 + 52};
    static constexpr int kRowX = 163;
    static constexpr int kRowY = 140;
    static constexpr int kRowWidth = 474;
    static constexpr int kRowsHeight = 180; // shared by the rows
    static const WCHAR kPicture[];
    static const WCHAR kOkNormal[];
    static const WCHAR kOkPressed[];

    // timeoutMs 0: it stays until OK is pressed.
    COkPopup(const IxStringArray& lines, int timeoutMs);
    COkPopup(std::initializer_list<LPCWSTR> lines, int timeoutMs);
    ~COkPopup() override;

    int OnCreate(const IxElementParams* params) override;
    // Its OK button's press reaches it as an action it listens for while
    // its layer is attached.
    LRESULT OnEvent(int code, LPARAM param) override;

    const IxStringArray& GetLines() const { return m_lines; }

private:
    IxStringArray m_lines{8};
    IxListenScope m_listen;
};

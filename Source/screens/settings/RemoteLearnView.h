// The steering-wheel key learning page (11450) of the system settings
// sheet. While the page is shown the micom is in learning mode ({'l', 0xFF}
// on attach, {'l', 12} on detach). Touching a key selects it (alone), opens
// the popup that asks to hold the wheel's key and names the key to the
// micom ({'l', key code}); the micom's recognition (one of the actions
// FID_EXT_LEARN_SEEKUP ... FID_EXT_LEARN_PHONEON, which the shell makes of
// its confirmation) marks the selected key learned on this visit and closes
// the popup. Save adds the keys learned on this visit to the Setting
// record's learned-key words ({'l', 10}); a key learned on an earlier visit
// stays learned unless delete-all ({'l', 11}) clears every word.
//
// CRemoteKeyButton is one key: its picture (normal, pressed or selected)
// with a check mark that shows while the key is learned (the button's
// current-item state).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ButtonView.h"
#include "Lib_cpp/controls/View.h"
#include "Source/screens/settings/SettingLink.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/base/Types.h"

#include <array>

class CSettingModel;

class CRemoteKeyButton : public IxButtonView {
public:
    enum : int { ID_CHECK = 11424 };
    static constexpr int kCheckX = 15;
    static constexpr int kCheckY = 10;
    static constexpr int kCheckWidth = 37;
    static constexpr int kCheckHeight = 33;
    static const WCHAR kCheckPicture[];

    explicit CRemoteKeyButton(LPCWSTR picture);
    // The key picture as background, the check mark at its offset.
    int OnCreate(const IxElementParams* params) override;
    // The state goes to the children; the check mark shows only while the
    // key is the current item (learned).
    LRESULT OnEvent(int code, LPARAM param) override;

private:
    LPCWSTR m_picture;
};

class CRemoteLearnView : public IxView {
public:
    enum : int {
        PAGE_ID = 11450,
        ID_FIRSTKEY = 11430, // 11430 ... 11439: the keys, index = id - ID_FIRSTKEY
        ID_LASTKEY = 11439,
        ID_SAVE = 11440,
        ID_DELETEALL = 11441,
        ID_CLOSE = 11442,
        ID_BACK = 11451,
        ID_POPUP = 11460,
        ID_SHEETBACK = SID_PAGEBACK, // queued for back: the sheet shows its menu page
    };
    static constexpr int kKeyCount = 10;
    static constexpr int kKeyWidth = 210;
    static constexpr int kKeyHeight = 61;
    static const WCHAR kPopupText[];

    explicit CRemoteLearnView(CSettingModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // 1 for a recognition (FID_EXT_LEARN_*), 0 for everything else.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The key code the micom is given for a key (index 0 ... 9).
    static BYTE KeyCode(int index);
    // Learned on this visit, not yet saved.
    BOOL IsPending(int index) const { return m_pending[index]; }
    // The record's learned-key word of a key.
    int StoredLearned(int index) const;

private:
    void KeyTouched(int index);
    void KeyRecognised();
    void Save();
    void DeleteAll();
    void ShowLearned(int index, BOOL learned, BOOL repaint);

    CSettingLink m_link;
    std::array<BOOL, kKeyCount> m_pending{};
};

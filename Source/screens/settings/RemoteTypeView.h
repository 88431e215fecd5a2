// The steering-wheel key type page (11449) of the system settings sheet:
// one of seven built-in vehicle types, or the user-learned set. Choosing a
// built-in type tells the micom at once ({type letter, 0xFF}) and stores it
// in the Setting record; the user-set button (ID_USERSET) is the sheet's:
// it stores type kUserType and shows the learning page (CRemoteLearnView).
// The record is written when the page is left.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/SettingLink.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/base/Types.h"

class CSettingModel;

class CRemoteTypeView : public IxView {
public:
    enum : int {
        PAGE_ID = 11449,
        ID_FIRSTTYPE = 11396, // 11396 ... 11402: the types 0 ... 6
        ID_LASTTYPE = 11402,
        ID_USERSET = 11403,         // the sheet's: type kUserType and the learning page
        ID_CLOSE = FID_EXT_BACKKEY, // the shell's close
        ID_BACK = SID_PAGEBACK,     // the sheet's: back to its menu page
    };
    static constexpr int kTypeCount = 7;
    static constexpr int kUserType = 7;
    static constexpr int kButtonWidth = 235;
    static constexpr int kButtonHeight = 161;

    // The model's reference is the page's own (null: none is taken, the
    // settings model is found when the page is built).
    explicit CRemoteTypeView(CSettingModel* model = nullptr);

    int OnCreate(const IxElementParams* params) override;
    // Attach: the listener and the stored type's button selected; detach:
    // the listener goes, the buttons are deselected and the record written.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The stored type (0 ... 6 built in, kUserType learned).
    int StoredType() const;
    // The command letter of a built-in type; 0 for another value.
    static BYTE TypeLetter(int type);
    // The button that shows a type.
    static int ButtonOfType(int type);

private:
    void SelectStored();
    void Choose(int code);

    CSettingLink m_link;
};

// The button light screen (view 10047): five buttons for the illumination
// level of the unit's hard keys. The chosen level goes to the micom at once
// and is kept in the setting record (byte 676). The buttons are not in
// level order: 4, 7, 1, 2, 3.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

class CButtonLightSheet : public IxView {
public:
    enum : int {
        ID_LEVEL_FIRST = 11270, // 11270 ... 11274: the level buttons
        ID_LEVEL_COUNT = 5,
        ID_UNUSED = 11275, // listened to, does nothing
        ID_CLOSE = 11276,
    };

    CButtonLightSheet();

    // Attach: listens and selects the stored level's button; detach: stops
    // listening and writes the record.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;
    int OnCreate(const IxElementParams* params) override;

    // The level of a button (index 0-4).
    static BYTE LevelOf(int index);
    // The button index of a level; -1 for a level no button offers.
    static int IndexOf(int level);
    // Sends the level to the micom; 1 when it took it.
    static BOOL SendButtonLight(BYTE level);

private:
    CSettingLink m_link;
};

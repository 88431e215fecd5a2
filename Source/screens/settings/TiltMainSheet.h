// The tilt screen (layer 10411): from here the driver moves the motorised
// screen up and down while a button is held, to the stored memo angle, to
// the disc loading angle, fully open for the card slots, and on a second
// page sets the basic angle and a stored memory angle. It shows whether a
// disc and the two cards are in. Every motor command goes through the tilt
// device; the screen takes itself away after 10 s without a handled action.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

class CTiltMainSheet : public IxFrameView {
public:
    enum : int {
        PAGE_MAIN = 13130,
        PAGE_ANGLE = 13131,
        // The main page.
        ID_ANGLEPAGE = 13101,
        ID_UP = 13102, // held to move
        ID_DOWN = 13103,
        ID_MEMO = 13104, // short press recalls, a hold of 800 ms stores
        ID_DISC = 13105,
        ID_SD1 = 13106,
        ID_SD2 = 13107,
        ID_CLOSE = 13108,
        ID_DISCSTATE = 13109,
        ID_SD1STATE = 13110,
        ID_SD2STATE = 13111,
        ID_DISCTEXT = 13121,
        ID_SD1TEXT = 13122,
        ID_SD2TEXT = 13123,
        // The angle page.
        ID_BACK = 13112,
        ID_ADJUSTUP = 13113, // held to adjust
        ID_ADJUSTDOWN = 13114,
        ID_BASIC = 13116,
        ID_MEMORY = 13119, // short press recalls, a hold of 800 ms stores
    };
    // The presence block's words ("CST1:"'s tilt status).
    enum : int { PRESENCE_SD1 = 0, PRESENCE_SD2 = 1, PRESENCE_DISC = 2, PRESENCE_WORDS = 6 };
    static constexpr int kHoldMs = 800;
    static constexpr int kIdleCloseMs = 10000;
    // The element timers: 1 and 3 stop a move (started elsewhere), 2 closes.
    enum : UINT_PTR { TIMER_STOP = 1, TIMER_CLOSE = 2, TIMER_STOP2 = 3 };

    CTiltMainSheet();

    // The presence block, the two pages, the main page active.
    int OnCreate(const IxElementParams* params) override;
    // Attach: the listener and the close timer; detach: both go and the
    // screen behind gets its colour key back; the timers.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Word of the presence block (PRESENCE_*).
    int Presence(int word) const { return m_presence[word]; }
    BOOL IsLeftForDvd() const { return m_bLeftForDvd; }

protected:
    // The navigation state when the screen goes (GetNaviState).
    virtual int NaviState() const;

private:
    IxElement* BuildMainPage();
    IxElement* BuildAnglePage();
    // The presence of the disc (device 40) or the cards (10, 11) changed.
    void UpdateDeviceState(int device, int kind);
    // The rows' pictures and texts follow the presence words.
    void ShowPresence(BOOL repaint);
    void ReadCardStates();
    // A hold-to-move button's notice: move on the press, stop on release.
    void HoldMove(int kind, BOOL (*move)());
    void DiscButton();
    // A held tilt key: the motor moves from the hold's start, stops on the
    // release; FALSE for another notice.
    BOOL HoldKey(bool up, int kind);
    // The memo or memory button: a short press recalls the angle, a long one
    // stores it; FALSE for another notice.
    BOOL StoredAngle(int id, int kind);
    // After a long press: the button's look released and pressed again.
    void RepressLook(int id);
    void DrawColorKey();

    CExDeviceTilt m_tilt;
    int m_presence[PRESENCE_WORDS] = {};
    BOOL m_bLeftForDvd = FALSE;
    CSettingLink m_link;
};

// The DVD video page of the DVD screen (5343), shown while a DVD video disc
// plays: the picture with its control pages (the play page with its bar,
// the second page, the menu cursor page, the title and chapter entry),
// each hiding itself after 5 s without a touch. Its buttons and the
// remote's keys become deck commands (search, menus, streams, angle,
// return, capture); the deck's notices keep the counter, the search speed
// and the repeat symbol, and open the information, audio and subtitle
// popups and the invalid-input message.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/media/dvd/DVDDiscSheet.h"

class CDVDControlBar;
class CDVDStreamPopup;

class CDVDVideoSheet : public CDVDDiscSheet {
public:
    static constexpr int kVideoOffMs = 2000;
    static constexpr int kStreamPopupMs = 3000;

    // Which stream popup the deck's stream notices may update.
    enum PopupMode : int { POPUP_INFO = 0, POPUP_AUDIO = 1, POPUP_SUBTITLE = 2 };

    CDVDVideoSheet();

    void BuildChildren() override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    int GetPopupMode() const { return m_nPopupMode; }
    // The information popup from the deck's state, pushed over the screen.
    void ShowDVDInfoPopup();
    UINT_PTR StreamTimerId() const { return IxTimerId(&m_nStreamPopupMs); }

protected:
    BOOL OnPageTimer(UINT_PTR id) override;
    void KillPageTimers() override;

private:
    int OnSourceKey(int code, int kind);
    int OnDeckNotice(int kind, LPARAM param);
    // The page's own buttons (pages, menus, streams, information, capture):
    // 0 when handled, -1 for another code.
    int OnPageButton(int code);
    void ShowCounter();
    void ShowStreamPopup(BOOL audio);
    void HideStreamPopups();
    CDVDStreamPopup* StreamPopup(int id) const;
    void StreamButton(BOOL audio);
    void Send(int command, LPARAM value);
    void ShowControlBar();
    // After a menu choice on the cursor or entry page: the film alone, the
    // bar on its play page. FALSE on any other page.
    BOOL GivePictureBack();

    CDVDControlBar* m_pBars[2] = {};
    IxView* m_pEntry = nullptr; // the title and chapter entry, with its own information bar
    int m_nPopupMode = POPUP_INFO;
    // The counter last written: current number and count.
    int m_nCounterCurrent = 0;
    int m_nCounterCount = 0;
    int m_nStreamPopupMs = kStreamPopupMs; // its address is the stream popups' timer id
};

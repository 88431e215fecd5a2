// The dual-zone screen (view 10410): from here the user chooses what the
// second zone (the rear display and its audio) plays, apart from the main
// zone, and sets that zone's volume and mute. Six source buttons sit on the
// source panel; a choice is asked for 800 ms after the last press, so that
// quick presses only ask for the last source; the chosen source's control
// strip shows at the bottom. The disc source is refused without a disc and
// multimedia unless the main zone plays multimedia; the selection then
// goes back to the source the second zone plays.
//
// The screen's layout is built when it is first shown. User-interface
// thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class IxModelCenter;

// The codes of the dual-zone screen.
enum : int {
    DZ_MUTE = 13001,
    DZ_BACK = 13002,
    DZ_VOLUMEDOWN = 13003,
    DZ_VOLUMEUP = 13004,
    DZ_SRC_BROADCAST = 13005, // DMB/DAB
    DZ_SRC_DISC = 13006,
    DZ_SRC_AUX = 13007,
    DZ_SRC_MULTIMEDIA = 13008,
    DZ_SRC_IPOD = 13009,
    DZ_SRC_OFF = 13010,
    DZ_SHOWPAGE = 13011, // value: the page to show
    DZ_VOLUMETEXT = 13012,
    DZ_PAGEOFFSET = 16, // a source button's page is the button + 16
    DZ_PAGE_BROADCAST = DZ_SRC_BROADCAST + DZ_PAGEOFFSET,
    DZ_PAGE_DISC = DZ_SRC_DISC + DZ_PAGEOFFSET,
    DZ_PAGE_AUX = DZ_SRC_AUX + DZ_PAGEOFFSET,
    DZ_PAGE_MULTIMEDIA = DZ_SRC_MULTIMEDIA + DZ_PAGEOFFSET,
    DZ_PAGE_IPOD = DZ_SRC_IPOD + DZ_PAGEOFFSET,
    DZ_PAGE_OFF = DZ_SRC_OFF + DZ_PAGEOFFSET,
    DZ_REFUSALPOPUP = 13030,
    DZ_STRIPMESSAGE = 13031, // value: the strip's message (MVG_CONNECTION or MVG_EMPTY)
    DZ_MESSAGEPOPUP = 20232,
    DZ_MODE = FID_EXT_MODEBUTTON, // the title bar's mode key (the media screens' mode key)
};

// The source panel's page-request timer.
inline constexpr UINT_PTR kDualZonePageTimer = 10050;
inline constexpr int kDualZonePageDelayMs = 800;

// The source button that stands for the model that owns the zone.
int DualZoneButtonOf(int ownerModelId);

// The source panel: the six source buttons as one radio group. A press on
// one of the first five is asked for as its page 800 ms later (a newer
// press replaces it); the off button acts at once.
class CDualZoneSourcePanel : public IxView {
public:
    // selected: the screen's selected-button word, which the panel shares.
    explicit CDualZoneSourcePanel(int* selected);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The page a press asked for that the timer has not asked for yet (0
    // none).
    int GetPendingPage() const { return m_nPendingPage; }
    // Checks the selected button in the group.
    void CheckSelected(BOOL repaint);

private:
    int* m_pSelected;
    int m_nPendingPage = 0;
    IxListenScope m_listen; // the source buttons, from attach to detach
};

class CDualZoneSheet : public IxSheet {
public:
    CDualZoneSheet();

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;

    int GetSelected() const { return m_nSelected; }
    CDualZoneSourcePanel* GetSourcePanel() const { return m_pPanel; }

protected:
    // Whether a disc is in the deck's slot (the disc word of the connection
    // status).
    virtual BOOL IsDiscIn() const;

private:
    void BuildLayout();
    void BuildPages();
    void ShowPage(int page);
    // The refusal popup with its lines; the selection goes back to the
    // button of the source the second zone plays.
    void Refuse(std::initializer_list<LPCWSTR> lines, int timeoutMs, BOOL discRefused);
    void ShowVolume(int step, BOOL repaint);
    // The selection and the strip follow what the second zone plays: at
    // every showing of the screen (whatever changed meanwhile), and while
    // it shows when the zone was turned off under a strip (the main zone
    // left the film, a card went), or when the disc's strip stands
    // without the disc in the zone. A choice still waiting for its page
    // is kept.
    void FollowZoneOwner(BOOL showing);

    int m_nSelected = DZ_SRC_OFF;
    CDualZoneSourcePanel* m_pPanel = nullptr;
    IxListenScope m_listen; // the keys and the models, from attach to detach
};

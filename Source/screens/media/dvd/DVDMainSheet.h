// The DVD screen (view FID_DVD): the one entry of every disc source. It
// draws nothing itself: it makes the pages (the manager page, which shows
// the deck's state while no disc plays, and one page per disc kind: the
// DVD video's, the VCD's, the CD's, the data discs' music, video and photo
// pages and the upgrade page), shows the page the manager asks for, goes
// back to the manager on back, on a change of the loader, on a deck
// attach and when shown again with the slot empty, turns a deck that gave
// up starting into the manager's failure message, shows the video pages'
// capture key only while "\HDD\" has room, and owns the video page's
// subtitle and audio popups. Coming up, it takes the tilt screen away.
//
// The pages are made at the first show. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CDVDManagerSheet;

class CDVDMainSheet : public IxSheet {
public:
    static constexpr int kPopupX = 159;
    static constexpr int kPopupY = 122;
    static constexpr int kPopupWidth = 482;
    static constexpr int kPopupHeight = 236;

    CDVDMainSheet();
    ~CDVDMainSheet() override;

    void SetState(int state, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsBuilt() const { return m_bBuilt; }
    CDVDManagerSheet* GetManager() const { return m_pManager; }

private:
    void Build();
    void AddDiscPage(IxView* page);
    void OnDeviceEvent(int kind, int device);
    void ShowManager();

    CDVDManagerSheet* m_pManager = nullptr; // a page of the screen
    IxListenScope m_listen;                 // the page requests, device events and the model, from attach to detach
    BOOL m_bBuilt = FALSE;
};

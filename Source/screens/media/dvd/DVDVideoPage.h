// A video page of the DVD screen's disc pages: the disc's picture through
// the colour key over the page's dark background (the video panel), the
// drive picture in place of the picture while the unit withholds video,
// the mute symbol and the page's panel (child 3309), which the idle time
// hides after 5 s. Another
// source screen or back coming marks the video off before it is shown; a
// screen handover (the activity change) leaving the page does the same.
// The DVD video's play page sends every touch to the deck first, where a
// disc menu takes it.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/VideoPanel.h"

class CDVDModel;

class CDVDVideoPage : public CVideoPanel {
public:
    static constexpr int kIdleMs = 5000;
    static constexpr COLORREF kBackground = 0x080000;
    static constexpr COLORREF kColourKey = 0xF800F8;
    static constexpr RECT kDriveBox{138, 175, 138 + 524, 175 + 129};

    // panel: the page's panel (the page takes it; may be null); touchToDeck:
    // every press goes to the deck as a touch on its menu first.
    CDVDVideoPage(CDVDModel* model, IxView* panel, BOOL touchToDeck);
    ~CDVDVideoPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    IxElement* FindTarget(int inputCode, POINT point) override;
    // Stopped, or while the drive lock is on, the page shows its background
    // without the colour key.
    void Draw(IxPaintRecord* record) override;

    BOOL IsVideoStopped() const { return m_bVideoStopped; }

private:
    void StopVideo();

    IxRef<CDVDModel> m_pDvd;
    IxRef<IxImage> m_pStoppedFace;
    IxView* m_pPanel;
    BOOL m_bTouchToDeck;
    BOOL m_bVideoStopped = FALSE;
    IxListenScope m_listen; // the tap and the screens above, from attach to detach
};

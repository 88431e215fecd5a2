// The video view of the iPod's video page (3305): the film over the whole
// page through the colour key, under the page's control panel (3309, hidden
// after 5 s untouched), the drive picture and the mute indicator. The
// full-screen and basic buttons (one shown at a time, in one place) change
// the film's layout, the picture held off for 500 ms while it moves. A
// request for another source screen paints the view dark at once, so that
// no stale picture shows through on the way out; so does the drive picture
// while it shows.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/SharedScreenIds.h"
#include "Source/ui/VideoPanel.h"

class CiPodMovieModel;

// The video page's view, its controls and notices.
enum : int {
    IPV_VIDEOVIEW = IXPAGE_B_FIRST,
    IPV_TOFULL = 12927,
    IPV_TOBASIC = 12928,
    IPV_RESTARTIDLE = MSI_RESTARTIDLE, // the control panel's idle time starts again
};

class CiPodVideoView : public CVideoPanel {
public:
    static constexpr int kIdleMs = 5000;
    static constexpr int kLayoutOffMs = 500;

    explicit CiPodVideoView(CiPodMovieModel* model);
    ~CiPodVideoView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // Another source screen was asked for: the view stays dark.
    BOOL IsLeaving() const { return m_bLeaving; }
    // The film to full screen (TRUE) or to the basic layout.
    void ChangeLayout(BOOL full);
    // The button of the layout the film is not in shows.
    void ShowLayoutButton();
    UINT_PTR LayoutTimerId() const { return IxTimerId(&m_nLayoutOff); }

private:
    void Leave();

    CiPodMovieModel* m_pMovie; // held by the base
    IxRef<IxImage> m_pDark;
    int m_nLayoutOff = kLayoutOffMs;
    IxListenScope m_heard; // the layout requests and the screens above, from attach to detach
    BOOL m_bLeaving = FALSE;
};

// The iPod screen (view 5321): its music (5323) and video (5322) pages under
// the reading panel (12923), which covers the page with a message while the
// iPod is absent, being read or changing between music and films. The first
// page shown is the one the iPod page preference names. The screen shows
// the busy animations its pages ask for: the wait view (taken away after
// 1.5 s at the latest) and the loading view, a window of its own over the
// video plane. An iPod pulled out brings the "not connected" message and
// stops the pages' work; an iPod plugged in brings the music page back.
// A switch between the pages hands the second zone over from the model left
// to the other (when the model left held it); a second switch is ignored
// until the page switched to has come up. While the video page shows, the
// hard disk's coming and going keeps its capture button current.
//
// Built when first shown. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class CiPodMusicSheet;
class CiPodReadingPanel;
class CiPodVideoSheet;

// The actions the screen answers.
enum : int {
    IPS_SHOWMUSIC = FID_IPOD_MUSIC,
    IPS_SHOWVIDEO = FID_IPOD_VIDEO,
};

class CiPodSheet : public IxSheet {
public:
    static constexpr int kWaitTimeoutMs = 1500;

    CiPodSheet();
    ~CiPodSheet() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    CiPodMusicSheet* GetMusicPage() const { return m_pMusic; }
    CiPodVideoSheet* GetVideoPage() const { return m_pVideo; }
    CiPodReadingPanel* GetReadingPanel() const { return m_pPanel; }
    UINT_PTR WaitTimerId() const { return IxTimerId(&m_nWaitTimeout); }

    void ShowWaitView();
    void ShowLoadingView();
    // The music page (switching the models' second zone when the video
    // page played); 1 when taken.
    int ShowMusicPage() { return ShowPage(FALSE); }
    // The video page, the same the other way round.
    int ShowVideoPage() { return ShowPage(TRUE); }

private:
    void OnDeviceEvent(int kind, int device);
    int ShowPage(BOOL video);
    // The busy view of that layer id, unless it shows or is on its way.
    void PushBusyView(int id);

    int m_nWaitTimeout = kWaitTimeoutMs;
    CiPodMusicSheet* m_pMusic = nullptr; // a page of the screen
    CiPodVideoSheet* m_pVideo = nullptr; // a page of the screen
    CiPodReadingPanel* m_pPanel = nullptr;
    IxListenScope m_heard; // from attach to detach
    int m_nPushing = 0;    // the busy view being pushed
};

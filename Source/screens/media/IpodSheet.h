// The iPod screen (view 5321): its music page (5323) under the reading
// panel (12923), which covers the page with a message while the iPod is
// absent, being read or changing between music and films. The screen shows
// the busy animations its pages ask for: the wait view (taken away after
// 1.5 s at the latest) and the loading view, a window of its own over the
// video plane. An iPod pulled out brings the "not connected" message and
// stops the pages' work; an iPod plugged in brings the music page back.
// A switch to the music page while the video page plays hands the second
// zone over to the music model; the films have no page yet, so a request
// for the video page is let go.
//
// Built when first shown. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class CiPodMusicSheet;
class CiPodReadingPanel;

// The actions the screen answers.
enum : int {
    IPS_SHOWMUSIC = FID_IPOD_MUSIC,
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
    CiPodReadingPanel* GetReadingPanel() const { return m_pPanel; }
    UINT_PTR WaitTimerId() const { return IxTimerId(&m_nWaitTimeout); }

    void ShowWaitView();
    void ShowLoadingView();
    // The music page (switching the models' second zone when the video
    // page played); 1 when taken.
    int ShowMusicPage();

private:
    void Listen(BOOL on);
    void OnDeviceEvent(int kind, int device);

    int m_nWaitTimeout = kWaitTimeoutMs;
    CiPodMusicSheet* m_pMusic = nullptr; // a page of the screen
    CiPodReadingPanel* m_pPanel = nullptr;
    DWORD m_heard[3] = {};
    BOOL m_bListening = FALSE;
};

// The iPod's video page (5322) of the iPod screen, bound to the iPod's
// film model. It plays as the music page does (the same keys, buttons,
// track preview, messages and hand-over between the pages) with these
// changes: the film shows over the whole page (the video view, 3305) under
// a control panel that hides after 5 s untouched; the full-screen and basic
// buttons change the film's layout; there is no shuffle; the capture button
// (shown while the hard disk is in with 100 MB free) writes the frame shown
// to "\HDD\CAPTURE\" as a 720 × 480 JPEG behind its popup. While the page
// shows, the connection driver's video switch is on.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/IpodVideoView.h"

class CiPodMovieModel;

// The video page's own buttons and layers.
enum : int {
    IPV_CAPTURE = 12921,
    IPV_MUSIC = FID_IPOD_MUSIC,
    IPV_CAPTUREPOPUP = FID_DVD_CAPTUREPOPUP,
};

class CiPodVideoSheet : public CiPodMusicSheet {
public:
    static constexpr int kCaptureDelayMs = 100;
    static constexpr int kHoldMs = 3000;
    static constexpr int kCaptureWidth = 720;
    static constexpr int kCaptureHeight = 480;

    // model: null for the iPod's film model, taken when the page is made
    // (the page keeps the reference it is given).
    explicit CiPodVideoSheet(CiPodMovieModel* model = nullptr);
    ~CiPodVideoSheet() override;

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The hard disk is in with a path and 100 MB free there.
    static BOOL CanCapture();
    // The capture button shown while a capture can be made.
    void UpdateCaptureButton();
    // The capture popup and the capture delay; FALSE when no capture can be
    // made.
    BOOL StartCapture();
    // The capture delay fired: the frame is written; TRUE when written.
    BOOL CaptureNow();
    const IxString& GetLastCapture() const { return m_strCapture; }
    UINT_PTR CaptureTimerId() const { return PollTimerId(); }
    CiPodVideoView* GetVideoView() const { return m_pView; }

private:
    void ToggleLayout();

    CiPodVideoView* m_pView = nullptr; // a page of the sheet
    IxRef<CiPodMovieModel> m_pMovie;   // the sheet's model as the film's view knows it
    IxString m_strCapture;
};

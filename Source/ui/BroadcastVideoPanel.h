// The picture area of the broadcast (DMB and DAB) screens. While the tuner
// model's video may show, the colour key is drawn over the rectangle the
// model reports (the video plane shows through it) and the stand-in
// picture around it; otherwise the stand-in fills the whole panel, so the
// area never shows a stale frame. The video may show when no channel scan
// runs, the model's video is on, neither hidden by the model nor waiting
// out its off delay, the drive lock is off, and no other model's input (a
// call's) is switched in over the model's on the main zone.
//
// A channel scan's start (notice 46) hides the video; every change of
// what lets it show (the video on and off, 35 and 36; its resume and pause,
// 37 and 38; the scan's end, 47 and 48; the park brake, 328) looks again
// whether it may show and repaints the panel, as the tune start (12) does,
// and so does a change of the main zone's input (12104).
// Its control panel (child 3309) hides after the idle time or at a tap, as
// on every idle-timer view, except while the panel has no picture behind it
// to give the screen to: while another input is switched in (so the screen
// under the call popup is not a blank), while the model has no channel (the
// panel shows the scan button and nothing else), or where a derived panel
// always keeps it. Then the panel stays up: shown when the panel comes, and
// neither idle time nor a tap takes it away.
// While the drive lock keeps a picture that is on from showing, the panel's
// driving notice (child -3451, when it has one) stands over the stand-in,
// so the driver reads why the picture went. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/ui/VideoPlanePanel.h"
#include "platform/base/Types.h"

class RadioModel;

class CBroadcastVideoPanel : public CVideoPlanePanel {
public:
    // The model (may be null) is held until the panel goes.
    CBroadcastVideoPanel(RadioModel* model, int idleMs);
    ~CBroadcastVideoPanel() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // SetPictures: the colour key (the video window: without it the panel
    // never shows video and ignores the video notices) and the stand-in,
    // the picture shown when no video may show.

    // The model lets its video show now (scan, video state, drive lock, its
    // input on the main zone).
    BOOL VideoAllowed() const;
    // The model holds the main zone but another model's input is switched
    // in over it (a call): the screen gets nothing of its picture.
    BOOL InputTaken() const;
    // The panel keeps the video hidden (since a scan began, or because it
    // could not show when the panel came).
    BOOL IsVideoHidden() const { return m_bVideoHidden; }
    // The panel draws the colour key now.
    BOOL ShowsVideo() const;
    // Where the video lies in the panel's coordinates; FALSE without one.
    BOOL VideoRectInPanel(RECT* out) const;
    // The control panel stays up now (see above).
    virtual BOOL KeepsControls() const;
    // Refuses to hide the control panel while it stays up.
    int ShowPanel(BOOL show) override;
    // The screen lets the control panel's idle time run again, unless the
    // panel stays up.
    void ReleaseControls();

private:
    void Attach();
    void Detach();
    void OnNotice(int kind);
    void RepaintVideo();
    // The driving notice shown while the drive lock holds a picture back.
    void ShowDriveNotice();
    // The control panel comes and is held while it stays up, and hides
    // again after the idle time once it need not.
    void FollowControls();

    IxRef<RadioModel> m_pModel;
    BOOL m_bVideoHidden = TRUE;
    BOOL m_bControlsKept = FALSE;
};

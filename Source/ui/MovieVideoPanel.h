// The video area of the movie screen and of the movie picture-in-picture
// window: while the model shows its video, the surround picture is drawn
// around the video's rectangle and the inner picture (the colour key, which
// lets the video plane show) inside it; with video allowed but no rectangle
// the surround fills the panel; without video (stopped, a trick mode, the
// drive lock) the inner picture fills it. Its control panel (child 3309)
// stays up while the model prepares, searches or steps, and hides after
// the idle time once the video plays.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/ui/VideoPlanePanel.h"

class MMediaModel;

class CMovieVideoPanel : public CVideoPlanePanel {
public:
    // The model is held (one reference) until the panel goes.
    CMovieVideoPanel(MMediaModel* model, int idleMs);
    ~CMovieVideoPanel() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // The model shows its video: no trick mode that hides it, the video
    // shown, neither held nor under the overlay.
    BOOL ShowsVideo() const;
    // The video may show: shown, neither held nor under the overlay, and
    // the drive lock is off.
    BOOL VideoAllowed() const;
    // Where the video lies in the panel's coordinates; FALSE without one.
    BOOL VideoRectInPanel(RECT* out) const;

private:
    void Redraw();
    void Hold();
    void ReleaseWhenShowing();
    void OnModelNotice(int kind, LPARAM param);

    IxRef<MMediaModel> m_pModel;
};

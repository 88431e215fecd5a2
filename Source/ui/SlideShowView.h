// The photo viewer area: the model's current picture fitted into the view,
// with zoom (1 to the view's maximum), quarter turns, panning while the
// zoomed picture is larger than the view, and the slide show: a timer that
// moves on after its interval and ends after its limit of slides.
//
// Buttons (3800-3809): slide show on or off, turn right or left, zoom out,
// in or back to 1, pan right, down, left, up. Zoom out is enabled from zoom
// 2, zoom in below the maximum, "zoom 1" shown only when zoomed; the pan
// buttons are enabled while the picture is larger than the view and no
// slide show runs.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/IdleViews.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"

class IxImage;
class MMediaModel;

// The buttons of a slide-show view.
enum : int {
    SSV_SLIDESHOW = 3800,
    SSV_TURNRIGHT = 3801,
    SSV_TURNLEFT = 3802,
    SSV_ZOOMOUT = 3803,
    SSV_ZOOMIN = 3804,
    SSV_ZOOMRESET = 3805,
    SSV_PANRIGHT = 3806,
    SSV_PANDOWN = 3807,
    SSV_PANLEFT = 3808,
    SSV_PANUP = 3809,
};

// The slide show a view starts by its button.
inline constexpr int kSlideIntervalMs = 5000;
inline constexpr int kSlideLimit = 1;

class CSlideShowView : public IxIdleTimerView {
public:
    // The model is held (one reference) until the view goes.
    CSlideShowView(MMediaModel* model, int maxZoom, int panStepX, int panStepY, int idleMs);
    ~CSlideShowView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // The model's current file, when it is not the one shown.
    void LoadCurrent();
    void SetZoom(int zoom);
    void Rotate(int degrees);
    void Pan(int dx, int dy);
    void StartSlideShow(BOOL running, int intervalMs, int limit);
    void StopSlideShow();
    // One tick of the slide-show timer.
    void SlideTick();

    int GetZoom() const { return m_nZoom; }
    int GetRotation() const { return m_nRotation; }
    const RECT& GetPictureRect() const { return m_rcPicture; }
    BOOL IsSlideShowRunning() const { return m_bRunning; }
    int GetSlideCount() const { return m_nCounter; }
    int GetSlideLimit() const { return m_nLimit; }
    UINT_PTR SlideTimerId() const { return IxTimerId(&m_nInterval); }

protected:
    MMediaModel* GetModel() const { return m_pModel; }
    // The next slide of a running slide show: FALSE ends it. The view's own
    // moves the model to its next file.
    virtual BOOL NextSlide(BOOL running);
    // The end of a slide show (its limit or a slide that failed): the
    // model's next file, and the show goes on.
    virtual void SlideShowEnded(BOOL running);
    virtual void PictureChanged() {}
    // The picture drawn, at its own size in the view's centre, in place of
    // a file that could not be decoded (its reference is the view's).
    void SetStandIn(IxRef<IxImage> image);

private:
    void FitPicture();
    // Sizes the picture by the zoom, keeping the point at the view's centre
    // where it was.
    void ZoomPicture();
    void ClampPicture(RECT* rc) const;
    void UpdateButtons();
    void EnableChild(int id, BOOL on);
    BOOL IsLarger() const;

    IxRef<MMediaModel> m_pModel;
    IxRef<IxImage> m_pPicture;
    IxRef<IxImage> m_pStandIn;
    IxString m_strPath;
    int m_nZoom = 1;
    int m_nMaxZoom;
    int m_nPanX;
    int m_nPanY;
    int m_nRotation = 0;
    SIZE m_fitted{};
    RECT m_rcPicture{};
    BOOL m_bRunning = FALSE;
    int m_nInterval = 0;
    int m_nLimit = 0;
    int m_nCounter = 0;
    IxListenScope m_listen; // the slide show's keys and the model, from attach to detach
};

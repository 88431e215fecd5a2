// The video window of a device-source model: the screen plane and the
// layout the source shows on, the rectangle handed to the bridge, the video
// state reports (on, ready, ended) and the delay that keeps a new picture
// hidden until it settles. It reads and sets the model's video status bits
// (MSB_VIDEO*) and notifies through the model; its delay timer is one of the
// model's kernel timers. User-interface thread only.
#pragma once

#include "Source/devices/DeviceBridge.h"
#include "platform/base/Types.h"

class AuxModel;

class AuxVideoWindow {
public:
    static constexpr int kNoLayout = -100;
    static constexpr int kNoScreen = -2;

    explicit AuxVideoWindow(AuxModel& model) : m_model(model) {}
    AuxVideoWindow(const AuxVideoWindow&) = delete;
    AuxVideoWindow& operator=(const AuxVideoWindow&) = delete;

    void SetVideoScreen(int screen, const RECT* rect = nullptr);
    // A screen of the source resumed: the plane is the screen's; a window
    // a view placed the picture in (SetVideoRect with a rectangle) stays
    // as it is, else the picture takes the layout's (SetVideoScreen).
    void ResumeVideoScreen(int screen);
    void WithdrawVideoScreen(BOOL keep);
    void SetVideoLayout(int layout, BOOL full);
    // rect: the window of the view that shows the picture (null: the
    // layout's rectangle).
    void SetVideoRect(const RECT* rect, BOOL full);
    // Hands the window to the bridge; mode: why (0 granted, 1 released, 2
    // hidden, 3 playback began, 4/5 moved, 6 on, 7 off). 1 when it took it.
    int ApplyVideoWindow(int mode);
    void MarkVideoOff(int delay, BOOL post);
    void ClearVideoOff(BOOL keep, BOOL post);
    const devices::XxVideoPlacement& GetAppliedWindow() const { return m_applied; }
    BOOL HasLayout() const { return m_nLayout != kNoLayout; }

    // Settings of the derived models.
    void SetVideoOffDelay(int ms) { m_nVideoOffDelay = ms; }
    void SetLayoutRect(int layout, const RECT& rect)
    {
        m_nLayout = layout;
        m_rcLayout = rect;
    }

    // Steps of the model.
    void Hide(BOOL hide);
    void VideoOn();
    void VideoOff();
    void VideoReady();
    // The source gave its resources up: the screen plane is forgotten.
    void Released() { m_nScreen = kNoScreen; }
    // TRUE when the timer is the video-off delay (and was handled).
    BOOL OnTimer(UINT_PTR id);

private:
    void ComputeWindow(const RECT* rect);
    void VideoOffTimer();
    BOOL VideoShowing() const;

    AuxModel& m_model;
    // The delay's address is its timer's id.
    int m_nVideoOffDelay = 0;
    BOOL m_bWindowApplied = FALSE;
    int m_nScreen = kNoScreen;
    int m_nLayout = kNoLayout;
    RECT m_rcLayout{};
    // The applied window is a view's own (SetVideoRect with a rectangle):
    // kept until a screen sets the window or the view withdraws.
    BOOL m_bViewWindow = FALSE;
    devices::XxVideoPlacement m_applied;
};

// The control overlay's hide timer of a media model: started while a
// screen shows the controls over the video (MMSB_OVERLAY), it hides them
// when it fires; the first picture shown (MMSB_VIDEOSHOWN) starts it again
// with the interval last asked for. The timer is one of the model's kernel
// timers (the interval word's address is its id); the overlay's notices go
// out through the model. User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class MMediaModel;

class MediaOverlayTimer {
public:
    explicit MediaOverlayTimer(MMediaModel& model) : m_model(model) {}
    MediaOverlayTimer(const MediaOverlayTimer&) = delete;
    MediaOverlayTimer& operator=(const MediaOverlayTimer&) = delete;

    // Starts the timer (a negative interval only before the first picture)
    // and shows the overlay, with its notice when asked.
    void Start(int intervalMs, BOOL notify);
    // Stops the timer and hides the overlay, with its notice when asked.
    void Stop(BOOL notify);
    // Stops a running timer without a notice.
    void Cancel();
    // The player shows its first picture: notified once while the model
    // holds the video; the timer starts again while the model holds a
    // source.
    void VideoShown();
    // TRUE when the timer is this one's (the overlay is hidden).
    BOOL TimerFired(UINT_PTR id);

private:
    MMediaModel& m_model;
    int m_nHideInterval = 0;
};

// The video of a television source (DMB): the rectangles the screens give
// for each video mode, the placement handed to the bridge, the video mode,
// and the video state (ready, on, off, hidden for a while, paused while the
// center hides video). It reads and sets the model's video status bits
// (MSB_VIDEO*) and notifies through its model; its two timers (the ready
// delay after a tune, the hide delay) are the model's kernel timers.
// User-interface thread only.
#pragma once

#include "Source/devices/VideoPlacement.h"

#include "platform/base/Types.h"

class RadioModel;

struct RadioRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class RadioVideo {
public:
    RadioVideo(RadioModel& model, int readyDelayMs);
    RadioVideo(const RadioVideo&) = delete;
    RadioVideo& operator=(const RadioVideo&) = delete;

    void SetVideoRect(int mode, int left, int top, int right, int bottom);
    // The rectangle set for a mode (0, 1, or any other for the third).
    RadioRect GetModeRect(int mode) const { return m_videoRect[mode == 0 ? 0 : mode == 1 ? 1 : 2]; }
    BOOL GetVideoRect(RadioRect* rect) const;
    BOOL IsDefaultPlacement() const;
    void SetVideoMode(int mode, int when);
    // The picture in a window of its own (a page beside the map), or with
    // null back where the video mode puts it. The video mode and the modes'
    // rectangles stay as the full screens set them. A changed placement
    // goes to the bridge at once while the model holds the video, else when
    // the video is next granted.
    void PlaceVideo(const RadioRect* window);
    // The placement's mode for a tune: 0 for a window of its own, else the
    // video mode.
    int PlacementMode() const;
    int GetVideoMode() const { return m_nVideoMode; }
    BOOL HasVideoMode() const;
    void SetVideoPauseFlag() { m_bVideoPause = 1; }
    void SetKeepVideoFlag() { m_bKeepVideo = 1; }
    void HideVideoFor(int delay, BOOL notify);
    // While the video is not on: the ready delay starts again with ms, and
    // the video comes on when it ends (a screen that shows the picture has
    // come up).
    void StartVideoIn(int ms);
    void ShowVideo(BOOL now, BOOL notify);
    void SetVideoHold(BOOL keep);
    void PauseVideo(BOOL on);

    // ---- Steps of the model ----
    BOOL HoldsVideo() const;
    // Hands the placement to the bridge; when: why (0 granted, 1 released,
    // 2 paused, 3 tuned, 4/5 the mode changed).
    void ApplyVideo(int when);
    void VideoReady();
    // The bridge reports the picture on or off.
    void VideoOn();
    void VideoOff();
    // The tuner stopped: the ready delay ends, and the picture counts as
    // gone unless the video is kept.
    void Stopped();
    // The bridge took a tune: a hide until the next tune ends.
    void TuneTaken();
    // A tune was confirmed: the ready delay starts.
    void Tuned();
    BOOL ReadyPending() const;
    // The video was granted for the zone: the placement asks for its plane.
    void Requested(int zone) { m_nVideoRequest = zone; }
    // The source was given up: no video request stands.
    void Released();
    // TRUE when the timer is one of the video's (and was handled).
    BOOL OnTimer(UINT_PTR id);

private:
    BOOL ComputePlacement(int x, int y, int cx, int cy);

    RadioModel& m_model;
    int m_bVideoPause = 0;
    int m_bKeepVideo = 0;
    int m_nVideoOffDelay = 0;
    int m_nVideoReadyDelay;
    int m_nVideoRequest;
    int m_nVideoMode;
    RadioRect m_videoRect[3];
    // The placement last computed: the mode (in planeState, where the
    // bridge reads it), x, y, width, height.
    devices::XxVideoPlacement m_placed;
    // The words whose addresses are the ids of the video's timers.
    int m_nVideoReadyTimer = 0;
    int m_nVideoOffTimer = 0;
};

// The video window of a media model: the display mode (kMediaNoVideo: the
// model shows no picture), the window mode a screen asked for, the stored
// rectangle, the rectangle asked of the player (window mode, left, top,
// width and height) with whether it is the stored one, the insets of the
// picture's edges and whether the window applied is stale. The model
// decides when to place the picture; this places it with the player.
// User-interface thread only.
#pragma once

#include "Source/devices/media/Player.h"
#include "Source/models/MediaCodes.h"
#include "platform/base/Types.h"

class MediaVideoWindow {
public:
    void SetRectangle(int mode, int left, int top, int right, int bottom);
    void SetMode(int windowMode, const RECT* rect);
    void SetDisplayMode(int mode);
    void SetInsets(int left, int top, int right, int bottom);
    // The window mode asked for is forgotten (applied again at the next
    // take of the video).
    void ForgetMode();
    // The window applied is stale.
    void MarkStale() { m_bStale = TRUE; }
    BOOL IsStale() const { return m_bStale; }
    // The picture's rectangle: once started on the stored rectangle, the
    // player's picture in it (its edges inside move inwards by the insets);
    // else the rectangle asked for.
    void GetRect(devices::IxPlayer* player, BOOL started, RECT* out) const;
    // Places the picture with the player (reason VWR_*, visibility VWV_*).
    void Apply(devices::IxPlayer& player, int reason, int visibility);
    BOOL HasVideo() const { return m_nDisplayMode != kMediaNoVideo; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    int GetWindowMode() const { return m_nWindowMode; }

private:
    int m_nWindowMode = kMediaWindowUnset;
    int m_nDisplayMode = kMediaNoVideo;
    RECT m_rcVideo{};
    int m_insets[4] = {};
    int m_requested[5] = {};
    BOOL m_bRequestedIsStored = TRUE;
    BOOL m_bStale = FALSE;
};

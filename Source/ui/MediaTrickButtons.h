// The trick-play buttons of a media view (MediaView.h): previous and next,
// the skip scan, the fast search, the automatic stepping, the preview steps
// and the current file's tag, whose drag runs the fast search (a short drag
// at step speed, a long one at run speed) while the drag arm's command word
// allows it. The steps are asked of the model's IxMediaViewServices; without
// them those buttons do nothing. Owned by the view, which hands it the
// buttons its own handling leaves. User-interface thread only.
#pragma once

#include "platform/base/Types.h"

class CMediaView;

class CMediaTrickButtons {
public:
    explicit CMediaTrickButtons(CMediaView& view) : m_view(view) {}

    // The tag's drag forgotten (the view is attached anew).
    void Reset() { m_nDragOrigin = m_nDragOffset = m_nDragArmed = 0; }
    // A trick button of the view with a model: 1 when taken, -1 when the
    // code is none of them.
    int OnButton(int code, int kind, LPARAM param);

    void SkipScan(int direction);
    void FastSearchBack(int step);
    void FastSearchForward(int step);
    void AutoStep(int direction);

private:
    // The tag: a press ends trick play or plays on (unless bound), the
    // other kinds drag.
    void OnTag(int kind, LPARAM param);
    // The drag armed: the bound command word says whether the drag's fast
    // search starts (positive) or play goes on (negative).
    void OnDragArm(int command);
    void OnDrag(int kind, LPARAM param);

    CMediaView& m_view;
    int m_nDragOrigin = 0;
    int m_nDragOffset = 0;
    int m_nDragArmed = 0;
};

// The base of the panels through which a model's video plane shows (the
// broadcast screens' picture area and the movie screens' video area): the
// two pictures they draw, the inner one (the colour key the plane shows
// through, drawn over the model's video rectangle) and the one around it or
// in its place; where a rectangle of the screen lies in the panel; and the
// panel's listening, while attached, to its model and to the news it needs.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/IdleViews.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CVideoPlanePanel : public IxIdleTimerView {
public:
    explicit CVideoPlanePanel(int idleMs) : IxIdleTimerView(idleMs) {}

    // Each picture's reference passes to the panel (either may be null);
    // the pictures it had go.
    void SetPictures(IxImage* inner, IxImage* surround);

protected:
    // A rectangle of the screen in the panel's coordinates.
    RECT ScreenToPanel(const RECT& screen) const;
    // Starts listening to what the derived panel put in m_heard when it
    // was made (its actions, its model's notices); TRUE when it listens now.
    BOOL Listen();
    // Ends what Listen began; the panel's going ends it too.
    void StopListening() { m_heard.Listen(this, FALSE); }
    BOOL IsListening() const { return m_heard.IsListening(); }

    IxRef<IxImage> m_pInner;
    IxRef<IxImage> m_pSurround;
    IxListenScope m_heard;
};

// The spinning wait picture of the DMB and DAB screens while a channel's
// picture comes: ten frames ("\NAND\Wren\Images\Basic\wait01.bmp" to
// "wait10.bmp"), the next one every 100 ms while the view is attached.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "platform/base/Types.h"

class IxImage;

class CBroadcastWaitAnimation : public IxView {
public:
    static constexpr int kFrames = 10;
    static constexpr int kFrameMs = 100;
    static constexpr int kSize = 74;

    CBroadcastWaitAnimation();

    LRESULT OnEvent(int code, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    int GetFrame() const { return m_nFrame; }

private:
    IxRef<IxImage> m_frames[kFrames];
    int m_nFrame = 0;
    int m_nInterval = kFrameMs; // its address is the timer's id
};

// The iPod screen's two busy animations, each a layer of its own: the wait
// view (a wheel of ten frames in the middle of the screen while a track is
// chosen or a mode changes) and the loading view (the iPod's own wheel while
// the iPod's lists are read). The loading view stands in a window of its
// own, so that it shows over the video plane as well.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ChildWindowView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class IxImage;
class IxElement;

enum : int {
    IPB_WAITVIEW = FID_IPOD_WAITVIEW, // the wait view's layer
    IPB_LOADINGVIEW = 12906,          // the loading view's layer
    IPB_FRAMES = 10,
    IPB_FRAMEMS = 100,
};

// The loading view: steps its picture's frames every 100 ms while attached.
class CiPodLoadingView : public IxChildWindowView {
public:
    CiPodLoadingView();
    ~CiPodLoadingView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    UINT_PTR FrameTimerId() const { return IxTimerId(&m_nInterval); }
    int CurrentFrame() const;

private:
    IxRef<IxImage> m_pImage;
    int m_nInterval = IPB_FRAMEMS;
};

// The views, made at their places (null when memory runs out).
IxElement* NewIpodWaitView();
IxElement* NewIpodLoadingView();

// The movie model's player: an IxDSTCC whose video placement waits until
// the kernel has handled the current message (the screen that asked is
// laid out by then), but for the modes that place at once (1 and 3) or
// place nothing (8). The waiting placement is one record for the process,
// the newest request replacing an older one; the kernel application
// object runs it in its deferred work (PendingVideo.h). Its captures are
// JPEG pictures; its activation broadcasts the movie model's notice.
//
// User-interface thread only.
#pragma once

#include "Source/devices/media/DSTCC.h"

namespace devices {

class XxDSMMedia : public IxDSTCC {
public:
    using IxDSTCC::IxDSTCC;
    // A placement of this player still waiting is dropped.
    ~XxDSMMedia() override;

    // Broadcasts IXA_MODELBROADCAST (AEV_ATTACH on, AEV_DETACH off) for the
    // movie model.
    void Activated(BOOL on) override;
    int SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height) override;
    int Capture(LPCWSTR file) override;

    // The placement waiting for the kernel (one for the process).
    class Pending;
};

} // namespace devices

// The one base of every bridge a model drives a device through: the device
// bridges (DeviceBridge.h: the Bluetooth module, the cameras and video
// inputs, the iPod, the DVD deck) and the tuner bridges
// (tuner/BridgeDevice.h: FM/AM, DMB/DAB). A bridge is a worker thread
// (IxWorkerThread) that reports to its model through its notify target with
// its weak handle as the value, and answers the picture's two operations
// alike whatever its family: where the picture stands and placing it.
//
// The two families keep their own tables of the other operations: their
// models call them with other arguments and read other results (a device
// bridge's Stop answers 1 when accepted and its failures are BridgeResult
// codes; a tuner bridge's answers TunerResult::Done, 0, and its failures are
// TunerResult codes), so one table would change what every model reads.
#pragma once

#include "Source/devices/VideoPlacement.h"

#include "Lib_cpp/core/Thread.h"
#include "platform/base/Types.h"

namespace devices {

class IxBridgeBase : public IxWorkerThread {
public:
    // Takes a reference to the target (which may be null).
    explicit IxBridgeBase(IxNotifyTarget* target) : IxWorkerThread(target) {}

    // The picture's rectangle; non-zero when answered (default 0: no
    // picture).
    virtual int GetVideoRect(RECT* rect);
    // Places, shows or hides the picture as the placement asks (each bridge
    // with a picture says what it makes of the request codes); default 0.
    virtual int SetVideo(const XxVideoPlacement& placement);
};

} // namespace devices

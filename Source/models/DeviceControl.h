// What a screen asks of a source beyond its play state when a device
// stands behind it (the DVD deck, the iPod, the video inputs, Bluetooth):
// a command for the device, one of the device's status words, a frame of
// its picture written to a file, the video window, and the target the
// device plays with its selection. The device-source models implement it
// (AuxModel); a screen reaches it through IxSourceModel::DeviceControl and
// leaves the device alone when the source has none.
#pragma once

#include "platform/base/Types.h"

class AuxVideoWindow;
class CDataNode;

class IxDeviceControl {
public:
    // The device's command code with its argument; non-zero when taken.
    virtual int SendCommand(int code, LPARAM argument) = 0;
    // The device's status word of the code.
    virtual int GetBridgeStatus(int code, LPARAM argument) = 0;
    // Writes the device's current picture to the file; non-zero when done.
    virtual int BridgeCapture(LPCWSTR file, int extraWaitMs) = 0;
    // The source's video window (its place on the screen).
    virtual AuxVideoWindow& Video() = 0;
    // The list the current target stands in, and the selection of an entry
    // of a list (played at once when play is set); non-zero when taken.
    virtual CDataNode* GetTargetNode() const = 0;
    virtual int SelectTarget(CDataNode* list, int index, BOOL play) = 0;

protected:
    ~IxDeviceControl() = default;
};

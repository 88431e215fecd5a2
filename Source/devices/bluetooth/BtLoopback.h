// The speaker-to-microphone loopback of the Bluetooth bridge: whether the
// module was last told to loop back, the state of the exchange that tells
// it and the one request queued behind it. Owned by the
// bridge (BluetoothBridge.h) and used under its lock.
#pragma once

namespace devices {

// Loopback exchange states.
enum BtLoopbackState : int {
    BTVR_NULL = 0,
    BTVR_START_SEND = 1,
    BTVR_START_ACK = 2,
    BTVR_STOP_SEND = 3,
    BTVR_STOP_ACK = 4,
};

class BtLoopback {
public:
    // Nothing asked and nothing under way.
    void Clear()
    {
        on = false;
        state = queued = BTVR_NULL;
    }
    // The exchange ends: the queued request runs next.
    void Done()
    {
        state = queued;
        queued = BTVR_NULL;
    }

    bool on = false;
    int state = BTVR_NULL;
    int queued = BTVR_NULL;
};

} // namespace devices

// The Bluetooth bridge's playing back of the last call recording: one graph
// (the player base over a media engine the unit makes) that renders the
// recording and runs it from its start. The bridge switches the main
// zone's audio around it and calls it on its worker alone; the engine's
// events are not listened to.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <memory>

class IxDSObject;

namespace devices {

class IxBluetoothUnit;

class XxBtPlayback {
public:
    explicit XxBtPlayback(IxBluetoothUnit& unit);
    ~XxBtPlayback();
    XxBtPlayback(const XxBtPlayback&) = delete;
    XxBtPlayback& operator=(const XxBtPlayback&) = delete;

    // A playback that runs is stopped and dropped first (false when it does
    // not stop); then the file is rendered and run. False when the file is
    // empty, does not render or does not run; nothing plays then.
    bool Start(const IxString& file);
    // Stops and drops the playback; false when it does not stop (it stays).
    bool Stop();
    bool IsPlaying() const { return m_graph != nullptr; }
    // The recording's length in whole seconds (0 when none plays).
    int Length() const { return m_nLength; }

private:
    IxBluetoothUnit& m_unit;
    std::unique_ptr<IxDSObject> m_graph;
    int m_nLength = 0;
};

} // namespace devices

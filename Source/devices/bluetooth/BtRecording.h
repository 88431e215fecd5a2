// The Bluetooth bridge's call recording: the file named by the local time
// in the recording storage's "\VOICE_REC\" folder, the call recorder
// started on the main window's wave input and the microphone's mute on the
// audio processor switched with it. The bridge calls it on its worker; the
// wave input's messages come on the user-interface thread (OnWaveEvent) and
// go straight to the recorder, which has its own lock.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

class CCallRecorder;

namespace devices {

class IxBluetoothUnit;

// The wave input's messages as the model hands them on (OnEvent code 4135).
enum : int {
    BTEV_WAVE = 4135,
    BTEV_WAVE_CLOSED = 959, // the input closed
    BTEV_WAVE_DATA = 960,   // a buffer came back: the third word is its header
};

class XxBtRecording {
public:
    XxBtRecording(CCallRecorder& recorder, IxBluetoothUnit& unit) : m_recorder(recorder), m_unit(unit) {}

    // root + "\VOICE_REC\" + "20yymmdd_hhmmss.wma".
    static IxString FileName(const IxString& root, const SYSTEMTIME& time);

    // Starts a recording into the storage's folder (made when missing), then
    // turns the microphone on. False when a recording runs, the storage is
    // not there, the folder cannot be made, the recorder does not start or
    // the microphone cannot be switched.
    bool Start(int storage, DWORD window);
    // Stops the running recording, then (withMicrophone) mutes the
    // microphone. False when none runs or the microphone cannot be switched.
    bool Stop(bool withMicrophone = true);
    bool IsRunning() const;
    DWORD StartTick() const;
    // The file of the current or last recording (empty: none yet).
    IxString Path() const;

    // A record of the wave input's message: its first word the message,
    // its third the message's second parameter.
    void OnWaveEvent(const LPARAM* record);

private:
    CCallRecorder& m_recorder;
    IxBluetoothUnit& m_unit;
};

} // namespace devices

// What the Bluetooth bridge asks of the unit, answered on any thread: the
// bridge's worker calls it as well as the model's operations on the
// user-interface thread, and the model center is for that thread alone. So
// the unit answers questions from values the Bluetooth model keeps fresh
// (whether it owns the main zone's audio, the bridge mute, the first card's
// root), and every request that changes the model center or queues an
// action is posted to the user-interface thread, where the Bluetooth model
// carries it out (ApplyRequest).
//
// XxBluetoothModelBridge is the bridge GetBluetoothModel makes: the
// Bluetooth bridge on "COM3:" with its unit, which lives as long as it.
#pragma once

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "platform/base/Types.h"

#include <atomic>
#include <string>

class IxNotifyTarget;

// Requests posted as action BTA_UNITREQUEST, in its kind.
enum : int {
    BTU_MUTEOFF = 1,
    BTU_MUTEON = 2,
    BTU_CALLAUDIOOFF = 3,
    BTU_CALLAUDIOON = 4,
    BTU_AUDIOTOMUSIC = 5,     // the main zone's audio to the music model
    BTU_AUDIOTOBLUETOOTH = 6, // and back to the Bluetooth model
};

class CBluetoothUnit : public devices::IxBluetoothUnit {
public:
    bool OwnsMainAudio() override { return m_ownsMain.load(); }
    bool BridgeMuted() override { return m_muted.load(); }
    // Kept at once for BridgeMuted; the model center follows on its thread.
    void SetBridgeMute(bool on) override;
    void SetCallAudio(bool on) override;
    void PostAction(WORD code, WORD kind, DWORD value) override;
    IxString StorageRoot(int device) override;
    // Taking the source (on) makes the model the owner of the main audio.
    void Activated(bool on) override { m_ownsMain = on; }
    // The audio processor's microphone mute, asked on the caller's thread.
    bool MuteMicrophone(bool on) override;
    // Posted: the model center is the user-interface thread's.
    void SwitchAudioSource(int modelId) override;
    std::unique_ptr<platform::media::MediaEngine> MakeMediaEngine() override;

    // User-interface thread: the values the answers come from.
    void Refresh(bool ownsMain, bool muted, LPCWSTR firstCardRoot);
    // User-interface thread: carries out a posted request.
    static void ApplyRequest(int request);

private:
    static void Post(int request);

    std::atomic<bool> m_ownsMain{false};
    std::atomic<bool> m_muted{false};
    IxLock m_lock;
    std::u16string m_firstCardRoot; // under m_lock
};

// Holds the unit ahead of the bridge, so that it is made first and goes last.
class CBluetoothUnitHolder {
protected:
    CBluetoothUnit m_ownUnit;
};

class XxBluetoothModelBridge : private CBluetoothUnitHolder, public devices::XxBluetoothBridge {
public:
    static constexpr const WCHAR* kPort = u"COM3:";
    explicit XxBluetoothModelBridge(IxNotifyTarget* target) : devices::XxBluetoothBridge(target, kPort, m_ownUnit) {}
    CBluetoothUnit& Unit() { return m_ownUnit; }
};

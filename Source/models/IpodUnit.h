// What the iPod bridges ask of the unit, answered on any thread: a bridge's
// worker calls it as well as the model's operations on the user-interface
// thread, and the model center is for that thread alone. So the unit
// answers from values the iPod models keep fresh (the main zone's owner,
// the bridge mute, whether the center exists, whether an iPod is on the
// connector), and a change of the bridge mute is posted to the
// user-interface thread (IPA_UNITREQUEST, with the asking model's id), where that model
// carries it out.
//
// XxiPodModelBridge is the bridge the iPod models' factory rows make: the
// iPod bridge on "COM2:" with its own unit, which lives as long as it, over
// the iPod its maker hands it (the center's connector's).
#pragma once

#include "Source/base/ModelCodes.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "platform/base/Types.h"

#include <atomic>
#include <memory>
#include <utility>

// Requests posted as action IPA_UNITREQUEST, in its kind.
enum : int {
    IPU_MUTEOFF = 1,
    IPU_MUTEON = 2,
};

class CiPodUnit : public devices::IxIpodUnit {
public:
    // modelId: the model whose bridge asks (its requests carry it).
    explicit CiPodUnit(int modelId) : m_nModelId(modelId) {}
    int MainZoneOwner() override { return m_owner.load(); }
    bool BridgeMuted() override { return m_muted.load(); }
    // Kept at once for BridgeMuted; the model center follows on its thread.
    void SetBridgeMute(bool on) override;
    bool CenterExists() override { return m_center.load(); }
    int IpodDeviceState() override { return m_device.load(); }

    // User-interface thread: the values the answers come from, read from
    // the model center (and the connector's state as the models last heard
    // it).
    void Refresh();
    void SetDeviceState(int state) { m_device = state; }
    // User-interface thread: carries out a posted request.
    static void ApplyRequest(int request);

private:
    const int m_nModelId;
    std::atomic<int> m_owner{0};
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_center{false};
    std::atomic<int> m_device{0};
};

// Holds the unit ahead of the bridge, so that it is made first and goes last.
class CiPodUnitHolder {
protected:
    explicit CiPodUnitHolder(int modelId) : m_ownUnit(modelId) {}
    CiPodUnit m_ownUnit;
};

class XxiPodModelBridge : private CiPodUnitHolder, public devices::XxiPodBridge {
public:
    static constexpr const WCHAR* kPort = u"COM2:";
    static constexpr int kPriority = 3;
    // audio: the music model's bridge (the movie model's has it clear).
    XxiPodModelBridge(IxNotifyTarget* target, BOOL audio, std::shared_ptr<devices::IpodDevice> device)
        : CiPodUnitHolder(audio ? MODELID_IPODAUDIO : MODELID_IPODVIDEO), devices::XxiPodBridge(
                                                                              target, kPort, audio, m_ownUnit,
                                                                              std::move(device), kPriority)
    {
    }
    CiPodUnit& Unit() { return m_ownUnit; }
};

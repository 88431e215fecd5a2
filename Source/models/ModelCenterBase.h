// The base of the model center: the mute requests of every kind, the volume
// of the main and the second zone with the fades of the main output, ACC and
// the start of the sources. Its collaborators, handed out by reference, keep
// the rest: the registry of models (Models()), the arbiter of the zones'
// sources and audio paths (Sources()), the storage device manager's answers
// (Devices()), requests A and B (Requests()) and what the device bridges
// made for this center share (Bridges()).
//
// The hardware is reached through virtual operations that do nothing here;
// the application's center (CModelCenter) drives the audio processor and the
// micom through them. Everything runs on the user-interface thread. The
// center queues its notifications (id MODELID_CENTER, MCN_* codes) on the
// kernel's action queue.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/Receiver.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/CenterBridges.h"
#include "Source/models/CenterDevices.h"
#include "Source/models/CenterRequests.h"
#include "Source/models/ModelRegistry.h"
#include "Source/models/SourceArbiter.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

class IxModel;

class IxModelCenter : public IxReceiver {
public:
    // Volume levels run from 0 to kMaxLevel; a step is kMaxLevel / divisor.
    static constexpr int kMaxLevel = 10000;

    // Becomes the process's center. pollInterval: ms between polls of the
    // models (0 none); pollFlagA: the initial latch of request A.
    IxModelCenter(int mainDivisor, int secondDivisor, int pollInterval, int pollFlagA);
    virtual ~IxModelCenter();
    IxModelCenter(const IxModelCenter&) = delete;
    IxModelCenter& operator=(const IxModelCenter&) = delete;

    // The process's center; null before one exists.
    static IxModelCenter* GetInstance();

    // ---- The kernel's entries ----
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override { return MessageIsInvoked(code, param); }
    // The poll timer polls the models; answers 1.
    virtual LRESULT MessageIsInvoked(int message, LPARAM parameter);

    // ---- Settings ----
    void SetPlayerLevel(int level) { m_nPlayerLevel = level; }
    void SetFade(int steps, int stepMs)
    {
        m_nFadeSteps = steps;
        m_nFadeStepTime = stepMs;
    }
    // The user mute and the amplifier mute flag, without touching anything.
    void SetInitialMute(BOOL on);

    // ---- The collaborators ----
    ModelRegistry& Models() { return m_models; }
    const ModelRegistry& Models() const { return m_models; }
    SourceArbiter& Sources() { return m_sources; }
    const SourceArbiter& Sources() const { return m_sources; }
    CenterDevices& Devices() { return m_devices; }
    const CenterDevices& Devices() const { return m_devices; }
    CenterRequests& Requests() { return m_requests; }
    const CenterRequests& Requests() const { return m_requests; }
    CenterBridges& Bridges() { return m_bridges; }

    // Two words the application object sets when it starts (both 1); the
    // user-activity step reads the second.
    void SetEnableWords(int first, int second)
    {
        m_nEnable[0] = first;
        m_nEnable[1] = second;
    }
    int GetEnableWord(int index) const { return index == 0 || index == 1 ? m_nEnable[index] : 0; }
    // ---- Volume ----
    // Refused while mute holders exist; clamped to 0 ... kMaxLevel.
    void SetVolume(int level, BOOL notify = FALSE, BOOL unmute = FALSE);
    void StepVolume(int steps);
    void SetSecondVolume(int zone, int level, BOOL notify);
    void StepSecondVolume(int zone, int steps);
    int GetVolumeStep(int zone) const;
    int GetVolumeLevel() const { return m_nLevel; }
    int GetSecondLevel() const { return m_nSecondLevel; }
    int GetOutputLevel() const { return m_nOutputLevel; }
    int GetPlayerLevel() const;
    // Applies a level in software; only while the player level is below 0.
    int ApplySoftwareLevel(int level);

    // ---- Mutes ----
    void SetMute(BOOL on, BOOL notify);
    // Applies the user mute even when it does not change, without notice.
    void ForceMute(BOOL on);
    int GetMute() const { return m_nMute; }
    int GetBridgeMute() const { return m_nBridgeMute; }
    int GetSecondMute() const { return m_nSecondMute; }
    int GetExternalMute() const { return m_nExternalMute; }
    int GetSourceMute() const { return m_nSourceMute; }
    BOOL IsAmpMuted() const { return m_nAmpMute; }
    BOOL IsFadedDown() const { return m_bFadedDown; }
    void SetExternalMute(BOOL on);
    void SetBridgeMute(BOOL on);
    void SetSecondMute(int zone, BOOL on);
    void SetMuteHolder(int holderId, BOOL add);
    // Appends every holder id to out (when given); whether holders exist.
    BOOL GetMuteHolders(IxArray<int>* out) const;
    void SetSourceMute(BOOL on, BOOL fade);
    BOOL IsMuteRequested() const;

    // ---- ACC and sources ----
    void AudioOn();
    void AudioOff();
    BOOL IsRunning() const { return m_bRunning; }
    void StartSources();
    void StopSources();
    // ACC off: the second zone goes silent (its level 0, without notice);
    // the level and the mute it keeps stay for the next ACC on.
    void SilenceSecondZone();
    // ACC on after an ACC off the unit lived through: the volumes and the
    // second zone's mute come back as a start reads them from what the
    // unit keeps. Nothing here.
    virtual void RestoreKeptLevels();
    BOOL AreSourcesStarted() const { return m_bSourcesStarted; }

    // Polls the models; the highest value is reported when it changed, and
    // on every poll when the center polls on a timer. rearm: the timer
    // starts over.
    void PollModels(BOOL rearm = TRUE);

    static void GetLocalTimeNow(SYSTEMTIME* time);

    // The zone's index in the per-zone tables: 0 main (also -1), 1 second,
    // 2 every other.
    static int ZoneIndex(int zone);

protected:
    // ---- The hardware, replaced by the application's center ----
    // The volume became zero (zero) or left zero.
    virtual void OnLevelZero(BOOL zero);
    // The path of a model in a zone (the model id itself).
    virtual int GetModelPath(int modelId, int zone);
    // Switches the zone from the old path to the new; 0 refuses.
    virtual BOOL SetSourceMode(int newPath, int oldPath, int zone);
    // Switches the path off; 0 keeps it recorded as current.
    virtual BOOL PathOff(int path, int zone);
    // The amplifier mute line.
    virtual BOOL SetMicomByte(BOOL on, BOOL flag);
    // The second zone's mute.
    virtual BOOL SetZoneMute(int zone, BOOL on);
    // The device mute of the main output.
    virtual BOOL devMute(BOOL on);
    // The level the hardware gets for a path, a step and a level.
    virtual int ConvertLevel(int path, int step, int level);
    virtual BOOL ApplyZoneVolume(int zone, int path, int level);
    virtual BOOL ApplyMainVolume(int path, int level);
    // The level applied in software through the model.
    virtual int ApplyModelLevel(IxModel* model, int level);
    // The polled value.
    virtual void PolledValueIs(int value);
    // The hardware's waits (the source switch, the mute line, the fades).
    virtual void Pause(DWORD ms);

    void ApplyVolume();
    void FadeDown(BOOL ramp);
    void FadeUp(BOOL ramp);

public:
    // Queues the center's notification.
    static BOOL Notify(int code, LPARAM value);

private:
    // The arbiter switches the paths through the hardware operations.
    friend class SourceArbiter;

    void AfterBridgeMute();
    void UpdateAmpMute(BOOL forUserMute);
    void HoldAmpMute();

protected:
    int m_nPlayerLevel = -1;
    int m_nEnable[2] = {};
    int m_nFadeSteps = 0;
    int m_nFadeStepTime = 0;
    ModelRegistry m_models;
    SourceArbiter m_sources{*this};
    CenterDevices m_devices;
    CenterBridges m_bridges;
    int m_nStepSize;
    int m_nLevel = 0;
    int m_nSecondStepSize;
    int m_nSecondLevel = 0;
    int m_nOutputLevel = 0;
    BOOL m_nAmpMute = FALSE;
    BOOL m_bFadedDown = FALSE;
    int m_nExternalMute = 0;
    int m_nMute = 0;
    int m_nBridgeMute = 0;
    int m_nSecondMute = 0;
    int m_nSourceMute = 0;
    IxArray<int> m_holders{8};
    CenterRequests m_requests;
    BOOL m_bRunning = FALSE;
    BOOL m_bSourcesStarted = FALSE;
    int m_nPollInterval; // its address is the poll timer's id
};

// The running center's model of the id as the class its caller knows it by
// (ModelRegistry::FindModelAs); null without a center.
template <class M> M* CenterModelOf(ModelId modelId)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center ? center->Models().FindModelAs<M>(modelId) : nullptr;
}

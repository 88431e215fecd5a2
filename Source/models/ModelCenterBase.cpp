/*
 * Keeps the center's volume and mute state and turns it into calls on virtual hardware operations
 * that do nothing here. The volume setters clamp the level, store it, run ApplyVolume and queue an
 * MCN_* notice through Notify. The source, bridge and holder mutes meet in IsMuteRequested, whose
 * answer drives FadeDown or FadeUp, while the user and external mutes drive the amplifier mute
 * through UpdateAmpMute. AudioOn and AudioOff gate the fades on m_bRunning, and StartSources arms
 * the poll timer whose event reaches PollModels through MessageIsInvoked.
 */
#include "Source/models/ModelCenterBase.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/HardwareWaits.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"

#include <algorithm>

namespace {

// The center GetInstance answers: set by the latest constructor and cleared only by the destructor
// of that same instance.
IxModelCenter* g_pBaseCenter = nullptr;

int ModelCenterBaseClamp(int level)
{
    return std::clamp(level, 0, IxModelCenter::kMaxLevel);
}

} // namespace

// Each step size is kMaxLevel over its divisor, with a divisor of 0 or less counting as 1. A
// divisor of 40 gives a step of 250, so level 10000 is step 40.
IxModelCenter::IxModelCenter(int mainDivisor, int secondDivisor, int pollInterval, int pollFlagA)
    : m_nStepSize(kMaxLevel / (mainDivisor > 0 ? mainDivisor : 1)),
      m_nSecondStepSize(kMaxLevel / (secondDivisor > 0 ? secondDivisor : 1)), m_requests(*this, pollFlagA),
      m_nPollInterval(pollInterval)
{
    g_pBaseCenter = this;
}

IxModelCenter::~IxModelCenter()
{
    // The receiver is taken out of the kernel, when one exists, before the object goes.
    if (IxKernel* kernel = IxGetKernel())
        kernel->ForgetReceiver(this);
    if (g_pBaseCenter == this)
        g_pBaseCenter = nullptr;
}

IxModelCenter* IxModelCenter::GetInstance()
{
    return g_pBaseCenter;
}

int IxModelCenter::ZoneIndex(int zone)
{
    if (zone == ZONE_DEFAULT || zone == ZONE_MAIN)
        return 0;
    return zone == ZONE_SECOND ? 1 : 2;
}

int IxModelCenter::ActionIsInvoked(int, int, LPARAM)
{
    return 0;
}

LRESULT IxModelCenter::MessageIsInvoked(int message, LPARAM parameter)
{
    // The timer id is the address of m_nPollInterval, the same id StartSources and PollModels arm.
    // Any other message is ignored but still answered 1, and this path polls with rearm FALSE.
    if (message == IXEV_TIMER && static_cast<UINT_PTR>(parameter) == IxTimerId(&m_nPollInterval))
        PollModels(FALSE);
    return 1;
}

void IxModelCenter::SetInitialMute(BOOL on)
{
    m_nAmpMute = on;
    m_nMute = on;
}

BOOL IxModelCenter::Notify(int code, LPARAM value)
{
    // Succeeds when PushGlobalAction answers a non-null action.
    return PushGlobalAction(MODELID_CENTER, code, value) != nullptr;
}

// ---------------------------------------------------------------------------
// Audio paths

void IxModelCenter::ApplyVolume()
{
    // ConvertLevel gets the main path, the step (level / step size) and the raw level. With a
    // player level of 0 or above the hardware path gets the result; otherwise the main zone's
    // owning model, if any, applies it in software.
    m_nOutputLevel = ConvertLevel(m_sources.GetCurrentPath(ZONE_MAIN), m_nLevel / m_nStepSize, m_nLevel);
    if (m_nPlayerLevel >= 0)
        ApplyMainVolume(m_sources.GetCurrentPath(ZONE_MAIN), m_nOutputLevel);
    else if (IxModel* owner = m_sources.GetZoneOwner(ZONE_MAIN))
        ApplyModelLevel(owner, m_nOutputLevel);
}

// ---------------------------------------------------------------------------
// Volume

void IxModelCenter::SetVolume(int level, BOOL notify, BOOL unmute)
{
    // While any mute holder exists the call returns with no change and no notice.
    if (m_holders.Count() > 0)
        return;
    level = ModelCenterBaseClamp(level);
    // An unchanged level after clamping still answers MCN_VOLUMESAME when notice is asked, so a
    // step past either end is reported.
    if (level == m_nLevel) {
        if (notify)
            Notify(MCN_VOLUMESAME, level / m_nStepSize);
        return;
    }
    // SetMute runs before m_nLevel changes, so UpdateAmpMute tests the old level. OnLevelZero
    // fires only when the level crosses zero: 0 to 500 calls it with FALSE, 500 to 0 with TRUE,
    // and 500 to 800 not at all.
    if (unmute) {
        SetMute(FALSE, TRUE);
        if ((m_nLevel == 0) != (level == 0))
            OnLevelZero(level == 0);
    }
    m_nLevel = level;
    ApplyVolume();
    if (notify)
        Notify(MCN_VOLUME, level / m_nStepSize);
}

void IxModelCenter::StepVolume(int steps)
{
    // Steps are scaled by the step size: with a step of 250, steps -2 from 1000 ask for 500, and
    // SetVolume then clamps, notifies and unmutes.
    SetVolume(m_nLevel + steps * m_nStepSize, TRUE, TRUE);
}

void IxModelCenter::SetSecondVolume(int zone, int level, BOOL notify)
{
    level = ModelCenterBaseClamp(level);
    // A change first unmutes through SetSecondMute with the caller's zone, then applies the level
    // to ZONE_SECOND whatever zone was passed.
    if (level != m_nSecondLevel) {
        SetSecondMute(zone, FALSE);
        m_nSecondLevel = level;
        ApplyZoneVolume(ZONE_SECOND, m_sources.GetCurrentPath(ZONE_SECOND), level);
        if (notify)
            Notify(MCN_SECONDVOLUME, level / m_nSecondStepSize);
        return;
    }
    if (notify)
        Notify(MCN_SECONDVOLUMESAME, level / m_nSecondStepSize);
}

void IxModelCenter::StepSecondVolume(int zone, int steps)
{
    SetSecondVolume(zone, m_nSecondLevel + steps * m_nSecondStepSize, TRUE);
}

int IxModelCenter::GetVolumeStep(int zone) const
{
    // Every zone other than ZONE_MAIN, ZONE_DEFAULT included, answers the second zone's step.
    return zone == ZONE_MAIN ? m_nLevel / m_nStepSize : m_nSecondLevel / m_nSecondStepSize;
}

int IxModelCenter::GetPlayerLevel() const
{
    // A player level of 0 or above is answered as set; otherwise the software output level, or 0
    // while faded down.
    if (m_nPlayerLevel >= 0)
        return m_nPlayerLevel;
    return m_bFadedDown ? 0 : m_nOutputLevel;
}

int IxModelCenter::ApplySoftwareLevel(int level)
{
    // With a player level of 0 or above nothing is applied and 0 is answered.
    if (m_nPlayerLevel >= 0)
        return 0;
    return ApplyMainVolume(m_sources.GetCurrentPath(ZONE_MAIN), level);
}

// ---------------------------------------------------------------------------
// Fades of the main output. Each acts only on a change of the faded-down
// flag; a ramp sleeps at most fade steps × step time on the way.

void IxModelCenter::FadeDown(BOOL ramp)
{
    if (m_bFadedDown)
        return;
    m_bFadedDown = TRUE;
    // With no player level the fade only sets the owning model's level to 0, with no ramp and no
    // device mute.
    if (m_nPlayerLevel < 0) {
        if (IxModel* owner = m_sources.GetZoneOwner(ZONE_MAIN))
            ApplyModelLevel(owner, 0);
        return;
    }
    // Without a ramp, or with fewer than one fade step, only the device mute acts and the applied
    // level stays.
    if (!ramp || m_nFadeSteps < 1) {
        devMute(TRUE);
        return;
    }
    const int path = m_sources.GetCurrentPath(ZONE_MAIN);
    // Integer division: output 1000 over 4 steps gives 250, applied as 750, 500 and 250 with a
    // pause after each. A decrement of 0 skips the loop, and the loop stops early when the next
    // level would fall below 1.
    const int decrement = m_nOutputLevel / m_nFadeSteps;
    if (decrement > 0) {
        int level = m_nOutputLevel;
        for (int i = 1; i < m_nFadeSteps; ++i) {
            level -= decrement;
            if (level < 1)
                break;
            ApplyMainVolume(path, level);
            Pause(static_cast<DWORD>(std::max(m_nFadeStepTime, 0)));
        }
    }
    ApplyMainVolume(path, 0);
    devMute(TRUE);
    Pause(static_cast<DWORD>(std::max(m_nFadeStepTime, 0)));
    // The level comes back behind the mute.
    ApplyMainVolume(path, m_nOutputLevel);
}

void IxModelCenter::FadeUp(BOOL ramp)
{
    if (!m_bFadedDown)
        return;
    m_bFadedDown = FALSE;
    if (m_nPlayerLevel < 0) {
        if (IxModel* owner = m_sources.GetZoneOwner(ZONE_MAIN))
            ApplyModelLevel(owner, m_nOutputLevel);
        return;
    }
    if (!ramp || m_nFadeSteps < 1) {
        devMute(FALSE);
        return;
    }
    const int path = m_sources.GetCurrentPath(ZONE_MAIN);
    const DWORD wait = static_cast<DWORD>(std::max(m_nFadeStepTime, 0));
    // The level goes to 0 and settles before the device mute lifts. It then rises by output /
    // steps, so 1003 over 4 gives 250, 500 and 750, and the last call lands on 1003, covering what
    // the division dropped.
    ApplyMainVolume(path, 0);
    Pause(wait);
    devMute(FALSE);
    const int increment = m_nOutputLevel / m_nFadeSteps;
    for (int i = 1; i < m_nFadeSteps; ++i) {
        ApplyMainVolume(path, i * increment);
        Pause(wait);
    }
    ApplyMainVolume(path, m_nOutputLevel);
}

// ---------------------------------------------------------------------------
// Mutes

BOOL IxModelCenter::IsMuteRequested() const
{
    // The source's own mute (its prepare, pause or seek) silences the
    // source's input only: while the main zone's input is another model's
    // (the call's, switched in over the source), it is not heard. With no
    // source handing its audio in at all (started into the Bluetooth
    // screen), the call's input switched in is heard all the same.
    const IxModel* owner = m_sources.GetZoneOwner(ZONE_MAIN);
    const int input = m_sources.GetRequestedPath(ZONE_MAIN);
    const BOOL sourceHeard = owner ? input == owner->GetModelId() : input != MODELID_BLUETOOTH;
    // The bridge mute and any mute holder request the fade-down whatever path is heard.
    return (m_nSourceMute && sourceHeard) || m_nBridgeMute || m_holders.Count() > 0;
}

void IxModelCenter::SetSourceMute(BOOL on, BOOL fade)
{
    if ((on != 0) != (m_nSourceMute != 0))
        m_nSourceMute = on ? 1 : 0;
    // This runs even when the source mute did not change, because the fades act only on a change
    // of the faded-down flag. FadeUp is held back while ACC is off.
    if (IsMuteRequested())
        FadeDown(fade);
    else if (m_bRunning)
        FadeUp(fade);
}

void IxModelCenter::AfterBridgeMute()
{
    // Bridge and holder changes fade without a ramp.
    if (IsMuteRequested())
        FadeDown(FALSE);
    else if (m_bRunning)
        FadeUp(FALSE);
}

void IxModelCenter::SetBridgeMute(BOOL on)
{
    on = on ? 1 : 0;
    if (on != m_nBridgeMute) {
        m_nBridgeMute = on;
        // The notice carries 1 while any mute holder exists, else 0.
        Notify(on ? MCN_BRIDGEMUTEON : MCN_BRIDGEMUTEOFF, m_holders.Count() > 0 ? 1 : 0);
    }
    AfterBridgeMute();
}

void IxModelCenter::SetMuteHolder(int holderId, BOOL add)
{
    const int at = m_holders.IndexOfValue(holderId);
    if (add) {
        // A duplicate id, or an Add that fails, returns with no notice and no fade change.
        if (at >= 0 || !m_holders.Add(holderId))
            return;
        Notify(MCN_HOLDERADDED, holderId);
    } else {
        if (at < 0)
            return;
        m_holders.RemoveAt(at);
        Notify(MCN_HOLDERREMOVED, holderId);
    }
    AfterBridgeMute();
}

BOOL IxModelCenter::GetMuteHolders(IxArray<int>* out) const
{
    if (out)
        out->Insert(out->Count(), m_holders.Data(), m_holders.Count());
    return m_holders.Count() > 0;
}

void IxModelCenter::HoldAmpMute()
{
    // The flag guards the micom write, so the line is set once per hold.
    if (m_nAmpMute)
        return;
    m_nAmpMute = TRUE;
    SetMicomByte(TRUE, TRUE);
}

void IxModelCenter::UpdateAmpMute(BOOL forUserMute)
{
    if (m_nMute || m_nExternalMute) {
        HoldAmpMute();
        return;
    }
    // The amplifier mute lifts only while ACC is on. For the user mute it also stays while the
    // volume is 0, whereas releasing the external mute lifts it at any level.
    if (m_bRunning && m_nAmpMute && (!forUserMute || m_nLevel != 0)) {
        m_nAmpMute = FALSE;
        SetMicomByte(FALSE, FALSE);
    }
}

void IxModelCenter::SetMute(BOOL on, BOOL notify)
{
    on = on ? 1 : 0;
    // An unchanged mute returns with no notice; ForceMute is the call that reapplies it.
    if (on == m_nMute)
        return;
    m_nMute = on;
    if (notify)
        Notify(MCN_MUTE, on);
    UpdateAmpMute(TRUE);
}

void IxModelCenter::ForceMute(BOOL on)
{
    // Unlike SetMute, the flag is stored and the amplifier update runs even when the value is
    // unchanged.
    m_nMute = on ? 1 : 0;
    UpdateAmpMute(TRUE);
}

void IxModelCenter::SetExternalMute(BOOL on)
{
    on = on ? 1 : 0;
    if (on == m_nExternalMute)
        return;
    m_nExternalMute = on;
    UpdateAmpMute(FALSE);
}

void IxModelCenter::SetSecondMute(int zone, BOOL on)
{
    on = on ? 1 : 0;
    if (on == m_nSecondMute)
        return;
    m_nSecondMute = on;
    // The notice is queued before the hardware call.
    Notify(on ? MCN_SECONDMUTEON : MCN_SECONDMUTEOFF, 0);
    SetZoneMute(zone, on);
}

// ---------------------------------------------------------------------------
// ACC and sources

void IxModelCenter::AudioOn()
{
    if (m_bRunning)
        return;
    m_bRunning = TRUE;
    // Here the amplifier mute lifts without UpdateAmpMute's zero-level test, so ACC on unmutes the
    // amplifier at volume 0 too.
    if (!m_nMute && !m_nExternalMute && m_nAmpMute) {
        m_nAmpMute = FALSE;
        SetMicomByte(FALSE, FALSE);
    }
    if (!IsMuteRequested())
        FadeUp(FALSE);
    // Request B is set again only when CenterRequests reports it wanted.
    if (m_requests.IsRequestBWanted())
        m_requests.SetRequestB(TRUE);
}

void IxModelCenter::AudioOff()
{
    if (!m_bRunning)
        return;
    m_bRunning = FALSE;
    // Request B drops first, then the output fades down without a ramp, then the amplifier mute is
    // held.
    m_requests.SetRequestB(FALSE);
    FadeDown(FALSE);
    HoldAmpMute();
}

void IxModelCenter::StartSources()
{
    if (m_bSourcesStarted)
        return;
    m_sources.SetVideoBypass(FALSE);
    m_bSourcesStarted = TRUE;
    // The source mute goes on without a ramp; whether the output fades down follows
    // IsMuteRequested. A poll interval of 0 arms no timer.
    SetSourceMute(TRUE, FALSE);
    if (m_nPollInterval != 0) {
        IxSetTimer(this, IxTimerId(&m_nPollInterval), m_nPollInterval);
    }
}

void IxModelCenter::StopSources()
{
    if (!m_bSourcesStarted)
        return;
    if (m_nPollInterval != 0) {
        IxKillTimer(this, IxTimerId(&m_nPollInterval));
    }
    m_sources.RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    m_sources.SelectAudioPath(-1, ZONE_MAIN);
    m_bSourcesStarted = FALSE;
}

void IxModelCenter::SilenceSecondZone()
{
    m_nSecondLevel = 0;
    ApplyZoneVolume(ZONE_SECOND, m_sources.GetCurrentPath(ZONE_SECOND), 0);
}

void IxModelCenter::RestoreKeptLevels() {}

// ---------------------------------------------------------------------------
// Polls

void IxModelCenter::PollModels(BOOL rearm)
{
    int value = 0;
    // With a poll timer the value is reported on every poll; without one, only when it differs
    // from the last one reported. With interval 0 a direct call still polls but never rearms.
    if (m_models.PollValue(m_nPollInterval != 0, &value))
        PolledValueIs(value);
    if (rearm && m_nPollInterval != 0) {
        IxSetTimer(this, IxTimerId(&m_nPollInterval), m_nPollInterval);
    }
}

void IxModelCenter::GetLocalTimeNow(SYSTEMTIME* time)
{
    GetLocalTime(time);
}

// ---------------------------------------------------------------------------
// The hardware: nothing here

void IxModelCenter::OnLevelZero(BOOL) {}

int IxModelCenter::GetModelPath(int modelId, int)
{
    return modelId;
}

BOOL IxModelCenter::SetSourceMode(int, int, int)
{
    return TRUE;
}

BOOL IxModelCenter::PathOff(int, int)
{
    return FALSE;
}

BOOL IxModelCenter::SetMicomByte(BOOL, BOOL)
{
    return FALSE;
}

BOOL IxModelCenter::SetZoneMute(int, BOOL)
{
    return FALSE;
}

BOOL IxModelCenter::devMute(BOOL)
{
    return FALSE;
}

// The base answers the raw level whatever the path and step, so m_nOutputLevel equals m_nLevel
// here.
int IxModelCenter::ConvertLevel(int, int, int level)
{
    return level;
}

BOOL IxModelCenter::ApplyZoneVolume(int, int, int)
{
    return FALSE;
}

BOOL IxModelCenter::ApplyMainVolume(int, int)
{
    return FALSE;
}

int IxModelCenter::ApplyModelLevel(IxModel* model, int level)
{
    // A null model answers 0.
    return model ? model->SetVolume(level) : 0;
}

void IxModelCenter::PolledValueIs(int) {}

void IxModelCenter::Pause(DWORD ms)
{
    // At the program's end the outputs the wait settles are going away.
    HardwareWait(ms);
}

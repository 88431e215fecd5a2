// The station search modes of the radio model: manual stepping with its
// settle time, repeated stepping while a key is held, seek, best station
// memory (BSM) and the preset scan.
#include "Source/models/RadioSearch.h"

#include "Source/models/RadioModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/devices/tuner/BridgeDevice.h"

#include <algorithm>

using devices::SearchKind;
using devices::TunerResult;

namespace {

bool Accepted(TunerResult result)
{
    // Done and Busy both count as a started search; only Busy sets m_bBridgeSearches, and
    // OnStationReport ignores reports while it is clear.
    return result == TunerResult::Done || result == TunerResult::Busy;
}

} // namespace

// The timer words' values are never used as ids: SetTimer, KillTimer and OnTimer use only their
// addresses.
RadioSearch::RadioSearch(RadioModel& model)
    : m_model(model), m_nSettleTimer(kRadioSettleMs), m_nRepeatTimer(kRadioRepeatMs),
      m_nPresetScanTimer(kRadioPresetScanMs)
{
}

void RadioSearch::SetTimer(const int& word, int ms)
{
    // The id is the word's address, so each of the three words names one distinct timer on the
    // model, which OnTimer matches back.
    IxSetTimer(&m_model, IxTimerId(&word), ms);
}

void RadioSearch::KillTimer(const int& word)
{
    IxKillTimer(&m_model, IxTimerId(&word));
}

BOOL RadioSearch::IsRepeatStepping() const
{
    return (m_dwModes & RMODE_REPEAT) != 0;
}

BOOL RadioSearch::IsSeeking() const
{
    return (m_dwModes & RMODE_SEEK) != 0;
}

BOOL RadioSearch::IsBsmRunning() const
{
    return (m_dwModes & RMODE_BSM) != 0;
}

BOOL RadioSearch::IsPresetScanRunning() const
{
    return (m_dwModes & RMODE_PRESETSCAN) != 0;
}

void RadioSearch::OnStationReport(BOOL more)
{
    if (!m_bBridgeSearches)
        return;
    // TakeBsmCandidates can cancel the BSM when the bridge's list fails, hence the second
    // IsBsmRunning check; a report without more then ends the BSM with a retune.
    if (IsBsmRunning()) {
        TakeBsmCandidates();
        if (!more && IsBsmRunning())
            FinishBsm(TRUE);
    } else if (IsSeeking()) {
        TakeSeekResults(more);
    }
}

// ---------------------------------------------------------------------------
// Manual and repeated stepping

int RadioSearch::StepFrequency(BOOL up, BOOL wrap, BOOL repeat)
{
    if (!m_model.m_pBand || !m_model.m_pBand->HasPlan())
        return 0;
    // Example: current 8750, step 10, up gives 8760; with wrap, stepping up from 10800 when last
    // is 10800 gives 10810 and jumps to first, and stepping below first jumps to last.
    int frequency = m_model.m_pBand->current + (up ? m_model.m_pBand->step : -m_model.m_pBand->step);
    if (wrap) {
        if (frequency > m_model.m_pBand->last)
            frequency = m_model.m_pBand->first;
        else if (frequency < m_model.m_pBand->first)
            frequency = m_model.m_pBand->last;
    }
    // Without wrap, a step off the plan changes nothing and returns 0; a running settle wait is
    // restarted, pushing its tune back by another settle period.
    if (!m_model.m_pBand->InPlan(frequency)) {
        if (m_dwModes & RMODE_SETTLE)
            SetTimer(m_nSettleTimer, kRadioSettleMs);
        return 0;
    }
    // A repeat step ends every other mode but keeps the repeat timer; a single step ends every
    // mode but settle and restarts the settle timer, so the tune comes kRadioSettleMs after the
    // last of several quick steps.
    if (repeat) {
        EndModes(m_dwModes & ~RMODE_REPEAT, FALSE, FALSE);
        m_dwModes |= RMODE_REPEAT;
    } else {
        if (m_dwModes & ~RMODE_SETTLE)
            EndModes(m_dwModes & ~RMODE_SETTLE, FALSE, FALSE);
        m_dwModes |= RMODE_SETTLE;
        SetTimer(m_nSettleTimer, kRadioSettleMs);
    }
    // The frequency is only changed and announced here; the tuner is tuned later by OnSettleTimer
    // or StopRepeatStep.
    m_model.m_pBand->current = frequency;
    m_model.Notify(RN_FREQUENCY, frequency);
    return 1;
}

void RadioSearch::StartRepeatStep(BOOL up, BOOL wrap)
{
    // Direction and wrap are kept for OnRepeatTimer; one step is taken at once, then the repeat
    // timer is armed.
    m_bStepUp = up;
    m_bStepWrap = wrap;
    StepFrequency(up, wrap, TRUE);
    SetTimer(m_nRepeatTimer, kRadioRepeatMs);
}

void RadioSearch::StopRepeatStep()
{
    SetTimer(m_nRepeatTimer, kRadioRepeatMs);
    // Tunes the frequency the repeated steps reached, which until now was only announced.
    m_model.TuneCurrent();
}

void RadioSearch::OnSettleTimer()
{
    KillTimer(m_nSettleTimer);
    // Tunes unless the model is scanning, cancelling a scan or already tuning.
    if (m_model.m_nState != RADIO_SCANNING && m_model.m_nState != RADIO_SCANCANCEL && m_model.m_nState != RADIO_TUNING)
        m_model.TuneCurrent();
}

void RadioSearch::OnRepeatTimer()
{
    StepFrequency(m_bStepUp, m_bStepWrap, TRUE);
}

// ---------------------------------------------------------------------------
// Seek

int RadioSearch::StartSeek(BOOL up)
{
    // Returns 0 without a band or a bridge, and nothing is muted then.
    if (!m_model.m_pBand || !m_model.m_pBridge)
        return 0;
    if (IsSeeking()) {
        // The bridge's search goes on; only the direction is taken.
        m_bSearchUp = up ? 1 : 0;
        return 1;
    }
    // The other modes end before the bridge starts its search, so that
    // their ending does not stop the new one.
    EndModes(m_dwModes, FALSE, FALSE);
    // The mute hold is taken before the bridge starts and given back if it refuses; once accepted
    // it is held until FinishSeek or EndSeek releases it.
    m_model.MuteCountUp();
    const TunerResult result = m_model.m_pBridge->StartSeek(SearchKind::Seek, up != 0);
    if (!Accepted(result)) {
        m_model.MuteCountDown();
        return 0;
    }
    m_bBridgeSearches = result == TunerResult::Busy ? 1 : 0;
    m_dwModes |= RMODE_SEEK;
    m_model.Notify(RN_SEEKSTART, m_model.m_pBand->current);
    // Saved for EndSeek with restore; m_nSavedFrequency of -1 means nothing to restore.
    m_nSavedFrequency = m_model.m_pBand->current;
    m_nSavedPreset = m_model.m_pBand->currentPreset;
    m_bWrapped = 0;
    m_bSearchUp = up ? 1 : 0;
    return 1;
}

void RadioSearch::TakeSeekResults(BOOL more)
{
    std::vector<devices::FoundStation> stations;
    m_model.m_pBridge->TakeFoundList(&stations, 0);
    // Each reported station becomes the band's current and the model's tuned frequency in report
    // order, so the last one stays.
    for (const devices::FoundStation& station : stations) {
        m_model.m_pBand->current = station.frequency;
        m_model.m_nTuned = station.frequency;
        m_model.Notify(RN_SEEKSTATION, station.frequency);
    }
    if (more)
        return;
    // The seek mode ends here but the mute hold stays, for FinishSeek or ContinueSeek to release.
    m_dwModes &= ~RMODE_SEEK;
    m_model.m_pBridge->EndSeek(SearchKind::Seek, true);
    m_nSavedFrequency = -1;
    m_bBridgeSearches = 0;
    m_model.Notify(RN_SEEKDONE, m_model.m_pBand->current);
}

void RadioSearch::FinishSeek()
{
    if (!m_model.m_pBand)
        return;
    m_model.Notify(RN_SEEKEND, m_model.m_pBand->current);
    m_model.Notify(RN_FREQUENCY, m_model.m_pBand->current);
    // The tuner stopped on the station: a tune of it is confirmed at once
    // and keeps it.
    m_model.m_nTuned = -1;
    m_model.Tune(m_model.m_pBand->current);
    m_model.MuteCountDown();
}

int RadioSearch::ContinueSeek(BOOL up)
{
    if (!m_model.m_pBand)
        return 0;
    // The seek mode is already clear here, so StartSeek runs fully and takes a second hold; on
    // refusal it has released its own, and FinishSeek releases the first.
    if (!StartSeek(up)) {
        FinishSeek();
        return 0;
    }
    // StartSeek took a mute hold of its own; the first seek's is still held.
    m_model.MuteCountDown();
    return 1;
}

void RadioSearch::EndSeek(BOOL restore, BOOL retune)
{
    // Does nothing unless a seek runs. With restore, the saved frequency returns and the preset
    // too, with RN_PRESET only when the preset differs; the seek's mute hold is released in every
    // case.
    if (!IsSeeking() || !m_model.m_pBand)
        return;
    m_dwModes &= ~RMODE_SEEK;
    if (m_model.m_pBridge)
        m_model.m_pBridge->EndSeek(SearchKind::Seek, true);
    m_bBridgeSearches = 0;
    if (restore && m_nSavedFrequency >= 0) {
        m_model.m_pBand->current = m_nSavedFrequency;
        if (m_model.m_pBand->currentPreset != m_nSavedPreset) {
            m_model.m_pBand->currentPreset = m_nSavedPreset;
            m_model.Notify(RN_PRESET, m_nSavedPreset);
        }
    }
    m_nSavedFrequency = -1;
    m_model.Notify(RN_SEEKEND, m_model.m_pBand->current);
    m_model.Notify(RN_FREQUENCY, m_model.m_pBand->current);
    if (retune)
        m_model.Tune(m_model.m_pBand->current);
    m_model.MuteCountDown();
}

// ---------------------------------------------------------------------------
// Best station memory

int RadioSearch::StartBsm(int startFrequency, int storeMode)
{
    // Refuses while a BSM runs or without band or bridge; other modes end first, with no restore
    // or retune.
    if (IsBsmRunning() || !m_model.m_pBand || !m_model.m_pBridge)
        return 0;
    EndModes(m_dwModes, FALSE, FALSE);
    m_model.MuteCountUp();
    const TunerResult result = m_model.m_pBridge->StartSeek(SearchKind::Bsm, true);
    if (!Accepted(result)) {
        m_model.MuteCountDown();
        return 0;
    }
    m_bBridgeSearches = result == TunerResult::Busy ? 1 : 0;
    // A negative store mode later leaves presets and current frequency alone and only rebuilds the
    // found list.
    m_nStoreMode = storeMode;
    // A start frequency of 0 keeps the band's current frequency.
    if (startFrequency != 0)
        m_model.m_pBand->current = startFrequency;
    m_nSavedFrequency = m_model.m_pBand->current;
    m_nSavedPreset = m_model.m_pBand->currentPreset;
    m_bWrapped = 0;
    m_dwModes |= RMODE_BSM;
    if (IxGetKernel())
        IxBroadcast(static_cast<WORD>(RKE_BSMSTART), static_cast<WORD>(AEV_DEFAULT), m_model.m_pBand->current);
    // One best-station slot per preset of capacity, a negative capacity giving none; empty slots
    // hold kRadioEmptyFrequency at level 0.
    const auto slots = static_cast<std::size_t>(std::max(m_model.m_nPresetCapacity, 0));
    m_bestFrequencies.assign(slots, kRadioEmptyFrequency);
    m_bestLevels.assign(slots, 0);
    m_candidates.clear();
    return 1;
}

void RadioSearch::TakeBsmCandidates()
{
    std::vector<devices::FoundStation> stations;
    // A failed list read cancels the BSM, restoring and retuning.
    if (m_model.m_pBridge->TakeFoundList(&stations, 0) != TunerResult::Done) {
        CancelBsm(TRUE, TRUE);
        return;
    }
    for (const devices::FoundStation& station : stations) {
        m_model.m_pBand->current = station.frequency;
        m_model.m_nTuned = station.frequency;
        m_model.Notify(RN_BSMCANDIDATE, station.frequency);
        // Stations of level 0 or less are announced and become current but are neither kept nor
        // listed as found.
        if (station.level > 0)
            KeepBestStation(station.frequency, station.level);
    }
}

void RadioSearch::KeepBestStation(int frequency, int level)
{
    // Among the slots at the lowest level, the one with the highest frequency is replaced.
    // Example: levels {30, 20}, frequencies {9000, 9500}; 9100 at level 20 or 25 replaces 9500,
    // while level 10 is dropped. With no slots only the candidate is recorded.
    m_candidates.push_back(frequency);
    if (m_bestLevels.empty())
        return;
    const int lowest = *std::min_element(m_bestLevels.begin(), m_bestLevels.end());
    if (level < lowest)
        return;
    std::size_t slot = m_bestLevels.size();
    for (std::size_t i = 0; i < m_bestLevels.size(); ++i)
        if (m_bestLevels[i] == lowest
            && (slot == m_bestLevels.size() || m_bestFrequencies[i] > m_bestFrequencies[slot]))
            slot = i;
    // At a level equal to the lowest, the new station wins only with a lower frequency, so ties
    // favour low frequencies.
    if (level > lowest || frequency < m_bestFrequencies[slot]) {
        m_bestFrequencies[slot] = frequency;
        m_bestLevels[slot] = level;
    }
}

void RadioSearch::FinishBsm(BOOL retune)
{
    if (!IsBsmRunning())
        return;
    if (m_nStoreMode >= 0) {
        // The strongest slot, the first among equal levels, becomes current; with no slot above
        // level 0 the BSM is cancelled instead, restoring and retuning.
        std::size_t strongest = m_bestLevels.size();
        for (std::size_t i = 0; i < m_bestLevels.size(); ++i)
            if (m_bestLevels[i] > 0 && (strongest == m_bestLevels.size() || m_bestLevels[i] > m_bestLevels[strongest]))
                strongest = i;
        if (strongest == m_bestLevels.size()) {
            CancelBsm(TRUE, TRUE);
            return;
        }
        std::vector<int> kept;
        for (int frequency : m_bestFrequencies)
            if (frequency != kRadioEmptyFrequency)
                kept.push_back(frequency);
        // Kept frequencies in ascending order overwrite presets from index 0, appending past the
        // vector's end; presets beyond the kept count keep their values.
        std::sort(kept.begin(), kept.end());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i < m_model.m_pBand->presets.size())
                m_model.m_pBand->presets[i] = kept[i];
            else
                m_model.m_pBand->presets.push_back(kept[i]);
        }
        m_model.m_pBand->current = m_bestFrequencies[strongest];
    }
    // The found list becomes the sorted candidates without duplicates, whatever the store mode.
    std::vector<int> found = m_candidates;
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    m_model.m_pBand->found = std::move(found);
    m_dwModes &= ~RMODE_BSM;
    m_model.m_pBridge->EndSeek(SearchKind::Bsm, true);
    m_bBridgeSearches = 0;
    m_nSavedFrequency = -1;
    m_model.RadioListUpkeep(0);
    m_model.Notify(RN_BSMEND, 1);
    m_model.Notify(RN_FREQUENCY, m_model.m_pBand->current);
    m_model.Notify(RN_PRESET, m_model.m_pBand->currentPreset);
    if (retune) {
        // The search moved the tuner: the station is tuned again even when
        // it was the last one reported.
        m_model.m_nTuned = -1;
        m_model.Tune(m_model.m_pBand->current);
    }
    m_model.MuteCountDown();
}

void RadioSearch::CancelBsm(BOOL restore, BOOL retune)
{
    if (!IsBsmRunning())
        return;
    m_dwModes &= ~RMODE_BSM;
    m_model.m_pBridge->EndSeek(SearchKind::Bsm, false);
    m_bBridgeSearches = 0;
    // Unlike EndSeek, restore puts back the preset without comparing, and RN_PRESET is sent in
    // every case; the BSM's mute hold is released.
    if (restore && m_nSavedFrequency >= 0) {
        m_model.m_pBand->current = m_nSavedFrequency;
        m_model.m_pBand->currentPreset = m_nSavedPreset;
    }
    m_nSavedFrequency = -1;
    m_model.Notify(RN_BSMEND, 0);
    m_model.Notify(RN_FREQUENCY, m_model.m_pBand->current);
    m_model.Notify(RN_PRESET, m_model.m_pBand->currentPreset);
    if (retune) {
        m_model.m_nTuned = -1;
        m_model.Tune(m_model.m_pBand->current);
    }
    m_model.MuteCountDown();
}

// ---------------------------------------------------------------------------
// Preset scan

void RadioSearch::StartPresetScan()
{
    // Nothing starts without presets. Other modes end first; a scan already running is left as it
    // is.
    if (!m_model.m_pBand || m_model.m_pBand->presets.empty())
        return;
    EndModes(m_dwModes & ~RMODE_PRESETSCAN, FALSE, FALSE);
    if (IsPresetScanRunning())
        return;
    m_nSavedFrequency = m_model.m_pBand->current;
    m_nSavedPreset = m_model.m_pBand->currentPreset;
    m_dwModes |= RMODE_PRESETSCAN;
    // An out-of-range preset index starts the scan at preset 0.
    if (m_model.m_pBand->currentPreset < 0 || m_model.m_pBand->currentPreset >= m_model.GetPresetCount())
        m_model.m_pBand->currentPreset = 0;
    m_nPresetScanStart = m_model.m_pBand->currentPreset;
    m_model.Notify(RN_PSCANSTART, m_nPresetScanStart);
    PresetScanStep();
}

void RadioSearch::PresetScanStep()
{
    // Tunes the preset at the index, then advances modulo the count and finishes on reaching the
    // start. Example: count 3, start 1 tunes 1, 2, 0 and stops with the index back at 1; count 1
    // tunes once and stops.
    const int count = m_model.GetPresetCount();
    const int index = m_model.m_pBand->currentPreset;
    if (count <= 0 || index < 0 || index >= count) {
        FinishPresetScan();
        return;
    }
    m_model.m_pBand->current = m_model.m_pBand->presets[static_cast<std::size_t>(index)];
    m_model.Tune(m_model.m_pBand->current);
    m_model.Notify(RN_PSCANSTEP, index);
    m_model.m_pBand->currentPreset = (index + 1) % count;
    if (m_model.m_pBand->currentPreset == m_nPresetScanStart)
        FinishPresetScan();
    else
        SetTimer(m_nPresetScanTimer, kRadioPresetScanMs);
}

void RadioSearch::FinishPresetScan()
{
    if (!IsPresetScanRunning())
        return;
    // Completes a scan: RN_PSCANEND carries 1, the current frequency stays on the last preset
    // tuned and nothing is restored.
    m_model.Notify(RN_PSCANEND, 1);
    KillTimer(m_nPresetScanTimer);
    m_dwModes &= ~RMODE_PRESETSCAN;
    m_nSavedFrequency = -1;
    m_model.Notify(RN_PRESET, m_model.m_pBand->currentPreset);
}

void RadioSearch::EndPresetScan(BOOL restore, BOOL retune)
{
    if (!IsPresetScanRunning())
        return;
    // Cancels a scan: RN_PSCANEND carries 0; with restore the saved frequency and preset return,
    // the preset notified only when it changed.
    m_model.Notify(RN_PSCANEND, 0);
    KillTimer(m_nPresetScanTimer);
    m_dwModes &= ~RMODE_PRESETSCAN;
    if (restore && m_nSavedFrequency >= 0) {
        m_model.m_pBand->current = m_nSavedFrequency;
        const int before = m_model.m_pBand->currentPreset;
        m_model.m_pBand->currentPreset = m_nSavedPreset;
        m_model.NotifyPresetIfChanged(before);
    }
    m_nSavedFrequency = -1;
    if (retune)
        m_model.Tune(m_model.m_pBand->current);
}

void RadioSearch::OnPresetScanTimer()
{
    // A tick arriving with no scan running only kills the timer.
    if (IsPresetScanRunning())
        PresetScanStep();
    else
        KillTimer(m_nPresetScanTimer);
}

// ---------------------------------------------------------------------------
// Ending modes

void RadioSearch::EndModes(DWORD mask, BOOL restore, BOOL retune)
{
    // Only modes both in the mask and running are ended; settle and repeat stop by killing their
    // timers, the others through their own end functions, which clear their bits.
    const DWORD active = mask & m_dwModes;
    if (active & RMODE_SETTLE) {
        KillTimer(m_nSettleTimer);
        m_dwModes &= ~RMODE_SETTLE;
    }
    if (active & RMODE_REPEAT) {
        KillTimer(m_nRepeatTimer);
        m_dwModes &= ~RMODE_REPEAT;
    }
    if (active & RMODE_SEEK)
        EndSeek(restore, retune);
    if (active & RMODE_BSM)
        CancelBsm(restore, retune);
    if (active & RMODE_PRESETSCAN)
        EndPresetScan(restore, retune);
}

BOOL RadioSearch::OnTimer(UINT_PTR id)
{
    // Any id not made from one of the three timer words gives FALSE and is left to the model.
    if (id == IxTimerId(&m_nSettleTimer))
        OnSettleTimer();
    else if (id == IxTimerId(&m_nRepeatTimer))
        OnRepeatTimer();
    else if (id == IxTimerId(&m_nPresetScanTimer))
        OnPresetScanTimer();
    else
        return FALSE;
    return TRUE;
}

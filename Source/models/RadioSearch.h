// The station search modes of a radio model: manual stepping with its settle
// time, repeated stepping while a key is held, seek, best station memory
// (BSM) and the preset scan. At most one mode runs; starting one ends the
// others. It owns the modes' state (the running modes, the frequency and
// preset to restore, the best stations found) and tunes, notifies and times
// through its model (its timers are the model's kernel timers).
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

#include <vector>

class RadioModel;

class RadioSearch {
public:
    explicit RadioSearch(RadioModel& model);
    RadioSearch(const RadioSearch&) = delete;
    RadioSearch& operator=(const RadioSearch&) = delete;

    DWORD GetModes() const { return m_dwModes; }
    BOOL IsRepeatStepping() const;
    BOOL IsSeeking() const;
    BOOL IsBsmRunning() const;
    BOOL IsPresetScanRunning() const;

    int StepFrequency(BOOL up, BOOL wrap, BOOL repeat);
    void StartRepeatStep(BOOL up, BOOL wrap);
    void StopRepeatStep();
    int StartSeek(BOOL up);
    void EndSeek(BOOL restore, BOOL retune);
    // Ends a seek that the bridge ended (RN_SEEKDONE) when the seek key is
    // no longer held: 55 and 8 with the station, its tune, the mute hold
    // released.
    void FinishSeek();
    // Seeks on from the station a seek stopped on (RN_SEEKDONE) while the
    // seek key is still held: the new seek keeps the first one's mute hold.
    // When the bridge refuses, the seek is finished on the station.
    int ContinueSeek(BOOL up);
    int StartBsm(int startFrequency, int storeMode);
    void StartPresetScan();
    void FinishPresetScan();
    void EndModes(DWORD mask, BOOL restore, BOOL retune);
    // Ends every mode that runs, restoring and tuning nothing.
    void EndAll() { EndModes(m_dwModes, FALSE, FALSE); }

    // ---- Steps of the model ----
    // The bridge found a station (more: its search goes on) or ended its
    // search.
    void OnStationReport(BOOL more);
    // TRUE when the timer is one of the search's (and was handled).
    BOOL OnTimer(UINT_PTR id);

private:
    void TakeSeekResults(BOOL more);
    void TakeBsmCandidates();
    void KeepBestStation(int frequency, int level);
    void FinishBsm(BOOL retune);
    void CancelBsm(BOOL restore, BOOL retune);
    void PresetScanStep();
    void EndPresetScan(BOOL restore, BOOL retune);
    void OnSettleTimer();
    void OnRepeatTimer();
    void OnPresetScanTimer();
    void SetTimer(const int& word, int ms);
    void KillTimer(const int& word);

    RadioModel& m_model;
    DWORD m_dwModes = 0;
    int m_nSavedFrequency = -1;
    int m_nSavedPreset = -1;
    int m_bWrapped = 0;
    int m_bStepUp = 0;
    int m_bStepWrap = 0;
    int m_bBridgeSearches = 0;
    int m_bSearchUp = 1;
    int m_nStoreMode = 0;
    std::vector<int> m_bestFrequencies;
    std::vector<int> m_bestLevels;
    std::vector<int> m_candidates;
    int m_nPresetScanStart = -1;
    // The words whose addresses are the ids of the search's timers.
    int m_nSettleTimer;
    int m_nRepeatTimer;
    int m_nPresetScanTimer;
};

// The base of every tuned source (FM and AM radio, DMB and DAB): its bands
// with their plans, channel names, presets, current frequency, region and
// found list; the tune state machine with its confirmation; the station
// search modes (manual and repeated stepping, seek, best station memory,
// preset scan; RadioSearch.cpp); the reception status poll; the channel
// scan of the bridge and the reload of the band after it; the video
// placement of a television source; and the model notifications of every
// change. The search modes, what the station sends, the channel scan and the
// television video are collaborators the model owns (RadioSearch,
// RadioReception, RadioChannelScan, RadioVideo). All device work is done by the bridge (an XxBridgeDevice), whose
// reports come back as action RMA_TUNERREPORT. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ListedStations.h"
#include "Source/models/Model.h"
#include "Source/models/RadioChannelScan.h"
#include "Source/models/RadioReception.h"
#include "Source/models/RadioSearch.h"
#include "Source/models/RadioVideo.h"
#include "platform/base/Types.h"

#include <vector>

namespace devices {
class XxBridgeDevice;
}

// Actions a radio model listens to.
enum : int {
    RMA_CLEANUP = 22,                    // the kernel's clean-up (value 0 or 1: the zone)
    RMA_MICOMARGS = 71,                  // a micom notice forwarded as {0, notice, value}
    RMA_TUNERREPORT = 81,                // a tuner bridge's report (value: the bridge's handle)
    RMA_AUDIOCHANGED = 90,               // the audio path changed (value: the reporting object)
    RMA_NEXTPRESET = FID_EXT_NEXTPRESET, // the FM/AM models: the next preset (the voice command)
    RMA_PREVPRESET = FID_EXT_PREVPRESET, // the FM/AM models: the previous preset
};

// Tuner states.
enum : int {
    RADIO_IDLE = 0,
    RADIO_SCANNING = 1,
    RADIO_SCANCANCEL = 2,
    RADIO_TUNING = 3,
    RADIO_TUNED = 4,
};

// Search modes (at most one runs).
enum : DWORD {
    RMODE_SETTLE = 0x1,
    RMODE_REPEAT = 0x2,
    RMODE_SEEK = 0x20,
    RMODE_BSM = 0x100,
    RMODE_PRESETSCAN = 0x200,
    RMODE_ALL = RMODE_SETTLE | RMODE_REPEAT | RMODE_SEEK | RMODE_BSM | RMODE_PRESETSCAN,
};

// Notifications of a radio model (its model id, the code in the kind).
enum : int {
    RN_STOPPED = 1,       // 0: the tuner stopped or the status pair changed
    RN_TUNEFAILED = 2,    // the bridge's result
    RN_BANDLOADED = 6,    // 0
    RN_FREQUENCY = 8,     // the frequency to show
    RN_TUNED = 13,        // the tuned frequency
    RN_RECEPTION = 20,    // 1 when the level before was above 0
    RN_LEVEL = BMN_LEVEL, // the signal level (what the status views show)
    RN_VIDEOREADY = 34,   // signal level > 0
    RN_VIDEOON = 35,      // signal level > 0
    RN_VIDEOOFF = 36,     // signal level > 0
    RN_TEXT1 = 40,        // text not empty
    RN_TEXT2 = 41,        // text not empty
    RN_LIST = 42,         // list not empty
    RN_SCANCOUNT = 46,    // a channel scan began: the channels it covers
    RN_SCANEND = 47,      // 1 complete, 0 cancelled
    RN_SCANFOUND = 49,    // a channel scan went on: the channels searched so far
    RN_SEEKSTART = 51,    // frequency
    RN_SEEKSTATION = 52,  // frequency
    RN_SEEKEND = 55,      // frequency
    RN_REBIND = 201,      // band index: the views bind every child again
    RN_BAND = 202,        // band index
    RN_REGION = 203,      // region
    RN_PRESET = 204,      // current preset index
    RN_PRESETSTORED = 205,
    RN_PRESETADDED = 206, // index, -1 appended
    RN_PRESETREMOVED = 207,
    RN_PRESETSCLEARED = 208,
    RN_SEEKDONE = 209, // the bridge's seek ended: frequency
    RN_BSMCANDIDATE = 214,
    RN_BSMEND = 215,     // 1 finished, 0 cancelled
    RN_PSCANSTART = 219, // start index
    RN_PSCANSTEP = 220,  // preset index
    RN_PSCANEND = 221,   // 1 finished, 0 ended by another mode
};

// Status bits a radio model uses beside the held resources.
enum : DWORD {
    RSB_HELD = 0x555,
    RSB_VIDEOHELD = 0x444,
    RSB_PLACEPENDING = 0x20000000,
};

// Kernel events a radio model broadcasts.
enum : int {
    RKE_TUNESTART = 12,
    RKE_VIDEORESUMED = 37,
    RKE_VIDEOPAUSED = 38,
    RKE_BSMSTART = 213,
};

// Reasons given to SaveLastStatus.
enum : int {
    RSAVE_SOURCE = -1, // arm the status block timer unless a seek runs
    RSAVE_ALL = 0,     // write the record
    RSAVE_TUNE = 1,    // arm the status block timer
    RSAVE_BAND = 2,    // band or region: the list upkeep and the block now
    RSAVE_LIST = 3,    // write the record (presets, list)
    RSAVE_LISTADD = 4, // write the record (the list grew)
};

// Levels of the status poll's scaling (SignalLevel).
enum : int {
    RLEVEL_FLOOR = 5,
    RLEVEL_HIGH = 10000,
    RLEVEL_MIDDLE = 8000,
    RLEVEL_LOW = 5000,
};

// Search timers (ms).
inline constexpr int kRadioSettleMs = 500;
inline constexpr int kRadioRepeatMs = 50;
inline constexpr int kRadioPresetScanMs = 5000;
inline constexpr DWORD kRadioRetuneWaitMs = 100;
inline constexpr int kRadioEmptyFrequency = 0x7FFFFFFF;
inline constexpr int kRadioNoVideoMode = -100;
inline constexpr int kRadioNoVideoRequest = -2;
inline constexpr DWORD kRadioMainViewBit = 0x20000000;

struct RadioBand {
    int number = 0;
    int first = 0;
    int last = -1;
    int step = 0;
    std::vector<IxString> names; // one per frequency of the plan (television bands)
    int current = -1;
    std::vector<int> presets;
    int currentPreset = -1;
    int region = -1;
    std::vector<int> found; // ascending

    bool HasPlan() const { return first >= 0 && last >= first && step > 0; }
    bool InPlan(int f) const { return HasPlan() && f >= first && f <= last; }
};

struct RadioBandGroup {
    int id = 0;
    std::vector<RadioBand> bands;
    int current = -1;
};

class RadioModel : public IxModel {
    friend class RadioChannelScan;
    friend class RadioReception;
    friend class RadioSearch;
    friend class RadioVideo;

public:
    // Takes the bridge (deleted with the model); one group of bandCount
    // bands, each loaded from the bridge.
    RadioModel(int modelId, devices::XxBridgeDevice* bridge, int groupId, int bandCount, int presetCapacity,
               int videoReadyMs);
    ~RadioModel() override;

    // Once: the bridge's Initialize with the unit's start word, then the
    // current band of the first group with a valid index.
    void SystemStart();
    // The start word handed to the bridges' Initialize.
    static void SetStartWord(DWORD word);

    // ---- The kernel's entries ----
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override;
    BOOL IsTunerTuning() const override { return m_nState == RADIO_TUNING; }
    // The reception level the status views show; -1 unknown.
    int GetIndicatorValue() const override { return m_reception.GetSignalLevel(); }
    // The center's hide-video count: the video pauses while it is hidden.
    void HideVideo(BOOL on) override { m_video.PauseVideo(on); }

    // The main screen shows the model (the status bit kRadioMainViewBit).
    void SetMainViewShown(BOOL on)
    {
        m_dwStatus = on ? (m_dwStatus | kRadioMainViewBit) : (m_dwStatus & ~kRadioMainViewBit);
    }

    // ---- Queries ----
    int GetState() const { return m_nState; }
    BOOL IsIdle() const { return m_nState == RADIO_IDLE; }
    BOOL IsScanning() const { return m_nState == RADIO_SCANNING; }
    BOOL IsTuning() const { return m_nState == RADIO_TUNING; }
    // The model holds a zone's audio or video.
    BOOL HoldsSource() const;
    int GetTunedFrequency() const { return m_nTuned; }
    int GetFrequency() const { return m_pBand ? m_pBand->current : -1; }
    const RadioBand* GetBand() const { return m_pBand; }
    int GetBandIndex() const;
    int GetBandCount() const;
    int GetBandGroupId() const;
    const std::vector<int>* GetPresets() const { return m_pBand ? &m_pBand->presets : nullptr; }
    const std::vector<int>* GetFoundList() const { return m_pBand ? &m_pBand->found : nullptr; }
    int GetPresetCapacity() const { return m_nPresetCapacity; }
    int GetPresetCount() const;
    int GetCurrentPreset() const { return m_pBand ? m_pBand->currentPreset : -1; }
    BOOL HasCurrentPreset() const { return GetCurrentPreset() >= 0; }
    int GetPresetFrequency(int index) const;
    int GetPresetIndexOf(int frequency) const;
    BOOL IsPreset(int frequency) const { return GetPresetIndexOf(frequency) >= 0; }
    BOOL PresetsFull() const { return GetPresetCount() >= m_nPresetCapacity; }
    BOOL GetChannelName(int frequency, IxString& name) const;
    int GetRegion() const { return m_pBand ? m_pBand->region : -1; }
    BOOL GetStationName(int frequency, IxString& name) const;
    devices::XxBridgeDevice* GetBridge() const { return m_pBridge; }
    int GetBandChannelCount() const;

    // ---- Tuning ----
    virtual int Tune(int frequency);
    int TuneCurrent();
    int TuneTo(int frequency);
    int TunePreset(int index);
    int RetuneCurrent();
    int SetBandCurrent(int frequency);
    int StopTuner();

    // ---- Bands, regions and presets ----
    int SelectBand(int index);
    int SetRegion(int region);
    int SelectPreset(int index, BOOL notify);
    int StorePreset(int index, int frequency);
    int AddPreset(int index, int frequency);
    int RemovePreset(int index);
    int SelectNextPreset();
    int SelectPrevPreset();
    int SelectPresetWrapped(int index);

    // ---- The collaborators ----
    RadioSearch& Search() { return m_search; }
    const RadioSearch& Search() const { return m_search; }
    // The band's found list, for a model that keeps one; else null.
    IxListedStations* ListedStations() const { return m_pListed; }
    RadioVideo& Video() { return m_video; }
    RadioChannelScan& Scan() { return m_scan; }
    const RadioChannelScan& Scan() const { return m_scan; }
    RadioReception& Reception() { return m_reception; }
    const RadioReception& Reception() const { return m_reception; }
    const RadioVideo& Video() const { return m_video; }

    // ---- Overridable steps ----
    virtual void StopOnCleanup(int argument);
    virtual BOOL ValidateBand(RadioBand& band);
    virtual int SignalLevel(int a, int b, int c) const;
    virtual void CompletePresets();
    virtual void RadioListUpkeep(int mode, int frequency = -1);
    virtual BOOL LoadLastStatus();
    virtual void SaveLastStatus(int reason, int value);

protected:
    // Set by a model that keeps a found list when it is made.
    IxListedStations* m_pListed = nullptr;

    RadioBand* CurrentBand() { return m_pBand; }
    RadioBandGroup* Group(int index);
    BOOL IsOwnBridge(LPARAM handle) const;
    void OnBridgeReport(int event);
    void ConfirmTune();
    void SetBridgeVolume();
    BOOL LoadBand(RadioBand& band);
    void OnTimer(UINT_PTR id);
    void NotifyPresetIfChanged(int before);

    int m_bStarted = 0;
    devices::XxBridgeDevice* m_pBridge;
    int m_nTuned = -1;
    std::vector<RadioBandGroup> m_groups;
    int m_nPresetCapacity;
    RadioBand* m_pBand = nullptr;
    int m_nState = RADIO_IDLE;
    RadioReception m_reception;
    RadioChannelScan m_scan;
    RadioSearch m_search;
    RadioVideo m_video;
};

// The found list of a model the screen may not hold yet.
inline IxListedStations* ListedStationsOf(const RadioModel* model)
{
    return model ? model->ListedStations() : nullptr;
}

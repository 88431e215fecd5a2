/*
 * Drives one tuner bridge for a radio source. The constructor builds a single band group loaded
 * from the bridge. SystemStart initializes the bridge and points m_pBand at the first usable band,
 * which the scan, search, reception and video helpers share through the model. A tune takes two
 * steps: Tune hands the frequency to the bridge and leaves RADIO_TUNING, and the bridge's Tuned
 * report, arriving as an RMA_TUNERREPORT action, completes it in ConfirmTune. TakeSource and
 * ReleaseSource activate and deactivate the bridge around the source hand-over.
 */
#include "Source/models/RadioModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <map>
#include <string>

using devices::TunerResult;

namespace {

// Reports of the tuner bridges that the bridge base does not name.
enum : int {
    // Dispatched in OnBridgeReport: RREP_TEXT2 goes to the reception as a text change with FALSE,
    // and RREP_LIST goes to its list change.
    RREP_TEXT2 = 41,
    RREP_LIST = 42,
};

// Set by SetStartWord and given to the bridge only once, at SystemStart, so it must be set before
// then to take effect.
DWORD g_startWord = 0;

void Broadcast(int id, LPARAM value)
{
    // Without a kernel the broadcast is skipped.
    if (IxGetKernel())
        IxBroadcast(static_cast<WORD>(id), static_cast<WORD>(AEV_DEFAULT), value);
}

} // namespace

void RadioModel::SetStartWord(DWORD word)
{
    g_startWord = word;
}

RadioModel::RadioModel(int modelId, devices::XxBridgeDevice* bridge, int groupId, int bandCount, int presetCapacity,
                       int videoReadyMs)
    : IxModel(modelId), m_pBridge(bridge), m_nPresetCapacity(presetCapacity), m_reception(*this), m_scan(*this),
      m_search(*this), m_video(*this, videoReadyMs)
{
    // The group is pushed before the bands load, because LoadBand asks GetBandGroupId, which reads
    // the front group.
    RadioBandGroup group;
    group.id = groupId;
    group.bands.resize(static_cast<std::size_t>(std::max(bandCount, 0)));
    m_groups.push_back(std::move(group));
    // m_pBand is not set here; SystemStart sets it.
    for (RadioBand& band : m_groups.front().bands)
        LoadBand(band);
}

RadioModel::~RadioModel()
{
    // The model owns the bridge: it is cleaned up and deleted here, after the model's timer is
    // killed.
    IxKillTimer(this, 0);
    if (m_pBridge) {
        m_pBridge->Cleanup();
        delete m_pBridge;
    }
}

void RadioModel::SystemStart()
{
    if (m_bStarted)
        return;
    m_bStarted = 1;
    if (m_pBridge)
        m_pBridge->Initialize(g_startWord);
    for (RadioBandGroup& group : m_groups) {
        const int count = static_cast<int>(group.bands.size());
        // An out-of-range current band becomes 0, or -1 in an empty group.
        if (group.current < 0 || group.current >= count)
            group.current = count > 0 ? 0 : -1;
    }
    for (RadioBandGroup& group : m_groups) {
        // m_pBand points at the first group with a current band, and is left as it was when there
        // is none.
        if (group.current >= 0) {
            m_pBand = &group.bands[static_cast<std::size_t>(group.current)];
            return;
        }
    }
}

RadioBandGroup* RadioModel::Group(int index)
{
    return index >= 0 && index < static_cast<int>(m_groups.size()) ? &m_groups[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

BOOL RadioModel::IsOwnBridge(LPARAM handle) const
{
    if (!m_pBridge)
        return FALSE;
    // The report's value is a weak handle; the report belongs to this model only when it names
    // this bridge's worker thread.
    return IxWeakRef<IxWorkerThread>::Adopt(handle).Get() == static_cast<IxWorkerThread*>(m_pBridge);
}

BOOL RadioModel::HoldsSource() const
{
    return (m_dwStatus & RSB_HELD) != 0;
}

// ---------------------------------------------------------------------------
// Queries

int RadioModel::GetBandIndex() const
{
    return m_groups.empty() ? -1 : m_groups.front().current;
}

int RadioModel::GetBandCount() const
{
    return m_groups.empty() ? 0 : static_cast<int>(m_groups.front().bands.size());
}

int RadioModel::GetBandGroupId() const
{
    return m_groups.empty() ? -1 : m_groups.front().id;
}

int RadioModel::GetPresetCount() const
{
    return m_pBand ? static_cast<int>(m_pBand->presets.size()) : 0;
}

int RadioModel::GetPresetFrequency(int index) const
{
    const int count = GetPresetCount();
    // A negative index means the last preset: -1 with 4 presets reads index 3, and an empty list
    // gives -1.
    if (index < 0)
        index = count - 1;
    if (index < 0 || index >= count)
        return -1;
    return m_pBand->presets[static_cast<std::size_t>(index)];
}

int RadioModel::GetPresetIndexOf(int frequency) const
{
    if (!m_pBand)
        return -1;
    // Any frequency below the band's first, such as -1, means the current frequency.
    if (frequency < m_pBand->first)
        frequency = m_pBand->current;
    const int current = m_pBand->currentPreset;
    // The current preset is checked first, so among duplicate frequencies it wins over an earlier
    // equal one.
    if (current >= 0 && current < GetPresetCount() && m_pBand->presets[static_cast<std::size_t>(current)] == frequency)
        return current;
    const auto it = std::find(m_pBand->presets.begin(), m_pBand->presets.end(), frequency);
    return it == m_pBand->presets.end() ? -1 : static_cast<int>(it - m_pBand->presets.begin());
}

BOOL RadioModel::GetChannelName(int frequency, IxString& name) const
{
    if (!m_pBand || !m_pBand->InPlan(frequency))
        return FALSE;
    // The name's index is the step count from the first frequency: first 100, step 5 and frequency
    // 110 give index 2.
    const auto index = static_cast<std::size_t>((frequency - m_pBand->first) / m_pBand->step);
    if (index >= m_pBand->names.size())
        return FALSE;
    name = m_pBand->names[index];
    return TRUE;
}

BOOL RadioModel::GetStationName(int frequency, IxString& name) const
{
    return m_pBridge && m_pBridge->GetStationName(frequency, &name) != 0;
}

int RadioModel::GetBandChannelCount() const
{
    if (!m_pBand || m_pBand->first < 0)
        return 0;
    // Counts the frequencies from first to last inclusive: first 10 and last 20 give 11.
    return m_pBand->last - m_pBand->first + 1;
}

int RadioModel::SignalLevel(int a, int b, int c) const
{
    // A known level c is used as it is; otherwise a is scaled down by b: above RLEVEL_HIGH to 60%,
    // above RLEVEL_MIDDLE to 80%, above RLEVEL_LOW to 90%. So a=50 in the middle step gives 40,
    // and anything under RLEVEL_FLOOR reads 0.
    if (c >= 0)
        return c;
    int level = a;
    if (b > RLEVEL_HIGH)
        level = a * 6 / 10;
    else if (b > RLEVEL_MIDDLE)
        level = a * 8 / 10;
    else if (b > RLEVEL_LOW)
        level = a * 9 / 10;
    return level < RLEVEL_FLOOR ? 0 : level;
}

// ---------------------------------------------------------------------------
// Tuning

int RadioModel::StopTuner()
{
    m_reception.StopPollTimer();
    m_video.Stopped();
    // Clearing the tuned frequency lets the next Tune of the same frequency reach the bridge.
    m_nTuned = -1;
    m_reception.Clear();
    Notify(RN_STOPPED, 0);
    // RN_STOPPED goes out every time, but the bridge is stopped only when the tuner was not
    // already idle.
    if (m_nState != RADIO_IDLE) {
        m_nState = RADIO_IDLE;
        if (m_pBridge)
            m_pBridge->Stop();
    }
    return 1;
}

int RadioModel::Tune(int frequency)
{
    // A frequency already tuned or being tuned is not sent again.
    if (frequency == m_nTuned)
        return 1;
    StopTuner();
    m_reception.StopPollTimer();
    m_nState = RADIO_TUNING;
    m_nTuned = frequency;
    SaveLastStatus(RSAVE_TUNE, RADIO_TUNING);
    Broadcast(RKE_TUNESTART, frequency);
    const BOOL held = HoldsSource();
    // Only while the source is held is the mute count raised around SetFreq, with the count up and
    // down paired.
    if (held)
        MuteCountUp();
    const TunerResult result = m_pBridge ? m_pBridge->SetFreq(frequency) : TunerResult::DeviceFailure;
    if (held)
        MuteCountDown();
    if (result == TunerResult::Done) {
        // Done only means the bridge took the request: the state stays RADIO_TUNING until the
        // Tuned report reaches ConfirmTune.
        m_video.TuneTaken();
        return 1;
    }
    // A refused tune leaves nothing tuned: a retry of the same frequency
    // goes to the bridge again.
    m_nState = RADIO_IDLE;
    m_nTuned = -1;
    Notify(RN_TUNEFAILED, static_cast<LPARAM>(result));
    return 0;
}

int RadioModel::TuneCurrent()
{
    if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL || m_nState == RADIO_TUNING)
        return 0;
    // The searches end first, even when no band lets the tune go on.
    m_search.EndAll();
    if (!m_pBand || m_pBand->current < 0)
        return 0;
    return Tune(m_pBand->current);
}

int RadioModel::TuneTo(int frequency)
{
    if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL || m_nState == RADIO_TUNING)
        return 0;
    if (!m_pBand || !m_pBand->InPlan(frequency))
        return 0;
    m_pBand->current = frequency;
    return TuneCurrent();
}

int RadioModel::TunePreset(int index)
{
    const int frequency = index >= 0 ? GetPresetFrequency(index) : -1;
    // An index out of range yields -1, and any frequency not above 0 is refused.
    if (frequency <= 0)
        return 0;
    return TuneTo(frequency);
}

int RadioModel::RetuneCurrent()
{
    // Skips TuneCurrent's state checks and search ends; Tune still ignores the frequency already
    // tuned.
    return m_pBand ? Tune(m_pBand->current) : 0;
}

int RadioModel::SetBandCurrent(int frequency)
{
    if (!m_pBand || !m_pBand->HasPlan())
        return -1;
    // Clamped to the plan without tuning: a frequency above last becomes last.
    m_pBand->current = std::clamp(frequency, m_pBand->first, m_pBand->last);
    return m_pBand->current;
}

void RadioModel::ConfirmTune()
{
    if (m_nState != RADIO_TUNING)
        return;
    if (!m_pBand || m_pBand->current != m_nTuned) {
        // The user moved on while the tune ran: tune where they are now.
        Sleep(kRadioRetuneWaitMs);
        // Idle is set first because TuneCurrent refuses to run in RADIO_TUNING.
        m_nState = RADIO_IDLE;
        TuneCurrent();
        return;
    }
    m_nState = RADIO_TUNED;
    Notify(RN_TUNED, m_nTuned);
    SetBridgeVolume();
    if (m_pBridge)
        m_pBridge->TuneCompleted();
    m_video.Tuned();
    m_reception.Tuned();
}

void RadioModel::SetBridgeVolume()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    const int level = center ? center->GetVolumeLevel() : 0;
    const int answer = m_pBridge ? m_pBridge->SetVolume(level) : -1;
    // The model's volume is the center's level when the bridge answers 0, else -1; without a
    // center the level is 0.
    SetVolume(answer == 0 ? level : -1);
}

// ---------------------------------------------------------------------------
// Bands

BOOL RadioModel::LoadBand(RadioBand& band)
{
    devices::TunerBandPlan plan{};
    const int groupId = GetBandGroupId();
    // A plan with a negative first, first above last, or a step not above 0 is refused with
    // RN_BANDLOADED 0, leaving the band unchanged.
    if (!m_pBridge || !m_pBridge->GetBand(groupId, &plan) || plan.first < 0 || plan.first > plan.last
        || plan.step <= 0) {
        Notify(RN_BANDLOADED, 0);
        return FALSE;
    }
    band.number = plan.bandId;
    band.first = plan.first;
    band.last = plan.last;
    band.step = plan.step;
    band.names.clear();
    for (int f = plan.first; f <= plan.last; f += plan.step) {
        IxString name;
        // One missing name empties the whole list, so GetChannelName then answers FALSE for every
        // frequency while the plan stays.
        if (!m_pBridge->GetChannelName(f, &name)) {
            band.names.clear();
            break;
        }
        band.names.push_back(name);
    }
    // The n-th repetition of a name gets n blanks, so that every name of a
    // band is distinct.
    std::map<std::u16string, int> seen;
    for (IxString& name : band.names) {
        // The count is read before the append and keyed by the name as loaded: A, B, A, A become
        // A, B, A with one blank, A with two blanks.
        const int repeats = seen[std::u16string(name.Text())]++;
        for (int i = 0; i < repeats; ++i)
            name.Append(u" ", 1);
    }
    return TRUE;
}

BOOL RadioModel::ValidateBand(RadioBand& band)
{
    BOOL unchanged = TRUE;
    // A current frequency beyond last resets it to first, or to -1 when last is negative, and
    // drops the presets; otherwise any preset beyond last drops them all. FALSE means something
    // changed.
    if (band.current > band.last) {
        band.current = band.last < 0 ? -1 : band.first;
        band.presets.clear();
        unchanged = FALSE;
    } else if (std::any_of(band.presets.begin(), band.presets.end(), [&band](int f) { return f > band.last; })) {
        band.presets.clear();
        unchanged = FALSE;
    }
    return unchanged;
}

void RadioModel::CompletePresets()
{
    if (!m_pBand || !m_pBand->HasPlan())
        return;
    // The limit is the smaller of the capacity and the number of names: capacity 6, 3 presets and
    // 10 names add the 3 lowest plan frequencies that are not already presets.
    const auto limit = std::min(static_cast<std::size_t>(std::max(m_nPresetCapacity, 0)), m_pBand->names.size());
    for (int f = m_pBand->first; f <= m_pBand->last && m_pBand->presets.size() < limit; f += m_pBand->step)
        if (std::find(m_pBand->presets.begin(), m_pBand->presets.end(), f) == m_pBand->presets.end())
            m_pBand->presets.push_back(f);
}

void RadioModel::RadioListUpkeep(int, int) {}

BOOL RadioModel::LoadLastStatus()
{
    return FALSE;
}

void RadioModel::SaveLastStatus(int, int) {}

int RadioModel::SelectBand(int index)
{
    RadioBandGroup* group = Group(0);
    if (!group || index < 0 || index >= static_cast<int>(group->bands.size()))
        return 0;
    // The band already selected is a no-op once m_pBand is set.
    if (index == group->current && m_pBand)
        return 1;
    m_search.EndAll();
    group->current = index;
    m_pBand = &group->bands[static_cast<std::size_t>(index)];
    Notify(RN_BAND, index);
    // Another band: its plan, channels and presets differ, so the views
    // show everything again.
    Notify(RN_REBIND, index);
    SaveLastStatus(RSAVE_BAND, 0);
    TuneCurrent();
    return 1;
}

int RadioModel::SetRegion(int region)
{
    if (!m_pBand)
        return 0;
    if (m_pBand->region == region)
        return 1;
    m_search.EndAll();
    m_pBand->region = region;
    if (m_pBridge)
        m_pBridge->SetRegion(region);
    Notify(RN_REGION, region);
    SaveLastStatus(RSAVE_BAND, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Presets

int RadioModel::SelectPreset(int index, BOOL notify)
{
    if (!m_pBand)
        return 0;
    // An index out of range selects no preset (-1).
    if (index < 0 || index >= GetPresetCount())
        index = -1;
    if (index == m_pBand->currentPreset)
        return 1;
    m_pBand->currentPreset = index;
    SaveLastStatus(RSAVE_TUNE, 0);
    if (notify)
        Notify(RN_PRESET, index);
    return 1;
}

int RadioModel::StorePreset(int index, int frequency)
{
    // Only an existing slot is overwritten; a negative frequency stores the current one.
    if (!m_pBand || index < 0 || index >= GetPresetCount())
        return 0;
    if (frequency < 0)
        frequency = m_pBand->current;
    int& slot = m_pBand->presets[static_cast<std::size_t>(index)];
    if (slot == frequency)
        return 1;
    slot = frequency;
    RadioListUpkeep(2, frequency);
    Notify(RN_PRESETSTORED, index);
    return 1;
}

int RadioModel::AddPreset(int index, int frequency)
{
    if (!m_pBand || m_nPresetCapacity <= 0)
        return -1;
    if (frequency < 0)
        frequency = m_pBand->current;
    std::vector<int>& presets = m_pBand->presets;
    int& current = m_pBand->currentPreset;
    // A full list loses its last preset first: capacity 3, presets [a, b, c] with current 2 and
    // AddPreset(0, x) drop c, reset current to -1 and give [x, a, b].
    if (static_cast<int>(presets.size()) >= m_nPresetCapacity) {
        presets.pop_back();
        // The current preset may have been the one dropped.
        if (current >= static_cast<int>(presets.size()))
            current = -1;
        Notify(RN_PRESETREMOVED, static_cast<LPARAM>(presets.size()));
    }
    // An index outside the list appends and returns the new last index.
    if (index >= 0 && index < static_cast<int>(presets.size())) {
        presets.insert(presets.begin() + index, frequency);
        // The current preset keeps its station: it moves down with it.
        if (current >= index)
            ++current;
        RadioListUpkeep(0);
        Notify(RN_PRESETADDED, index);
        return index;
    }
    presets.push_back(frequency);
    RadioListUpkeep(0);
    Notify(RN_PRESETADDED, -1);
    return static_cast<int>(presets.size()) - 1;
}

int RadioModel::RemovePreset(int index)
{
    if (!m_pBand)
        return 0;
    std::vector<int>& presets = m_pBand->presets;
    if (index >= 0 && index < static_cast<int>(presets.size())) {
        if (m_pBand->currentPreset == index) {
            m_pBand->currentPreset = -1;
            Notify(RN_PRESET, -1);
        } else if (m_pBand->currentPreset > index) {
            --m_pBand->currentPreset;
        }
        presets.erase(presets.begin() + index);
        RadioListUpkeep(-1);
        // A removed preset is kept at once, like a stored one.
        SaveLastStatus(RSAVE_LIST, 0);
        Notify(RN_PRESETREMOVED, index);
        return 1;
    }
    // An out-of-range index on a non-empty list clears every preset; only an empty list answers 0.
    if (presets.empty())
        return 0;
    if (m_pBand->currentPreset >= 0) {
        m_pBand->currentPreset = -1;
        Notify(RN_PRESET, -1);
    }
    presets.clear();
    RadioListUpkeep(-1);
    SaveLastStatus(RSAVE_LIST, 0);
    Notify(RN_PRESETSCLEARED, 0);
    return 1;
}

int RadioModel::SelectPresetWrapped(int index)
{
    const int count = GetPresetCount();
    if (count <= 0)
        return 0;
    // Wraps both ways: count gives 0, and -1 gives count - 1.
    if (index > count - 1)
        index = 0;
    else if (index < 0)
        index = count - 1;
    // The preset is selected and notified before the tune; the result is TunePreset's.
    SelectPreset(index, TRUE);
    return TunePreset(index);
}

int RadioModel::SelectNextPreset()
{
    return SelectPresetWrapped(GetCurrentPreset() + 1);
}

int RadioModel::SelectPrevPreset()
{
    return SelectPresetWrapped(GetCurrentPreset() - 1);
}

void RadioModel::NotifyPresetIfChanged(int before)
{
    if (m_pBand && m_pBand->currentPreset != before)
        Notify(RN_PRESET, m_pBand->currentPreset);
}

void RadioModel::StopOnCleanup(int)
{
    // Abandon ends a running scan with RN_SCANEND 0 before the state is forced idle.
    m_scan.Abandon();
    m_nState = RADIO_IDLE;
}

// ---------------------------------------------------------------------------
// Source hand-over and the kernel's entries

DWORD RadioModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    // Read before the base call, so the bridge is activated and the video-hidden bit cleared only
    // on the first take.
    const BOOL heldBefore = HoldsSource();
    const DWORD result = IxModel::TakeSource(granted, flags, zone);
    if (!heldBefore) {
        m_dwStatus &= ~MSB_VIDEOHIDDEN;
        if (m_pBridge)
            m_pBridge->Activate(true, static_cast<int>(m_dwStatus));
    }
    if (flags & MRF_VIDEO)
        m_video.Requested(zone);
    // When RSB_PLACEPENDING is set, the video is applied with 0 once video is requested.
    if ((flags & MRF_VIDEO) && (m_dwStatus & RSB_PLACEPENDING))
        m_video.ApplyVideo(0);
    // Only an idle tuner on a held source with a band and a bridge is prepared: the band group and
    // region go to the bridge before the current frequency is tuned.
    if (m_nState == RADIO_IDLE && HoldsSource() && m_pBand && m_pBridge) {
        m_pBridge->SelectBandGroup(GetBandGroupId());
        if (m_pBand->region >= 0)
            m_pBridge->SetRegion(m_pBand->region);
        if (m_pBand->current >= 0)
            TuneCurrent();
    }
    return result;
}

DWORD RadioModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    const DWORD result = IxModel::ReleaseSource(granted, flags, zone);
    if (flags & MRF_VIDEO)
        m_video.ApplyVideo(1);
    // A release that leaves the source held stops nothing.
    if (HoldsSource())
        return result;
    // Full release order: save, end the scan and the searches, kill the timer, stop the tuner,
    // deactivate the bridge, release the video, then allow a new scan.
    SaveLastStatus(RSAVE_ALL, static_cast<int>(flags));
    m_scan.Abandon();
    m_search.EndAll();
    IxKillTimer(this, 0);
    StopTuner();
    if (m_pBridge)
        m_pBridge->Activate(false, 0);
    m_video.Released();
    m_scan.Released();
    return result;
}

int RadioModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case RMA_MICOMARGS:
        // The three words go to the bridge only for AEV_ARGS with a non-null parameter.
        if (m_pBridge && kind == AEV_ARGS && param) {
            const auto* args = reinterpret_cast<const LPARAM*>(param);
            const DWORD words[3]
                = {static_cast<DWORD>(args[0]), static_cast<DWORD>(args[1]), static_cast<DWORD>(args[2])};
            m_pBridge->Event(kind, words, 3);
        }
        return 0;
    case RMA_TUNERREPORT:
        // Reports of other bridges are ignored.
        if (IsOwnBridge(param))
            OnBridgeReport(kind);
        return 0;
    case RMA_AUDIOCHANGED:
        if (m_pBridge && HoldsSource())
            m_pBridge->AudioIsChanged(static_cast<int>(param), static_cast<int>(m_dwStatus));
        return 0;
    case RMA_CLEANUP:
        // Only parameters 0 and 1 stop the tuner.
        if (param == 0 || param == 1)
            StopOnCleanup(static_cast<int>(param));
        return 0;
    default:
        return 0;
    }
}

void RadioModel::OnBridgeReport(int event)
{
    using devices::TunerReport;
    switch (event) {
    case static_cast<int>(TunerReport::Tuned):
        // A Tuned report while the source is not held is dropped.
        if (HoldsSource())
            ConfirmTune();
        return;
    case static_cast<int>(TunerReport::VideoReady):
        m_video.VideoReady();
        return;
    case static_cast<int>(TunerReport::VideoOn):
        m_video.VideoOn();
        return;
    case static_cast<int>(TunerReport::VideoOff):
        m_video.VideoOff();
        return;
    case static_cast<int>(TunerReport::TextChanged):
    case RREP_TEXT2: {
        // TRUE for TextChanged, FALSE for RREP_TEXT2.
        m_reception.TextChanged(event == static_cast<int>(TunerReport::TextChanged));
        return;
    }
    case RREP_LIST:
        m_reception.ListChanged();
        return;
    case static_cast<int>(TunerReport::StationFound):
    case static_cast<int>(TunerReport::SearchEnded):
        m_search.OnStationReport(event == static_cast<int>(TunerReport::StationFound));
        return;
    case static_cast<int>(TunerReport::ScanCount):
    case static_cast<int>(TunerReport::ScanChannel):
        m_scan.OnScanProgress(event);
        return;
    case static_cast<int>(TunerReport::ScanComplete):
        m_scan.EndScan(TRUE);
        return;
    case static_cast<int>(TunerReport::ScanCancelled):
        // A cancel report after Abandon finds the model idle and is dropped.
        if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL)
            m_scan.EndScan(FALSE);
        return;
    default:
        return;
    }
}

LRESULT RadioModel::MessageIsInvoked(int message, LPARAM parameter)
{
    if (message != IXEV_TIMER)
        return 0;
    // Only timer messages are handled, answering 1.
    OnTimer(static_cast<UINT_PTR>(parameter));
    return 1;
}

void RadioModel::OnTimer(UINT_PTR id)
{
    // A timer id goes to the search, then the video, then the reception; the first that takes it
    // ends the routing.
    if (!m_search.OnTimer(id) && !m_video.OnTimer(id))
        m_reception.OnTimer(id);
}

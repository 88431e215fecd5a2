#include "Source/models/RadioModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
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
    RREP_VIDEOOFF = 36,
    RREP_TEXT2 = 41,
    RREP_LIST = 42,
};

// Status bits a radio model uses beside the held resources.
enum : DWORD {
    RSB_HELD = 0x555,
    RSB_VIDEOHELD = 0x444,
    RSB_PLACEPENDING = 0x20000000,
};

// Levels of the status poll's scaling.
enum : int {
    RLEVEL_FLOOR = 5,
    RLEVEL_HIGH = 10000,
    RLEVEL_MIDDLE = 8000,
    RLEVEL_LOW = 5000,
};

DWORD g_startWord = 0;

void Broadcast(int id, LPARAM value)
{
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
    : IxModel(modelId), m_pBridge(bridge), m_nPresetCapacity(presetCapacity), m_nVideoReadyDelay(videoReadyMs)
{
    RadioBandGroup group;
    group.id = groupId;
    group.bands.resize(static_cast<std::size_t>(std::max(bandCount, 0)));
    m_groups.push_back(std::move(group));
    for (RadioBand& band : m_groups.front().bands)
        LoadBand(band);
}

RadioModel::~RadioModel()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, 0);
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
        if (group.current < 0 || group.current >= count)
            group.current = count > 0 ? 0 : -1;
    }
    for (RadioBandGroup& group : m_groups) {
        if (group.current >= 0) {
            m_pBand = &group.bands[static_cast<std::size_t>(group.current)];
            return;
        }
    }
}

UINT_PTR RadioModel::TimerOf(const int& word) const
{
    return IxTimerId(&word);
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
    return IxWeakRef<IxWorkerThread>::Adopt(handle).Get() == static_cast<IxWorkerThread*>(m_pBridge);
}

BOOL RadioModel::HoldsSource() const
{
    return (m_dwStatus & RSB_HELD) != 0;
}

BOOL RadioModel::HoldsVideo() const
{
    return (m_dwStatus & RSB_VIDEOHELD) != 0;
}

// ---------------------------------------------------------------------------
// Queries

BOOL RadioModel::NeedsScan() const
{
    return !m_bScanRequested && m_pBand && m_pBand->first < 0;
}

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
    if (frequency < m_pBand->first)
        frequency = m_pBand->current;
    const int current = m_pBand->currentPreset;
    if (current >= 0 && current < GetPresetCount() && m_pBand->presets[static_cast<std::size_t>(current)] == frequency)
        return current;
    const auto it = std::find(m_pBand->presets.begin(), m_pBand->presets.end(), frequency);
    return it == m_pBand->presets.end() ? -1 : static_cast<int>(it - m_pBand->presets.begin());
}

BOOL RadioModel::GetChannelName(int frequency, IxString& name) const
{
    if (!m_pBand || !m_pBand->InPlan(frequency))
        return FALSE;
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
    return m_pBand->last - m_pBand->first + 1;
}

int RadioModel::GetSignal()
{
    if (m_nState == RADIO_TUNED && m_nLevel < 0 && m_pBridge) {
        devices::TunerStatus status;
        if (m_pBridge->GetStatus(&status) == TunerResult::Done)
            m_nLevel = SignalLevel(status.a, status.b, status.c);
    }
    return m_nLevel;
}

int RadioModel::SignalLevel(int a, int b, int c) const
{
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
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->KillTimer(this, TimerOf(m_nPollInterval));
        kernel->KillTimer(this, TimerOf(m_nVideoReadyTimer));
    }
    if (!m_bKeepVideo)
        m_dwStatus &= ~(MSB_VIDEOREADY | MSB_VIDEOON);
    m_nTuned = -1;
    m_nLevel = -1;
    m_status[0] = m_status[1] = -1;
    m_strText1.Release();
    m_strText2.Release();
    m_listData.clear();
    Notify(RN_STOPPED, 0);
    if (m_nState != RADIO_IDLE) {
        m_nState = RADIO_IDLE;
        if (m_pBridge)
            m_pBridge->Stop();
    }
    return 1;
}

int RadioModel::Tune(int frequency)
{
    if (frequency == m_nTuned)
        return 1;
    StopTuner();
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, TimerOf(m_nPollInterval));
    m_nState = RADIO_TUNING;
    m_nTuned = frequency;
    SaveLastStatus(RSAVE_TUNE, RADIO_TUNING);
    Broadcast(RKE_TUNESTART, frequency);
    const BOOL held = HoldsSource();
    if (held)
        MuteCountUp();
    const TunerResult result = m_pBridge ? m_pBridge->SetFreq(frequency) : TunerResult::DeviceFailure;
    if (held)
        MuteCountDown();
    if (result == TunerResult::Done) {
        if (m_nVideoOffDelay < 0) {
            m_dwStatus &= ~MSB_VIDEOOFFWAIT;
            if (IxKernel* kernel = IxGetKernel())
                kernel->KillTimer(this, TimerOf(m_nVideoOffTimer));
            m_nVideoOffDelay = 0;
            if ((m_dwStatus & MSB_VIDEOON) && !(m_dwStatus & MSB_VIDEOHIDDEN))
                Notify(RN_VIDEOON, m_nLevel > 0);
        }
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
    EndModes(m_dwModes, FALSE, FALSE);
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
    if (frequency <= 0)
        return 0;
    return TuneTo(frequency);
}

int RadioModel::RetuneCurrent()
{
    return m_pBand ? Tune(m_pBand->current) : 0;
}

int RadioModel::SetBandCurrent(int frequency)
{
    if (!m_pBand || !m_pBand->HasPlan())
        return -1;
    m_pBand->current = std::clamp(frequency, m_pBand->first, m_pBand->last);
    return m_pBand->current;
}

void RadioModel::SetStatusPoll(int intervalMs)
{
    if (intervalMs == m_nPollInterval)
        return;
    m_nPollInterval = intervalMs;
    IxKernel* kernel = IxGetKernel();
    if (m_nState != RADIO_TUNED || !kernel || kernel->IsTimerSet(this, TimerOf(m_nVideoReadyTimer)))
        return;
    if (intervalMs > 0)
        kernel->SetTimer(this, TimerOf(m_nPollInterval), intervalMs);
    Notify(RN_LEVEL, m_nLevel);
}

void RadioModel::StopStatusPoll()
{
    if (m_nPollInterval == 0)
        return;
    m_nPollInterval = 0;
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, TimerOf(m_nPollInterval));
}

void RadioModel::ConfirmTune()
{
    if (m_nState != RADIO_TUNING)
        return;
    if (!m_pBand || m_pBand->current != m_nTuned) {
        // The user moved on while the tune ran: tune where they are now.
        Sleep(kRadioRetuneWaitMs);
        m_nState = RADIO_IDLE;
        TuneCurrent();
        return;
    }
    m_nState = RADIO_TUNED;
    Notify(RN_TUNED, m_nTuned);
    SetBridgeVolume();
    if (m_pBridge)
        m_pBridge->TuneCompleted();
    if (HoldsVideo())
        ApplyVideo(3);
    IxKernel* kernel = IxGetKernel();
    if (!kernel)
        return;
    if (HasVideoMode() && m_nVideoReadyDelay > 0)
        kernel->SetTimer(this, TimerOf(m_nVideoReadyTimer), m_nVideoReadyDelay);
    if (m_nPollInterval > 0)
        kernel->SetTimer(this, TimerOf(m_nPollInterval), m_nPollInterval);
}

void RadioModel::SetBridgeVolume()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    const int level = center ? center->GetVolumeLevel() : 0;
    const int answer = m_pBridge ? m_pBridge->SetVolume(level) : -1;
    SetVolume(answer == 0 ? level : -1);
}

void RadioModel::PollStatus()
{
    if (m_nState != RADIO_TUNED || !m_pBridge)
        return;
    devices::TunerStatus status;
    if (m_pBridge->GetStatus(&status) != TunerResult::Done)
        return;
    const int level = SignalLevel(status.a, status.b, status.c);
    if (level != m_nLevel) {
        if (level == 0 || m_nLevel < 1)
            Notify(RN_RECEPTION, m_nLevel > 0);
        m_nLevel = level;
        Notify(RN_LEVEL, level);
    }
    if (status.a != m_status[0] || status.b != m_status[1]) {
        m_status[0] = status.a;
        m_status[1] = status.b;
        Notify(RN_STOPPED, 0);
    }
}

// ---------------------------------------------------------------------------
// Bands

BOOL RadioModel::LoadBand(RadioBand& band)
{
    devices::TunerBandPlan plan{};
    const int groupId = GetBandGroupId();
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
        const int repeats = seen[std::u16string(name.Text())]++;
        for (int i = 0; i < repeats; ++i)
            name.Append(u" ", 1);
    }
    return TRUE;
}

BOOL RadioModel::RestoreCurrentByName(RadioBand& band, const IxString& name)
{
    std::u16string wanted(name.Text());
    auto find = [&band](const std::u16string& text) {
        for (std::size_t i = 0; i < band.names.size(); ++i)
            if (text == band.names[i].Text())
                return band.first + static_cast<int>(i) * band.step;
        return -1;
    };
    int frequency = find(wanted);
    while (frequency < 0 && wanted.size() >= 3 && wanted.back() == u' ' && wanted[wanted.size() - 2] == u' ') {
        wanted.pop_back();
        frequency = find(wanted);
    }
    if (frequency < 0 && wanted.size() > 1 && wanted.back() == u' ') {
        wanted.pop_back();
        frequency = find(wanted);
    }
    band.current = frequency < band.first ? band.first : frequency;
    return frequency >= band.first;
}

int RadioModel::DoPresetByName(RadioBand& band, const IxString& currentName, const std::vector<IxString>& names)
{
    if (static_cast<int>(names.size()) > m_nPresetCapacity) {
        IxTrace(u"!!! ERROR [RadioModel] DoPresetByName() : the given Preset is too many, # of given=[%d]\r\n",
                static_cast<int>(names.size()));
        return 0;
    }
    auto frequencyOf = [&band](const IxString& text) {
        for (std::size_t i = 0; i < band.names.size(); ++i)
            if (band.names[i].Equals(text))
                return band.first + static_cast<int>(i) * band.step;
        return -1;
    };
    for (const IxString& name : names) {
        const int frequency = frequencyOf(name);
        if (frequency >= 0)
            band.presets.push_back(frequency);
    }
    const int current = currentName.IsEmpty() ? -1 : frequencyOf(currentName);
    const auto it = std::find(band.presets.begin(), band.presets.end(), current);
    band.currentPreset = current < 0 || it == band.presets.end() ? -1 : static_cast<int>(it - band.presets.begin());
    return 1;
}

void RadioModel::ReloadBand()
{
    RadioBand* band = m_pBand;
    if (!band)
        return;
    std::vector<IxString> presetNames;
    IxString name;
    for (int frequency : band->presets)
        if (GetChannelName(frequency, name))
            presetNames.push_back(name);
    IxString currentPresetName;
    if (band->currentPreset >= 0)
        GetChannelName(GetPresetFrequency(band->currentPreset), currentPresetName);
    IxString currentName;
    GetChannelName(band->current, currentName);
    const int region = band->region;
    *band = RadioBand{};
    band->first = band->step = -1;
    band->region = region;
    if (!LoadBand(*band))
        return;
    RestoreCurrentByName(*band, currentName);
    DoPresetByName(*band, currentPresetName, presetNames);
    Notify(RN_BANDLOADED, 0);
}

BOOL RadioModel::ValidateBand(RadioBand& band)
{
    BOOL unchanged = TRUE;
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
    if (index == group->current && m_pBand)
        return 1;
    EndModes(m_dwModes, FALSE, FALSE);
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
    EndModes(m_dwModes, FALSE, FALSE);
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
    if (static_cast<int>(presets.size()) >= m_nPresetCapacity) {
        presets.pop_back();
        // The current preset may have been the one dropped.
        if (current >= static_cast<int>(presets.size()))
            current = -1;
        Notify(RN_PRESETREMOVED, static_cast<LPARAM>(presets.size()));
    }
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
    if (index > count - 1)
        index = 0;
    else if (index < 0)
        index = count - 1;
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

// ---------------------------------------------------------------------------
// Channel scan

int RadioModel::StartScan()
{
    StopTuner();
    if (!m_pBridge || m_pBridge->ScanFreq() != TunerResult::Done)
        return 0;
    m_nState = RADIO_SCANNING;
    m_bScanRequested = 1;
    m_nScanTotal = -1;
    m_nScanSearched = -1;
    return 1;
}

int RadioModel::StartScanIfEmpty()
{
    if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL || m_nState == RADIO_TUNING || !m_pBridge)
        return 0;
    if (!m_pBridge->FileName().IsEmpty())
        return 0;
    return StartScan();
}

int RadioModel::CancelScan()
{
    if (m_nState != RADIO_SCANNING)
        return 0;
    m_nState = RADIO_SCANCANCEL;
    if (m_pBridge)
        m_pBridge->ScanFreqCancel(m_nCancelScanArgument, m_nModelId);
    return 1;
}

void RadioModel::OnScanProgress(int event)
{
    // A report that comes after the scan ended is stale.
    if ((m_nState != RADIO_SCANNING && m_nState != RADIO_SCANCANCEL) || !m_pBridge)
        return;
    const devices::TunerScanProgress progress = m_pBridge->ScanProgress();
    if (progress.total > 0)
        m_nScanTotal = progress.total;
    if (progress.searched >= 0)
        m_nScanSearched = m_nScanTotal > 0 ? std::min(progress.searched, m_nScanTotal) : progress.searched;
    if (event == static_cast<int>(devices::TunerReport::ScanCount))
        Notify(RN_SCANCOUNT, m_nScanTotal);
    else
        Notify(RN_SCANFOUND, m_nScanSearched);
}

void RadioModel::EndScan(BOOL complete)
{
    m_nState = RADIO_IDLE;
    m_nScanTotal = -1;
    m_nScanSearched = -1;
    ReloadBand();
    CompletePresets();
    Notify(RN_SCANEND, complete ? 1 : 0);
}

void RadioModel::StopOnCleanup(int)
{
    if (m_nState == RADIO_SCANNING)
        CancelScan();
    m_nState = RADIO_IDLE;
}

// ---------------------------------------------------------------------------
// Source hand-over and the kernel's entries

DWORD RadioModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    const BOOL heldBefore = HoldsSource();
    const DWORD result = IxModel::TakeSource(granted, flags, zone);
    if (!heldBefore) {
        m_dwStatus &= ~MSB_VIDEOHIDDEN;
        if (m_pBridge)
            m_pBridge->Activate(true, static_cast<int>(m_dwStatus));
    }
    if ((flags & MRF_VIDEO) && (m_dwStatus & RSB_PLACEPENDING))
        ApplyVideo(0);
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
        ApplyVideo(1);
    if (HoldsSource())
        return result;
    SaveLastStatus(RSAVE_ALL, static_cast<int>(flags));
    if (m_nState == RADIO_SCANNING)
        CancelScan();
    EndModes(m_dwModes, FALSE, FALSE);
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, 0);
    StopTuner();
    if (m_pBridge)
        m_pBridge->Activate(false, 0);
    m_nVideoRequest = kRadioNoVideoRequest;
    m_bScanRequested = 0;
    return result;
}

int RadioModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case RMA_MICOMARGS:
        if (m_pBridge && kind == AEV_ARGS && param) {
            const auto* args = reinterpret_cast<const LPARAM*>(param);
            const DWORD words[3]
                = {static_cast<DWORD>(args[0]), static_cast<DWORD>(args[1]), static_cast<DWORD>(args[2])};
            m_pBridge->Event(kind, words, 3);
        }
        return 0;
    case RMA_TUNERREPORT:
        if (IsOwnBridge(param))
            OnBridgeReport(kind);
        return 0;
    case RMA_AUDIOCHANGED:
        if (m_pBridge && HoldsSource())
            m_pBridge->AudioIsChanged(static_cast<int>(param), static_cast<int>(m_dwStatus));
        return 0;
    case RMA_CLEANUP:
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
        if (HoldsSource())
            ConfirmTune();
        return;
    case static_cast<int>(TunerReport::VideoReady):
        VideoReady();
        return;
    case static_cast<int>(TunerReport::VideoOn):
        m_dwStatus |= MSB_VIDEOON;
        if (!(m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
            Notify(RN_VIDEOON, m_nLevel > 0);
        return;
    case RREP_VIDEOOFF:
        m_dwStatus &= ~MSB_VIDEOON;
        if (!(m_dwStatus & MSB_VIDEOOFFWAIT))
            Notify(RN_VIDEOOFF, m_nLevel > 0);
        return;
    case static_cast<int>(TunerReport::TextChanged):
    case RREP_TEXT2: {
        const bool first = event == static_cast<int>(TunerReport::TextChanged);
        IxString text;
        const TunerResult got = first ? m_pBridge->GetTextData(&text) : m_pBridge->GetTextData2(&text);
        IxString& kept = first ? m_strText1 : m_strText2;
        if (got == TunerResult::Done && !text.Equals(kept)) {
            kept = text;
            Notify(first ? RN_TEXT1 : RN_TEXT2, !kept.IsEmpty());
        }
        return;
    }
    case RREP_LIST:
        m_listData.clear();
        m_pBridge->GetListData(&m_listData);
        Notify(RN_LIST, !m_listData.empty());
        return;
    case static_cast<int>(TunerReport::StationFound):
    case static_cast<int>(TunerReport::SearchEnded):
        if (!m_bBridgeSearches)
            return;
        if (IsBsmRunning()) {
            TakeBsmCandidates();
            if (event == static_cast<int>(TunerReport::SearchEnded) && IsBsmRunning())
                FinishBsm(TRUE);
        } else if (IsSeeking()) {
            TakeSeekResults(event == static_cast<int>(TunerReport::StationFound));
        }
        return;
    case static_cast<int>(TunerReport::ScanCount):
    case static_cast<int>(TunerReport::ScanChannel):
        OnScanProgress(event);
        return;
    case static_cast<int>(TunerReport::ScanComplete):
        EndScan(TRUE);
        return;
    case static_cast<int>(TunerReport::ScanCancelled):
        if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL)
            EndScan(FALSE);
        return;
    default:
        return;
    }
}

LRESULT RadioModel::MessageIsInvoked(int message, LPARAM parameter)
{
    if (message != IXEV_TIMER)
        return 0;
    OnTimer(static_cast<UINT_PTR>(parameter));
    return 1;
}

void RadioModel::OnTimer(UINT_PTR id)
{
    if (OnSearchTimer(id))
        return;
    IxKernel* kernel = IxGetKernel();
    if (id == TimerOf(m_nPollInterval)) {
        PollStatus();
    } else if (id == TimerOf(m_nVideoReadyTimer)) {
        if (kernel)
            kernel->KillTimer(this, id);
        if (!(m_dwStatus & MSB_VIDEOREADY) || (m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
            VideoReady();
        if (!(m_dwStatus & MSB_VIDEOON))
            OnBridgeReport(static_cast<int>(devices::TunerReport::VideoOn));
    } else if (id == TimerOf(m_nVideoOffTimer)) {
        if (kernel)
            kernel->KillTimer(this, id);
        m_dwStatus &= ~MSB_VIDEOOFFWAIT;
        if ((m_dwStatus & MSB_VIDEOON) && !(m_dwStatus & MSB_VIDEOHIDDEN))
            Notify(RN_VIDEOON, m_nLevel > 0);
    }
}

// ---------------------------------------------------------------------------
// Video

void RadioModel::SetVideoRect(int mode, int left, int top, int right, int bottom)
{
    if (m_nVideoMode == kRadioNoVideoMode)
        m_nVideoMode = 0;
    const RadioRect rect{left, top, right, bottom};
    if (mode == 0) {
        m_videoRect[0] = rect;
        m_placement[1] = left;
        m_placement[2] = top;
        m_placement[3] = right - left;
        m_placement[4] = bottom - top;
    } else {
        m_videoRect[mode == 1 ? 1 : 2] = rect;
    }
}

BOOL RadioModel::IsDefaultPlacement() const
{
    const RadioRect& r = m_videoRect[0];
    return m_placement[1] == r.left && m_placement[2] == r.top && m_placement[3] == r.right - r.left
        && m_placement[4] == r.bottom - r.top;
}

BOOL RadioModel::GetVideoRect(RadioRect* rect) const
{
    if (!rect)
        return FALSE;
    if (!IsDefaultPlacement()) {
        *rect = {m_placement[1], m_placement[2], m_placement[1] + m_placement[3], m_placement[2] + m_placement[4]};
        return TRUE;
    }
    const RadioRect& chosen = m_nVideoMode == -1 ? m_videoRect[2] : m_nVideoMode == 1 ? m_videoRect[1] : m_videoRect[0];
    if (chosen.right <= chosen.left || chosen.bottom <= chosen.top)
        return FALSE;
    *rect = chosen;
    return TRUE;
}

BOOL RadioModel::ComputePlacement(int x, int y, int cx, int cy)
{
    if (!HasVideoMode())
        return FALSE;
    int placement[5];
    if (cx > 0 && cy > 0) {
        placement[0] = 0;
        placement[1] = x;
        placement[2] = y;
        placement[3] = cx;
        placement[4] = cy;
    } else {
        const RadioRect& r = m_videoRect[0];
        placement[0] = m_nVideoMode;
        placement[1] = r.left;
        placement[2] = r.top;
        placement[3] = r.right - r.left;
        placement[4] = r.bottom - r.top;
    }
    if (std::equal(std::begin(placement), std::end(placement), std::begin(m_placement)))
        return FALSE;
    std::copy(std::begin(placement), std::end(placement), std::begin(m_placement));
    return TRUE;
}

void RadioModel::ApplyVideo(int when)
{
    if (!m_pBridge)
        return;
    devices::XxVideoPlacement placement;
    placement.mode = when;
    placement.hideA = !HasVideoMode() ? 2 : HoldsVideo() ? 0 : 1;
    placement.layout = m_nVideoRequest;
    placement.planeState = m_placement[0];
    placement.x = m_placement[1];
    placement.y = m_placement[2];
    placement.width = m_placement[3];
    placement.height = m_placement[4];
    m_dwStatus &= ~RSB_PLACEPENDING;
    m_pBridge->SetVideo(placement);
}

void RadioModel::SetVideoMode(int mode, int when)
{
    m_nVideoMode = mode;
    if ((m_dwStatus & MSB_VIDEOON) && ComputePlacement(0, 0, 0, 0) && HoldsVideo())
        ApplyVideo(when ? 5 : 4);
}

void RadioModel::VideoReady()
{
    if (m_nState != RADIO_TUNED)
        return;
    const BOOL before = (m_dwStatus & MSB_VIDEOREADY) != 0;
    m_dwStatus |= MSB_VIDEOREADY;
    if (HasVideoMode() && HoldsVideo() && !before)
        Notify(RN_VIDEOREADY, m_nLevel > 0);
}

void RadioModel::HideVideoFor(int delay, BOOL notify)
{
    if (m_nState == RADIO_TUNED && delay < 0)
        return;
    if (!(m_dwStatus & MSB_VIDEOON) || (m_dwStatus & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT)))
        return;
    m_nVideoOffDelay = delay;
    m_dwStatus |= MSB_VIDEOOFFWAIT;
    if (delay > 0)
        if (IxKernel* kernel = IxGetKernel())
            kernel->SetTimer(this, TimerOf(m_nVideoOffTimer), delay);
    if (notify)
        Notify(RN_VIDEOOFF, m_nLevel > 0);
}

void RadioModel::ShowVideo(BOOL now, BOOL notify)
{
    if (now || m_nVideoOffDelay == 0)
        return;
    m_dwStatus &= ~MSB_VIDEOOFFWAIT;
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, TimerOf(m_nVideoOffTimer));
    m_nVideoOffDelay = 0;
    if (notify && (m_dwStatus & MSB_VIDEOON))
        Notify(RN_VIDEOON, m_nLevel > 0);
}

void RadioModel::SetVideoHold(BOOL keep)
{
    if (keep)
        return;
    m_dwStatus |= RSB_PLACEPENDING;
    if (HoldsVideo())
        ApplyVideo(0);
}

void RadioModel::PauseVideo(BOOL on)
{
    if (!m_pBridge || !HoldsSource())
        return;
    if (m_bVideoPause && on) {
        m_dwStatus |= MSB_VIDEOHIDDEN;
        Broadcast(RKE_VIDEOPAUSED, 0);
    }
    if (m_pBridge->PauseVideo(on != 0))
        ApplyVideo(2);
    if (m_bVideoPause && !on) {
        m_dwStatus &= ~MSB_VIDEOHIDDEN;
        Broadcast(RKE_VIDEORESUMED, 0);
    }
}

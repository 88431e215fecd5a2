/*
 * Runs the FM and AM radio models on one class; a band flag picks the model id, the record file,
 * the micom block bytes and the bridge. Each model reads its stations from a record file at
 * construction and writes them back when a list changes or the source goes. It mirrors the current
 * band, preset, frequency and region into the micom's block 0. Band changes reach the micom at
 * once. Tuning and source changes arm a delay timer keyed on m_nBlockDelay's address; the block
 * goes out when that timer fires or on a full save. The found list stays ascending, so the next
 * and previous listed stations are found by order and wrap at both ends.
 */
#include "Source/models/FMRadioModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/tuner/RadioBridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/RawDisk.h"

#include <algorithm>
#include <new>

namespace {

// What the FM and AM models listen to; the rows must not change while
// listed.
const DWORD kRadioListen[] = {
    static_cast<DWORD>(RMA_CLEANUP) | static_cast<DWORD>(AEV_DEFAULT) << 16,
    RMA_MICOMARGS,
    RMA_TUNERREPORT,
    RMA_AUDIOCHANGED,
    RMA_NEXTPRESET,
    RMA_PREVPRESET,
    0,
};

// The radio bridge's mode: the micom's tuner.
constexpr int kRadioBridgeMode = 71;
// The smallest found list that the upkeep leaves as it is.
constexpr std::size_t kListMinimum = 8;

// Reads the bridge's band plan for the tuner's band number and keeps only its first, last and
// step, the form that record validation and OnPlan take.
RadioRecordPlan PlanOf(bool fm)
{
    devices::TunerBandPlan plan{};
    devices::GetRadioBandPlan(fm, devices::kTunerBandNumber, &plan);
    return RadioRecordPlan{plan.first, plan.last, plan.step};
}

// True only for a frequency inside the plan and on its step grid; a step of zero or less rejects
// every frequency. With first 100, step 5 and last 200, 135 passes while 137 and 205 fail.
bool OnPlan(const RadioRecordPlan& plan, int frequency)
{
    return plan.step > 0 && frequency >= plan.first && frequency <= plan.last
        && (frequency - plan.first) % plan.step == 0;
}

} // namespace

// A payload of any other size is left as it is.
void CFmAmRadioModel::CRecord::DefaultPayload(BYTE* payload, DWORD size)
{
    if (size == kRadioPayloadSize)
        DefaultRadioPayload(m_bFm, payload);
}

CFmAmRadioModel::CFmAmRadioModel(bool fm, devices::XxBridgeDevice* bridge)
    : RadioModel(fm ? MODELID_FM : MODELID_AM, bridge, kRadioGroupId, kRadioBandCount, kRadioPresetCount,
                 kRadioVideoReadyMs),
      m_bFm(fm), m_record(fm)
{
    // The model registers before the record is read. Without a kernel it receives none of the
    // listed actions.
    m_pListed = this;
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kRadioListen, this);
    LoadLastStatus();
}

CFmAmRadioModel::~CFmAmRadioModel()
{
    // The listener and the block timer go only while a kernel exists. A block send still waiting
    // for its timer is not made.
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->RemoveListener(kRadioListen, this);
        IxKillTimer(this, IxTimerId(&m_nBlockDelay));
    }
}

const WCHAR* CFmAmRadioModel::Tag() const
{
    return m_bFm ? u"CFMRadioModel" : u"CAMRadioModel";
}

// ---------------------------------------------------------------------------
// The record

BOOL CFmAmRadioModel::LoadLastStatus()
{
    // A path that cannot be built counts as a failed read and leads to the defaults below.
    IxString path;
    const WCHAR* name = m_bFm ? kFmRecordName : kAmRecordName;
    BOOL read = FALSE;
    if (path.Assign(kRecordFolder) && path.Append(name, lstrlenW(name)))
        read = m_record.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
    BYTE* payload = m_record.GetPayload();
    if (!payload)
        return FALSE;
    RadioRecord record;
    // Only a read record that passes the band's validation and decodes is taken, and only then
    // does block 0 override it. TRUE returns on this path alone.
    if (read && (m_bFm ? ValidateFMStatus : ValidateAMStatus)(PlanOf(m_bFm), payload)
        && DecodeRadioPayload(payload, &record)) {
        TakeRecord(record);
        TakeBlock0();
        return TRUE;
    }
    // Any failure writes defaults into the payload and takes those, with block 0 left unapplied.
    m_record.SetDefaults(kRecordHeaderA, kRecordHeaderB);
    if (DecodeRadioPayload(payload, &record))
        TakeRecord(record);
    else
        NKDbgPrintfW(u"!!! [%s] LoadLastStatus(), read fail default data \r\n", Tag());
    return FALSE;
}

void CFmAmRadioModel::TakeRecord(const RadioRecord& record)
{
    RadioBandGroup* group = Group(0);
    if (!group)
        return;
    group->current = record.band;
    // Bands beyond the shorter of the two lists keep their values.
    const std::size_t count = std::min(group->bands.size(), record.bands.size());
    for (std::size_t i = 0; i < count; ++i) {
        RadioBand& band = group->bands[i];
        const RadioBandRecord& kept = record.bands[i];
        band.current = kept.current;
        band.currentPreset = kept.currentPreset;
        band.region = kept.region;
        band.presets.clear();
        // A free preset slot is written as 0, which is no station.
        for (int preset : kept.presets)
            if (preset > 0)
                band.presets.push_back(preset);
        // Free slots drop out of the preset list, so a current preset past the new end becomes -1.
        // Presets {0, 98, 0, 101} with current 3 keep {98, 101} and current -1.
        if (band.currentPreset >= static_cast<int>(band.presets.size()))
            band.currentPreset = -1;
        band.found = kept.found;
    }
}

void CFmAmRadioModel::TakeBlock0()
{
    const BYTE* block = GetBlock0();
    RadioBandGroup* group = Group(0);
    if (!block || !group)
        return;
    const DWORD bandByte = m_bFm ? B0_FMBAND : B0_AMBAND;
    const DWORD presetByte = m_bFm ? B0_FMPRESET : B0_AMPRESET;
    const DWORD regionByte = m_bFm ? B0_FMREGION : B0_AMREGION;
    const DWORD frequencyWord = m_bFm ? B0_FMFREQUENCY : B0_AMFREQUENCY;
    // A band index the group lacks leaves the recorded band in place.
    if (block[bandByte] < group->bands.size())
        group->current = block[bandByte];
    const RadioRecordPlan plan = PlanOf(m_bFm);
    for (std::size_t i = 0; i < group->bands.size(); ++i) {
        RadioBand& band = group->bands[i];
        // The block is the micom's: a frequency off the plan is not taken.
        const int frequency = static_cast<int>(platform::GetRawWord(block + frequencyWord + 4 * i));
        if (OnPlan(plan, frequency))
            band.current = frequency;
        // The preset byte is read as signed; a value at or past the band's preset count becomes
        // -1.
        const int preset = static_cast<signed char>(block[presetByte + i]);
        band.currentPreset = preset < static_cast<int>(band.presets.size()) ? preset : -1;
        band.region = static_cast<signed char>(block[regionByte + i]);
    }
}

RadioRecord CFmAmRadioModel::MakeRecord() const
{
    RadioRecord record;
    if (m_groups.empty())
        return record;
    const RadioBandGroup& group = m_groups.front();
    // A group with no current band records band 0.
    record.band = group.current < 0 ? 0 : group.current;
    const std::size_t count = std::min(group.bands.size(), record.bands.size());
    for (std::size_t i = 0; i < count; ++i) {
        const RadioBand& band = group.bands[i];
        RadioBandRecord& kept = record.bands[i];
        kept.current = band.current;
        kept.currentPreset = band.currentPreset;
        kept.region = band.region;
        kept.presets = band.presets;
        kept.found = band.found;
    }
    return record;
}

void CFmAmRadioModel::WriteRecord()
{
    BYTE* payload = m_record.GetPayload();
    if (!payload)
        return;
    EncodeRadioPayload(MakeRecord(), payload);
    m_record.Save();
}

void CFmAmRadioModel::SystemInit()
{
    // Every kept station is dropped and the defaults are saved at once.
    m_record.SetDefaults(kRecordHeaderA, kRecordHeaderB);
    NKDbgPrintfW(u" %s::SystemInit() \r\n", Tag());
    m_record.Save();
}

void CFmAmRadioModel::ArmBlockTimer()
{
    // The timer's id is the address of m_nBlockDelay, which MessageIsInvoked matches, and its
    // delay is the value stored there.
    IxSetTimer(this, IxTimerId(&m_nBlockDelay), m_nBlockDelay);
}

void CFmAmRadioModel::SendBlockCurrent()
{
    // The timer stops first, so a send forced by a full save does not repeat when the timer would
    // have fired. An invalid band then sends nothing.
    IxKillTimer(this, IxTimerId(&m_nBlockDelay));
    BYTE* block = GetBlock0();
    const int index = GetBandIndex();
    if (!block || !m_pBand || index < 0 || index >= kRadioBandCount)
        return;
    const auto band = static_cast<DWORD>(index);
    block[(m_bFm ? B0_FMPRESET : B0_AMPRESET) + band] = static_cast<BYTE>(m_pBand->currentPreset);
    platform::PutRawWord(block + (m_bFm ? B0_FMFREQUENCY : B0_AMFREQUENCY) + 4 * band,
                         static_cast<DWORD>(m_pBand->current));
    SendLastStatus();
    // Each send waits kRadioBlockSendWaitMs on the calling thread before returning.
    Sleep(kRadioBlockSendWaitMs);
}

void CFmAmRadioModel::SaveLastStatus(int reason, int)
{
    switch (reason) {
    // While a seek runs, a source change arms no send.
    case RSAVE_SOURCE:
        if (!Search().IsSeeking())
            ArmBlockTimer();
        return;
    case RSAVE_TUNE:
        ArmBlockTimer();
        return;
    case RSAVE_BAND: {
        // The current frequency joins the found list first, which writes the record through
        // RSAVE_LISTADD. The band and its region then go to the micom without waiting for the
        // timer.
        RadioListUpkeep(2);
        BYTE* block = GetBlock0();
        const int index = GetBandIndex();
        if (block && m_pBand && index >= 0 && index < kRadioBandCount) {
            block[m_bFm ? B0_FMBAND : B0_AMBAND] = static_cast<BYTE>(index);
            block[(m_bFm ? B0_FMREGION : B0_AMREGION) + static_cast<DWORD>(index)] = static_cast<BYTE>(m_pBand->region);
            SendLastStatus();
            Sleep(kRadioBlockSendWaitMs);
        }
        return;
    }
    case RSAVE_ALL:
        // The source goes (ACC off among others): the micom's copies that
        // wait for their timer go now, or they would be lost.
        if (IxIsTimerSet(this, IxTimerId(&m_nBlockDelay)))
            SendBlockCurrent();
        WriteRecord();
        return;
    // List changes write the record file only; the micom's block is not touched.
    case RSAVE_LIST:
    case RSAVE_LISTADD:
        WriteRecord();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// The found list

void CFmAmRadioModel::RadioListUpkeep(int mode, int)
{
    // Without a current band nothing happens; modes other than 0 and 2 change nothing either.
    if (!m_pBand)
        return;
    std::vector<int>& found = m_pBand->found;
    if (mode == 0) {
        // A list of eight or more stays as it is. A shorter one is rebuilt from its own entries
        // and the positive presets, without duplicates: found {101, 98} with presets {98, 105, 0}
        // becomes {98, 101, 105}. The record is written in either case.
        if (found.size() < kListMinimum) {
            std::vector<int> list;
            for (int f : found)
                if (std::find(list.begin(), list.end(), f) == list.end())
                    list.push_back(f);
            for (int f : m_pBand->presets)
                if (f > 0 && std::find(list.begin(), list.end(), f) == list.end())
                    list.push_back(f);
            // The list is stepped through in order: it stays ascending.
            std::sort(list.begin(), list.end());
            found = std::move(list);
        }
        SaveLastStatus(RSAVE_LIST, 0);
    } else if (mode == 2) {
        const int current = m_pBand->current;
        std::vector<int> list;
        // A frequency that is already listed, or a negative one, is not added. Otherwise it goes
        // before the first larger entry, so found {98, 105} with current 101 becomes {98, 101,
        // 105}. Duplicate entries are dropped on the way.
        bool placed = std::find(found.begin(), found.end(), current) != found.end() || current < 0;
        for (int f : found) {
            if (!placed && f > current) {
                list.push_back(current);
                placed = true;
            }
            if (std::find(list.begin(), list.end(), f) == list.end())
                list.push_back(f);
        }
        // A frequency above every listed one joins at the end.
        if (!placed)
            list.push_back(current);
        found = std::move(list);
        SaveLastStatus(RSAVE_LISTADD, 0);
    }
}

// -1 when nothing is listed. With {98, 101, 105}: from 103, up gives 105 and down gives 101; from
// 101, down gives 98; from 105 up wraps to 98 and from 98 down wraps to 105.
int CFmAmRadioModel::NextListed(BOOL up) const
{
    if (!m_pBand || m_pBand->found.empty())
        return -1;
    const std::vector<int>& found = m_pBand->found;
    if (found.size() == 1)
        return found.front();
    const int f = m_pBand->current;
    // Between two listed stations both bands step to the neighbours.
    if (up) {
        const auto it = std::find_if(found.begin(), found.end(), [f](int entry) { return entry > f; });
        return it == found.end() ? found.front() : *it;
    }
    const auto it = std::find_if(found.begin(), found.end(), [f](int entry) { return entry >= f; });
    return it == found.end() || it == found.begin() ? found.back() : *(it - 1);
}

void CFmAmRadioModel::KeepTunerPoweredThroughSwitch()
{
    if (devices::XxBridgeDevice* bridge = GetBridge())
        bridge->KeepPoweredThroughSwitch();
}

int CFmAmRadioModel::TuneNextListed(BOOL up)
{
    const int next = NextListed(up);
    // 0 when no station is listed; otherwise TuneTo's result.
    return next < 0 ? 0 : TuneTo(next);
}

int CFmAmRadioModel::SelectNextListed(BOOL up)
{
    // -1 returns during a scan or its cancel, and for a listed frequency off the band's plan. Only
    // the current frequency is set here; nothing is tuned.
    if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL)
        return -1;
    const int next = NextListed(up);
    if (next < 0 || !m_pBand->InPlan(next))
        return -1;
    m_pBand->current = next;
    return next;
}

// ---------------------------------------------------------------------------
// The kernel's entries

int CFmAmRadioModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The preset step runs first, and the base model still receives every action, these two
    // included.
    if (code == RMA_NEXTPRESET)
        SelectNextPreset();
    else if (code == RMA_PREVPRESET)
        SelectPrevPreset();
    return RadioModel::ActionIsInvoked(code, kind, param);
}

LRESULT CFmAmRadioModel::MessageIsInvoked(int message, LPARAM parameter)
{
    // Only the block timer is handled here; every other message, other timers included, goes to
    // the base model.
    if (message == IXEV_TIMER && static_cast<UINT_PTR>(parameter) == IxTimerId(&m_nBlockDelay)) {
        SendBlockCurrent();
        return 1;
    }
    return RadioModel::MessageIsInvoked(message, parameter);
}

// ---------------------------------------------------------------------------
// Get or create

namespace {

IxWorkerThread* MakeRadioBridge(bool fm, IxNotifyTarget* target)
{
    // Null when memory runs out.
    return new (std::nothrow) IxFinalThread<devices::XxRadioBridgeDevice>(fm, kRadioBridgeMode, target);
}

template <class T> IxModel* MakeRadioModel(IxWorkerThread* device)
{
    // Null when the device is not a bridge device or memory runs out.
    auto* bridge = dynamic_cast<devices::XxBridgeDevice*>(device);
    return bridge ? new (std::nothrow) T(bridge) : nullptr;
}

void StartRadio(IxModel* model)
{
    // Models that are not radio models are not started.
    if (auto* radio = dynamic_cast<RadioModel*>(model))
        radio->SystemStart();
}

// The AM row's bridge is an AM bridge: it selects the AM band, switches the
// AM noise filter and reads the AM plan.
const ModelFactoryRow kFmRow = {
    MODELID_FM, MFL_TUNER, [](IxNotifyTarget* t) { return MakeRadioBridge(true, t); }, MakeRadioModel<CFMRadioModel>,
    StartRadio, 0,
};
// Differs from the FM row only in the model id, the band flag given to the bridge and the model
// type.
const ModelFactoryRow kAmRow = {
    MODELID_AM, MFL_TUNER, [](IxNotifyTarget* t) { return MakeRadioBridge(false, t); }, MakeRadioModel<CAMRadioModel>,
    StartRadio, 0,
};

} // namespace

CFMRadioModel* GetFMRadioModel()
{
    return GetOrCreate<CFMRadioModel>(kFmRow);
}

CAMRadioModel* GetAMRadioModel()
{
    return GetOrCreate<CAMRadioModel>(kAmRow);
}

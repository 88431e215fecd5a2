/*
 * Builds the one-band DMB and DAB radio models and the factory rows that create each one with a
 * DMB bridge in the model center's DMB family. The constructor registers with the kernel, sets
 * both video rectangles, then loads the last-status record, and the status block's copies override
 * it. SelectChannel stores the new channel and asks the bridge to tune. When the model holds the
 * source, it arms the model's timer, and the timer's expiry clears the mute.
 */
#include "Source/models/DMBModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

#include <memory>
#include <new>
#include <utility>

namespace {

// What the DMB and DAB models listen to; the rows must not change while
// listed.
const DWORD kBroadcastListen[] = {
    RMA_MICOMARGS,
    RMA_TUNERREPORT,
    static_cast<DWORD>(RMA_CLEANUP) | static_cast<DWORD>(AEV_DEFAULT) << 16,
    RMA_AUDIOCHANGED,
    0,
};

// The bridges' worker priority.
constexpr int kBroadcastThreadPriority = 3;
// The video rectangles of video mode 0 and 1.
constexpr RadioRect kFullVideo = {0, 0, 800, 480};
constexpr RadioRect kDmbVideo = {80, 0, 720, 480};
constexpr RadioRect kDabVideo = {7, 83, 407, 383};
// SaveLastStatus sleeps this long on the calling thread after each block send. SelectChannel sends
// twice, so a channel change blocks for about 100 ms.
constexpr DWORD kBlockSendWaitMs = 50;

} // namespace

CBroadcastModel::CBroadcastModel(bool dmb, devices::XxBridgeDevice* bridge)
    : RadioModel(dmb ? MODELID_DMB : MODELID_DAB, bridge, 1, kBroadcastBandCount, kBroadcastPresetCount,
                 kBroadcastVideoReadyMs),
      m_bDmb(dmb), m_record(kBroadcastRecordSize)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->AddListener(kBroadcastListen, this);
    Video().SetVideoPauseFlag();
    Video().SetKeepVideoFlag();
    Video().SetVideoRect(0, kFullVideo.left, kFullVideo.top, kFullVideo.right, kFullVideo.bottom);
    const RadioRect& picture = dmb ? kDmbVideo : kDabVideo;
    Video().SetVideoRect(1, picture.left, picture.top, picture.right, picture.bottom);
    // This runs last, once the rectangles of modes 0 and 1 are set.
    LoadLastStatus();
}

CBroadcastModel::~CBroadcastModel()
{
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->RemoveListener(kBroadcastListen, this);
        IxKillTimer(this, IxTimerId(&m_nTimer));
    }
}

// ---------------------------------------------------------------------------
// The record

BOOL CBroadcastModel::LoadLastStatus()
{
    IxString path;
    const WCHAR* name = m_bDmb ? kDmbRecordName : kDabRecordName;
    BOOL read = FALSE;
    // If building the path or loading fails, the defaults are used; the return value reports only
    // whether the file was read.
    if (path.Assign(kRecordFolder) && path.Append(name, lstrlenW(name)))
        read = m_record.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
    if (!read)
        m_record.SetDefaults(kRecordHeaderA, kRecordHeaderB);
    BYTE* payload = m_record.GetPayload();
    // With no payload, no record is taken at all: the band and the video mode stay as they were.
    if (!payload)
        return FALSE;
    // No channel and video mode 0 when there is no record.
    if (!read)
        DefaultBroadcastPayload(payload);
    BroadcastRecord record = DecodeBroadcastPayload(payload);
    // When the status block exists, its copies override what the file holds.
    if (const BYTE* block = GetBlock0())
        record = MergeBroadcastBlock(m_bDmb, record, block);
    TakeRecord(record);
    return read;
}

void CBroadcastModel::TakeRecord(const BroadcastRecord& record)
{
    RadioBandGroup* group = Group(0);
    // A channel of -1 leaves the band's current channel alone; the video mode is applied in every
    // case.
    if (group && !group->bands.empty() && record.channel != -1)
        group->bands.front().current = record.channel;
    Video().SetVideoMode(record.videoMode, 0);
}

BroadcastRecord CBroadcastModel::Current() const
{
    BroadcastRecord record;
    const RadioBand* band = GetBand();
    // With no selected band, the first band of the first group stands in. With no band at all, the
    // channel is -1, and a missing video mode reads as 0.
    if (!band && !m_groups.empty() && !m_groups.front().bands.empty())
        band = &m_groups.front().bands.front();
    record.channel = band ? band->current : -1;
    record.videoMode = Video().HasVideoMode() ? Video().GetVideoMode() : 0;
    return record;
}

void CBroadcastModel::SaveLastStatus(int reason, int)
{
    const BroadcastRecord current = Current();
    if (reason == RSAVE_ALL) {
        if (BYTE* payload = m_record.GetPayload()) {
            EncodeBroadcastPayload(current, payload);
            m_record.Save();
        }
        return;
    }
    // Any other reason is ignored, as is a missing block; the second argument is never read.
    if (reason != RSAVE_TUNE && reason != RSAVE_LIST)
        return;
    BYTE* block = GetBlock0();
    if (!block)
        return;
    // Each reason writes its own copy; the other stays as the block has it.
    BroadcastRecord kept = MergeBroadcastBlock(m_bDmb, BroadcastRecord{}, block);
    // Example: the model is on channel 5 in mode 1 and the block holds channel 3 in mode 0.
    // RSAVE_TUNE writes channel 5 with mode 0, and RSAVE_LIST writes channel 3 with mode 1.
    if (reason == RSAVE_TUNE)
        kept.channel = current.channel;
    else
        kept.videoMode = current.videoMode;
    PutBroadcastBlock(m_bDmb, kept, block);
    SendLastStatus();
    Sleep(kBlockSendWaitMs);
}

// ---------------------------------------------------------------------------
// Channels

int CBroadcastModel::SelectChannel(int channel)
{
    // Asking for the channel already tuned succeeds without stopping the tuner or saving anything.
    if (channel == GetTunedFrequency())
        return 1;
    if (!StopTuner())
        return 0;
    // A pending expiry from an earlier change cannot fire during this tune; the timer is armed
    // again after SetFreq.
    IxKillTimer(this, IxTimerId(&m_nTimer));
    m_nState = RADIO_TUNING;
    if (RadioBand* band = CurrentBand())
        band->current = channel;
    m_nTuned = channel;
    SaveLastStatus(RSAVE_TUNE, RADIO_TUNING);
    SaveLastStatus(RSAVE_LIST, RADIO_TUNING);
    IxBroadcast(static_cast<WORD>(RKE_TUNESTART), static_cast<WORD>(AEV_DEFAULT), channel);
    const BOOL held = HoldsSource();
    // The mute is set only while this model holds the source. The timer then clears it after
    // m_nTimer milliseconds, 3000 as initialised.
    if (held)
        MuteSet(FALSE);
    const int mode = Video().PlacementMode();
    RadioRect rect;
    Video().GetVideoRect(&rect);
    devices::TunerResult result = devices::TunerResult::DeviceFailure;
    if (auto* bridge = dynamic_cast<devices::XxDMBBridgeDevice*>(m_pBridge))
        result = bridge->SetFreq(channel, mode, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (held)
        IxSetTimer(this, IxTimerId(&m_nTimer), m_nTimer);
    if (result == devices::TunerResult::Done) {
        Video().TuneTaken();
        return 1;
    }
    // On failure, the band and the block keep the new channel; only the state and the tuned
    // channel are reset.
    m_nState = RADIO_IDLE;
    m_nTuned = -1;
    Notify(RN_TUNEFAILED, static_cast<LPARAM>(result));
    return 0;
}

void CBroadcastModel::NotifyRadioBand()
{
    const RadioBand* band = GetBand();
    if (!band)
        return;
    Notify(RN_SEEKEND, band->current);
    Notify(RN_FREQUENCY, band->current);
    Notify(RN_BAND, GetBandIndex());
    MuteClear(FALSE);
}

// ---------------------------------------------------------------------------
// The kernel's entries

int CBroadcastModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == RMA_TUNERREPORT && kind == static_cast<int>(devices::TunerReport::ModuleReset)) {
        // A reset report from a bridge that is not this model's is dropped without reaching
        // RadioModel, and one from this bridge is handled here alone.
        if (!IsOwnBridge(param))
            return 0;
        // A scan that could not begin ends with the module's reset, and no
        // end of the scan is reported besides.
        if (m_nState == RADIO_SCANNING || m_nState == RADIO_SCANCANCEL)
            Scan().EndScan(FALSE);
        Notify(RN_MODULERESET, 0);
        return 0;
    }
    return RadioModel::ActionIsInvoked(code, kind, param);
}

LRESULT CBroadcastModel::MessageIsInvoked(int message, LPARAM parameter)
{
    // The timer is killed on its first expiry, so it fires once per channel change, and the mute
    // then clears.
    if (message == IXEV_TIMER && static_cast<UINT_PTR>(parameter) == IxTimerId(&m_nTimer)) {
        IxKillTimer(this, IxTimerId(&m_nTimer));
        MuteClear(FALSE);
        return 1;
    }
    return RadioModel::MessageIsInvoked(message, parameter);
}

void CBroadcastModel::StopOnCleanup(int zone)
{
    if (zone != 0 && zone != 1)
        return;
    const IxModelCenter* center = IxModelCenter::GetInstance();
    // While this model owns zone 1, the state is left to the bridge's cancel report. Otherwise the
    // scan is dropped and the model goes idle at once.
    if (center && center->Sources().GetZoneOwner(1) == this) {
        // The bridge's cancel report ends the scan.
        if (m_nState == RADIO_SCANNING)
            Scan().CancelScan();
        return;
    }
    Scan().Abandon();
    m_nState = RADIO_IDLE;
}

int CBroadcastModel::SignalLevel(int a, int b, int c) const
{
    // A non-negative c is returned as is. Otherwise a is scaled by b's range: a = 50 gives 30
    // above RLEVEL_HIGH, 40 above RLEVEL_MIDDLE, 45 above RLEVEL_LOW, and 50 otherwise, with
    // integer truncation.
    if (c >= 0)
        return c;
    if (b > RLEVEL_HIGH)
        return a * 6 / 10;
    if (b > RLEVEL_MIDDLE)
        return a * 8 / 10;
    if (b > RLEVEL_LOW)
        return a * 9 / 10;
    return a;
}

// ---------------------------------------------------------------------------
// Get or create

namespace {

// The DMB and DAB bridges are the center's DMB family; without a center a
// bridge is a family of its own.
IxWorkerThread* MakeBroadcastBridge(bool dmb, IxNotifyTarget* target)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    std::shared_ptr<devices::DmbFamily> family
        = center ? center->Bridges().dmb : std::make_shared<devices::DmbFamily>();
    return new (std::nothrow) IxFinalThread<devices::XxDMBBridgeDevice>(dmb, dmb ? 1 : 0, target,
                                                                        kBroadcastThreadPriority, std::move(family));
}

template <class T> IxModel* MakeBroadcastModel(IxWorkerThread* device)
{
    auto* bridge = dynamic_cast<devices::XxBridgeDevice*>(device);
    // Returns null when the worker is not a bridge device or when allocation fails.
    return bridge ? new (std::nothrow) T(bridge) : nullptr;
}

void StartBroadcast(IxModel* model)
{
    if (auto* radio = dynamic_cast<RadioModel*>(model))
        radio->SystemStart();
}

// The module is not ready in the first seconds after boot: the rows wait.
constexpr DWORD kBroadcastBootWaitMs = 2000;

// The two rows differ only in the model id, the dmb flag given to the bridge maker and the model
// type.
const ModelFactoryRow kDmbRow = {
    MODELID_DMB,
    MFL_TUNER,
    [](IxNotifyTarget* t) { return MakeBroadcastBridge(true, t); },
    MakeBroadcastModel<CDMBModel>,
    StartBroadcast,
    kBroadcastBootWaitMs,
};
const ModelFactoryRow kDabRow = {
    MODELID_DAB,
    MFL_TUNER,
    [](IxNotifyTarget* t) { return MakeBroadcastBridge(false, t); },
    MakeBroadcastModel<CDABModel>,
    StartBroadcast,
    kBroadcastBootWaitMs,
};

} // namespace

CDMBModel* GetDMBModel()
{
    return GetOrCreate<CDMBModel>(kDmbRow);
}

CDABModel* GetDABModel()
{
    return GetOrCreate<CDABModel>(kDabRow);
}

/*
 * Implements the application's model center on top of IxModelCenter. Create sets the global
 * pointer that the free functions at the end read. It opens the micom link, reads the status block
 * (accepted by its byte sum or defaulted) and the text block, loads the two records, registers the
 * unit's devices with a storage watcher and applies the kept volumes. The hardware overrides turn
 * levels into audio-processor steps and issue driver calls with fixed pauses between them.
 * NecmicomLastStatusSend writes the block back with a fresh checksum, together with the text.
 */
#include "Source/models/ModelCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/Model.h"
#include "Source/models/StorageWatcher.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/RawDisk.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

CModelCenter* g_pCenter = nullptr;
int g_nRearCamState = 0;
IxModel* (*g_pfnBareModel)() = nullptr;

// Level to the audio processor's volume step (0 ... 50).
constexpr int kLevelPerStep = IxModelCenter::kMaxLevel / kAudioVolumeSteps;

BYTE StepOf(int level)
{
    // The level is clamped first, so a negative level gives step 0 and a level above kMaxLevel
    // gives the top step. Division truncates: at 200 level per step, 2500 gives step 12 and 199
    // gives 0.
    return static_cast<BYTE>(std::clamp(level, 0, IxModelCenter::kMaxLevel) / kLevelPerStep);
}

// The devices of the unit, registered in this order: number, path,
// poll interval, poll count, detach delay, failure wait.
struct DeviceRow {
    int number;
    const WCHAR* path;
    int interval;
    int count;
    int detachDelay;
    int failureWait;
};

// These rows are added before the SD aliases and kLaterDevices after them, in table order.
const DeviceRow kFirstDevices[] = {
    {DEVNO_ACC, nullptr, 500, -1, 6000, 0},     {DEVNO_CAMERA71, nullptr, 500, -1, 0, 0},
    {DEVNO_REARCAMERA, nullptr, 500, -1, 0, 0}, {DEVNO_PARK, nullptr, 0, 0, 0, 0},
    {DEVNO_NAVIGATION, nullptr, 0, 0, 0, 0},
};

const DeviceRow kLaterDevices[] = {
    {DEVNO_SD0, u"\\Storage Card", 650, 20, 0, 0}, {DEVNO_SD1, u"\\Storage Card2", 650, 20, 0, 0},
    {DEVNO_IPOD, nullptr, 30000, 1, 0, 0},         {DEVNO_BLUETOOTH, nullptr, 30000, 1, 0, 0},
    {DEVNO_AUX, nullptr, 500, 30, 0, 0},           {DEVNO_CAMERA1, nullptr, 500, 30, 0, 0},
    {DEVNO_CAMERA2, nullptr, 500, 30, 0, 0},       {DEVNO_DVD, nullptr, 60000, 1, 0, 0},
    {DEVNO_USB, u"\\HDD", 200, 10, 0, 0},
};

BOOL RecordPath(const WCHAR* name, IxString& path)
{
    // Fails when either step fails; on success path is the record folder followed by the name.
    return path.Assign(kRecordFolder) && path.Append(name, lstrlenW(name));
}

} // namespace

// ---------------------------------------------------------------------------
// The status block

void DefaultBlock0(BYTE* block)
{
    // Zeroing stops at 44, so only the first word of B0_VIEWHISTORY is cleared; as the history's 0
    // end it leaves the history empty while the later history words keep their bytes.
    std::memset(block, 0, 44); // clean-up mark ... the bytes before 44
    platform::PutRawWord(block + B0_VOLUME, 2500);
    platform::PutRawWord(block + B0_SECONDVOLUME, 5000);
    platform::PutRawWord(block + B0_GUIDANCE, 3);
    block[36] = 1;
    block[B0_REARVIEW] = 1;
    platform::PutRawWord(block + B0_NAVIWORD, 0xFFFFFFFE);
    platform::PutRawWord(block + 69, 0);
    // Clears the radio bytes from B0_FMBAND through the DMB and DAB fields; the frequencies and
    // channels below then overwrite their own words.
    std::memset(block + 76, 0, 124 - 76);
    const DWORD fm[3] = {8910, 8810, 8750};
    const DWORD am[3] = {603, 891, 639};
    // Each band's frequency is a 4-byte word, so band 2's FM word sits at B0_FMFREQUENCY + 8.
    for (int band = 0; band < 3; ++band) {
        platform::PutRawWord(block + B0_FMFREQUENCY + 4 * band, fm[band]);
        platform::PutRawWord(block + B0_AMFREQUENCY + 4 * band, am[band]);
    }
    platform::PutRawWord(block + B0_DMBCHANNEL, 0xFFFFFFFF);
    platform::PutRawWord(block + B0_DABCHANNEL, 0xFFFFFFFF);
}

DWORD Block0Sum(const BYTE* block)
{
    DWORD sum = 0;
    // Sums every byte before the checksum word, so an all-zero block sums to 0.
    for (DWORD i = 0; i < B0_CHECKSUM; ++i)
        sum += block[i];
    return sum;
}

int AcceptBlock0(BYTE* block)
{
    const DWORD sum = Block0Sum(block);
    // The block is accepted only when its sum is non-zero and matches the stored word; for
    // example, a sum of 5000 with 5000 stored answers 5000. An all-zero block is defaulted and
    // answers 0, and a mismatch is defaulted and answers -1. The defaults' checksum is not
    // computed here.
    if (sum != 0 && platform::GetRawWord(block + B0_CHECKSUM) == sum)
        return static_cast<int>(sum);
    DefaultBlock0(block);
    return sum == 0 ? 0 : -1;
}

void TakeMicomText(const BYTE* bytes, DWORD size, WCHAR* text)
{
    // The text is zeroed first, so a missing or short read leaves it empty.
    std::fill(text, text + kMicomTextChars, WCHAR(0));
    if (!bytes || size < kMicomTextBlockSize)
        return;
    // At most kMicomTextChars - 1 characters are taken, so the last one always stays zero.
    for (int i = 0; i < kMicomTextChars - 1; ++i) {
        // Each character is a little-endian byte pair: 0x41 followed by 0x00 gives 'A'.
        const WCHAR c = static_cast<WCHAR>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        if (c == 0)
            break;
        text[i] = c;
    }
}

BYTE AudioInputOf(int modelId)
{
    switch (modelId) {
    case MODELID_MOVIE:
    case MODELID_MUSIC:
    case MODELID_PHOTO:
        return 0;
    case MODELID_DMB:
    case MODELID_DAB:
        return 1;
    case MODELID_DVD:
        return 2;
    case MODELID_IPODVIDEO:
    case MODELID_IPODAUDIO:
        return 4;
    case MODELID_AUX:
        return 5;
    case MODELID_BLUETOOTH:
        return 6;
    case MODELID_CAMERA2:
        return 7;
    case MODELID_CAMERA1:
        return 8;
    default:
        // Tuner models share input 3; any model not named here gets the last input.
        return IsTunerModel(modelId) ? 3 : kAudioInputCount - 1;
    }
}

// ---------------------------------------------------------------------------
// The center

CModelCenter::CModelCenter() : IxModelCenter(50, 50, 0, 0), m_mainRecord(kMainRecordSize), m_miscRecord(kMiscRecordSize)
{
}

CModelCenter::~CModelCenter()
{
    // The watcher leaves the device list before it is deleted, so Devices never keeps a pointer to
    // a freed watcher.
    if (m_pWatcher) {
        Devices().SetDeviceManager(nullptr);
        delete m_pWatcher;
        m_pWatcher = nullptr;
    }
    // The global is cleared only when it points at this center.
    if (g_pCenter == this)
        g_pCenter = nullptr;
}

CModelCenter* CModelCenter::GetCenter()
{
    return g_pCenter;
}

DWORD CModelCenter::Word(DWORD offset) const
{
    return platform::GetRawWord(m_block0.data() + offset);
}

void CModelCenter::SetWord(DWORD offset, DWORD value)
{
    platform::PutRawWord(m_block0.data() + offset, value);
}

void CModelCenter::ReadBlocks()
{
    IxDeviceHandle& micom = GetUnitLink().m_hMicom;
    BYTE block[kMicomBlock0Size] = {};
    DWORD returned = 0;
    // Only a full-size read is copied. A failed or short read falls back to the defaults and
    // leaves m_nBlock0Check at the -1 that Create set.
    if (micom.Ioctl(IoctlCode(MicomIoctl::ReadBlock0), nullptr, 0, block, kMicomBlock0Size, &returned)
        && returned == kMicomBlock0Size) {
        std::memcpy(m_block0.data(), block, kMicomBlock0Size);
        NKDbgPrintfW(u"CModelCenter::Create()   CheckSum %d \n\r ", static_cast<int>(Block0Sum(m_block0.data())));
        m_nBlock0Check = AcceptBlock0(m_block0.data());
    } else {
        NKDbgPrintfW(u"ERROR : CModelCenter::Create() : Failed read Block0 registry..\r\n");
        DefaultBlock0(m_block0.data());
    }

    BYTE text[kMicomTextBlockSize] = {};
    returned = 0;
    // The old text request is the fallback. Each failure resets returned to 0, so TakeMicomText
    // gets size 0 and leaves the text empty.
    if (!micom.Ioctl(IoctlCode(MicomIoctl::ReadTextBlock), nullptr, 0, text, kMicomTextBlockSize, &returned)) {
        returned = 0;
        if (!micom.Ioctl(IoctlCode(MicomIoctl::ReadTextBlockOld), nullptr, 0, text, kMicomTextBlockSize, &returned))
            returned = 0;
    }
    TakeMicomText(text, returned, m_micomText);
}

void CModelCenter::RegisterDevices()
{
    // When the allocation fails, no memory is recorded and no devices are registered. Destroy and
    // the destructor both accept a null watcher.
    auto* watcher = new (std::nothrow) StorageWatcher;
    if (!watcher) {
        IxRecordNoMemory();
        return;
    }
    m_pWatcher = watcher;
    Devices().SetDeviceManager(watcher);
    for (const DeviceRow& row : kFirstDevices)
        watcher->AddDevice(row.number, row.path, row.interval, row.count, row.detachDelay, row.failureWait);
    // The SD aliases are added after the first table and before kLaterDevices adds the SD devices.
    watcher->AddAlias(DEVNO_SD0, u"Navi", u"\\S", 1);
    watcher->AddAlias(DEVNO_SD1, u"SD2", u"\\S", 0);
    for (const DeviceRow& row : kLaterDevices)
        watcher->AddDevice(row.number, row.path, row.interval, row.count, row.detachDelay, row.failureWait);
    watcher->SetDisplayName(DEVNO_USB, u"USB");
    // The watcher starts only after every device, alias and display name is in place.
    watcher->Start(FALSE, nullptr);
}

BOOL CModelCenter::Create()
{
    // The global is set first, so the free functions reach the center during start-up.
    g_pCenter = this;
    IxCreateDirectoryPath(kRecordFolder);

    m_nBlock0Check = -1;
    // When the link cannot be opened, ReadBlocks is skipped and m_block0 keeps its
    // zero-initialized bytes, so the volumes below read as 0.
    if (GetUnitLink().m_hMicom.Open(u"NEC1:"))
        ReadBlocks();

    IxString path;
    if (RecordPath(kMainRecordName, path))
        m_mainRecord.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
    if (RecordPath(kMiscRecordName, path))
        m_miscRecord.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);

    RegisterDevices();

    // The player level goes to its maximum before the main volume is applied from Block0.
    SetPlayerLevel(kMaxLevel);
    SetVolume(static_cast<int>(Word(B0_VOLUME)));
    // A non-zero mute word starts the second zone at level 0 instead of its stored level.
    const int second = Word(B0_SECONDMUTE) ? 0 : static_cast<int>(Word(B0_SECONDVOLUME));
    SetSecondVolume(ZONE_SECOND, second, FALSE);
    SetFade(5, 25);
    return TRUE;
}

void CModelCenter::RestoreKeptLevels()
{
    SetVolume(static_cast<int>(Word(B0_VOLUME)));
    // The zone's level comes back behind its mute: unmuted, it is heard at
    // that level again.
    const BOOL muted = Word(B0_SECONDMUTE) != 0;
    // The stored level is clamped to 0 ... kMaxLevel before it is kept.
    const int level = std::clamp(static_cast<int>(Word(B0_SECONDVOLUME)), 0, kMaxLevel);
    m_nSecondLevel = level;
    // The mute notification goes out only when the kept mute differs from the current one.
    if (muted != (GetSecondMute() != 0)) {
        m_nSecondMute = muted ? 1 : 0;
        Notify(muted ? MCN_SECONDMUTEON : MCN_SECONDMUTEOFF, 0);
    }
    // A muted zone is driven at level 0. ApplyZoneVolume stores only non-zero steps, so
    // B0_SECONDVOLUME keeps the kept level.
    ApplyZoneVolume(ZONE_SECOND, Sources().GetCurrentPath(ZONE_SECOND), muted ? 0 : level);
    Notify(MCN_SECONDVOLUME, GetVolumeStep(ZONE_SECOND));
}

void CModelCenter::DefaultStatus()
{
    m_mainRecord.SetDefaults(kRecordHeaderA, kRecordHeaderB);
    DefaultBlock0(m_block0.data());
    // The defaults' block has no text either.
    std::fill(std::begin(m_micomText), std::end(m_micomText), WCHAR(0));
}

void CModelCenter::Destroy()
{
    // Every model is released before the watcher is stopped and removed from the device list.
    Models().ReleaseAllModels();
    if (m_pWatcher) {
        m_pWatcher->Stop();
        Devices().SetDeviceManager(nullptr);
        delete m_pWatcher;
        m_pWatcher = nullptr;
    }
}

void CModelCenter::NecmicomLastStatusSend(BOOL ownHistory)
{
    IxDeviceHandle& micom = GetUnitLink().m_hMicom;
    const DWORD sum = Block0Sum(m_block0.data());
    // The checksum is computed over the current bytes and stored in the block before it is
    // written.
    SetWord(B0_CHECKSUM, sum);
    if (!micom.Ioctl(IoctlCode(MicomIoctl::WriteBlock0), m_block0.data(), kMicomBlock0Size, nullptr, 0, nullptr)) {
        const DWORD error = GetLastError();
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Model", 1216);
        NKDbgPrintfW(u"CNEC: NecmicomLastStatusSend 00 %d\r\n", error);
    } else if (ownHistory && sum != 0) {
        // The micom keeps this block whole, with the unit's own view
        // history in it: a block refused or all zero at the start (a new
        // unit's) is trusted from here on, so the history and the learned
        // keys are kept across the next ACC cycle.
        m_nBlock0Check = static_cast<int>(sum);
    }
    BYTE text[kMicomTextBlockSize] = {};
    // Every character is sent as a little-endian byte pair, trailing zeros included. The text goes
    // out even when the block write failed.
    for (int i = 0; i < kMicomTextChars; ++i) {
        text[2 * i] = static_cast<BYTE>(m_micomText[i]);
        text[2 * i + 1] = static_cast<BYTE>(m_micomText[i] >> 8);
    }
    if (!micom.Ioctl(IoctlCode(MicomIoctl::WriteTextBlock), text, kMicomTextBlockSize, nullptr, 0, nullptr)) {
        const DWORD error = GetLastError();
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Model", 1220);
        NKDbgPrintfW(u"CNEC: NecmicomLastStatusSend 01 %d\r\n", error);
    }
}

BOOL CModelCenter::SetCameraAudioMode(BOOL on)
{
    // The mode is recorded even when the driver call fails.
    m_bCameraAudio = on;
    const BOOL result = GetUnitLink().m_hAudio.IoctlByte(IoctlCode(AudioIoctl::CameraAudio), on ? 1 : 0);
    // The pause and request B follow only a switch that succeeded in turning the path on.
    if (result && on) {
        Pause(200);
        Requests().WantRequestB();
    }
    return result;
}

// ---------------------------------------------------------------------------
// The hardware

void CModelCenter::OnLevelZero(BOOL zero)
{
    // The amplifier mute line follows the level: on at zero, off otherwise.
    SetMicomByte(zero, zero);
}

BOOL CModelCenter::SetSourceMode(int newPath, int oldPath, int zone)
{
    const BYTE input = AudioInputOf(newPath);
    // The broadcast screens blank their picture a moment when they come back
    // to a source that was taken away from them.
    if ((oldPath == MODELID_DMB || oldPath == MODELID_DAB) && newPath != oldPath)
        s_fBroadcastSourceReleased = 1;
    // The main zone leaving the movie takes the second zone from it too. A
    // call's audio switched in over the film leaves the movie the main
    // zone's source: the driver did not leave it, and the second zone keeps
    // the film through the call.
    const IxModel* mainOwner = Sources().GetZoneOwner(ZONE_MAIN);
    // A main zone without an owner counts as having left the movie.
    const BOOL mainLeftMovie = !mainOwner || mainOwner->GetModelId() != MODELID_MOVIE;
    // For example, the main zone switching to FM while ZONE_SECOND's owner is the movie moves
    // ZONE_SECOND to the bare model. Switching to the movie, or to path -1, moves nothing.
    if (zone == ZONE_MAIN && newPath != -1 && newPath != MODELID_MOVIE && mainLeftMovie) {
        const IxModel* second = Sources().GetZoneOwner(ZONE_SECOND);
        if (second && second->GetModelId() == MODELID_MOVIE) {
            // The hook set by SetBareModelSource comes first; without one, the model list's
            // MODELID_BARE is used.
            IxModel* bare = g_pfnBareModel ? g_pfnBareModel() : Models().FindModel(MODELID_BARE);
            Sources().RequestSource(bare, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
            PushGlobalAction(MCA_SECONDZONEMOVED, AEV_DEFAULT, 0);
        }
    }
    // The pause comes before the source switch. MCA_SOURCECHANGED is pushed whatever the driver
    // answers.
    Pause(200);
    const AudioIoctl code = zone == ZONE_MAIN ? AudioIoctl::MainSource : AudioIoctl::SecondSource;
    const BOOL result = GetUnitLink().m_hAudio.IoctlByte(IoctlCode(code), input);
    PushGlobalAction(MCA_SOURCECHANGED, AEV_DEFAULT, newPath);
    // The broadcast flag tracks only switches outside the main zone.
    if (zone != ZONE_MAIN)
        m_bSecondZoneBroadcast = newPath == MODELID_DMB || newPath == MODELID_DAB;
    return result;
}

BOOL CModelCenter::SetMicomByte(BOOL on, BOOL)
{
    // The pause comes before the mute goes on and after it comes off.
    if (on)
        Pause(100);
    const BOOL result = GetUnitLink().m_hMicom.IoctlByte(IoctlCode(MicomIoctl::AmpMute), on ? 1 : 0);
    if (!on)
        Pause(150);
    return result;
}

BOOL CModelCenter::SetZoneMute(int zone, BOOL on)
{
    const DWORD value = on ? 1 : 0;
    // Nothing happens when the stored word already matches; the word is B0_SECONDMUTE whichever
    // zone is passed. Unmuting restores the stored second-zone level.
    if (Word(B0_SECONDMUTE) == value)
        return TRUE;
    SetWord(B0_SECONDMUTE, value);
    return ApplyZoneVolume(zone, 1, on ? 0 : static_cast<int>(Word(B0_SECONDVOLUME)));
}

BOOL CModelCenter::devMute(BOOL on)
{
    BOOL tuning = FALSE;
    // Tuning counts only when the main zone's owner is FM or AM and that model reports a tune in
    // progress.
    if (const IxModel* owner = Sources().GetZoneOwner(ZONE_MAIN)) {
        const int id = owner->GetModelId();
        if (id == MODELID_FM || id == MODELID_AM) {
            if (const IxModel* tuner = Models().FindModel(AsModelId(id)))
                tuning = tuner->IsTunerTuning();
        }
    }
    NKDbgPrintfW(u"[ModelCenter] devMute() : mute=[%s] \r\n", on ? u"On" : u"Off");
    IxDeviceHandle& audio = GetUnitLink().m_hAudio;
    // The mute call's result is not checked; the answer is the volume call's result.
    audio.IoctlByte(IoctlCode(AudioIoctl::Mute), on ? 1 : 0);
    const BOOL result
        = audio.IoctlByte(IoctlCode(AudioIoctl::MainVolume), on ? 0 : StepOf(static_cast<int>(Word(B0_VOLUME))));
    // During a tune the wait is 50 for on and 120 for off; otherwise it is 200 either way.
    Pause(tuning ? (on ? 50 : 120) : 200);
    return result;
}

BOOL CModelCenter::ApplyZoneVolume(int zone, int, int level)
{
    // Only the second zone drives the hardware; every other zone answers TRUE and does nothing.
    if (zone != ZONE_SECOND)
        return TRUE;
    level = std::clamp(level, 0, kMaxLevel);
    const BYTE step = StepOf(level);
    const BOOL result = GetUnitLink().m_hAudio.IoctlByte(IoctlCode(AudioIoctl::SecondVolume), step);
    // Only a non-zero step is stored and sent, so a level below one step (150 at 200 per step)
    // drives 0 and leaves the stored level alone. Each stored change sends the whole block to the
    // micom.
    if (step != 0) {
        SetWord(B0_SECONDVOLUME, static_cast<DWORD>(level));
        NecmicomLastStatusSend();
    }
    return result;
}

BOOL CModelCenter::ApplyMainVolume(int, int level)
{
    level = std::clamp(level, 0, kMaxLevel);
    const BOOL result = GetUnitLink().m_hAudio.IoctlByte(IoctlCode(AudioIoctl::MainVolume), StepOf(level));
    // The level is stored even when the driver call fails, and nothing is sent to the micom here.
    SetWord(B0_VOLUME, static_cast<DWORD>(level));
    return result;
}

// ---------------------------------------------------------------------------
// The process-wide state

BYTE* GetBlock0()
{
    return g_pCenter ? g_pCenter->GetBlock0() : nullptr;
}

int GetBlock0CheckValue()
{
    return g_pCenter ? g_pCenter->GetBlock0Check() : -1;
}

const WCHAR* GetMicomText()
{
    // Without a center, callers get a static empty string instead of null.
    static const WCHAR kNone[1] = {};
    return g_pCenter ? g_pCenter->GetMicomText() : kNone;
}

void SetMicomText(LPCWSTR text)
{
    if (g_pCenter)
        g_pCenter->SetMicomText(text);
}

void CModelCenter::SetMicomText(LPCWSTR text)
{
    std::fill(std::begin(m_micomText), std::end(m_micomText), WCHAR(0));
    // Copying stops at a null text, at its zero, or after kMicomTextChars - 1 characters.
    for (int i = 0; text && text[i] && i < kMicomTextChars - 1; ++i)
        m_micomText[i] = text[i];
}

BOOL IsSecondZoneBroadcast()
{
    return g_pCenter && g_pCenter->IsSecondZoneBroadcast();
}

BOOL GetCameraAudioMode()
{
    return g_pCenter && g_pCenter->GetCameraAudioMode();
}

void SendLastStatus()
{
    if (g_pCenter)
        g_pCenter->NecmicomLastStatusSend();
}

BOOL ModelCenterDevMute(BOOL on)
{
    return g_pCenter ? g_pCenter->devMute(on) : FALSE;
}

BOOL SetCameraAudioMode(BOOL on)
{
    return g_pCenter ? g_pCenter->SetCameraAudioMode(on) : FALSE;
}

void ModelCenterHideVideo(BOOL hide)
{
    if (g_pCenter)
        g_pCenter->Sources().HideVideo(hide);
}

BYTE* GetMiscStatus()
{
    return g_pCenter ? g_pCenter->GetMiscStatus() : nullptr;
}

BOOL SaveMiscStatus()
{
    return g_pCenter ? g_pCenter->SaveMiscStatus() : FALSE;
}

BOOL ModelCenterGetDevicePath(int device, IxString& path)
{
    return g_pCenter ? g_pCenter->Devices().GetPath(device, path) : FALSE;
}

int ModelCenterGetAliasState(int device)
{
    return g_pCenter ? g_pCenter->Devices().GetAliasState(device) : 0;
}

void SetBareModelSource(IxModel* (*source)())
{
    g_pfnBareModel = source;
}

void SetRearCamOn()
{
    g_nRearCamState = 1;
}

void ResetRearCamState()
{
    // Only the detached state (-1) falls back to off; on stays on.
    if (g_nRearCamState == -1)
        g_nRearCamState = 0;
}

void MarkRearCamDetached()
{
    // Only the on state becomes detached; off stays off.
    if (g_nRearCamState == 1)
        g_nRearCamState = -1;
}

BOOL IsRearCamOn()
{
    return g_nRearCamState == 1;
}

int GetRearCamState()
{
    return g_nRearCamState;
}

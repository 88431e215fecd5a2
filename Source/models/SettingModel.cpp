/*
 * Implements the setting record's byte-level field access, its defaults and the model that owns
 * the record, plus the free functions screens use to read or write one field. Every field goes
 * through SettingWord, PutSettingWord or the gate path helpers, which build little-endian values
 * byte by byte from the payload GetStatus returns, so odd offsets such as 677 work. The free
 * functions look the model up through the model center on each call and do nothing, or answer 0 or
 * FALSE, when it does not exist; only GetSettingModel creates it. The functions here only change
 * the payload in memory.
 */
#include "Source/models/SettingModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/File.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// The defaults of the fields that are not zero.
struct DefaultWord {
    DWORD offset;
    int value;
};

constexpr DefaultWord kDefaultWords[] = {
    {SETTING_OPTION0, 1},     {SETTING_BUTTONGAIN, 3},  {SETTING_CONTRAST0, 10}, {SETTING_CONTRAST1, 10},
    {SETTING_SAVERDELAY, 10}, {SETTING_LEVEL1, 15},     {SETTING_LEVEL0, 15},    {SETTING_INTROMICOM, 1},
    {SETTING_GUIDANCE, 1},    {SETTING_NAVIEXECUTE, 1},
};

// Written at SETTING_SRS + 4 * i, so the six values fill bytes 640-663 and end just before
// SETTING_SRSON at 664.
constexpr int kDefaultSrs[kSettingSrsValues] = {16, 10, 12, 4, 9, 4};

// Indexed by preset 0-4, seven band levels each on the 0-20 scale where 10 is flat, so preset 0 is
// flat on every band.
constexpr int kEqPresets[kEqFixedPresets][kSettingEqBands] = {
    {10, 10, 10, 10, 10, 10, 10}, {8, 12, 15, 13, 15, 14, 20}, {15, 15, 9, 13, 15, 14, 20},
    {15, 15, 10, 6, 10, 15, 16},  {10, 10, 10, 11, 10, 6, 2},
};

// The path field as text: up to its terminator or its end, whichever comes
// first (a damaged record may hold no terminator).
IxString GatePathField(const BYTE* payload)
{
    std::u16string text;
    // At most 260 characters are read, so a field with no zero character stops at its 520-byte end
    // instead of running into SETTING_EQMODE.
    for (int i = 0; i < kSettingGatePathChars; ++i) {
        // Each character is two bytes, low byte first: bytes 0x5C, 0x00 give 0x005C.
        const WCHAR c = static_cast<WCHAR>(payload[SETTING_GATEBG + 2 * i] | payload[SETTING_GATEBG + 2 * i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    IxString out;
    out.Assign(text.c_str());
    return out;
}

// Writes a path into the field, cut to fit and always terminated.
void PutGatePathField(BYTE* payload, const WCHAR* path)
{
    // The whole 520-byte field is cleared first, so characters of a longer earlier path are not
    // left behind the new one.
    std::memset(payload + SETTING_GATEBG, 0, 2 * kSettingGatePathChars);
    // Stops at 259 characters, which leaves the last, already zeroed slot as the terminator; a
    // longer path is cut there.
    for (int i = 0; path[i] && i < kSettingGatePathChars - 1; ++i) {
        payload[SETTING_GATEBG + 2 * i] = static_cast<BYTE>(path[i] & 0xFF);
        payload[SETTING_GATEBG + 2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
}

BYTE* StatusOrNull()
{
    return GetSettingStatus();
}
constexpr int kFlatBand = 10;
constexpr BYTE kDefaultMicomByte = 4;

} // namespace

int SettingWord(const BYTE* payload, DWORD offset)
{
    // Bytes 0A 00 00 00 give 10; bytes FF FF FF FF give -1 after the cast, the "not set" value of
    // SETTING_BUTTONTYPE.
    const DWORD value = static_cast<DWORD>(payload[offset]) | static_cast<DWORD>(payload[offset + 1]) << 8
        | static_cast<DWORD>(payload[offset + 2]) << 16 | static_cast<DWORD>(payload[offset + 3]) << 24;
    return static_cast<int>(value);
}

void PutSettingWord(BYTE* payload, DWORD offset, int value)
{
    // Through the DWORD cast a negative value is stored as its two's complement: -1 writes FF into
    // all four bytes.
    const auto v = static_cast<DWORD>(value);
    for (DWORD i = 0; i < 4; ++i)
        payload[offset + i] = static_cast<BYTE>(v >> (8 * i));
}

void DefaultSettingStatus(BYTE* payload)
{
    // Zeroing all 781 bytes first gives every field not named below the default 0; then the path,
    // the four flat user sets, the SRS values, the micom byte and the table are written.
    std::memset(payload, 0, kSettingPayloadSize);
    PutGatePathField(payload, kDefaultGateBackground);
    for (int set = 0; set < kSettingUserEqSets; ++set)
        for (int band = 0; band < kSettingEqBands; ++band)
            PutSettingWord(payload, SettingUserBandOffset(set, band), kFlatBand);
    for (int i = 0; i < kSettingSrsValues; ++i)
        PutSettingWord(payload, SETTING_SRS + static_cast<DWORD>(4 * i), kDefaultSrs[i]);
    payload[SETTING_MICOMBYTE] = kDefaultMicomByte;
    for (const DefaultWord& row : kDefaultWords)
        PutSettingWord(payload, row.offset, row.value);
}

const int* SettingEqPreset(int preset)
{
    return preset >= 0 && preset < kEqFixedPresets ? kEqPresets[preset] : nullptr;
}

// ---------------------------------------------------------------------------
// The model

void CSettingModel::CRecord::DefaultPayload(BYTE* payload, DWORD size)
{
    // Only a payload of the setting record's size gets these defaults; any other size is left
    // untouched by this override.
    if (size == kSettingPayloadSize)
        DefaultSettingStatus(payload);
}

CSettingModel::CSettingModel() : IxModel(MODELID_SETTING)
{
    IxString path;
    // The record is loaded only when the path could be built; if Assign or Append fails, Load is
    // never called.
    if (path.Assign(kRecordFolder) && path.Append(kSettingRecordName, lstrlenW(kSettingRecordName)))
        m_record.Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
}

CSettingModel::~CSettingModel() = default;

void CSettingModel::ResetToDefaults()
{
    m_record.SetDefaults(kRecordHeaderA, kRecordHeaderB);
}

int CSettingModel::SetEqBand(int band, int level)
{
    // The processor numbers bands from 1, so band 0 goes out as 1, and the level is cut to one
    // byte: band 6 at level 20 sends {7, 20}.
    BYTE bytes[2] = {static_cast<BYTE>(band + 1), static_cast<BYTE>(level)};
    if (GetUnitLink().m_hAudio.Ioctl(static_cast<DWORD>(AudioIoctl::EqBand), bytes, sizeof(bytes), nullptr, 0, nullptr))
        return 1;
    NKDbgPrintfW(u"ERROR: %s line %d: ", u"Model", __LINE__);
    NKDbgPrintfW(u"TAMRO ASP: DeviceIoControl %d, Band: %d \r\n", static_cast<int>(GetLastError()), band);
    return 0;
}

int CSettingModel::ApplyEqPreset(int preset)
{
    // Without a payload nothing is sent or stored, yet the answer is still 1.
    BYTE* status = GetStatus();
    if (!status)
        return 1;
    int levels[kSettingEqBands];
    BOOL send = TRUE;
    if (const int* fixed = SettingEqPreset(preset)) {
        std::memcpy(levels, fixed, sizeof(levels));
    } else if (preset == kEqUserPreset) {
        // The set number comes from the record: set 2, band 3 reads offset 528 + 56 + 12 = 596.
        const int set = SettingWord(status, SETTING_USERPRESET);
        // A damaged set number sends nothing rather than reading elsewhere.
        send = set >= 0 && set < kSettingUserEqSets;
        for (int band = 0; send && band < kSettingEqBands; ++band)
            levels[band] = SettingWord(status, SettingUserBandOffset(set, band));
    } else {
        send = FALSE;
    }
    // Every band is sent whatever SetEqBand answers for the one before.
    for (int band = 0; send && band < kSettingEqBands; ++band)
        SetEqBand(band, levels[band]);
    // Stored even when nothing was sent: preset 7 sends no band but is still written to
    // SETTING_EQMODE.
    PutSettingWord(status, SETTING_EQMODE, preset);
    return 1;
}

IxString CSettingModel::GetGateBackgroundPath()
{
    BYTE* status = GetStatus();
    if (!status) {
        IxString fallback;
        fallback.Assign(kDefaultGateBackground);
        return fallback;
    }
    IxString path = GatePathField(status);
    // An empty field skips the file check and counts as missing.
    const DWORD attributes = path.Length() ? GetFileAttributesW(path.Text()) : INVALID_FILE_ATTRIBUTES;
    // A path that names a folder counts as missing too; rewriting the field means the next read
    // finds the default directly.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        PutGatePathField(status, kDefaultGateBackground);
        path.Assign(kDefaultGateBackground);
    }
    return path;
}

int CSettingModel::IsScreenSaverFolderMissing()
{
    IxString root;
    // When the SD card's device path cannot be had, or the folder name cannot be appended, the
    // folder counts as missing.
    if (!ModelCenterGetDevicePath(DEVNO_SD0, root) || !root.Append(kScreenSaverFolder, lstrlenW(kScreenSaverFolder)))
        return 1;
    const DWORD attributes = GetFileAttributesW(root.Text());
    // A name that exists but is a file, not a folder, also answers 1.
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

void CSettingModel::InvokeLoadComplete()
{
    NKDbgPrintfW(u"[CSettingModel] InvokeAction(FID_EXT_LOADCOMPLETE) \n");
    // The log line is written in every case; the action is posted only when a kernel exists.
    if (IxKernel* kernel = IxGetKernel())
        kernel->PostAction(FID_EXT_LOADCOMPLETE, AEV_DEFAULT, FID_EXT_VC_LOADVOICE);
}

// ---------------------------------------------------------------------------
// Access

CSettingModel* FindSettingModel()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // dynamic_cast yields null when the model under MODELID_SETTING is not a CSettingModel.
    return center ? dynamic_cast<CSettingModel*>(center->Models().FindModel(MODELID_SETTING)) : nullptr;
}

namespace {

// The creation step uses nothrow new, so a failed allocation gives null instead of throwing.
const ModelFactoryRow kSettingRow = {
    MODELID_SETTING, 0, nullptr, [](IxWorkerThread*) -> IxModel* { return new (std::nothrow) CSettingModel; },
    nullptr,         0,
};

} // namespace

CSettingModel* GetSettingModel()
{
    return GetOrCreate<CSettingModel>(kSettingRow);
}

BYTE* GetSettingStatus()
{
    CSettingModel* model = FindSettingModel();
    return model ? model->GetStatus() : nullptr;
}

int SettingGetContrastValue(int which)
{
    const BYTE* status = GetSettingStatus();
    // Any non-zero which selects night (701), 0 selects day (697).
    return status ? SettingWord(status, which ? SETTING_CONTRAST1 : SETTING_CONTRAST0) : 0;
}

int SettingGetLevel(int which)
{
    const BYTE* status = GetSettingStatus();
    return status ? SettingWord(status, which ? SETTING_LEVEL1 : SETTING_LEVEL0) : 0;
}

BOOL SettingSetGateBackgroundPath(LPCWSTR path)
{
    BYTE* status = StatusOrNull();
    if (!status || !path)
        return FALSE;
    PutGatePathField(status, path);
    return TRUE;
}

void SettingSetContrastValue(int value, int which)
{
    if (BYTE* status = StatusOrNull())
        PutSettingWord(status, which ? SETTING_CONTRAST1 : SETTING_CONTRAST0, value);
}

void SettingSetOptionFlag(int which)
{
    if (BYTE* status = StatusOrNull())
        PutSettingWord(status, which ? SETTING_OPTION1 : SETTING_OPTION0, 1);
}

void SettingClearOptionFlag(int which)
{
    if (BYTE* status = StatusOrNull())
        PutSettingWord(status, which ? SETTING_OPTION1 : SETTING_OPTION0, 0);
}

int SettingGetOptionFlag(int which)
{
    const BYTE* status = StatusOrNull();
    return status ? SettingWord(status, which ? SETTING_OPTION1 : SETTING_OPTION0) : 0;
}

void SettingSetRGB(int red, int green, int blue)
{
    if (BYTE* status = StatusOrNull()) {
        // Three words at 685, 689 and 693 fill the display's twelve bytes.
        PutSettingWord(status, SETTING_DISPLAY, red);
        PutSettingWord(status, SETTING_DISPLAY + 4, green);
        PutSettingWord(status, SETTING_DISPLAY + 8, blue);
    }
}

void SettingSetLevelPair(int first, int second)
{
    if (BYTE* status = StatusOrNull()) {
        // The first value goes to 713 (fader), the second to 717 (balance), against the order of
        // the two offsets.
        PutSettingWord(status, SETTING_LEVEL1, first);
        PutSettingWord(status, SETTING_LEVEL0, second);
    }
}

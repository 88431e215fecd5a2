// CKernelSettings: the settings push, the key translators and the registry
// values, the voice controller's information file, the defaults and the
// factory reset.
#include "Source/shell/KernelSettings.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/ByteBuffer.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Utility.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/PlayMark.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/KeyTranslators.h"
#include "Source/shell/SettingPush.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/Registry.h"

#include <cstring>
#include <iterator>

namespace {

// Alias state that DeleteOnStorage10 requires before it builds a path on the SD0 device; with any
// other state the delete is skipped.
constexpr int kKernelSettingsMounted = 3;
// Number of attempts FactoryReset makes to open the GPS port before it gives up on the reset's GPS
// and micom steps.
constexpr int kGpsOpenTries = 5;
constexpr int kFactoryResetMs = 3000;
constexpr DWORD kGpsGrowth = 8;

const WCHAR kVoiceInfoPath[] = u"\\NAND\\VOICEINFO.ENV";
const WCHAR kNaviDrOffFlag[] = u"\\NAND\\NAVIDR_OFF.FLG";
const WCHAR kPhoneBook[] = u"\\PhoneBook\\PhonebookList.reg";
const WCHAR kKernelSettingsUserBackground[] = u"\\USER_BG\\User_BG.bmp";
// These are deleted straight from NAND, with no mount check, unlike the phone book and user
// background on SD0.
const WCHAR* const kBluetoothRecords[] = {u"\\NAND\\DATA\\BTCallList.reg", u"\\NAND\\DATA\\BTDevice.reg"};

// ---- The voice controller's information file ----

constexpr BYTE kVoiceInfoHeader[16] = {0x00, 0x00, 0x01, 0x00, 0x32, 0x01, 16, 0, 128, 0, 30, 0, 144, 0, 16, 0};
// Flag bytes that follow the header; every offset in kVoiceInfoFlags is below 128, so each one
// lands inside this block.
constexpr int kVoiceInfoFlagBlock = 128;
constexpr BYTE kVoiceInfoFlags[] = {0, 1, 3, 5, 7, 11, 15, 17, 21, 27, 29, 31, 32, 33};
// Each record is laid out as a two-byte count followed by 16 flag bytes, which makes 18 bytes per
// row.
constexpr int kVoiceInfoRecordFlags = 16;

struct VoiceInfoRecord {
    WORD count;
    BYTE flags[kVoiceInfoRecordFlags]; // the offsets that hold 1, ended by 0xFF
};

constexpr BYTE kEnd = 0xFF;
constexpr VoiceInfoRecord kVoiceInfoRecords[] = {
    {7, {0, 1, 2, 3, 4, 5, 6, kEnd}},
    {9, {0, 1, 4, 5, 6, 7, 8, 9, 10, kEnd}},
    {9, {0, 1, 4, 5, 6, 7, 8, 9, 10, kEnd}},
    {6, {0, 1, 4, 5, 7, 8, kEnd}},
    {3, {0, 1, 9, kEnd}},
    {8, {0, 1, 2, 3, 4, 5, 6, 7, kEnd}},
    {7, {0, 1, 2, 3, 4, 5, 7, kEnd}},
    {6, {0, 1, 2, 3, 4, 5, kEnd}},
    {6, {0, 1, 2, 3, 4, 5, kEnd}},
};

// 16 + 128 + 9 * 18 = 306 bytes; VoiceInfoIsWhole rejects a file of any other size.
constexpr DWORD kVoiceInfoSize
    = sizeof(kVoiceInfoHeader) + kVoiceInfoFlagBlock + std::size(kVoiceInfoRecords) * (2 + kVoiceInfoRecordFlags);

// A voice information file of the unit's size that starts with its header
// (the voice controller may have changed its flags).
BOOL VoiceInfoIsWhole(LPCWSTR path)
{
    HANDLE file
        = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing or unopenable file counts as not whole, so SetupKeysAndRegistry writes a fresh
    // one.
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE header[sizeof(kVoiceInfoHeader)] = {};
    DWORD read = 0;
    // The size is checked first, then the header bytes; the flag bytes after the header are not
    // compared, so flags the voice controller changed survive.
    const BOOL whole = GetFileSize(file, nullptr) == kVoiceInfoSize
        && ReadFile(file, header, sizeof(header), &read, nullptr) && read == sizeof(header)
        && std::memcmp(header, kVoiceInfoHeader, sizeof(header)) == 0;
    CloseHandle(file);
    return whole;
}

// ---- The GPS receiver's sentences ----

// "$" body "*" the two hexadecimal digits of the XOR of the body, CR LF.
BOOL BuildNmeaSentence(ByteBuffer& buffer, const char* body)
{
    static const char kHex[] = "0123456789ABCDEF";
    // XOR of every body character; for body "AB", 0x41 ^ 0x42 = 0x03, giving "$AB*03\r\n".
    BYTE sum = 0;
    for (const char* p = body; *p; ++p)
        sum = static_cast<BYTE>(sum ^ static_cast<BYTE>(*p));
    const char tail[] = {'*', kHex[sum >> 4], kHex[sum & 0xF], '\r', '\n', 0};
    // Any failure to assign or append to the buffer makes the whole build return FALSE, and then
    // nothing is written.
    return buffer.Assign(reinterpret_cast<const BYTE*>("$"), 1) && buffer.AppendText(body) && buffer.AppendText(tail);
}

BOOL WriteSentence(IxSerialComm& port, const char* body)
{
    ByteBuffer buffer(kGpsGrowth);
    if (!BuildNmeaSentence(buffer, body))
        return FALSE;
    const DWORD written = port.Write(buffer.Data(), buffer.Count());
    // A partial write counts as failure.
    return written == buffer.Count();
}

void DeleteOnStorage10(const WCHAR* relative)
{
    IxString path;
    // Returns without deleting unless SD0 is in the mounted alias state, its path is known and the
    // relative path can be appended.
    if (ModelCenterGetAliasState(DEVNO_SD0) != kKernelSettingsMounted || !ModelCenterGetDevicePath(DEVNO_SD0, path)
        || !path.Append(relative, lstrlenW(relative)))
        return;
    // The result is ignored, so a file that is already absent is not an error.
    DeleteFileW(path.Text());
}

void SetDword(HKEY key, const WCHAR* name, DWORD value)
{
    // Writes a 4-byte REG_DWORD; the result is ignored, so a failed value leaves the rest of the
    // key's writes going on.
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

} // namespace

// ---------------------------------------------------------------------------
// The settings push

void CKernelSettings::LoadSettingReg()
{
    NKDbgPrintfW(u"[CKernelObj] LoadSettingReg \r\n");
    const IxRef<CSettingModel> model = IxAdopt(GetSettingModel());
    BYTE* status = model ? model->GetStatus() : nullptr;
    // With no setting model or no status block, nothing is pushed, though the completion line is
    // still logged.
    if (!status) {
        NKDbgPrintfW(u"[CKernelObj] LoadSettingReg  Complete \r\n");
        return;
    }

    // The tail lamps decide between the day and the night brightness.
    DWORD word = 0;
    // Night only when the micom status read succeeds and the tail-lamp bit is set; a failed read
    // falls back to the day brightness.
    const BOOL night
        = GetUnitLink().m_hMicom.Ioctl(IoctlCode(MicomIoctl::GetStatus), nullptr, 0, &word, sizeof(word), nullptr)
        && (word & static_cast<DWORD>(MicomStatusBit::TailLamp)) != 0;

    // A micom that lost its status block lost the learned remote-control
    // keys with it.
    if (GetBlock0CheckValue() == 0) {
        NKDbgPrintfW(u"Remocon Reset Checksum Zero \r\n");
        PutSettingWord(status, SETTING_REMOTEWORD, 0);
        // Four bytes per learned word are cleared in the status buffer itself.
        std::memset(status + SETTING_REMOTELEARNED, 0, 4 * kSettingRemoteLearnedWords);
        // Saved before the push is built, so the requests below already carry the cleared
        // remote-control keys.
        model->SaveLastStatus();
    }

    CSettingRequest requests[kMaxSettingRequests];
    // Only the first count entries of requests are used by the loop below.
    const int count = BuildSettingPush(status, kSettingPayloadSize, night, requests);
    // The requests carry their own bytes; the center's list keeps the model.
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        CSettingRequest& request = requests[i];
        BOOL done = FALSE;
        switch (request.target) {
        case SettingTarget::Display:
            // Display requests need the screen DC; without one each of them is logged as failed.
            // ExtEscape counts as success only when it returns a positive value.
            done = screen
                && ExtEscape(screen, static_cast<int>(request.code), static_cast<int>(request.size),
                             reinterpret_cast<LPCSTR>(request.bytes), 0, nullptr)
                    > 0;
            break;
        case SettingTarget::Audio:
            if (request.code == static_cast<DWORD>(AudioIoctl::SrsOnOff))
                NKDbgPrintfW(u"TAMRO ASP: IOCTL_AUDIO_SRS_ONOFF : Value : %d \r\n", static_cast<int>(request.bytes[0]));
            done = GetUnitLink().m_hAudio.Ioctl(request.code, request.bytes, request.size, nullptr, 0, nullptr);
            break;
        case SettingTarget::Micom:
            done = GetUnitLink().m_hMicom.Ioctl(request.code, request.bytes, request.size, nullptr, 0, nullptr);
            break;
        }
        // A failed request is logged and the loop goes on with the next one; none is retried.
        if (!done) {
            NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Main", __LINE__);
            NKDbgPrintfW(u"TAMRO ASP: %s fail [Error:%d] \r\n", request.name, static_cast<int>(GetLastError()));
        }
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    NKDbgPrintfW(u"[CKernelObj] LoadSettingReg  Complete \r\n");
}

// ---------------------------------------------------------------------------
// Keys, registry values and the voice controller's file

void CKernelSettings::SetupKeysOnce()
{
    if (m_bKeysSetUp)
        return;
    // Set before the work runs, so a later call does nothing even if some registry writes inside
    // failed.
    m_bKeysSetUp = TRUE;
    SetupKeysAndRegistry();
}

void CKernelSettings::SetupKeysAndRegistry()
{
    CKeyTranslator::AddAll(m_shell.GetKernelFrame());
    m_shell.Listened().AddListenedCode(ACMD_KEY_MODE);

    HKEY key = nullptr;
    // Creates or opens the key; on failure these values are skipped silently. The same key
    // variable is reused for the second key.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QMR\\Lumo", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr)
        == ERROR_SUCCESS) {
        SetDword(key, u"MenuType", 3);
        SetDword(key, u"MenuImage", 0);
        SetDword(key, u"MuteBtnType", 0);
        SetDword(key, u"VolumeType", 4);
        // 0 when the NAVIDR_OFF flag file exists, else 1.
        SetDword(key, u"GPS_DATA_TYPE", IxFileExists(kNaviDrOffFlag) ? 0 : 1);
        RegCloseKey(key);
    }
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QMR\\VOICE", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr)
        == ERROR_SUCCESS) {
        // sizeof the array counts the terminating null, so the stored REG_SZ string includes it.
        RegSetValueExW(key, u"VOICEINFOPATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVoiceInfoPath),
                       sizeof(kVoiceInfoPath));
        SetDword(key, u"DEVICEDISPFULL", 0);
        RegCloseKey(key);
    }

    m_shell.NaviIsAvailable();
    // Written when missing, and again when it is not one (a cut of an
    // older unit's save left it empty).
    if (!VoiceInfoIsWhole(kVoiceInfoPath))
        WriteVoiceInfo(kVoiceInfoPath);
}

BOOL CKernelSettings::WriteVoiceInfo(LPCWSTR path)
{
    // Zero-filled, so every flag not listed stays 0 and each record's unused flag bytes stay 0.
    BYTE bytes[kVoiceInfoSize] = {};
    std::memcpy(bytes, kVoiceInfoHeader, sizeof(kVoiceInfoHeader));
    BYTE* flags = bytes + sizeof(kVoiceInfoHeader);
    for (BYTE offset : kVoiceInfoFlags)
        flags[offset] = 1;
    BYTE* record = flags + kVoiceInfoFlagBlock;
    for (const VoiceInfoRecord& row : kVoiceInfoRecords) {
        // The count is stored low byte first; for a count of 9 that is 0x09, 0x00.
        record[0] = static_cast<BYTE>(row.count & 0xFF);
        record[1] = static_cast<BYTE>(row.count >> 8);
        for (BYTE offset : row.flags) {
            // kEnd ends a row early; a row filling all 16 flags without kEnd would set every
            // offset it lists.
            if (offset == kEnd)
                break;
            record[2 + offset] = 1;
        }
        // Steps 18 bytes on to the next record; nine rows fill exactly the 162 bytes after the
        // flag block.
        record += 2 + kVoiceInfoRecordFlags;
    }
    // Never in place: a power cut leaves the old file or the new one.
    return platform::KeepFile(path, bytes, kVoiceInfoSize, FILE_ATTRIBUTE_NORMAL);
}

// ---------------------------------------------------------------------------
// Defaults and the factory reset

void CKernelSettings::WriteDefaultRegistry()
{
    // The order matters: the stores are reset and saved first, then files are removed, then the
    // micom is sent its status, the main status is saved and LoadLastStatus reloads everything
    // from the defaults.
    m_shell.m_center.DefaultStatus();
    if (const auto setting = IxAdopt(GetSettingModel())) {
        setting->ResetToDefaults();
        setting->SaveLastStatus();
    }
    // The radio records go back to their defaults; the bands follow at the
    // next start, which the reset ends with.
    if (const auto fm = IxAdopt(GetFMRadioModel()))
        fm->SystemInit();
    if (const auto am = IxAdopt(GetAMRadioModel()))
        am->SystemInit();
    DeleteOnStorage10(kPhoneBook);
    for (const WCHAR* record : kBluetoothRecords)
        DeleteFileW(record);
    DeleteOnStorage10(kKernelSettingsUserBackground);
    m_shell.m_center.NecmicomLastStatusSend();
    m_shell.m_center.SaveMainStatus();
    m_shell.m_center.SetEnableWords(1, 1);
    m_shell.LoadLastStatus();
    NKDbgPrintfW(u"[CKernelObj] WriteDefaultRegistry() Complete  \n\r");
}

void CKernelSettings::FactoryReset()
{
    NKDbgPrintfW(u"[CKernelObj] FactoryReset() \r\n");
    WriteDefaultRegistry();
    // The tilt is closed fully as part of the reset.
    PushGlobalAction(TILT_FULLCLOSE, AEV_DEFAULT, 0);

    // Closed first so each Open attempt starts from a closed port, even if an earlier reset left
    // it open.
    m_gpsPort.Close();
    BOOL open = FALSE;
    // Tries up to kGpsOpenTries times and stops at the first success.
    for (int i = 0; i < kGpsOpenTries && !open; ++i)
        open = m_gpsPort.Open(u"COM4:", IXCOMM_57600);
    if (!open) {
        NKDbgPrintfW(u"[CKernelObj] FactoryReset() COM4: cannot be opened \r\n");
        // No end step follows: the reset is over, so a later end of the
        // navigation program must not run it again.
        m_bFactoryReset = FALSE;
        return;
    }
    // A failed write is only logged; the micom init and the timer still follow.
    if (!WriteSentence(m_gpsPort, "PSTMDRINIT"))
        NKDbgPrintfW(u"[CKernelObj] FactoryReset() $PSTMDRINIT not written \r\n");

    if (!GetUnitLink().m_hMicom.Ioctl(IoctlCode(MicomIoctl::Init), nullptr, 0, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Main", __LINE__);
        NKDbgPrintfW(u"CNEC: IOCTL_DEVICE_NECMICOM_MICOM_INIT %d\r\n", static_cast<int>(GetLastError()));
    }
    // Reached only with the GPS port open, so FactoryResetEnd finds a port to power the receiver
    // down through.
    m_shell.Timers().BeginTimer(TM_FACTORYRESET, kFactoryResetMs);
}

void CKernelSettings::FactoryResetEnd()
{
    // Cleared before anything else, so the flag reads FALSE even if the steps below fail.
    m_bFactoryReset = FALSE;
    if (m_gpsPort.IsOpen()) {
        // The power-down sentence is sent only when the port is still open; a failed write is
        // logged and the port is closed anyway.
        if (!WriteSentence(m_gpsPort, "PSTMPWDN"))
            NKDbgPrintfW(u"[CKernelObj] FactoryReset() $PSTMPWDN not written \r\n");
        m_gpsPort.Close();
    }
    // The unit resets itself: the file in play did not end it.
    CPlayMark::Played();
    // The reset is asked for last; a failure is only logged and leaves the unit running.
    if (!GetUnitLink().m_hMicom.Ioctl(IoctlCode(MicomIoctl::Reset), nullptr, 0, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Main", __LINE__);
        NKDbgPrintfW(u"CNEC: IOCTL_DEVICE_NECMICOM_RESET %d\r\n", static_cast<int>(GetLastError()));
    }
}

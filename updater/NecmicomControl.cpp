/*
 * Drives the micom's firmware download through the "NEC1:" device. Open registers the window with
 * the driver and reads its version, Close unregisters it before closing, and each request goes
 * through Control, which logs a failure with the caller's line. UpgradeFromFile refuses a file
 * that fails CheckMicomRecords, then starts the loader, sends the file line by line until the S7
 * record has gone, waits and ends the loader.
 */
#include "updater/NecmicomControl.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"
#include "updater/FileHelpers.h"
#include "updater/MicomFile.h"
#include "updater/TimedPart.h"

#include <cstring>
#include <vector>

namespace {

constexpr const WCHAR* kSource = u"MICOM\\NecmicomControl";
// Lines sent between two progress lines.
constexpr int kProgressEvery = 100;

void LogError(int line, LPCWSTR what)
{
    // The error is kept across the two prints and put back, so a caller still reads the driver's
    // error after the log.
    const DWORD error = GetLastError();
    NKDbgPrintfW(u"ERROR: %s line %d: ", kSource, line);
    NKDbgPrintfW(u"CNEC: %s %d\r\n", what, error);
    SetLastError(error);
}

} // namespace

CNEC::~CNEC()
{
    Close();
}

BOOL CNEC::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, int line, LPCWSTR what)
{
    DWORD returned = 0;
    if (DeviceIoControl(m_hDevice, code, const_cast<BYTE*>(in), inSize, out, outSize, &returned, nullptr))
        return TRUE;
    LogError(line, what);
    return FALSE;
}

HANDLE CNEC::Open(HWND window)
{
    // Closing first means a second Open unregisters and drops the earlier handle instead of
    // leaking it.
    Close();
    m_hDevice = CreateFileW(u"NEC1:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (m_hDevice == INVALID_HANDLE_VALUE) {
        LogError(__LINE__, u"CreateFile");
        return nullptr;
    }
    BYTE in[sizeof(HWND)];
    std::memcpy(in, &window, sizeof(HWND));
    BYTE out[4] = {};
    if (!Control(static_cast<DWORD>(MicomIoctl::RegisterWindow), in, sizeof(in), out, sizeof(out), __LINE__,
                 u"DeviceIoControl")) {
        CloseHandle(m_hDevice);
        m_hDevice = INVALID_HANDLE_VALUE;
        // Failure returns nullptr, not INVALID_HANDLE_VALUE, and leaves m_hDevice at
        // INVALID_HANDLE_VALUE so Close does nothing.
        return nullptr;
    }
    m_version = platform::GetRawWord(out);
    NKDbgPrintfW(u"CNEC: Necmicom D/D Version [0x%x]\r\n", m_version);
    return m_hDevice;
}

void CNEC::Close()
{
    if (m_hDevice == INVALID_HANDLE_VALUE)
        return;
    // Registering a null window takes the window off the driver before the handle goes; a failure
    // here is only logged.
    const HWND none = nullptr;
    BYTE in[sizeof(HWND)];
    std::memcpy(in, &none, sizeof(HWND));
    BYTE out[4] = {};
    Control(static_cast<DWORD>(MicomIoctl::RegisterWindow), in, sizeof(in), out, sizeof(out), __LINE__,
            u"DeviceIoControl");
    CloseHandle(m_hDevice);
    m_hDevice = INVALID_HANDLE_VALUE;
}

BOOL CNEC::NecmicomUpgradeStart()
{
    return Control(static_cast<DWORD>(MicomIoctl::UpgradeStart), nullptr, 0, nullptr, 0, __LINE__,
                   u"NecmicomUpgradeStart");
}

BOOL CNEC::NecmicomUpgradeEnd()
{
    return Control(static_cast<DWORD>(MicomIoctl::UpgradeEnd), nullptr, 0, nullptr, 0, __LINE__, u"NecmicomUpgradeEnd");
}

BOOL CNEC::NecmicomUpgrade(const BYTE* line, DWORD length)
{
    BYTE answer[2] = {};
    return Control(static_cast<DWORD>(MicomIoctl::Upgrade), line, length, answer, sizeof(answer), __LINE__,
                   u"NecmicomUpgrade");
}

BOOL CNEC::NecmicomReset(DWORD value)
{
    BYTE in[4];
    platform::PutRawWord(in, value);
    // A value of 0 sends no input buffer at all; any other value goes as four raw bytes.
    return Control(static_cast<DWORD>(MicomIoctl::Reset), value != 0 ? in : nullptr, value != 0 ? 4 : 0, nullptr, 0,
                   __LINE__, u"NecmicomReset");
}

int CNEC::UpgradeFromFile(LPCWSTR path, DWORD waitMs)
{
    std::vector<BYTE> file;
    if (const int result = updater::ReadFirmwareFile(path, u"CNEC", &file); result != 0)
        return result;
    const DWORD size = static_cast<DWORD>(file.size());

    // Nothing the micom could not take to its end is started.
    const MicomFileFault fault = updater::CheckMicomRecords(file.data(), file.size());
    if (fault != MicomFileFault::None) {
        NKDbgPrintfW(u"CNEC: Necmicom Upgrade file refused (%d)\r\n", static_cast<int>(fault));
        return fault == MicomFileFault::LineTooLong ? kMicomLineTooLong : kMicomFileRefused;
    }

    if (!NecmicomUpgradeStart()) {
        const int result = static_cast<int>(updater::FailureCode());
        NKDbgPrintfW(u"CNEC: NecmicomUpgradeStart FALSE %d\r\n", result);
        return result;
    }

    bool written = false;
    int passes = 0;
    // Each pass sends the file again from its first line, without a new UpgradeStart; a pass whose
    // send fails counts as two, so failures alone end the loop after ceil(kMaxPasses / 2) tries.
    while (passes < kMaxPasses && !written) {
        BYTE line[updater::kMicomLineLimit] = {};
        DWORD length = 0;
        int sent = 0;
        bool failed = false;
        for (DWORD i = 0; i < size && !failed && !written; ++i) {
            const BYTE c = file[i];
            if (c != '\r' && c != '\n') {
                line[length++] = c;
                if (length >= updater::kMicomLineLimit)
                    return kMicomLineTooLong;
                continue;
            }
            // Empty lines, such as the gap between the CR and LF of a CR LF, are skipped, so CR,
            // LF and CR LF endings all send the same lines.
            if (length == 0)
                continue;
            if (!NecmicomUpgrade(line, length)) {
                NKDbgPrintfW(u"CNEC: NecmicomUpgradeData Error(%d)\r\n", GetLastError());
                failed = true;
                break;
            }
            // The progress is the share of file bytes read so far, computed in 64 bits so that i *
            // 100 cannot overflow: at i = 4999 of 10000 bytes it logs 50.
            if (sent % kProgressEvery == 0)
                NKDbgPrintfW(u"CNEC: UPGRADE %d\r\n", static_cast<int>(std::uint64_t(i + 1) * 100 / size));
            ++sent;
            // Sending the S7 line ends the download; the file check has already made it the last
            // line, so nothing after it is left unsent.
            if (length >= 2 && line[0] == 'S' && line[1] == '7') {
                NKDbgPrintfW(u"CNEC: Necmicom Upgrade file write OK %d\r\n", passes);
                written = true;
            }
            length = 0;
        }
        if (!written)
            passes += failed ? 2 : 1;
    }

    if (!written) {
        NKDbgPrintfW(u"CNEC: Necmicom Upgrade FASLE %d\r\n", passes);
        return kMicomDownloadFailed;
    }
    NKDbgPrintfW(u"CNEC: Necmicom Upgrade TRUE %d\r\n", passes);
    // The micom gets waitMs after the last line before the loader is ended.
    updater::Wait(waitMs);
    if (!NecmicomUpgradeEnd()) {
        const int result = static_cast<int>(updater::FailureCode());
        NKDbgPrintfW(u"CNEC: NecmicomUpgradeEnd Error(%d)\r\n", result);
        return result;
    }
    return 0;
}

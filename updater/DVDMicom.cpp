/*
 * Drives the DVD deck's firmware download through device I/O controls on a handle that is opened
 * once and kept for the object's life. DVDmicomUpgrade reads and size-checks the image, sends the
 * start control and pauses. It then sends every block as a record led by its index, waits the
 * caller's time and sends the end control. Any step that fails ends the download with its own
 * result code.
 */
#include "updater/DVDMicom.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/io/Io.h"
#include "updater/FileHelpers.h"
#include "updater/TimedPart.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD kStartWaitMs = 500;

} // namespace

CDVDMicom::~CDVDMicom()
{
    // The handle stays INVALID_HANDLE_VALUE when DVD_open never ran or CreateFileW failed, so only
    // a real handle is closed.
    if (m_hDvd != INVALID_HANDLE_VALUE)
        CloseHandle(m_hDvd);
}

void CDVDMicom::DVD_open()
{
    NKDbgPrintfW(u"DVD_open\r\n");
    // Opening is skipped when a handle is already held, so repeated upgrades reuse it.
    if (m_hDvd == INVALID_HANDLE_VALUE)
        m_hDvd = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL CDVDMicom::UpgradeControl(DvdMicomUpgradeControl control)
{
    // The control goes to the driver as a single byte holding its enum value.
    BYTE command = static_cast<BYTE>(control);
    DWORD returned = 0;
    return DeviceIoControl(m_hDvd, static_cast<DWORD>(DvdIoctl::MicomUpgradeControl), &command, 1, nullptr, 0,
                           &returned, nullptr);
}

BOOL CDVDMicom::DVDmicomUpgradeStart()
{
    return UpgradeControl(DvdMicomUpgradeControl::Start);
}

BOOL CDVDMicom::DVDmicomUpgradeEnd()
{
    return UpgradeControl(DvdMicomUpgradeControl::End);
}

BOOL CDVDMicom::DVDmicomUpgradeData(const BYTE* record)
{
    DWORD returned = 0;
    if (DeviceIoControl(m_hDvd, static_cast<DWORD>(DvdIoctl::MicomUpgradeData), const_cast<BYTE*>(record),
                        kDvdMicomBlockRecordBytes, nullptr, 0, &returned, nullptr))
        return TRUE;
    // The error is saved before the log calls and set again after them, so the caller's
    // GetLastError still reads the driver's failure.
    const DWORD error = GetLastError();
    NKDbgPrintfW(u"ERROR: %s line %d: ", u"DVDMicom", __LINE__);
    NKDbgPrintfW(u"DVD: DVDmicomUpgradeData %d\r\n", error);
    SetLastError(error);
    return FALSE;
}

int CDVDMicom::DVDmicomUpgrade(LPCWSTR path, DWORD waitMs)
{
    DVD_open();
    std::vector<BYTE> image;
    if (const int result = updater::ReadFirmwareFile(path, u"DVD", &image); result != 0)
        return result;
    NKDbgPrintfW(u"DVD: DVDmicomUpgrade dwFileSize %d\r\n", static_cast<int>(image.size()));
    if (image.size() != kDvdMicomImageBytes) {
        // A result of its own: the size itself could read as success (0)
        // or as another failure.
        NKDbgPrintfW(u"DVD: DVD_TOTAL_BYTE Size Error\r\n");
        return kDvdMicomImageSizeError;
    }

    NKDbgPrintfW(u"DVD: DVDmicomUpgrade START %d\r\n", static_cast<int>(GetTickCount()));
    if (!DVDmicomUpgradeStart()) {
        const int result = static_cast<int>(updater::FailureCode());
        NKDbgPrintfW(u"DVD: DVDmicomUpgrade Start FALSE %d\r\n", result);
        return result;
    }
    // A fixed pause after the start command, before the first block.
    updater::Wait(kStartWaitMs);

    int resends = 0;
    BYTE record[kDvdMicomBlockRecordBytes];
    // With 96 blocks of 64 bytes the offsets run 0, 64, ... 6080, ending exactly at the checked
    // size of 6144. Indices 0 to 95 fit the record's leading byte.
    for (DWORD block = 0; block < kDvdMicomBlocks; ++block) {
        record[0] = static_cast<BYTE>(block);
        std::copy_n(image.begin() + block * kDvdMicomBlockBytes, kDvdMicomBlockBytes, record + 1);
        NKDbgPrintfW(u"DVD: DVDmicomUpgradeData Block [%d]\r\n", static_cast<int>(block));
        if (DVDmicomUpgradeData(record))
            continue;
        NKDbgPrintfW(u"DVD: DVDmicomUpgrade deData Error(%d)\r\n", GetLastError());
        // A refused block is sent once more. A second refusal ends the download with
        // kDvdMicomResendFailed, and the end command is never sent. resends counts the blocks that
        // needed the second try.
        if (!DVDmicomUpgradeData(record)) {
            NKDbgPrintfW(u"DVD: retry DVDmicomUpgrade deData Error(%d)\r\n", GetLastError());
            NKDbgPrintfW(u"DVD: DVDmicomUpgrade FASLE [%d]\r\n", resends + 2);
            return kDvdMicomResendFailed;
        }
        ++resends;
    }

    NKDbgPrintfW(u"DVD: DVDmicomUpgrade TRUE [%d]\r\n", resends);
    NKDbgPrintfW(u"DVD: DVDmicomUpgrade END %d\r\n", static_cast<int>(GetTickCount()));
    // The caller's wait comes after the last block and before the end command.
    updater::Wait(waitMs);
    if (!DVDmicomUpgradeEnd()) {
        const int result = static_cast<int>(updater::FailureCode());
        NKDbgPrintfW(u"DVD: DVDmicomUpgrade Error(%d)\r\n", result);
        return result;
    }
    return 0;
}

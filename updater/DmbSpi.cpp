/*
 * Drives a module firmware download over the handle opened on "DMB1:". Download checks the image
 * file's size, readies the module through a driver control request and reboots it with
 * DmbRebootModule. It then announces the size with a boot-check command, and UpdateFirmware
 * streams the file and asks the module to check and write it. DmbSpiSendCommand and
 * DmbSpiSendDataBlock both advance m_counter and record m_lastId, and DmbSpiCheckResponse compares
 * a reply against those two, so each reply must be read and checked before the next command is
 * sent. The last data frame stays in m_frame, so ResendUntilTaken can write it again unchanged.
 */
#include "updater/DmbSpi.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "updater/TimedPart.h"

#include <algorithm>
#include <vector>

namespace {

// DmbRebootModule compares the second word of the reboot response against this value; the result
// only decides whether a log line is printed.
constexpr DWORD kLoaderRunning = 0xF0000000;
// ReadWords reads 4 + extra bytes, so 28 extra gives eight words, and CheckAndWriteImage sizes its
// response array as 1 + 28 / 4 = 8 words to hold them.
constexpr DWORD kImageWriteExtra = 28; // the write's response is 32 bytes

// Download passes __LINE__, so the log names the source line of the step that failed.
void LogFailedStep(int line)
{
    NKDbgPrintfW(u"ERROR: %s line %d: ", u"MainWindow", line);
    NKDbgPrintfW(u"<<< UPDATE >>> IOCTL_VELL_DMB_UPGRADE Failed...\r\n");
}

} // namespace

CDmbSpi::~CDmbSpi()
{
    CloseDmbSpi();
}

// Any handle already open is closed first, so a second call does not leave the earlier handle
// open; the device is opened without sharing.
BOOL CDmbSpi::OpenDmbSpi()
{
    CloseDmbSpi();
    m_hDmb = CreateFileW(u"DMB1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return m_hDmb != INVALID_HANDLE_VALUE;
}

// Resetting to INVALID_HANDLE_VALUE makes a later call, such as the destructor's, do nothing.
void CDmbSpi::CloseDmbSpi()
{
    if (m_hDmb != INVALID_HANDLE_VALUE)
        CloseHandle(m_hDmb);
    m_hDmb = INVALID_HANDLE_VALUE;
}

// Each word becomes four bytes through platform::PutRawWord, and the whole frame goes out in one
// WriteFile. A data frame of 2 + 3 words is 20 bytes, and writing fewer than that counts as a
// failure.
BOOL CDmbSpi::WriteFrame(const DWORD* words, DWORD count)
{
    std::vector<BYTE> bytes(4 * count);
    for (DWORD i = 0; i < count; ++i)
        platform::PutRawWord(bytes.data() + 4 * i, words[i]);
    DWORD written = 0;
    return WriteFile(m_hDmb, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
}

BOOL CDmbSpi::DmbSpiSendCommand(DmbFrameType type, DmbSpiCommand id, WORD count, const DWORD* payload)
{
    ++m_counter;
    m_lastId = static_cast<BYTE>(id);
    std::vector<DWORD> frame(1 + count);
    // The header word packs the frame type, the low four bits of the incremented counter, the
    // command id and the payload word count. For example, the eighteenth command carries sequence
    // 18 & 0x0F = 2.
    frame[0] = DmbFrameWord{static_cast<BYTE>(type), static_cast<BYTE>(m_counter & 0x0F), m_lastId, count}.ToWord();
    std::copy_n(payload, count, frame.begin() + 1);
    NKDbgPrintfW(u"[DMBSPI] : WriteBuf 0[0x%x]  ", frame[0]);
    WriteFrame(frame.data(), static_cast<DWORD>(frame.size()));
    return TRUE;
}

// Exactly 4 + extra bytes must arrive in one ReadFile, or the read fails. Only size / 4 whole
// words are stored, so buffer needs 1 + extra / 4 words; an extra of 4 fills two.
BOOL CDmbSpi::ReadWords(DWORD* buffer, DWORD extra)
{
    const DWORD size = 4 + extra;
    std::vector<BYTE> bytes(size, 0);
    DWORD read = 0;
    if (!ReadFile(m_hDmb, bytes.data(), size, &read, nullptr) || read != size)
        return FALSE;
    for (DWORD i = 0; i < size / 4; ++i)
        buffer[i] = platform::GetRawWord(bytes.data() + 4 * i);
    return TRUE;
}

BOOL CDmbSpi::DmbSpiReadResponse(DWORD* buffer, DWORD extra)
{
    if (!ReadWords(buffer, extra)) {
        NKDbgPrintfW(u"[DMBSPI] : GetResponse Fail\r\n");
        return FALSE;
    }
    // Image-data replies are not logged, so a download does not print two lines per block.
    if (m_lastId != static_cast<BYTE>(DmbSpiCommand::ImageData)) {
        NKDbgPrintfW(u"[DMBSPI] : ReadBuf 0[0x%x]\r\n", buffer[0]);
        if (extra != 0)
            NKDbgPrintfW(u"[DMBSPI] : ReadBuf 1[0x%x]\r\n", buffer[1]);
    }
    updater::Wait(1);
    return TRUE;
}

// The same read as DmbSpiReadResponse, without the logging or the 1 ms wait; SendImage and
// ResendUntilTaken use it once per block.
BOOL CDmbSpi::DmbSpiReadAck(DWORD* buffer, DWORD extra)
{
    return ReadWords(buffer, extra);
}

// The sequence is checked first, then the id, then the type, and only the first mismatch is
// logged. The sequence is compared with the low four bits of m_counter, which the last send
// already advanced.
BOOL CDmbSpi::DmbSpiCheckResponse(const DWORD* buffer, DmbFrameType type)
{
    const DmbFrameWord word = DmbFrameWord::FromWord(buffer[0]);
    if (word.sequence != (m_counter & 0x0F)) {
        NKDbgPrintfW(u"CMDCNT_MASK error. \r\n");
        return FALSE;
    }
    if (word.id != m_lastId) {
        NKDbgPrintfW(u"CMDID_MASK error. \r\n");
        return FALSE;
    }
    if (word.type != static_cast<BYTE>(type)) {
        NKDbgPrintfW(u"CMDTYPE_MASK error. \r\n");
        return FALSE;
    }
    return TRUE;
}

// The read loops because ReadFile may return fewer bytes than asked, and a zero-byte read means
// end of file. With 8 bytes left, words is 2 and data becomes {w0, w1, 0}.
int CDmbSpi::DmbSpiSendDataBlock(HANDLE file)
{
    BYTE bytes[kDmbDataBytes] = {};
    DWORD got = 0;
    DWORD read = 0;
    while (got < kDmbDataBytes) {
        if (!ReadFile(file, bytes + got, kDmbDataBytes - got, &read, nullptr))
            return -1;
        if (read == 0)
            break;
        got += read;
    }
    const int words = static_cast<int>(got / 4);
    if (words == 0)
        return 0;
    if (words < static_cast<int>(kDmbDataWords))
        NKDbgPrintfW(u"!%d!", 3);
    // The words past the image stay zero.
    DWORD data[kDmbDataWords] = {};
    for (int i = 0; i < words; ++i)
        data[i] = platform::GetRawWord(bytes + 4 * i);
    ++m_counter;
    m_lastId = static_cast<BYTE>(DmbSpiCommand::ImageData);
    // The frame is built in m_frame rather than a local so that DmbSpiResend can write it again.
    // Its count field covers the data words plus the checksum word.
    m_frame[0] = DmbFrameWord{static_cast<BYTE>(DmbFrameType::Command), static_cast<BYTE>(m_counter & 0x0F), m_lastId,
                              static_cast<WORD>(kDmbDataWords + 1)}
                     .ToWord();
    std::copy_n(data, kDmbDataWords, m_frame + 1);
    // The checksum is taken over the zero-padded words, so it covers exactly what is sent.
    m_frame[1 + kDmbDataWords] = DmbDataChecksum(data);
    if (!WriteFrame(m_frame, 2 + kDmbDataWords))
        return -1;
    return words;
}

// Repeats the sequence number and checksum of the last data frame, so the acknowledgement is still
// checked against the current m_counter and m_lastId.
BOOL CDmbSpi::DmbSpiResend()
{
    return WriteFrame(m_frame, 2 + kDmbDataWords);
}

// readFailed separates a missing reply from one that does not match. CheckAndWriteImage gives up
// at once on the first and retries the second.
bool CDmbSpi::Ask(DmbSpiCommand id, WORD count, const DWORD* payload, DWORD waitMs, DWORD* response, DWORD extra,
                  bool* readFailed)
{
    DmbSpiSendCommand(DmbFrameType::Command, id, count, payload);
    updater::Wait(waitMs);
    *readFailed = !DmbSpiReadResponse(response, extra);
    return !*readFailed && DmbSpiCheckResponse(response, DmbFrameType::Response);
}

// Makes up to kRebootTries + 1 = 11 attempts. The first waits 100 ms between command and read;
// later ones wait 100 ms before sending and not before reading. Any matching reply counts as
// success.
BOOL CDmbSpi::DmbRebootModule()
{
    DWORD response[2] = {};
    bool readFailed = false;
    for (int attempt = 0; attempt <= kRebootTries; ++attempt) {
        if (attempt > 0)
            updater::Wait(100);
        if (Ask(DmbSpiCommand::Reboot, 0, nullptr, attempt == 0 ? 100 : 0, response, 4, &readFailed)) {
            if (response[1] >= kLoaderRunning)
                NKDbgPrintfW(u"[DMBSPI] : Completed Reboot Merrow\r\n");
            return TRUE;
        }
    }
    return FALSE;
}

// Measures the file by seeking to its end, then rewinds it. A failed seek gives 0, which Download
// treats as an empty file.
DWORD CDmbSpi::GetDmbImageSize(HANDLE file)
{
    const DWORD size = SetFilePointer(file, 0, nullptr, FILE_END);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    NKDbgPrintfW(u"Total FileSize = 0x%x", size);
    return size == INVALID_SET_FILE_POINTER ? 0 : size;
}

// The file is closed before the check, so no image handle is held during the long check and write.
// CheckAndWriteImage runs only when every block was acknowledged.
BOOL CDmbSpi::UpdateFirmware(LPCWSTR path, DWORD size)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const BOOL sent = SendImage(file, size);
    CloseHandle(file);
    return sent && CheckAndWriteImage();
}

// Sends blocks until size bytes are acknowledged or a short block marks the end of the file. A
// block whose acknowledgement is missing or mismatched is rewritten by ResendUntilTaken before
// sent advances.
BOOL CDmbSpi::SendImage(HANDLE file, DWORD size)
{
    const DWORD start = GetTickCount();
    NKDbgPrintfW(u"[DMBSPI] : UpdateFirmware - Start Update Firmware, %d\r\n", start);
    updater::Wait(10);
    m_resends = 0;
    DWORD sent = 0;
    DWORD percent = 0;
    int words = 0;
    while (sent < size) {
        words = DmbSpiSendDataBlock(file);
        if (words <= 0) {
            // A failed read, or the file ended before the size announced.
            NKDbgPrintfW(u"\r\n[DMBSPI] : image read failed at %d Bytes\r\n", sent);
            return FALSE;
        }
        DWORD ack = 0;
        if ((!DmbSpiReadAck(&ack, 0) || !DmbSpiCheckResponse(&ack, DmbFrameType::Response)) && !ResendUntilTaken())
            return FALSE;
        sent += 4 * static_cast<DWORD>(words);
        // One dot per percent: with size 1200, after the first 12-byte block sent * 100 / size is
        // 1, so one dot is printed.
        for (; percent < std::uint64_t(sent) * 100 / size; ++percent)
            NKDbgPrintfW(u".");
        // A short block means the file has ended; when size is a multiple of 12 the loop ends
        // instead through sent reaching size.
        if (words < static_cast<int>(kDmbDataWords))
            break;
    }
    NKDbgPrintfW(u"D!");
    NKDbgPrintfW(words < static_cast<int>(kDmbDataWords) ? u"\r\nCompleted! SendSize = %d Bytes\r\n"
                                                         : u"\r\nCompleted. SendSize = %d Bytes\r\n",
                 sent);
    NKDbgPrintfW(u"Completed Download Firmware. Retransmit Count : %d\r\n", m_resends);
    NKDbgPrintfW(u"Completed Download Firmware. DownloadTime : %d\r\n", GetTickCount() - start);
    return TRUE;
}

// Waits 5 ms before each rewrite. m_resends is reset only by SendImage, so the limit of
// kMaxResends is shared by all blocks of one download.
BOOL CDmbSpi::ResendUntilTaken()
{
    NKDbgPrintfW(u"D2");
    NKDbgPrintfW(u"\r\n Error Case \r\n");
    for (;;) {
        NKDbgPrintfW(u"r");
        if (m_resends >= kMaxResends) {
            NKDbgPrintfW(u"\r\n[DMBSPI] : too many resends %d\r\n", m_resends);
            return FALSE;
        }
        updater::Wait(5);
        DmbSpiResend();
        ++m_resends;
        DWORD ack = 0;
        if (DmbSpiReadAck(&ack, 0) && DmbSpiCheckResponse(&ack, DmbFrameType::Response))
            break;
    }
    NKDbgPrintfW(u"B\r\n");
    updater::Wait(2);
    return TRUE;
}

// After 1 s, asks for an image check up to 25 times, 2 s apart. Then, after 40 s, asks for the
// write up to 25 times, each preceded by 10 s.
BOOL CDmbSpi::CheckAndWriteImage()
{
    updater::Wait(1000);
    DWORD response[1 + kImageWriteExtra / 4] = {};
    bool readFailed = false;
    bool checked = false;
    for (int attempt = 0; attempt < kImageCheckTries && !checked; ++attempt) {
        if (attempt > 0)
            updater::Wait(2000);
        checked = Ask(DmbSpiCommand::ImageCheck, 0, nullptr, 100, response, 0, &readFailed);
        if (readFailed) {
            NKDbgPrintfW(u"Error! Merrow is not Response... \r\n");
            return FALSE;
        }
    }
    // An image the module did not find good is never written.
    if (!checked) {
        NKDbgPrintfW(u"Error! Download Image is not ok... \r\n");
        return FALSE;
    }
    NKDbgPrintfW(u"Download Image is ok! \r\n");

    updater::Wait(40000);
    NKDbgPrintfW(u"!!!!!! \r\n");
    for (int attempt = 0; attempt < kImageWriteTries; ++attempt) {
        updater::Wait(10000);
        const bool good = Ask(DmbSpiCommand::ImageWrite, 0, nullptr, 1, response, kImageWriteExtra, &readFailed);
        if (readFailed) {
            NKDbgPrintfW(u"Error! Merrow is not Response... \r\n");
            return FALSE;
        }
        updater::Wait(1);
        if (good) {
            NKDbgPrintfW(u"Write Image is ok! \r\n");
            return TRUE;
        }
    }
    NKDbgPrintfW(u"Error! Downlaod file is not Merrow Firmware... \r\n");
    return FALSE;
}

// The size is read and checked before the device is opened, the upgrade-ready request comes before
// the reboot, and the boot-check command carries the size as its one payload word. Every failure
// after the open closes the handle.
BOOL CDmbSpi::Download(LPCWSTR path)
{
    const DWORD start = GetTickCount();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD size = file != INVALID_HANDLE_VALUE ? GetDmbImageSize(file) : 0;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (size == 0) {
        NKDbgPrintfW(u"[DMBSPI] : FileSize is Zero\r\n");
        return FALSE;
    }
    // The loader takes whole words: a byte that would not be sent is not
    // dropped silently.
    if (size % 4 != 0) {
        NKDbgPrintfW(u"[DMBSPI] : FileSize is not a multiple of 4 [%d]\r\n", size);
        return FALSE;
    }
    if (!OpenDmbSpi()) {
        NKDbgPrintfW(u"DMB Drv Open Fail. \r\n");
        return FALSE;
    }
    NKDbgPrintfW(u"Check Upgrade Ready  \r\n");
    DWORD returned = 0;
    if (!DeviceIoControl(m_hDmb, static_cast<DWORD>(DmbIoctl::UpgradeReady), nullptr, 0, nullptr, 0, &returned,
                         nullptr)) {
        NKDbgPrintfW(u"Upgrade Ready Fail. \r\n");
        CloseDmbSpi();
        return FALSE;
    }
    NKDbgPrintfW(u"Check Boot . \r\n");
    if (!DmbRebootModule()) {
        NKDbgPrintfW(u"Check Boot Fail. \r\n");
        CloseDmbSpi();
        return FALSE;
    }

    bool booted = false;
    DWORD response[1] = {};
    bool readFailed = false;
    // Up to five boot checks, 10 ms apart; here a failed read is retried just like a mismatched
    // reply.
    for (int attempt = 0; attempt < kBootCheckTries && !booted; ++attempt) {
        updater::Wait(10);
        booted = Ask(DmbSpiCommand::BootCheck, 1, &size, 0, response, 0, &readFailed);
    }
    if (!booted) {
        NKDbgPrintfW(u"[DMBSPI] : Response. Time Out! \r\n");
        LogFailedStep(__LINE__);
        CloseDmbSpi();
        return FALSE;
    }

    const BOOL ok = UpdateFirmware(path, size);
    CloseDmbSpi();
    if (!ok) {
        NKDbgPrintfW(u"[DMBSPI] : Fail! update file. \r\n");
        LogFailedStep(__LINE__);
        return FALSE;
    }
    NKDbgPrintfW(u"[DMBSPI] : OK! update file. \r\n");
    // The total time is printed in whole seconds.
    NKDbgPrintfW(u"[DMBSPI] : Total Time = %d\n", (GetTickCount() - start) / 1000);
    return TRUE;
}

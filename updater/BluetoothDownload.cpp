/*
 * Downloads a DFU firmware image to a Bluetooth module over a serial port. DfuDownload reads the
 * whole file into memory and checks its suffix and CRC. It then opens and configures the port,
 * wakes the module and starts a receive thread, and starts m_link on the image without its suffix.
 * It polls m_link until the link stops or the deadline passes, then ReleaseDfuFile stops the
 * thread and closes the port. m_link writes through WriteComm and switches parity through
 * ComPort_Parity_Set; the receive thread hands it what arrives. m_lock keeps m_link on one thread
 * at a time, and m_busy serialises port reads and writes.
 */
#include "updater/BluetoothDownload.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"
#include "updater/DfuFile.h"
#include "updater/TimedPart.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kWakeUp[] = {0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x7A};
constexpr BYTE kReadyAnswer[] = {0xCD, 0x02, 0xD4, 0x00};
constexpr BYTE kStatusAnswer[] = {0x04, 0x0F, 0x04, 0x00};
constexpr BYTE kWakeAnswerTag[] = {0xE0, 0x7A};
// Buffer size for each read during wake-up; one read takes at most this many bytes.
constexpr DWORD kWakeReadSize = 128;

// Compares exactly four bytes. Callers first check that enough bytes arrived: 4 for offset 0 and 8
// for offset 4.
bool Matches(const BYTE* data, const BYTE (&pattern)[4])
{
    return std::memcmp(data, pattern, sizeof pattern) == 0;
}

} // namespace

BOOL DfuDownload(LPCWSTR path, DWORD timeoutMs)
{
    // One object per call; its destructor releases whatever the download left open.
    CBtDfuDownload download(timeoutMs);
    return download.DfuDownload(path);
}

// The callbacks capture `this`, so m_link must not outlive the object. They turn the BOOL results
// into bool.
CBtDfuDownload::CBtDfuDownload(DWORD timeoutMs)
    : m_timeoutMs(timeoutMs),
      m_link([this](const BYTE* data, std::size_t size) { return WriteComm(data, static_cast<DWORD>(size)) != FALSE; },
             [this](bool even) { return ComPort_Parity_Set(even) != FALSE; })
{
}

CBtDfuDownload::~CBtDfuDownload()
{
    ReleaseDfuFile();
}

BOOL CBtDfuDownload::DfuDownload(LPCWSTR path)
{
    const std::uint64_t start = platform::NowMs();
    // The deadline runs from before the file is read, and the wake-up computes its own deadline
    // later. With a 10000 ms timeout and 3000 ms spent reading and waking, about 7000 ms remain
    // for the link.
    const std::uint64_t deadline = start + m_timeoutMs;
    // Short-circuits: each step logs its own error, and a failed port opening has already closed
    // the port.
    BOOL ok = ReadDfuFile(path) && VerifyDfuFile() && OpenDfuComPort();
    if (ok) {
        NKDbgPrintfW(u"\nDFU Download Start!!! \n");
        {
            std::lock_guard guard(m_lock);
            // Held under m_lock because the receive thread may already be dispatching bytes into
            // m_link. The trailing dfu::kSuffixSize bytes are not sent.
            m_link.Start(m_file.data(), m_file.size() - dfu::kSuffixSize);
        }
        ok = WaitForEnd(deadline);
        if (ok) {
            NKDbgPrintfW(u"\nDFU Download Complete!!!   %d \n", static_cast<int>(platform::NowMs() - start));
        } else {
            // m_error was copied from the link by WaitForEnd. DfuRefused and None share the
            // generic message.
            switch (m_error) {
            case DfuLinkError::H4Connection:
                NKDbgPrintfW(u"\nDFU H4 Connection Error\n");
                break;
            case DfuLinkError::BcspSync:
                NKDbgPrintfW(u"\nDFU BCSP Sync Error\n");
                break;
            case DfuLinkError::BcspConnection:
                NKDbgPrintfW(u"\nDFU BCSP Connection Error\n");
                break;
            case DfuLinkError::DfuRefused:
            case DfuLinkError::None:
                NKDbgPrintfW(u"\nDFU Download Error\n");
                break;
            }
        }
    }
    // Runs on success and failure alike, so the thread and port never stay open after the call.
    ReleaseDfuFile();
    return ok;
}

BOOL CBtDfuDownload::WaitForEnd(std::uint64_t deadline)
{
    // Keeps the last printed count, so progress is printed only when it grows.
    std::size_t reported = 0;
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            // Progress, and the final count once the link has stopped: a
            // download may finish between two looks.
            if ((m_link.Downloading() || m_link.Stopped()) && m_link.BytesSent() > reported) {
                reported = m_link.BytesSent();
                NKDbgPrintfW(u"\n\r  <<< Firmware Total Size = 0x%x, Downloaded Size = 0x%x  >>>\n\r",
                             static_cast<DWORD>(m_link.ImageSize()), static_cast<DWORD>(reported));
            }
            // Tested after the progress print, so the last count appears before the loop ends.
            if (m_link.Stopped())
                break;
            if (platform::NowMs() >= deadline) {
                NKDbgPrintfW(u"\nDFU Download Timeout (%d ms)\n", static_cast<int>(m_timeoutMs));
                // Marks the link as timed out and leaves the loop; the result then comes from
                // m_link.Complete().
                m_link.TimeOut();
                break;
            }
            // The receive thread takes the same lock for DispatchReceivedData, so the link never
            // runs on both threads at once.
            m_link.Poll();
        }
        // The wait is outside the lock, so the receive thread can get in between polls.
        updater::Wait(kWaitStepMs);
    }
    std::lock_guard guard(m_lock);
    m_error = m_link.Error();
    m_droppedFrames = m_link.DroppedFrames();
    m_retransmissions = m_link.Retransmissions();
    return m_link.Complete();
}

// ---- the file ----

BOOL CBtDfuDownload::ReadDfuFile(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"ERROR: Can not open the file\n");
        return FALSE;
    }
    // The size comes from seeking to the end, and the file is rewound before reading. An empty
    // file or a failed seek is refused.
    const DWORD size = SetFilePointer(file, 0, nullptr, FILE_END);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (size == 0 || size == INVALID_SET_FILE_POINTER) {
        NKDbgPrintfW(u"ERROR: Invalid DFU file\n");
        CloseHandle(file);
        return FALSE;
    }
    NKDbgPrintfW(u"Reading DFU file %s ...\n", path);
    // Bounds the allocation before m_file is sized.
    if (size > kMaxFileSize) {
        NKDbgPrintfW(u"ERROR: Can not allocate memory\n");
        CloseHandle(file);
        return FALSE;
    }
    m_file.assign(size, 0);
    DWORD read = 0;
    // A short read counts as failure, and the buffer is cleared, so m_file holds the whole file or
    // nothing.
    const BOOL ok = ReadFile(file, m_file.data(), size, &read, nullptr) && read == size;
    CloseHandle(file);
    if (!ok) {
        NKDbgPrintfW(u"ERROR: Can not open the file\n");
        m_file.clear();
        return FALSE;
    }
    m_fileRead = true;
    NKDbgPrintfW(u"File has been read sucessfully.\n\n");
    return TRUE;
}

BOOL CBtDfuDownload::VerifyDfuFile()
{
    // The suffix and at least one byte of image.
    if (m_file.size() <= dfu::kSuffixSize) {
        NKDbgPrintfW(u"ERROR: Invalid DFU file\n");
        return FALSE;
    }
    const dfu::Suffix suffix = dfu::ReadSuffix(m_file.data(), m_file.size());
    NKDbgPrintfW(u"Debugging DFU suffix:\n");
    NKDbgPrintfW(u"bcdDevice........0x%04x\n", suffix.bcdDevice);
    NKDbgPrintfW(u"idProduct........0x%04x\n", suffix.idProduct);
    NKDbgPrintfW(u"idVendor.........0x%04x\n", suffix.idVendor);
    NKDbgPrintfW(u"bcdDFU...........0x%04x\n", suffix.bcdDFU);
    NKDbgPrintfW(u"ucDfuSignature...0x%06x\n", suffix.ucDfuSignature);
    NKDbgPrintfW(u"bLength..........0x%02x\n", suffix.bLength);
    NKDbgPrintfW(u"dwCRC............0x%08x\n", suffix.dwCRC);
    // Both the signature and the suffix's declared length must match.
    if (suffix.ucDfuSignature != dfu::kSignature || suffix.bLength != dfu::kSuffixSize) {
        NKDbgPrintfW(u"ERROR: Invalid DFU suffix\n");
        return FALSE;
    }
    NKDbgPrintfW(u"Calculating DFU file CRC...\n");
    // The CRC covers everything except the last four bytes, which hold dwCRC. It starts from
    // 0xFFFFFFFF, and the result is compared with dwCRC as is.
    const DWORD crc = dfu::Crc32(0xFFFFFFFFu, m_file.data(), m_file.size() - 4);
    NKDbgPrintfW(u"CRC..............0x%08x\n", crc);
    if (crc != suffix.dwCRC) {
        NKDbgPrintfW(u"ERROR: CRC-32 Fail\n");
        return FALSE;
    }
    NKDbgPrintfW(u"CRC match, DFU file is good!\n");
    return TRUE;
}

void CBtDfuDownload::ReleaseDfuFile()
{
    // The thread is stopped and joined before CloseComPort, so it never uses a closed handle.
    if (m_thread) {
        m_running = false;
        SetCommMask(m_port, 0); // ends the receive thread's wait
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    CloseComPort();
    m_file.clear();
    // shrink_to_fit gives back the image's memory, not just its length.
    m_file.shrink_to_fit();
    m_fileRead = false;
}

// ---- the port ----

BOOL CBtDfuDownload::OpenDfuComPort()
{
    // Callers that have set m_running clear it before calling this.
    const auto fail = [this] {
        NKDbgPrintfW(u"ERROR: Fail Port ofen\n");
        CloseComPort();
        return FALSE;
    };
    m_port = CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_port == INVALID_HANDLE_VALUE) {
        // Mapped to nullptr because CloseComPort and the other checks test for null.
        m_port = nullptr;
        return fail();
    }
    // EV_RXCHAR lets WaitCommEvent in the receive thread report arriving bytes.
    SetCommMask(m_port, EV_RXCHAR);
    SetupComm(m_port, kQueueSize, kQueueSize);
    PurgeComm(m_port, PURGE_TXCLEAR | PURGE_RXCLEAR);
    const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0}; // reads return at once with what is there
    SetCommTimeouts(m_port, &timeouts);
    DCB dcb{};
    GetCommState(m_port, &dcb);
    dcb.BaudRate = kBaudRate;
    dcb.ByteSize = 8;
    dcb.StopBits = ONESTOPBIT;
    // Starts without parity; m_link switches it through ComPort_Parity_Set.
    dcb.Parity = NOPARITY;
    dcb.fParity = 0;
    dcb.fBinary = 1;
    if (!SetCommState(m_port, &dcb))
        return fail();
    m_running = true; // the port takes writes from here on
    const std::uint64_t deadline = platform::NowMs() + m_timeoutMs;
    // WriteComm refuses while m_running is false, so it must be set before WakeUp sends.
    if (!WakeUp(deadline)) {
        m_running = false;
        return fail();
    }
    // Whatever else the module said while it woke up is not part of the
    // link.
    PurgeComm(m_port, PURGE_RXCLEAR);
    // Started only after the wake-up, so WakeUp's direct reads do not compete with the thread.
    m_thread = CreateThread(nullptr, 0, ThreadWatchComm, this, 0, nullptr);
    if (!m_thread) {
        m_running = false;
        return fail();
    }
    return TRUE;
}

BOOL CBtDfuDownload::WakeUp(std::uint64_t deadline)
{
    const auto sendWakeUp = [this] {
        if (!WriteComm(kWakeUp, sizeof kWakeUp))
            NKDbgPrintfW(u" <<<<<<<<<<<<< SEND FAIL  >>>>>>>>>>>>>>>>>>>\n");
        updater::Wait(kWakeUpWaitMs);
    };
    // The first wake-up is sent before any read. Each send is followed by a wait of kWakeUpWaitMs.
    sendWakeUp();
    BYTE answer[kWakeReadSize];
    // Bounded by both the try count and the deadline. Each try without a match waits
    // kWakeUpPollMs, and every 100th try resends the wake-up.
    for (int tries = 1; tries <= kWakeUpTries && platform::NowMs() < deadline; ++tries) {
        const DWORD got = ReadComm(answer, sizeof answer);
        if (got >= 4 && Matches(answer, kReadyAnswer)) {
            NKDbgPrintfW(u" <<<<<<<<<<<<< RES CD02D400  >>>>>>>>>>>>>>>>>>>\n");
            return TRUE;
        }
        // The tag sits at bytes 2 and 3. The ready or status answer may follow at bytes 4 to 7 in
        // the same read; otherwise it is awaited separately.
        if (got >= 4 && std::memcmp(answer + 2, kWakeAnswerTag, sizeof kWakeAnswerTag) == 0) {
            NKDbgPrintfW(u" <<<<<<<<<<<<< RES E07A  %d %x %x>>>>>>>>>>>>>>>>>>>\n", static_cast<int>(got), answer[0],
                         answer[1]);
            if (got >= 8 && Matches(answer + 4, kReadyAnswer)) {
                NKDbgPrintfW(u" <<<<<<<<<<<<< RES CD02D400  >>>>>>>>>>>>>>>>>>>\n");
                return TRUE;
            }
            if (got >= 8 && Matches(answer + 4, kStatusAnswer)) {
                NKDbgPrintfW(u" <<<<<<<<<<<<< RES 040F0400  >>>>>>>>>>>>>>>>>>>\n");
                return TRUE;
            }
            // Same deadline, with a fresh count of tries.
            return AwaitIndication(deadline);
        }
        updater::Wait(kWakeUpPollMs);
        if (tries % 100 == 0)
            sendWakeUp();
    }
    NKDbgPrintfW(u" <<<<<<<<<<<<< RES FAIL  >>>>>>>>>>>>>>>>>>>\n");
    return FALSE;
}

BOOL CBtDfuDownload::AwaitIndication(std::uint64_t deadline)
{
    BYTE answer[kWakeReadSize];
    // Unlike WakeUp, this waits before each read, giving the module time to answer.
    for (int tries = 0; tries < kWakeUpTries && platform::NowMs() < deadline; ++tries) {
        updater::Wait(kWakeUpPollMs);
        const DWORD got = ReadComm(answer, sizeof answer);
        if (got >= 4 && Matches(answer, kReadyAnswer)) {
            NKDbgPrintfW(u" <<<<<<<<<<<<< IND CD02D400  >>>>>>>>>>>>>>>>>>>\n");
            return TRUE;
        }
        if (got >= 4 && Matches(answer, kStatusAnswer)) {
            NKDbgPrintfW(u" <<<<<<<<<<<<< IND 040F0400  >>>>>>>>>>>>>>>>>>>\n");
            return TRUE;
        }
    }
    NKDbgPrintfW(u" <<<<<<<<<<<<< IND FAIL  >>>>>>>>>>>>>>>>>>>\n");
    return FALSE;
}

void CBtDfuDownload::CloseComPort()
{
    if (!m_port)
        return;
    // Clearing the mask and purging before the close ends any pending event wait and drops unsent
    // bytes.
    SetCommMask(m_port, 0);
    PurgeComm(m_port, PURGE_TXCLEAR | PURGE_RXCLEAR);
    CloseHandle(m_port);
    m_port = nullptr;
}

BOOL CBtDfuDownload::WriteComm(const BYTE* data, DWORD size)
{
    // Refuses writes before the port is ready and once release has begun.
    if (!m_running)
        return FALSE;
    // m_link's writes and the receive thread's reads share this mutex.
    std::lock_guard busy(m_busy);
    DWORD written = 0;
    if (!WriteFile(m_port, data, size, &written, nullptr) || written != size) {
        NKDbgPrintfW(u"!!! WriteFile Fail \n\r ");
        return FALSE;
    }
    return TRUE;
}

DWORD CBtDfuDownload::ReadComm(BYTE* buffer, DWORD max)
{
    std::lock_guard busy(m_busy);
    COMSTAT stat{};
    DWORD errors = 0;
    ClearCommError(m_port, &errors, &stat);
    // Reads only what is already queued; with nothing queued it returns 0 without calling
    // ReadFile.
    if (stat.cbInQue == 0) {
        NKDbgPrintfW(u"\n\r READ Length is 0 \n\r ");
        return 0;
    }
    DWORD read = 0;
    // Takes the smaller of the buffer size and the queue length.
    if (!ReadFile(m_port, buffer, std::min(max, stat.cbInQue), &read, nullptr)) {
        NKDbgPrintfW(u"!!! ReadFile Fail \n\r ");
        return 0;
    }
    return read;
}

// Reads the current state and changes only the parity fields, keeping the baud rate and framing.
BOOL CBtDfuDownload::ComPort_Parity_Set(BOOL on)
{
    NKDbgPrintfW(u"ComPort_Parity_Set  %d\n\r\n", on);
    DCB dcb{};
    if (!GetCommState(m_port, &dcb))
        return FALSE;
    dcb.Parity = on ? EVENPARITY : NOPARITY;
    dcb.fParity = on ? 1 : 0;
    return SetCommState(m_port, &dcb);
}

// ---- the receive thread ----

DWORD CBtDfuDownload::ThreadWatchComm(LPVOID self)
{
    // CreateThread takes a plain function; self is the object passed at thread creation.
    static_cast<CBtDfuDownload*>(self)->WatchComm();
    return 0;
}

void CBtDfuDownload::WatchComm()
{
    // If the mask cannot be set, the link is timed out under m_lock, so the polling loop learns of
    // it through m_link.
    if (!SetCommMask(m_port, EV_RXCHAR)) {
        NKDbgPrintfW(u"Error while creating ThreadWatchComm \n");
        std::lock_guard guard(m_lock);
        m_link.TimeOut();
        return;
    }
    std::vector<BYTE> buffer(kReadChunk);
    // ReleaseDfuFile clears m_running and wakes WaitCommEvent, which ends this loop.
    while (m_running) {
        DWORD event = 0;
        if (WaitCommEvent(m_port, &event, nullptr) && (event & EV_RXCHAR)) {
            const DWORD got = ReadComm(buffer.data(), kReadChunk);
            if (got) {
                std::lock_guard guard(m_lock);
                // Dispatched under m_lock, the same lock WaitForEnd takes to poll.
                m_link.DispatchReceivedData(buffer.data(), got);
            }
        }
        updater::Wait(1);
    }
}

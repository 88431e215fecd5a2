// The link to the DMB/DAB tuner module: its serial port "COM1:" (115200
// baud, 8N1), kept open for the program once opened, beside its driver
// "DMB1:". One link serves the DMB and the DAB bridge (AcquireDmbLink,
// ReleaseDmbLink); it runs on the calling bridge's thread and has none of
// its own. It sends the module's commands (DmbFrame.h), waits for their
// replies, tunes, scans, reads the reception and the DAB label texts, and
// fills the channel stores (DmbChannelStore.h) from the module's list.
#pragma once

#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/DmbFrame.h"

#include "Lib_cpp/core/DeviceHandle.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <atomic>
#include <vector>

namespace devices {

class XxExDeviceDMB;

// The shared link, one more user; made (and opened, up to 5 tries) for the
// first. Null when it cannot be made.
XxExDeviceDMB* AcquireDmbLink();
// One user fewer: with the last the link is closed and goes, and both
// stores are emptied. A user never closes the link itself: the other
// bridge may still use it.
void ReleaseDmbLink();
// Closes the program's port while no link holds it, so that the next link
// opens it anew with the module then on the line (a new start of the unit
// in the same process: the tests' boards).
void CloseDmbProgramPort();

// Answers of the exchanges.
enum DmbResult : int {
    DMBR_DONE = 0,
    DMBR_FAILED = 3,
};

class XxExDeviceDMB {
public:
    static constexpr int kRetryLimit = 5;
    static constexpr DWORD kReadPiece = 1024;
    static constexpr int kLastFrequencyIndex = 20;

    XxExDeviceDMB();
    XxExDeviceDMB(const XxExDeviceDMB&) = delete;
    XxExDeviceDMB& operator=(const XxExDeviceDMB&) = delete;

    // Opens the port (once for the program) and the driver, and reads the
    // module's version into the modules' version texts. 1 when the module
    // answered with its version.
    BOOL Open();
    // Forgets the port (which stays open for the program) and closes the
    // driver.
    void CloseLink();
    void SetStartParameters(int first, int second, int mode);
    // Ends a read another thread waits in now (a bridge being cleaned up
    // while its worker scans).
    void AbortRead();

    BOOL Send(DmbCommand command, const std::vector<BYTE>& payload = {});
    // Reads what the module sent (at least one read, more while fewer than
    // a frame header came); whether any byte is held.
    BOOL Receive();
    // Waits for the command's reply (in Reply()); false when nothing came,
    // or after the retry limit of reads without it.
    BOOL WaitReply(DmbCommand command);
    const std::vector<BYTE>& Reply() const { return m_reply; }

    // Tunes the band's record (index -1: the band alone). DMBR_DONE when
    // the module echoed it.
    int SetChannel(bool dmb, int index, int mode);
    // Tunes the band's record without checking the echo.
    void SendChannelOnce(bool dmb, int index);
    BOOL SelectBand(bool dmb);
    // The reception: *signal -1 unless the module reported it.
    int ReadStatus(int* signal, int* second);
    int ReadText(IxString* text);
    int ScanBegin(int* first, int* last);
    int ScanStep();
    int ScanEnd();
    int ScanPosition() const { return m_scanPosition; }
    // Takes the module's list (asking for it when request is set) into the
    // stores and saves them. 0 when no list came: the stores and their
    // files stay as they were.
    BOOL GetChannelList(bool request);
    int GetChannelCount(bool dmb) const { return ChannelCount(dmb); }

    std::vector<BYTE>& Received() { return m_received; }

    // The line: one exchange at a time on the link, whichever bridge sends.
    IxLock& Line() { return m_line; }
    // A scan holds the line for its bridge (told by its address) from its
    // start to its end: the other bridge leaves the module alone meanwhile.
    // Whether it took the line (false: a scan holds it already).
    bool HoldForScan(const void* bridge);
    // The bridge's hold ends (nothing when it holds none).
    void EndScanHold(const void* bridge);
    // Whether another bridge's scan holds the line now.
    bool HeldByOther(const void* bridge) const;

private:
    BOOL TuneRecord(const DmbChannelRecord& record);

    IxSerialComm* m_port = nullptr; // the program's port, null while forgotten
    IxDeviceHandle m_driver;
    int m_start[3] = {0, 0, -1};
    int m_scanPosition = -1;
    std::vector<BYTE> m_received;
    std::vector<BYTE> m_reply;
    IxLock m_line;
    std::atomic<const void*> m_scanner{nullptr};
};

} // namespace devices

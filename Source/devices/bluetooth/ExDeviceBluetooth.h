// The serial link to the Bluetooth hands-free and audio module on "COM3:"
// (115200 baud, 8N1). It owns the port, frames the unit's commands
// (BtFrame.h), gathers the module's bytes in a receive buffer and cuts
// them into reply records. It has no thread and no lock of its own: only
// the Bluetooth bridge's worker calls it.
#pragma once

#include "Source/devices/bluetooth/BtFrame.h"

#include "Lib_cpp/core/DeviceHandle.h"
#include "platform/base/Types.h"

#include <memory>
#include <vector>

namespace devices {

class XxExDeviceBluetooth {
public:
    // The port's flag word: 115200 baud.
    static constexpr DWORD kPortFlags = IXCOMM_115200;
    // Read time-outs: 100 ms between bytes, 1 ms per byte asked for.
    static constexpr int kReadInterval = 100;
    static constexpr int kReadPerByte = 1;
    static constexpr DWORD kReadPiece = 256;

    XxExDeviceBluetooth() = default;
    ~XxExDeviceBluetooth() { Close(); }
    XxExDeviceBluetooth(const XxExDeviceBluetooth&) = delete;
    XxExDeviceBluetooth& operator=(const XxExDeviceBluetooth&) = delete;

    // Opens the port with the flag word and sets the read time-outs. 1 or 0.
    BOOL Open(LPCWSTR port, DWORD flags = kPortFlags);
    void Close();
    BOOL IsOpen() const { return m_port && m_port->IsOpen(); }
    // Other read time-outs (IxSerialComm::SetTimeouts); 0 when closed.
    BOOL SetTimeouts(int interval, int perByte);

    // Writes 01 CD FF CD 01 code. 0 when closed or a write failed.
    BOOL SendCommand(BYTE code);
    // Writes the command with the argument in its payload form (BtFrame.h).
    // 0 when closed, the argument does not fit or a write failed.
    BOOL SendCommandText(BYTE code, LPCWSTR text);

    // Reads the port in pieces of kReadPiece until a read gives nothing,
    // adding every byte to the receive buffer. 1 when the buffer holds any.
    BOOL Receive();
    // From another thread, for a stop of the bridge's worker: ends the read
    // Receive waits in now (Receive then ends with what it had) and every
    // read after it until ResumeReceive; the port stays open. 0 when closed.
    BOOL StopReceive() { return IsOpen() && m_port->StopReading(); }
    void ResumeReceive()
    {
        if (m_port)
            m_port->ResumeReading();
    }
    // Moves every received byte to the end of the buffer given; 0 when
    // there was none.
    BOOL TakeReceived(std::vector<BYTE>* into);
    void ClearReceived() { m_received.clear(); }
    std::size_t ReceivedCount() const { return m_received.size(); }

    // Cuts the first module frame out of the receive buffer.
    BtExtract ExtractFrame(std::size_t* remaining, BtReplyRecord* record)
    {
        return BtExtractFrame(&m_received, remaining, record);
    }

private:
    BOOL WriteAll(const std::vector<BYTE>& frame);

    std::unique_ptr<IxSerialComm> m_port;
    std::vector<BYTE> m_transmit;
    std::vector<BYTE> m_received;
};

} // namespace devices

/*
 * Owns the serial port, writes framed commands and collects incoming bytes. Commands are framed
 * into m_transmit and written until every byte is accepted. Receive keeps appending reads to
 * m_received until a read brings nothing, and TakeReceived hands those bytes to the caller and
 * empties the buffer.
 */
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"

#include "Lib_cpp/core/Diag.h"

#include <new>

namespace devices {

BOOL XxExDeviceBluetooth::Open(LPCWSTR port, DWORD flags)
{
    // Closing first means a repeated Open drops the previous port instead of keeping two.
    Close();
    m_port.reset(new (std::nothrow) IxSerialComm);
    if (!m_port) {
        IxSetLastError({IXERR_NOMEMORY, 0});
        NKDbgPrintfW(u"[XxExDeviceBluetooth] IxSerialComm initialize failed \n");
        return 0;
    }
    if (!m_port->Open(port, flags)) {
        NKDbgPrintfW(u"[XxExDeviceBluetooth] comport %s open failed \n", port);
        // Resetting on failure keeps IsOpen false, so later sends and reads refuse at once.
        m_port.reset();
        return 0;
    }
    if (!m_port->SetTimeouts(kReadInterval, kReadPerByte)) {
        NKDbgPrintfW(u"[XxExDeviceBluetooth] setting serial config failed\n");
        m_port.reset();
        return 0;
    }
    NKDbgPrintfW(u"[XxExDeviceBluetooth] serial initialize success open comport %s \n", port);
    return 1;
}

void XxExDeviceBluetooth::Close()
{
    m_port.reset();
}

BOOL XxExDeviceBluetooth::SetTimeouts(int interval, int perByte)
{
    return IsOpen() && m_port->SetTimeouts(interval, perByte);
}

BOOL XxExDeviceBluetooth::WriteAll(const std::vector<BYTE>& frame)
{
    if (!IsOpen())
        return 0;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const DWORD wrote = m_port->Write(frame.data() + sent, static_cast<DWORD>(frame.size() - sent));
        // A write that accepts zero bytes counts as failure; otherwise the loop could spin forever
        // on a stalled port.
        if (wrote == IxSerialComm::kFailed || wrote == 0)
            return 0;
        sent += wrote;
    }
    return 1;
}

BOOL XxExDeviceBluetooth::SendCommand(BYTE code)
{
    return SendCommandText(code, nullptr);
}

BOOL XxExDeviceBluetooth::SendCommandText(BYTE code, LPCWSTR text)
{
    if (!IsOpen() || !BtBuildHostFrame(code, text, &m_transmit))
        return 0;
    return WriteAll(m_transmit);
}

BOOL XxExDeviceBluetooth::Receive()
{
    BYTE piece[kReadPiece];
    while (IsOpen()) {
        const DWORD got = m_port->Read(piece, kReadPiece);
        // A read that brings nothing, once the time-outs pass, ends the loop.
        if (got == 0 || got == IxSerialComm::kFailed)
            break;
        m_received.insert(m_received.end(), piece, piece + got);
    }
    // The result also counts bytes left over from earlier calls that were never taken.
    return m_received.empty() ? 0 : 1;
}

BOOL XxExDeviceBluetooth::TakeReceived(std::vector<BYTE>* into)
{
    if (m_received.empty())
        return 0;
    into->insert(into->end(), m_received.begin(), m_received.end());
    m_received.clear();
    return 1;
}

} // namespace devices

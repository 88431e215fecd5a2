// What the simulated Bluetooth module's loader hears from the unit: BCSP
// frames on "COM3:". The module is woken and taken to its loader through a
// valid exchange; the first input byte says whether link establishment is
// done before the rest arrives (odd) or left to the input (even), the
// second splits the rest into chunks, as writes to the port would.
// Whatever comes, every frame the module sends is a sound BCSP packet on
// one of its three channels, and the image it keeps is never larger than
// the bytes that came.
#include "fuzz/FuzzTarget.h"
#include "platform/io/Bcsp.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "sim/phone/BluetoothModule.h"

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Write(HANDLE port, const std::uint8_t* data, std::size_t size)
{
    DWORD done = 0;
    FUZZ_CHECK(WriteFile(port, data, static_cast<DWORD>(size), &done, nullptr));
}

void Write(HANDLE port, const Bytes& bytes)
{
    Write(port, bytes.data(), bytes.size());
}

Bytes ReadAll(HANDLE port)
{
    Bytes all;
    Bytes chunk(512);
    for (;;) {
        DWORD got = 0;
        FUZZ_CHECK(ReadFile(port, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr));
        if (got == 0)
            return all;
        all.insert(all.end(), chunk.begin(), chunk.begin() + got);
    }
}

void SetLine(HANDLE port, BYTE parity)
{
    DCB dcb{};
    FUZZ_CHECK(GetCommState(port, &dcb));
    dcb.BaudRate = CBR_115200;
    dcb.Parity = parity;
    FUZZ_CHECK(SetCommState(port, &dcb));
}

Bytes Command(BYTE type, BYTE request)
{
    return {0x01, 0x00, 0xFC, 9, 0xCC, type, request, 0, 0, 0, 0, 0, 0};
}

// Wakes the module and walks it through the vendor commands to its loader.
void ToLoader(HANDLE port)
{
    SetLine(port, NOPARITY);
    Write(port, Bytes{0x01, 0xCD, 0xFF, 0xCD, 0x01, 0x7A});
    for (const Bytes& command : {Command(0xC1, 8), Command(0x21, 0), Command(0x41, 7)})
        Write(port, command);
    SetLine(port, EVENPARITY);
    ReadAll(port);
}

// Every frame the module sent decodes whole, on a channel it uses.
void CheckSent(const Bytes& sent)
{
    bcsp::CBcspDecoder decoder;
    for (std::uint8_t b : sent) {
        const auto result = decoder.Push(b);
        FUZZ_CHECK(result != bcsp::CBcspDecoder::Result::Bad);
        if (result != bcsp::CBcspDecoder::Result::Packet)
            continue;
        const BYTE channel = decoder.Packet().channel;
        FUZZ_CHECK(channel == static_cast<BYTE>(bcsp::Channel::Acknowledgement)
                   || channel == static_cast<BYTE>(bcsp::Channel::LinkEstablishment)
                   || channel == static_cast<BYTE>(bcsp::Channel::Dfu));
        FUZZ_CHECK(!decoder.Packet().reliable || decoder.PayloadSize() >= 8);
    }
}

} // namespace

WREN_FUZZ_TARGET(BtModuleReceive)
{
    if (size < 2)
        return 0;
    const bool linkUp = data[0] & 1;
    const std::size_t chunk = std::max<std::size_t>(1, data[1]);
    data += 2;
    size -= 2;

    auto module = sim::CBluetoothModule::Install();
    HANDLE port = CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FUZZ_CHECK(port != INVALID_HANDLE_VALUE);
    const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
    FUZZ_CHECK(SetCommTimeouts(port, &timeouts));
    ToLoader(port);
    if (linkUp) {
        Write(port, bcsp::LinkFrame(bcsp::LinkMessage::SyncResponse));
        Write(port, bcsp::LinkFrame(bcsp::LinkMessage::ConfResponse));
        CheckSent(ReadAll(port));
    }
    Bytes sent;
    for (std::size_t at = 0; at < size; at += chunk) {
        Write(port, data + at, std::min(chunk, size - at));
        const Bytes more = ReadAll(port);
        sent.insert(sent.end(), more.begin(), more.end());
    }
    CheckSent(sent);
    FUZZ_CHECK(module->Image().size() <= size);
    CloseHandle(port);
    module.reset();
    sim::CBluetoothModule::Uninstall();
    return 0;
}

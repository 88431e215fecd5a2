/*
 * Checks and takes the updater's firmware download one S-record line at a time, and records the
 * resets the unit is sent. Control takes the shared lock and hands each code to its step.
 * UpgradeStart clears this download's image. Each Upgrade line goes to TakeLine, which parses it
 * with ParseRecord and fills m_received. UpgradeEnd goes to EndDownload, which copies m_received
 * into m_firmware only when a header came first and a type 7 record closed it. A reset or a
 * refused end during a download leaves the state HalfProgrammed, and from then on lines and ends
 * answer ERROR_NOT_READY until a new start.
 */
#include "sim/micom/MicomLoader.h"

#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/kit/BoardDevice.h"

namespace sim {
namespace {

// The first byte of the two-byte answer TakeLine gives to each line it takes.
constexpr BYTE kAck = 0x06;

// One S-record as the loader reads it.
struct Record {
    // Stays -1 when a line is refused before its type digit is read.
    int type = -1;
    DWORD address = 0;
    std::vector<BYTE> data;
};

// The address length in bytes by record type; 0 for types the loader does
// not know.
int AddressBytes(int type)
{
    // Type 4 and any type above 9 fall to 0, so ParseRecord refuses them.
    switch (type) {
    case 0:
    case 1:
    case 5:
    case 9:
        return 2;
    case 2:
    case 6:
    case 8:
        return 3;
    case 3:
    case 7:
        return 4;
    default:
        return 0;
    }
}

// False with the loader's error when the line is not a sound record.
bool ParseRecord(const std::string& line, Record* record, DWORD* error)
{
    *error = ERROR_INVALID_DATA;
    // "S1" and then whole hex pairs make the length even, and at least 4 characters guarantee a
    // count byte, so bytes[0] below always exists.
    if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line.size() % 2 != 0)
        return false;
    record->type = line[1] - '0';
    const int addressBytes = AddressBytes(record->type);
    std::vector<BYTE> bytes;
    for (std::size_t i = 2; i < line.size(); i += 2) {
        const int high = platform::HexDigitValue(line[i]);
        const int low = platform::HexDigitValue(line[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<BYTE>(high << 4 | low));
    }
    // The count covers the address, the data and the checksum. For example, "S10500001234B4" gives
    // the bytes 05 00 00 12 34 B4: the count 5 plus 1 equals 6 bytes, and 5 is at least 2 address
    // bytes plus 1.
    if (addressBytes == 0 || bytes[0] + 1u != bytes.size() || bytes[0] < addressBytes + 1)
        return false;
    BYTE sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        sum = static_cast<BYTE>(sum + bytes[i]);
    // The checksum is the ones' complement of the low byte of the sum of the count, address and
    // data bytes. In the example, 05+00+00+12+34 = 4B, and ~4B = B4.
    if (static_cast<BYTE>(~sum) != bytes.back()) {
        *error = ERROR_CRC;
        return false;
    }
    // The address is big-endian; record->address starts at 0 because each call gets a fresh
    // Record.
    for (int i = 0; i < addressBytes; ++i)
        record->address = record->address << 8 | bytes[1 + i];
    record->data.assign(bytes.begin() + 1 + addressBytes, bytes.end() - 1);
    return true;
}

} // namespace

bool CMicomLoader::Handles(MicomIoctl code)
{
    return code == MicomIoctl::UpgradeStart || code == MicomIoctl::Upgrade || code == MicomIoctl::UpgradeEnd
        || code == MicomIoctl::Reset;
}

BOOL CMicomLoader::Control(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    std::lock_guard<std::mutex> guard(m_lock);
    switch (code) {
    case MicomIoctl::UpgradeStart:
        // A start error set by RefuseStart is never cleared, so every later start is refused with
        // it.
        if (m_startError != 0) {
            SetLastError(m_startError);
            return FALSE;
        }
        ++m_starts;
        m_state = FirmwareState::Downloading;
        // Only the image and the header and end flags start over; m_lines and m_lineCount keep
        // counting across starts.
        m_received.clear();
        m_headerSeen = false;
        m_endSeen = false;
        return TRUE;
    case MicomIoctl::Upgrade:
        return TakeLine(in, inSize, out, outSize, returned);
    case MicomIoctl::UpgradeEnd:
        ++m_ends;
        return EndDownload();
    case MicomIoctl::Reset:
        // The reset takes either no input or exactly one four-byte word; a null pointer with four
        // bytes is refused.
        if (inSize != 0 && (!in || inSize != 4)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        m_resets.Add(inSize == 4 ? platform::GetRawWord(in) : 0);
        if (m_state == FirmwareState::Downloading)
            m_state = FirmwareState::HalfProgrammed;
        return TRUE;
    default:
        return CBoardDevice::Fail(ERROR_INVALID_FUNCTION);
    }
}

BOOL CMicomLoader::TakeLine(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    if (m_state != FirmwareState::Downloading) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // The line is stored and counted before it is refused or parsed, so Lines() and the numbers
    // given to RefuseLine include the bad lines.
    const std::string line = in ? std::string(reinterpret_cast<const char*>(in), inSize) : std::string();
    m_lines.push_back(line);
    ++m_lineCount;
    if (auto refused = m_refusedLines.find(m_lineCount); refused != m_refusedLines.end()) {
        SetLastError(refused->second);
        // Each refusal fires once; because m_lineCount never goes back, a resent line gets a new
        // number.
        m_refusedLines.erase(refused);
        return FALSE;
    }
    Record record;
    DWORD error = 0;
    if (!ParseRecord(line, &record, &error)) {
        SetLastError(error);
        return FALSE;
    }
    // A header starts the image over (the updater sends the file again
    // from its start); data comes between the header and the end record.
    if (record.type == 0) {
        m_headerSeen = true;
        m_endSeen = false;
        m_received.clear();
    } else if (!m_headerSeen || m_endSeen || record.type == 8 || record.type == 9) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    } else if (record.type >= 1 && record.type <= 3) {
        for (std::size_t i = 0; i < record.data.size(); ++i)
            m_received[record.address + static_cast<DWORD>(i)] = record.data[i];
    } else if (record.type == 7) {
        m_endSeen = true;
    }
    // With no room for the two-byte ack, the line is still taken and nothing is written out.
    if (out && outSize >= 2) {
        out[0] = kAck;
        out[1] = static_cast<BYTE>(line[1]);
        if (returned)
            *returned = 2;
    }
    return TRUE;
}

BOOL CMicomLoader::EndDownload()
{
    if (m_state != FirmwareState::Downloading) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // An end without a complete image also leaves the state HalfProgrammed, so the updater must
    // start again.
    if (!m_headerSeen || !m_endSeen) {
        m_state = FirmwareState::HalfProgrammed;
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The new image replaces the old one as a whole instead of being merged into it.
    m_firmware = m_received;
    m_state = FirmwareState::Updated;
    return TRUE;
}

void CMicomLoader::RefuseLine(int line, DWORD error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_refusedLines[line] = error;
}

void CMicomLoader::RefuseStart(DWORD error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_startError = error;
}

// Each getter copies under m_lock, so it never sees a download step half-done.
CMicomLoader::FirmwareState CMicomLoader::State() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::vector<std::string> CMicomLoader::Lines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

int CMicomLoader::UpgradeStarts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
}

int CMicomLoader::UpgradeEnds() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ends;
}

std::vector<DWORD> CMicomLoader::Resets() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_resets.Items();
}

std::map<DWORD, BYTE> CMicomLoader::Firmware() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_firmware;
}

} // namespace sim

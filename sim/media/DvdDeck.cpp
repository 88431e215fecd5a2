#include "sim/media/DvdDeck.h"

#include "platform/base/Error.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "sim/kit/Install.h"

#include <algorithm>

namespace sim {

std::shared_ptr<CDvdDeck> CDvdDeck::Install()
{
    auto deck = std::make_shared<CDvdDeck>();
    return InstallDevice(std::move(deck), u"DVD1:");
}

void CDvdDeck::Uninstall()
{
    UninstallDevice(u"DVD1:");
}

BOOL CDvdDeck::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    std::lock_guard<std::mutex> guard(m_lock);
    switch (static_cast<DvdIoctl>(code)) {
    case DvdIoctl::MicomVersion:
        return Answer(kMicomVersion, sizeof(kMicomVersion), out, outSize, returned);
    case DvdIoctl::FirmwareVersion:
        return Answer(reinterpret_cast<const BYTE*>(kFirmwareVersion), 6, out, outSize, returned);
    case DvdIoctl::MicomUpgradeControl:
        if (!in || inSize != 1)
            break;
        return UpgradeControl(in[0]);
    case DvdIoctl::MicomUpgradeData:
        return TakeBlock(in, inSize);
    default:
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL CDvdDeck::Answer(const BYTE* bytes, DWORD size, BYTE* out, DWORD outSize, DWORD* returned)
{
    if (!OutputFits(out, outSize, size))
        return FALSE;
    std::copy(bytes, bytes + size, out);
    if (returned)
        *returned = size;
    return TRUE;
}

BOOL CDvdDeck::UpgradeControl(BYTE control)
{
    switch (static_cast<DvdMicomUpgradeControl>(control)) {
    case DvdMicomUpgradeControl::Start:
        if (auto fault = Faults().Next(FaultWhen::Stage, kStartStage); fault && fault->what == FaultWhat::Refuse)
            return Fail(fault->detail);
        ++m_starts;
        m_state = FirmwareState::Downloading;
        m_image.assign(kDvdMicomImageBytes, 0);
        m_next = 0;
        return TRUE;
    case DvdMicomUpgradeControl::End:
        ++m_ends;
        if (m_state != FirmwareState::Downloading) {
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        if (m_next != static_cast<int>(kDvdMicomBlocks)) {
            m_state = FirmwareState::HalfProgrammed;
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        m_firmware = m_image;
        m_state = FirmwareState::Updated;
        return TRUE;
    case DvdMicomUpgradeControl::DeckReset:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL CDvdDeck::TakeBlock(const BYTE* in, DWORD inSize)
{
    if (!in || inSize != kDvdMicomBlockRecordBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int index = in[0];
    m_blocks.Add(index);
    if (m_state != FirmwareState::Downloading) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (auto fault = Faults().Next(FaultWhen::Frame, static_cast<DWORD>(index));
        fault && fault->what == FaultWhat::Refuse)
        return Fail(fault->detail);
    // In order, within the image; the block just taken may come again.
    if (index >= static_cast<int>(kDvdMicomBlocks) || (index != m_next && index != m_next - 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::copy(in + 1, in + kDvdMicomBlockRecordBytes, m_image.begin() + index * kDvdMicomBlockBytes);
    if (index == m_next)
        ++m_next;
    return TRUE;
}

void CDvdDeck::RefuseBlock(int index, int times)
{
    Faults().Remove(FaultWhen::Frame, static_cast<DWORD>(index), FaultWhat::Refuse);
    if (times > 0)
        Faults().Add({FaultWhen::Frame, static_cast<DWORD>(index), 1, times, FaultWhat::Refuse, ERROR_IO_DEVICE});
}

void CDvdDeck::RefuseStart(DWORD error)
{
    Faults().Remove(FaultWhen::Stage, kStartStage, FaultWhat::Refuse);
    if (error)
        Faults().Add({FaultWhen::Stage, kStartStage, 1, FaultRule::kForever, FaultWhat::Refuse, error});
}

CDvdDeck::FirmwareState CDvdDeck::State() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::vector<BYTE> CDvdDeck::Firmware() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_firmware;
}

std::vector<int> CDvdDeck::Blocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_blocks.Items();
}

int CDvdDeck::Starts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
}

int CDvdDeck::Ends() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ends;
}

} // namespace sim

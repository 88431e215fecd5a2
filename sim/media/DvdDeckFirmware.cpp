/*
 * Simulates the deck's firmware download as a small state machine guarded by one mutex. Start
 * zeroes the image and the expected block. TakeBlock copies each in-order record's payload into
 * that image, and End copies the image into the kept firmware only when every block has arrived;
 * otherwise it leaves the state half programmed. Refusals come from the shared fault plan, and the
 * getters copy the counters, the block record and the kept image under the lock.
 */
#include "sim/media/DvdDeckFirmware.h"

#include "platform/base/Error.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"

#include <algorithm>

namespace sim {

CDvdDeckFirmware::CDvdDeckFirmware(CFaultPlan& faults) : m_faults(faults) {}

BOOL CDvdDeckFirmware::Start()
{
    // The fault is checked before the lock and before counting, so a refused start does not show
    // in Starts() and leaves the previous state and image as they were.
    if (auto fault = m_faults.Next(FaultWhen::Stage, kStartStage); fault && fault->what == FaultWhat::Refuse) {
        SetLastError(fault->detail);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_starts;
    m_state = State::Downloading;
    m_image.assign(kDvdMicomImageBytes, 0);
    m_next = 0;
    return TRUE;
}

BOOL CDvdDeckFirmware::End()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_ends;
    // An End with no download running (Original, Updated or HalfProgrammed) is refused, but it is
    // still counted in Ends().
    if (m_state != State::Downloading) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // If even one block is missing, m_next stays below kDvdMicomBlocks and the state becomes
    // HalfProgrammed. Later blocks and Ends are then refused until a new Start.
    if (m_next != static_cast<int>(kDvdMicomBlocks)) {
        m_state = State::HalfProgrammed;
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    m_firmware = m_image;
    m_state = State::Updated;
    return TRUE;
}

BOOL CDvdDeckFirmware::TakeBlock(const BYTE* in, DWORD inSize)
{
    // Byte 0 of a record is the block index; the bytes after it are copied as that block's
    // payload.
    if (!in || inSize != kDvdMicomBlockRecordBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int index = in[0];
    std::lock_guard<std::mutex> guard(m_lock);
    // Recorded before any refusal, so Blocks() also lists blocks refused by state, by fault or by
    // order.
    m_blocks.Add(index);
    if (m_state != State::Downloading) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (auto fault = m_faults.Next(FaultWhen::Frame, static_cast<DWORD>(index));
        fault && fault->what == FaultWhat::Refuse) {
        SetLastError(fault->detail);
        return FALSE;
    }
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

void CDvdDeckFirmware::RefuseBlock(int index, int times)
{
    // Clears any earlier Refuse rule for this block first, so a times of 0 or less only clears it.
    m_faults.Remove(FaultWhen::Frame, static_cast<DWORD>(index), FaultWhat::Refuse);
    if (times > 0)
        m_faults.Add({FaultWhen::Frame, static_cast<DWORD>(index), 1, times, FaultWhat::Refuse, ERROR_IO_DEVICE});
}

void CDvdDeckFirmware::RefuseStart(DWORD error)
{
    // Replaces the start rule; an error of 0 only removes it, so starts succeed again.
    m_faults.Remove(FaultWhen::Stage, kStartStage, FaultWhat::Refuse);
    if (error)
        m_faults.Add({FaultWhen::Stage, kStartStage, 1, FaultRule::kForever, FaultWhat::Refuse, error});
}

CDvdDeckFirmware::State CDvdDeckFirmware::Now() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::vector<BYTE> CDvdDeckFirmware::Image() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_firmware;
}

std::vector<int> CDvdDeckFirmware::Blocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_blocks.Items();
}

int CDvdDeckFirmware::Starts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
}

int CDvdDeckFirmware::Ends() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ends;
}

} // namespace sim

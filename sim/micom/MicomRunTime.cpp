/*
 * Serves the micom's run-time requests under one lock, and keeps the status and text blocks across
 * restarts through a keeper thread. A block write changes the in-memory copy at once and calls
 * SaveSoon. SaveSoon raises m_written, starts the keeper if needed and wakes it. Keep then writes
 * a snapshot of both blocks outside the lock and advances m_saved. The file-wide map g_unkept
 * counts the micoms still owing a save to each file. A new micom on the same file waits in
 * LoadState until that count is gone, so a restarted unit reads what the old one wrote.
 */
#include "sim/micom/MicomRunTime.h"

#include "platform/io/HostFile.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/kit/BoardDevice.h"
#include "sim/kit/BoardFile.h"

#include <cstring>
#include <map>
#include <string_view>
#include <utility>

namespace sim {

namespace {

// The state files with writes not yet kept, by the micoms that wrote them:
// a micom made on the file meanwhile (a restart of the unit in the same
// process) reads it once they are kept.
std::mutex g_filesLock;
// Woken each time a micom catches up with its writes; LoadState waits on it.
std::condition_variable g_filesKept;
// Each micom adds at most 1 per file while it has unsaved writes; an entry is erased when it drops
// to 0.
std::map<std::string, int> g_unkept;

} // namespace

CMicomRunTime::CMicomRunTime(std::string stateFile) : m_stateFile(std::move(stateFile))
{
    // May block until another micom on the same file has kept its writes.
    LoadState();
}

CMicomRunTime::~CMicomRunTime()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock and notified after it, so the keeper cannot miss the wake-up between
        // its check and its wait.
        m_ending = true;
    }
    m_due.notify_all();
    // Keep returns only once m_saved catches up with m_written, so joining here waits until the
    // last write has been through a save.
    if (m_keeper.joinable())
        m_keeper.join();
}

DWORD CMicomRunTime::Block0Sum(const Block0& block)
{
    DWORD sum = 0;
    // At most 136 times 255, so the DWORD sum cannot overflow.
    for (DWORD i = 0; i < kMicomBlock0SumOffset; ++i)
        sum += block[i];
    return sum;
}

BOOL CMicomRunTime::OneByte(const BYTE* in, DWORD inSize, int* value)
{
    // The value is stored only when the input passes InputIs as exactly one byte; otherwise the
    // old value stays.
    if (!CBoardDevice::InputIs(in, inSize, 1))
        return FALSE;
    *value = in[0];
    return TRUE;
}

BOOL CMicomRunTime::Control(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    // AmpMute is handled apart so that the listener runs after the lock is dropped; a listener
    // that calls back into the micom therefore does not deadlock.
    if (code == MicomIoctl::AmpMute) {
        std::function<void(bool)> listener;
        int muted = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!OneByte(in, inSize, &m_ampMute))
                return FALSE;
            listener = m_ampListener;
            muted = m_ampMute;
        }
        if (listener)
            listener(muted == 1);
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    switch (code) {
    case MicomIoctl::GetStatus:
        if (!CBoardDevice::InputIs(in, inSize, 0) || !CBoardDevice::OutputFits(out, outSize, 4))
            return FALSE;
        platform::PutRawWord(out, m_status);
        if (returned)
            *returned = 4;
        return TRUE;
    case MicomIoctl::SetRtc:
        if (!CBoardDevice::InputIs(in, inSize, 0))
            return FALSE;
        ++m_rtcSets;
        return TRUE;
    case MicomIoctl::Alive:
        if (!CBoardDevice::InputIs(in, inSize, 0))
            return FALSE;
        ++m_alives;
        return TRUE;
    case MicomIoctl::Init:
        if (!CBoardDevice::InputIs(in, inSize, 0))
            return FALSE;
        ++m_inits;
        return TRUE;
    case MicomIoctl::Backlight:
        return OneByte(in, inSize, &m_backlight);
    case MicomIoctl::Setting:
        return OneByte(in, inSize, &m_setting);
    case MicomIoctl::Intro:
        return OneByte(in, inSize, &m_intro);
    case MicomIoctl::SendAlive:
        return OneByte(in, inSize, &m_sendAlive);
    case MicomIoctl::SetState:
        if (!CBoardDevice::InputIs(in, inSize, 2))
            return FALSE;
        m_state2 = {in[0], in[1]};
        return TRUE;
    default:
        // BlockControl runs with m_lock still held by the guard above.
        return BlockControl(code, in, inSize, out, outSize, returned);
    }
}

BOOL CMicomRunTime::BlockControl(MicomIoctl code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize,
                                 DWORD* returned)
{
    switch (code) {
    case MicomIoctl::ReadBlock0Checked:
        // The micom checks the block it kept: nothing kept, or a block
        // whose sum is wrong, is refused, and the caller reads it raw.
        if (Block0Sum(m_block0) == 0 || platform::GetRawWord(&m_block0[kMicomBlock0SumOffset]) != Block0Sum(m_block0))
            return CBoardDevice::Fail(ERROR_CRC);
        [[fallthrough]];
    case MicomIoctl::ReadBlock0:
        if (!CBoardDevice::InputIs(in, inSize, 0) || !CBoardDevice::OutputFits(out, outSize, kMicomBlock0Size))
            return FALSE;
        std::memcpy(out, m_block0.data(), kMicomBlock0Size);
        if (returned)
            *returned = kMicomBlock0Size;
        return TRUE;
    case MicomIoctl::ReadTextBlock:
    case MicomIoctl::ReadTextBlockOld:
        if (!CBoardDevice::InputIs(in, inSize, 0) || !CBoardDevice::OutputFits(out, outSize, kMicomTextBlockSize))
            return FALSE;
        std::memcpy(out, m_text.data(), kMicomTextBlockSize);
        if (returned)
            *returned = kMicomTextBlockSize;
        return TRUE;
    case MicomIoctl::WriteBlock0: {
        if (!CBoardDevice::InputIs(in, inSize, kMicomBlock0Size))
            return FALSE;
        Block0 block;
        std::memcpy(block.data(), in, kMicomBlock0Size);
        // For example, a block whose first 136 bytes are all 1 sums to 136, so the word at offset
        // 136 must read back as 136 through GetRawWord.
        if (platform::GetRawWord(&block[kMicomBlock0SumOffset]) != Block0Sum(block))
            return CBoardDevice::Fail(ERROR_CRC);
        // A rewrite of identical bytes saves nothing and answers TRUE even after a failed save.
        if (block == m_block0)
            return TRUE; // the kept block already holds it
        m_block0 = block;
        return SaveSoon() ? TRUE : CBoardDevice::Fail(ERROR_WRITE_FAULT);
    }
    case MicomIoctl::WriteTextBlock:
        if (!CBoardDevice::InputIs(in, inSize, kMicomTextBlockSize))
            return FALSE;
        if (std::memcmp(m_text.data(), in, kMicomTextBlockSize) == 0)
            return TRUE;
        std::memcpy(m_text.data(), in, kMicomTextBlockSize);
        return SaveSoon() ? TRUE : CBoardDevice::Fail(ERROR_WRITE_FAULT);
    default:
        return CBoardDevice::Fail(ERROR_INVALID_FUNCTION);
    }
}

void CMicomRunTime::LoadState()
{
    if (m_stateFile.empty())
        return;
    {
        std::unique_lock<std::mutex> files(g_filesLock);
        // Waits only on micoms that have unkept writes to this same file.
        g_filesKept.wait(files, [this] { return g_unkept.count(m_stateFile) == 0; });
    }
    // Then bounded, never blocking; a file that is not the two blocks is named
    // in the log and moved aside, and the micom starts from its defaults.
    constexpr std::size_t kStateSize = kMicomBlock0Size + kMicomTextBlockSize;
    std::string bytes;
    // A read that fails or is refused by the size check returns early, and the blocks keep their
    // zero defaults.
    if (!platform::ReadKeptFile(m_stateFile, kStateSize, &bytes, [](std::string_view state) {
            return state.size() == kStateSize ? nullptr : "not the micom's two blocks";
        }))
        return;
    std::memcpy(m_block0.data(), bytes.data(), kMicomBlock0Size);
    std::memcpy(m_text.data(), bytes.data() + kMicomBlock0Size, kMicomTextBlockSize);
}

bool CMicomRunTime::SaveSoon()
{
    if (m_stateFile.empty())
        return true;
    // The file is counted only on the step from caught-up to behind, so one micom adds 1 to
    // g_unkept however many writes are queued.
    if (m_saved == m_written) {
        std::lock_guard<std::mutex> files(g_filesLock);
        ++g_unkept[m_stateFile];
    }
    ++m_written;
    if (!m_keeper.joinable())
        m_keeper = std::thread([this] { Keep(); });
    m_due.notify_one();
    // This reports the previous save; the save for this write has not happened yet.
    return !m_saveFailed;
}

// Through the kept-file writer, outside the lock: a power cut leaves the old
// blocks or the new, and the writes that came meanwhile go in the next save.
void CMicomRunTime::Keep()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // Wakes for ending or for a due save, and leaves only when nothing is due, so a pending
        // write is still kept after m_ending is set.
        m_due.wait(lock, [this] { return m_ending || m_saved != m_written; });
        if (m_saved == m_written)
            return;
        // The snapshot number, not m_written, becomes m_saved, so writes that arrive during the
        // file write leave m_saved behind and cause another loop.
        const std::uint64_t written = m_written;
        std::string bytes(reinterpret_cast<const char*>(m_block0.data()), kMicomBlock0Size);
        bytes.append(reinterpret_cast<const char*>(m_text.data()), kMicomTextBlockSize);
        lock.unlock();
        const bool kept = KeepBoardFile(m_stateFile, bytes);
        lock.lock();
        // A failed save still advances m_saved, so neither the destructor nor PutBlock0 waits on
        // it; only m_saveFailed carries the failure to the next block write.
        m_saved = written;
        m_saveFailed = !kept;
        if (m_saved == m_written) {
            std::lock_guard<std::mutex> files(g_filesLock);
            if (--g_unkept[m_stateFile] == 0)
                g_unkept.erase(m_stateFile);
            g_filesKept.notify_all();
        }
        m_kept.notify_all();
    }
}

void CMicomRunTime::SetStatusBit(MicomStatusBit bit, bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Each MicomStatusBit is used as a mask, so bits other than the one named are left as they
    // are.
    if (on)
        m_status |= static_cast<DWORD>(bit);
    else
        m_status &= ~static_cast<DWORD>(bit);
}

DWORD CMicomRunTime::Status() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_status;
}

CMicomRunTime::Block0 CMicomRunTime::StoredBlock0() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_block0;
}

CMicomRunTime::TextBlock CMicomRunTime::StoredTextBlock() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
}

void CMicomRunTime::PutBlock0(const Block0& block)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The checksum is not checked here, unlike WriteBlock0.
    m_block0 = block;
    SaveSoon();
    const std::uint64_t written = m_written;
    // Without a state file, SaveSoon does not count the write, so written equals m_saved and the
    // wait returns at once.
    m_kept.wait(lock, [this, written] { return m_saved >= written; });
}

int CMicomRunTime::Backlight() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_backlight;
}

int CMicomRunTime::AmpMute() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ampMute;
}

void CMicomRunTime::OnAmpMute(std::function<void(bool)> listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces any earlier listener; an empty function turns the notices off.
    m_ampListener = std::move(listener);
}

int CMicomRunTime::Setting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_setting;
}

int CMicomRunTime::SendAlive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sendAlive;
}

int CMicomRunTime::IntroSound() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_intro;
}

std::array<BYTE, 2> CMicomRunTime::State2() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state2;
}

int CMicomRunTime::Alives() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_alives;
}

int CMicomRunTime::Inits() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inits;
}

int CMicomRunTime::RtcSets() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rtcSets;
}

} // namespace sim

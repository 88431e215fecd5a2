/*
 * Writes each entry's pieces either at once in Hand() or on a worker thread that Run() drives over
 * a ring of kPieces buffers. The caller and the thread share m_inFlight, the two ring indices,
 * m_failed and the two sleep flags, all under m_lock, and wake each other through m_handed and
 * m_freed. Begin() must come before an entry's Hand() calls, and End() finishes the entry only
 * once every piece has reached the file.
 */
#include "updater/EntryWriter.h"

#include "platform/io/File.h"

#include <zlib.h>

#include <new>

CEntryWriter::CEntryWriter()
{
    for (auto& buffer : m_buffers) {
        // Each buffer is allocated without throwing; one missing buffer makes the whole writer
        // unready, and Begin() then refuses every entry.
        buffer.reset(new (std::nothrow) BYTE[kPieceSize]);
        m_ready = m_ready && buffer;
    }
}

CEntryWriter::~CEntryWriter()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard hold(m_lock);
        // m_stop is set under the lock so that Run() cannot check its predicate and miss it; Run()
        // still writes any pieces in flight before it returns, so the join waits for them.
        m_stop = true;
    }
    m_handed.notify_one();
    m_thread.join();
}

bool CEntryWriter::Begin(HANDLE file, bool threaded)
{
    if (!IsReady())
        return false;
    m_file = file;
    m_crc = static_cast<DWORD>(crc32(0, nullptr, 0));
    m_bytes = 0;
    m_failed = false;
    m_fill = m_write = 0;
    m_threaded = threaded;
    if (threaded && !m_thread.joinable()) {
        try {
            m_thread = std::thread(&CEntryWriter::Run, this);
        } catch (...) {
            m_threaded = false; // no thread to be had: written in line
        }
    }
    return true;
}

bool CEntryWriter::Write(const BYTE* data, DWORD size)
{
    m_crc = static_cast<DWORD>(crc32(m_crc, data, size));
    m_bytes += size;
    DWORD done = 0;
    return WriteFile(m_file, data, size, &done, nullptr) && done == size;
}

bool CEntryWriter::Hand(DWORD size)
{
    if (!m_threaded) {
        // Once a write has failed, the short-circuit skips Write(), so nothing more reaches the
        // file.
        m_failed = m_failed || !Write(Buffer(), size);
        return !m_failed;
    }
    std::unique_lock hold(m_lock);
    m_sizes[m_fill] = size;
    ++m_inFlight;
    m_fill = (m_fill + 1) % kPieces;
    // With kWakeAt at 4, the first three pieces pile up without a wake-up and the fourth wakes the
    // sleeping thread; clearing m_writerIdle here keeps a later Hand() from notifying the same
    // sleep again.
    const bool wake = m_writerIdle && m_inFlight >= kWakeAt;
    m_writerIdle = m_writerIdle && !wake;
    const bool full = m_inFlight == kPieces;
    m_fillerWaits = full;
    const bool failed = m_failed;
    hold.unlock();
    if (wake)
        m_handed.notify_one();
    if (!full)
        return !failed;
    // The next buffer is free once the thread has written it.
    hold.lock();
    m_freed.wait(hold, [this] { return m_inFlight < kPieces; });
    m_fillerWaits = false;
    return !m_failed;
}

bool CEntryWriter::End(DWORD* crc, ULONGLONG* bytes)
{
    if (m_threaded) {
        std::unique_lock hold(m_lock);
        const bool wake = m_writerIdle && m_inFlight > 0;
        m_writerIdle = m_writerIdle && !wake;
        m_fillerWaits = true;
        hold.unlock();
        if (wake)
            m_handed.notify_one();
        hold.lock();
        // The thread is woken even for fewer than kWakeAt pieces, and the wait lasts until all are
        // written, so m_crc and m_bytes are final when they are read below.
        m_freed.wait(hold, [this] { return m_inFlight == 0; });
        m_fillerWaits = false;
    }
    *crc = m_crc;
    *bytes = m_bytes;
    return !m_failed;
}

void CEntryWriter::Run()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        if (m_inFlight == 0 && !m_stop) {
            m_writerIdle = true;
            m_handed.wait(hold, [this] { return m_inFlight > 0 || m_stop; });
            m_writerIdle = false;
        }
        if (m_inFlight == 0)
            return; // stopped with nothing left to write
        const BYTE* data = m_buffers[m_write].get();
        const DWORD size = m_sizes[m_write];
        const bool skip = m_failed; // after a failed write nothing more goes out
        hold.unlock();
        const bool written = skip || Write(data, size);
        hold.lock();
        m_failed = m_failed || !written;
        m_write = (m_write + 1) % kPieces;
        --m_inFlight;
        if (m_fillerWaits) {
            hold.unlock();
            m_freed.notify_one();
            hold.lock();
        }
    }
}

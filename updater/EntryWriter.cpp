#include "updater/EntryWriter.h"

#include "platform/io/File.h"

#include <zlib.h>

#include <new>

CEntryWriter::CEntryWriter()
{
    for (auto& buffer : m_buffers) {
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
        m_stop = true;
    }
    m_changed.notify_all();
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

void CEntryWriter::Write(const BYTE* data, DWORD size)
{
    if (m_failed)
        return;
    m_crc = static_cast<DWORD>(crc32(m_crc, data, size));
    m_bytes += size;
    DWORD done = 0;
    if (!WriteFile(m_file, data, size, &done, nullptr) || done != size)
        m_failed = true;
}

bool CEntryWriter::Hand(DWORD size)
{
    if (!m_threaded) {
        Write(Buffer(), size);
        return !m_failed;
    }
    std::unique_lock hold(m_lock);
    m_sizes[m_fill] = size;
    ++m_inFlight;
    m_changed.notify_all();
    m_fill = (m_fill + 1) % kPieces;
    // The next buffer is free once fewer than all are in flight.
    m_changed.wait(hold, [this] { return m_inFlight < kPieces; });
    return !m_failed;
}

bool CEntryWriter::End(DWORD* crc, ULONGLONG* bytes)
{
    if (m_threaded) {
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return m_inFlight == 0; });
    }
    *crc = m_crc;
    *bytes = m_bytes;
    return !m_failed;
}

void CEntryWriter::Run()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] { return m_inFlight > 0 || m_stop; });
        if (m_inFlight == 0)
            return; // stopped with nothing left to write
        const BYTE* data = m_buffers[m_write].get();
        const DWORD size = m_sizes[m_write];
        hold.unlock();
        Write(data, size);
        hold.lock();
        m_write = (m_write + 1) % kPieces;
        --m_inFlight;
        m_changed.notify_all();
    }
}

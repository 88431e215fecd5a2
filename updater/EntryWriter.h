// Writes an archive entry's bytes to its file and sums their CRC-32, on a
// thread of its own for large entries, so that inflating the next piece and
// writing this one run side by side on two cores.
//
// The caller fills Buffer() and passes it on with Hand(); with the thread,
// the buffers form a ring: Hand() gives the filled one over and makes the
// next one the one to fill, waiting only while the thread still has that
// one. End() waits for the last piece and answers the bytes written and
// their CRC. Either side wakes the other only when it sleeps, and never
// while it holds the lock: a woken thread that at once blocks on the lock,
// and the waker it pre-empts, would cost two switches per piece. The
// thread is woken for several pieces at a time: each wake-up costs the
// inflating thread as much as inflating a few kilobytes.
// A failed write fails every later Hand() and End(); the entry's file is
// the caller's to close and delete.
#pragma once

#include "platform/base/Types.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CEntryWriter {
public:
    // Pieces of this size keep the hand-overs (and their wake-ups) few.
    static constexpr DWORD kPieceSize = 256 * 1024;
    static constexpr int kPieces = 8;
    // The sleeping thread is woken once this many pieces wait for it (or at
    // the entry's end), and then writes all there are.
    static constexpr int kWakeAt = kPieces / 2;

    CEntryWriter();
    ~CEntryWriter();
    CEntryWriter(const CEntryWriter&) = delete;
    CEntryWriter& operator=(const CEntryWriter&) = delete;

    // False when the buffers could not be had.
    bool IsReady() const { return m_ready; }

    // Starts an entry going to the file; threaded: written on the thread
    // (started at the first such entry and kept for the next ones).
    bool Begin(HANDLE file, bool threaded);
    BYTE* Buffer() const { return m_buffers[m_fill].get(); }
    // The first size bytes of Buffer() go to the file.
    bool Hand(DWORD size);
    bool End(DWORD* crc, ULONGLONG* bytes);

private:
    // False when the bytes could not all be written.
    bool Write(const BYTE* data, DWORD size);
    void Run();

    std::unique_ptr<BYTE[]> m_buffers[kPieces];
    bool m_ready = true;
    int m_fill = 0; // the buffer being filled
    HANDLE m_file = nullptr;
    bool m_threaded = false;
    // Written by whoever writes; read by the caller only once the thread has
    // nothing pending (under m_lock).
    DWORD m_crc = 0;
    ULONGLONG m_bytes = 0;
    // Set under m_lock while the thread writes.
    bool m_failed = false;

    std::mutex m_lock;
    std::condition_variable m_handed; // a piece is in flight, or stop
    std::condition_variable m_freed;  // a piece was written
    bool m_writerIdle = false;        // the thread sleeps on m_handed
    bool m_fillerWaits = false;       // the caller sleeps on m_freed
    // The pieces handed over and not yet written: from the buffer m_write
    // on, m_inFlight of them in ring order.
    DWORD m_sizes[kPieces] = {};
    int m_write = 0;
    int m_inFlight = 0;
    bool m_stop = false;
    std::thread m_thread;
};

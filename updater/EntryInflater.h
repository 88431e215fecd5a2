// Turns an archive entry's raw data, fed in pieces as it is read, into the
// entry's bytes in the writer's buffers: inflated (raw deflate) or, for a
// stored entry, copied. Each full buffer is handed to the writer. No more
// than the entry's stated size comes out: data that would give more fails
// (an archive cannot fill the disk past what it declares).
#pragma once

#include "platform/base/Types.h"

#include <memory>

class CEntryWriter;
struct z_stream_s;

class CEntryInflater {
public:
    // limit: the entry's size as the archive states it.
    CEntryInflater(bool deflated, ULONGLONG limit);
    ~CEntryInflater();
    CEntryInflater(const CEntryInflater&) = delete;
    CEntryInflater& operator=(const CEntryInflater&) = delete;

    bool IsReady() const { return !m_deflated || m_stream != nullptr; }
    // False on data that does not inflate, data after the end of the
    // stream, more bytes than the limit, or a failed write.
    bool Feed(const BYTE* data, DWORD size, CEntryWriter& writer);
    // Hands the last bytes over; false when a deflated stream did not end.
    bool Finish(CEntryWriter& writer);

private:
    bool Inflate(const BYTE* data, DWORD size, CEntryWriter& writer);
    bool Copy(const BYTE* data, DWORD size, CEntryWriter& writer);
    // Hands the buffer over once it is full.
    bool HandWhenFull(CEntryWriter& writer);

    bool m_deflated;
    ULONGLONG m_limit;
    ULONGLONG m_handed = 0; // bytes handed to the writer
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ended = false;
    DWORD m_filled = 0; // bytes in the writer's buffer
};

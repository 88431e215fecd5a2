/*
 * Turns a stored or raw-deflated entry's bytes into pieces handed to a CEntryWriter: Feed takes
 * each chunk of input, and Finish is called once at the end. Output gathers in the writer's own
 * buffer, m_filled bytes deep, and is handed on whenever kPieceSize bytes are there. m_handed
 * counts what has been handed, and a call fails whenever handed plus filled passes m_limit.
 */
#include "updater/EntryInflater.h"

#include "updater/EntryWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

CEntryInflater::CEntryInflater(bool deflated, ULONGLONG limit) : m_deflated(deflated), m_limit(limit)
{
    if (!deflated)
        return;
    // -MAX_WBITS makes zlib expect raw deflate data with no header or trailer; if allocation or
    // setup fails, m_stream stays empty.
    m_stream.reset(new (std::nothrow) z_stream_s{});
    if (m_stream && inflateInit2(m_stream.get(), -MAX_WBITS) != Z_OK)
        m_stream.reset();
}

CEntryInflater::~CEntryInflater()
{
    if (m_stream)
        inflateEnd(m_stream.get());
}

bool CEntryInflater::Feed(const BYTE* data, DWORD size, CEntryWriter& writer)
{
    return m_deflated ? Inflate(data, size, writer) : Copy(data, size, writer);
}

// The limit is checked before anything is handed: with a limit of 10 and 12 bytes filled, this
// fails even when no piece is full yet.
bool CEntryInflater::HandWhenFull(CEntryWriter& writer)
{
    if (m_handed + m_filled > m_limit)
        return false;
    if (m_filled < CEntryWriter::kPieceSize)
        return true;
    m_filled = 0;
    m_handed += CEntryWriter::kPieceSize;
    return writer.Hand(CEntryWriter::kPieceSize);
}

bool CEntryInflater::Copy(const BYTE* data, DWORD size, CEntryWriter& writer)
{
    while (size > 0) {
        const DWORD part = std::min(size, CEntryWriter::kPieceSize - m_filled);
        std::memcpy(writer.Buffer() + m_filled, data, part);
        m_filled += part;
        data += part;
        size -= part;
        if (!HandWhenFull(writer))
            return false;
    }
    return true;
}

bool CEntryInflater::Inflate(const BYTE* data, DWORD size, CEntryWriter& writer)
{
    if (m_ended)
        return size == 0;
    z_stream_s& stream = *m_stream;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = size;
    // Until the input is used up, and once more whenever the output filled
    // up: the stream may hold bytes of its own still to come out.
    for (;;) {
        // Each round resumes filling where the last one stopped, so new output lands after the
        // bytes not yet handed.
        stream.next_out = writer.Buffer() + m_filled;
        stream.avail_out = CEntryWriter::kPieceSize - m_filled;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const bool full = stream.avail_out == 0;
        m_filled = CEntryWriter::kPieceSize - stream.avail_out;
        if (result == Z_STREAM_END) {
            m_ended = true;
            // Input left after the end of the stream makes the feed fail, as does output beyond
            // the limit.
            return stream.avail_in == 0 && m_handed + m_filled <= m_limit;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && !full)
            return true; // nothing more without more input
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        if (!HandWhenFull(writer))
            return false;
        if (stream.avail_in == 0 && !full)
            return true;
    }
}

bool CEntryInflater::Finish(CEntryWriter& writer)
{
    if (m_deflated && !m_ended) {
        // The input has ended: what the stream still holds comes out now.
        if (!Inflate(nullptr, 0, writer) || !m_ended)
            return false;
    }
    if (m_handed + m_filled > m_limit)
        return false;
    // An empty last piece is not handed, so an entry of whole pieces ends without a zero-length
    // hand.
    const DWORD last = m_filled;
    m_filled = 0;
    m_handed += last;
    return last == 0 || writer.Hand(last);
}

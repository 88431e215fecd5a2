/*
 * Loads and saves one fixed-size record. Load remembers the path and its ".tmp" twin and makes the
 * buffer once, then takes the record file, else the temporary file, else the defaults. Save hands
 * the whole buffer to platform::KeepFile. SetDefaults calls the virtual DefaultPayload, so an
 * owner shapes its own payload. Save needs a Load first, which supplies both the buffer and the
 * path.
 */
#include "Source/models/LastStatusFile.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"

#include <cstring>

namespace {

const WCHAR kTempSuffix[] = u".tmp";

} // namespace

// ---------------------------------------------------------------------------
// The record

LastStatusFile::LastStatusFile(DWORD recordSize) : m_dwRecordSize(recordSize) {}

LastStatusFile::~LastStatusFile()
{
    IxFsFree(m_pBuffer);
}

BOOL LastStatusFile::IsRecordValid(const BYTE* data, DWORD size, DWORD recordSize, DWORD a, DWORD b)
{
    // The byte count must match recordSize exactly, and recordSize must cover the header, so the
    // word reads at offsets 0 to 12 stay inside the bytes.
    if (!data || recordSize < kHeaderSize || size != recordSize)
        return FALSE;
    return platform::GetRawWord(data) == kHeaderWord && platform::GetRawWord(data + 4) == kFormatVersion
        && platform::GetRawWord(data + 8) == a && platform::GetRawWord(data + 12) == b;
}

BOOL LastStatusFile::TempPathOf(LPCWSTR path, IxString& temp)
{
    IxString result(path);
    // "\NAND\DATA\x.reg" gives "\NAND\DATA\x.reg.tmp". The suffix length leaves out its
    // terminator, and on failure temp keeps what it held.
    if (!path || result.IsEmpty() || !result.Append(kTempSuffix, static_cast<int>(std::size(kTempSuffix) - 1)))
        return FALSE;
    temp = result;
    return TRUE;
}

void LastStatusFile::DefaultPayload(BYTE* payload, DWORD size)
{
    std::memset(payload, 0, size);
}

void LastStatusFile::SetDefaults(DWORD a, DWORD b)
{
    if (!m_pBuffer)
        return;
    std::memset(m_pBuffer, 0, m_dwRecordSize);
    platform::PutRawWord(m_pBuffer, kHeaderWord);
    platform::PutRawWord(m_pBuffer + 4, kFormatVersion);
    platform::PutRawWord(m_pBuffer + 8, a);
    platform::PutRawWord(m_pBuffer + 12, b);
    DefaultPayload(GetPayload(), GetPayloadSize());
}

BOOL LastStatusFile::ReadRecord(LPCWSTR path, DWORD a, DWORD b)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    DWORD read = 0;
    // The size is checked before reading, so a file of any other length, or one over 4 GiB where
    // high is set, is rejected unread.
    const BOOL ok = high == 0 && size == m_dwRecordSize && ReadFile(file, m_pBuffer, m_dwRecordSize, &read, nullptr)
        && IsRecordValid(m_pBuffer, read, m_dwRecordSize, a, b);
    CloseHandle(file);
    return ok;
}

BOOL LastStatusFile::Load(LPCWSTR path, DWORD a, DWORD b)
{
    m_strPath.Assign(path);
    // Without a temporary name the fallback below is skipped.
    if (!TempPathOf(path, m_strTemp))
        m_strTemp.Release();
    if (m_dwRecordSize < kHeaderSize)
        return FALSE;
    if (!m_pBuffer) {
        m_pBuffer = static_cast<BYTE*>(IxFsAlloc(m_dwRecordSize));
        if (!m_pBuffer) {
            IxRecordError(IXERR_NOMEMORY);
            return FALSE;
        }
    }
    if (!m_strPath.IsEmpty() && ReadRecord(m_strPath.Text(), a, b))
        return TRUE;
    // A save cut before its rename left the new record, whole, under the
    // temporary name: it takes the record's place.
    if (!m_strTemp.IsEmpty() && ReadRecord(m_strTemp.Text(), a, b)) {
        // The temporary file is deleted only after the record is rewritten, so a failed save
        // leaves it for the next load.
        if (Save())
            DeleteFileW(m_strTemp.Text());
        return TRUE;
    }
    SetDefaults(a, b);
    return FALSE;
}

BOOL LastStatusFile::Save()
{
    if (!m_pBuffer || m_strPath.IsEmpty())
        return FALSE;
    return platform::KeepFile(m_strPath.Text(), m_pBuffer, m_dwRecordSize, FILE_ATTRIBUTE_HIDDEN);
}

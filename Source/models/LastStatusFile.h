// A last-status record file: what one owner (the model center, a model)
// keeps across power cycles, one fixed-size binary record per file under
// "\NAND\DATA\". The file is exactly the record: a 16-byte header of four
// little-endian words {16, 1, A, B}, A and B given by the owner, then the
// owner's payload.
//
// A file is taken only when its size is the record size and its header is
// the owner's; anything else leaves the owner's defaults in the buffer, and
// the file is replaced at the next save. A save goes through the platform's
// kept-file writer (platform::KeepFile): the whole record to "<file>.tmp",
// synced, renamed over the record and the folder synced, so that a power cut
// at any point leaves either the old or the new record, and a save that
// returned 1 outlives the cut; a load that finds the record gone but a
// complete "<file>.tmp" takes that one. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

class LastStatusFile {
public:
    static constexpr DWORD kHeaderSize = 16;
    static constexpr DWORD kHeaderWord = 16;
    static constexpr DWORD kFormatVersion = 1;

    // recordSize includes the header.
    explicit LastStatusFile(DWORD recordSize);
    virtual ~LastStatusFile();
    LastStatusFile(const LastStatusFile&) = delete;
    LastStatusFile& operator=(const LastStatusFile&) = delete;

    // Remembers the path and reads the record. 1 when the file was taken; 0
    // when the defaults are in the buffer, or no buffer could be made (then
    // the last-error record holds IXERR_NOMEMORY).
    BOOL Load(LPCWSTR path, DWORD a, DWORD b);
    // Writes the whole buffer as the record (see above). 1 when the new
    // record is in place on the medium; 0 when the writer failed (the old
    // record stays, the buffer keeps its content, the next save tries
    // again).
    BOOL Save();
    // The header {16, 1, a, b} and the owner's default payload.
    void SetDefaults(DWORD a, DWORD b);

    BYTE* GetRecord() const { return m_pBuffer; }
    BYTE* GetPayload() const { return m_pBuffer ? m_pBuffer + kHeaderSize : nullptr; }
    DWORD GetRecordSize() const { return m_dwRecordSize; }
    DWORD GetPayloadSize() const { return m_dwRecordSize - kHeaderSize; }
    const IxString& GetPath() const { return m_strPath; }

    // Whether the bytes are a record of that size with the header {16, 1, a, b}.
    static BOOL IsRecordValid(const BYTE* data, DWORD size, DWORD recordSize, DWORD a, DWORD b);
    // The temporary file of a record file.
    static BOOL TempPathOf(LPCWSTR path, IxString& temp);

protected:
    // The owner's default payload; zero here.
    virtual void DefaultPayload(BYTE* payload, DWORD size);

private:
    // Reads the file into the buffer; whether it is a valid record.
    BOOL ReadRecord(LPCWSTR path, DWORD a, DWORD b);

    IxString m_strPath;
    IxString m_strTemp;
    BYTE* m_pBuffer = nullptr;
    DWORD m_dwRecordSize;
};

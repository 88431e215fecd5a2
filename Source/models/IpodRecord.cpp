/*
 * Reads and writes an iPod model's last-status record through LastStatusFile. Load builds the path
 * from the record folder and the music or movie file name. The payload is read as 4-byte words:
 * word 0 is the resume state, and word 1, on the movie record only, is the video layout.
 */
#include "Source/models/IpodRecord.h"

#include "Source/models/ModelCenter.h"
#include "platform/base/Text.h"
#include "platform/io/RawDisk.h"

CiPodRecord::CiPodRecord(BOOL movie)
    : LastStatusFile(movie ? kiPodMovieRecordSize : kiPodMusicRecordSize), m_bMovie(movie)
{
}

BOOL CiPodRecord::Load()
{
    const WCHAR* name = m_bMovie ? kiPodMovieRecordName : kiPodMusicRecordName;
    IxString path;
    if (!path.Assign(kRecordFolder) || !path.Append(name, lstrlenW(name)))
        return FALSE;
    return LastStatusFile::Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
}

int CiPodRecord::Word(int index) const
{
    const BYTE* payload = GetPayload();
    // Word 2 needs payload bytes 8 to 11, so a shorter payload reads 0.
    if (!payload || static_cast<DWORD>(4 * index + 4) > GetPayloadSize())
        return 0;
    return static_cast<int>(platform::GetRawWord(payload + 4 * index));
}

void CiPodRecord::SetWord(int index, int value)
{
    BYTE* payload = GetPayload();
    if (payload && static_cast<DWORD>(4 * index + 4) <= GetPayloadSize())
        platform::PutRawWord(payload + 4 * index, static_cast<DWORD>(value));
}

int CiPodRecord::GetResumeState() const
{
    // Any stored value other than kPausedState, a playing state included, reads back as 0.
    return Word(0) == kPausedState ? kPausedState : 0;
}

void CiPodRecord::SetResumeState(int state)
{
    SetWord(0, state == kPausedState ? kPausedState : 0);
}

int CiPodRecord::GetVideoLayout() const
{
    const int layout = m_bMovie ? Word(1) : 0;
    // An out-of-range layout falls back to 0.
    return layout >= 0 && layout < kLayoutCount ? layout : 0;
}

void CiPodRecord::SetVideoLayout(int layout)
{
    if (m_bMovie)
        SetWord(1, layout >= 0 && layout < kLayoutCount ? layout : 0);
}

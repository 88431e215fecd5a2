/*
 * Reads and writes the media models' last-status payload. The kind picks the payload size and the
 * file name. RecordWord and PutRecordWord move little-endian words, and the path helpers copy
 * UTF-16 text into and out of each slot's field. ParseMediaRecord checks a whole file image
 * through LastStatusFile, then reads both slots and, for movie and music, the resume state and
 * play mode. CMediaRecord builds its path from the record folder and the kind's name and loads it
 * through LastStatusFile with the same header words.
 */
#include "Source/models/MediaRecord.h"

#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenter.h"
#include "platform/base/Text.h"

#include <cstring>

DWORD MediaPayloadSize(MediaRecordKind kind)
{
    switch (kind) {
    case MediaRecordKind::Movie:
        return kMoviePayloadSize;
    case MediaRecordKind::Music:
        return kMusicPayloadSize;
    default:
        return kPhotoPayloadSize;
    }
}

LPCWSTR MediaRecordName(MediaRecordKind kind)
{
    switch (kind) {
    case MediaRecordKind::Movie:
        return kMovieRecordName;
    case MediaRecordKind::Music:
        return kMusicRecordName;
    default:
        return kPhotoRecordName;
    }
}

int MediaRecordSlot(int device)
{
    // Only the second SD card has a slot of its own. Every other device number shares MREC_OTHER.
    return device == DEVNO_SD1 ? MREC_SECONDCARD : MREC_OTHER;
}

DWORD RecordWord(const BYTE* payload, DWORD offset)
{
    // Bytes are put together low byte first: 01 02 00 00 gives 0x201, which is 513.
    return static_cast<DWORD>(payload[offset]) | static_cast<DWORD>(payload[offset + 1]) << 8
        | static_cast<DWORD>(payload[offset + 2]) << 16 | static_cast<DWORD>(payload[offset + 3]) << 24;
}

void PutRecordWord(BYTE* payload, DWORD offset, DWORD value)
{
    for (DWORD i = 0; i < 4; ++i)
        payload[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

IxString ReadRecordPath(const BYTE* payload, int slot)
{
    // Slot 1's field starts kRecordPathBytes (520) bytes after slot 0's.
    const BYTE* field = payload + MREC_PATH + static_cast<DWORD>(slot) * kRecordPathBytes;
    WCHAR text[kRecordPathChars];
    int length = 0;
    for (; length < kRecordPathChars - 1; ++length) {
        // Each character is two bytes, low byte first. An empty field gives an empty string.
        const WCHAR c = static_cast<WCHAR>(field[2 * length] | field[2 * length + 1] << 8);
        if (c == 0)
            break;
        text[length] = c;
    }
    IxString path;
    if (length > 0)
        path.AssignChars(text, length);
    return path;
}

void WriteRecordPath(BYTE* payload, int slot, LPCWSTR path)
{
    BYTE* field = payload + MREC_PATH + static_cast<DWORD>(slot) * kRecordPathBytes;
    // The field is zeroed first, so a shorter path leaves none of the old characters behind. A
    // null path leaves the field all zeros.
    std::memset(field, 0, kRecordPathBytes);
    for (int i = 0; path && path[i] && i < kRecordPathChars - 1; ++i) {
        field[2 * i] = static_cast<BYTE>(path[i] & 0xFF);
        field[2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
}

BOOL ParseMediaRecord(MediaRecordKind kind, const BYTE* data, DWORD size, MediaLastStatus* out)
{
    const DWORD payloadSize = MediaPayloadSize(kind);
    // The expected size passed in is the kind's payload plus the header. The header words are the
    // same two for every kind.
    if (!data
        || !LastStatusFile::IsRecordValid(data, size, payloadSize + LastStatusFile::kHeaderSize, kRecordHeaderA,
                                          kRecordHeaderB))
        return FALSE;
    const BYTE* payload = data + LastStatusFile::kHeaderSize;
    // Both slots are read, the second SD card's first.
    for (int slot = MREC_SECONDCARD; slot <= MREC_OTHER; ++slot) {
        out->path[slot] = ReadRecordPath(payload, slot);
        out->size[slot] = RecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot));
        out->time[slot] = RecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot) + 4);
    }
    // For a photo record these two fields keep whatever out already held.
    if (kind != MediaRecordKind::Photo) {
        out->resumeState = static_cast<int>(RecordWord(payload, MREC_RESUMESTATE));
        out->playMode = RecordWord(payload, MREC_PLAYMODE);
    }
    return TRUE;
}

// The base is given the whole file size, payload plus header.
CMediaRecord::CMediaRecord(MediaRecordKind kind) : LastStatusFile(MediaPayloadSize(kind) + kHeaderSize), m_kind(kind) {}

BOOL CMediaRecord::LoadFile()
{
    IxString path;
    LPCWSTR name = MediaRecordName(m_kind);
    if (!path.Assign(kRecordFolder) || !path.Append(name, lstrlenW(name)))
        return FALSE;
    return Load(path.Text(), kRecordHeaderA, kRecordHeaderB);
}

// The last-status records of the movie, music and photo models
// ("Wren_Movie.reg", "Wren_Music.reg", "Wren_Photo.reg" under "\NAND\DATA\"):
// one payload layout, little-endian, of which the photo record keeps the
// first 1064 bytes, the music record 1068 and the movie record 1076: the
// last file played from the second SD card and from any other storage
// (UTF-16 paths of 260 characters with their terminator), each file's size
// and creation time (low words), the resume play state, the play-mode bits
// and the words the screens keep.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/models/LastStatusFile.h"
#include "platform/base/Types.h"

enum class MediaRecordKind { Movie, Music, Photo };

// Offsets in the payload.
enum : DWORD {
    MREC_PATH = 0,           // 2 paths: the second SD card's, then the other storage's
    MREC_SIZETIME = 1040,    // 2 × {size, time}: the second SD card's, then the other's
    MREC_RESUMESTATE = 1056, // 16 playing, 20 paused (movie, music)
    MREC_PLAYMODE = 1060,    // the play-mode bits (movie, music)
    MREC_KEPT = 1064,        // kept across start-up (movie, music)
    MREC_RESETA = 1068,      // reset at start-up (movie)
    MREC_RESETB = 1072,      // reset at start-up (movie)
};

// The storage kinds a record keeps apart.
enum : int {
    MREC_SECONDCARD = 0, // the second SD card
    MREC_OTHER = 1,      // every other storage
};

inline constexpr int kRecordPathChars = 260;
inline constexpr DWORD kRecordPathBytes = 2 * kRecordPathChars;
inline constexpr DWORD kMoviePayloadSize = 1076;
inline constexpr DWORD kMusicPayloadSize = 1068;
inline constexpr DWORD kPhotoPayloadSize = 1064;
inline constexpr const WCHAR* kMovieRecordName = u"Wren_Movie.reg";
inline constexpr const WCHAR* kMusicRecordName = u"Wren_Music.reg";
inline constexpr const WCHAR* kPhotoRecordName = u"Wren_Photo.reg";

DWORD MediaPayloadSize(MediaRecordKind kind);
LPCWSTR MediaRecordName(MediaRecordKind kind);
// The storage kind of a device number.
int MediaRecordSlot(int device);

// What a record holds, read out of its payload.
struct MediaLastStatus {
    IxString path[2];
    DWORD size[2] = {};
    DWORD time[2] = {};
    int resumeState = 0;
    DWORD playMode = 0;
};

// The path of the slot: at most 259 characters, ending at the first zero or
// at the field's end, whichever comes first (a field without its terminator
// never runs into the next one).
IxString ReadRecordPath(const BYTE* payload, int slot);
// Writes the path into the slot (cut to 259 characters) and zeroes the rest
// of the field.
void WriteRecordPath(BYTE* payload, int slot, LPCWSTR path);
DWORD RecordWord(const BYTE* payload, DWORD offset);
void PutRecordWord(BYTE* payload, DWORD offset, DWORD value);
// Reads a whole record file's bytes (header and payload) of the kind: 0
// when the size or the header is not the kind's, else 1 with out filled.
BOOL ParseMediaRecord(MediaRecordKind kind, const BYTE* data, DWORD size, MediaLastStatus* out);

class CMediaRecord : public LastStatusFile {
public:
    explicit CMediaRecord(MediaRecordKind kind);
    // Loads the kind's file under the record folder.
    BOOL LoadFile();
    MediaRecordKind Kind() const { return m_kind; }

private:
    MediaRecordKind m_kind;
};

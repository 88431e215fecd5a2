// The tags of a music file through TagLib: title, album, genre and artist
// as the unit shows them (Latin-1 frames read as the unit's code page, so
// that 8-bit Korean texts show correctly), the year as text, and the first
// attached picture of an MP3 file written to a picture file as it is.
// TagLib is in a module of its own (TagReaderModule.h), loaded at the first
// read and unloaded kTagModuleGraceMs after the last.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

inline constexpr int kTagTextChars = 64;
inline constexpr int kTagYearChars = 32;

// Each text ends with a zero character; longer texts are cut to the field.
struct IxTagRecord {
    WCHAR title[kTagTextChars];
    WCHAR album[kTagTextChars];
    WCHAR genre[kTagTextChars];
    WCHAR artist[kTagTextChars];
    WCHAR year[kTagYearChars]; // empty when the year is 0
};

void IxClearTagRecord(IxTagRecord* record);

// Fills the record from the file (unit paths) and, for an MP3 file, writes
// its picture: 1 when a picture file was written, else 0. A file TagLib
// cannot read leaves the record as it was, and so does every read when the
// tag module cannot be loaded (logged once).
int IxReadTags(IxTagRecord* record, LPCWSTR file, LPCWSTR picture);

// The first APIC frame of the MP3 file's ID3v2 tag, its bytes unchanged, to
// picture: 1 when written. No picture, an empty one or a file that cannot be
// made give 0 and no file.
int IxWriteMp3Picture(LPCWSTR file, LPCWSTR picture);

// How long the tag module stays loaded after the last read: a media scan
// reads its files one after another and playback the next song's tags a
// few seconds on, without loading TagLib for each (about 2.5 ms with its
// files cached). Measured on the unit's clock.
inline constexpr std::uint64_t kTagModuleGraceMs = 10000;

// Whether the tag module is loaded now.
bool IxTagModuleLoaded();
// How many times its unloader has looked at the holds and the clock.
std::uint64_t IxTagModuleUnloaderLooks();

// The deck's entry replies of a data disc, read into an entry record: the
// folder walk (0x50), the file entries (0x51), the playing content (0x59)
// and the name list (0x5A). Offsets count from the frame's start byte: LEN
// at 1, the command at 3, the parameters from 4, SUM at LEN + 1.
//
// A text comes with a flag byte: 0, a text in the system code page (949),
// or 16-bit characters when that gives nothing; non-zero, 16-bit characters
// (big-endian pairs) only. Nothing is read beyond the frame: a count that
// leaves less than one byte reads no text, and a reply whose numbers lie
// outside it is refused.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <cstddef>

namespace devices {

struct DvdEntry {
    IxString name;
    IxString second;
    int flag = -1;
    int id = -1;
    int number = -1;
    int count = -1;
    int parent = -1;

    // Empty texts and -1 words.
    void Clear() { *this = DvdEntry{}; }
};

// The selector of a folder entry (0x50).
enum class DvdFolderSelector : int {
    Number = 0,
    Parent = 1,
    Count = 2,
    Name = 5,
};

// A file's kind by the extension of its name (the text after the last dot
// that follows the last backslash, compared without case): DvdDisc's
// AudioFiles, MovieFiles or PictureFiles; 0 for a name without a known
// extension.
int DvdFileKind(const IxString& name);

// The reply's parsers: the selector read, or -1 when the frame is refused
// (too short, a name for another folder). The record keeps what the reply
// does not carry.
int ParseDvdFolderEntry(const BYTE* frame, std::size_t size, DvdEntry& entry);
int ParseDvdFileEntry(const BYTE* frame, std::size_t size, DvdEntry& entry);
// Selector 2 (the disc's content kind) is the link's; here it only counts.
int ParseDvdContent(const BYTE* frame, std::size_t size, DvdEntry& entry);
// Selectors 0 to 5 give a name, 17 the name count (the link's); name is
// set only for 0 to 5.
int ParseDvdName(const BYTE* frame, std::size_t size, IxString& name);

} // namespace devices

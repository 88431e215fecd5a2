// A data disc of the simulated DVD deck: the folders of the disc's folder
// and their files of the kinds the deck plays (movies "avi", "asf", "wmv",
// "mp4", "mpg"; audio "mp2", "mp3", "wma", "wav", "ogg"; pictures "jpg",
// "bmp", "png", "gif", "jpeg"), each folder's in name order. The deck
// numbers the folders depth first, 0 the root, and a folder's entries from
// 0: a non-root folder's parent entry, its sub-folders, its files.
//
// The deck's answers to the folder walk and the file entries are built
// here, with no I/O: the parameters of the frame (DvdDeckFrames.h). A name
// goes out behind a flag byte: 0 and its bytes in code page 949 when it
// fits that code page, else 1 and UTF-16 big-endian pairs; a name too long
// for a frame is cut at a character.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

enum class DvdFileKind { None, Movie, Audio, Picture };

// The kind of a file by its extension (compared without case).
DvdFileKind DvdFileKindOf(const std::u16string& name);

struct DvdDataFolder {
    int id = 0;
    int parent = 0;
    std::u16string name; // empty for the root
    std::string path;    // where it lies on the host (empty: nowhere)
    std::vector<int> folders;
    std::vector<std::u16string> files;

    bool IsRoot() const { return id == 0; }
    // The entry number of the first file, and of all entries.
    int FirstFile() const { return static_cast<int>(folders.size()) + (IsRoot() ? 0 : 1); }
    int EntryCount() const { return FirstFile() + static_cast<int>(files.size()); }
};

// What a data disc holds by the deck's own count (its answer 0x59 2).
enum class DvdDataContent : BYTE {
    Mixed = 0,
    Audio = 1,
    Pictures = 2,
    Movies = 3,
};

// The folder number that means the folder the deck is in.
inline constexpr int kDvdCurrentFolder = 0xFFFF;

class DvdDataDisc {
public:
    // Folders numbered at most (the last number is the current folder's),
    // and entries a folder holds at most: the deck's numbers are 16 bits.
    static constexpr int kMostFolders = 0xFFFE;
    static constexpr int kMostEntries = 0xFFFF;
    // The name list's six texts, the names of the file that plays.
    static constexpr int kNames = 6;

    // The disc with the root only.
    DvdDataDisc();
    // Reads the folder's tree (links are not followed).
    static DvdDataDisc Read(const std::string& folder);

    // Adds a folder under parent (a folder of the disc; the last one when
    // it is not) and answers its number; -1 once the disc holds its most.
    int AddFolder(int parent, std::u16string name, std::string path = {});
    // Adds a file of a known kind to the folder; false when it is not one
    // or the folder is full.
    bool AddFile(int folder, std::u16string name);

    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    const DvdDataFolder* Folder(int id) const;
    DvdDataContent Content() const;
    // The folder with the first file, depth first (the root when there is
    // none).
    int FirstFolderWithFiles() const;

    // The deck's answers (empty: it does not answer).
    // 0x50: selector 0 the folder's number, 1 its parent, 2 its entry
    // count, 5 its name.
    std::vector<BYTE> FolderAnswer(int id, BYTE selector) const;
    // 0x51: selector 0 whether entry is a file, 1 its name (none when it
    // is not); head: the query's folder and entry, echoed.
    std::vector<BYTE> FileAnswer(int id, int entry, BYTE selector) const;

    // A name behind its flag byte after head, then padding zero bytes, cut
    // so that the whole fits a frame's parameters.
    static std::vector<BYTE> Named(std::vector<BYTE> head, const std::u16string& name, std::size_t padding);

private:
    std::vector<DvdDataFolder> m_folders;
};

} // namespace sim

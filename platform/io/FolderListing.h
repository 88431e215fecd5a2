// A folder of the unit read whole, for walks over a tree of folders.
//
// A listing gives what FindFirstFileNamesW over "folder\*.*" gives (with
// FindFirstFileW's read-only bit of files when asked for it): the same
// names, the same attribute bits, in the same order, and it proves and
// trusts the folders' plain markers the same way. A walk opens each
// sub-folder relative to its parent's open folder, so that no unit path is
// resolved again below the first; a sub-folder reached through a link is
// opened by its unit path, which keeps the link inside the drives.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class FolderListing {
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Opens the folder a unit path names and reads its entries; withReadOnly
    // also reads each file's FILE_ATTRIBUTE_READONLY (one look-up per
    // entry). ERROR_SUCCESS (an empty folder too), or the error
    // FindFirstFileNamesW gives for "path\*.*": ERROR_PATH_NOT_FOUND for a
    // missing folder, the path's own errors.
    DWORD Open(LPCWSTR unitPath, bool withReadOnly);
    // Opens and reads entry i of the parent's listing, a folder whose unit
    // path is unitPath: relative to the parent's open folder when the entry
    // is a plain folder, by its unit path otherwise (a link) or when the
    // parent is no longer open. Errors as Open's.
    DWORD OpenChild(const FolderListing& parent, std::size_t i, LPCWSTR unitPath, bool withReadOnly);
    // Lets the folder go (the entries stay): children are then opened by
    // their unit paths. A deep walk closes the folders it holds beyond a
    // bound, so its open descriptors stay few.
    void CloseFolder();

    // The device and inode of the real folder (false when none is open):
    // the same pair means the same folder, whatever the path.
    bool Identity(std::uint64_t& device, std::uint64_t& inode) const;

    std::size_t Count() const;
    // The name of entry i as unit paths give it; valid until the next Open.
    std::u16string_view Name(std::size_t i) const;
    DWORD Attributes(std::size_t i) const;

private:
    struct State;
    DWORD ReadOpened(bool drivesOnly);

    std::unique_ptr<State> m_state;
};

// What a test puts before the reading of every folder (a medium as slow as
// it wants): called with the folder's unit path on the reading thread,
// before the folder is read. One at a time; an empty one removes it. A
// reading that took the gate before it was replaced still runs it.
using ListingGate = std::function<void(LPCWSTR unitPath)>;
void SetListingGate(ListingGate gate);

} // namespace platform

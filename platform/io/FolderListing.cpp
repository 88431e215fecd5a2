/*
 * Reads a folder of the unit into a sorted, filtered list of names and attribute bits, and lets a
 * test slow each reading through a gate. Open resolves a unit path and opens the folder. OpenChild
 * instead opens a plain sub-folder relative to the parent's still-open descriptor, and falls back
 * to Open otherwise. Both reset the state and end in ReadOpened, which records the folder's
 * identity, reads and sorts the names, and keeps only the entries ReadEntry could read. Count,
 * Name and Attributes index that kept list, not the raw names.
 */
#include "platform/io/FolderListing.h"

#include "platform/io/FileInternal.h"

#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform::fileimpl;

namespace platform {

namespace {

std::mutex g_listingGateLock;
std::shared_ptr<const ListingGate> g_listingGate;

void PassListingGate(LPCWSTR unitPath)
{
    std::shared_ptr<const ListingGate> gate;
    {
        std::lock_guard<std::mutex> hold(g_listingGateLock);
        // Only the pointer is copied under the lock. The gate runs outside it, and the copy keeps
        // a replaced gate alive until this call returns, so a slow gate holds up neither
        // SetListingGate nor other readers.
        gate = g_listingGate;
    }
    if (gate)
        (*gate)(unitPath);
}

} // namespace

void SetListingGate(ListingGate gate)
{
    // An empty function is stored as null, which PassListingGate skips. The shared copy is built
    // before the lock is taken.
    auto kept = gate ? std::make_shared<const ListingGate>(std::move(gate)) : nullptr;
    std::lock_guard<std::mutex> hold(g_listingGateLock);
    g_listingGate = std::move(kept);
}

struct FolderListing::State {
    ListingState listing;
    FolderNames names;
    // The entries that could be read, by index into names, and their bits.
    std::vector<std::uint32_t> order;
    std::vector<DWORD> attributes;
    bool identified = false;
    std::uint64_t device = 0, inode = 0;
};

FolderListing::FolderListing() : m_state(std::make_unique<State>()) {}

FolderListing::~FolderListing()
{
    CloseFolder();
}

void FolderListing::CloseFolder()
{
    if (m_state->listing.folderFd >= 0)
        close(m_state->listing.folderFd);
    m_state->listing.folderFd = -1;
}

DWORD FolderListing::Open(LPCWSTR unitPath, bool withReadOnly)
{
    CloseFolder();
    // These are cleared before any failure can return, so a failed Open leaves Count() at 0.
    // ReadOpened only appends to order.
    m_state->order.clear();
    m_state->identified = false;
    if (!unitPath)
        return ERROR_INVALID_PARAMETER;
    // The gate runs before the path is parsed, so it sees every non-null request, including one
    // that then fails.
    PassListingGate(unitPath);
    // The folder's components as a search of "path\*.*" reads them.
    ParsedPath parsed;
    if (const DWORD error = ParsePath(unitPath, false, parsed))
        return error;
    if (const DWORD error = OpenListingFolder(parsed.components, !withReadOnly, m_state->listing))
        return error;
    return ReadOpened(parsed.components.empty());
}

DWORD FolderListing::OpenChild(const FolderListing& parent, std::size_t i, LPCWSTR unitPath, bool withReadOnly)
{
    const State& from = *parent.m_state;
    // Only an entry the folder read reported as a directory qualifies. A link reports another type
    // and takes the unit-path route below.
    if (from.listing.folderFd >= 0 && i < from.order.size() && from.names.Type(from.order[i]) == DT_DIR) {
        const char* name = from.names.Utf8(from.order[i]);
        // Not through a link: one that took the folder's place since the
        // parent was read is followed by its unit path below.
        const int fd = openat(from.listing.folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // If openat fails, for instance because the entry is gone or a link now stands there,
        // nothing has been changed yet and Open handles the request.
        if (fd >= 0) {
            PassListingGate(unitPath);
            CloseFolder();
            m_state->order.clear();
            m_state->identified = false;
            ListingState& listing = m_state->listing;
            // Starts from a fresh ListingState, then takes the parent's root and the joined folder
            // path, so this listing continues the parent's walk.
            listing = ListingState{};
            listing.folderFd = fd;
            listing.root = from.listing.root;
            listing.folder = Join(from.listing.folder, name);
            listing.namesOnly = !withReadOnly;
            listing.BeginProof();
            return ReadOpened(false);
        }
    }
    return Open(unitPath, withReadOnly);
}

DWORD FolderListing::ReadOpened(bool drivesOnly)
{
    State& s = *m_state;
    struct stat st;
    if (fstat(s.listing.folderFd, &st) == 0) {
        // A failed fstat leaves identified false, so Identity reports nothing rather than a stale
        // pair.
        s.identified = true;
        s.device = static_cast<std::uint64_t>(st.st_dev);
        s.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    s.names.Read(s.listing.folderFd, drivesOnly);
    s.names.SortByName();
    s.attributes.clear();
    EntryFacts facts;
    for (std::uint32_t i = 0; i < s.names.Count(); ++i) {
        const bool found = ReadEntry(s.listing, s.names.Utf8(i), s.names.Type(i), facts);
        // An entry that could not be read may carry bits.
        s.listing.provedPlain = s.listing.provedPlain && found;
        if (found) {
            // order maps a listing index to a names index and skips unreadable entries: names a,
            // b, c with b unreadable give order 0, 2.
            s.order.push_back(i);
            s.attributes.push_back(facts.attributes);
        }
    }
    s.listing.EndProof();
    return ERROR_SUCCESS;
}

bool FolderListing::Identity(std::uint64_t& device, std::uint64_t& inode) const
{
    if (!m_state->identified)
        return false;
    device = m_state->device;
    inode = m_state->inode;
    return true;
}

std::size_t FolderListing::Count() const
{
    return m_state->order.size();
}

std::u16string_view FolderListing::Name(std::size_t i) const
{
    return m_state->names.Wide(m_state->order[i]);
}

DWORD FolderListing::Attributes(std::size_t i) const
{
    return m_state->attributes[i];
}

} // namespace platform

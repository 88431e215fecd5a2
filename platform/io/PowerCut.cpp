/*
 * Simulates a disk that loses power, for tests. A DiskHook installed through SetDiskHook sees
 * every platform sync, performs the real fsync and records, per inode, the file bytes or folder
 * listing that the sync made durable. At construction and after each PowerOn the watched folders
 * are snapshotted as the medium's starting state. A cut, at a chosen sync count or on demand,
 * freezes two images of each watched folder: the synced one, built from the recorded listings and
 * bytes, and one with the present names but only synced bytes. PowerOn rewrites the folders from
 * one image and starts over; SyncsSkipped instead acknowledges every sync without doing it.
 */
#include "platform/io/PowerCut.h"

#include "platform/io/HostFileInternal.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Identity of a file by device and inode, ordered so it can key a map, so that recorded bytes
// follow a file through renames: a temporary file synced and then renamed keeps its key.
struct Key {
    dev_t device;
    ino_t inode;
    auto operator<=>(const Key&) const = default;
};

Key KeyOf(const struct stat& st)
{
    return Key{st.st_dev, st.st_ino};
}

using Node = PowerCutDisk::Node;

struct Entry {
    Key key;
    Node::Kind kind;
    std::string link;
};

// Host path of an open descriptor, read from its /proc link; empty when the link cannot be read.
// One byte of the buffer is kept spare.
std::string DescriptorPath(int fd)
{
    char path[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// True when path is folder itself or lies inside it on a whole component: "/a/b" is below "/a",
// "/ab" is not.
bool Below(const std::string& path, const std::string& folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// Reads from offset 0 with pread, so the descriptor's own position is untouched; an error ends the
// read with what was gathered so far.
std::string ReadAll(int fd)
{
    std::string bytes;
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

std::string LinkTarget(int folderFd, const char* name)
{
    char target[4096];
    const ssize_t n = readlinkat(folderFd, name, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The files, folders and links of an open folder by name (other entries
// are left out); empty when it cannot be listed.
std::map<std::string, Entry> ListFolder(int fd)
{
    std::map<std::string, Entry> listing;
    // fdopendir takes ownership of its descriptor and closedir closes it, so a duplicate is opened
    // here and the caller's fd stays open.
    const int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            close(copy);
        return listing;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Links are not followed, so a link is listed as a link with its own target rather than as
        // what it points to.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listing.emplace(name, Entry{KeyOf(st), Node::Kind::Folder, {}});
        else if (S_ISLNK(st.st_mode))
            listing.emplace(name, Entry{KeyOf(st), Node::Kind::Link, LinkTarget(dirfd(dir), e->d_name)});
        else if (S_ISREG(st.st_mode))
            listing.emplace(name, Entry{KeyOf(st), Node::Kind::File, {}});
    }
    closedir(dir);
    return listing;
}

// Recreates a node on the host, folders recursively; failures are ignored, and a file whose write
// stops early stays short.
void WriteNode(const std::string& path, const Node& node)
{
    switch (node.kind) {
    case Node::Kind::Folder:
        mkdir(path.c_str(), 0755);
        for (const auto& [name, child] : node.entries)
            WriteNode(path + "/" + name, child);
        break;
    case Node::Kind::Link:
        symlink(node.bytes.c_str(), path.c_str());
        break;
    case Node::Kind::File: {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        std::size_t done = 0;
        while (done < node.bytes.size()) {
            const ssize_t n = write(fd, node.bytes.data() + done, node.bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        break;
    }
    }
}

} // namespace

class PowerCutDisk::Hook : public DiskHook {
public:
    // Paths are made absolute and stripped of trailing slashes so that Below matches them against
    // the paths /proc reports.
    explicit Hook(std::vector<std::string> folders)
    {
        for (std::string& folder : folders) {
            std::error_code ignored;
            std::string absolute = std::filesystem::absolute(folder, ignored).lexically_normal().string();
            while (absolute.size() > 1 && absolute.back() == '/')
                absolute.pop_back();
            m_folders.push_back(absolute);
        }
        Snapshot();
    }
    ~Hook() override { Release(); }

    bool Sync(int fd) override
    {
        std::lock_guard lock(m_lock);
        if (m_cut)
            return false;
        // An m_cutAt of 0 never matches, since the count is at least 1 here. The sync that trips
        // the cut is not performed and fails, as a power loss during it would.
        if (++m_syncs == m_cutAt) {
            CutLocked();
            return false;
        }
        while (fsync(fd) != 0)
            if (errno != EINTR)
                return false;
        struct stat st;
        if (fstat(fd, &st) != 0)
            return true;
        if (S_ISREG(st.st_mode)) {
            // Files under a folder given to LoseWritesUnder are synced for real, but their bytes
            // are never recorded, so after a cut they come back as last recorded or empty.
            const std::string path = DescriptorPath(fd);
            for (const std::string& lost : m_lost)
                if (Below(path, lost))
                    return true; // acknowledged, never on the medium
            // The descriptor may be write-only: read through a new one.
            const int reader = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
            if (reader >= 0) {
                // Bytes are recorded under the inode, not the name; names change on the medium
                // only when their folder is synced. Example: KeepHostFile syncs "x.tmp" (bytes
                // under key K), renames it to "x" and syncs the folder (x now names K); a cut
                // between those two syncs leaves the synced image with the old x.
                m_content[KeyOf(st)] = ReadAll(reader);
                Hold(KeyOf(st), reader);
            }
        } else if (S_ISDIR(st.st_mode)) {
            RecordFolder(fd, KeyOf(st));
        }
        return true;
    }

    // Recorded bytes win; a never-synced file under a watched folder reads as empty; anything else
    // gives nothing, so the caller reads the file itself.
    std::optional<std::string> MediumContent(int fd) override
    {
        std::lock_guard lock(m_lock);
        struct stat st;
        if (fstat(fd, &st) != 0)
            return std::nullopt;
        if (const auto found = m_content.find(KeyOf(st)); found != m_content.end())
            return found->second;
        const std::string path = DescriptorPath(fd);
        for (const std::string& folder : m_folders)
            if (Below(path, folder))
                return std::string(); // never synced: nothing of it on the medium
        return std::nullopt;
    }

    void CutAt(int n)
    {
        std::lock_guard lock(m_lock);
        // Counts from now: with 4 syncs done, CutAt(2) lets the 5th through and cuts at the 6th.
        // An n of 0 or less disarms the cut.
        m_cutAt = n > 0 ? m_syncs + n : 0;
    }
    void CutNow()
    {
        std::lock_guard lock(m_lock);
        if (!m_cut)
            CutLocked();
    }
    bool IsCut() const
    {
        std::lock_guard lock(m_lock);
        return m_cut;
    }
    int Syncs() const
    {
        std::lock_guard lock(m_lock);
        return m_syncs;
    }
    void LoseWritesUnder(const std::string& folder)
    {
        std::lock_guard lock(m_lock);
        std::error_code ignored;
        m_lost.push_back(std::filesystem::absolute(folder, ignored).lexically_normal().string());
    }

    void PowerOn(Comeback comeback)
    {
        std::lock_guard lock(m_lock);
        // Powering on without a cut first takes the images now.
        if (!m_images)
            CutLocked();
        // SyncedOnly restores only what syncs recorded; the other comeback keeps the present names
        // with synced bytes, so a never-synced file comes back empty.
        const std::vector<Node>& image = comeback == Comeback::SyncedOnly ? m_images->synced : m_images->names;
        for (std::size_t i = 0; i < m_folders.size(); ++i) {
            std::error_code ignored;
            // Each watched folder is emptied, the folder itself kept, and the image is written
            // into it.
            for (std::filesystem::directory_iterator it(m_folders[i], ignored), end; !ignored && it != end;
                 it.increment(ignored))
                std::filesystem::remove_all(it->path(), ignored);
            for (const auto& [name, child] : image[i].entries)
                WriteNode(m_folders[i] + "/" + name, child);
        }
        // The restored state becomes the new medium and the counters restart from zero.
        SnapshotLocked();
    }

private:
    struct Images {
        std::vector<Node> synced;
        std::vector<Node> names;
    };

    void Snapshot()
    {
        std::lock_guard lock(m_lock);
        SnapshotLocked();
    }

    void SnapshotLocked()
    {
        // Held descriptors are closed and all records dropped before a fresh walk.
        Release();
        m_cut = false;
        m_cutAt = 0;
        m_syncs = 0;
        m_roots.clear();
        for (const std::string& folder : m_folders) {
            struct stat st;
            // A watched folder that is missing or not a folder gets no root, and a cut then images
            // it as empty.
            if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                m_roots.push_back(std::nullopt);
                continue;
            }
            m_roots.push_back(KeyOf(st));
            SnapshotFolder(folder, KeyOf(st));
        }
    }

    void SnapshotFolder(const std::string& path, Key key)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        RecordFolder(fd, key);
        close(fd);
        for (const auto& [name, entry] : m_entries[key]) {
            const std::string child = path + "/" + name;
            if (entry.kind == Node::Kind::Folder) {
                SnapshotFolder(child, entry.key);
            } else if (entry.kind == Node::Kind::File) {
                // Opened without following links and without blocking, in case the name changed
                // kind since it was listed.
                const int reader = open(child.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                if (reader >= 0) {
                    m_content[entry.key] = ReadAll(reader);
                    Hold(entry.key, reader);
                }
            }
        }
    }

    // The folder's names as they are now become the medium's; the entries
    // are held open so that their inodes are not reused by new files.
    void RecordFolder(int fd, Key key)
    {
        std::map<std::string, Entry> listing = ListFolder(fd);
        for (const auto& [name, entry] : listing) {
            if (m_held.count(entry.key))
                continue;
            const int holder = openat(fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (holder >= 0)
                Hold(entry.key, holder);
        }
        m_entries[key] = std::move(listing);
    }

    // One descriptor per key: a newer one replaces the older, which is closed.
    void Hold(Key key, int fd)
    {
        auto [it, added] = m_held.emplace(key, fd);
        if (!added) {
            close(it->second);
            it->second = fd;
        }
    }

    void Release()
    {
        for (const auto& [key, fd] : m_held)
            close(fd);
        m_held.clear();
        m_content.clear();
        m_entries.clear();
    }

    // A folder as its last recorded listing, its entries built from the records; nesting deeper
    // than 64 levels is cut off as an empty folder.
    Node BuildSynced(Key key, int depth) const
    {
        Node node;
        node.kind = Node::Kind::Folder;
        const auto found = m_entries.find(key);
        if (found == m_entries.end() || depth > 64)
            return node; // made after the last sync of its parent... and never synced itself
        for (const auto& [name, entry] : found->second)
            node.entries.emplace(name, BuildEntry(entry, depth));
        return node;
    }

    // A file takes its last recorded bytes, empty when never synced; a link takes its target.
    Node BuildEntry(const Entry& entry, int depth) const
    {
        if (entry.kind == Node::Kind::Folder)
            return BuildSynced(entry.key, depth + 1);
        Node node;
        node.kind = entry.kind;
        if (entry.kind == Node::Kind::Link) {
            node.bytes = entry.link;
        } else if (const auto content = m_content.find(entry.key); content != m_content.end()) {
            node.bytes = content->second;
        }
        return node;
    }

    // Walks the live tree for its names, but each file's bytes still come from the records, not
    // from the host.
    Node BuildLive(const std::string& path, int depth) const
    {
        Node node;
        node.kind = Node::Kind::Folder;
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return node;
        for (const auto& [name, entry] : ListFolder(fd)) {
            if (entry.kind != Node::Kind::Folder)
                node.entries.emplace(name, BuildEntry(entry, depth));
            else if (depth < 64)
                node.entries.emplace(name, BuildLive(path + "/" + name, depth + 1));
        }
        close(fd);
        return node;
    }

    void CutLocked()
    {
        m_cut = true;
        Images images;
        for (std::size_t i = 0; i < m_folders.size(); ++i) {
            // A watched folder without a root images as an empty folder.
            images.synced.push_back(m_roots[i] ? BuildSynced(*m_roots[i], 0) : Node{Node::Kind::Folder, {}, {}});
            images.names.push_back(BuildLive(m_folders[i], 0));
        }
        m_images = std::move(images);
    }

    // Guards all state below; each public method takes it, and the Locked helpers expect it held.
    mutable std::mutex m_lock;
    std::vector<std::string> m_folders;
    std::vector<std::optional<Key>> m_roots;
    std::map<Key, std::string> m_content;
    std::map<Key, std::map<std::string, Entry>> m_entries;
    std::map<Key, int> m_held;
    std::vector<std::string> m_lost;
    int m_syncs = 0;
    int m_cutAt = 0;
    bool m_cut = false;
    std::optional<Images> m_images;
};

// The hook is installed for the disk's lifetime, until the destructor removes it.
PowerCutDisk::PowerCutDisk(std::vector<std::string> folders) : m_hook(std::make_unique<Hook>(std::move(folders)))
{
    SetDiskHook(m_hook.get());
}

PowerCutDisk::~PowerCutDisk()
{
    SetDiskHook(nullptr);
}

void PowerCutDisk::CutAtSync(int n)
{
    m_hook->CutAt(n);
}

void PowerCutDisk::CutNow()
{
    m_hook->CutNow();
}

bool PowerCutDisk::IsCut() const
{
    return m_hook->IsCut();
}

int PowerCutDisk::Syncs() const
{
    return m_hook->Syncs();
}

void PowerCutDisk::LoseWritesUnder(const std::string& folder)
{
    m_hook->LoseWritesUnder(folder);
}

void PowerCutDisk::PowerOn(Comeback comeback)
{
    m_hook->PowerOn(comeback);
}

class SyncsSkipped::Hook : public DiskHook {
public:
    // Every sync is reported done without reaching fsync; reads find no medium bytes and so read
    // the file itself.
    bool Sync(int) override { return true; }
    std::optional<std::string> MediumContent(int) override { return std::nullopt; }
};

SyncsSkipped::SyncsSkipped() : m_hook(std::make_unique<Hook>())
{
    SetDiskHook(m_hook.get());
}

SyncsSkipped::~SyncsSkipped()
{
    SetDiskHook(nullptr);
}

} // namespace platform

// A disk that loses its power, for tests of what the unit and the updater
// keep. While a PowerCutDisk exists it stands between the platform and the
// medium for the host folders it watches, as a disk with a write cache
// would:
//  - a file's bytes reach the medium only when the file is synced
//    (SyncDescriptor: FlushFileBuffers, the kept-file writer, SyncTree);
//  - a folder's names (files made, renamed, removed) only when the folder
//    is synced.
// Everything the folders hold when it is made counts as on the medium.
//
// The power goes before the n-th sync (CutAtSync), or when the test says
// (CutNow): from then on every sync fails and changes nothing. PowerOn
// then rewrites the watched folders as the medium holds them, in one of two
// ways the file systems of the unit come back:
//  - SyncedOnly: names and bytes as last synced;
//  - NamesToo: the names as they were at the cut (the file system's journal
//    had committed them), the bytes as last synced; a file whose bytes were
//    never synced comes back empty, as delayed allocation leaves it.
// Either way the disk then runs again, with what it holds as on the medium.
//
// A read that bypasses the cache (CreateFileW with FILE_FLAG_NO_BUFFERING)
// of a watched file gets what the medium holds for it. LoseWritesUnder makes
// a failing medium: the syncs of files below a folder are acknowledged but
// their bytes never reach it.
//
// One PowerCutDisk at a time. Links in the watched folders come back as
// they were; other special files are left out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class PowerCutDisk {
public:
    enum class Comeback { SyncedOnly, NamesToo };

    explicit PowerCutDisk(std::vector<std::string> folders);
    ~PowerCutDisk();
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    // The power goes just before the n-th sync seen from now on (from 1);
    // 0: only CutNow cuts it.
    void CutAtSync(int n);
    void CutNow();
    bool IsCut() const;
    // Syncs seen since the disk was made (or last powered on).
    int Syncs() const;

    void LoseWritesUnder(const std::string& folder);

    // Puts the watched folders as the medium holds them (the power goes now
    // when it has not gone yet) and runs the disk again. May be called
    // again, in the other way, for the same cut.
    void PowerOn(Comeback comeback);

    // What a cut leaves: a folder's entries by name.
    struct Node {
        enum class Kind { File, Folder, Link } kind = Kind::File;
        std::string bytes; // a file's bytes or a link's target
        std::map<std::string, Node> entries;
    };

private:
    class Hook;
    std::unique_ptr<Hook> m_hook;
};

// While one exists, every sync says it is done without reaching the medium:
// for fuzz targets and benchmarks, where the medium does not matter and a
// sync costs milliseconds. Not together with a PowerCutDisk.
class SyncsSkipped {
public:
    SyncsSkipped();
    ~SyncsSkipped();
    SyncsSkipped(const SyncsSkipped&) = delete;
    SyncsSkipped& operator=(const SyncsSkipped&) = delete;

private:
    class Hook;
    std::unique_ptr<Hook> m_hook;
};

} // namespace platform

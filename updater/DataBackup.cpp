/*
 * Saves the data folder to the update medium and puts it back, using a small record file to mark a
 * copy as complete. Save copies, syncs and compares the copy byte for byte with the original; only
 * then does it write the record of the copy's file count and byte sum. IsSaved recomputes that
 * digest and compares it with the record. Restore copies back, syncs and compares, then deletes
 * the record before the copy. So the record is written only after its copy checks out and is
 * removed before that copy is deleted.
 */
#include "updater/DataBackup.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "updater/FileFinder.h"
#include "updater/FileHelpers.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The entries of a folder by name: true for a folder. False when the
// folder cannot be listed (a missing folder lists as empty).
bool ListFolder(const std::u16string& folder, std::map<std::u16string, bool>* entries)
{
    // The map is cleared first so it holds only this folder's entries. A missing folder, or a
    // pattern that finds nothing, yields an empty map and true.
    entries->clear();
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    FileFinder finder;
    const std::u16string pattern = folder + u"\\*";
    if (!finder.FindFirst(pattern.c_str()))
        return true;
    do {
        // A std::map keeps entries sorted by name, so two listings compare equal with == whatever
        // order the finder returns them in.
        if (!finder.IsDots())
            (*entries)[finder.Name()] = finder.IsFolder();
    } while (finder.FindNext());
    return true;
}

// fromMedium: what the medium holds, not the cache (FILE_FLAG_NO_BUFFERING).
bool ReadWhole(const std::u16string& path, std::vector<BYTE>* data, bool fromMedium = false)
{
    // FILE_SHARE_READ only: if another handle holds the file open for writing, the open fails.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | (fromMedium ? FILE_FLAG_NO_BUFFERING : 0), nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    data->clear();
    BYTE buffer[64 * 1024];
    bool ok = true;
    // Reads until a zero-byte read. A failing read still closes the handle and returns false,
    // leaving in data what was read so far.
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        data->insert(data->end(), buffer, buffer + read);
    }
    CloseHandle(file);
    return ok;
}

// Little-endian: 0x12345678 is stored as 78 56 34 12, and GetWord reverses this.
void PutWord(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD GetWord(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16
        | static_cast<DWORD>(at[3]) << 24;
}

} // namespace

bool CDataBackup::DigestOf(LPCWSTR folder, Digest* digest)
{
    std::map<std::u16string, bool> entries;
    if (!ListFolder(folder, &entries))
        return false;
    std::vector<BYTE> data;
    // The digest is added to, not reset, so callers pass a zeroed Digest. Subfolders add into the
    // same one, so every file below counts once, and one unreadable file fails the whole digest.
    for (const auto& [name, isFolder] : entries) {
        const std::u16string path = std::u16string(folder) + u"\\" + name;
        if (isFolder) {
            if (!DigestOf(path.c_str(), digest))
                return false;
            continue;
        }
        if (!ReadWhole(path, &data))
            return false;
        ++digest->files;
        digest->sum = updater::AddByteSum(digest->sum, data.data(), data.size());
    }
    return true;
}

bool CDataBackup::CopyTree(LPCWSTR from, LPCWSTR to)
{
    if (!CreateFolderPath(to))
        return false;
    std::map<std::u16string, bool> entries;
    if (!ListFolder(from, &entries))
        return false;
    for (const auto& [name, isFolder] : entries) {
        const std::u16string source = std::u16string(from) + u"\\" + name;
        const std::u16string target = std::u16string(to) + u"\\" + name;
        // CopyFileW with FALSE overwrites existing targets. Entries present in to but not in from
        // are left alone, and a later SameTree then fails on them because the listings differ.
        if (isFolder ? !CopyTree(source.c_str(), target.c_str()) : !CopyFileW(source.c_str(), target.c_str(), FALSE))
            return false;
    }
    return true;
}

bool CDataBackup::SameTree(LPCWSTR a, LPCWSTR b)
{
    std::map<std::u16string, bool> left, right;
    // Both listings must hold the same names with the same folder flags before any file is read.
    if (!ListFolder(a, &left) || !ListFolder(b, &right) || left != right)
        return false;
    std::vector<BYTE> one, other;
    for (const auto& [name, isFolder] : left) {
        const std::u16string first = std::u16string(a) + u"\\" + name;
        const std::u16string second = std::u16string(b) + u"\\" + name;
        if (isFolder ? !SameTree(first.c_str(), second.c_str())
                     : !ReadWhole(first, &one) || !ReadWhole(second, &other, true) || one != other)
            return false;
    }
    return true;
}

bool CDataBackup::ReadRecord(Digest* digest)
{
    std::vector<BYTE> data;
    // A record of any size other than 8 bytes counts as absent.
    if (!ReadWhole(updater::kDataSaveRecord, &data) || data.size() != 8)
        return false;
    digest->files = GetWord(data.data());
    digest->sum = GetWord(data.data() + 4);
    return true;
}

bool CDataBackup::WriteRecord(const Digest& digest)
{
    BYTE data[8];
    PutWord(data, digest.files);
    PutWord(data + 4, digest.sum);
    return platform::KeepFile(updater::kDataSaveRecord, data, sizeof(data), FILE_ATTRIBUTE_NORMAL);
}

BOOL CDataBackup::IsSaved() const
{
    Digest recorded, found;
    // Short-circuit: without a readable record the copy is never digested.
    return ReadRecord(&recorded) && DigestOf(updater::kDataSaveFolder, &found) && found == recorded;
}

BOOL CDataBackup::Save()
{
    if (IsSaved()) {
        NKDbgPrintfW(u"[DATA] kept copy of an earlier run is sound\r\n");
        return TRUE;
    }
    // A record present at this point means IsSaved failed, so the copy no longer matches it.
    if (FileExists(updater::kDataSaveRecord)) {
        // A record whose copy no longer matches it: the data it stood for
        // may exist nowhere else, so nothing is taken anew over it.
        NKDbgPrintfW(u"[DATA] kept copy does not match its record\r\n");
        return FALSE;
    }
    // Clears any leftover copy that has no record, so the fresh copy holds nothing stale.
    DeleteFolder(updater::kDataSaveFolder, TRUE, TRUE);
    Digest digest;
    // The copy is synced and compared as the medium holds it before its
    // record says it is sound.
    if (!CopyTree(updater::kDataFolder, updater::kDataSaveFolder) || !platform::SyncTree(updater::kDataSaveFolder)
        || !SameTree(updater::kDataFolder, updater::kDataSaveFolder) || !DigestOf(updater::kDataSaveFolder, &digest)
        || !WriteRecord(digest)) {
        NKDbgPrintfW(u"[DATA] copy failed\r\n");
        // After any failed step the record is removed first, then the copy, so a half-made copy is
        // not left marked complete.
        DeleteFileW(updater::kDataSaveRecord);
        DeleteFolder(updater::kDataSaveFolder, TRUE, TRUE);
        return FALSE;
    }
    NKDbgPrintfW(u"[DATA] copied %u files\r\n", digest.files);
    return TRUE;
}

BOOL CDataBackup::Restore()
{
    if (!IsSaved()) {
        NKDbgPrintfW(u"[DATA] no sound copy to restore\r\n");
        return FALSE;
    }
    if (!CopyTree(updater::kDataSaveFolder, updater::kDataFolder) || !platform::SyncTree(updater::kDataFolder)
        || !SameTree(updater::kDataSaveFolder, updater::kDataFolder)) {
        NKDbgPrintfW(u"[DATA] restore failed\r\n");
        return FALSE;
    }
    // The record goes first, and for good, before the copy it vouches for.
    if (!DeleteFileW(updater::kDataSaveRecord) || !platform::SyncFolder(u"\\HDD")) {
        NKDbgPrintfW(u"[DATA] record not removed\r\n");
        return FALSE;
    }
    // The copy is deleted only after the record's removal has been synced. A power cut before this
    // leaves an unmarked copy, which the next Save clears.
    DeleteFolder(updater::kDataSaveFolder, TRUE, TRUE);
    NKDbgPrintfW(u"[DATA] restored\r\n");
    return TRUE;
}

#include "updater/ZipArchive.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/CodePage.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "updater/EntryInflater.h"
#include "updater/EntryWriter.h"
#include "updater/FileHelpers.h"
#include "updater/TimedPart.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// ---- the archive file, read through the unit's file calls ----

// The file pointer of a handle; -1 when it cannot be told.
ZPOS64_T TellFile(HANDLE file)
{
    LONG high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        return static_cast<ZPOS64_T>(-1);
    return (static_cast<ZPOS64_T>(static_cast<DWORD>(high)) << 32) | low;
}

// Moves the file pointer of a handle as minizip asks (0, or -1 on failure).
long SeekFile(HANDLE file, ZPOS64_T offset, int origin)
{
    DWORD method = FILE_BEGIN;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        method = FILE_CURRENT;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        method = FILE_END;
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(ERROR_SUCCESS);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, method);
    return (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) ? -1 : 0;
}

// The archive as minizip reads it: the central directory and every entry's
// local header come in reads of a few bytes (many of one byte), served
// from two windows of the file instead of a system call each. Going
// through the entries, minizip reads from the central directory and from
// the entry's local header in turn: each keeps a window of its own. A read
// that goes on where a window ends refills that window (the directory's
// reads and the entries' data each move on in their own), any other the
// one used less lately. A window near the archive's end is filled up to
// the end: minizip looks for the directory's end records there in steps
// that go backwards, all of which it then holds.
struct ArchiveStream {
    explicit ArchiveStream(HANDLE handle) : file(handle) {}

    struct Window {
        ZPOS64_T start = 0; // the archive's offset of data[0]
        DWORD filled = 0;   // bytes of data read
        unsigned char data[64 * 1024];

        bool Holds(ZPOS64_T offset) const { return offset >= start && offset < start + filled; }
    };

    HANDLE file;
    ZPOS64_T at = 0; // the next byte handed out
    ZPOS64_T filePointer = 0;
    ZPOS64_T archiveSize = 0; // known once minizip has sought the end
    int last = 0;             // the window used last
    Window windows[2];

    // Reads at the file pointer from at on; false on failure.
    bool ReadAt(void* buffer, DWORD size, DWORD* read)
    {
        if (filePointer != at && SeekFile(file, at, ZLIB_FILEFUNC_SEEK_SET) != 0)
            return false;
        filePointer = at;
        if (!ReadFile(file, buffer, size, read, nullptr))
            return false;
        filePointer += *read;
        return true;
    }

    // The bytes from at on that a window holds, at most want of them, and
    // at moved past them; null when no window holds at.
    const unsigned char* Held(ZPOS64_T want, DWORD* size)
    {
        for (int w : {last, 1 - last}) {
            if (!windows[w].Holds(at))
                continue;
            const ZPOS64_T offset = at - windows[w].start;
            *size = static_cast<DWORD>(std::min<ZPOS64_T>(want, windows[w].filled - offset));
            at += *size;
            last = w;
            return windows[w].data + offset;
        }
        return nullptr;
    }

    // The window to fill for a read at at that no window holds, its start
    // set.
    int Refilled()
    {
        int w = 1 - last;
        for (int i = 0; i < 2; ++i)
            if (windows[i].filled > 0 && windows[i].start + windows[i].filled == at)
                w = i;
        ZPOS64_T start = at;
        if (archiveSize > at && archiveSize - at < sizeof windows[w].data)
            start = archiveSize > sizeof windows[w].data ? archiveSize - sizeof windows[w].data : 0;
        windows[w].start = start;
        return w;
    }
};

ArchiveStream* Stream(voidpf stream)
{
    return static_cast<ArchiveStream*>(stream);
}

// Opens the archive; *slot (the caller's opaque) receives its stream.
voidpf ZCALLBACK OpenArchive(voidpf slot, const void* name, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const std::u16string path = platform::FromUtf8(static_cast<const char*>(name));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    auto* stream = new (std::nothrow) ArchiveStream(file);
    if (!stream)
        CloseHandle(file);
    *static_cast<void**>(slot) = stream;
    return stream;
}

uLong ZCALLBACK ReadArchive(voidpf, voidpf opaque, void* buffer, uLong size)
{
    ArchiveStream& stream = *Stream(opaque);
    auto* out = static_cast<unsigned char*>(buffer);
    uLong done = 0;
    while (done < size) {
        int w = stream.windows[stream.last].Holds(stream.at) ? stream.last : 1 - stream.last;
        ArchiveStream::Window* window = &stream.windows[w];
        if (!window->Holds(stream.at)) {
            DWORD read = 0;
            if (size - done >= sizeof window->data) {
                // A large read goes straight to the caller.
                if (!stream.ReadAt(out + done, static_cast<DWORD>(size - done), &read))
                    return done;
                stream.at += read;
                return done + read;
            }
            w = stream.Refilled();
            window = &stream.windows[w];
            const ZPOS64_T at = stream.at;
            stream.at = window->start;
            const bool filled = stream.ReadAt(window->data, sizeof window->data, &read);
            stream.at = at;
            window->filled = filled ? read : 0;
            if (!window->Holds(at))
                return done;
        }
        stream.last = w;
        const ZPOS64_T offset = stream.at - window->start;
        const DWORD n = static_cast<DWORD>(std::min<ZPOS64_T>(size - done, window->filled - offset));
        std::copy_n(window->data + offset, n, out + done);
        stream.at += n;
        done += n;
    }
    return done;
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf opaque)
{
    return Stream(opaque)->at;
}

long ZCALLBACK SeekArchive(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    ArchiveStream& stream = *Stream(opaque);
    if (origin == ZLIB_FILEFUNC_SEEK_END) {
        if (SeekFile(stream.file, offset, origin) != 0)
            return -1;
        const ZPOS64_T at = TellFile(stream.file);
        if (at == static_cast<ZPOS64_T>(-1))
            return -1;
        stream.at = stream.filePointer = at;
        if (offset == 0)
            stream.archiveSize = at;
        return 0;
    }
    // The file pointer moves at the next read that needs it.
    stream.at = origin == ZLIB_FILEFUNC_SEEK_CUR ? stream.at + offset : offset;
    return 0;
}

int ZCALLBACK CloseArchive(voidpf, voidpf opaque)
{
    ArchiveStream* stream = Stream(opaque);
    const bool closed = CloseHandle(stream->file);
    delete stream;
    return closed ? 0 : -1;
}

int ZCALLBACK ArchiveError(voidpf, voidpf)
{
    return 0;
}

unzFile Zip(void* handle)
{
    return static_cast<unzFile>(handle);
}

// An entry name as unit text: UTF-8 when the entry says so, else the unit's
// code page.
std::u16string NameText(const std::string& name, DWORD flags)
{
    if (flags & 0x800)
        return platform::FromUtf8(name);
    // The code page's first half is ASCII: such a name (most are) is taken
    // byte for byte.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(name.begin(), name.end());
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (length <= 0)
        return platform::FromUtf8(name);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), text.data(), length);
    return text;
}

bool IsInside(const std::string& hostPath, const std::string& hostFolder)
{
    if (hostPath.empty() || hostFolder.empty())
        return false;
    if (hostPath == hostFolder)
        return true;
    const std::string prefix = hostFolder.back() == '/' ? hostFolder : hostFolder + "/";
    return hostPath.compare(0, prefix.size(), prefix) == 0;
}

// What a name is inside a folder whose real host path is hostParent.
enum class EntryKind {
    Missing,   // nothing of that name
    Folder,    // a folder right there
    File,      // a file right there
    Elsewhere, // a link, or an entry that resolves anywhere else
};

// Looks at unitPath, the entry name of a folder whose real host path is
// hostParent, without following it: an entry that is a link (its real path
// is not the folder's path and its own name) is Elsewhere. *host receives
// the entry's real path (for a missing one, the folder's path and the name).
EntryKind LookAt(const std::u16string& unitPath, const std::u16string& name, const std::string& hostParent,
                 std::string* host)
{
    DWORD error = ERROR_SUCCESS;
    const std::string real = platform::HostPath(unitPath.c_str(), true, &error);
    if (real.empty()) {
        if (error != ERROR_FILE_NOT_FOUND)
            return EntryKind::Elsewhere;
        *host = hostParent + "/" + platform::ToUtf8(name.c_str());
        return EntryKind::Missing;
    }
    *host = real;
    const std::size_t slash = real.find_last_of('/');
    if (slash == std::string::npos || real.compare(0, slash, hostParent) != 0 || slash != hostParent.size()
        || !platform::EqualsIgnoringCase(platform::FromUtf8(real.substr(slash + 1)), name, platform::FoldFileNameCase))
        return EntryKind::Elsewhere;
    const DWORD attributes = GetFileAttributesW(unitPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Elsewhere;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
}

// The names of a relative ('\' separated) path, empty ones left out.
std::vector<std::u16string> PathNames(const std::u16string& relative)
{
    std::vector<std::u16string> names;
    for (std::size_t start = 0; start < relative.size();) {
        std::size_t end = relative.find(u'\\', start);
        if (end == std::u16string::npos)
            end = relative.size();
        if (end > start)
            names.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Makes the folders of relative ('\' separated) under folder one at a time,
// looking at each before anything is made in it: one that is there must be
// a folder right there, never a link; one that is missing is made. False
// (last error set, nothing made below the refused name) otherwise.
bool MakeFoldersInside(const std::u16string& folder, const std::u16string& relative)
{
    DWORD error = ERROR_SUCCESS;
    std::string host = platform::HostPath(folder.c_str(), true, &error);
    if (host.empty()) {
        SetLastError(error);
        return false;
    }
    std::u16string unit = folder;
    for (const std::u16string& name : PathNames(relative)) {
        if (unit.back() != u'\\')
            unit += u'\\';
        unit += name;
        std::string next;
        switch (LookAt(unit, name, host, &next)) {
        case EntryKind::Folder:
            break;
        case EntryKind::Missing:
            // Made in a folder checked to be itself: the new one is too.
            if (!CreateDirectoryW(unit.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            if (LookAt(unit, name, host, &next) != EntryKind::Folder) {
                SetLastError(ERROR_BAD_PATHNAME);
                return false;
            }
            break;
        case EntryKind::File:
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        case EntryKind::Elsewhere:
            NKDbgPrintfW(u"[%s] ==> Refused: a link on the way\r\n", unit);
            SetLastError(ERROR_BAD_PATHNAME);
            return false;
        }
        host = next;
    }
    return true;
}

// Opens the entry's file at path for writing. A file already there (whose
// real path is hostFile) is deleted first and the new one made under the name
// it had: truncated in place, its old bytes would first have to leave the
// write-back, and the file system would write the new ones out at the close
// (its guard for files replaced by truncation), both on the inflating thread.
HANDLE CreateEntryFile(const std::u16string& path, bool replaces, const std::string& hostFile)
{
    std::u16string target = path;
    if (replaces) {
        target = path.substr(0, path.find_last_of(u'\\') + 1)
            + platform::FromUtf8(hostFile.substr(hostFile.find_last_of('/') + 1));
        // One that cannot go (read-only, held open) refuses the create alike.
        DeleteFileW(target.c_str());
    }
    return CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A name as the unit's file systems compare names: folded.
std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = platform::FoldFileNameCase(c);
    return folded;
}

} // namespace

bool updater::IsSafeEntryName(const std::string& name, bool isFolder)
{
    if (name.empty() || name.size() >= MAX_PATH)
        return false;
    std::string rest = name;
    if (isFolder && rest.back() == '\\')
        rest.pop_back();
    if (rest.empty() || rest.front() == '\\')
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = rest.find('\\', start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (unsigned char c : part)
            if (c < 0x20 || c == ':' || c == '/' || c == 0x7F)
                return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool updater::DosDateTimeToFileTime(WORD date, WORD time, FILETIME* utc)
{
    SYSTEMTIME st{};
    st.wDay = date & 0x1F;
    st.wMonth = (date >> 5) & 0x0F;
    st.wYear = static_cast<WORD>(1980 + (date >> 9));
    st.wSecond = static_cast<WORD>((time & 0x1F) * 2);
    st.wMinute = (time >> 5) & 0x3F;
    st.wHour = (time >> 11) & 0x1F;
    FILETIME local{};
    if (st.wDay < 1 || st.wDay > 31 || st.wMonth < 1 || st.wMonth > 12 || st.wSecond > 58 || st.wMinute > 59
        || st.wHour > 23 || !SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, utc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

CZipArchive::CZipArchive()
    : m_buffer(new (std::nothrow) BYTE[kZipBufferSize]), m_writer(new (std::nothrow) CEntryWriter)
{
}

CZipArchive::CZipArchive(LPCWSTR path) : CZipArchive()
{
    Open(path);
}

CZipArchive::~CZipArchive()
{
    Close();
}

BOOL CZipArchive::Open(LPCWSTR path)
{
    Close();
    if (!path || !*path)
        return FALSE;
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenArchive;
    io.zread_file = ReadArchive;
    io.zwrite_file = WriteArchive;
    io.ztell64_file = TellArchive;
    io.zseek64_file = SeekArchive;
    io.zclose_file = CloseArchive;
    io.zerror_file = ArchiveError;
    io.opaque = &m_stream;
    const std::string name = platform::ToUtf8(path);
    m_zip = unzOpen2_64(name.c_str(), &io);
    if (!m_zip) {
        m_stream = nullptr;
        return FALSE;
    }
    m_target = u"\\NAND Disk";
    m_count = 0;
    return TRUE;
}

BOOL CZipArchive::Close()
{
    if (!m_zip)
        return FALSE;
    unzCloseCurrentFile(Zip(m_zip));
    const int result = unzClose(Zip(m_zip));
    m_zip = nullptr;
    m_stream = nullptr;
    return result == UNZ_OK ? TRUE : FALSE;
}

DWORD CZipArchive::GetFileCount()
{
    unz_global_info64 info{};
    if (!m_zip || unzGetGlobalInfo64(Zip(m_zip), &info) != UNZ_OK)
        return m_count = 0;
    return m_count = info.number_entry > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(info.number_entry);
}

BOOL CZipArchive::SetTargetFolder(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    m_target = path;
    return CreateFolderPath(path);
}

BOOL CZipArchive::GetCurrentFileInfo(ZipEntryInfo* out)
{
    if (!m_zip || !out)
        return FALSE;
    unz_file_info64 info{};
    char name[MAX_PATH + 1] = {};
    char comment[256] = {};
    if (unzGetCurrentFileInfo64(Zip(m_zip), &info, name, sizeof(name), nullptr, 0, comment, sizeof(comment) - 1)
        != UNZ_OK)
        return FALSE;
    // A name that did not fit is never taken cut short.
    out->name = info.size_filename < sizeof(name) ? std::string(name, info.size_filename) : std::string(MAX_PATH, 'x');
    for (char& c : out->name)
        if (c == '/')
            c = '\\';
    out->comment = comment;
    out->versionMadeBy = static_cast<DWORD>(info.version);
    out->versionNeeded = static_cast<DWORD>(info.version_needed);
    out->flags = static_cast<DWORD>(info.flag);
    out->compressionMethod = static_cast<DWORD>(info.compression_method);
    out->dosDate = static_cast<WORD>(info.dosDate >> 16);
    out->dosTime = static_cast<WORD>(info.dosDate & 0xFFFF);
    out->crc = static_cast<DWORD>(info.crc);
    out->compressedSize = info.compressed_size;
    out->uncompressedSize = info.uncompressed_size;
    out->internalAttributes = static_cast<DWORD>(info.internal_fa);
    out->externalAttributes = static_cast<DWORD>(info.external_fa);
    out->isFolder
        = (info.external_fa & FILE_ATTRIBUTE_DIRECTORY) != 0 || (!out->name.empty() && out->name.back() == '\\');
    return TRUE;
}

BOOL CZipArchive::MatchExtension(LPCWSTR extension)
{
    if (!extension || !*extension)
        return TRUE;
    ZipEntryInfo info;
    if (!GetCurrentFileInfo(&info))
        return FALSE;
    const std::u16string name = NameText(info.name, info.flags);
    const std::size_t dot = name.find_last_of(u'.');
    return dot != std::u16string::npos && lstrcmpiW(name.c_str() + dot + 1, extension) == 0;
}

BOOL CZipArchive::GoToFirstFile(LPCWSTR extension)
{
    if (!m_zip || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK)
        return FALSE;
    return MatchExtension(extension) ? TRUE : GoToNextFile(extension);
}

BOOL CZipArchive::GoToNextFile(LPCWSTR extension)
{
    if (!m_zip)
        return FALSE;
    while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK) {
        if (MatchExtension(extension))
            return TRUE;
    }
    return FALSE;
}

std::u16string CZipArchive::EntryPath(const std::u16string& folder, const ZipEntryInfo& info, BOOL dropPaths)
{
    if (!updater::IsSafeEntryName(info.name, info.isFolder)) {
        NKDbgPrintfW(u"[%S] ==> Refused: the name leaves the target folder\r\n", info.name);
        SetLastError(ERROR_BAD_PATHNAME);
        return {};
    }
    std::u16string name = NameText(info.name, info.flags);
    if (dropPaths && !info.isFolder) {
        const std::size_t split = name.find_last_of(u'\\');
        if (split != std::u16string::npos)
            name = name.substr(split + 1);
    }
    std::u16string path = folder;
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    path += name;
    while (info.isFolder && !path.empty() && path.back() == u'\\')
        path.pop_back();
    if (path.size() >= MAX_PATH) {
        NKDbgPrintfW(u"[%S] ==> Refused: the path is too long\r\n", info.name);
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    return path;
}

BOOL CZipArchive::ExtractCurrentFile(LPCWSTR folderArgument, BOOL dropPaths)
{
    if (!m_zip)
        return FALSE;
    const std::u16string folder = folderArgument && *folderArgument ? folderArgument : m_target;
    ZipEntryInfo info;
    if (!GetCurrentFileInfo(&info))
        return FALSE;
    const std::u16string path = EntryPath(folder, info, dropPaths);
    if (path.empty())
        return FALSE;
    const std::size_t split = path.find_last_of(u'\\');
    const std::u16string parent = info.isFolder ? path : path.substr(0, split);
    KnownFolder* known = nullptr;
    if (m_keepFolders && !info.isFolder) {
        const auto found = m_known.find(FoldName(parent));
        known = found == m_known.end() ? nullptr : &found->second;
    }
    std::string hostParent;
    if (known) {
        hostParent = known->host;
    } else {
        if (!CreateFolderPath(folder.c_str()))
            return FALSE;
        // The folders the entry goes to are looked at one by one before each
        // is made, and none may be a link: nothing is made through a link,
        // not even where the link leads inside the target. The entry's own
        // name is never a link either (its file would be written where it
        // leads).
        const std::u16string base = folder.back() == u'\\' ? folder.substr(0, folder.size() - 1) : folder;
        const std::u16string relative = parent.size() > base.size() ? parent.substr(base.size() + 1) : std::u16string();
        if (!MakeFoldersInside(base.empty() ? std::u16string(u"\\") : base, relative))
            return FALSE;
        NoteFolders(base, relative);
        const std::string hostFolder = platform::HostPath(folder.c_str(), true);
        hostParent = platform::HostPath(parent.c_str(), true);
        if (!IsInside(hostParent, hostFolder)) {
            NKDbgPrintfW(u"[%s] ==> Refused: the folder resolves outside the target\r\n", path);
            SetLastError(ERROR_BAD_PATHNAME);
            return FALSE;
        }
        if (info.isFolder)
            return TRUE;
        if (m_keepFolders)
            known = Know(parent, hostParent);
    }
    if (!m_buffer || !m_writer || !m_writer->IsReady()) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }

    const std::u16string name = path.substr(split + 1);
    const std::u16string folded = FoldName(name);
    // A name the folder does not hold in any case is made new at once.
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool made = known && !known->names.count(folded)
        && (file = platform::CreateNewFileIn(known->host, path.c_str(), FILE_ATTRIBUTE_NORMAL)) != INVALID_HANDLE_VALUE;
    if (!made) {
        std::string hostFile;
        const EntryKind existing = LookAt(path, name, hostParent, &hostFile);
        if (existing == EntryKind::Elsewhere || existing == EntryKind::Folder) {
            NKDbgPrintfW(u"[%s] ==> Refused: the name is a link or a folder\r\n", path);
            SetLastError(existing == EntryKind::Folder ? ERROR_ACCESS_DENIED : ERROR_BAD_PATHNAME);
            return FALSE;
        }
        file = CreateEntryFile(path, existing == EntryKind::File, hostFile);
        if (file == INVALID_HANDLE_VALUE) {
            NKDbgPrintfW(u"[%s] ==> Open Failed\r\n", path);
            return FALSE;
        }
    }
    if (known)
        known->names.insert(folded);
    if (!CopyCurrentEntry(file, info, path)) {
        CloseHandle(file);
        DeleteFileW(path.c_str());
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    FILETIME time{};
    if (updater::DosDateTimeToFileTime(info.dosDate, info.dosTime, &time))
        SetFileTime(file, &time, nullptr, &time);
    CloseHandle(file);
    // Only the read-only bit is taken from the archive: hidden or system
    // files are not the archive's to make. A file made new has no bits yet.
    const bool readOnly = (info.externalAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (!made || readOnly)
        SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

CZipArchive::KnownFolder* CZipArchive::Know(const std::u16string& folder, const std::string& host)
{
    KnownFolder known;
    known.host = host;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileNamesW((folder + u"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? &(m_known[FoldName(folder)] = std::move(known)) : nullptr;
    do {
        known.names.insert(FoldName(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return &(m_known[FoldName(folder)] = std::move(known));
}

void CZipArchive::NoteFolders(const std::u16string& base, const std::u16string& relative)
{
    // The folders made on the way are names in the known folders above them.
    std::u16string at = base;
    for (const std::u16string& name : PathNames(relative)) {
        if (const auto found = m_known.find(FoldName(at)); found != m_known.end())
            found->second.names.insert(FoldName(name));
        at += u'\\' + name;
    }
}

// The entry's data is read raw and inflated here (or copied, when stored),
// so that the CRC is summed where the bytes are written: with a large entry
// on the writer's thread, beside the inflating. Its size and CRC must be the
// ones the archive gives.
bool CZipArchive::CopyCurrentEntry(HANDLE file, const ZipEntryInfo& info, const std::u16string& path)
{
    if ((info.flags & kZipEncrypted) || (info.compressionMethod != 0 && info.compressionMethod != Z_DEFLATED)) {
        NKDbgPrintfW(u"[%s] ==> Refused: encrypted or of an unknown method\r\n", path);
        return false;
    }
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(Zip(m_zip), &method, &level, 1) != UNZ_OK) {
        NKDbgPrintfW(u"==> unzOpenCurrentFile Failed\r\n");
        return false;
    }
    // The compressed bytes are read from the archive's stream in large
    // pieces (minizip's raw reads copy byte by byte and sum a CRC of them):
    // a small entry's are inflated where they lie in the window that holds
    // its local header, a large entry's read straight from the file.
    // minizip seeks before each of its own reads.
    ArchiveStream& stream = *Stream(m_stream);
    stream.at = unzGetCurrentFileZStreamPos64(Zip(m_zip));
    bool ok = true;
    CEntryInflater inflater(method == Z_DEFLATED, info.uncompressedSize);
    ok = ok && inflater.IsReady() && m_writer->Begin(file, info.uncompressedSize >= kThreadedEntryBytes);
    for (ULONGLONG left = info.compressedSize; ok && left > 0;) {
        DWORD read = 0;
        const BYTE* data = stream.Held(left, &read);
        if (!data) {
            const DWORD want = static_cast<DWORD>(std::min<ULONGLONG>(left, kZipBufferSize));
            read = static_cast<DWORD>(ReadArchive(nullptr, &stream, m_buffer.get(), want));
            data = m_buffer.get();
        }
        ok = read > 0 && inflater.Feed(data, read, *m_writer);
        left -= read;
        updater::KeepAlive();
    }
    ok = ok && inflater.Finish(*m_writer);
    // Always waited for: the writer's thread is done with the file after it.
    DWORD crc = 0;
    ULONGLONG bytes = 0;
    const bool written = m_writer->End(&crc, &bytes);
    unzCloseCurrentFile(Zip(m_zip));
    if (!ok || !written || bytes != info.uncompressedSize || crc != info.crc) {
        NKDbgPrintfW(u"[%s] ==> Failed [%d]!!\r\n", path, UNZ_CRCERROR);
        return false;
    }
    return true;
}

BOOL CZipArchive::CheckAllNames(BOOL dropPaths)
{
    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK)
        return FALSE;
    do {
        ZipEntryInfo info;
        if (!GetCurrentFileInfo(&info) || EntryPath(m_target, info, dropPaths).empty())
            return FALSE;
    } while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK);
    return TRUE;
}

BOOL CZipArchive::ExtractAll(BOOL dropPaths)
{
    if (!m_zip || !CreateFolderPath(m_target.c_str()))
        return FALSE;
    const DWORD count = GetFileCount();
    if (count == 0 || !CheckAllNames(dropPaths) || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK)
        return FALSE;
    // The folders are known for this extraction only: anything may change
    // them between two.
    m_keepFolders = true;
    const BOOL result = ExtractEntries(count, dropPaths);
    m_keepFolders = false;
    m_known.clear();
    return result;
}

BOOL CZipArchive::ExtractEntries(DWORD count, BOOL dropPaths)
{
    DWORD done = 0;
    for (;;) {
        if (!ExtractCurrentFile(nullptr, dropPaths))
            return FALSE;
        ++done;
        if (m_progress)
            m_progress(count, done);
        const int next = unzGoToNextFile(Zip(m_zip));
        if (next == UNZ_END_OF_LIST_OF_FILE)
            return TRUE;
        if (next != UNZ_OK)
            return FALSE;
    }
}

/*
 * Opens the update package, checks the trailer at its end and copies each part that the trailer
 * lists into the temporary folder, one file per part. PrepareExtract drives the whole path: it
 * reads the trailer, keeps it in m_trailer only once IsSealed holds for it, checks with
 * PartsInRange that every listed part lies before the trailer, then calls CopyToFolder for each
 * part. The Has* and TrailerWord queries read the kept trailer, so they see one only after a
 * PrepareExtract got past the seal. The package handle is open only inside PrepareExtract and is
 * closed on each way out of it.
 */
#include "updater/UpdateManager.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "updater/TimedPart.h"

#include <new>
#include <string>

using namespace updater;

CUpdateManager::~CUpdateManager()
{
    ClosePackage();
}

// The handle is set back to INVALID_HANDLE_VALUE so a later call, such as the destructor's, closes
// nothing twice.
void CUpdateManager::ClosePackage()
{
    if (m_package != INVALID_HANDLE_VALUE) {
        CloseHandle(m_package);
        m_package = INVALID_HANDLE_VALUE;
    }
}

// Gives 0 both when no trailer is kept and for an index outside 0..kTrailerWords-1, so callers
// cannot tell these apart from a stored 0.
DWORD CUpdateManager::TrailerWord(int i) const
{
    if (!m_trailer || i < 0 || i >= kTrailerWords)
        return 0;
    return m_trailer->words[i];
}

// Answers -1 without a trailer, else 1 when the given size word is nonzero and 0 when it is zero.
int CUpdateManager::HasPart(int sizeWord) const
{
    if (!m_trailer)
        return -1;
    return m_trailer->words[sizeWord] != 0 ? 1 : 0;
}

// n picks the logo: 0 reads kWordLogo1Size and 1 the word after it; any other n answers 0, as for
// a missing logo, even with no trailer.
int CUpdateManager::HasLogo(int n) const
{
    if (n != 0 && n != 1)
        return 0;
    return HasPart(kWordLogo1Size + n);
}

// Fails every call with ERROR_NOT_SUPPORTED; PrepareExtract does not look at its result.
BOOL CUpdateManager::SetStorageMemory(DWORD)
{
    // The memory division calls are looked up at run time on the unit and
    // are not there here.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

bool CUpdateManager::PartsInRange(std::int64_t fileSize) const
{
    // body is the byte count before the trailer. Example: a part at offset 100 with size 50 ends
    // at 150 and passes only when fileSize - kTrailerSize is at least 150; the sum is taken in 64
    // bits, so two large 32-bit words cannot wrap below the limit.
    const std::int64_t body = fileSize - kTrailerSize;
    for (const PackagePart& part : kPackageParts) {
        if (!m_trailer->HasPart(part))
            continue;
        const std::int64_t offset = m_trailer->words[part.offsetWord];
        const std::int64_t size = m_trailer->words[part.sizeWord];
        if (offset + size > body) {
            NKDbgPrintfW(u"PrepareExtract(%s) -- part out of range (offset %u, size %u, package %lld)\r\n",
                         part.fileName, static_cast<DWORD>(offset), static_cast<DWORD>(size),
                         static_cast<long long>(fileSize));
            return false;
        }
    }
    return true;
}

BOOL CUpdateManager::PrepareExtract(LPCWSTR, BOOL resizeStorage)
{
    const DWORD start = GetTickCount();
    if (resizeStorage) {
        SetStorageMemory(70);
        CreateDirectoryW(kMakeTempFolder, nullptr);
    }
    // Drops any handle and trailer of an earlier call, so a failure before the seal check leaves
    // no trailer for the Has* queries.
    ClosePackage();
    m_trailer.reset();

    // Share mode 0 opens the package exclusively; any open failure is reported as
    // ERROR_FILE_NOT_FOUND.
    m_package = CreateFileW(kPackagePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_package == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    DWORD high = 0;
    const DWORD low = GetFileSize(m_package, &high);
    const std::int64_t fileSize = (static_cast<std::int64_t>(high) << 32) | low;
    BYTE bytes[kTrailerSize];
    DWORD read = 0;
    // INVALID_FILE_SIZE can be a real low word, so it fails only with a last error set; the
    // package must hold at least one byte before its trailer, which is the last kTrailerSize
    // bytes, read in one call.
    if ((low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || fileSize < kTrailerSize + 1
        || SetFilePointer(m_package, -static_cast<LONG>(kTrailerSize), nullptr, FILE_END) == INVALID_SET_FILE_POINTER
        || !ReadFile(m_package, bytes, kTrailerSize, &read, nullptr) || read != kTrailerSize) {
        ClosePackage();
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }

    CPackageTrailer trailer = CPackageTrailer::FromBytes(bytes);
    if (!trailer.IsSealed()) {
        NKDbgPrintfW(u"Checksum Failed or Invalid Signature...\r\n");
        ClosePackage();
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Stored before PartsInRange because that check reads m_trailer.
    m_trailer = trailer;
    if (!PartsInRange(fileSize)) {
        ClosePackage();
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }

    bool ok = true;
    DWORD error = ERROR_SUCCESS;
    // Parts are copied in kPackageParts order; the first failure stops the loop and keeps its
    // error code, and files already copied stay in place.
    for (const PackagePart& part : kPackageParts) {
        if (!trailer.HasPart(part))
            continue;
        const std::u16string target = std::u16string(kMakeTempFolder) + u"\\" + part.fileName;
        NKDbgPrintfW(u"PrepareExtract(%s) -- before\r\n", target);
        if (!CopyToFolder(m_package, target.c_str(), trailer.words[part.offsetWord], trailer.words[part.sizeWord])) {
            error = GetLastError();
            ok = false;
            break;
        }
    }
    ClosePackage();
    NKDbgPrintfW(u"CUpdateManager::PrepareExtract(%s)  %d \r\n", ok ? u"OK" : u"FAIL",
                 static_cast<int>(GetTickCount() - start));
    // ClosePackage and the log call may change the last error, so the copy's error is set again
    // last.
    SetLastError(ok ? ERROR_SUCCESS : error);
    return ok ? TRUE : FALSE;
}

// Copies size bytes from offset in the package to the target in chunks of at most kCopyChunk,
// through one buffer kept in m_copyBuffer across calls. Example: a size of 2.5 kCopyChunk is
// copied as two full chunks, then half a chunk.
BOOL CUpdateManager::CopyToFolder(HANDLE package, LPCWSTR target, DWORD offset, DWORD size)
{
    // CREATE_ALWAYS empties an existing target.
    HANDLE file = CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    if (!m_copyBuffer)
        m_copyBuffer.reset(new (std::nothrow) BYTE[kCopyChunk]);
    if (!m_copyBuffer)
        error = ERROR_OUTOFMEMORY;
    else {
        // The offset is unsigned: with a high word it is taken as 64-bit.
        LONG high = 0;
        // INVALID_SET_FILE_POINTER can also be a real position, so the last error is cleared first
        // and only a set error counts as a failed seek.
        SetLastError(ERROR_SUCCESS);
        if (SetFilePointer(package, static_cast<LONG>(offset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER
            && GetLastError() != ERROR_SUCCESS)
            error = ERROR_READ_FAULT;
    }
    DWORD left = size;
    while (error == ERROR_SUCCESS && left > 0) {
        const DWORD chunk = left < kCopyChunk ? left : kCopyChunk;
        DWORD read = 0;
        // A short read or write fails the copy; no partial chunk is kept.
        if (!ReadFile(package, m_copyBuffer.get(), chunk, &read, nullptr) || read != chunk) {
            error = ERROR_READ_FAULT;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file, m_copyBuffer.get(), chunk, &written, nullptr) || written != chunk) {
            error = ERROR_WRITE_FAULT;
            break;
        }
        left -= chunk;
        // The copy blocks the window thread, so after each chunk the thread's timed parts, the
        // busy animation and progress ticker, get their turn.
        updater::KeepAlive();
    }
    CloseHandle(file);
    // A failed copy deletes its partial target, so no truncated part is left in the folder.
    if (error != ERROR_SUCCESS)
        DeleteFileW(target);
    NKDbgPrintfW(u"CUpdateManager::CopyToFolder(%s) [%s]\r\n", target, error == ERROR_SUCCESS ? u"OK" : u"FAIL");
    // ERROR_SUCCESS is set too, so the caller's GetLastError matches the result on both paths.
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

// Picture files of the unit read into memory: whole, or a BMP's headers
// alone.
#include "platform/gfx/Picture.h"

#include "platform/gfx/PictureBuffersInternal.h"
#include "platform/io/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxPictureBytes = 256u * 1024 * 1024;

// Reads the rest of an open file into bytes, whose first `got` bytes are
// read and which is sized to what the file held at its open: never more
// than a picture may hold, a file that grows meanwhile read on within the
// bound. Closes the file; bytes empty unless Ok.
template <class Bytes> PictureStatus ReadRest(int fd, Bytes& bytes, std::size_t got)
{
    constexpr std::size_t kGrowth = 64 * 1024;
    constexpr std::size_t kGrowthProbe = 512;
    PictureStatus status = PictureStatus::Ok;
    try {
        for (;;) {
            if (got == bytes.size()) {
                if (got >= kMaxPictureBytes) {
                    BYTE more;
                    ssize_t n;
                    while ((n = read(fd, &more, 1)) < 0 && errno == EINTR) {}
                    status = n > 0 ? PictureStatus::TooLarge : n < 0 ? PictureStatus::NotFound : status;
                    break;
                }
                // The size the file had is read: see whether it grew before
                // growing the buffer, since growing moves what is read.
                BYTE probe[kGrowthProbe];
                ssize_t n;
                while ((n = read(fd, probe, sizeof probe)) < 0 && errno == EINTR) {}
                if (n <= 0) {
                    status = n < 0 ? PictureStatus::NotFound : status;
                    break;
                }
                const std::size_t taken = std::min(static_cast<std::size_t>(n), kMaxPictureBytes - got);
                bytes.resize(std::min(got + std::max(kGrowth, taken), kMaxPictureBytes));
                std::memcpy(bytes.data() + got, probe, taken);
                got += taken;
                if (taken < static_cast<std::size_t>(n)) {
                    status = PictureStatus::TooLarge;
                    break;
                }
                continue;
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                status = n < 0 ? PictureStatus::NotFound : status;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        status = PictureStatus::NoMemory;
    }
    close(fd);
    if (status != PictureStatus::Ok) {
        bytes.clear();
        return status;
    }
    bytes.resize(got);
    return PictureStatus::Ok;
}

// Reads a whole file of the unit straight into the caller's buffer, sized
// from the file.
template <class Bytes> PictureStatus ReadWholeFile(LPCWSTR unitPath, Bytes& bytes)
{
    bytes.clear();
    std::uint64_t size = 0;
    const int fd = OpenPictureFile(unitPath, size);
    if (fd < 0)
        return PictureStatus::NotFound;
    if (size > kMaxPictureBytes) {
        close(fd);
        return PictureStatus::TooLarge;
    }
    try {
        SizeForWriting(bytes, static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        close(fd);
        return PictureStatus::NoMemory;
    }
    return ReadRest(fd, bytes, 0);
}

} // namespace

int OpenPictureFile(LPCWSTR unitPath, std::uint64_t& size)
{
    struct stat st {};
    const int fd = unitPath ? OpenUnitFile(unitPath, nullptr, &st) : -1;
    size = fd < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
    return fd;
}

PictureStatus ReadPictureFile(LPCWSTR unitPath, std::vector<BYTE>& bytes)
{
    return ReadWholeFile(unitPath, bytes);
}

PictureStatus ReadPictureFile(LPCWSTR unitPath, FileBytes& bytes)
{
    return ReadWholeFile(unitPath, bytes);
}

PictureStatus ReadPictureFileOrBmpHead(LPCWSTR unitPath, std::size_t headLimit, FileBytes& bytes,
                                       std::uint64_t& fileSize)
{
    bytes.clear();
    const int fd = OpenPictureFile(unitPath, fileSize);
    if (fd < 0)
        return PictureStatus::NotFound;
    if (fileSize > kMaxPictureBytes) {
        close(fd);
        return PictureStatus::TooLarge;
    }
    std::size_t got = 0;
    try {
        if (fileSize > headLimit) {
            bytes.resize(headLimit);
            while (got < headLimit) {
                const ssize_t n = read(fd, bytes.data() + got, headLimit - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            if (SniffPictureFormat(bytes.data(), got) == PictureFormat::Bmp) {
                close(fd);
                bytes.resize(got);
                return PictureStatus::Ok;
            }
        }
        SizeForWriting(bytes, static_cast<std::size_t>(fileSize));
    } catch (const std::bad_alloc&) {
        close(fd);
        bytes.clear();
        return PictureStatus::NoMemory;
    }
    const PictureStatus status = ReadRest(fd, bytes, got);
    fileSize = bytes.size();
    return status;
}

} // namespace platform

/*
 * Simulates the board's flash disk as a device backed by one host file. Store IOCTLs keep a
 * partition list in memory, and a format empties the unit's NAND folder. Raw IOCTLs read and write
 * sectors in four areas of the file, whose sizes the header sector records. OpenMedium opens the
 * file lazily: it creates a sparse one with a header when the file is short, and otherwise takes
 * the layout from the existing header. Raw writes pass through Land, which can cut power after a
 * byte budget, after which the store refuses calls until PowerOn.
 */
#include "sim/media/FlashStore.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/unit/Unit.h"
#include "sim/kit/Install.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sim {
namespace {

// The flash file: a header sector (magic, the four area sizes, the boot
// loader's length), then the boot loader, page, region 0 and region 1
// areas, each as many sectors as the header says.
constexpr char kMagic[8] = {'W', 'R', 'E', 'N', 'D', 'S', 'K', '1'};
// The header is one sector: magic at 0, the four area sizes as words at 8, 12, 16 and 20, and the
// boot loader's length at kBootLengthAt.
constexpr std::uint64_t kHeaderBytes = CFlashStore::kBytesPerSector;
constexpr std::uint64_t kBootLengthAt = 24;
// The longest boot loader path the driver reads, in characters.
constexpr std::size_t kMaxPath = 260;

void PutWord(BYTE* at, DWORD value)
{
    platform::PutRawWord(at, value);
}

} // namespace

CFlashStore::CFlashStore(ULONGLONG sectors, Layout layout) : m_sectors(sectors), m_layout(layout) {}

CFlashStore::~CFlashStore()
{
    CloseMedium();
}

std::shared_ptr<CFlashStore> CFlashStore::Install(Layout layout)
{
    auto store = std::make_shared<CFlashStore>(kDefaultSectors, layout);
    // The store starts with one mounted partition that covers every sector, so FreeSectors is 0
    // until a format.
    store->m_partitions.push_back({u"Part00", store->m_sectors, true});
    return InstallDevice(std::move(store), u"DSK1:");
}

std::string CFlashStore::FlashFilePath()
{
    return platform::UnitRoot() + "/board/DSK1.flash";
}

void CFlashStore::Uninstall()
{
    UninstallDevice(u"DSK1:");
}

bool CFlashStore::Open(DWORD access, DWORD share)
{
    {
        // Only these checks run under the lock; the base class's Open runs after it is released.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_poweredOff) {
            SetLastError(ERROR_NOT_READY);
            return false;
        }
        if (m_openError != 0) {
            SetLastError(m_openError);
            return false;
        }
    }
    return CBoardDevice::Open(access, share);
}

BOOL CFlashStore::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_poweredOff) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // The lock is held through the whole dispatch, including Land's power-cut hook.
    switch (static_cast<RawDiskIoctl>(code)) {
    case RawDiskIoctl::PageWrite:
        // A missing or short buffer falls to the shared ERROR_INVALID_PARAMETER below.
        if (!in || inSize < kSectorRequestBytes)
            break;
        return RawWrite(Area::Pages, platform::DecodeSectorRequest(in));
    case RawDiskIoctl::RegionWrite: {
        if (!in || inSize < kRegionRequestBytes)
            break;
        const RawDiskRequest request = platform::DecodeRegionRequest(in);
        if (request.region > 1)
            break;
        return RawWrite(request.region == 0 ? Area::Region0 : Area::Region1, request);
    }
    case RawDiskIoctl::ImageRead:
        // The request comes in the output record.
        if (!out || outSize < kSectorRequestBytes)
            break;
        // The read fills the buffer the request names, and returned reports the request record's
        // size.
        if (!RawRead(platform::DecodeSectorRequest(out)))
            return FALSE;
        if (returned)
            *returned = kSectorRequestBytes;
        return TRUE;
    case RawDiskIoctl::BootLoaderUpdate:
        if (!in || inSize < kBootLoaderRequestBytes)
            break;
        return UpdateBootLoader(platform::DecodeBootLoaderRequest(in));
    default:
        // Codes that are not raw-disk codes go to the store IOCTLs.
        return StoreCall(code, in, inSize, out, outSize, returned);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL CFlashStore::StoreCall(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    switch (code) {
    case IOCTL_STORE_GET_INFO:
        return GetInfo(out, outSize, returned);
    case IOCTL_STORE_DISMOUNT:
        return Dismount();
    case IOCTL_STORE_FORMAT:
        return Format();
    case IOCTL_STORE_CREATE_PARTITION:
        return CreatePartition(in, inSize);
    default:
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
}

ULONGLONG CFlashStore::FreeSectors() const
{
    ULONGLONG used = 0;
    for (const Partition& partition : m_partitions)
        used += partition.sectors;
    // The used sectors never exceed m_sectors, because CreatePartition checks a new partition
    // against this value.
    return m_sectors - used;
}

BOOL CFlashStore::GetInfo(BYTE* out, DWORD outSize, DWORD* returned)
{
    if (!out || outSize < sizeof(STOREINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    STOREINFO info{};
    info.cbSize = sizeof(info);
    std::memcpy(info.szDeviceName, u"DSK1:", 6 * sizeof(WCHAR));
    std::memcpy(info.szStoreName, u"NAND Flash", 11 * sizeof(WCHAR));
    info.snNumSectors = m_sectors;
    info.dwBytesPerSector = kBytesPerSector;
    info.snFreeSectors = FreeSectors();
    // The free space is one run, so the biggest partition that can be created equals it.
    info.snBiggestPartCreatable = info.snFreeSectors;
    info.dwPartitionCount = static_cast<DWORD>(m_partitions.size());
    for (const Partition& partition : m_partitions)
        info.dwMountCount += partition.mounted ? 1 : 0;
    std::memcpy(out, &info, sizeof(info));
    *returned = sizeof(info);
    return TRUE;
}

BOOL CFlashStore::Dismount()
{
    // Only marks partitions unmounted; they stay listed, and Format needs this first.
    for (Partition& partition : m_partitions)
        partition.mounted = false;
    return TRUE;
}

BOOL CFlashStore::Format()
{
    // Any mounted partition refuses the format, and Install's starting partition is mounted until
    // a dismount.
    for (const Partition& partition : m_partitions) {
        if (partition.mounted) {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
    }
    // The file system on the flash is the unit's "\NAND" folder.
    const std::string nand = platform::HostPath(u"\\NAND", true);
    // Errors while clearing are ignored, and an empty host path skips clearing. The partitions are
    // dropped either way.
    if (!nand.empty()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(nand, error))
            std::filesystem::remove_all(entry.path(), error);
    }
    m_partitions.clear();
    ++m_formats;
    NKDbgPrintfW(u"[DSK1] formatted\r\n");
    return TRUE;
}

BOOL CFlashStore::CreatePartition(const BYTE* in, DWORD inSize)
{
    if (!in || inSize != sizeof(STORE_PARTITION_REQUEST)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    STORE_PARTITION_REQUEST request;
    std::memcpy(&request, in, sizeof(request));
    // The copy is terminated before it is read, so a name without a terminator is cut to
    // PARTITIONNAMESIZE − 1 characters.
    request.szPartitionName[PARTITIONNAMESIZE - 1] = 0;
    const std::u16string name = request.szPartitionName;
    if (name.empty() || request.snNumSectors == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const Partition& partition : m_partitions) {
        if (partition.name == name) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    if (request.snNumSectors > FreeSectors()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // New partitions are mounted at once, so a later Format needs a dismount.
    m_partitions.push_back({name, request.snNumSectors, true});
    return TRUE;
}

// The raw areas.

DWORD CFlashStore::AreaSectors(Area area) const
{
    // The layout in effect is the constructor's until ReadLayout takes an existing file's header.
    switch (area) {
    case Area::BootLoader:
        return m_layout.bootSectors;
    case Area::Pages:
        return m_layout.pageSectors;
    case Area::Region0:
        return m_layout.region0Sectors;
    case Area::Region1:
        return m_layout.region1Sectors;
    }
    return 0;
}

std::uint64_t CFlashStore::AreaOffset(Area area) const
{
    std::uint64_t sectors = 0;
    // The areas lie in a fixed order after the header. Example: 2 boot sectors and 8 page sectors
    // put Region0 at the header plus 10 sectors, which is 11 sectors into the file.
    for (Area before : {Area::BootLoader, Area::Pages, Area::Region0, Area::Region1}) {
        if (before == area)
            break;
        sectors += AreaSectors(before);
    }
    return kHeaderBytes + sectors * kBytesPerSector;
}

void CFlashStore::ReadLayout() const
{
    BYTE header[kHeaderBytes] = {};
    // A short read or a wrong magic keeps the layout passed to the constructor.
    if (pread(m_medium, header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header))
        || std::memcmp(header, kMagic, sizeof(kMagic)) != 0)
        return;
    Layout layout;
    layout.bootSectors = platform::GetRawWord(header + 8);
    layout.pageSectors = platform::GetRawWord(header + 12);
    layout.region0Sectors = platform::GetRawWord(header + 16);
    layout.region1Sectors = platform::GetRawWord(header + 20);
    m_layout = layout;
}

bool CFlashStore::OpenMedium() const
{
    if (m_medium >= 0)
        return true;
    const std::string path = FlashFilePath();
    std::error_code error;
    // The board folder is made first; if that fails, the failure shows when open fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Without blocking and only a regular file: a FIFO, a folder or a link
    // in the medium's place is no flash.
    m_medium = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (m_medium < 0)
        return false;
    struct stat info {};
    if (fstat(m_medium, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_medium);
        m_medium = -1;
        return false;
    }
    // A file holding at least a header counts as existing and its layout is read. A shorter one is
    // written again as new.
    if (static_cast<std::uint64_t>(info.st_size) >= kHeaderBytes) {
        ReadLayout();
        return true;
    }
    // A new flash: erased areas (a sparse file), the header first.
    BYTE header[kHeaderBytes] = {};
    std::memcpy(header, kMagic, sizeof(kMagic));
    PutWord(header + 8, m_layout.bootSectors);
    PutWord(header + 12, m_layout.pageSectors);
    PutWord(header + 16, m_layout.region0Sectors);
    PutWord(header + 20, m_layout.region1Sectors);
    // The file's length ends where Region1 ends; ftruncate leaves the areas as holes that read
    // back as zero bytes.
    const std::uint64_t total = AreaOffset(Area::Region1) + std::uint64_t(m_layout.region1Sectors) * kBytesPerSector;
    if (pwrite(m_medium, header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header))
        || ftruncate(m_medium, static_cast<off_t>(total)) != 0) {
        ::close(m_medium);
        m_medium = -1;
        return false;
    }
    return true;
}

void CFlashStore::CloseMedium()
{
    if (m_medium >= 0)
        ::close(m_medium);
    m_medium = -1;
}

bool CFlashStore::Land(std::uint64_t offset, const BYTE* data, std::size_t size)
{
    // Example: a budget of 1000 with a 4096-byte write lands the first 1000 bytes, empties the
    // budget and cuts power. A budget of 0 writes nothing and cuts at once.
    std::size_t allowed = size;
    if (m_powerBudget)
        allowed = static_cast<std::size_t>(std::min<std::uint64_t>(size, *m_powerBudget));
    if (allowed > 0 && pwrite(m_medium, data, allowed, static_cast<off_t>(offset)) != static_cast<ssize_t>(allowed)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // Only bytes that reached the file are counted, including those of a cut write.
    m_written += allowed;
    if (m_powerBudget)
        *m_powerBudget -= allowed;
    if (allowed < size) {
        m_poweredOff = true;
        m_powerBudget.reset();
        NKDbgPrintfW(u"[DSK1] power cut\r\n");
        // The hook runs with m_lock held by Control, so it must not call the store's locking
        // members.
        if (m_powerCutHook)
            m_powerCutHook();
        SetLastError(ERROR_NOT_READY);
        return false;
    }
    return true;
}

bool CFlashStore::ReadMedium(std::uint64_t offset, BYTE* data, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so the loop continues. An end of file (0) or an
        // error fails the read.
        const ssize_t got = pread(m_medium, data + done, size - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

BOOL CFlashStore::RawWrite(Area area, const RawDiskRequest& request)
{
    // The range must lie inside the area, and the sum is taken in 64 bits so a large start cannot
    // wrap.
    if (!request.buffer || request.sectorCount == 0
        || std::uint64_t(request.startSector) + request.sectorCount > AreaSectors(area)) {
        SetLastError(ERROR_SECTOR_NOT_FOUND);
        return FALSE;
    }
    if (!OpenMedium()) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return Land(AreaOffset(area) + std::uint64_t(request.startSector) * kBytesPerSector, request.buffer,
                std::size_t(request.sectorCount) * kBytesPerSector);
}

BOOL CFlashStore::RawRead(const RawDiskRequest& request)
{
    // The image read serves only the page area.
    if (!request.buffer || request.sectorCount == 0
        || std::uint64_t(request.startSector) + request.sectorCount > AreaSectors(Area::Pages)) {
        SetLastError(ERROR_SECTOR_NOT_FOUND);
        return FALSE;
    }
    if (!OpenMedium()) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (!ReadMedium(AreaOffset(Area::Pages) + std::uint64_t(request.startSector) * kBytesPerSector, request.buffer,
                    std::size_t(request.sectorCount) * kBytesPerSector)) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    // Each of the next m_corruptReads successful reads flips every bit of its first byte.
    if (m_corruptReads > 0) {
        --m_corruptReads;
        request.buffer[0] ^= 0xFF;
    }
    return TRUE;
}

BOOL CFlashStore::UpdateBootLoader(const WCHAR* path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name;
    // At most kMaxPath characters are taken, so a longer path is cut there.
    while (name.size() < kMaxPath && path[name.size()] != 0)
        name.push_back(path[name.size()]);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW's own error is left as the last error.
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD capacity = m_layout.bootSectors * kBytesPerSector;
    // One byte more than the area is read, so a file larger than the area can be seen. Example:
    // with a capacity of 1024, a 1025-byte file reads 1025 and fails with ERROR_DISK_FULL.
    std::vector<BYTE> image(capacity + 1);
    DWORD length = 0;
    const BOOL read = ReadFile(file, image.data(), capacity + 1, &length, nullptr);
    CloseHandle(file);
    if (!read || length == 0 || length > capacity) {
        SetLastError(length > capacity ? ERROR_DISK_FULL : ERROR_INVALID_DATA);
        return FALSE;
    }
    if (!OpenMedium()) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    BYTE word[4];
    PutWord(word, length);
    // The image lands before its length word, so a cut during the image leaves the old length in
    // the header. && skips the word after a failed image.
    return Land(AreaOffset(Area::BootLoader), image.data(), length) && Land(kBootLengthAt, word, sizeof(word));
}

void CFlashStore::CutPowerAfter(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The budget counts bytes across all later raw writes until it runs out or PowerOn clears it.
    m_powerBudget = bytes;
}

void CFlashStore::OnPowerCut(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_powerCutHook = std::move(hook);
}

void CFlashStore::PowerOn()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_poweredOff = false;
    m_powerBudget.reset();
    // Closing the file makes the next access reopen it and read its header again.
    CloseMedium();
}

bool CFlashStore::PoweredOff() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_poweredOff;
}

void CFlashStore::CorruptNextReads(int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_corruptReads = count;
}

std::vector<BYTE> CFlashStore::ReadArea(Area area, DWORD startSector, DWORD sectorCount) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Reads here ignore the power state and the budget.
    if (!OpenMedium() || std::uint64_t(startSector) + sectorCount > AreaSectors(area))
        return {};
    std::vector<BYTE> bytes(std::size_t(sectorCount) * kBytesPerSector);
    if (!ReadMedium(AreaOffset(area) + std::uint64_t(startSector) * kBytesPerSector, bytes.data(), bytes.size()))
        return {};
    return bytes;
}

bool CFlashStore::WriteArea(Area area, DWORD startSector, const std::vector<BYTE>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Sectors are rounded up, so even 1 byte needs one whole sector inside the area.
    const std::uint64_t sectors = (bytes.size() + kBytesPerSector - 1) / kBytesPerSector;
    if (!OpenMedium() || startSector + sectors > AreaSectors(area))
        return false;
    const std::uint64_t offset = AreaOffset(area) + std::uint64_t(startSector) * kBytesPerSector;
    // Writes here skip Land: no budget, no power cut, and nothing counted in BytesWritten.
    return pwrite(m_medium, bytes.data(), bytes.size(), static_cast<off_t>(offset))
        == static_cast<ssize_t>(bytes.size());
}

std::vector<BYTE> CFlashStore::BootLoader() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    BYTE word[4] = {};
    if (!OpenMedium() || !ReadMedium(kBootLengthAt, word, sizeof(word)))
        return {};
    // The stored length is capped at the area's size, so the read stays inside the boot loader
    // area whatever word the header holds.
    const DWORD length = std::min(platform::GetRawWord(word), m_layout.bootSectors * kBytesPerSector);
    std::vector<BYTE> image(length);
    if (length > 0 && !ReadMedium(AreaOffset(Area::BootLoader), image.data(), length))
        return {};
    return image;
}

std::uint64_t CFlashStore::BytesWritten() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

void CFlashStore::RefuseOpen(DWORD error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_openError = error;
}

std::vector<CFlashStore::Partition> CFlashStore::Partitions() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_partitions;
}

bool CFlashStore::IsMounted() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Partition& partition : m_partitions)
        if (partition.mounted)
            return true;
    return false;
}

int CFlashStore::FormatCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_formats;
}

} // namespace sim

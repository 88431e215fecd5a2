#include "platform/base/PageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace platform {

namespace {

// Large buffers are mappings of their own size, on small pages: a huge
// page is zeroed whole by the kernel at its first touch and stays resident
// whole, so a 768 KB screen on one cost a 2 MB clear and 2 MB of memory.
constexpr std::size_t kPage = 4096;

// The length of the mapping that holds a large buffer of the given size.
std::size_t MappedLength(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

// A zeroed mapping of MappedLength(bytes); with populate, its pages present
// and writable; null when memory runs out.
void* MapZeroed(std::size_t bytes, bool populate)
{
    const std::size_t length = MappedLength(bytes);
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    // Kept off huge pages also where the kernel would use them unasked (a
    // first write would then make 2 MB resident, not 4 KB).
    madvise(data, length, MADV_NOHUGEPAGE);
    // Fault the pages in now, writable, in one call: a first write to a
    // page that was only mapped costs a fault of its own.
    if (populate && madvise(data, length, MADV_POPULATE_WRITE) != 0)
        std::memset(data, 0, bytes);
    return data;
}

// Buffers made on write are slices of whole pages of one range reserved
// once: made and freed without a mapping each (a picture loaded at start
// costs no system call for its pixels' memory). A freed slice gives its
// pages back to the system and is kept for the next buffer of its length,
// or cut for a shorter one; the range never grows. When it has no room a
// buffer is a mapping of its own, as it would be without the range.
class WritePages {
public:
    static WritePages& Get()
    {
        static WritePages* pages = new WritePages; // lives to the end of the process
        return *pages;
    }

    // A zeroed slice of length bytes (whole pages), or null for a mapping of
    // its own.
    void* Take(std::size_t length)
    {
        if (!m_base)
            return nullptr;
        std::lock_guard<std::mutex> hold(m_lock);
        auto slice = m_free.lower_bound(length);
        if (slice != m_free.end()) {
            const std::size_t have = slice->first, at = slice->second;
            m_free.erase(slice);
            if (have > length)
                m_free.emplace(have - length, at + length);
            return m_base + at;
        }
        if (kReserve - m_used < length)
            return nullptr;
        if (m_used + length > m_open) {
            // The range opens for writing a step at a time: the memory it
            // may use is accounted for as it is needed, not all at once.
            const std::size_t open = std::min(kReserve, (m_used + length + kOpenStep - 1) / kOpenStep * kOpenStep);
            if (mprotect(m_base + m_open, open - m_open, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            m_open = open;
        }
        m_used += length;
        return m_base + m_used - length;
    }

    // Takes a buffer back: false when it is not a slice of the range.
    bool Give(void* data, std::size_t length)
    {
        auto* at = static_cast<std::uint8_t*>(data);
        if (!m_base || at < m_base || at >= m_base + kReserve)
            return false;
        // Reads as zero again, and costs no memory until written.
        madvise(at, length, MADV_DONTNEED);
        std::lock_guard<std::mutex> hold(m_lock);
        m_free.emplace(length, static_cast<std::size_t>(at - m_base));
        return true;
    }

private:
    // Address space only, nothing committed before it opens: room for every
    // picture of the unit's screens loaded at once (the pixels decoded stay
    // under the picture budget; a slice is the place a picture's pixels go).
    static constexpr std::size_t kReserve = std::size_t{256} << 20;
    static constexpr std::size_t kOpenStep = std::size_t{8} << 20;

    WritePages()
    {
        void* base = mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED)
            return;
        madvise(base, kReserve, MADV_NOHUGEPAGE);
        m_base = static_cast<std::uint8_t*>(base);
    }

    std::uint8_t* m_base = nullptr;
    std::mutex m_lock;
    std::size_t m_used = 0;                         // the range's front, handed out
    std::size_t m_open = 0;                         // the part open for writing
    std::multimap<std::size_t, std::size_t> m_free; // length -> offset of a freed slice
};

// Large buffers freed lately, kept for the next ones of their sizes.
struct SpareMappings {
    static constexpr int kSlots = 4;
    std::mutex lock;
    void* data[kSlots] = {};
    std::size_t size[kSlots] = {};
    int next = 0; // the slot given up next when all are taken
};

SpareMappings& Spares()
{
    static SpareMappings spares;
    return spares;
}

void* TakeSpare(std::size_t bytes)
{
    SpareMappings& spares = Spares();
    std::lock_guard<std::mutex> hold(spares.lock);
    for (int i = 0; i < SpareMappings::kSlots; ++i)
        if (spares.data[i] && spares.size[i] == bytes)
            return std::exchange(spares.data[i], nullptr);
    return nullptr;
}

void KeepSpare(void* data, std::size_t bytes)
{
    SpareMappings& spares = Spares();
    void* old = nullptr;
    std::size_t oldSize = 0;
    {
        std::lock_guard<std::mutex> hold(spares.lock);
        int slot = -1;
        for (int i = 0; i < SpareMappings::kSlots && slot < 0; ++i)
            if (!spares.data[i])
                slot = i;
        if (slot < 0) {
            slot = spares.next;
            spares.next = (spares.next + 1) % SpareMappings::kSlots;
        }
        old = std::exchange(spares.data[slot], data);
        oldSize = std::exchange(spares.size[slot], bytes);
    }
    if (old)
        munmap(old, MappedLength(oldSize));
}

// Whether a buffer is a mapping of its own: a large one, or one made on
// write that is at least a page (a small one from the heap would be zeroed
// whole at once).
bool Mapped(std::size_t bytes, PageBuffer::Pages pages)
{
    return bytes >= (pages == PageBuffer::Pages::OnWrite ? kPage : PageBuffer::kMappedFrom);
}

} // namespace

PageBuffer::PageBuffer(std::size_t bytes, Pages pages) : m_pages(pages)
{
    if (bytes == 0)
        return;
    void* data = nullptr;
    if (!Mapped(bytes, pages)) {
        data = std::calloc(bytes, 1);
    } else if (pages == Pages::OnWrite) {
        if (!(data = WritePages::Get().Take(MappedLength(bytes))))
            data = MapZeroed(bytes, false);
    } else if ((data = TakeSpare(bytes)) != nullptr) {
        std::memset(data, 0, bytes);
    } else {
        data = MapZeroed(bytes, true);
    }
    if (data) {
        m_data = static_cast<std::uint8_t*>(data);
        m_size = bytes;
    }
}

PageBuffer::~PageBuffer()
{
    Free();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)), m_pages(other.m_pages)
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_pages = other.m_pages;
    }
    return *this;
}

bool PageBuffer::CanGiveBackPages() const
{
    return m_data && m_pages == Pages::OnWrite && Mapped(m_size, m_pages);
}

bool PageBuffer::GiveBackPages()
{
    // A private anonymous mapping reads as zero-fill pages again after this.
    return CanGiveBackPages() && madvise(m_data, MappedLength(m_size), MADV_DONTNEED) == 0;
}

void PageBuffer::Free()
{
    if (!m_data)
        return;
    if (!Mapped(m_size, m_pages))
        std::free(m_data);
    else if (m_pages == Pages::OnWrite) {
        if (!WritePages::Get().Give(m_data, MappedLength(m_size)))
            munmap(m_data, MappedLength(m_size));
    } else
        KeepSpare(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform

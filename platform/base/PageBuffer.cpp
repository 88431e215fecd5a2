#include "platform/base/PageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// The length of the pages that hold a large buffer of the given size.
std::size_t MappedLength(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

// A zeroed mapping of MappedLength(bytes), on small pages; with populate,
// its pages present and writable; null when memory runs out.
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

// A range of address space reserved once, of which buffers are slices of
// whole pages, made and freed without a mapping each. A freed slice joins
// its free neighbours and serves the next buffer that fits it best; the
// range never grows. When it has no room, a buffer is a mapping of its own.
//
// Buffers made on write come from a range of small pages: a freed slice
// gives its pages back, and reads as zero again.
//
// Large buffers written whole at once (screens, paint buffers) come from a
// range of huge pages, packed side by side: the first touch of a page costs
// a fault, and on a virtual machine a costly one, which a huge page pays
// once for 512 small ones (a 768 KB screen: one fault instead of 188). A
// freed slice keeps its pages for the next buffer (cleared when taken);
// every huge page that no buffer uses any more is given back whole.
//
// Large buffers written whole at once and kept long (a picture's RGB565
// form) come from a range of small pages of their own: among the screens'
// buffers they would hold those huge pages after the screens are gone. A
// freed slice keeps its pages for the next buffer, as on huge pages, until
// the unit gives the free slices' pages back once a change of screen has
// settled (GiveBackFree).
class PageRange {
public:
    enum class Kind : std::uint8_t { SmallPages, HugePages, KeptPages };

    PageRange(Kind kind, std::size_t reserve, std::size_t openStep)
        : m_kind(kind), m_reserve(reserve), m_openStep(openStep)
    {
        // Address space only, nothing committed before it opens; a range of
        // huge pages starts on one.
        const std::size_t align = kind == Kind::HugePages ? kHugePage : kPage;
        void* base = mmap(nullptr, reserve + align, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED)
            return;
        const auto at = reinterpret_cast<std::uintptr_t>(base);
        m_base = reinterpret_cast<std::uint8_t*>((at + align - 1) & ~(align - 1));
        madvise(m_base, reserve, kind == Kind::HugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    }

    // A zeroed slice of length bytes (whole pages), or null when the range
    // has no room.
    void* Take(std::size_t length)
    {
        if (!m_base)
            return nullptr;
        std::uint8_t* slice = nullptr;
        bool fresh = false; // never handed out before: reads as zero
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if (it->second >= length && (best == m_free.end() || it->second < best->second))
                    best = it;
            if (best != m_free.end()) {
                const auto [at, have] = *best;
                m_free.erase(best);
                if (have > length)
                    m_free.emplace(at + length, have - length);
                slice = m_base + at;
            } else if (m_reserve - m_used >= length && Open(m_used + length)) {
                slice = m_base + m_used;
                m_used += length;
                fresh = true;
            }
        }
        // A slice of huge or kept pages is made present now: a fresh one is
        // faulted in by the kernel in one call, zeroed; one handed out before
        // is cleared, a kept one first made present in one call (the settle
        // may have given its pages back).
        if (slice && m_kind != Kind::SmallPages) {
            const bool populated
                = (fresh || m_kind == Kind::KeptPages) && madvise(slice, length, MADV_POPULATE_WRITE) == 0;
            if (!fresh || !populated)
                std::memset(slice, 0, length);
        }
        return slice;
    }

    // Gives back the pages of every free slice (they read as zero again);
    // returns their bytes.
    std::size_t GiveBackFree()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::size_t bytes = 0;
        for (const auto& [offset, length] : m_free)
            if (madvise(m_base + offset, length, MADV_DONTNEED) == 0)
                bytes += length;
        return bytes;
    }

    // Takes a buffer back: false when it is not a slice of the range.
    bool Give(void* data, std::size_t length)
    {
        auto* at = static_cast<std::uint8_t*>(data);
        if (!m_base || at < m_base || at >= m_base + m_reserve)
            return false;
        if (m_kind == Kind::SmallPages)
            madvise(at, length, MADV_DONTNEED); // reads as zero again, costs nothing until written
        std::lock_guard<std::mutex> hold(m_lock);
        std::size_t offset = static_cast<std::size_t>(at - m_base), end = offset + length;
        auto next = m_free.lower_bound(offset);
        if (next != m_free.end() && next->first == end) {
            end += next->second;
            next = m_free.erase(next);
        }
        if (next != m_free.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == offset) {
                offset = before->first;
                m_free.erase(before);
            }
        }
        m_free.emplace(offset, end - offset);
        if (m_kind == Kind::HugePages) {
            // A free slice that reaches the range's front is followed by
            // nothing handed out: the huge page it ends in is free too.
            const std::size_t first = (offset + kHugePage - 1) / kHugePage * kHugePage;
            const std::size_t last = (end == m_used ? end + kHugePage - 1 : end) / kHugePage * kHugePage;
            if (last > first)
                madvise(m_base + first, last - first, MADV_DONTNEED);
        }
        return true;
    }

private:
    // Opens the range for writing up to the end given, a step at a time: the
    // memory it may use is accounted for as it is needed, not all at once.
    bool Open(std::size_t end)
    {
        if (end <= m_open)
            return true;
        const std::size_t open = std::min(m_reserve, (end + m_openStep - 1) / m_openStep * m_openStep);
        if (mprotect(m_base + m_open, open - m_open, PROT_READ | PROT_WRITE) != 0)
            return false;
        m_open = open;
        return true;
    }

    const Kind m_kind;
    const std::size_t m_reserve;
    const std::size_t m_openStep;
    std::uint8_t* m_base = nullptr;
    std::mutex m_lock;
    std::size_t m_used = 0;                    // the range's front, handed out
    std::size_t m_open = 0;                    // the part open for writing
    std::map<std::size_t, std::size_t> m_free; // offset -> length of a free slice
};

// Room for every picture of the unit's screens loaded at once (the pixels
// decoded stay under the picture budget; a slice is the place a picture's
// pixels go).
PageRange& OnWriteRange()
{
    static PageRange* range = new PageRange(PageRange::Kind::SmallPages, std::size_t{256} << 20, std::size_t{8} << 20);
    return *range;
}

// Room for the screen, its paint buffers and the large pictures of a page
// or two at once; more than that is mappings of their own.
PageRange& PopulatedRange()
{
    static PageRange* range = new PageRange(PageRange::Kind::HugePages, std::size_t{16} << 20, kHugePage);
    return *range;
}

// Room for the RGB565 forms of the pictures decoded at once (the pictures
// stay under the picture budget).
PageRange& KeptRange()
{
    static PageRange* range = new PageRange(PageRange::Kind::KeptPages, std::size_t{64} << 20, kHugePage);
    return *range;
}

PageRange& RangeFor(PageBuffer::Pages pages)
{
    switch (pages) {
    case PageBuffer::Pages::OnWrite:
        return OnWriteRange();
    case PageBuffer::Pages::Kept:
        return KeptRange();
    case PageBuffer::Pages::Populated:
        break;
    }
    return PopulatedRange();
}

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
    } else if ((data = RangeFor(pages).Take(MappedLength(bytes))) != nullptr) {
        // a slice of the range, zeroed
    } else if (pages != Pages::Populated) {
        data = MapZeroed(bytes, pages == Pages::Kept);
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

std::size_t PageBuffer::GiveBackFreeKeptPages()
{
    return KeptRange().GiveBackFree();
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
    else if (RangeFor(m_pages).Give(m_data, MappedLength(m_size))) {
        // back in the range
    } else if (m_pages != Pages::Populated)
        munmap(m_data, MappedLength(m_size));
    else
        KeepSpare(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform

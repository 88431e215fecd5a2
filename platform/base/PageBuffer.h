// Zeroed memory for pixels.
//
// A fresh anonymous mapping costs one page fault per page at its first
// touch, and on a virtual machine those faults are the largest part of the
// first paint (a full screen of 768 KB is 188 of them). Large buffers are
// therefore mapped at their own size (small pages, never a huge page that
// would be cleared and kept whole) with their pages populated in one call,
// and the last few
// freed are kept for the next buffers of their sizes, so that a screen-sized
// buffer made for every paint costs a clear, not a mapping.
//
// A buffer that is written only in parts and kept long (a texture page of
// which an atlas fills what its images need), or written later if ever (a
// picture decoded at its first use), is made with Pages::OnWrite instead:
// from a page on it is a mapping of its own whose pages cost memory from
// their first write on, the rest reading as zero for nothing; it is never
// kept for reuse, since clearing a reused one would touch every page again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PageBuffer {
public:
    // When the pages of a large buffer are made: all at once (a buffer that
    // is written whole, soon), or each at its first write.
    enum class Pages : std::uint8_t { Populated, OnWrite };

    PageBuffer() = default;
    // bytes zeroed bytes; empty when memory runs out.
    explicit PageBuffer(std::size_t bytes, Pages pages = Pages::Populated);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Gives the pages of a buffer made on write that is a mapping of its own
    // back to the system: the buffer stays where it is, at its size, and
    // reads as zero again, costing memory only for what is written from now
    // on. False, with nothing done, for any other buffer (from the heap, or
    // populated), whose memory is not its own to give.
    bool GiveBackPages();
    // Whether GiveBackPages would give the pages back.
    bool CanGiveBackPages() const;

    // Buffers from this size on are mappings of their own (made on write:
    // from a page on).
    static constexpr std::size_t kMappedFrom = 128 * 1024;

private:
    void Free();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    Pages m_pages = Pages::Populated;
};

} // namespace platform

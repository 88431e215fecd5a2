// Zeroed memory for pixels.
//
// A fresh anonymous page costs a fault at its first touch, and on a virtual
// machine those faults are the largest part of the first paint (a full
// screen of 768 KB is 188 of them, about 10 us each). Large buffers written
// whole at once (screens, paint buffers) are therefore packed side by side
// on huge pages, where one fault makes 2 MB present: a freed one's place
// serves the next buffer, cleared, and each huge page no buffer uses any
// more is given back. When that range is full, a buffer is a mapping of its
// own with its pages populated in one call, and the last few of those freed
// are kept for the next buffers of their sizes.
//
// A buffer that is written only in parts and kept long (a texture page of
// which an atlas fills what its images need), or written later if ever (a
// picture decoded at its first use), is made with Pages::OnWrite instead:
// from a page on it is a slice of whole small pages of a range reserved
// once, whose pages cost memory from their first write on, the rest reading
// as zero for nothing; a freed one gives its pages back.
//
// A buffer written whole at once but kept long, past the screens and paint
// buffers made around it (a picture's RGB565 form), is made with
// Pages::Kept: on small pages of a range of its own, populated in one call,
// so that it never holds a huge page of the screens' after they are gone; a
// freed one's pages serve the next, until GiveBackFreeKeptPages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PageBuffer {
public:
    // When the pages of a large buffer are made: all at once (a buffer that
    // is written whole, soon), each at its first write, or all at once for
    // a buffer kept long (above).
    enum class Pages : std::uint8_t { Populated, OnWrite, Kept };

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

    // Gives the pages of a buffer made on write of a page or more back to
    // the system: the buffer stays where it is, at its size, and
    // reads as zero again, costing memory only for what is written from now
    // on. False, with nothing done, for any other buffer (from the heap, or
    // populated), whose memory is not its own to give.
    bool GiveBackPages();
    // Whether GiveBackPages would give the pages back.
    bool CanGiveBackPages() const;
    // Gives back the pages that freed kept buffers left for the next ones;
    // returns their bytes.
    static std::size_t GiveBackFreeKeptPages();

    // Buffers from this size on are made of whole pages (made on write: from
    // a page on); smaller ones come from the heap.
    static constexpr std::size_t kMappedFrom = 128 * 1024;

private:
    void Free();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    Pages m_pages = Pages::Populated;
};

} // namespace platform

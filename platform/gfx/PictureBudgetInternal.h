// The memory of pictures decoded from their files at their first use
// (SHLoadDIBitmap): a screen's pictures are decoded when it shows, and
// without a limit every screen ever shown would keep its pictures decoded
// for good. Past the budget, the pixels of the pictures used least recently
// are given back to the system and decoded again from the file at their
// next use.
//
// Only a picture nobody can be reading is given back: not one selected into
// a DC or held for a blit (its surface has holders besides the bitmap), not
// one whose bits' address was handed out (GetObject's DIBSECTION) or that
// was drawn on (pinned for good: its pixels are no longer the file's), and
// never while it is being decoded. Its mapping stays where it is, so an
// address taken before can never dangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

namespace platform {

class BitmapObject;

// The decoded pictures kept: a few screens' worth. The largest screen seen
// decodes 2.8 MB of pictures (800x480 at 24 bits is 1.1 MB), so a screen's
// repaint never decodes again what it showed a moment before.
inline constexpr std::size_t kDecodedPictureBudget = 4 * 1024 * 1024;

class PictureBudget {
public:
    static PictureBudget& Get();

    // The picture's pixels were just decoded into bytes of memory of its own:
    // it counts from now on, as the one used last; then the pictures used
    // least recently are given back while the total is over the budget.
    void Decoded(const BitmapObject& picture, std::size_t bytes);
    // The picture was used: it becomes the one used last.
    void Used(const BitmapObject& picture);
    // The picture no longer counts (pinned, or gone).
    void Forget(const BitmapObject& picture);
    // Gives back, least recently used first, what is over the budget now:
    // pictures passed over while they were in use and let go since (a
    // screen that is gone) leave at once, not at the next decode. Returns
    // the bytes given back.
    std::size_t Trim();

    // The budget in bytes (tests set a small one); returns the one before.
    std::size_t SetLimit(std::size_t bytes);
    // What the decoded pictures that count take now.
    std::size_t Bytes() const;
    // Decodes and give-backs since the start, for tests and measurements.
    struct Counts {
        std::uint64_t decoded = 0;
        std::uint64_t givenBack = 0;
    };
    Counts Totals() const;

private:
    PictureBudget() = default;
    struct Entry {
        const BitmapObject* picture;
        std::size_t bytes;
    };
    void ForgetLocked(const BitmapObject& picture);
    std::size_t TrimLocked(const BitmapObject* keep);

    mutable std::mutex m_lock;
    std::list<Entry> m_order; // the one used least recently first
    std::unordered_map<const BitmapObject*, std::list<Entry>::iterator> m_where;
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDecodedPictureBudget;
    Counts m_counts;
};

} // namespace platform

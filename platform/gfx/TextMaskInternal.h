// Text coverage mixed onto surfaces in the text colour: a glyph's mask on
// its own, and a laid-out run's coverage composed once and kept ready to mix.
//
// Both draw the same pixels: a pixel of coverage a (0 .. 255) becomes the
// text colour mixed over it by a / 255 in 8-bit channels, 0 leaving it and
// 255 replacing it. RGB565 rows are mixed eight pixels at a time.
#pragma once

#include "platform/gfx/GdiInternal.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Mixes color over the surface through a coverage mask of width x height
// placed with its top-left at (gx, gy), inside clip (surface coordinates).
void BlendMask(Surface& s, const BYTE* mask, int width, int height, int gx, int gy, const RECT& clip, COLORREF color);

// The vector width RGB565 rows are mixed at: the widest the processor has
// unless a narrower one is asked for (every width gives the same pixels).
enum class MixWidth { kWidest, kPlain, kSse2, kAvx2, kAvx512 };
// Mixes at the given width from now on; false, changing nothing, when the
// processor lacks it.
bool UseMixWidth(MixWidth width);

// A row of a run's mask with coverage: a run of whole blocks, filled when
// fully covered, else mixed through coverage at offset.
struct MaskSpan {
    std::int16_t x = 0; // from the origin
    std::int16_t y = 0;
    std::uint16_t length = 0;
    bool solid = false;
    std::uint32_t offset = 0; // into the mask's coverage (mixed spans)
};

// One glyph's coverage in a run: its top-left relative to the run's origin
// (the pen's start on the baseline).
struct MaskPiece {
    const BYTE* coverage = nullptr; // width * height
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A run's coverage as rows of spans: solid spans (full coverage) are filled,
// the others mixed pixel by pixel without a test per pixel. A glyph that
// covers a pixel an earlier glyph covers goes to a later layer, drawn after,
// so every pixel is mixed glyph by glyph in the run's order, exactly as the
// glyphs drawn one by one would be.
class RunMask {
public:
    // Composes the pieces (in drawing order). False, leaving the mask
    // empty, when the run is too large to keep as a mask.
    bool Build(const MaskPiece* pieces, std::size_t count);
    void Clear();
    bool Built() const { return m_built; }
    // What the mask spans, from the origin: the glyphs' box widened to
    // whole blocks (a draw clipped to the glyphs' box alone cuts blocks).
    RECT Box() const { return m_box; }
    // Memory the mask holds.
    std::size_t Bytes() const;
    // Mixes color through the mask placed with its origin at (ox, oy),
    // inside clip (surface coordinates).
    void Draw(Surface& s, int ox, int oy, const RECT& clip, COLORREF color) const;

private:
    void AddRow(const BYTE* row, int width, int x0, int y);

    std::vector<MaskSpan> m_spans; // layer by layer, each row by row, left to right
    std::vector<BYTE> m_coverage;
    RECT m_box{0, 0, 0, 0}; // from the origin
    bool m_built = false;
};

} // namespace platform

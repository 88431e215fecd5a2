#include "platform/gfx/TextMaskInternal.h"

#include "platform/gfx/Color.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

constexpr int kMaskLimit = 8192;                 // a mask's spans stay within +-this of the origin
constexpr std::size_t kMaxMaskPixels = 1u << 20; // the composing canvas of one run
constexpr int kMaxLayers = 16;
constexpr int kBlock = 8; // pixels mixed at a time: spans are whole blocks of the mask's rows

// One colour channel of the colour mixed over the destination by a coverage.
BYTE Mix(int d, int c, int a)
{
    return static_cast<BYTE>(d + ((c - d) * a + (c > d ? 127 : -127)) / 255);
}

#if defined(__SSE2__)
// One channel of eight pixels, as 8-bit values in 16-bit lanes: Mix above
// exactly, computed as (d * (255 - a) + c * a + 127) / 255, which equals it
// for every d, c and a. The dividend stays below 2^16, and its quotient by
// 255 is (t * 0x8081) >> 23 for every such t.
[[gnu::always_inline]] inline __m128i MixLanes(__m128i d, __m128i c, __m128i a)
{
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i t
        = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_mullo_epi16(c, a)), _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Eight RGB565 pixels mixed through eight coverages (16-bit lanes).
[[gnu::always_inline]] inline __m128i Mix565x8(__m128i d, __m128i a, __m128i cr, __m128i cg, __m128i cb)
{
    const __m128i r5 = _mm_srli_epi16(d, 11);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3F));
    const __m128i b5 = _mm_and_si128(d, _mm_set1_epi16(0x1F));
    const __m128i r = MixLanes(_mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2)), cr, a);
    const __m128i g = MixLanes(_mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4)), cg, a);
    const __m128i b = MixLanes(_mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2)), cb, a);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xFC)), 3)),
                        _mm_srli_epi16(b, 3));
}
#endif

// n RGB565 pixels mixed one by one.
[[gnu::noinline]] void MixPixels565(WORD* p, const BYTE* m, int n, COLORREF color)
{
    const int cr = GetRValue(color), cg = GetGValue(color), cb = GetBValue(color);
    for (int i = 0; i < n; ++i) {
        const COLORREF d = FromRgb565(p[i]);
        p[i] = ToRgb565(RGB(Mix(GetRValue(d), cr, m[i]), Mix(GetGValue(d), cg, m[i]), Mix(GetBValue(d), cb, m[i])));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define WREN_WIDE_MIX 1
// The same sixteen pixels at a time, on processors with AVX2.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WideMixLanes(__m256i d, __m256i c, __m256i a)
{
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, keep), _mm256_mullo_epi16(c, a)),
                                       _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The pixels mixed, sixteen at a time, as far as whole blocks of sixteen go;
// returns how many.
[[gnu::target("avx2")]] int MixRow565Wide(WORD* p, const BYTE* m, int n, COLORREF color)
{
    const __m256i cr = _mm256_set1_epi16(GetRValue(color)), cg = _mm256_set1_epi16(GetGValue(color)),
                  cb = _mm256_set1_epi16(GetBValue(color));
    const __m256i g6Mask = _mm256_set1_epi16(0x3F), b5Mask = _mm256_set1_epi16(0x1F);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i r5 = _mm256_srli_epi16(d, 11);
        const __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(d, 5), g6Mask);
        const __m256i b5 = _mm256_and_si256(d, b5Mask);
        const __m256i r = WideMixLanes(_mm256_or_si256(_mm256_slli_epi16(r5, 3), _mm256_srli_epi16(r5, 2)), cr, a);
        const __m256i g = WideMixLanes(_mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4)), cg, a);
        const __m256i b = WideMixLanes(_mm256_or_si256(_mm256_slli_epi16(b5, 3), _mm256_srli_epi16(b5, 2)), cb, a);
        const __m256i out
            = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 8),
                                              _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3)),
                              _mm256_srli_epi16(b, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), out);
    }
    return i;
}
#endif

// n RGB565 pixels mixed through n coverages, a pixel unpacked to 8-bit
// channels, mixed and packed again (coverage 0 gives it back unchanged).
void MixRow565(WORD* p, const BYTE* m, int n, COLORREF color)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(GetRValue(color)), cg = _mm_set1_epi16(GetGValue(color)),
                  cb = _mm_set1_epi16(GetBValue(color));
    int i = 0;
#if defined(WREN_WIDE_MIX)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        i = MixRow565Wide(p, m, n, color);
#endif
    for (; i + 8 <= n; i += 8) {
        const __m128i a
            = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)), _mm_setzero_si128());
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), Mix565x8(d, a, cr, cg, cb));
    }
    if (i < n) // only where a clip cuts a block
        MixPixels565(p + i, m + i, n - i, color);
#else
    MixPixels565(p, m, n, color);
#endif
}

// How a row is written: RGB565 mixed in blocks, or pixel by pixel in 8-bit
// channels (24 and 32 bpp, RGB555).
struct Ink {
    Ink(const Surface& s, COLORREF c) : color(c), c565(ToRgb565(c)), rgb565(s.bitsPerPixel == 16 && !s.rgb555) {}
    COLORREF color;
    WORD c565;
    bool rgb565;
};

// Mixes the ink into n pixels of row y from column x through coverage m.
void MixRow(Surface& s, int y, int x, const BYTE* m, int n, const Ink& ink)
{
    if (ink.rgb565) {
        MixRow565(reinterpret_cast<WORD*>(s.Row(y)) + x, m, n, ink.color);
        return;
    }
    const int cr = GetRValue(ink.color), cg = GetGValue(ink.color), cb = GetBValue(ink.color);
    const int bpp = s.BytesPerPixel();
    BYTE* row = s.Row(y);
    for (int i = 0; i < n; ++i) {
        const int a = m[i];
        if (a == 0)
            continue;
        if (bpp == 2) { // RGB555
            const COLORREF d = ReadPixel(s, x + i, y);
            WritePixel(s, x + i, y, RGB(Mix(GetRValue(d), cr, a), Mix(GetGValue(d), cg, a), Mix(GetBValue(d), cb, a)));
            continue;
        }
        BYTE* p = row + static_cast<std::ptrdiff_t>(x + i) * bpp;
        p[0] = a == 255 ? static_cast<BYTE>(cb) : Mix(p[0], cb, a);
        p[1] = a == 255 ? static_cast<BYTE>(cg) : Mix(p[1], cg, a);
        p[2] = a == 255 ? static_cast<BYTE>(cr) : Mix(p[2], cr, a);
    }
}

// Fills n pixels of row y from column x with the ink (full coverage).
void FillRow(Surface& s, int y, int x, int n, const Ink& ink)
{
    if (ink.rgb565) {
        std::fill_n(reinterpret_cast<WORD*>(s.Row(y)) + x, n, ink.c565);
        return;
    }
    static const std::array<BYTE, 64> kFull = [] {
        std::array<BYTE, 64> full{};
        full.fill(255);
        return full;
    }();
    for (int i = 0; i < n; i += static_cast<int>(kFull.size()))
        MixRow(s, y, x + i, kFull.data(), std::min(n - i, static_cast<int>(kFull.size())), ink);
}

RECT Cover(const RECT& a, const RECT& b)
{
    if (IsEmpty(a))
        return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void BlendMask(Surface& s, const BYTE* mask, int width, int height, int gx, int gy, const RECT& clip, COLORREF color)
{
    const RECT r = Intersect(clip, RECT{gx, gy, gx + width, gy + height});
    if (IsEmpty(r))
        return;
    const Ink ink(s, color);
    for (int y = r.top; y < r.bottom; ++y)
        MixRow(s, y, r.left, mask + static_cast<std::ptrdiff_t>(y - gy) * width + (r.left - gx), r.right - r.left, ink);
}

void RunMask::Clear()
{
    m_spans.clear();
    m_spans.shrink_to_fit();
    m_coverage.clear();
    m_coverage.shrink_to_fit();
    m_box = RECT{0, 0, 0, 0};
    m_built = false;
}

std::size_t RunMask::Bytes() const
{
    return m_spans.capacity() * sizeof(Span) + m_coverage.capacity();
}

bool RunMask::Build(const MaskPiece* pieces, std::size_t count)
{
    Clear();
    RECT box{0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const MaskPiece& p = pieces[i];
        if (p.width > 0 && p.height > 0)
            box = Cover(box, RECT{p.left, p.top, p.left + p.width, p.top + p.height});
    }
    // Rows of whole blocks: the mask is widened to the right with
    // uncovered pixels.
    if (!IsEmpty(box))
        box.right = box.left + (box.right - box.left + kBlock - 1) / kBlock * kBlock;
    const std::size_t w = static_cast<std::size_t>(box.right - box.left);
    const std::size_t h = static_cast<std::size_t>(box.bottom - box.top);
    if (box.left < -kMaskLimit || box.top < -kMaskLimit || box.right > kMaskLimit || box.bottom > kMaskLimit
        || w * h > kMaxMaskPixels)
        return false;
    // Each piece on the first layer free at every pixel it covers.
    std::vector<BYTE> layers(w * h, 0), depth(w * h, 0);
    int layerCount = IsEmpty(box) ? 0 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const MaskPiece& p = pieces[i];
        const std::size_t at = static_cast<std::size_t>(p.top - box.top) * w + (p.left - box.left);
        int layer = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.coverage[y * p.width + x])
                    layer = std::max<int>(layer, depth[at + y * w + x]);
        if (layer >= kMaxLayers) {
            Clear();
            return false;
        }
        if (layer == layerCount)
            layers.resize(w * h * static_cast<std::size_t>(++layerCount), 0);
        BYTE* canvas = layers.data() + w * h * static_cast<std::size_t>(layer);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (const BYTE c = p.coverage[y * p.width + x]) {
                    canvas[at + y * w + x] = c;
                    depth[at + y * w + x] = static_cast<BYTE>(layer + 1);
                }
            }
        }
    }
    for (int layer = 0; layer < layerCount; ++layer)
        for (std::size_t y = 0; y < h; ++y)
            AddRow(layers.data() + w * (h * layer + y), static_cast<int>(w), box.left, box.top + static_cast<int>(y));
    m_spans.shrink_to_fit();
    m_coverage.shrink_to_fit();
    m_box = box;
    m_built = true;
    return true;
}

// The spans of one row of a layer (a whole number of blocks): runs of
// blocks that are fully covered (filled) or partly covered (mixed); blocks
// without coverage are left out.
void RunMask::AddRow(const BYTE* row, int width, int x0, int y)
{
    enum Kind { kNone, kSolid, kMixed };
    auto kindOf = [&](int at) {
        const BYTE* b = row + at;
        const bool any = std::any_of(b, b + kBlock, [](BYTE c) { return c != 0; });
        if (!any)
            return kNone;
        return std::all_of(b, b + kBlock, [](BYTE c) { return c == 255; }) ? kSolid : kMixed;
    };
    for (int at = 0; at < width;) {
        const Kind kind = kindOf(at);
        if (kind == kNone) {
            at += kBlock;
            continue;
        }
        int end = at + kBlock;
        while (end < width && kindOf(end) == kind)
            end += kBlock;
        Span span;
        span.x = static_cast<std::int16_t>(x0 + at);
        span.y = static_cast<std::int16_t>(y);
        span.length = static_cast<std::uint16_t>(end - at);
        span.solid = kind == kSolid;
        span.offset = static_cast<std::uint32_t>(m_coverage.size());
        if (!span.solid)
            m_coverage.insert(m_coverage.end(), row + at, row + end);
        m_spans.push_back(span);
        at = end;
    }
}

void RunMask::Draw(Surface& s, int ox, int oy, const RECT& clip, COLORREF color) const
{
    const RECT area = Intersect(clip, Offset(m_box, ox, oy));
    if (IsEmpty(area))
        return;
    const Ink ink(s, color);
    for (const Span& span : m_spans) {
        const int y = oy + span.y;
        if (y < area.top || y >= area.bottom)
            continue;
        const int x0 = ox + span.x;
        const int a = std::max<int>(x0, area.left), b = std::min<int>(x0 + span.length, area.right);
        if (a >= b)
            continue;
        if (span.solid)
            FillRow(s, y, a, b - a, ink);
        else if (ink.rgb565)
            MixRow565(reinterpret_cast<WORD*>(s.Row(y)) + a, m_coverage.data() + span.offset + (a - x0), b - a,
                      ink.color);
        else
            MixRow(s, y, a, m_coverage.data() + span.offset + (a - x0), b - a, ink);
    }
}

} // namespace platform

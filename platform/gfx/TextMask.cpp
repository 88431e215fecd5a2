/*
 * Draws anti-aliased coverage (0 none to 255 full) in one colour onto surfaces. BlendMask mixes a
 * plain rectangular mask straight in. RunMask::Build turns possibly overlapping pieces into rows
 * of spans, each either a solid fill or a mix through stored coverage, and Draw replays them
 * clipped at any origin. On RGB565 surfaces the work goes through a Mixer table that is picked on
 * first use as the widest the processor supports and can be replaced by UseMixWidth. Every other
 * format is mixed pixel by pixel with TextMaskMix. Spans are whole blocks of eight pixels, so the
 * vector kernels fall back to single pixels only where a clip cuts a block.
 */
#include "platform/gfx/TextMaskInternal.h"

#include "platform/gfx/Color.h"

#include <algorithm>
#include <array>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// Build refuses boxes beyond this, which keeps span coordinates well inside the 16-bit fields that
// hold them.
constexpr int kMaskLimit = 8192;                 // a mask's spans stay within +-this of the origin
// Build refuses a box with more pixels; each layer and the depth map take one byte per pixel of
// the box.
constexpr std::size_t kMaxMaskPixels = 1u << 20; // the composing canvas of one run
// Build fails when a piece would need a seventeenth layer, so at most sixteen pieces can stack on
// one inked pixel.
constexpr int kMaxLayers = 16;
// Build widens rows to a multiple of this, so every span's length is one too.
constexpr int kBlock = 8; // pixels mixed at a time: spans are whole blocks of the mask's rows

// One colour channel of the colour mixed over the destination by a coverage.
BYTE TextMaskMix(int d, int c, int a)
{
    // Rounds to nearest, with the bias following the sign because integer division truncates
    // toward zero. The result lies between d and c, so it fits a byte. Examples: d 0, c 255, a 128
    // gives 32767 / 255 = 128; d 255, c 0, a 128 gives 255 - 128 = 127; a 0 gives d.
    return static_cast<BYTE>(d + ((c - d) * a + (c > d ? 127 : -127)) / 255);
}

// n RGB565 pixels mixed one by one.
[[gnu::noinline]] void MixPixels565(WORD* p, const BYTE* m, int n, COLORREF color)
{
    // Widens each pixel to 8-bit channels, mixes each channel and packs the result back. Blocks
    // that a clip cuts end up here from every vector width.
    const int cr = GetRValue(color), cg = GetGValue(color), cb = GetBValue(color);
    for (int i = 0; i < n; ++i) {
        const COLORREF d = FromRgb565(p[i]);
        p[i] = ToRgb565(RGB(TextMaskMix(GetRValue(d), cr, m[i]), TextMaskMix(GetGValue(d), cg, m[i]),
                            TextMaskMix(GetBValue(d), cb, m[i])));
    }
}

// The part of a span inside the area, as pixels of the surface and their
// coverage; false when none.
struct Stretch {
    WORD* pixels;
    const BYTE* coverage; // null when solid
    int count;
};
// Clips one span to the area, moving the coverage pointer by as many pixels as the left edge
// moved, so each coverage byte stays with its pixel. Example: a span at x 10 of length 16 clipped
// at left 13 starts 3 bytes into its coverage and covers 13 pixels.
[[gnu::always_inline]] inline bool Inside(const MaskSpan& span, const BYTE* coverage, Surface& s, int ox, int oy,
                                          const RECT& area, Stretch& out)
{
    const int y = oy + span.y;
    if (y < area.top || y >= area.bottom)
        return false;
    const int x0 = ox + span.x;
    const int a = std::max<int>(x0, area.left), b = std::min<int>(x0 + span.length, area.right);
    if (a >= b)
        return false;
    out.pixels = reinterpret_cast<WORD*>(s.Row(y)) + a;
    out.coverage = span.solid ? nullptr : coverage + span.offset + (a - x0);
    out.count = b - a;
    return true;
}

// The ways RGB565 rows are mixed, one set per vector width.
struct Mixer {
    // n pixels through n coverages.
    void (*row)(WORD* p, const BYTE* m, int n, COLORREF color);
    // Every span of a mask, inside the area.
    void (*spans)(const MaskSpan* spans, std::size_t count, const BYTE* coverage, Surface& s, int ox, int oy,
                  const RECT& area, COLORREF color);
};

void PlainRow(WORD* p, const BYTE* m, int n, COLORREF color)
{
    MixPixels565(p, m, n, color);
}

void PlainSpans(const MaskSpan* spans, std::size_t count, const BYTE* coverage, Surface& s, int ox, int oy,
                const RECT& area, COLORREF color)
{
    // Solid spans are stored as the packed ink. That equals mixing at coverage 255, where
    // TextMaskMix returns c exactly.
    const WORD c565 = ToRgb565(color);
    Stretch st{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!Inside(spans[i], coverage, s, ox, oy, area, st))
            continue;
        if (st.coverage)
            MixPixels565(st.pixels, st.coverage, st.count, color);
        else
            std::fill_n(st.pixels, st.count, c565);
    }
}

// The vector kernels all compute, per 8-bit channel, exactly Mix above as
// (d * (255 - a) + c * a + 127) / 255, which equals it for every d, c and a:
// the dividend t stays below 2^16, and floor(t / 255) is h >> 7 with
// h = (t * 0x8081) >> 16 for every such t. The channels are unpacked to
// 8 bits and packed again by multiplies and masks:
//   red   (p & 0xF800) * 264 >> 16 = r5 << 3 | r5 >> 2   packed (h & 0x7C00) << 1
//   green (p & 0x07E0) * 8320 >> 16 = g6 << 2 | g6 >> 4  packed (h >> 4) & 0x07E0
//   blue  (p << 11) * 264 >> 16 = b5 << 3 | b5 >> 2      packed h >> 10
constexpr short kOpen5 = 264, kOpen6 = 8320, kByDivisor = static_cast<short>(0x8081);

#if defined(__SSE2__)
struct Ink8 {
    explicit Ink8(COLORREF color)
        : r(_mm_set1_epi16(GetRValue(color))), g(_mm_set1_epi16(GetGValue(color))), b(_mm_set1_epi16(GetBValue(color))),
          c565(_mm_set1_epi16(static_cast<short>(ToRgb565(color))))
    {
    }
    __m128i r, g, b, c565;
};

[[gnu::always_inline]] inline __m128i MixLanes8(__m128i d, __m128i c, __m128i a, __m128i keep)
{
    // t is at most 255 * 255 + 127 = 65152, so it fits an unsigned 16-bit lane even though the
    // multiplies and adds wrap as 16-bit.
    const __m128i t
        = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_mullo_epi16(c, a)), _mm_set1_epi16(127));
    // The result is h, the mixed byte times 128 plus low bits, not the byte itself; the packing
    // below reads its high bits.
    return _mm_mulhi_epu16(t, _mm_set1_epi16(kByDivisor));
}

// Eight RGB565 pixels mixed through eight coverages (16-bit lanes).
[[gnu::always_inline]] inline __m128i Mix565x8(__m128i d, __m128i a, const Ink8& ink)
{
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i r = MixLanes8(
        _mm_mulhi_epu16(_mm_and_si128(d, _mm_set1_epi16(static_cast<short>(0xF800))), _mm_set1_epi16(kOpen5)), ink.r, a,
        keep);
    const __m128i g
        = MixLanes8(_mm_mulhi_epu16(_mm_and_si128(d, _mm_set1_epi16(0x07E0)), _mm_set1_epi16(kOpen6)), ink.g, a, keep);
    const __m128i b = MixLanes8(_mm_mulhi_epu16(_mm_slli_epi16(d, 11), _mm_set1_epi16(kOpen5)), ink.b, a, keep);
    // Takes each channel's top bits from h: red bits 10 to 14 move to 11 to 15, and green bits 9
    // to 14 move to 5 to 10. For blue, h >> 10 suffices because h stays below 32768 when the byte
    // is at most 255.
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0x7C00)), 1),
                                     _mm_and_si128(_mm_srli_epi16(g, 4), _mm_set1_epi16(0x07E0))),
                        _mm_srli_epi16(b, 10));
}

[[gnu::always_inline]] inline void MixRun8(WORD* p, const BYTE* m, int n, const Ink8& ink, COLORREF color)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Eight coverage bytes widened to eight 16-bit lanes with zero upper bytes.
        const __m128i a
            = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)), _mm_setzero_si128());
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), Mix565x8(d, a, ink));
    }
    if (i < n) // only where a clip cuts a block
        MixPixels565(p + i, m + i, n - i, color);
}

[[gnu::always_inline]] inline void FillRun8(WORD* p, int n, const Ink8& ink)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), ink.c565);
    for (; i < n; ++i)
        p[i] = static_cast<WORD>(_mm_cvtsi128_si32(ink.c565));
}

void Sse2Row(WORD* p, const BYTE* m, int n, COLORREF color)
{
    MixRun8(p, m, n, Ink8(color), color);
}

void Sse2Spans(const MaskSpan* spans, std::size_t count, const BYTE* coverage, Surface& s, int ox, int oy,
               const RECT& area, COLORREF color)
{
    const Ink8 ink(color);
    Stretch st{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!Inside(spans[i], coverage, s, ox, oy, area, st))
            continue;
        if (st.coverage)
            MixRun8(st.pixels, st.coverage, st.count, ink, color);
        else
            FillRun8(st.pixels, st.count, ink);
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define WREN_WIDE_MIX 1
// The same sixteen pixels at a time, on processors with AVX2.
struct Ink16 {
    // These functions carry AVX2 instructions whatever the build flags, so they may run only after
    // MixerFor has found AVX2 on the processor.
    [[gnu::target("avx2")]] explicit Ink16(COLORREF color)
        : r(_mm256_set1_epi16(GetRValue(color))), g(_mm256_set1_epi16(GetGValue(color))),
          b(_mm256_set1_epi16(GetBValue(color))), c565(_mm256_set1_epi16(static_cast<short>(ToRgb565(color))))
    {
    }
    __m256i r, g, b, c565;
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MixLanes16(__m256i d, __m256i c, __m256i a, __m256i keep)
{
    const __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, keep), _mm256_mullo_epi16(c, a)),
                                       _mm256_set1_epi16(127));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(kByDivisor));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Mix565x16(__m256i d, __m256i a, const Ink16& ink)
{
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i r = MixLanes16(_mm256_mulhi_epu16(_mm256_and_si256(d, _mm256_set1_epi16(static_cast<short>(0xF800))),
                                                    _mm256_set1_epi16(kOpen5)),
                                 ink.r, a, keep);
    const __m256i g = MixLanes16(
        _mm256_mulhi_epu16(_mm256_and_si256(d, _mm256_set1_epi16(0x07E0)), _mm256_set1_epi16(kOpen6)), ink.g, a, keep);
    const __m256i b
        = MixLanes16(_mm256_mulhi_epu16(_mm256_slli_epi16(d, 11), _mm256_set1_epi16(kOpen5)), ink.b, a, keep);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0x7C00)), 1),
                                           _mm256_and_si256(_mm256_srli_epi16(g, 4), _mm256_set1_epi16(0x07E0))),
                           _mm256_srli_epi16(b, 10));
}

// Sixteen at a time, then a last block of eight at half width.
[[gnu::target("avx2"), gnu::always_inline]] inline void MixRun16(WORD* p, const BYTE* m, int n, const Ink16& ink,
                                                                 COLORREF color)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        // Sixteen coverage bytes zero-extended to sixteen 16-bit lanes.
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), Mix565x16(d, a, ink));
    }
    if (i + 8 <= n) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)));
        // Only eight pixels are loaded into the low half. The cast leaves the upper half's
        // contents undefined, but only the low half is stored.
        const __m256i d = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm256_castsi256_si128(Mix565x16(d, a, ink)));
        i += 8;
    }
    if (i < n) // only where a clip cuts a block
        MixPixels565(p + i, m + i, n - i, color);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void FillRun16(WORD* p, int n, const Ink16& ink)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), ink.c565);
    for (; i < n; ++i)
        p[i] = static_cast<WORD>(_mm256_extract_epi16(ink.c565, 0));
}

[[gnu::target("avx2")]] void Avx2Row(WORD* p, const BYTE* m, int n, COLORREF color)
{
    MixRun16(p, m, n, Ink16(color), color);
}

[[gnu::target("avx2")]] void Avx2Spans(const MaskSpan* spans, std::size_t count, const BYTE* coverage, Surface& s,
                                       int ox, int oy, const RECT& area, COLORREF color)
{
    const Ink16 ink(color);
    Stretch st{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!Inside(spans[i], coverage, s, ox, oy, area, st))
            continue;
        if (st.coverage)
            MixRun16(st.pixels, st.coverage, st.count, ink, color);
        else
            FillRun16(st.pixels, st.count, ink);
    }
}

// Thirty-two pixels at a time on processors with AVX-512 (BW): a span's
// last pixels, however few, through a lane mask, without a pixel loop.
#define WREN_AVX512 "avx512f,avx512bw,avx512vl,bmi2"
struct Ink32 {
    [[gnu::target(WREN_AVX512)]] explicit Ink32(COLORREF color)
        : r(_mm512_set1_epi16(GetRValue(color))), g(_mm512_set1_epi16(GetGValue(color))),
          b(_mm512_set1_epi16(GetBValue(color))), c565(_mm512_set1_epi16(static_cast<short>(ToRgb565(color))))
    {
    }
    __m512i r, g, b, c565;
};

[[gnu::target(WREN_AVX512), gnu::always_inline]] inline __m512i MixLanes32(__m512i d, __m512i c, __m512i a,
                                                                           __m512i keep)
{
    const __m512i t = _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(d, keep), _mm512_mullo_epi16(c, a)),
                                       _mm512_set1_epi16(127));
    return _mm512_mulhi_epu16(t, _mm512_set1_epi16(kByDivisor));
}

[[gnu::target(WREN_AVX512), gnu::always_inline]] inline __m512i Mix565x32(__m512i d, __m512i a, const Ink32& ink)
{
    const __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    const __m512i r = MixLanes32(_mm512_mulhi_epu16(_mm512_and_si512(d, _mm512_set1_epi16(static_cast<short>(0xF800))),
                                                    _mm512_set1_epi16(kOpen5)),
                                 ink.r, a, keep);
    const __m512i g = MixLanes32(
        _mm512_mulhi_epu16(_mm512_and_si512(d, _mm512_set1_epi16(0x07E0)), _mm512_set1_epi16(kOpen6)), ink.g, a, keep);
    const __m512i b
        = MixLanes32(_mm512_mulhi_epu16(_mm512_slli_epi16(d, 11), _mm512_set1_epi16(kOpen5)), ink.b, a, keep);
    return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(r, _mm512_set1_epi16(0x7C00)), 1),
                                           _mm512_and_si512(_mm512_srli_epi16(g, 4), _mm512_set1_epi16(0x07E0))),
                           _mm512_srli_epi16(b, 10));
}

[[gnu::target(WREN_AVX512), gnu::always_inline]] inline void MixRun32(WORD* p, const BYTE* m, int n, const Ink32& ink)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i a = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i)));
        const __m512i d = _mm512_loadu_si512(p + i);
        _mm512_storeu_si512(p + i, Mix565x32(d, a, ink));
    }
    if (i < n) { // masked stores are slower: only for the last pixels
        // Example: 5 pixels left gives the lanes 0x1F. Masked loads zero the other lanes and read
        // no memory past the span, and the masked store writes only those lanes.
        const __mmask32 lanes = _bzhi_u32(~0u, static_cast<unsigned>(n - i));
        const __m512i a = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, m + i));
        const __m512i d = _mm512_maskz_loadu_epi16(lanes, p + i);
        _mm512_mask_storeu_epi16(p + i, lanes, Mix565x32(d, a, ink));
    }
}

[[gnu::target(WREN_AVX512), gnu::always_inline]] inline void FillRun32(WORD* p, int n, const Ink32& ink)
{
    for (int i = 0; i < n; i += 32) {
        // Full blocks use every lane; the last, partial block uses a mask of its remaining count.
        const __mmask32 lanes = n - i >= 32 ? ~__mmask32{0} : _bzhi_u32(~0u, static_cast<unsigned>(n - i));
        _mm512_mask_storeu_epi16(p + i, lanes, ink.c565);
    }
}

[[gnu::target(WREN_AVX512)]] void Avx512Row(WORD* p, const BYTE* m, int n, COLORREF color)
{
    MixRun32(p, m, n, Ink32(color));
}

[[gnu::target(WREN_AVX512)]] void Avx512Spans(const MaskSpan* spans, std::size_t count, const BYTE* coverage,
                                              Surface& s, int ox, int oy, const RECT& area, COLORREF color)
{
    const Ink32 ink(color);
    Stretch st{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!Inside(spans[i], coverage, s, ox, oy, area, st))
            continue;
        if (st.coverage)
            MixRun32(st.pixels, st.coverage, st.count, ink);
        else
            FillRun32(st.pixels, st.count, ink);
    }
}
#endif

constexpr Mixer kPlain{PlainRow, PlainSpans};
#if defined(__SSE2__)
constexpr Mixer kSse2{Sse2Row, Sse2Spans};
#endif
#if defined(WREN_WIDE_MIX)
constexpr Mixer kAvx2{Avx2Row, Avx2Spans};
constexpr Mixer kAvx512{Avx512Row, Avx512Spans};
#endif

// The mixer of a width; null when the processor lacks it.
const Mixer* MixerFor(MixWidth width)
{
#if defined(WREN_WIDE_MIX)
    // Prepares the processor feature data that the __builtin_cpu_supports checks below read,
    // including when this runs during static initialisation.
    __builtin_cpu_init();
#endif
    switch (width) {
    case MixWidth::kPlain:
        return &kPlain;
    case MixWidth::kSse2:
#if defined(__SSE2__)
        return &kSse2;
#else
        return nullptr;
#endif
    case MixWidth::kAvx2:
#if defined(WREN_WIDE_MIX)
        return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
#else
        return nullptr;
#endif
    case MixWidth::kAvx512:
#if defined(WREN_WIDE_MIX)
        // The AVX-512 kernels use the byte and word instructions, their 256-bit forms and
        // _bzhi_u32, so all three features are checked.
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
                && __builtin_cpu_supports("bmi2")
            ? &kAvx512
            : nullptr;
#else
        return nullptr;
#endif
    case MixWidth::kWidest:
        break;
    }
    // kWidest tries each width from the widest down. Plain is always available, so the result is
    // never null.
    for (MixWidth w : {MixWidth::kAvx512, MixWidth::kAvx2, MixWidth::kSse2})
        if (const Mixer* m = MixerFor(w))
            return m;
    return &kPlain;
}

std::atomic<const Mixer*>& Chosen()
{
    // Picked on the first call; the language makes this initialisation happen once even when
    // threads race to it.
    static std::atomic<const Mixer*> chosen{MixerFor(MixWidth::kWidest)};
    return chosen;
}

const Mixer& ActiveMixer()
{
    // Relaxed ordering is enough: the pointer only ever names one of the constant Mixer objects
    // above, and no other memory has to be published with it.
    return *Chosen().load(std::memory_order_relaxed);
}

// How a row is written: RGB565 mixed in blocks, or pixel by pixel in 8-bit
// channels (24 and 32 bpp, RGB555).
struct Ink {
    // Only 16-bit surfaces not flagged RGB555 take the RGB565 mixers.
    Ink(const Surface& s, COLORREF c) : color(c), c565(ToRgb565(c)), rgb565(s.bitsPerPixel == 16 && !s.rgb555) {}
    COLORREF color;
    WORD c565;
    bool rgb565;
};

// Mixes the ink into n pixels of row y from column x through coverage m.
void MixRow(Surface& s, int y, int x, const BYTE* m, int n, const Ink& ink)
{
    if (ink.rgb565) {
        ActiveMixer().row(reinterpret_cast<WORD*>(s.Row(y)) + x, m, n, ink.color);
        return;
    }
    const int cr = GetRValue(ink.color), cg = GetGValue(ink.color), cb = GetBValue(ink.color);
    const int bpp = s.BytesPerPixel();
    BYTE* row = s.Row(y);
    for (int i = 0; i < n; ++i) {
        const int a = m[i];
        // Uncovered pixels are neither read nor written.
        if (a == 0)
            continue;
        // RGB555 has no kernel of its own: each pixel is read, mixed and written back through the
        // general pixel functions.
        if (bpp == 2) { // RGB555
            const COLORREF d = ReadPixel(s, x + i, y);
            WritePixel(s, x + i, y,
                       RGB(TextMaskMix(GetRValue(d), cr, a), TextMaskMix(GetGValue(d), cg, a),
                           TextMaskMix(GetBValue(d), cb, a)));
            continue;
        }
        BYTE* p = row + static_cast<std::ptrdiff_t>(x + i) * bpp;
        // 24 and 32 bpp are mixed in place as bytes blue, green, red, and in 32 bpp the fourth
        // byte is never written. Full coverage writes the ink exactly.
        p[0] = a == 255 ? static_cast<BYTE>(cb) : TextMaskMix(p[0], cb, a);
        p[1] = a == 255 ? static_cast<BYTE>(cg) : TextMaskMix(p[1], cg, a);
        p[2] = a == 255 ? static_cast<BYTE>(cr) : TextMaskMix(p[2], cr, a);
    }
}

// Fills n pixels of row y from column x with the ink (full coverage).
void FillRow(Surface& s, int y, int x, int n, const Ink& ink)
{
    if (ink.rgb565) {
        std::fill_n(reinterpret_cast<WORD*>(s.Row(y)) + x, n, ink.c565);
        return;
    }
    // Non-565 fills go through MixRow with this table of full coverage, 64 pixels at a time: 150
    // pixels take chunks of 64, 64 and 22. The table is built once, on first use.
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
    // An empty a (the starting value) yields b, so the first piece's rectangle seeds the box
    // instead of stretching {0, 0, 0, 0} to reach it.
    if (IsEmpty(a))
        return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void BlendMask(Surface& s, const BYTE* mask, int width, int height, int gx, int gy, const RECT& clip, COLORREF color)
{
    // The mask is placed at (gx, gy) and clipped. Each row then starts (r.left - gx) bytes into
    // its mask row, for example 2 bytes in when gx is 10 and the clip starts at 12.
    const RECT r = Intersect(clip, RECT{gx, gy, gx + width, gy + height});
    if (IsEmpty(r))
        return;
    const Ink ink(s, color);
    for (int y = r.top; y < r.bottom; ++y)
        MixRow(s, y, r.left, mask + static_cast<std::ptrdiff_t>(y - gy) * width + (r.left - gx), r.right - r.left, ink);
}

void RunMask::Clear()
{
    // Drops capacity as well as contents, so Bytes, which counts capacity, falls back too.
    m_spans.clear();
    m_spans.shrink_to_fit();
    m_coverage.clear();
    m_coverage.shrink_to_fit();
    m_box = RECT{0, 0, 0, 0};
    m_built = false;
}

std::size_t RunMask::Bytes() const
{
    return m_spans.capacity() * sizeof(MaskSpan) + m_coverage.capacity();
}

bool RunMask::Build(const MaskPiece* pieces, std::size_t count)
{
    // Starting from empty means any failure below leaves the mask empty and unbuilt.
    Clear();
    RECT box{0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const MaskPiece& p = pieces[i];
        // Pieces with no area neither grow the box nor add pixels.
        if (p.width > 0 && p.height > 0)
            box = Cover(box, RECT{p.left, p.top, p.left + p.width, p.top + p.height});
    }
    // Rows of whole blocks: the mask is widened to the right with
    // uncovered pixels.
    if (!IsEmpty(box))
        box.right = box.left + (box.right - box.left + kBlock - 1) / kBlock * kBlock;
    // After the widening w is a multiple of kBlock; pieces spanning 13 columns give a box 16 wide.
    const std::size_t w = static_cast<std::size_t>(box.right - box.left);
    const std::size_t h = static_cast<std::size_t>(box.bottom - box.top);
    // An empty piece list gives w = h = 0, passes, and builds a mask with no spans.
    if (box.left < -kMaskLimit || box.top < -kMaskLimit || box.right > kMaskLimit || box.bottom > kMaskLimit
        || w * h > kMaxMaskPixels)
        return false;
    // Each piece on the first layer free at every pixel it covers.
    std::vector<BYTE> layers(w * h, 0), depth(w * h, 0);
    int layerCount = IsEmpty(box) ? 0 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const MaskPiece& p = pieces[i];
        const std::size_t at = static_cast<std::size_t>(p.top - box.top) * w + (p.left - box.left);
        // depth holds one more than the top layer inked at each pixel, so the piece lands just
        // above every piece already inking one of its pixels. Pieces sharing no inked pixel share
        // a layer. Example: A goes on layer 0, B overlapping A on layer 1, and C touching neither
        // back on layer 0.
        int layer = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.coverage[y * p.width + x])
                    layer = std::max<int>(layer, depth[at + y * w + x]);
        if (layer >= kMaxLayers) {
            Clear();
            return false;
        }
        // depth never exceeds layerCount, so at most one canvas is added. The canvases lie one
        // after another, and resizing keeps the earlier ones.
        if (layer == layerCount)
            layers.resize(w * h * static_cast<std::size_t>(++layerCount), 0);
        BYTE* canvas = layers.data() + w * h * static_cast<std::size_t>(layer);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // Only inked pixels are written, so a piece's zero coverage never erases another
                // piece's ink on the same layer.
                if (const BYTE c = p.coverage[y * p.width + x]) {
                    canvas[at + y * w + x] = c;
                    depth[at + y * w + x] = static_cast<BYTE>(layer + 1);
                }
            }
        }
    }
    // Spans are emitted layer by layer, so Draw mixes later pieces over earlier ones where they
    // overlap.
    for (int layer = 0; layer < layerCount; ++layer)
        for (std::size_t y = 0; y < h; ++y)
            AddRow(layers.data() + w * (h * layer + y), static_cast<int>(w), box.left, box.top + static_cast<int>(y));
    // Trims the vectors, which grew span by span, so Bytes reports close to what is used.
    m_spans.shrink_to_fit();
    m_coverage.shrink_to_fit();
    m_box = box;
    m_built = true;
    return true;
}

// The spans of one row of a layer (a whole number of blocks). Each span
// costs a fixed amount to draw beside its pixels, so short stretches are
// joined: covered blocks separated by at most kJoinGap empty blocks make one
// mixed span (the empty pixels mixed by coverage 0 and the fully covered
// ones by 255 give the pixels a fill and no draw give). Only runs of at
// least kLongSolid fully covered blocks stay filled spans of their own.
void RunMask::AddRow(const BYTE* row, int width, int x0, int y)
{
    constexpr int kJoinGap = 2, kLongSolid = 4;
    const int blocks = width / kBlock;
    auto empty = [&](int block) {
        const BYTE* b = row + block * kBlock;
        return std::all_of(b, b + kBlock, [](BYTE c) { return c == 0; });
    };
    auto full = [&](int block) {
        const BYTE* b = row + block * kBlock;
        return std::all_of(b, b + kBlock, [](BYTE c) { return c == 255; });
    };
    auto emit = [&](int from, int to, bool solid) { // blocks [from, to)
        MaskSpan span;
        span.x = static_cast<std::int16_t>(x0 + from * kBlock);
        span.y = static_cast<std::int16_t>(y);
        span.length = static_cast<std::uint16_t>((to - from) * kBlock);
        span.solid = solid;
        // Set for solid spans too, although they store no coverage.
        span.offset = static_cast<std::uint32_t>(m_coverage.size());
        // Mixed spans keep their bytes for whole blocks, including the empty blocks joined in
        // between.
        if (!solid)
            m_coverage.insert(m_coverage.end(), row + from * kBlock, row + to * kBlock);
        m_spans.push_back(span);
    };
    int start = -1, last = -1; // the open span's first and last covered block
    for (int b = 0; b <= blocks; ++b) {
        const bool covered = b < blocks && !empty(b);
        // Example: covered blocks 0 and 3, with two empty between, stay one mixed span of four
        // blocks; covered blocks 0 and 4 become two spans.
        if (covered && start >= 0 && b - last - 1 > kJoinGap) {
            emit(start, last + 1, false);
            start = -1;
        }
        // Measures a run of full blocks from here. Example: blocks partial, five full, empty,
        // partial give a mixed span [0, 1), a solid span [1, 6) and a mixed span [7, 8).
        if (covered && full(b)) {
            int end = b + 1;
            while (end < blocks && full(end))
                ++end;
            if (end - b >= kLongSolid) {
                if (start >= 0)
                    emit(start, last + 1, false);
                emit(b, end, true);
                start = -1;
                // Skips past the solid run; the loop's increment brings b to end. The next covered
                // block opens a new span without measuring its gap from the solid one.
                b = end - 1;
                continue;
            }
        }
        if (covered) {
            if (start < 0)
                start = b;
            last = b;
        }
    }
    if (start >= 0)
        emit(start, last + 1, false);
}

void RunMask::Draw(Surface& s, int ox, int oy, const RECT& clip, COLORREF color) const
{
    // The mask's box moved to the origin and clipped; an empty result returns before any span is
    // visited.
    const RECT area = Intersect(clip, Offset(m_box, ox, oy));
    if (IsEmpty(area))
        return;
    const Ink ink(s, color);
    // RGB565 goes to the active mixer's span routine, which clips each span as the loop below
    // does.
    if (ink.rgb565) {
        ActiveMixer().spans(m_spans.data(), m_spans.size(), m_coverage.data(), s, ox, oy, area, color);
        return;
    }
    // Clips as Inside does, then fills solid spans and mixes the rest, with the coverage shifted
    // by the clipped amount.
    for (const MaskSpan& span : m_spans) {
        const int y = oy + span.y;
        if (y < area.top || y >= area.bottom)
            continue;
        const int x0 = ox + span.x;
        const int a = std::max<int>(x0, area.left), b = std::min<int>(x0 + span.length, area.right);
        if (a >= b)
            continue;
        if (span.solid)
            FillRow(s, y, a, b - a, ink);
        else
            MixRow(s, y, a, m_coverage.data() + span.offset + (a - x0), b - a, ink);
    }
}

bool UseMixWidth(MixWidth width)
{
    // An unsupported width returns false and keeps the current mixer.
    const Mixer* mixer = MixerFor(width);
    if (!mixer)
        return false;
    // With a relaxed store, a thread drawing at the same time may keep using the previous mixer
    // for a while. By the equality above, that mixer gives the same pixels.
    Chosen().store(mixer, std::memory_order_relaxed);
    return true;
}

} // namespace platform

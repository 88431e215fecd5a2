#include "Source/devices/video/JpegEncoder.h"

#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define WREN_JPEG_AVX2 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace devices {

namespace {

// The typical tables of the JPEG standard, Annex K.1, in row order.
constexpr BYTE kLuminanceBase[64]
    = {16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
       69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
       81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
constexpr BYTE kChrominanceBase[64]
    = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
       99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

constexpr std::array<BYTE, 64> kZigZag
    = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
       41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
       30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The typical Huffman tables, Annex K.3: 16 counts, then the values.
struct HuffmanSpec {
    BYTE classAndId;
    BYTE counts[16];
    std::vector<BYTE> values;
};

const HuffmanSpec& Spec(int which)
{
    static const HuffmanSpec specs[4] = {
        {0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x10,
         {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
         {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
          0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
          0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
          0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
          0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
          0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
          0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
          0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
          0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
        {0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x11,
         {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
         {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
          0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
          0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
          0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
          0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
          0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
          0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
          0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
          0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
    };
    return specs[which];
}

enum { kLumaDc = 0, kLumaAc = 1, kChromaDc = 2, kChromaAc = 3 };

// The codes of a table, by value.
struct HuffmanCodes {
    std::array<std::uint16_t, 256> code{};
    std::array<BYTE, 256> length{};
};

HuffmanCodes Codes(const HuffmanSpec& spec)
{
    HuffmanCodes codes;
    std::uint16_t code = 0;
    std::size_t k = 0;
    for (int bits = 1; bits <= 16; ++bits) {
        for (int i = 0; i < spec.counts[bits - 1]; ++i, ++k) {
            codes.code[spec.values[k]] = code++;
            codes.length[spec.values[k]] = static_cast<BYTE>(bits);
        }
        code = static_cast<std::uint16_t>(code << 1);
    }
    return codes;
}

const HuffmanCodes& CodesOf(int which)
{
    static const HuffmanCodes codes[4] = {Codes(Spec(0)), Codes(Spec(1)), Codes(Spec(2)), Codes(Spec(3))};
    return codes[which];
}

// Where the entropy-coded bits stand: the end of the data, and the bits not
// yet a whole byte at the top of a 64-bit word. A block's codes go through a
// copy of it held in registers (a store through the data's pointer could
// otherwise touch it, as the compiler sees it).
struct BitCursor {
    BYTE* at;
    std::uint64_t bits;
    int count;

    // count (at most 27) bits, nothing above them in bits. The word is
    // stored whole, eight bytes, after every code; the end moves on by the
    // bytes completed and the word keeps the rest. No branch per code: the
    // 0xFF bytes are stuffed with a zero afterwards, as the data is copied
    // out.
    [[gnu::always_inline]] void Put(std::uint64_t value, int length)
    {
        bits |= value << (64 - count - length);
        count += length;
        const std::uint64_t word = __builtin_bswap64(bits);
        std::memcpy(at, &word, 8);
        at += count >> 3;
        bits <<= count & ~7;
        count &= 7;
    }
};

// The entropy-coded data, its storage grown ahead of each row of blocks and
// never cleared.
class BitWriter {
public:
    // The most one block's bits take (64 codes of at most 27 bits) and the
    // eight bytes a store reaches past them.
    static constexpr std::size_t kBlockBytes = 256;

    explicit BitWriter(std::size_t capacity)
        : m_data(std::make_unique_for_overwrite<BYTE[]>(capacity)),
          m_end(m_data.get() + capacity), m_cursor{m_data.get(), 0, 0}
    {
    }
    BitCursor& Cursor() { return m_cursor; }
    // Room for the next blocks.
    void Reserve(std::size_t blocks)
    {
        const std::size_t need = blocks * kBlockBytes;
        if (static_cast<std::size_t>(m_end - m_cursor.at) >= need)
            return;
        const std::size_t used = static_cast<std::size_t>(m_cursor.at - m_data.get());
        const std::size_t capacity = std::max(2 * static_cast<std::size_t>(m_end - m_data.get()), used + need);
        auto data = std::make_unique_for_overwrite<BYTE[]>(capacity);
        std::memcpy(data.get(), m_data.get(), used);
        m_data = std::move(data);
        m_cursor.at = m_data.get() + used;
        m_end = m_data.get() + capacity;
    }
    // The last byte filled with one bits; the data onto out, each 0xFF
    // followed by a zero.
    void Finish(std::vector<BYTE>* out)
    {
        if (m_cursor.count > 0)
            *m_cursor.at++ = static_cast<BYTE>(m_cursor.bits >> 56 | 0xFFu >> m_cursor.count);
        m_cursor.count = 0;
        const BYTE* from = m_data.get();
        const BYTE* const end = m_cursor.at;
        const std::size_t size = static_cast<std::size_t>(end - from);
        out->reserve(out->size() + size + size / 128 + 2);
        while (from < end) {
            const auto* mark = static_cast<const BYTE*>(std::memchr(from, 0xFF, static_cast<std::size_t>(end - from)));
            if (!mark) {
                out->insert(out->end(), from, end);
                break;
            }
            out->insert(out->end(), from, mark + 1);
            out->push_back(0);
            from = mark + 1;
        }
    }

private:
    std::unique_ptr<BYTE[]> m_data;
    BYTE* m_end;
    BitCursor m_cursor;
};

// The block's coefficients as the DCT leaves them: transposed, the one of
// row u and column v at v * 8 + u. The zig-zag order over them, and for
// each row of that layout and each pattern of its non-zero entries, their
// bits in zig-zag order.
int Stored(int rowOrder)
{
    return rowOrder % 8 * 8 + rowOrder / 8;
}

struct StoredOrder {
    std::array<BYTE, 64> zigZag{};                        // zig-zag position to stored index
    std::array<std::array<std::uint64_t, 256>, 8> mask{}; // stored row, its non-zero pattern
};

const StoredOrder& Order()
{
    static const StoredOrder order = [] {
        StoredOrder o;
        std::array<int, 64> position{}; // stored index to zig-zag position
        for (int k = 0; k < 64; ++k) {
            o.zigZag[k] = static_cast<BYTE>(Stored(kZigZag[k]));
            position[o.zigZag[k]] = k;
        }
        for (int row = 0; row < 8; ++row)
            for (int pattern = 0; pattern < 256; ++pattern)
                for (int c = 0; c < 8; ++c)
                    if (pattern >> c & 1)
                        o.mask[row][pattern] |= std::uint64_t{1} << position[row * 8 + c];
        return o;
    }();
    return order;
}

// Which of the 64 values are not 0, bit i for value i.
std::uint64_t NonZero(const int* values)
{
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    for (int i = 0; i < 64; i += 16) {
        const auto at
            = [values, i](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i + j)); };
        // Narrowing saturates, so a value not 0 stays not 0.
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(at(0), at(4)), _mm_packs_epi32(at(8), at(12)));
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        mask |= static_cast<std::uint64_t>(~zero & 0xFFFF) << i;
    }
#else
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(values[i] != 0) << i;
#endif
    return mask;
}

// The scaled divisors of the floating-point DCT (its outputs come scaled by
// these factors), in the stored layout.
struct Divisors {
    alignas(32) float inverse[64];
};

Divisors DivisorsOf(const JpegTable& table)
{
    static constexpr double kScale[8]
        = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};
    Divisors d{};
    for (int at = 0; at < 64; ++at)
        d.inverse[Stored(at)] = static_cast<float>(1.0 / (table[at] * kScale[at / 8] * kScale[at % 8] * 8.0));
    return d;
}

// A block quantised: its coefficients in the stored layout and the mask of
// those not 0 in zig-zag order.
struct Quantised {
    alignas(32) int q[64];
    std::uint64_t nonzero;
};

// Quantised by the divisors, rounded to the nearest by an offset: every
// coefficient lies well inside +-16384.
inline int Quantise(float coefficient, float inverse)
{
    return static_cast<int>(coefficient * inverse + 16384.5f) - 16384;
}

// A row of a block, eight floats: the compiler's own vector type, which it
// turns into the widest instructions the function it lands in may use.
using Lanes = float __attribute__((vector_size(32)));

// One pass of the floating-point forward DCT of the Arai, Agui and Nakajima
// kind down the eight columns of a block at once, a row in each vector. The
// plain transform and the wide one both run it, so that their coefficients
// are the same to the last bit (no fused multiply-add in either).
[[gnu::always_inline]] inline void DctLanes(Lanes* d)
{
    const Lanes tmp0 = d[0] + d[7];
    const Lanes tmp7 = d[0] - d[7];
    const Lanes tmp1 = d[1] + d[6];
    const Lanes tmp6 = d[1] - d[6];
    const Lanes tmp2 = d[2] + d[5];
    const Lanes tmp5 = d[2] - d[5];
    const Lanes tmp3 = d[3] + d[4];
    const Lanes tmp4 = d[3] - d[4];

    Lanes tmp10 = tmp0 + tmp3;
    const Lanes tmp13 = tmp0 - tmp3;
    Lanes tmp11 = tmp1 + tmp2;
    Lanes tmp12 = tmp1 - tmp2;
    d[0] = tmp10 + tmp11;
    d[4] = tmp10 - tmp11;
    const Lanes z1 = (tmp12 + tmp13) * 0.707106781f;
    d[2] = tmp13 + z1;
    d[6] = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const Lanes z5 = (tmp10 - tmp12) * 0.382683433f;
    const Lanes z2 = 0.541196100f * tmp10 + z5;
    const Lanes z4 = 1.306562965f * tmp12 + z5;
    const Lanes z3 = tmp11 * 0.707106781f;
    const Lanes z11 = tmp7 + z3;
    const Lanes z13 = tmp7 - z3;
    d[5] = z13 + z2;
    d[3] = z13 - z2;
    d[1] = z11 + z4;
    d[7] = z11 - z4;
}

void DctColumns(float* d)
{
    Lanes rows[8];
    std::memcpy(rows, d, sizeof(rows));
    DctLanes(rows);
    std::memcpy(d, rows, sizeof(rows));
}

// The forward DCT of a block in row order: down its columns, turned, down
// its columns again; the coefficients come transposed (Stored).
void ForwardDct(float* d)
{
    DctColumns(d);
    float t[64];
#if defined(__SSE2__)
    // Turned four by four: each 4 x 4 square moves, turned, to its mirror.
    for (int r = 0; r < 8; r += 4)
        for (int c = 0; c < 8; c += 4) {
            __m128 row0 = _mm_loadu_ps(d + (r + 0) * 8 + c);
            __m128 row1 = _mm_loadu_ps(d + (r + 1) * 8 + c);
            __m128 row2 = _mm_loadu_ps(d + (r + 2) * 8 + c);
            __m128 row3 = _mm_loadu_ps(d + (r + 3) * 8 + c);
            _MM_TRANSPOSE4_PS(row0, row1, row2, row3);
            _mm_storeu_ps(t + (c + 0) * 8 + r, row0);
            _mm_storeu_ps(t + (c + 1) * 8 + r, row1);
            _mm_storeu_ps(t + (c + 2) * 8 + r, row2);
            _mm_storeu_ps(t + (c + 3) * 8 + r, row3);
        }
#else
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            t[c * 8 + r] = d[r * 8 + c];
#endif
    DctColumns(t);
    std::memcpy(d, t, sizeof(t));
}

struct PlainTransform {
    // The 64 samples in row order.
    static void Run(const BYTE* samples, const Divisors& divisors, Quantised* out)
    {
        float d[64];
        for (int i = 0; i < 64; ++i)
            d[i] = static_cast<float>(samples[i]) - 128.0f;
        ForwardDct(d);
        for (int i = 0; i < 64; ++i)
            out->q[i] = Quantise(d[i], divisors.inverse[i]);
        const StoredOrder& order = Order();
        const std::uint64_t stored = NonZero(out->q);
        std::uint64_t nonzero = 0;
        for (int row = 0; row < 8; ++row)
            nonzero |= order.mask[row][stored >> (row * 8) & 0xFF];
        out->nonzero = nonzero;
    }
};

#if defined(WREN_JPEG_AVX2)
// The transform eight lanes wide: rows into columns between the passes.
[[gnu::target("avx2"), gnu::always_inline]] inline void Turn8(__m256* r)
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

struct WideTransform {
    [[gnu::target("avx2")]] static void Run(const BYTE* samples, const Divisors& divisors, Quantised* out)
    {
        __m256 d[8];
        for (int r = 0; r < 8; ++r) {
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + r * 8));
            d[r] = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight)), _mm256_set1_ps(128.0f));
        }
        DctLanes(d);
        Turn8(d);
        DctLanes(d);
        const StoredOrder& order = Order();
        std::uint64_t nonzero = 0;
        for (int r = 0; r < 8; ++r) {
            const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(d[r], _mm256_load_ps(divisors.inverse + r * 8)),
                                                _mm256_set1_ps(16384.5f));
            const __m256i q = _mm256_sub_epi32(_mm256_cvttps_epi32(scaled), _mm256_set1_epi32(16384));
            _mm256_store_si256(reinterpret_cast<__m256i*>(out->q + r * 8), q);
            const int zero = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(q, _mm256_setzero_si256())));
            nonzero |= order.mask[r][~zero & 0xFF];
        }
        out->nonzero = nonzero;
    }
};
#endif

// The bits of a value not 0 and their count (the category).
[[gnu::always_inline]] inline int Category(int value)
{
    return 32 - __builtin_clz(static_cast<unsigned>(value < 0 ? -value : value));
}

// One component's blocks: the transform, then the codes.
template <class Transform> class BlockCoder {
public:
    BlockCoder(BitWriter* out, int dc, int ac, const JpegTable& table)
        : m_out(out), m_dc(CodesOf(dc)), m_ac(CodesOf(ac)), m_divisors(DivisorsOf(table))
    {
    }
    // The 64 samples in row order.
    [[gnu::always_inline]] void Code(const BYTE* samples)
    {
        Quantised block;
        Transform::Run(samples, m_divisors, &block);
        const int* q = block.q;
        BitCursor out = m_out->Cursor();
        const int diff = q[0] - m_previousDc;
        m_previousDc = q[0];
        if (diff == 0)
            Put(&out, m_dc, 0);
        else
            PutValue(&out, m_dc, 0, diff);
        const StoredOrder& order = Order();
        int last = 0;
        for (std::uint64_t ac = block.nonzero & ~std::uint64_t{1}; ac; ac &= ac - 1) {
            const int k = __builtin_ctzll(ac);
            int run = k - last - 1;
            while (run > 15) {
                Put(&out, m_ac, 0xF0);
                run -= 16;
            }
            PutValue(&out, m_ac, run, q[order.zigZag[k]]);
            last = k;
        }
        if (last != 63)
            Put(&out, m_ac, 0x00);
        m_out->Cursor() = out;
    }

private:
    [[gnu::always_inline]] static void Put(BitCursor* out, const HuffmanCodes& codes, int symbol)
    {
        out->Put(codes.code[symbol], codes.length[symbol]);
    }
    // The code of the run and the value's category, then the value's bits,
    // in one go.
    [[gnu::always_inline]] static void PutValue(BitCursor* out, const HuffmanCodes& codes, int run, int value)
    {
        const int bits = Category(value);
        const int symbol = run << 4 | bits;
        const std::uint32_t extra = static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << bits) - 1);
        out->Put(static_cast<std::uint64_t>(codes.code[symbol]) << bits | extra, codes.length[symbol] + bits);
    }

    BitWriter* m_out;
    const HuffmanCodes& m_dc;
    const HuffmanCodes& m_ac;
    Divisors m_divisors;
    int m_previousDc = 0;
};

// Eight samples of a row from left, the last one repeated past the edge.
[[gnu::always_inline]] inline void TakeRow(BYTE* to, const BYTE* row, int left, int last)
{
    if (left + 8 <= last + 1) {
        std::memcpy(to, row + left, 8);
    } else {
        for (int x = 0; x < 8; ++x)
            to[x] = row[std::min(left + x, last)];
    }
}

// The frame's blocks, 16 x 8 pixels at a time: two luma blocks side by
// side, then one of each chroma (the planes' rows taken for two lines
// each); edges repeat the last row and column.
template <class Transform> [[gnu::always_inline]] inline void CodeFrame(const JpegFrame& f, int level, BitWriter* bits)
{
    BlockCoder<Transform> luma(bits, kLumaDc, kLumaAc, JpegQuantTable(false, level));
    BlockCoder<Transform> cb(bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    BlockCoder<Transform> cr(bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    const int chromaWidth = (f.width + 1) / 2;
    const int chromaHeight = (f.height + 1) / 2;
    const std::size_t rowBlocks = static_cast<std::size_t>((f.width + 15) / 16) * 4;
    alignas(16) BYTE block[64];
    for (int my = 0; my < f.height; my += 8) {
        bits->Reserve(rowBlocks);
        const BYTE* lumaRows[8];
        const BYTE* cbRows[8];
        const BYTE* crRows[8];
        for (int y = 0; y < 8; ++y) {
            lumaRows[y] = f.y + static_cast<std::size_t>(std::min(my + y, f.height - 1)) * f.width;
            const std::size_t chromaRow = static_cast<std::size_t>(std::min((my + y) / 2, chromaHeight - 1));
            cbRows[y] = f.u + chromaRow * chromaWidth;
            crRows[y] = f.v + chromaRow * chromaWidth;
        }
        for (int mx = 0; mx < f.width; mx += 16) {
            for (int half = 0; half < 2; ++half) {
                for (int y = 0; y < 8; ++y)
                    TakeRow(block + y * 8, lumaRows[y], mx + half * 8, f.width - 1);
                luma.Code(block);
            }
            for (int y = 0; y < 8; ++y)
                TakeRow(block + y * 8, cbRows[y], mx / 2, chromaWidth - 1);
            cb.Code(block);
            for (int y = 0; y < 8; ++y)
                TakeRow(block + y * 8, crRows[y], mx / 2, chromaWidth - 1);
            cr.Code(block);
        }
    }
}

void CodePlain(const JpegFrame& f, int level, BitWriter* bits)
{
    CodeFrame<PlainTransform>(f, level, bits);
}

#if defined(WREN_JPEG_AVX2)
// Eight lanes wide, and the bit counts and shifts by the processor's own
// instructions.
[[gnu::target("avx2,bmi,bmi2,lzcnt")]] void CodeWide(const JpegFrame& f, int level, BitWriter* bits)
{
    CodeFrame<WideTransform>(f, level, bits);
}

bool HasWide()
{
    static const bool has = [] {
        __builtin_cpu_init();
        // LZCNT is bit 5 of ECX in the extended features (not every
        // compiler's __builtin_cpu_supports knows its name).
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        const bool lzcnt = __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 5));
        return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")
            && __builtin_cpu_supports("bmi2");
    }();
    return has;
}
#endif

void JpegEncoderPut16(std::vector<BYTE>* out, int value)
{
    out->push_back(static_cast<BYTE>(value >> 8));
    out->push_back(static_cast<BYTE>(value));
}

// Little-endian words of the TIFF part.
void PutLe16(std::vector<BYTE>* out, int value)
{
    out->push_back(static_cast<BYTE>(value));
    out->push_back(static_cast<BYTE>(value >> 8));
}

void PutLe32(std::vector<BYTE>* out, DWORD value)
{
    PutLe16(out, static_cast<int>(value & 0xFFFF));
    PutLe16(out, static_cast<int>(value >> 16));
}

void PutEntry(std::vector<BYTE>* out, int tag, int type, DWORD count, DWORD value)
{
    PutLe16(out, tag);
    PutLe16(out, type);
    PutLe32(out, count);
    PutLe32(out, value);
}

void PutPadded(std::vector<BYTE>* out, const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out->push_back(i < std::strlen(text) ? static_cast<BYTE>(text[i]) : 0);
}

} // namespace

JpegTable JpegQuantTable(bool chroma, int level)
{
    const BYTE* base = chroma ? kChrominanceBase : kLuminanceBase;
    JpegTable table{};
    for (int i = 0; i < 64; ++i) {
        const int halved = (base[i] + 1) / 2;
        table[i] = static_cast<BYTE>(std::clamp((halved * level + 4) >> 3, 1, 255));
    }
    return table;
}

const std::array<BYTE, 64>& JpegZigZag()
{
    return kZigZag;
}

std::array<DWORD, 32> JpegRegisterWords(const JpegTable& table)
{
    const auto reciprocal = [](int q) -> DWORD {
        if (q <= 1)
            return 4095;
        const DWORD r = static_cast<DWORD>((4096 + q / 2) / q);
        return r == 16 ? 1 : r;
    };
    std::array<DWORD, 32> words{};
    for (int k = 0; k < 64; k += 2)
        words[k / 2] = (reciprocal(table[kZigZag[k + 1]]) << 12) + reciprocal(table[kZigZag[k]]);
    return words;
}

int XxJpegEncoder::ChunkLines(int width)
{
    return width > 800 ? 16 : width > 400 ? 32 : 64;
}

int XxJpegEncoder::ChunkBytes(int width)
{
    return width * (width > 800 ? 32 : width > 400 ? 64 : 128);
}

std::vector<BYTE> XxJpegEncoder::ExifHeader(int width, int height, int level)
{
    std::vector<BYTE> h;
    h.reserve(kJpegHeaderBytes);
    h.insert(h.end(), {0xFF, 0xD8, 0xFF, 0xE1});
    JpegEncoderPut16(&h, 104); // APP1's length: its end (108) - 4
    h.insert(h.end(), {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0x00});
    PutLe32(&h, 8); // IFD0
    PutLe16(&h, 3);
    PutEntry(&h, 0x010F, 2, 20, 50); // Make
    PutEntry(&h, 0x0110, 2, 20, 70); // Model
    PutEntry(&h, 0x8769, 4, 1, 90);  // the Exif IFD
    PutLe32(&h, 0);
    PutPadded(&h, "TELECHIPS", 20);
    PutPadded(&h, "TELECHIPS TCCXXX", 20);
    PutLe16(&h, 0); // the Exif IFD: no entries, no next
    PutLe32(&h, 0);

    h.insert(h.end(), {0xFF, 0xDB, 0x00, 0x84});
    for (bool chroma : {false, true}) {
        h.push_back(chroma ? 1 : 0);
        const JpegTable table = JpegQuantTable(chroma, level);
        for (int k = 0; k < 64; ++k)
            h.push_back(table[kZigZag[k]]);
    }

    h.insert(h.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08});
    JpegEncoderPut16(&h, height);
    JpegEncoderPut16(&h, width);
    h.insert(h.end(), {0x03, 0x01, 0x21, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01});

    h.insert(h.end(), {0xFF, 0xC4, 0x01, 0xA2});
    for (int which = 0; which < 4; ++which) {
        const HuffmanSpec& spec = Spec(which);
        h.push_back(spec.classAndId);
        h.insert(h.end(), spec.counts, spec.counts + 16);
        h.insert(h.end(), spec.values.begin(), spec.values.end());
    }

    h.insert(h.end(), {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});
    return h;
}

bool XxJpegEncoder::HasWidth(JpegWidth width)
{
#if defined(WREN_JPEG_AVX2)
    return width != JpegWidth::kAvx2 || HasWide();
#else
    return width != JpegWidth::kAvx2;
#endif
}

std::vector<BYTE> XxJpegEncoder::EncodeData(const JpegFrame& f, int level, JpegWidth width)
{
    std::vector<BYTE> out;
    if (!f.y || !f.u || !f.v || f.width <= 0 || f.height <= 0 || f.width > kJpegMaxWidth || f.height > kJpegMaxHeight)
        return out;
    // Room for half a byte a pixel, more than a busy camera picture takes at
    // these tables; noise takes more, and the room grows.
    BitWriter bits(static_cast<std::size_t>(f.width) * f.height / 2);
#if defined(WREN_JPEG_AVX2)
    if (width != JpegWidth::kPlain && HasWide())
        CodeWide(f, level, &bits);
    else
        CodePlain(f, level, &bits);
#else
    (void)width;
    CodePlain(f, level, &bits);
#endif
    bits.Finish(&out);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

BOOL XxJpegEncoder::EncodeToFile(LPCWSTR path, const JpegFrame& frame)
{
    const std::vector<BYTE> data = EncodeData(frame);
    if (data.empty())
        return FALSE;
    const std::vector<BYTE> header = ExifHeader(frame.width, frame.height);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(file, header.data(), static_cast<DWORD>(header.size()), &written, nullptr)
        && written == header.size();
    ok = ok && WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr)
        && written == data.size();
    CloseHandle(file);
    // A file cut short is no capture: it goes.
    if (!ok)
        DeleteFileW(path);
    return ok;
}

} // namespace devices

#include "Source/devices/video/JpegEncoder.h"

#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// The entropy-coded bytes, 0xFF stuffed with a zero. The bits gather in a
// 64-bit word and leave it four bytes at a time, straight into the output's
// storage (grown ahead of each block); four bytes without an 0xFF among
// them, the usual case, go as one word.
class BitWriter {
public:
    // The most one block's data takes, stuffing included: 64 codes of at
    // most 27 bits, each byte possibly doubled.
    static constexpr std::size_t kBlockBytes = 512;

    explicit BitWriter(std::vector<BYTE>* out) : m_out(out), m_used(out->size()) {}
    // Room for the next block.
    void Reserve()
    {
        if (m_out->size() - m_used < kBlockBytes)
            m_out->resize(std::max(m_out->capacity(),
                                   m_out->size() + std::max<std::size_t>(m_out->size() / 2, 64 * kBlockBytes)));
    }
    // count (at most 27) bits, the last ones of bits.
    void Put(std::uint32_t bits, int count)
    {
        m_bits = m_bits << count | (bits & ((1u << count) - 1));
        m_count += count;
        if (m_count >= 32) {
            m_count -= 32;
            Emit(static_cast<std::uint32_t>(m_bits >> m_count));
        }
    }
    // The last byte filled with one bits; the output cut to what was
    // written.
    void Flush()
    {
        while (m_count >= 8) {
            m_count -= 8;
            Byte(static_cast<BYTE>(m_bits >> m_count));
        }
        if (m_count > 0)
            Byte(static_cast<BYTE>((m_bits << (8 - m_count)) | ((1u << (8 - m_count)) - 1)));
        m_count = 0;
        m_out->resize(m_used);
    }

private:
    void Byte(BYTE byte)
    {
        BYTE* at = m_out->data() + m_used;
        at[0] = byte;
        at[1] = 0;
        m_used += byte == 0xFF ? 2 : 1;
    }
    void Emit(std::uint32_t word)
    {
        const std::uint32_t inverse = ~word; // an 0xFF byte of word is a zero byte here
        if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
            const BYTE bytes[4] = {static_cast<BYTE>(word >> 24), static_cast<BYTE>(word >> 16),
                                   static_cast<BYTE>(word >> 8), static_cast<BYTE>(word)};
            std::memcpy(m_out->data() + m_used, bytes, 4);
            m_used += 4;
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte(static_cast<BYTE>(word >> shift));
    }

    std::vector<BYTE>* m_out;
    std::size_t m_used;
    std::uint64_t m_bits = 0;
    int m_count = 0;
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
    float inverse[64];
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

// One pass of the floating-point forward DCT of the Arai, Agui and
// Nakajima kind down the eight columns of a block at once (the inner loops
// run across the columns, which the compiler turns into vector code).
void DctColumns(float* d)
{
    for (int i = 0; i < 8; ++i) {
        const float tmp0 = d[0 * 8 + i] + d[7 * 8 + i];
        const float tmp7 = d[0 * 8 + i] - d[7 * 8 + i];
        const float tmp1 = d[1 * 8 + i] + d[6 * 8 + i];
        const float tmp6 = d[1 * 8 + i] - d[6 * 8 + i];
        const float tmp2 = d[2 * 8 + i] + d[5 * 8 + i];
        const float tmp5 = d[2 * 8 + i] - d[5 * 8 + i];
        const float tmp3 = d[3 * 8 + i] + d[4 * 8 + i];
        const float tmp4 = d[3 * 8 + i] - d[4 * 8 + i];

        float tmp10 = tmp0 + tmp3;
        const float tmp13 = tmp0 - tmp3;
        float tmp11 = tmp1 + tmp2;
        float tmp12 = tmp1 - tmp2;
        d[0 * 8 + i] = tmp10 + tmp11;
        d[4 * 8 + i] = tmp10 - tmp11;
        const float z1 = (tmp12 + tmp13) * 0.707106781f;
        d[2 * 8 + i] = tmp13 + z1;
        d[6 * 8 + i] = tmp13 - z1;

        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        const float z5 = (tmp10 - tmp12) * 0.382683433f;
        const float z2 = 0.541196100f * tmp10 + z5;
        const float z4 = 1.306562965f * tmp12 + z5;
        const float z3 = tmp11 * 0.707106781f;
        const float z11 = tmp7 + z3;
        const float z13 = tmp7 - z3;
        d[5 * 8 + i] = z13 + z2;
        d[3 * 8 + i] = z13 - z2;
        d[1 * 8 + i] = z11 + z4;
        d[7 * 8 + i] = z11 - z4;
    }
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

// Eight samples from row, less 128, as floats.
inline void TakeEight(float* to, const BYTE* row)
{
#if defined(__SSE2__)
    std::uint64_t eight;
    std::memcpy(&eight, row, 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), zero);
    const __m128 bias = _mm_set1_ps(128.0f);
    _mm_storeu_ps(to, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)), bias));
    _mm_storeu_ps(to + 4, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)), bias));
#else
    for (int x = 0; x < 8; ++x)
        to[x] = static_cast<float>(row[x]) - 128.0f;
#endif
}

// The bits of a value and their count (the category).
inline int Category(int value)
{
    return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

class BlockCoder {
public:
    BlockCoder(BitWriter* out, int dc, int ac, const JpegTable& table)
        : m_out(out), m_dc(CodesOf(dc)), m_ac(CodesOf(ac)), m_divisors(DivisorsOf(table))
    {
    }
    // Samples less 128 in row order (the DCT works on them in place).
    void Code(float* d)
    {
        m_out->Reserve();
        ForwardDct(d);
        // Quantised (a loop the compiler vectorises), rounded to the nearest
        // by an offset: every coefficient lies well inside +-16384. Then the
        // mask of those not 0, in zig-zag order.
        int q[64];
        for (int i = 0; i < 64; ++i)
            q[i] = static_cast<int>(d[i] * m_divisors.inverse[i] + 16384.5f) - 16384;
        const StoredOrder& order = Order();
        const std::uint64_t stored = NonZero(q);
        std::uint64_t nonzero = 0;
        for (int row = 0; row < 8; ++row)
            nonzero |= order.mask[row][stored >> (row * 8) & 0xFF];

        const int diff = q[0] - m_previousDc;
        m_previousDc = q[0];
        PutValue(m_dc, 0, diff);
        int last = 0;
        for (std::uint64_t ac = nonzero & ~std::uint64_t{1}; ac; ac &= ac - 1) {
            const int k = std::countr_zero(ac);
            int run = k - last - 1;
            while (run > 15) {
                Put(m_ac, 0xF0);
                run -= 16;
            }
            PutValue(m_ac, run, q[order.zigZag[k]]);
            last = k;
        }
        if (last != 63)
            Put(m_ac, 0x00);
    }

private:
    void Put(const HuffmanCodes& codes, int symbol) { m_out->Put(codes.code[symbol], codes.length[symbol]); }
    // The code of the run and the value's category, then the value's bits,
    // in one go.
    void PutValue(const HuffmanCodes& codes, int run, int value)
    {
        const int bits = Category(value);
        const int symbol = run << 4 | bits;
        const std::uint32_t extra = static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << bits) - 1);
        m_out->Put(static_cast<std::uint32_t>(codes.code[symbol]) << bits | extra, codes.length[symbol] + bits);
    }

    BitWriter* m_out;
    const HuffmanCodes& m_dc;
    const HuffmanCodes& m_ac;
    Divisors m_divisors;
    int m_previousDc = 0;
};

void Put16(std::vector<BYTE>* out, int value)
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
    Put16(&h, 104); // APP1's length: its end (108) - 4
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
    Put16(&h, height);
    Put16(&h, width);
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

std::vector<BYTE> XxJpegEncoder::EncodeData(const JpegFrame& f, int level)
{
    std::vector<BYTE> out;
    if (!f.y || !f.u || !f.v || f.width <= 0 || f.height <= 0 || f.width > kJpegMaxWidth || f.height > kJpegMaxHeight)
        return out;
    // Room for the data at these tables' usual rate (about a byte a pixel
    // for a busy picture), so that it seldom grows.
    out.reserve(static_cast<std::size_t>(f.width) * f.height + 64 * BitWriter::kBlockBytes);
    BitWriter bits(&out);
    BlockCoder luma(&bits, kLumaDc, kLumaAc, JpegQuantTable(false, level));
    BlockCoder cb(&bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    BlockCoder cr(&bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    const int chromaWidth = (f.width + 1) / 2;
    const int chromaHeight = (f.height + 1) / 2;

    // Each block's samples less 128, in row order; edges repeat the last
    // pixel.
    float block[64];
    const auto take = [&block](int y, const BYTE* row, int left, int last) {
        float* to = block + y * 8;
        if (left + 8 <= last + 1) {
            TakeEight(to, row + left);
        } else {
            for (int x = 0; x < 8; ++x)
                to[x] = static_cast<float>(row[std::min(left + x, last)]) - 128.0f;
        }
    };
    for (int my = 0; my < f.height; my += 8) {
        for (int mx = 0; mx < f.width; mx += 16) {
            // Two luma blocks side by side.
            for (int half = 0; half < 2; ++half) {
                for (int y = 0; y < 8; ++y)
                    take(y, f.y + static_cast<std::size_t>(std::min(my + y, f.height - 1)) * f.width, mx + half * 8,
                         f.width - 1);
                luma.Code(block);
            }
            // One block of each chroma: 16 x 8 pixels, the planes' rows
            // taken for two lines each.
            for (int plane = 0; plane < 2; ++plane) {
                const BYTE* samples = plane == 0 ? f.u : f.v;
                for (int y = 0; y < 8; ++y)
                    take(y, samples + static_cast<std::size_t>(std::min((my + y) / 2, chromaHeight - 1)) * chromaWidth,
                         mx / 2, chromaWidth - 1);
                (plane == 0 ? cb : cr).Code(block);
            }
        }
    }
    bits.Flush();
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

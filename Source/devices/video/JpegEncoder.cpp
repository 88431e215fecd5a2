#include "Source/devices/video/JpegEncoder.h"

#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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

// The entropy-coded bytes, 0xFF stuffed with a zero.
class BitWriter {
public:
    explicit BitWriter(std::vector<BYTE>* out) : m_out(out) {}
    void Put(std::uint32_t bits, int count)
    {
        m_bits = m_bits << count | (bits & ((1u << count) - 1));
        m_count += count;
        while (m_count >= 8) {
            m_count -= 8;
            const auto byte = static_cast<BYTE>(m_bits >> m_count);
            m_out->push_back(byte);
            if (byte == 0xFF)
                m_out->push_back(0x00);
        }
    }
    // The last byte filled with one bits.
    void Flush()
    {
        if (m_count > 0)
            Put(0x7F, 8 - m_count);
    }

private:
    std::vector<BYTE>* m_out;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

// The scaled divisors of the floating-point DCT (its outputs come scaled by
// these factors), in row order.
struct Divisors {
    float inverse[64];
};

Divisors DivisorsOf(const JpegTable& table)
{
    static constexpr double kScale[8]
        = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};
    Divisors d{};
    for (int at = 0; at < 64; ++at)
        d.inverse[at] = static_cast<float>(1.0 / (table[at] * kScale[at / 8] * kScale[at % 8] * 8.0));
    return d;
}

// The floating-point forward DCT of the Arai, Agui and Nakajima kind, rows
// then columns, in place.
void ForwardDct(float* d)
{
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? 1 : 8;
        const int next = pass == 0 ? 8 : 1;
        for (int line = 0; line < 8; ++line) {
            float* p = d + line * next;
            const float tmp0 = p[0] + p[7 * step];
            const float tmp7 = p[0] - p[7 * step];
            const float tmp1 = p[1 * step] + p[6 * step];
            const float tmp6 = p[1 * step] - p[6 * step];
            const float tmp2 = p[2 * step] + p[5 * step];
            const float tmp5 = p[2 * step] - p[5 * step];
            const float tmp3 = p[3 * step] + p[4 * step];
            const float tmp4 = p[3 * step] - p[4 * step];

            float tmp10 = tmp0 + tmp3;
            const float tmp13 = tmp0 - tmp3;
            float tmp11 = tmp1 + tmp2;
            float tmp12 = tmp1 - tmp2;
            p[0] = tmp10 + tmp11;
            p[4 * step] = tmp10 - tmp11;
            const float z1 = (tmp12 + tmp13) * 0.707106781f;
            p[2 * step] = tmp13 + z1;
            p[6 * step] = tmp13 - z1;

            tmp10 = tmp4 + tmp5;
            tmp11 = tmp5 + tmp6;
            tmp12 = tmp6 + tmp7;
            const float z5 = (tmp10 - tmp12) * 0.382683433f;
            const float z2 = 0.541196100f * tmp10 + z5;
            const float z4 = 1.306562965f * tmp12 + z5;
            const float z3 = tmp11 * 0.707106781f;
            const float z11 = tmp7 + z3;
            const float z13 = tmp7 - z3;
            p[5 * step] = z13 + z2;
            p[3 * step] = z13 - z2;
            p[1 * step] = z11 + z4;
            p[7 * step] = z11 - z4;
        }
    }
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
    // Samples 0..255 in row order.
    void Code(const float* samples)
    {
        float d[64];
        for (int i = 0; i < 64; ++i)
            d[i] = samples[i] - 128.0f;
        ForwardDct(d);
        // Quantised in row order (a loop the compiler vectorises), rounded
        // to the nearest by an offset: every coefficient lies well inside
        // +-16384. Then in zig-zag order, the mask marking those not 0.
        int rows[64];
        for (int i = 0; i < 64; ++i)
            rows[i] = static_cast<int>(d[i] * m_divisors.inverse[i] + 16384.5f) - 16384;
        int q[64];
        std::uint64_t nonzero = 0;
        for (int k = 0; k < 64; ++k) {
            q[k] = rows[kZigZag[k]];
            nonzero |= static_cast<std::uint64_t>(q[k] != 0) << k;
        }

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
            PutValue(m_ac, run, q[k]);
            last = k;
        }
        if (last != 63)
            Put(m_ac, 0x00);
    }

private:
    void Put(const HuffmanCodes& codes, int symbol) { m_out->Put(codes.code[symbol], codes.length[symbol]); }
    void PutValue(const HuffmanCodes& codes, int run, int value)
    {
        const int bits = Category(value);
        Put(codes, run << 4 | bits);
        if (bits)
            m_out->Put(static_cast<std::uint32_t>(value < 0 ? value - 1 : value), bits);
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
    out.reserve(static_cast<std::size_t>(f.width) * f.height / 4);
    BitWriter bits(&out);
    BlockCoder luma(&bits, kLumaDc, kLumaAc, JpegQuantTable(false, level));
    BlockCoder cb(&bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    BlockCoder cr(&bits, kChromaDc, kChromaAc, JpegQuantTable(true, level));
    const int chromaWidth = (f.width + 1) / 2;
    const int chromaHeight = (f.height + 1) / 2;

    float block[64];
    for (int my = 0; my < f.height; my += 8) {
        for (int mx = 0; mx < f.width; mx += 16) {
            // Two luma blocks side by side; edges repeat the last pixel.
            const bool inside = mx + 16 <= f.width && my + 8 <= f.height;
            for (int half = 0; half < 2; ++half) {
                for (int y = 0; y < 8; ++y) {
                    const BYTE* row = f.y + static_cast<std::size_t>(std::min(my + y, f.height - 1)) * f.width;
                    const int left = mx + half * 8;
                    if (inside)
                        std::copy(row + left, row + left + 8, block + y * 8);
                    else
                        for (int x = 0; x < 8; ++x)
                            block[y * 8 + x] = row[std::min(left + x, f.width - 1)];
                }
                luma.Code(block);
            }
            // One block of each chroma: 16 x 8 pixels, the planes' rows
            // taken for two lines each.
            for (int plane = 0; plane < 2; ++plane) {
                const BYTE* samples = plane == 0 ? f.u : f.v;
                for (int y = 0; y < 8; ++y) {
                    const BYTE* row
                        = samples + static_cast<std::size_t>(std::min((my + y) / 2, chromaHeight - 1)) * chromaWidth;
                    for (int x = 0; x < 8; ++x)
                        block[y * 8 + x] = row[std::min(mx / 2 + x, chromaWidth - 1)];
                }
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

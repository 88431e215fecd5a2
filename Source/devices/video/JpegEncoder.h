// The capture's JPEG encoder: a frame of the video plane (planar YUV
// 4:2:0) into a baseline JPEG file whose header is the capture's own 695
// bytes: an Exif APP1 naming the maker and model, the quantisation tables
// of level 3, a frame of three components with the luma sampled 2 x 1, the
// typical Huffman tables and the scan header; the entropy-coded data
// follows, and the end-of-image marker.
//
// The tables are the typical ones of the JPEG standard (its Annex K.1),
// each entry halved and rounded up, then scaled by the level:
// q = min(255, (base x level + 4) >> 3). The DQT lists them in zig-zag
// order, as decoders read them, and the data is quantised with them.
//
// The chip's encoder took each table as reciprocals, two to a register
// word in zig-zag pairs: JpegRegisterWords gives those words.
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace devices {

inline constexpr int kJpegLevel = 3;
inline constexpr std::size_t kJpegHeaderBytes = 695;
// The largest frame the capture takes.
inline constexpr int kJpegMaxWidth = 1280;
inline constexpr int kJpegMaxHeight = 720;

// A frame: the Y plane width x height, the U and V planes (width + 1) / 2 x
// (height + 1) / 2, each row after row without padding.
struct JpegFrame {
    const BYTE* y = nullptr;
    const BYTE* u = nullptr;
    const BYTE* v = nullptr;
    int width = 0;
    int height = 0;
};

using JpegTable = std::array<BYTE, 64>;

// The luminance (chroma false) or chrominance table of the level, in row
// order.
JpegTable JpegQuantTable(bool chroma, int level = kJpegLevel);
// The standard zig-zag map: zig-zag position k to row-order index.
const std::array<BYTE, 64>& JpegZigZag();
// The encoder's register words of a table given in row order.
std::array<DWORD, 32> JpegRegisterWords(const JpegTable& table);

// The vector width the encoder runs at: the widest the processor has unless
// another is asked for (every width gives the same bytes).
enum class JpegWidth { kWidest, kPlain, kAvx2 };

class XxJpegEncoder {
public:
    // The chunk the chip encoded at a time, by width: above 800 16 lines
    // (width x 32 bytes), 401 to 800 32 lines (x 64), up to 400 64 lines
    // (x 128).
    static int ChunkLines(int width);
    static int ChunkBytes(int width);

    // The header for the size: 695 bytes.
    static std::vector<BYTE> ExifHeader(int width, int height, int level = kJpegLevel);
    // Whether the processor runs the width.
    static bool HasWidth(JpegWidth width);
    // The entropy-coded data of the frame and the end-of-image marker, at
    // the width (the plain one where the processor lacks it). Empty for a
    // frame of no size or above 1280 x 720.
    static std::vector<BYTE> EncodeData(const JpegFrame& frame, int level = kJpegLevel,
                                        JpegWidth width = JpegWidth::kWidest);
    // Header and data into the file (made anew). FALSE when the frame is
    // refused or the file cannot be written whole; no file is left then.
    static BOOL EncodeToFile(LPCWSTR path, const JpegFrame& frame);
};

} // namespace devices

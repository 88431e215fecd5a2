// Pixel operations on pictures: scale, flip, turn, fit.
#include "platform/gfx/Picture.h"

#include "platform/gfx/PixelRowsInternal.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace platform {

namespace {

unsigned PictureOpsChannel(std::uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

// Where output pixel i of a bilinear growth from inLen to outLen lies: the
// source pixel k and the weight f (of 65536) of pixel k + 1.
void BilinearAt(int i, int inLen, int outLen, int& k, unsigned& f)
{
    std::int64_t pos = ((2 * static_cast<std::int64_t>(i) + 1) * inLen * 65536) / (2 * outLen) - 32768;
    if (pos < 0)
        pos = 0;
    k = static_cast<int>(pos >> 16);
    f = static_cast<unsigned>(pos & 0xFFFF);
    if (k >= inLen - 1) {
        k = inLen - 1;
        f = 0;
    }
}

// The bilinear mix of two pixels, weight f (of 65536) on b.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, unsigned f)
{
    std::uint32_t result = 0;
    for (int c = 0; c < 4; ++c)
        result |= ((PictureOpsChannel(a, c * 8) * (65536 - f) + PictureOpsChannel(b, c * 8) * f + 32768) >> 16)
            << (c * 8);
    return result;
}

// Resamples one line of `inLen` pixels to `outLen` that grows (bilinear
// between the two nearest source centres, 16.16 fixed point) or is not
// smooth (nearest).
void ResampleLine(const std::uint32_t* in, int inLen, std::uint32_t* out, int outLen, bool smooth)
{
    for (int i = 0; i < outLen; ++i) {
        if (!smooth) {
            out[i] = in[static_cast<std::int64_t>(2 * i + 1) * inLen / (2 * outLen)];
            continue;
        }
        int k;
        unsigned f;
        BilinearAt(i, inLen, outLen, k, f);
        out[i] = Mix(in[k], in[std::min(k + 1, inLen - 1)], f);
    }
}

// The source pixels (or rows) [from, to) that output pixel i of an area
// average covers.
AreaSpan Span(int i, int inLen, int outLen)
{
    const int from = static_cast<int>(static_cast<std::int64_t>(i) * inLen / outLen);
    const int to = static_cast<int>(static_cast<std::int64_t>(i + 1) * inLen / outLen);
    return AreaSpan{from, std::max(to - from, 1)};
}

// A scale is a horizontal pass over each source row, then a vertical pass
// over the resampled rows. This gives the vertical pass source row k
// resampled to the output width, making it when first asked for: rows are
// asked for in order, and the bilinear mix needs two at once, so the last
// two are kept. Nothing picture-sized is allocated besides the result.
class ResampledRows {
public:
    ResampledRows(const Picture& source, int width, bool smooth) : source_(source), width_(width), smooth_(smooth)
    {
        if (source.width == width)
            return;
        rows_.resize(static_cast<size_t>(width) * 2);
        if (smooth && width < source.width) {
            spans_.resize(static_cast<size_t>(width));
            for (int i = 0; i < width; ++i)
                spans_[static_cast<size_t>(i)] = Span(i, source.width, width);
        }
    }

    const std::uint32_t* Get(int k)
    {
        if (source_.width == width_)
            return source_.Row(k);
        for (int slot = 0; slot < 2; ++slot)
            if (index_[slot] == k)
                return Slot(slot);
        // The older row goes: its index is the smaller one.
        const int slot = index_[0] < index_[1] ? 0 : 1;
        if (!spans_.empty())
            AverageSpansRow(Slot(slot), source_.Row(k), spans_.data(), width_);
        else
            ResampleLine(source_.Row(k), source_.width, Slot(slot), width_, smooth_);
        index_[slot] = k;
        return Slot(slot);
    }

private:
    std::uint32_t* Slot(int slot) { return rows_.data() + static_cast<size_t>(slot) * width_; }

    const Picture& source_;
    int width_;
    bool smooth_;
    std::vector<AreaSpan> spans_;
    std::vector<std::uint32_t> rows_;
    int index_[2] = {-1, -1};
};

// The vertical pass, row by row: each output row is the area average
// (shrinking) or the bilinear mix (growing, or nearest when not smooth) of
// whole resampled rows.
void ResampleRows(ResampledRows& rows, int width, int inRows, Picture& out, bool smooth)
{
    const int outRows = out.height;
    std::vector<std::uint32_t> sums;
    if (smooth && outRows < inRows)
        sums.resize((static_cast<size_t>(width) + 3) / 4 * 16);
    for (int i = 0; i < outRows; ++i) {
        std::uint32_t* dst = out.Row(i);
        if (!smooth) {
            const int k = static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * inRows) / (2 * outRows));
            std::copy_n(rows.Get(k), width, dst);
        } else if (outRows <= inRows) {
            const AreaSpan span = Span(i, inRows, outRows);
            if (span.count == 1) {
                std::copy_n(rows.Get(span.from), width, dst);
                continue;
            }
            if (span.count == 2) {
                const std::uint32_t* first = rows.Get(span.from);
                MeanOfRows(dst, first, rows.Get(span.from + 1), width);
                continue;
            }
            for (int k = 0; k < span.count; ++k)
                SumRow(sums.data(), rows.Get(span.from + k), width, k == 0);
            AverageSumsRow(dst, sums.data(), width, span.count);
        } else {
            int k;
            unsigned f;
            BilinearAt(i, inRows, outRows, k, f);
            const std::uint32_t* a = rows.Get(k);
            const std::uint32_t* b = rows.Get(std::min(k + 1, inRows - 1));
            for (int x = 0; x < width; ++x)
                dst[x] = Mix(a[x], b[x], f);
        }
    }
}

// out = source, with nothing to do when they are the same picture.
bool CopyPicture(const Picture& source, Picture& out)
{
    if (&out == &source)
        return true;
    try {
        out = source;
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    return true;
}

} // namespace

bool ScalePicture(const Picture& source, int width, int height, Picture& out, bool smooth)
{
    if (source.width <= 0 || source.height <= 0) {
        out = {};
        return false;
    }
    if (width == source.width && height == source.height)
        return CopyPicture(source, out);
    Picture result;
    try {
        if (!result.AllocateUnset(width, height)) {
            out = {};
            return false;
        }
        result.hasAlpha = source.hasAlpha;
        ResampledRows rows(source, width, smooth);
        ResampleRows(rows, width, source.height, result, smooth);
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    out = std::move(result);
    return true;
}

bool FlipPicture(const Picture& source, bool horizontal, bool vertical, Picture& out)
{
    if (!horizontal && !vertical)
        return CopyPicture(source, out);
    Picture result;
    if (!result.AllocateUnset(source.width, source.height)) {
        out = {};
        return false;
    }
    result.hasAlpha = source.hasAlpha;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            result.At(x, y) = source.At(horizontal ? source.width - 1 - x : x, vertical ? source.height - 1 - y : y);
    out = std::move(result);
    return true;
}

bool RotatePicture(const Picture& source, int degrees, Picture& out)
{
    degrees %= 360;
    if (degrees < 0)
        degrees += 360;
    if (degrees % 90 != 0) {
        out = {};
        return false;
    }
    if (degrees == 0)
        return CopyPicture(source, out);
    const bool swap = degrees == 90 || degrees == 270;
    Picture result;
    if (!result.AllocateUnset(swap ? source.height : source.width, swap ? source.width : source.height)) {
        out = {};
        return false;
    }
    result.hasAlpha = source.hasAlpha;
    const int w = source.width, h = source.height;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            std::uint32_t p;
            switch (degrees) {
            case 90:
                p = source.At(y, h - 1 - x);
                break;
            case 180:
                p = source.At(w - 1 - x, h - 1 - y);
                break;
            case 270:
                p = source.At(w - 1 - y, x);
                break;
            default:
                p = source.At(x, y);
                break;
            }
            result.At(x, y) = p;
        }
    }
    out = std::move(result);
    return true;
}

void FitInto(int width, int height, int boxWidth, int boxHeight, int& outWidth, int& outHeight)
{
    outWidth = width;
    outHeight = height;
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0 || (width <= boxWidth && height <= boxHeight))
        return;
    const std::int64_t w = width, h = height;
    if (w * boxHeight > h * boxWidth) {
        outWidth = boxWidth;
        outHeight = static_cast<int>((h * boxWidth + w / 2) / w);
    } else {
        outHeight = boxHeight;
        outWidth = static_cast<int>((w * boxHeight + h / 2) / h);
    }
    outWidth = std::max(outWidth, 1);
    outHeight = std::max(outHeight, 1);
}

} // namespace platform

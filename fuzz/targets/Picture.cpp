// The picture decoders: each format, header-only and full, scaled to a
// size the first bytes choose, then scaled, flipped and turned.
#include "platform/gfx/Picture.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <vector>

using namespace platform;

WREN_FUZZ_TARGET(Picture)
{
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0], width = data[1], height = data[2];
    // An exactly sized copy: a read past the end is caught.
    const std::vector<BYTE> file(data + 3, data + size);
    DecodeOptions options;
    options.headerOnly = (mode & 1) != 0;
    if (mode & 2) {
        options.minWidth = 1 + width;
        options.minHeight = 1 + height;
    }
    options.maxBytes = 8u * 1024 * 1024; // keeps an execution fast
    PictureInfo info;
    Picture picture;
    using Decoder = PictureStatus (*)(const BYTE*, size_t, const DecodeOptions&, PictureInfo&, Picture&);
    const Decoder decoders[] = {DecodePicture, DecodeBmp, DecodeJpeg, DecodePng, DecodeGif};
    const PictureStatus status = decoders[(mode >> 2) % 5](file.data(), file.size(), options, info, picture);
    // The BMP straight into 24-bit rows, in a buffer of exactly the size asked for.
    std::vector<BYTE> rows;
    int rowsWidth = 0, rowsHeight = 0;
    const PictureStatus direct = DecodeBmpToBgr24(file.data(), file.size(), [&](int w, int h) -> BYTE* {
        FUZZ_CHECK(w > 0 && h > 0);
        rows.resize(((static_cast<size_t>(w) * 3 + 3) & ~size_t{3}) * static_cast<size_t>(h));
        rowsWidth = w;
        rowsHeight = h;
        return rows.data();
    });
    FUZZ_CHECK(direct != PictureStatus::Ok || !rows.empty());
    // The same file straight to RGB565 at the size it claims: every pixel
    // made, or nothing.
    Rgb565Words rgb565;
    if (DecodeBgr24BmpTo565(file.data(), file.size(), rowsWidth, rowsHeight, rgb565))
        FUZZ_CHECK(direct == PictureStatus::Ok && rgb565.size() == static_cast<size_t>(rowsWidth) * rowsHeight);
    else
        FUZZ_CHECK(rgb565.empty());
    // The same words read through strips of a size the first bytes choose,
    // from the file as it reads whole and as it reads cut short of its
    // length: never other words, nothing from the cut one unless its rows
    // lie before the cut, and all of them where one strip holds the file.
    const std::size_t stripBytes = 1 + static_cast<std::size_t>(width) * (1 + height);
    for (const std::size_t readable : {file.size(), file.size() / 2}) {
        const auto readAt = [&](BYTE* to, std::size_t count, std::uint64_t offset) {
            FUZZ_CHECK(count <= stripBytes);
            const std::size_t n = offset < readable ? std::min<std::size_t>(count, readable - offset) : 0;
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), n, to);
            return n;
        };
        Rgb565Words read;
        const bool streamed = ReadBgr24BmpTo565(readAt, file.size(), rowsWidth, rowsHeight, read, stripBytes);
        FUZZ_CHECK(streamed ? read == rgb565 : read.empty());
        if (readable == file.size() && stripBytes >= file.size())
            FUZZ_CHECK(streamed == !rgb565.empty());
    }
    // The BMP probed from its first bytes only (an exactly sized copy) and
    // the whole file's length: nothing past them is read, and a file that
    // decodes is probed to its size.
    const std::vector<BYTE> head(file.begin(), file.begin() + std::min<size_t>(file.size(), 16u * (1 + width)));
    int probedWidth = 0, probedHeight = 0;
    const PictureStatus probed = ProbeBmp(head.data(), head.size(), file.size(), probedWidth, probedHeight);
    if (direct == PictureStatus::Ok && head.size() == file.size())
        FUZZ_CHECK(probed == PictureStatus::Ok && probedWidth == rowsWidth && probedHeight == rowsHeight);
    // Its header-only decode from the same first bytes: the whole file's
    // wherever it succeeds, and the whole file's outright from all of it.
    PictureInfo headInfo, wholeInfo;
    Picture none;
    DecodeOptions header;
    header.headerOnly = true;
    const PictureStatus fromHead = DecodeBmpHead(head.data(), head.size(), file.size(), headInfo);
    const PictureStatus fromWhole = DecodeBmp(file.data(), file.size(), header, wholeInfo, none);
    if (fromHead == PictureStatus::Ok || head.size() == file.size())
        FUZZ_CHECK(fromHead == fromWhole && headInfo.width == wholeInfo.width && headInfo.height == wholeInfo.height
                   && headInfo.hasAlpha == wholeInfo.hasAlpha && headInfo.format == wholeInfo.format);
    if (status != PictureStatus::Ok) {
        FUZZ_CHECK(picture.pixels.empty());
        return 0;
    }
    if (options.headerOnly) {
        FUZZ_CHECK(picture.pixels.empty());
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height);
    FUZZ_CHECK(picture.pixels.size() * 4 <= options.maxBytes);
    Picture out;
    if (ScalePicture(picture, 1 + width % 64, 1 + height % 64, out, (mode & 0x20) != 0))
        FUZZ_CHECK(out.width == 1 + width % 64 && out.height == 1 + height % 64);
    if (FlipPicture(out, (mode & 0x40) != 0, (mode & 0x80) != 0, picture)
        && RotatePicture(picture, 90 * (width % 4), out))
        FUZZ_CHECK(out.pixels.size() == static_cast<size_t>(out.width) * out.height);
    return 0;
}

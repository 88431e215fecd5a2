// The Imaging objects and the DIB loaders.
#include "platform/gfx/Imaging.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/PixelRowsInternal.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace platform {

DWORD ErrorFromPictureStatus(PictureStatus status)
{
    switch (status) {
    case PictureStatus::Ok:
        return ERROR_SUCCESS;
    case PictureStatus::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case PictureStatus::Unsupported:
        return ERROR_BAD_FORMAT;
    case PictureStatus::NoMemory:
    case PictureStatus::TooLarge:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_DATA;
    }
}

// ---------------------------------------------------------------- objects

namespace {

bool KnownFormat(PixelFormatID f)
{
    return f == PixelFormat16bppRGB565 || f == PixelFormat24bppRGB || f == PixelFormat32bppRGB
        || f == PixelFormat32bppARGB;
}

// Keeps the pixels to what the format can hold, so that reading them back
// through LockBits gives what was stored.
void Quantise(Picture& p, PixelFormatID format)
{
    if (format == PixelFormat32bppARGB)
        return;
    for (std::uint32_t& px : p.pixels)
        px = format == PixelFormat16bppRGB565 ? Rgb565ToArgb(ArgbTo565(px)) : (px | 0xFF000000u);
    p.hasAlpha = false;
}

// The RGB565 form of a picture's pixels, row after row (alpha dropped);
// empty when memory runs out.
void To565(const Picture& p, Rgb565Words& out)
{
    try {
        out.resize(p.pixels.size());
    } catch (const std::bad_alloc&) {
        out.clear();
        return;
    }
    ArgbRowTo565(out.data(), p.pixels.data(), static_cast<int>(p.pixels.size()));
}

int BytesPerPixel(PixelFormatID format)
{
    return format == PixelFormat16bppRGB565 ? 2 : format == PixelFormat24bppRGB ? 3 : 4;
}

int Physical(int pixels)
{
    return static_cast<int>((static_cast<std::int64_t>(pixels) * 2540 + 48) / 96);
}

// Copies the RGB565 rows of a picture of the given width to dst (its own
// size, logical coordinates) of an RGB565 surface, within the DC's clip.
void Copy565(DcState& d, const RECT& dst, const WORD* rgb565, int width)
{
    Surface& surface = *d.surface;
    const RECT device = Offset(dst, d.viewportOrigin.x, d.viewportOrigin.y);
    ForEachClipRect(d, device, [&](const RECT& r) {
        const int ox = device.left + d.deviceOrigin.x, oy = device.top + d.deviceOrigin.y;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(reinterpret_cast<WORD*>(surface.Row(y)) + r.left,
                        &rgb565[static_cast<size_t>(y - oy) * width + (r.left - ox)],
                        static_cast<size_t>(r.right - r.left) * sizeof(WORD));
    });
}

// Copies picture (the destination's size) to dst (logical coordinates),
// within the DC's clip; rgb565 is its RGB565 form when there is one. to565:
// the surface is RGB565; rows: its row kernels may be used.
void BlitPicture(DcState& d, const RECT& dst, const Picture& picture, const Rgb565Words& rgb565, bool to565, bool rows)
{
    Surface& surface = *d.surface;
    const RECT device = Offset(dst, d.viewportOrigin.x, d.viewportOrigin.y);
    const bool fast565 = to565 && !picture.hasAlpha;
    if (fast565 && rows && !rgb565.empty()) {
        Copy565(d, dst, rgb565.data(), picture.width);
        return;
    }
    ForEachClipRect(d, device, [&](const RECT& r) {
        // r is in surface coordinates; the picture's (0, 0) is at device.left/top.
        const int ox = device.left + d.deviceOrigin.x, oy = device.top + d.deviceOrigin.y;
        const int n = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t first = static_cast<size_t>(y - oy) * picture.width + (r.left - ox);
            const std::uint32_t* in = &picture.pixels[first];
            WORD* out = reinterpret_cast<WORD*>(surface.Row(y)) + r.left;
            if (fast565) {
                ArgbRowTo565(out, in, n);
                continue;
            }
            if (rows) {
                BlendRowArgb(out, in, n);
                continue;
            }
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = in[x - r.left];
                const COLORREF c = RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
                const unsigned a = p >> 24;
                if (!picture.hasAlpha || a == 255)
                    WritePixel(surface, x, y, c);
                else if (a != 0)
                    PutPixelBlend(surface, x, y, c, static_cast<int>(a));
            }
        }
    });
}

class PictureObject final : public IImage, public IBitmapImage, public IBasicBitmapOps {
public:
    // A file image: bytes whose header was read into info.
    PictureObject(FileBytes bytes, const PictureInfo& info)
        : encoded_(std::move(bytes)), info_(info), format_(info.hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB),
          fromFile_(true)
    {
    }
    // A BMP file image of which only the headers are read (into info): its
    // pixels are read from the file at their first use.
    PictureObject(std::u16string path, const PictureInfo& info) : PictureObject(FileBytes(), info)
    {
        path_ = std::move(path);
    }
    // A bitmap.
    PictureObject(Picture picture, PixelFormatID format) : format_(format), fromFile_(false)
    {
        Quantise(picture, format);
        info_.width = picture.width;
        info_.height = picture.height;
        info_.hasAlpha = picture.hasAlpha;
        picture_ = std::move(picture);
        decoded_ = true;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IImage)
            *out = static_cast<IImage*>(this);
        else if (iid == IID_IBitmapImage)
            *out = static_cast<IBitmapImage*>(this);
        else if (iid == IID_IBasicBitmapOps)
            *out = static_cast<IBasicBitmapOps*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IImage
    HRESULT GetPhysicalDimension(SIZE* size) override
    {
        if (!size)
            return E_POINTER;
        *size = SIZE{Physical(info_.width), Physical(info_.height)};
        return S_OK;
    }
    HRESULT GetImageInfo(ImageInfo* out) override
    {
        if (!out)
            return E_POINTER;
        ImageInfo i{};
        switch (fromFile_ ? info_.format : PictureFormat::Unknown) {
        case PictureFormat::Bmp:
            i.RawDataFormat = ImageFormatBMP;
            break;
        case PictureFormat::Jpeg:
            i.RawDataFormat = ImageFormatJPEG;
            break;
        case PictureFormat::Png:
            i.RawDataFormat = ImageFormatPNG;
            break;
        case PictureFormat::Gif:
            i.RawDataFormat = ImageFormatGIF;
            break;
        default:
            i.RawDataFormat = ImageFormatMemoryBMP;
            break;
        }
        i.PixelFormat = format_;
        i.Width = static_cast<UINT>(info_.width);
        i.Height = static_cast<UINT>(info_.height);
        i.TileWidth = i.Width;
        i.TileHeight = 1;
        i.Xdpi = i.Ydpi = 96.0;
        i.Flags = ImageFlagsColorSpaceRGB | (fromFile_ ? ImageFlagsReadOnly : 0)
            | (format_ == PixelFormat32bppARGB && info_.hasAlpha ? ImageFlagsHasAlpha | ImageFlagsHasTranslucent : 0);
        *out = i;
        return S_OK;
    }
    HRESULT Draw(HDC dc, const RECT* dst, const RECT* src) override;
    HRESULT GetThumbnail(UINT width, UINT height, IImage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        int w = static_cast<int>(width), h = static_cast<int>(height);
        if (width == 0 && height == 0)
            FitInto(info_.width, info_.height, 120, 120, w, h);
        if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
            return E_INVALIDARG;
        Picture picture;
        HRESULT hr = ScaledPixels(w, h, true, picture);
        if (FAILED(hr))
            return hr;
        *out = static_cast<IImage*>(new (std::nothrow) PictureObject(std::move(picture), format_));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // IBitmapImage
    HRESULT GetSize(SIZE* size) override
    {
        if (!size)
            return E_POINTER;
        *size = SIZE{info_.width, info_.height};
        return S_OK;
    }
    HRESULT GetPixelFormatID(PixelFormatID* format) override
    {
        if (!format)
            return E_POINTER;
        *format = format_;
        return S_OK;
    }
    HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data) override;
    HRESULT UnlockBits(const BitmapData* data) override;

    // IBasicBitmapOps
    HRESULT Clone(const RECT* rect, IBitmapImage** out, BOOL) override
    {
        return Derive(out, [&](const Picture& p, Picture& result) {
            const RECT r = rect ? *rect : RECT{0, 0, p.width, p.height};
            if (r.left < 0 || r.top < 0 || r.right > p.width || r.bottom > p.height || IsEmpty(r)
                || !result.AllocateUnset(r.right - r.left, r.bottom - r.top))
                return false;
            result.hasAlpha = p.hasAlpha;
            for (int y = 0; y < result.height; ++y)
                for (int x = 0; x < result.width; ++x)
                    result.At(x, y) = p.At(r.left + x, r.top + y);
            return true;
        });
    }
    HRESULT Rotate(float angle, InterpolationHint, IBitmapImage** out) override
    {
        const float turns = angle / 90.0f;
        if (!std::isfinite(angle) || std::fabs(turns - std::round(turns)) > 1e-4f || std::fabs(angle) > 3600.0f) {
            if (out)
                *out = nullptr;
            return E_INVALIDARG;
        }
        const int degrees = static_cast<int>(std::lround(turns)) * 90;
        return Derive(out, [&](const Picture& p, Picture& result) { return RotatePicture(p, degrees, result); });
    }
    HRESULT Flip(BOOL flipX, BOOL flipY, IBitmapImage** out) override
    {
        return Derive(out, [&](const Picture& p, Picture& result) { return FlipPicture(p, flipX, flipY, result); });
    }
    HRESULT Resize(UINT width, UINT height, PixelFormatID format, InterpolationHint hint, IBitmapImage** out) override
    {
        if (format != PixelFormatDontCare && !KnownFormat(format)) {
            if (out)
                *out = nullptr;
            return E_INVALIDARG;
        }
        return Derive(
            out,
            [&](const Picture& p, Picture& result) {
                return ScalePicture(p, static_cast<int>(width), static_cast<int>(height), result,
                                    hint != InterpolationHintNearestNeighbor);
            },
            format);
    }

    // The decoded pixels, at least minWidth x minHeight where a scaled
    // decode is possible. A full decode is kept for later calls.
    HRESULT Pixels(Picture* out, int minWidth = 0, int minHeight = 0)
    {
        PictureStatus status = Decode(out, minWidth, minHeight);
        if (status == PictureStatus::Ok)
            return S_OK;
        return status == PictureStatus::NoMemory || status == PictureStatus::TooLarge ? E_OUTOFMEMORY : E_FAIL;
    }
    // The pixels scaled to exactly width x height: from the kept decode when
    // there is one (not copied first), else from a decode of at least that
    // size.
    HRESULT ScaledPixels(int width, int height, bool smooth, Picture& out)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (decoded_)
                return ScalePicture(picture_, width, height, out, smooth) ? S_OK : E_OUTOFMEMORY;
        }
        HRESULT hr = Pixels(&out, width, height);
        if (FAILED(hr))
            return hr;
        return ScalePicture(out, width, height, out, smooth) ? S_OK : E_OUTOFMEMORY;
    }
    // With out null the full decode is only made and kept.
    PictureStatus Decode(Picture* out, int minWidth, int minHeight)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (decoded_) {
            if (!out)
                return PictureStatus::Ok;
            try {
                *out = picture_;
            } catch (const std::bad_alloc&) {
                return PictureStatus::NoMemory;
            }
            return PictureStatus::Ok;
        }
        if (const PictureStatus read = ReadEncoded(); read != PictureStatus::Ok)
            return read;
        DecodeOptions options;
        options.minWidth = minWidth;
        options.minHeight = minHeight;
        PictureInfo info;
        const bool scaled
            = out && minWidth > 0 && minHeight > 0 && (minWidth < info_.width || minHeight < info_.height);
        Picture decoded;
        PictureStatus status = DecodePicture(encoded_.data(), encoded_.size(), options, info, decoded);
        if (status != PictureStatus::Ok)
            return status;
        if (scaled) {
            *out = std::move(decoded);
            return status;
        }
        picture_ = std::move(decoded);
        decoded_ = true;
        // The kept decode answers every later use: the file's bytes (as
        // large as the picture for a BMP) are not read again.
        encoded_ = FileBytes();
        if (out) {
            try {
                *out = picture_;
            } catch (const std::bad_alloc&) {
                return PictureStatus::NoMemory;
            }
        }
        return status;
    }
    PixelFormatID Format() const { return format_; }
    const PictureInfo& Info() const { return info_; }

private:
    ~PictureObject() = default;

    // A new bitmap made from this one's pixels by op.
    template <class Op> HRESULT Derive(IBitmapImage** out, Op op, PixelFormatID format = PixelFormatDontCare)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        Picture source, result;
        HRESULT hr = Pixels(&source);
        if (FAILED(hr))
            return hr;
        if (!op(source, result))
            return E_INVALIDARG;
        *out = new (std::nothrow) PictureObject(std::move(result), format ? format : format_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // The file's bytes, of a BMP read at their first use (its file must
    // then still hold the picture its headers described); the mutex held.
    PictureStatus ReadEncoded()
    {
        if (path_.empty() || !encoded_.empty() || fileStatus_ != PictureStatus::Ok)
            return fileStatus_;
        FileBytes bytes;
        PictureStatus status = ReadPictureFile(path_.c_str(), bytes);
        PictureInfo info;
        Picture none;
        DecodeOptions header;
        header.headerOnly = true;
        if (status == PictureStatus::Ok)
            status = DecodePicture(bytes.data(), bytes.size(), header, info, none);
        if (status == PictureStatus::Ok
            && (info.format != info_.format || info.width != info_.width || info.height != info_.height
                || info.hasAlpha != info_.hasAlpha))
            status = PictureStatus::Corrupt;
        if (status != PictureStatus::Ok) {
            fileStatus_ = status;
            DebugWrite(u"[Imaging] " + path_ + u" changed after it was loaded: its picture is not drawn\n");
            return status;
        }
        encoded_ = std::move(bytes);
        return status;
    }
    // The RGB565 form of an opaque 24-bit BMP, made for a draw at its own
    // size; the mutex held. Made straight from the file's rows, in strips,
    // while the file is not read whole: that draw needs no other form of it.
    void Make565(int width, int height)
    {
        if (encoded_.empty() && !path_.empty() && fileStatus_ == PictureStatus::Ok
            && ReadBgr24BmpFileTo565(path_.c_str(), width, height, picture565_))
            return;
        if (ReadEncoded() == PictureStatus::Ok)
            DecodeBgr24BmpTo565(encoded_.data(), encoded_.size(), width, height, picture565_);
    }

    // The first draw of a BMP not read yet, at its own size and whole within
    // the clip, goes from the file's rows straight onto the surface: the
    // first frame that shows it needs no other form of it. A later draw
    // keeps the RGB565 form. The mutex held.
    bool DrawFromFile(DcState& d, const RECT& dst)
    {
        if (!encoded_.empty() || path_.empty() || fileStatus_ != PictureStatus::Ok)
            return false;
        drawnFromFile_ = true;
        Surface& surface = *d.surface;
        const RECT device = Offset(dst, d.viewportOrigin.x, d.viewportOrigin.y);
        const int ox = device.left + d.deviceOrigin.x, oy = device.top + d.deviceOrigin.y;
        const RECT whole{ox, oy, ox + info_.width, oy + info_.height};
        bool drawn = false;
        ForEachClipRect(d, device, [&](const RECT& r) {
            if (r.left != whole.left || r.top != whole.top || r.right != whole.right || r.bottom != whole.bottom)
                return;
            WORD* first = reinterpret_cast<WORD*>(surface.Row(oy)) + ox;
            const std::ptrdiff_t step
                = info_.height > 1 ? reinterpret_cast<WORD*>(surface.Row(oy + 1)) + ox - first : info_.width;
            drawn = ReadBgr24BmpFileTo565(path_.c_str(), info_.width, info_.height, first, step);
        });
        return drawn;
    }

    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    bool drawnFromFile_ = false;
    FileBytes encoded_;
    std::u16string path_; // of a file image whose bytes are read at their first use
    PictureStatus fileStatus_ = PictureStatus::Ok;
    PictureInfo info_;
    PixelFormatID format_;
    bool fromFile_;
    bool decoded_ = false;
    Picture picture_;
    // The RGB565 form of an opaque picture_ (or of the file's pixels while
    // picture_ is not decoded), made on its first draw into an
    // RGB565 surface: screens repaint the same pictures every frame, and a
    // row copy is far cheaper than converting every pixel again.
    Rgb565Words picture565_;
    // The pixels of the last draw that needed a cut or a scale, ready to
    // copy out again: screens repaint the same pictures at the same size.
    struct Shown {
        Picture picture;
        Rgb565Words rgb565; // the opaque picture's RGB565 form
    };
    HRESULT PrepareShown(const RECT* src, bool whole, const RECT& part, int dw, int dh, unsigned generation,
                         std::shared_ptr<const Shown>& ready);
    std::shared_ptr<const Shown> drawn_;
    RECT drawnPart_{};
    SIZE drawnSize_{};
    // Counts the writes through UnlockBits: a draw that decoded before one
    // does not keep its (old) pixels.
    unsigned pixelsGeneration_ = 0;
    // The one lock LockBits hands out.
    bool locked_ = false;
    RECT lockRect_{};
    UINT lockFlags_ = 0;
    PixelFormatID lockFormat_ = 0;
    std::vector<BYTE> lockBuffer_;
};

HRESULT PictureObject::LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data)
{
    if (!data)
        return E_POINTER;
    if (format == PixelFormatDontCare)
        format = format_;
    if (!KnownFormat(format) || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0)
        return E_INVALIDARG;
    HRESULT hr = Pixels(nullptr);
    if (FAILED(hr))
        return hr;
    std::lock_guard<std::mutex> lock(mutex_);
    const RECT r = rect ? *rect : RECT{0, 0, picture_.width, picture_.height};
    if (r.left < 0 || r.top < 0 || r.right > picture_.width || r.bottom > picture_.height || IsEmpty(r))
        return E_INVALIDARG;
    if (locked_)
        return E_FAIL;
    const int w = r.right - r.left, h = r.bottom - r.top, bpp = BytesPerPixel(format);
    const int stride = (w * bpp + 3) & ~3;
    try {
        lockBuffer_.assign(static_cast<size_t>(stride) * h, 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = lockBuffer_.data() + static_cast<size_t>(stride) * y;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = picture_.At(r.left + x, r.top + y);
            BYTE* q = row + x * bpp;
            if (bpp == 2) {
                const WORD c = ArgbTo565(p);
                std::memcpy(q, &c, 2);
            } else {
                q[0] = static_cast<BYTE>(p);
                q[1] = static_cast<BYTE>(p >> 8);
                q[2] = static_cast<BYTE>(p >> 16);
                if (bpp == 4)
                    q[3] = format == PixelFormat32bppARGB ? static_cast<BYTE>(p >> 24) : 0xFF;
            }
        }
    }
    locked_ = true;
    lockRect_ = r;
    lockFlags_ = flags;
    lockFormat_ = format;
    *data = BitmapData{static_cast<UINT>(w), static_cast<UINT>(h), stride, format, lockBuffer_.data(), 0};
    return S_OK;
}

HRESULT PictureObject::UnlockBits(const BitmapData* data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!data || !locked_ || data->Scan0 != lockBuffer_.data())
        return E_INVALIDARG;
    if (lockFlags_ & ImageLockModeWrite) {
        const int w = lockRect_.right - lockRect_.left, h = lockRect_.bottom - lockRect_.top;
        const int bpp = BytesPerPixel(lockFormat_), stride = (w * bpp + 3) & ~3;
        for (int y = 0; y < h; ++y) {
            const BYTE* row = lockBuffer_.data() + static_cast<size_t>(stride) * y;
            for (int x = 0; x < w; ++x) {
                const BYTE* q = row + x * bpp;
                std::uint32_t p;
                if (bpp == 2) {
                    WORD c;
                    std::memcpy(&c, q, 2);
                    p = Rgb565ToArgb(c);
                } else {
                    const unsigned a = lockFormat_ == PixelFormat32bppARGB ? q[3] : 0xFF;
                    p = (a << 24) | (q[2] << 16) | (q[1] << 8) | q[0];
                }
                picture_.At(lockRect_.left + x, lockRect_.top + y) = p;
            }
        }
        Quantise(picture_, format_);
        if (format_ == PixelFormat32bppARGB)
            picture_.hasAlpha = info_.hasAlpha = true;
        drawn_.reset();
        picture565_.clear();
        ++pixelsGeneration_;
    }
    locked_ = false;
    lockBuffer_.clear();
    lockBuffer_.shrink_to_fit();
    return S_OK;
}

HRESULT PictureObject::Draw(HDC dc, const RECT* dst, const RECT* src)
{
    if (!dst)
        return E_POINTER;
    std::shared_ptr<DcState> state = LookupDc(dc);
    if (!state || !state->surface)
        return E_INVALIDARG;
    const int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
    if (dw <= 0 || dh <= 0 || dw > kMaxPictureSide || dh > kMaxPictureSide)
        return dw == 0 || dh == 0 ? S_OK : E_INVALIDARG;

    // The source part in pixels (the rectangle comes in hundredths of a mm).
    RECT part{0, 0, info_.width, info_.height};
    if (src) {
        const SIZE phys{Physical(info_.width), Physical(info_.height)};
        auto toPixels = [](LONG v, int pixels, LONG physical) {
            return static_cast<LONG>((static_cast<std::int64_t>(v) * pixels + physical / 2) / physical);
        };
        part = RECT{toPixels(src->left, info_.width, phys.cx), toPixels(src->top, info_.height, phys.cy),
                    toPixels(src->right, info_.width, phys.cx), toPixels(src->bottom, info_.height, phys.cy)};
        part = Intersect(part, RECT{0, 0, info_.width, info_.height});
        if (IsEmpty(part))
            return E_INVALIDARG;
    }
    const int pw = part.right - part.left, ph = part.bottom - part.top;
    const bool whole = pw == info_.width && ph == info_.height;

    const bool to565 = state->surface->bitsPerPixel == 16 && !state->surface->rgb555;
    const bool rows = to565 && RowKernelsEnabled();

    // The whole picture at its own size: from the kept decode, or for an
    // opaque 24-bit BMP not decoded yet from its RGB565 form alone, made
    // straight from the file's rows.
    if (whole && dw == info_.width && dh == info_.height) {
        if (rows && fromFile_ && !info_.hasAlpha && info_.format == PictureFormat::Bmp) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!decoded_ && picture565_.empty() && !drawnFromFile_ && DrawFromFile(*state, *dst))
                return S_OK;
            if (!decoded_ && picture565_.empty())
                Make565(dw, dh);
            if (!decoded_ && picture565_.size() == static_cast<size_t>(dw) * dh) {
                Copy565(*state, *dst, picture565_.data(), dw);
                return S_OK;
            }
        }
        HRESULT hr = Pixels(nullptr);
        if (FAILED(hr))
            return hr;
        std::lock_guard<std::mutex> lock(mutex_);
        if (picture_.width == dw && picture_.height == dh) {
            if (rows && !picture_.hasAlpha && picture565_.empty())
                To565(picture_, picture565_);
            BlitPicture(*state, *dst, picture_, picture565_, to565, rows);
            return S_OK;
        }
    }

    std::shared_ptr<const Shown> ready;
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = pixelsGeneration_;
        if (drawn_ && drawnPart_.left == part.left && drawnPart_.top == part.top && drawnPart_.right == part.right
            && drawnPart_.bottom == part.bottom && drawnSize_.cx == dw && drawnSize_.cy == dh)
            ready = drawn_;
    }
    if (!ready) {
        if (HRESULT hr = PrepareShown(src, whole, part, dw, dh, generation, ready); FAILED(hr))
            return hr;
    }
    BlitPicture(*state, *dst, ready->picture, ready->rgb565, to565, rows);
    return S_OK;
}

// Cuts and scales the picture for a draw of part at dw x dh and keeps the
// result for the next such draw, unless the pixels were written since
// generation.
HRESULT PictureObject::PrepareShown(const RECT* src, bool whole, const RECT& part, int dw, int dh, unsigned generation,
                                    std::shared_ptr<const Shown>& ready)
{
    const int pw = part.right - part.left, ph = part.bottom - part.top;
    // The whole picture scales from the kept decode or from a decode
    // scaled down to the destination; a part is cut from the full decode.
    Picture picture;
    if (!src) {
        HRESULT hr = ScaledPixels(dw, dh, true, picture);
        if (FAILED(hr))
            return hr;
    } else {
        HRESULT hr = Pixels(&picture);
        if (FAILED(hr))
            return hr;
        if (!whole) {
            Picture cut;
            if (!cut.AllocateUnset(pw, ph))
                return E_OUTOFMEMORY;
            cut.hasAlpha = picture.hasAlpha;
            for (int y = 0; y < ph; ++y)
                std::copy_n(picture.Row(part.top + y) + part.left, pw, cut.Row(y));
            picture = std::move(cut);
        }
        if (!ScalePicture(picture, dw, dh, picture))
            return E_OUTOFMEMORY;
    }
    try {
        auto shown = std::make_shared<Shown>();
        if (!picture.hasAlpha)
            To565(picture, shown->rgb565);
        shown->picture = std::move(picture);
        ready = std::move(shown);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation == pixelsGeneration_) {
        drawn_ = ready;
        drawnPart_ = part;
        drawnSize_ = SIZE{dw, dh};
    }
    return S_OK;
}

// The first bytes of a file read to tell a BMP by: its headers, bit fields
// and largest palette fit.
constexpr std::size_t kFileImageHeadBytes = 4096;

PictureObject* Ours(IImage* image)
{
    return image ? dynamic_cast<PictureObject*>(image) : nullptr;
}

HRESULT NewFileImage(FileBytes bytes, IImage** out)
{
    PictureInfo info;
    Picture none;
    DecodeOptions header;
    header.headerOnly = true;
    const PictureStatus status = DecodePicture(bytes.data(), bytes.size(), header, info, none);
    if (status != PictureStatus::Ok)
        return status == PictureStatus::NoMemory || status == PictureStatus::TooLarge ? E_OUTOFMEMORY : E_FAIL;
    *out = static_cast<IImage*>(new (std::nothrow) PictureObject(std::move(bytes), info));
    return *out ? S_OK : E_OUTOFMEMORY;
}

class ImagingFactory final : public IImagingFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IImagingFactory))
            return E_NOINTERFACE;
        *out = static_cast<IImagingFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateImageFromFile(LPCWSTR path, IImage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Of a BMP only the headers are read now, its pixels at their first
        // use: drawn at its own size, its rows never need to be in memory
        // whole. Headers longer than the head read go the way of any file.
        FileBytes bytes;
        std::uint64_t fileSize = 0;
        PictureStatus status = ReadPictureFileOrBmpHead(path, kFileImageHeadBytes, bytes, fileSize);
        PictureInfo info;
        if (status == PictureStatus::Ok && bytes.size() < fileSize) {
            if (DecodeBmpHead(bytes.data(), bytes.size(), fileSize, info) == PictureStatus::Ok) {
                *out = static_cast<IImage*>(new (std::nothrow) PictureObject(std::u16string(path), info));
                return *out ? S_OK : E_OUTOFMEMORY;
            }
            status = ReadPictureFile(path, bytes);
        }
        if (status != PictureStatus::Ok)
            return status == PictureStatus::NotFound ? E_FAIL : E_OUTOFMEMORY;
        return NewFileImage(std::move(bytes), out);
    }
    HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag, IImage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!buffer || size == 0)
            return E_INVALIDARG;
        FileBytes bytes;
        try {
            bytes.assign(static_cast<const BYTE*>(buffer), static_cast<const BYTE*>(buffer) + size);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return NewFileImage(std::move(bytes), out);
    }
    HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!KnownFormat(format) || width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
            return E_INVALIDARG;
        Picture picture;
        if (!picture.Allocate(static_cast<int>(width), static_cast<int>(height),
                              format == PixelFormat32bppARGB ? 0u : 0xFF000000u))
            return E_OUTOFMEMORY;
        picture.hasAlpha = format == PixelFormat32bppARGB;
        *out = new (std::nothrow) PictureObject(std::move(picture), format);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format, InterpolationHint hint,
                                  IBitmapImage** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        PictureObject* source = Ours(image);
        if (!source || (format != PixelFormatDontCare && !KnownFormat(format)) || width > kMaxPictureSide
            || height > kMaxPictureSide)
            return E_INVALIDARG;
        const int w = width ? static_cast<int>(width) : source->Info().width;
        const int h = height ? static_cast<int>(height) : source->Info().height;
        Picture picture;
        HRESULT hr = source->ScaledPixels(w, h, hint != InterpolationHintNearestNeighbor, picture);
        if (FAILED(hr))
            return hr;
        *out = new (std::nothrow) PictureObject(std::move(picture), format ? format : source->Format());
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~ImagingFactory() = default;
    std::atomic<ULONG> references_{1};
};

} // namespace

IImagingFactory* CreateImagingFactory()
{
    return new (std::nothrow) ImagingFactory();
}

IBitmapImage* CreateBitmapImage(Picture picture, PixelFormatID format)
{
    if (!KnownFormat(format) || picture.width <= 0 || picture.height <= 0)
        return nullptr;
    return new (std::nothrow) PictureObject(std::move(picture), format);
}

PictureStatus PictureOfImage(IImage* image, Picture& out, int minWidth, int minHeight)
{
    PictureObject* source = Ours(image);
    if (!source) {
        out = {};
        return PictureStatus::Unsupported;
    }
    return source->Decode(&out, minWidth, minHeight);
}

// ---------------------------------------------------------------- DIBs

HBITMAP PictureToDib565(const Picture& picture, void** bits)
{
    if (bits)
        *bits = nullptr;
    if (picture.width <= 0 || picture.height <= 0)
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 16;
    bi.bmiHeader.biCompression = BI_BITFIELDS;
    bi.bmiHeader.biXPelsPerMeter = bi.bmiHeader.biYPelsPerMeter = 11811;
    const DWORD masks[3] = {kRgb565RedMask, kRgb565GreenMask, kRgb565BlueMask};
    std::memcpy(bi.bmiColors, masks, sizeof masks);
    void* pixels = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!dib || !pixels)
        return nullptr;
    const size_t stride = (static_cast<size_t>(picture.width) * 2 + 3) & ~size_t{3};
    for (int y = 0; y < picture.height; ++y) {
        WORD* row = reinterpret_cast<WORD*>(static_cast<BYTE*>(pixels) + stride * y);
        ArgbRowTo565(row, &picture.pixels[static_cast<size_t>(y) * picture.width], picture.width);
    }
    if (bits)
        *bits = pixels;
    return dib;
}

HBITMAP LoadPictureAsDib565(LPCWSTR path, int width, int height, bool fit, int degrees, bool flipX, bool flipY)
{
    auto fail = [](DWORD error) -> HBITMAP {
        SetLastError(error);
        return nullptr;
    };
    degrees %= 360;
    if (degrees < 0)
        degrees += 360;
    if (degrees % 90 != 0)
        return fail(ERROR_INVALID_PARAMETER);
    FileBytes bytes;
    PictureStatus status = ReadPictureFile(path, bytes);
    if (status != PictureStatus::Ok)
        return fail(ErrorFromPictureStatus(status));
    PictureInfo info;
    Picture picture;
    DecodeOptions options;
    options.headerOnly = true;
    status = DecodePicture(bytes.data(), bytes.size(), options, info, picture);
    if (status != PictureStatus::Ok)
        return fail(ErrorFromPictureStatus(status));
    // Sizes after the turn; the decode works before it.
    const bool swap = degrees == 90 || degrees == 270;
    const int turnedW = swap ? info.height : info.width, turnedH = swap ? info.width : info.height;
    int w = width < 1 ? turnedW : width, h = height < 1 ? turnedH : height;
    if (fit)
        FitInto(turnedW, turnedH, w, h, w, h);
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return fail(ERROR_INVALID_PARAMETER);
    const int decodeW = swap ? h : w, decodeH = swap ? w : h;
    options.headerOnly = false;
    options.minWidth = decodeW;
    options.minHeight = decodeH;
    status = DecodePicture(bytes.data(), bytes.size(), options, info, picture);
    if (status != PictureStatus::Ok)
        return fail(ErrorFromPictureStatus(status));
    bytes.clear();
    if (!ScalePicture(picture, decodeW, decodeH, picture)
        || ((flipX || flipY) && !FlipPicture(picture, flipX, flipY, picture))
        || !RotatePicture(picture, degrees, picture))
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    HBITMAP dib = PictureToDib565(picture);
    return dib ? dib : fail(ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace platform

using namespace platform;

namespace {

// The headers, bit fields and the largest palette of a BMP file fit here.
constexpr std::size_t kBmpHeadBytes = 4096;

// The file's pixels into the surface planned from its headers. A file that
// changed since (another size, damaged rows) leaves the picture as far as
// it decoded, the rest black, and says so on the debug output.
void FillFromBmpFile(const std::u16string& path, Surface& s)
{
    FileBytes bytes; // written whole by the read: not zeroed first
    PictureStatus status = ReadPictureFile(path.c_str(), bytes);
    if (status == PictureStatus::Ok)
        status = DecodeBmpToBgr24(bytes.data(), bytes.size(), [&s](int width, int height) -> BYTE* {
            return width == s.width && height == s.height ? s.bits : nullptr;
        });
    if (status != PictureStatus::Ok)
        DebugWrite(u"[Imaging] " + path + u" changed after it was loaded: its picture is incomplete\n");
}

} // namespace

HBITMAP SHLoadDIBitmap(LPCWSTR path)
{
    // The headers are read and checked now, the pixels decoded at their first
    // use: the pictures of the screens made at start cost neither time nor
    // memory until a screen shows them.
    BYTE head[kBmpHeadBytes];
    std::size_t headSize = 0;
    std::uint64_t fileSize = 0;
    PictureStatus status = ReadPictureHead(path, head, headSize, fileSize);
    if (status == PictureStatus::Ok && SniffPictureFormat(head, headSize) != PictureFormat::Bmp)
        status = PictureStatus::Unsupported;
    int width = 0, height = 0;
    if (status == PictureStatus::Ok)
        status = ProbeBmp(head, headSize, fileSize, width, height);
    std::shared_ptr<Surface> surface;
    if (status == PictureStatus::Ok
        && !(surface = Surface::Create(width, height, 24, true, PageBuffer::Pages::OnWrite)))
        status = PictureStatus::NoMemory;
    if (status != PictureStatus::Ok) {
        SetLastError(ErrorFromPictureStatus(status));
        return nullptr;
    }
    surface->keeps565 = true;
    auto bitmap = std::make_shared<BitmapObject>(std::move(surface), true);
    bitmap->FillLater([file = std::u16string(path)](Surface& s) { FillFromBmpFile(file, s); });
    HBITMAP dib = static_cast<HBITMAP>(RegisterGdiObject(std::move(bitmap)));
    if (!dib)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return dib;
}

namespace {
std::atomic<int> g_comInits{0};
}

HRESULT CoInitializeEx(void*, DWORD)
{
    return ++g_comInits == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (g_comInits > 0)
        --g_comInits;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return E_INVALIDARG;
    if (!(clsid == CLSID_ImagingFactory))
        return REGDB_E_CLASSNOTREG;
    IImagingFactory* factory = CreateImagingFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

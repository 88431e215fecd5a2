/*
 * Caches GDI bitmaps and Imaging images by path, with reference counts, all under one process-wide
 * lock. When a bitmap's last reference goes, it may stay cached within a byte limit, along with a
 * stamp of its file. Acquire hands it out again only if the file still matches that stamp. The
 * Imaging factory is created once (COM is initialized here when needed), and each caller receives
 * its own reference. The decoders build DIB sections or scaled images from files. The preloader
 * takes paths one by one from two queues and acquires each into the matching cache, keeping the
 * references.
 */
#include "Lib_cpp/image/Bitmap.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Utility.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/FileStamp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Holds the caller's reference of the imaging factory for a scope.
class FactoryRef {
public:
    // Owns one reference: IxGetImagingFactory returns the factory with a reference added, so each
    // scope releases exactly the one it got. A null factory is allowed and releases nothing.
    explicit FactoryRef(IImagingFactory* factory) : m_factory(factory) {}
    ~FactoryRef()
    {
        if (m_factory)
            m_factory->Release();
    }
    FactoryRef(const FactoryRef&) = delete;
    FactoryRef& operator=(const FactoryRef&) = delete;
    IImagingFactory* get() const { return m_factory; }

private:
    IImagingFactory* m_factory;
};

constexpr LONG kPelsPerMeter = 11811; // 300 dpi, as the unit's pictures carry
constexpr int kCacheStep = 16;

// The picture-cache lock: usable at any time, before the first picture and
// after IxImageCacheShutdown.
IxLock& PicturesLock()
{
    // Allocated and never deleted, so the lock outlives the static destruction of the tables and
    // globals below.
    static IxLock* lock = new IxLock;
    return *lock;
}

// True only after this module's CoInitializeEx succeeded; IxImageCacheShutdown then calls
// CoUninitialize once and clears it.
bool g_bComByFramework = false;
// The cache's own reference to the factory; every caller gets an extra one on top of it.
IImagingFactory* g_pFactory = nullptr;

void RecordComError()
{
    IxSetLastError(IxLastError{IXERR_COM, 0});
}

// A path-keyed table of reference-counted pictures: one slot per entry
// ({count, handle}, handle null = free) and the paths at the same indices.
// The used entries are also indexed by their case-folded path, so that a
// look-up does not compare the path with every entry's (the start pages
// look up some 350 pictures).
template <class H> class PictureTable {
public:
    struct Slot {
        LONG refs;
        H handle;
    };

    // Index of the first used entry with the path (case-insensitive); -1.
    int FindPath(LPCWSTR path) const
    {
        // The index is a multimap, and nothing stops two entries from holding the same folded
        // path: LoadScaled inserts without looking up first. The smallest index wins, e.g. entries
        // 5 and 2 under one path give 2.
        const auto [first, last] = m_byPath.equal_range(platform::FoldText(path));
        int found = -1;
        for (auto it = first; it != last; ++it)
            found = found < 0 ? it->second : std::min(found, it->second);
        return found;
    }
    int FindHandle(H handle) const
    {
        // A null handle matches nothing here: the loop condition fails at once and -1 comes back.
        for (int i = 0; handle && i < m_slots.Count(); ++i) {
            if (m_slots[i].handle == handle)
                return i;
        }
        return -1;
    }
    LONG& Refs(int i) { return m_slots[i].refs; }
    H Handle(int i) const { return m_slots[i].handle; }
    // A freed entry's path is empty, so FALSE also tells a caller the entry is not in use.
    BOOL PathOf(int i, IxString& path) const
    {
        path = IxString(m_paths.TextAt(i));
        return !path.IsEmpty();
    }

    // Stores {1, path, handle} in the first free entry or a new one. 0 when
    // the table cannot grow (nothing stored).
    BOOL Insert(LPCWSTR path, H handle)
    {
        IxString text(path);
        if (text.IsEmpty())
            return FALSE;
        int i = FindHandle(H{});
        if (i < 0) {
            // A new entry goes at the end: with Count 3, i is 3, the path is stored at 3 and the
            // appended slot makes Count 4. On any failure the path at i is cleared again, so paths
            // and slots stay aligned.
            i = m_slots.Count();
            if (!m_slots.Reserve(i + 1) || !m_paths.SetAt(i, text) || !m_slots.AppendSlot()) {
                m_paths.SetAt(i, IxString());
                return FALSE;
            }
        } else if (!m_paths.SetAt(i, text)) {
            return FALSE;
        }
        // Indexed under the case-folded text so FindPath needs no per-entry comparison; a second
        // insert of the same path adds a second key.
        m_byPath.emplace(platform::FoldText(path), i);
        m_slots[i] = Slot{1, handle};
        return TRUE;
    }
    void Free(int i)
    {
        // Only the index record pointing at this entry is removed; other entries under the same
        // folded path keep theirs. The path is still stored here, which is why the slot and path
        // are cleared only afterwards.
        const auto [first, last] = m_byPath.equal_range(platform::FoldText(m_paths.TextAt(i)));
        for (auto it = first; it != last; ++it) {
            if (it->second == i) {
                m_byPath.erase(it);
                break;
            }
        }
        // A zero count with a null handle marks the entry free.
        m_slots[i] = Slot{0, H{}};
        m_paths.SetAt(i, IxString());
    }
    int Count() const { return m_slots.Count(); }
    void Clear()
    {
        m_slots.Free();
        m_paths.Destroy();
        m_byPath.clear();
    }

private:
    IxArray<Slot> m_slots{kCacheStep};
    IxStringArray m_paths{kCacheStep};
    std::unordered_multimap<std::u16string, int> m_byPath;
};

// One table per cache; both are read and changed only under PicturesLock.
PictureTable<HBITMAP> g_bitmaps;
PictureTable<IImage*> g_images;

// What a kept bitmap's file was when it was released: a file written since
// (a card changed, a capture taken again) is loaded anew. A pattern would
// stand for other files than the one loaded.
BOOL StampOf(LPCWSTR path, platform::UnitFileStamp& stamp)
{
    // A path with a wildcard is never stamped, so its bitmap is never kept and cannot be taken
    // back.
    for (LPCWSTR c = path; *c; ++c) {
        if (*c == u'*' || *c == u'?')
            return FALSE;
    }
    return platform::StampUnitFile(path, stamp) ? TRUE : FALSE;
}

// The bitmaps no holder references any more but the cache keeps (their
// entries in g_bitmaps stay, with no reference), the least recently
// released first, and the bytes their pixels take at most.
struct KeptBitmap {
    int slot;
    std::size_t bytes;
    platform::UnitFileStamp stamp;
};
// Released bitmaps are appended, and TrimKept drops from the front, so the oldest release goes
// first. A limit of 0 keeps nothing, because a kept bitmap needs 0 < bytes ≤ limit.
std::vector<KeptBitmap> g_kept;
std::size_t g_keptBytes = 0;
std::size_t g_keepLimit = 0;
// The stamps of kept bitmaps taken back and held again, by entry: checked
// when taken, a stamp serves again when the bitmap is released, which spares
// a look-up of the file, and a file written while its bitmap was held is
// loaded anew next time.
std::unordered_map<int, platform::UnitFileStamp> g_takenStamps;

// Stride times rows; bmHeight is negative for a top-down section, hence the abs. For example,
// bmWidthBytes 300 with bmHeight -50 gives 15000 bytes.
std::size_t PixelBytes(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm))
        return 0;
    return static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(std::abs(bm.bmHeight));
}

// Deletes the oldest kept bitmaps until the rest fit in the limit. Called
// with the picture-cache lock held.
void TrimKept(std::size_t limit)
{
    // Counts the drops first and erases them in one call afterwards. Example: with limit 10000 and
    // kept sizes [6000, 5000, 3000] (14000 in all), dropping the first leaves 8000 and the loop
    // stops, so one entry goes.
    std::size_t drop = 0;
    while (drop < g_kept.size() && g_keptBytes > limit) {
        const KeptBitmap& k = g_kept[drop++];
        HBITMAP bitmap = g_bitmaps.Handle(k.slot);
        g_bitmaps.Free(k.slot);
        DeleteObject(bitmap);
        g_keptBytes -= k.bytes;
    }
    g_kept.erase(g_kept.begin(), g_kept.begin() + static_cast<std::ptrdiff_t>(drop));
}

// Keeps the bitmap of entry i, whose last reference went; false when it is
// not kept (too large, no limit, its file not found). Called with the
// picture-cache lock held.
bool KeepReleased(int i)
{
    HBITMAP bitmap = g_bitmaps.Handle(i);
    const std::size_t bytes = PixelBytes(bitmap);
    platform::UnitFileStamp stamp;
    bool stamped = false;
    // A stamp recorded when the bitmap was taken back is used once and removed, whether or not the
    // bitmap is kept now; without one, the file is stamped afresh.
    if (const auto taken = g_takenStamps.find(i); taken != g_takenStamps.end()) {
        stamp = taken->second;
        stamped = true;
        g_takenStamps.erase(taken);
    }
    IxString path;
    // Too large, unmeasurable, freed or unstampable bitmaps are refused, and the caller then frees
    // and deletes them.
    if (bytes == 0 || bytes > g_keepLimit || !g_bitmaps.PathOf(i, path) || (!stamped && !StampOf(path.Text(), stamp)))
        return false;
    try {
        g_kept.push_back(KeptBitmap{i, bytes, stamp});
    } catch (const std::bad_alloc&) {
        return false;
    }
    g_keptBytes += bytes;
    // The new bitmap is at the back and fits the limit alone, so trimming can drop older ones but
    // never this one.
    TrimKept(g_keepLimit);
    return true;
}

// Takes entry i off the kept list: true when its file is as it was loaded,
// else the bitmap is deleted and its entry freed. Called with the
// picture-cache lock held.
bool TakeKept(int i)
{
    for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
        if (it->slot != i)
            continue;
        // Copied before the erase, which invalidates the iterator.
        const KeptBitmap k = *it;
        g_kept.erase(it);
        g_keptBytes -= k.bytes;
        IxString path;
        platform::UnitFileStamp now;
        // The bitmap is handed out again only when its path is known, its file can be stamped and
        // the stamp equals the one taken at release.
        if (g_bitmaps.PathOf(i, path) && StampOf(path.Text(), now) && now == k.stamp) {
            try {
                // Remembers the checked stamp so the next release of this entry needs no file
                // look-up.
                g_takenStamps[i] = now;
            } catch (const std::bad_alloc&) {
                // Looked up again at its release.
            }
            return true;
        }
        // A changed or missing file: the entry is freed, so the caller loads the file anew into a
        // new entry.
        HBITMAP bitmap = g_bitmaps.Handle(i);
        g_bitmaps.Free(i);
        DeleteObject(bitmap);
        return false;
    }
    return false;
}

// A positive height makes a bottom-up DIB and a negative one a top-down DIB, as BITMAPINFOHEADER
// defines.
BITMAPINFO MakeDibInfo(int width, int height, int bits)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biXPelsPerMeter = kPelsPerMeter;
    bi.bmiHeader.biYPelsPerMeter = kPelsPerMeter;
    if (bits == 16) {
        // 16-bit pictures are RGB565 like the display; a plain BI_RGB
        // section of 16 bits would be read as 5-5-5.
        bi.bmiHeader.biCompression = BI_BITFIELDS;
        // Red in bits 11 to 15, green in bits 5 to 10, blue in bits 0 to 4.
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(bi.bmiColors, masks, sizeof masks);
    }
    return bi;
}

HBITMAP CreateSection(int width, int height, int bits, void** pixels)
{
    BITMAPINFO bi = MakeDibInfo(width, height, bits);
    // The screen DC only serves CreateDIBSection and is given back at once.
    HDC screen = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, pixels, nullptr, 0);
    ReleaseDC(nullptr, screen);
    return section;
}

BOOL BitmapSize(HBITMAP bitmap, int& width, int& height)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return FALSE;
    width = bm.bmWidth;
    // The height is always returned positive, whatever the row order.
    height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    return TRUE;
}

// Copies rows of rowBytes bytes between buffers of different strides.
void CopyRows(BYTE* dst, int dstStride, const BYTE* src, int srcStride, int rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstStride, src + static_cast<std::ptrdiff_t>(y) * srcStride,
                    static_cast<size_t>(rowBytes));
}

int DibStride(int width, int bits)
{
    // Rows are padded to whole 32-bit words: width 101 at 24 bits gives (2424 + 31) / 32 = 76
    // words, so 304 bytes for 303 bytes of pixels.
    return ((width * bits + 31) / 32) * 4;
}

template <class I> I* QueryAs(IUnknown* object, REFIID iid)
{
    void* out = nullptr;
    // On success the caller owns the reference QueryInterface added.
    if (!object || FAILED(object->QueryInterface(iid, &out)))
        return nullptr;
    return static_cast<I*>(out);
}

// A bitmap of the image at its own size, handed to the basic operations.
IImage* Transform(IImage* image, bool (*apply)(IBasicBitmapOps*, IBitmapImage**, const void*), const void* arg)
{
    // Copies the image into a bitmap at its own size (0, 0), runs apply on its basic operations
    // and queries the changed bitmap for IImage. Every intermediate is released; the input image
    // is not. The caller owns the result.
    const FactoryRef held(IxGetImagingFactory());
    IImagingFactory* factory = held.get();
    if (!image || !factory)
        return nullptr;
    IBitmapImage* bitmap = nullptr;
    IImage* result = nullptr;
    if (SUCCEEDED(
            factory->CreateBitmapFromImage(image, 0, 0, PixelFormatDontCare, InterpolationHintBilinear, &bitmap))) {
        if (auto* ops = QueryAs<IBasicBitmapOps>(bitmap, IID_IBasicBitmapOps)) {
            IBitmapImage* changed = nullptr;
            if (apply(ops, &changed, arg) && changed) {
                result = QueryAs<IImage>(changed, IID_IImage);
            }
            if (changed)
                changed->Release();
            ops->Release();
        }
        bitmap->Release();
    }
    // Any failure on the way, including apply returning false, records a COM error and returns
    // null.
    if (!result)
        RecordComError();
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Start and end

void IxImageCacheShutdown()
{
    // Every bitmap in the table is deleted, whether held or kept, so holders must be done with
    // their handles before this runs.
    IxLockGuard hold(PicturesLock());
    for (int i = 0; i < g_bitmaps.Count(); ++i) {
        if (g_bitmaps.Handle(i))
            DeleteObject(g_bitmaps.Handle(i));
    }
    g_bitmaps.Clear();
    g_kept.clear();
    g_takenStamps.clear();
    g_keptBytes = 0;
    g_keepLimit = 0;
    for (int i = 0; i < g_images.Count(); ++i) {
        if (g_images.Handle(i))
            g_images.Handle(i)->Release();
    }
    g_images.Clear();
    // The factory is released after the images it made.
    if (g_pFactory) {
        g_pFactory->Release();
        g_pFactory = nullptr;
    }
    // COM is uninitialized only if this module initialized it.
    if (g_bComByFramework) {
        CoUninitialize();
        g_bComByFramework = false;
    }
}

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP IxLoadDib(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    // A failed load records IXERR_LOADBITMAP and returns null.
    HBITMAP bitmap = SHLoadDIBitmap(path);
    if (!bitmap)
        IxRecordError(IXERR_LOADBITMAP);
    return bitmap;
}

HBITMAP IxBitmapCache::Acquire(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    IxLockGuard hold(PicturesLock());
    int i = g_bitmaps.FindPath(path);
    // Held entries just gain a reference. A kept entry has 0 references and is revived by
    // TakeKept, ending at 1 after the increment. If TakeKept fails, the entry was freed and the
    // file is loaded anew.
    if (i >= 0 && (g_bitmaps.Refs(i) > 0 || TakeKept(i))) {
        ++g_bitmaps.Refs(i);
        return g_bitmaps.Handle(i);
    }
    HBITMAP bitmap = IxLoadDib(path);
    if (!bitmap)
        return nullptr;
    // Insert starts the new entry at one reference.
    if (!g_bitmaps.Insert(path, bitmap)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

void IxBitmapCache::Release(HBITMAP bitmap)
{
    if (!bitmap)
        return;
    {
        IxLockGuard hold(PicturesLock());
        int i = g_bitmaps.FindHandle(bitmap);
        if (i >= 0) {
            // A kept bitmap has no reference left to drop.
            if (g_bitmaps.Refs(i) > 0 && --g_bitmaps.Refs(i) == 0 && !KeepReleased(i)) {
                g_bitmaps.Free(i);
                DeleteObject(bitmap);
            }
            return;
        }
    }
    // A handle the table does not know, such as a scaled section from LoadScaled, is simply
    // deleted.
    DeleteObject(bitmap);
}

void IxBitmapCache::SetKeepLimit(std::size_t bytes)
{
    IxLockGuard hold(PicturesLock());
    // Lowering the limit trims the kept bitmaps at once; a limit of 0 deletes them all. Raising it
    // only affects later releases.
    g_keepLimit = bytes;
    TrimKept(bytes);
}

std::size_t IxBitmapCache::GetKeptBytes()
{
    IxLockGuard hold(PicturesLock());
    return g_keptBytes;
}

HBITMAP IxBitmapCache::LoadScaled(LPCWSTR path, int width, int height)
{
    HBITMAP loaded = IxLoadDib(path);
    if (!loaded)
        return nullptr;
    int w = 0, h = 0;
    BitmapSize(loaded, w, h);
    HBITMAP section = nullptr;
    // A section is made only for a positive size that differs from the file's. Otherwise the
    // loaded bitmap itself is cached as a new entry with one reference, without looking up an
    // existing one.
    if (width >= 1 && height >= 1 && !(w == width && h == height))
        section = CreateSection(width, height, 24, nullptr);
    if (!section) {
        IxLockGuard hold(PicturesLock());
        if (!g_bitmaps.Insert(path, loaded)) {
            DeleteObject(loaded);
            return nullptr;
        }
        return loaded;
    }
    HDC screen = GetDC(nullptr);
    HDC dst = CreateCompatibleDC(screen);
    HDC src = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldDst = SelectObject(dst, section);
    HGDIOBJ oldSrc = SelectObject(src, loaded);
    // The whole source is stretched into the 24-bit section. The section is not cached, so
    // IxBitmapCache::Release deletes it directly.
    StretchBlt(dst, 0, 0, width, height, src, 0, 0, w, h, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(loaded);
    return section;
}

int IxBitmapCache::GetRefCount(HBITMAP bitmap)
{
    IxLockGuard hold(PicturesLock());
    int i = g_bitmaps.FindHandle(bitmap);
    // Unknown handles and kept bitmaps both answer 0.
    return i >= 0 ? g_bitmaps.Refs(i) : 0;
}

// ---------------------------------------------------------------------------
// Imaging images

BOOL IxCoInitializeOnce()
{
    IxLockGuard hold(PicturesLock());
    if (g_bComByFramework)
        return TRUE;
    // The flags 0 ask for the multithreaded model. S_FALSE (already initialized on this thread)
    // counts as success and sets the flag, so shutdown's CoUninitialize balances it.
    if (FAILED(CoInitializeEx(nullptr, 0))) {
        RecordComError();
        return FALSE;
    }
    g_bComByFramework = true;
    return TRUE;
}

IImagingFactory* IxGetImagingFactory()
{
    IxLockGuard hold(PicturesLock());
    if (g_pFactory) {
        g_pFactory->AddRef();
        return g_pFactory;
    }
    // The nested call takes PicturesLock again while this thread already holds it.
    if (!IxCoInitializeOnce())
        return nullptr;
    void* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &factory))
        || !factory) {
        RecordComError();
        return nullptr;
    }
    // One reference stays in g_pFactory; the AddRef below is the caller's.
    g_pFactory = static_cast<IImagingFactory*>(factory);
    g_pFactory->AddRef();
    return g_pFactory;
}

IImage* IxImagingCache::Acquire(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    IxLockGuard hold(PicturesLock());
    // Imaging images are never kept after their last release and carry no stamp: a path found here
    // is always held.
    int i = g_images.FindPath(path);
    if (i >= 0) {
        ++g_images.Refs(i);
        return g_images.Handle(i);
    }
    const FactoryRef held(IxGetImagingFactory());
    IImagingFactory* factory = held.get();
    IImage* image = nullptr;
    // The factory reference is held only for this scope; the image keeps what it needs itself.
    if (!factory || FAILED(factory->CreateImageFromFile(path, &image)) || !image) {
        RecordComError();
        return nullptr;
    }
    if (!g_images.Insert(path, image)) {
        image->Release();
        return nullptr;
    }
    return image;
}

void IxImagingCache::Release(IImage* image)
{
    if (!image)
        return;
    {
        IxLockGuard hold(PicturesLock());
        int i = g_images.FindHandle(image);
        if (i >= 0) {
            // The image is freed and released when its count reaches 0 or below.
            if (--g_images.Refs(i) <= 0) {
                g_images.Free(i);
                image->Release();
            }
            return;
        }
    }
    // An image the table does not know is released once here.
    image->Release();
}

int IxImagingCache::GetRefCount(IImage* image)
{
    IxLockGuard hold(PicturesLock());
    int i = g_images.FindHandle(image);
    return i >= 0 ? g_images.Refs(i) : 0;
}

BOOL IxGetImageSize(IImage* image, SIZE* size)
{
    ImageInfo info{};
    if (!image || !size || FAILED(image->GetImageInfo(&info)))
        return FALSE;
    size->cx = static_cast<LONG>(info.Width);
    size->cy = static_cast<LONG>(info.Height);
    return TRUE;
}

BOOL IxDrawImage(IImage* image, HDC dc, const RECT* dst, const RECT* src)
{
    if (!image)
        return FALSE;
    if (!src)
        return SUCCEEDED(image->Draw(dc, dst, nullptr));
    ImageInfo info{};
    SIZE physical{};
    // A zero pixel size is refused because it would be a divisor below.
    if (FAILED(image->GetImageInfo(&info)) || FAILED(image->GetPhysicalDimension(&physical)) || info.Width == 0
        || info.Height == 0)
        return FALSE;
    const int w = static_cast<int>(info.Width), h = static_cast<int>(info.Height);
    // Maps the pixel rectangle into physical units: part = src × physical / pixels. For example,
    // src.right 320 with physical.cx 2000 and width 640 gives 1000.
    RECT part{IxMulDiv(src->left, physical.cx, w), IxMulDiv(src->top, physical.cy, h),
              IxMulDiv(src->right, physical.cx, w), IxMulDiv(src->bottom, physical.cy, h)};
    // A part within 50 units of the whole picture in both directions is drawn as the whole
    // picture, with no source rectangle.
    if (std::abs((part.right - part.left) - physical.cx) < 50 && std::abs((part.bottom - part.top) - physical.cy) < 50)
        return SUCCEEDED(image->Draw(dc, dst, nullptr));
    // The platform's images address their source top-down, so the part is
    // drawn as it is, with no vertical mirroring.
    return SUCCEEDED(image->Draw(dc, dst, &part));
}

HBITMAP IxDecodeToDib(LPCWSTR path, int width, int height)
{
    if (!path || !*path)
        return nullptr;
    const FactoryRef held(IxGetImagingFactory());
    IImagingFactory* factory = held.get();
    if (!factory)
        return nullptr;
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path, &image)) || !image) {
        RecordComError();
        return nullptr;
    }
    // Each missing dimension is taken from the file on its own, without keeping the aspect: width
    // 0 and height 120 on a 640×480 picture give 640×120.
    if (width < 1 || height < 1) {
        ImageInfo info{};
        if (FAILED(image->GetImageInfo(&info))) {
            image->Release();
            RecordComError();
            return nullptr;
        }
        if (width < 1)
            width = static_cast<int>(info.Width);
        if (height < 1)
            height = static_cast<int>(info.Height);
    }
    if (width < 1 || height < 1) {
        image->Release();
        return nullptr;
    }
    void* pixels = nullptr;
    // The negative height makes a top-down RGB565 section, whose rows come in the same order as
    // the locked Imaging rows.
    HBITMAP section = CreateSection(width, -height, 16, &pixels);
    if (!section) {
        image->Release();
        IxRecordError(IXERR_NOMEMORY);
        return nullptr;
    }
    IBitmapImage* bitmap = nullptr;
    BitmapData data{};
    RECT all{0, 0, width, height};
    if (FAILED(factory->CreateBitmapFromImage(image, static_cast<UINT>(width), static_cast<UINT>(height),
                                              PixelFormat16bppRGB565, InterpolationHintDefault, &bitmap))
        || FAILED(bitmap->LockBits(&all, ImageLockModeRead, PixelFormat16bppRGB565, &data))) {
        if (bitmap)
            bitmap->Release();
        image->Release();
        DeleteObject(section);
        RecordComError();
        return nullptr;
    }
    // Only width × 2 bytes are copied per row because the strides may differ: at width 101 the DIB
    // stride is 204 bytes for 202 bytes of pixels.
    CopyRows(static_cast<BYTE*>(pixels), DibStride(width, 16), static_cast<const BYTE*>(data.Scan0), data.Stride,
             width * 2, height);
    bitmap->UnlockBits(&data);
    bitmap->Release();
    image->Release();
    return section;
}

IImage* IxDecodeScaled(LPCWSTR path, int width, int height)
{
    if (!path || !*path)
        return nullptr;
    const FactoryRef held(IxGetImagingFactory());
    IImagingFactory* factory = held.get();
    if (!factory)
        return nullptr;
    IImage* image = nullptr;
    IImage* thumbnail = nullptr;
    // Any failure, including a box under 1×1, records a COM error and returns null. The thumbnail
    // is reset because a failed call may have written to it.
    if (FAILED(factory->CreateImageFromFile(path, &image)) || !image || width < 1 || height < 1
        || FAILED(image->GetThumbnail(static_cast<UINT>(width), static_cast<UINT>(height), &thumbnail))) {
        thumbnail = nullptr;
        RecordComError();
    }
    if (image)
        image->Release();
    return thumbnail;
}

namespace {

// The bitmap file loaded through GDI and turned into an Imaging image,
// fitted into the box: for files the Imaging decoders cannot open.
IImage* FitFromDib(IImagingFactory* factory, LPCWSTR path, int width, int height, SIZE* natural)
{
    // Loads through GDI, reports the file's own size, and scales into the box (or keeps the own
    // size when the box is empty) as a 24-bit section. The rows are copied into a new Imaging
    // bitmap, and the section is deleted after the copy.
    HBITMAP loaded = IxLoadDib(path);
    if (!loaded)
        return nullptr;
    int w = 0, h = 0;
    BitmapSize(loaded, w, h);
    if (natural)
        *natural = SIZE{w, h};
    // Set beforehand so IxCreateDib makes a 24-bit section instead of taking the source's depth.
    int bits = 24;
    int fw = width, fh = height;
    if (fw < 1 || fh < 1) {
        fw = w;
        fh = h;
    }
    HBITMAP section = nullptr;
    void* pixels = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    BOOL made = IxCreateDib(loaded, &bits, &fw, &fh, &section, &pixels, &dc, &old);
    DeleteObject(loaded);
    if (!made)
        return nullptr;
    // Only the pixels are needed, so the DC IxCreateDib left open is closed at once.
    SelectObject(dc, old);
    DeleteDC(dc);

    IImage* result = nullptr;
    IBitmapImage* bitmap = nullptr;
    BitmapData data{};
    if (SUCCEEDED(factory->CreateNewBitmap(static_cast<UINT>(fw), static_cast<UINT>(fh), PixelFormat24bppRGB, &bitmap))
        && SUCCEEDED(bitmap->LockBits(nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &data))) {
        CopyRows(static_cast<BYTE*>(data.Scan0), data.Stride, static_cast<const BYTE*>(pixels), DibStride(fw, 24),
                 fw * 3, fh);
        bitmap->UnlockBits(&data);
        result = QueryAs<IImage>(bitmap, IID_IImage);
    }
    if (bitmap)
        bitmap->Release();
    if (!result)
        RecordComError();
    DeleteObject(section);
    return result;
}

} // namespace

IImage* IxDecodeFitted(LPCWSTR path, int width, int height, SIZE* natural)
{
    if (!path || !*path)
        return nullptr;
    const FactoryRef held(IxGetImagingFactory());
    IImagingFactory* factory = held.get();
    if (!factory)
        return nullptr;
    // The box is fitted by its magnitude; the sign of the width only says
    // whether small pictures are returned as they are.
    const int boxWidth = std::abs(width), boxHeight = std::abs(height);
    IImage* image = nullptr;
    ImageInfo info{};
    if (FAILED(factory->CreateImageFromFile(path, &image)) || !image || FAILED(image->GetImageInfo(&info))) {
        if (image)
            image->Release();
        // A file the Imaging decoders cannot open, or whose header they cannot read, is tried
        // through GDI with the magnitudes of the box.
        return FitFromDib(factory, path, boxWidth, boxHeight, natural);
    }
    const int w = static_cast<int>(info.Width), h = static_cast<int>(info.Height);
    if (natural)
        *natural = SIZE{w, h};
    // With a negative width, a picture at most half the box in both directions is returned
    // unscaled as the decoded image. Example: box -200×150 returns 100×75 as it is, but scales
    // 101×75.
    if (width < 0 && w <= boxWidth / 2 && h <= boxHeight / 2)
        return image;
    int fw = boxWidth, fh = boxHeight;
    // The box is handed to IxFitAspect together with the picture's size; an empty result returns
    // the unscaled image.
    IxFitAspect(w, h, fw, fh);
    if (fw < 1 || fh < 1)
        return image;
    IBitmapImage* bitmap = nullptr;
    IImage* scaled = nullptr;
    // The scaled bitmap keeps the file's pixel format.
    if (SUCCEEDED(factory->CreateBitmapFromImage(image, static_cast<UINT>(fw), static_cast<UINT>(fh), info.PixelFormat,
                                                 InterpolationHintDefault, &bitmap)))
        scaled = QueryAs<IImage>(bitmap, IID_IImage);
    if (bitmap)
        bitmap->Release();
    image->Release();
    if (!scaled) {
        // The header was read but the picture does not decode (a file cut
        // short, damaged data): there is nothing to show.
        RecordComError();
        return nullptr;
    }
    return scaled;
}

IImage* IxFlipImage(IImage* image, BOOL flipX, BOOL flipY)
{
    // The flags live on this stack frame, which outlasts the call, since Transform runs the
    // operation before it returns. The lambda captures nothing, so it converts to Transform's
    // function pointer.
    const BOOL flags[2] = {flipX, flipY};
    return Transform(
        image,
        [](IBasicBitmapOps* ops, IBitmapImage** out, const void* arg) {
            auto* f = static_cast<const BOOL*>(arg);
            return SUCCEEDED(ops->Flip(f[0], f[1], out));
        },
        flags);
}

IImage* IxRotateImage(IImage* image, int degrees)
{
    // The angle is passed as a float because Rotate takes one.
    const float angle = static_cast<float>(degrees);
    return Transform(
        image,
        [](IBasicBitmapOps* ops, IBitmapImage** out, const void* arg) {
            return SUCCEEDED(ops->Rotate(*static_cast<const float*>(arg), InterpolationHintDefault, out));
        },
        &angle);
}

// ---------------------------------------------------------------------------
// DIB sections

BOOL IxCreateDib(HBITMAP source, int* bits, int* width, int* height, HBITMAP* section, void** pixels, HDC* memDC,
                 HGDIOBJ* oldBitmap)
{
    // Cleared first so every failure leaves a null section.
    if (section)
        *section = nullptr;
    if (!bits || !width || !height)
        return FALSE;
    // A negative height asks for a bottom-up section. The default (positive) height makes a
    // top-down one: -50 gives a bottom-up section 50 rows high, while 50 gives CreateSection a
    // height of -50.
    const bool bottomUp = *height < 0;
    int w = *width, h = bottomUp ? -*height : *height;
    int sw = 0, sh = 0;
    if (source) {
        BITMAP bm{};
        if (!GetObject(source, sizeof bm, &bm))
            return FALSE;
        sw = bm.bmWidth;
        sh = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        // Bits below 1 take the source's depth.
        if (*bits < 1)
            *bits = bm.bmBitsPixel;
        // Only a positive width fits the source's aspect into the box. A negative width is used as
        // its magnitude with the given height, and 0 fails.
        if (w > 0)
            IxFitAspect(sw, sh, w, h);
    }
    // The width and height are written back even when the check below then fails.
    w = std::abs(w);
    *width = w;
    *height = h;
    if (w < 1 || h < 1 || *bits < 1)
        return FALSE;

    void* data = nullptr;
    HBITMAP dib = CreateSection(w, bottomUp ? h : -h, *bits, &data);
    if (!dib) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, dib);
    if (source) {
        HDC src = CreateCompatibleDC(screen);
        HGDIOBJ oldSrc = SelectObject(src, source);
        // Equal sizes are copied as they are; otherwise the source is stretched.
        if (sw == w && sh == h)
            BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        else
            StretchBlt(dc, 0, 0, w, h, src, 0, 0, sw, sh, SRCCOPY);
        SelectObject(src, oldSrc);
        DeleteDC(src);
    }
    ReleaseDC(nullptr, screen);
    // With memDC, the caller gets the DC with the section selected and must select the old bitmap
    // back and delete the DC, as FitFromDib does. Without it, both are done here.
    if (memDC) {
        *memDC = dc;
        if (oldBitmap)
            *oldBitmap = old;
    } else {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (section)
        *section = dib;
    if (pixels)
        *pixels = data;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Preloader

BOOL IxImagePreloader::SetQueue(Queue& queue, const IxStringArray& paths, int priority)
{
    BOOL copied = TRUE;
    {
        // The queue is replaced whole under the lock and its read position reset; a failed copy
        // leaves it empty rather than partial.
        IxLockGuard hold(m_lock);
        queue.paths.Destroy();
        queue.next = 0;
        for (int i = 0; copied && i < paths.Count(); ++i)
            copied = queue.paths.Add(paths.At(i));
        if (!copied)
            queue.paths.Destroy();
    }
    if (!copied)
        return FALSE;
    // Priority 0 only stores the paths; any other value starts the thread when either queue holds
    // work.
    if (priority != 0 && HasPending())
        return Start(priority);
    return TRUE;
}

BOOL IxImagePreloader::SetBitmapQueue(const IxStringArray& paths, int priority)
{
    return SetQueue(m_bitmaps, paths, priority);
}

BOOL IxImagePreloader::SetImagingQueue(const IxStringArray& paths, int priority)
{
    return SetQueue(m_images, paths, priority);
}

BOOL IxImagePreloader::HasPending()
{
    IxLockGuard hold(m_lock);
    return m_bitmaps.paths.Count() > 0 || m_images.paths.Count() > 0;
}

BOOL IxImagePreloader::StartIfPending(int priority)
{
    return HasPending() ? Start(priority) : TRUE;
}

BOOL IxImagePreloader::Take(Queue& queue, IxString& path)
{
    IxLockGuard hold(m_lock);
    BOOL taken = FALSE;
    // The index moves under the lock, past empty entries, so that a path is
    // taken once even while the queue is being replaced.
    while (queue.next < queue.paths.Count()) {
        IxString next = queue.paths.At(queue.next++);
        if (!next.IsEmpty()) {
            queue.last = next;
            path = next;
            taken = TRUE;
            break;
        }
    }
    if (!taken) {
        queue.paths.Destroy();
        queue.next = 0;
    }
    return taken;
}

int IxImagePreloader::Execute()
{
    IxString path;
    // The references taken here are kept: preloaded pictures stay cached.
    if (Take(m_bitmaps, path)) {
        IxBitmapCache::Acquire(path.Text());
        return 1;
    }
    if (Take(m_images, path)) {
        IxImagingCache::Acquire(path.Text());
        return 1;
    }
    return 0;
}

IxString IxImagePreloader::GetLastBitmapPath()
{
    // Read under the lock because the preloader thread writes it in Take.
    IxLockGuard hold(m_lock);
    return m_bitmaps.last;
}

IxString IxImagePreloader::GetLastImagingPath()
{
    IxLockGuard hold(m_lock);
    return m_images.last;
}

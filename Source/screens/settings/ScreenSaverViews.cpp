/*
 * Provides two screen-saver views. The spectrum view fills a black screen with columns of stacked
 * images and, on each timer tick, shows a random level in every column. The picture view lists the
 * picture files of a folder on the SD card when attached and shows them in turn on a timer,
 * reading each file's size from its header first. A rejected file gets an auto-closing popup and a
 * black screen, and the popup's action restarts the timer to move on. m_nIndex is shared by
 * ShowPicture, the timer and the next attach, which resumes from it while it is still in range.
 */
#include "Source/screens/settings/ScreenSaverViews.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/MessagePopup.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Picture.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

// ListPictures lists nothing unless the SD alias state equals this value.
constexpr int kScreenSaverViewsMounted = 3;
constexpr int kScreenSaverViewsPopupMs = 3000;
// Enough of a file for any header we read (a JPEG's frame header may stand
// behind large Exif blocks).
constexpr DWORD kScreenSaverViewsHeaderBytes = 256 * 1024;
constexpr const WCHAR* kTooLargeText = u"600만 화소 이하의 그림만을 지원합니다.\n다음 그림으로 전환합니다.";
constexpr const char16_t* kExtensions[] = {u"jpg", u"bmp", u"png", u"gif"};

// Each level's path is built once and kept in a static, so the returned pointer stays valid; level
// 7 gives spectrum_bar07.bmp. The level must lie in 0 ... BAR_LEVELS - 1, and the two digits hold
// values up to 99.
const WCHAR* BarPicture(int level)
{
    static std::u16string paths[CSpectrumSaverView::BAR_LEVELS];
    std::u16string& path = paths[level];
    if (path.empty()) {
        path = u"\\NAND\\Wren\\Images\\etc\\spectrum_bar";
        path += static_cast<char16_t>(u'0' + level / 10);
        path += static_cast<char16_t>(u'0' + level % 10);
        path += u".bmp";
    }
    return path.c_str();
}

// Only the text after the last dot counts, with A-Z folded to lower case. So photo.JPG passes,
// while a.tar.gz and a name without a dot do not, and a trailing dot gives an empty extension that
// matches nothing.
bool HasPictureExtension(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    std::u16string extension = name.substr(dot + 1);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (const char16_t* known : kExtensions)
        if (extension == known)
            return true;
    return false;
}

// A BMP's size from its info header alone (the decoder's header reading
// wants the whole pixel array, which a large picture's first bytes do not
// hold). FALSE when the bytes are no BMP header.
bool BmpSize(const BYTE* data, DWORD size, int* width, int* height)
{
    constexpr DWORD kFileHeader = 14;
    constexpr DWORD kCoreHeader = 12;
    constexpr DWORD kInfoHeader = 40;
    // Both the 14-byte file header and a 40-byte info header must fit, even when the info header
    // turns out to be the 12-byte core form.
    if (size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
        return false;
    const auto le = [data](DWORD at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(data[at + static_cast<DWORD>(i)]) << (8 * i);
        return v;
    };
    // The info header's first field is its own size: 12 means 16-bit fields, 40 or more means
    // 32-bit fields, and any other size is refused.
    const std::uint32_t header = le(kFileHeader, 4);
    // The height is signed (negative for a top-down picture); it is taken
    // in 64 bits so that the most negative height has a magnitude too.
    std::int64_t w = 0;
    std::int64_t h = 0;
    if (header == kCoreHeader) {
        w = le(kFileHeader + 4, 2);
        h = static_cast<std::int16_t>(le(kFileHeader + 6, 2));
    } else if (header >= kInfoHeader) {
        w = static_cast<std::int32_t>(le(kFileHeader + 4, 4));
        h = static_cast<std::int32_t>(le(kFileHeader + 8, 4));
    } else {
        return false;
    }
    // A stored height of 0xFFFFFE20 reads as -480 and becomes 480; INT32_MIN becomes 2147483648,
    // above int's range, and is refused.
    h = h < 0 ? -h : h;
    if (w <= 0 || h <= 0 || h > std::numeric_limits<int>::max())
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// CSpectrumSaverView

int CSpectrumSaverView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    SetBackground(new IxColorImage(RGB(0, 0, 0), 800, 480));
    // The side strips are 8 pixels wide, at x 0 and x 792.
    AddPicture(this, 0, Box(0, 0, 8, 480), UnitPicture(u"\\NAND\\Wren\\Images\\etc\\spectrum_sidebg1.bmp", 1));
    AddPicture(this, 0, Box(792, 0, 8, 480), UnitPicture(u"\\NAND\\Wren\\Images\\etc\\spectrum_sidebg2.bmp", 1));
    // Bar i is 56 pixels wide at x = 8 + 56 * i (bar 3 at 176), holds one image per level, and
    // starts at level 0.
    for (int i = 0; i < BAR_COUNT; ++i) {
        auto* bar = new IxMultiImage;
        IxElementParams place{};
        place.Clear();
        place.Set(8 + 56 * i, 0, 56, 480, ID_BAR_FIRST + i, 0);
        bar->Create(&place);
        for (int level = 0; level < BAR_LEVELS; ++level)
            bar->AddImage(UnitPicture(BarPicture(level), 1));
        bar->ShowIndex(0, FALSE);
        AddChild(bar);
    }
    return result;
}

int CSpectrumSaverView::GetBarLevel(int bar) const
{
    auto* self = const_cast<CSpectrumSaverView*>(this);
    auto* element = dynamic_cast<IxMultiImage*>(self->FindChildDeep(ID_BAR_FIRST + bar));
    // -1 means the bar is missing or is not an IxMultiImage.
    return element ? element->GetShown() : -1;
}

void CSpectrumSaverView::Step()
{
    for (int i = 0; i < BAR_COUNT; ++i)
        if (auto* bar = dynamic_cast<IxMultiImage*>(FindChildDeep(ID_BAR_FIRST + i)))
            bar->ShowIndex(std::rand() % BAR_LEVELS, TRUE);
}

LRESULT CSpectrumSaverView::OnEvent(int code, LPARAM param)
{
    // The bar timer lives only while the view is attached; its ticks are handled here and not
    // passed to the base.
    if (code == IXEV_ATTACHED) {
        SetElementTimer(this, TIMER_BARS, BAR_PERIOD_MS);
    } else if (code == IXEV_DETACHED) {
        KillElementTimer(this, TIMER_BARS);
    } else if (code == IXEV_TIMER && param == TIMER_BARS) {
        Step();
        return 1;
    }
    return IxView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// CScreenSaverView

CScreenSaverView::CScreenSaverView() : m_listen{{ID_SAVERERROR, 0}} {}

CScreenSaverView::~CScreenSaverView() = default;

BOOL CScreenSaverView::IsSizeAccepted(int width, int height)
{
    // The product is taken in long long, so e.g. 70000 by 70000 does not overflow int before the
    // comparison; a size equal to kMaxPixels is refused.
    return width > 0 && height > 0 && static_cast<long long>(width) * height < kMaxPixels;
}

BOOL CScreenSaverView::ReadPictureSize(LPCWSTR path, int* width, int* height)
{
    // At most kScreenSaverViewsHeaderBytes are read, and only the bytes actually read are parsed,
    // so a short file parses what it has and an empty one is refused.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    std::vector<BYTE> head(kScreenSaverViewsHeaderBytes);
    DWORD got = 0;
    const BOOL read = ReadFile(file, head.data(), kScreenSaverViewsHeaderBytes, &got, nullptr);
    CloseHandle(file);
    return read && PictureSizeOf(head.data(), got, width, height);
}

BOOL CScreenSaverView::PictureSizeOf(const BYTE* data, DWORD size, int* width, int* height)
{
    if (!data || size == 0)
        return FALSE;
    // BMPs go through BmpSize first; any other format, and anything BmpSize refuses, goes to the
    // decoder in header-only mode.
    if (BmpSize(data, size, width, height))
        return TRUE;
    platform::DecodeOptions options;
    options.headerOnly = true;
    platform::PictureInfo info;
    platform::Picture none;
    if (platform::DecodePicture(data, size, options, info, none) != platform::PictureStatus::Ok)
        return FALSE;
    // A header that names no pixels is no picture to show.
    *width = info.width;
    *height = info.height;
    return info.width > 0 && info.height > 0;
}

void CScreenSaverView::ListPictures()
{
    // The list is emptied first, so a card that is not ready leaves it empty. Files stay in the
    // order the search returns them, and directories are skipped.
    m_pictures.clear();
    IxString root;
    if (ModelCenterGetAliasState(DEVNO_SD0) != kScreenSaverViewsMounted || !ModelCenterGetDevicePath(DEVNO_SD0, root))
        return;
    std::u16string folder(root.Text());
    folder += kScreenSaverFolder;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + u"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::u16string name(data.cFileName);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && HasPictureExtension(name)) {
            IxString path;
            path.Assign((folder + name).c_str());
            m_pictures.push_back(path);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void CScreenSaverView::Black()
{
    SetBackground(new IxColorImage(RGB(0, 0, 0), 800, 480));
    m_bShowing = FALSE;
}

BOOL CScreenSaverView::ShowPicture(int index)
{
    // m_nIndex is set before the check, so after a rejection the next tick moves past the rejected
    // file; the index must lie within m_pictures.
    m_nIndex = index;
    const LPCWSTR path = m_pictures[static_cast<size_t>(index)].Text();
    int width = 0;
    int height = 0;
    // The size comes from the header: a picture too large for the decoder
    // and the unit's memory is never decoded.
    if (!ReadPictureSize(path, &width, &height) || !IsSizeAccepted(width, height)) {
        // The timer stops while the popup is up; the popup closes itself after 3000 ms, and its
        // ID_SAVERERROR action restarts the slideshow in ActionIsInvoked.
        KillElementTimer(this, TIMER_NEXT);
        auto* popup = new CMessagePopup(kTooLargeText, MPS_INFORMATION, 0, MPB_CANCEL, kScreenSaverViewsPopupMs);
        popup->Show(this, ID_SAVERERROR, kMessageBox, -1);
        Black();
        MarkUpdate();
        return FALSE;
    }
    SetBackground(new IxDecodedImage(path, IXLM_NOW));
    m_bShowing = TRUE;
    MarkUpdate();
    return TRUE;
}

LRESULT CScreenSaverView::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED) {
        ListPictures();
        if (m_pictures.empty()) {
            Black();
        } else {
            // An index left from an earlier visit is kept while it is still in range, and the
            // timer starts only when a picture was shown.
            if (m_nIndex < 0 || m_nIndex >= static_cast<int>(m_pictures.size()))
                m_nIndex = 0;
            NKDbgPrintfW(u" evActive : IsValidImage() at=[%ld]\r\n", static_cast<long>(GetTickCount()));
            if (ShowPicture(m_nIndex))
                SetElementTimer(this, TIMER_NEXT, NEXT_PERIOD_MS);
        }
    } else if (code == IXEV_DETACHED) {
        KillElementTimer(this, TIMER_NEXT);
    } else if (code == IXEV_TIMER && param == TIMER_NEXT) {
        // The timer is killed on each tick and set again only after a picture is shown, so a
        // rejected picture pauses the cycle until its popup's action arrives. With three pictures,
        // index 2 wraps to 0, and a negative index also restarts at 0.
        KillElementTimer(this, TIMER_NEXT);
        if (m_pictures.empty())
            return 1;
        const int last = static_cast<int>(m_pictures.size()) - 1;
        const int next = m_nIndex >= last || m_nIndex < 0 ? 0 : m_nIndex + 1;
        NKDbgPrintfW(u" evTimer : IsValidImage() , at=[%ld]\r\n", static_cast<long>(GetTickCount()));
        if (ShowPicture(next))
            SetElementTimer(this, TIMER_NEXT, NEXT_PERIOD_MS);
        return 1;
    }
    return IxView::OnEvent(code, param);
}

int CScreenSaverView::ActionIsInvoked(int code, int, LPARAM)
{
    if (code == ID_SAVERERROR) {
        // The popup has gone: the next picture at once.
        SetElementTimer(this, TIMER_NEXT, 1);
        NKDbgPrintfW(u" evActive : case VIEWID_SAVERERROR  at=[%ld]\r\n", static_cast<long>(GetTickCount()));
    }
    return 0;
}

/*
 * Builds the iPod screen's two busy animations, each from ten numbered bitmaps combined into one
 * image. The wait view is a library animated-image view that gets the frames and a period of
 * IPB_FRAMEMS. The loading view is a child-window view that steps its own image: its timer starts
 * on attach and stops on detach, and each tick repaints it. Both factories create the view at a
 * fixed box with its layer id and return it to the caller, who adds it.
 */
#include "Source/screens/media/IpodBusyViews.h"

#include "Lib_cpp/controls/AnimatedImageView.h"
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/screens/media/MediaParts.h"

#include <new>
#include <string>

namespace {

constexpr RECT kWaitBox = MediaBox(363, 203, 74, 74);
constexpr RECT kLoadingBox = MediaBox(348, 188, 104, 104);

// The ten frames "<folder><name>01.bmp" to "<name>10.bmp" as one image.
IxImage* FrameImage(const char16_t* folderAndName)
{
    IxStringArray list{IPB_FRAMES};
    for (int i = 1; i <= IPB_FRAMES; ++i) {
        std::u16string path(folderAndName);
        const std::string n = std::to_string(i);
        // Single digits get a leading zero, so i = 3 gives "...03.bmp" and i = 10 gives
        // "...10.bmp".
        if (i < 10)
            path += u'0';
        path.append(n.begin(), n.end());
        path += u".bmp";
        list.AddText(path.c_str());
    }
    return IxImageRef::CreateFromList(nullptr, list, IXLM_NOW);
}

// The width and height come from right minus left and bottom minus top, so the box's right and
// bottom edges are not included.
void IpodBusyViewsPlace(IxElement* view, int id, const RECT& box)
{
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, 0);
    view->Create(&params);
}

} // namespace

// The image reference is adopted, not shared.
CiPodLoadingView::CiPodLoadingView() : m_pImage(IxAdopt(FrameImage(u"\\NAND\\Wren\\Images\\ipod\\loading"))) {}

CiPodLoadingView::~CiPodLoadingView() = default;

int CiPodLoadingView::CurrentFrame() const
{
    // Returns 0 when the image could not be made.
    return m_pImage ? static_cast<int>(m_pImage->Query(IXIQ_CURFRAME, 0)) : 0;
}

LRESULT CiPodLoadingView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // FrameTimerId comes from the address of m_nInterval, so it stays the same for the view's
        // whole life, and the timer period is that field's value.
        SetElementTimer(this, FrameTimerId(), m_nInterval);
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        break;
    case IXEV_TIMER:
        // Other timer ids fall through to the base view.
        if (static_cast<UINT_PTR>(param) == FrameTimerId()) {
            if (m_pImage)
                m_pImage->Control(IXIC_NEXTFRAME, 0);
            // The repaint lets Draw show the frame just reached. Returning 1 stops the tick from
            // reaching the base.
            Invalidate(IXINV_REPAINT, nullptr, this);
            return 1;
        }
        break;
    default:
        break;
    }
    return IxChildWindowView::OnEvent(code, param);
}

void CiPodLoadingView::Draw(IxPaintRecord* record)
{
    IxChildWindowView::Draw(record);
    if (record && m_pImage) {
        // The image is stretched over the view's own client area and kept inside the record's
        // clip.
        const RECT whole{0, 0, Width(), Height()};
        m_pImage->Draw(record->dc, whole, &record->clip);
    }
}

IxElement* NewIpodWaitView()
{
    auto* view = new (std::nothrow) IxAnimatedImageView;
    if (!view)
        return nullptr;
    view->SetImage(FrameImage(u"\\NAND\\Wren\\Images\\Basic\\wait"));
    view->SetPeriod(IPB_FRAMEMS);
    IpodBusyViewsPlace(view, IPB_WAITVIEW, kWaitBox);
    return view;
}

IxElement* NewIpodLoadingView()
{
    auto* view = new (std::nothrow) CiPodLoadingView;
    // A failed allocation returns null and places nothing.
    if (view)
        IpodBusyViewsPlace(view, IPB_LOADINGVIEW, kLoadingBox);
    return view;
}

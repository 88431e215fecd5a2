/*
 * Draws a settings page that lets the video under it show through a colour key. Bind records the
 * screen below; over the movie screen it also takes the movie model and listens to it. Unbind
 * drops both, and it runs at the start of every Bind and in the destructor. GetLook chooses key,
 * dark or picture-in-key from that state, and Draw fills to match. ActionIsInvoked turns the
 * model's notifications into repaints.
 */
#include "Source/screens/settings/RGBContrastView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MovieModel.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>

namespace {

// The notifications of the model below after which the page repaints, and
// the one after which the screen is updated at once.
constexpr int kRepaint = 12;
constexpr int kRepaintNow = 18;

// The movie's picture is shown, and no hold or overlay stands over it.
BOOL MovieShowsPicture(const IxModel* movie)
{
    // A missing model reads as status 0, which means no picture.
    const DWORD status = movie ? movie->GetStatus() : 0;
    return (status & MMSB_VIDEOSHOWN) && !(status & (MMSB_HOLD | MMSB_OVERLAY));
}

void RgbContrastFill(IxPaintRecord* record, const RECT& area, COLORREF colour)
{
    // Fills only the overlap with the clip: area (0,0,800,480) with clip (100,50,300,200) fills
    // just the clip. An empty overlap returns before any brush is made.
    const RECT r{std::max(area.left, record->clip.left), std::max(area.top, record->clip.top),
                 std::min(area.right, record->clip.right), std::min(area.bottom, record->clip.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (HBRUSH brush = CreateSolidBrush(colour)) {
        FillRect(record->dc->GetDC(), &r, brush);
        DeleteObject(brush);
    }
}

} // namespace

CRGBContrastView::CRGBContrastView(Build build) : m_build(build), m_movie{{MODELID_MOVIE, 0}} {}

CRGBContrastView::~CRGBContrastView()
{
    Unbind();
}

BOOL CRGBContrastView::IsVideoRunningBelow(int below)
{
    if (below == FID_DMB)
        return TRUE;
    if (below != FID_MOVIE)
        return FALSE;
    // Asked, not made: without a movie model no movie plays.
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center && MovieShowsPicture(center->Models().FindModel(MODELID_MOVIE));
}

void CRGBContrastView::Bind(int below)
{
    // Dropping the previous model first means a second Bind never keeps an old reference or a
    // second listen.
    Unbind();
    m_nBelow = below;
    if (below == FID_MOVIE) {
        m_pMovie = IxRef<CMovieModel>::Adopt(GetMovieModel());
        // Listens only when a model came back.
        if (m_pMovie)
            m_movie.Listen(this, TRUE);
    }
    Redraw();
}

void CRGBContrastView::Unbind()
{
    m_movie.Listen(this, FALSE);
    m_pMovie = nullptr;
    m_nBelow = 0;
}

CRGBContrastView::Look CRGBContrastView::GetLook(RECT* picture) const
{
    // Any screen other than the movie screen gets the key over the whole page.
    if (m_nBelow != FID_MOVIE)
        return Look::Key;
    if (!m_pMovie || !(m_pMovie->GetStatus() & MSB_VIDEO0) || m_pMovie->Video().GetDisplayMode() == kMediaNoVideo)
        return Look::Dark;
    if (m_pMovie->GetPlayState() != MMS_PLAYING || !m_pMovie->IsStarted())
        return Look::Dark;
    RECT video{};
    // A failed or empty rectangle falls back to the key over everything.
    if (!m_pMovie->GetVideoRect(&video) || video.right <= video.left || video.bottom <= video.top)
        return Look::Key;
    if (picture)
        *picture = video;
    return Look::Picture;
}

int CRGBContrastView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    if (m_build)
        m_build(this);
    return result;
}

int CRGBContrastView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Other codes, or a notification while unbound, go to the base view.
    if (code != MODELID_MOVIE || !m_pMovie)
        return IxView::ActionIsInvoked(code, kind, param);
    switch (kind) {
    case kRepaintNow:
        Redraw();
        RepaintNow(FALSE);
        return 1;
    case kRepaint:
    case MMN_FAILED:
    case MMN_PREPARED:
    case MMN_PLAYING:
    case MMN_PAUSED:
    case MMN_ENDED:
    case MMN_VIDEOSHOWN:
    case MMN_OVERLAYON:
    case MMN_OVERLAYOFF:
        // The picture's place or the play state changed.
        Redraw();
        return 1;
    default:
        return 0;
    }
}

void CRGBContrastView::Draw(IxPaintRecord* record)
{
    // The page draws in its own coordinates.
    RECT page;
    GetRect(&page);
    // A page at (100,40)-(700,440) becomes (0,0)-(600,400).
    page = RECT{0, 0, page.right - page.left, page.bottom - page.top};
    RECT picture{};
    switch (GetLook(&picture)) {
    case Look::Key:
        RgbContrastFill(record, page, kColorKey);
        break;
    case Look::Dark:
        RgbContrastFill(record, page, kDark);
        break;
    case Look::Picture:
        // The picture's rectangle is on the screen.
        ScreenToLocalRect(&picture);
        // Dark goes first and the key over the picture second, so the key wins where they overlap.
        RgbContrastFill(record, page, kDark);
        RgbContrastFill(record, picture, kColorKey);
        break;
    }
    // Children are drawn after the fills so they stay on top.
    IxView::Draw(record);
}

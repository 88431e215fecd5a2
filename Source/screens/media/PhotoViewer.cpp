#include "Source/screens/media/PhotoViewer.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/IdleViews.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/PhotoModel.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/PhotoBackground.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

constexpr int kMaxZoom = 1;
constexpr int kPanStep = 10;
constexpr int kPhotoViewerIdleMs = 5000;
// Auto-repeat period handed to each arrow button, so a held arrow acts again every 150 ms.
constexpr int kArrowRepeatMs = 150;
// Thickness of every arrow box (the 43 of 71x43 or 43x71), used to put a hidden arrow flush
// against the far edge; e.g. a page width of 800 gives x = 757.
constexpr int kArrowSide = 43;
// Upper bound ResumeSlideShow accepts, equal to the cycle's longest entry.
constexpr int kLongestSlideMs = 10000;

// The slide-show cycle: each interval with its icon, off first.
constexpr int kSlideCycle[PHV_SLIDEICONS] = {0, 1000, 2000, 3000, 5000, 10000};

// Index-matched to kSlideCycle: the index IconOfInterval returns picks both the interval and its
// icon.
const WCHAR* const kSlidePictures[PHV_SLIDEICONS] = {
    u"photo_slide_all.png",    u"photo_slide_1s_all.png", u"photo_slide_2s_all.png",
    u"photo_slide_3s_all.png", u"photo_slide_5s_all.png", u"photo_slide_10s_all.png",
};

// The arrows: id, picture, place with the panel shown.
struct Arrow {
    int id;
    const WCHAR* picture;
    // The box while the panel shows; ShowPanel derives the hidden place from it, keeping its size.
    RECT shown;
};
// Vertical arrows are 71 wide and 43 high and horizontal ones 43 wide and 71 high; ShowPanel finds
// each by id, so the order does not matter.
const Arrow kArrows[] = {
    {SSV_PANDOWN, u"Photo_up_all.png", MediaBox(364, 133, 71, 43)},
    {SSV_PANLEFT, u"Photo_right_all.png", MediaBox(445, 186, 43, 71)},
    {SSV_PANUP, u"Photo_down_all.png", MediaBox(364, 267, 71, 43)},
    {SSV_PANRIGHT, u"Photo_left_all.png", MediaBox(311, 186, 43, 71)},
};

// The panel's PNG pictures (a strip of frames), decoded now.
IxImage* PhotoViewerMM(const WCHAR* file, int frames)
{
    // A failed allocation yields null instead of throwing; the callers pass the result straight
    // on.
    return new (std::nothrow) IxDecodedImage(MultiMediaPath(file).Text(), frames, IXLM_NOW);
}

} // namespace

CPhotoViewerPage::CPhotoViewerPage(MMediaModel* model)
    : CSlideShowView(model, kMaxZoom, kPanStep, kPanStep, kPhotoViewerIdleMs)
{
    // Only registers the two codes; OnEvent turns hearing on at attach and off at detach through
    // m_codes.Listen.
    m_codes.Hear({{PHV_USERBACKGROUND, AEV_DEFAULT}, {PHV_RESUMESLIDES, AEV_DEFAULT}});
}

CPhotoViewerPage::~CPhotoViewerPage() = default;

int CPhotoViewerPage::OnCreate(const IxElementParams* params)
{
    // The base view is created first so the children are added to a created page; its result is
    // returned whatever it is.
    const int r = CSlideShowView::OnCreate(params);
    BuildPanel();
    BuildArrows();
    AddWaitPicture(this);
    // The list's picture for a file that cannot be shown.
    SetStandIn(IxAdopt(MediaPicture(MultiMediaPath(kPhotoUnshown).Text(), 1)));
    return r;
}

void CPhotoViewerPage::BuildPanel()
{
    // Without memory the page simply has no panel and none of its buttons.
    auto* panel = new (std::nothrow) IxView;
    if (!panel)
        return;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, 800, 480, kIxIdlePanelId, 0);
    panel->Create(&place);
    AddChild(panel);
    AddMediaText(panel, MVC_TITLE, MediaBox(0, 50, 800, 20), FONT_TITLE, IXF_VCENTER | IXF_HCENTER);
    // The bottom row: five 160-wide buttons side by side, covering x 0 to 800.
    AddMediaButton(panel, MSC_PREVIOUS, MediaBox(0, 412, 160, 68), PhotoViewerMM(u"Photo_pre_all.png", 2));
    AddMediaButton(panel, MSC_NEXT, MediaBox(160, 412, 160, 68), PhotoViewerMM(u"Photo_next_all.png", 2));
    // Starts with the off icon (index 0), matching m_nSlideIcon's initial 0; SetSlide swaps it as
    // the interval changes.
    AddMediaButton(panel, SSV_SLIDESHOW, MediaBox(320, 412, 160, 68), PhotoViewerMM(kSlidePictures[0], 2));
    AddMediaButton(panel, SSV_TURNLEFT, MediaBox(480, 412, 160, 68), PhotoViewerMM(u"photo_rotate-L_all.png", 2));
    AddMediaButton(panel, SSV_TURNRIGHT, MediaBox(640, 412, 160, 68), PhotoViewerMM(u"photo_rotate-R_all.png", 2));
    AddMediaButton(panel, PHV_BACK, MediaBox(669, 11, 125, 54),
                   MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_cursor_back_all.BMP", 2));
    AddMediaButton(panel, PHV_USERBACKGROUND, MediaBox(669, 74, 125, 54),
                   MediaPicture(u"\\NAND\\Wren\\Images\\Setting\\photo_userimg_all.bmp", 2));
}

void CPhotoViewerPage::BuildArrows()
{
    // The arrows are children of the page, not of the panel, so they stay on screen when the panel
    // hides and ShowPanel moves them instead.
    for (const Arrow& arrow : kArrows)
        AddMediaButton(this, arrow.id, arrow.shown, PhotoViewerMM(arrow.picture, 2), kArrowRepeatMs);
}

// ---------------------------------------------------------------------------
// Events

LRESULT CPhotoViewerPage::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        SetChildVisible(this, PHV_USERBACKGROUND, TRUE, FALSE);
        // Only between attach and detach does the page hear the user-background and resume codes.
        m_codes.Listen(this, TRUE);
    } else if (code == IXEV_DETACHED) {
        // Detaching stops hearing, kills both timers so neither fires on a detached page, and
        // clears the loading flag.
        m_codes.Listen(this, FALSE);
        KillElementTimer(this, PHV_TIMER_WAIT);
        KillElementTimer(this, PHV_TIMER_HIDEPANEL);
        m_bLoading = FALSE;
        // The page leaving ends the slide show; the record keeps its
        // interval for the next start.
        SetSlide(0);
    } else if (code == IXEV_TIMER && param == PHV_TIMER_WAIT) {
        StepWait();
        return 1;
    } else if (code == IXEV_TIMER && param == PHV_TIMER_HIDEPANEL) {
        // The hide timer is one-shot: killed first so it does not fire again.
        KillElementTimer(this, PHV_TIMER_HIDEPANEL);
        ShowPanel(FALSE);
        return 1;
    }
    return CSlideShowView::OnEvent(code, param);
}

void CPhotoViewerPage::OnIdleAttached()
{
    ShowPanel(TRUE);
}

int CPhotoViewerPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    MMediaModel* model = GetModel();
    // The model's own preparing notice: the base's handling is bracketed by SetLoading so the wait
    // animation shows and the background button stays disabled for its whole duration.
    if (model && code == IxActionId(static_cast<DWORD>(model->GetModelId())) && kind == MME_PREPARING) {
        SetChildVisible(this, PHV_USERBACKGROUND, TRUE, TRUE);
        SetLoading(TRUE);
        const int r = CSlideShowView::ActionIsInvoked(code, kind, param);
        SetLoading(FALSE);
        return r;
    }
    // Each case returns 1 for every kind, so non-default kinds of these codes are consumed without
    // effect.
    switch (code) {
    case SSV_SLIDESHOW:
        if (kind == AEV_DEFAULT)
            CycleSlideShow();
        return 1;
    case SSV_TURNRIGHT:
    case SSV_TURNLEFT:
        if (kind == AEV_DEFAULT)
            Rotate(code == SSV_TURNRIGHT ? 90 : -90);
        return 1;
    case PHV_RESUMESLIDES:
        if (kind == AEV_DEFAULT)
            ResumeSlideShow(StoredInterval());
        return 1;
    case PHV_USERBACKGROUND:
        if (kind == AEV_DEFAULT)
            MakeBackground();
        return 1;
    default:
        return CSlideShowView::ActionIsInvoked(code, kind, param);
    }
}

IxElement* CPhotoViewerPage::FindTarget(int inputCode, POINT point)
{
    IxElement* target = CSlideShowView::FindTarget(inputCode, point);
    // Only a touch the base resolves to the page itself, not to a button or arrow, ends a running
    // show; the target is still returned so the touch carries on. The record is not written, so
    // PHV_RESUMESLIDES can bring the interval back.
    if (target == this && m_nSlideMs != 0) {
        StopSlideShow();
        SetSlide(0);
    }
    return target;
}

int CPhotoViewerPage::ShowPanel(BOOL show)
{
    const int r = CSlideShowView::ShowPanel(show);
    for (const Arrow& arrow : kArrows) {
        int x = arrow.shown.left;
        int y = arrow.shown.top;
        // Hidden, each arrow moves along one axis only to its edge: e.g. SSV_PANUP goes from (364,
        // 267) to (364, Height() - 43), which is 437 for a height of 480; SSV_PANRIGHT goes to x =
        // 0.
        if (!show && arrow.id == SSV_PANRIGHT)
            x = 0;
        else if (!show && arrow.id == SSV_PANDOWN)
            y = 0;
        else if (!show && arrow.id == SSV_PANLEFT)
            x = Width() - kArrowSide;
        else if (!show && arrow.id == SSV_PANUP)
            y = Height() - kArrowSide;
        MoveArrow(arrow.id, x, y);
    }
    InvalidateArea(nullptr, IXINV_UPDATE);
    return r;
}

void CPhotoViewerPage::MoveArrow(int id, int x, int y)
{
    // The id finds the button itself; the loop climbs to its ancestor that sits directly on the
    // page.
    IxElement* arrow = FindElement(IXFIND_ID, id, nullptr, this, this);
    // The arrow's auto-repeat wrapper is the child of the page that moves.
    while (arrow && arrow->GetParent() && arrow->GetParent() != this)
        arrow = arrow->GetParent();
    if (!arrow)
        return;
    RECT rc{};
    arrow->GetRect(&rc);
    // The size is kept and the place changes at once: a 71x43 arrow moved to (364, 0) gets {364,
    // 0, 435, 43}.
    arrow->SetRectNow(RECT{x, y, x + rc.right - rc.left, y + rc.bottom - rc.top});
}

BOOL CPhotoViewerPage::MakeBackground()
{
    MMediaModel* model = GetModel();
    // Refused without a model and while a picture loads, since the current target may not yet be
    // the picture shown.
    if (!model || m_bLoading)
        return FALSE;
    const IxString picture = model->Targets().GetCurrentTargetName();
    // The current rotation goes with the file name, so the background keeps the turn the user
    // made.
    return MakeUserBackground(picture.Text(), GetRotation());
}

// ---------------------------------------------------------------------------
// The wait animation

void CPhotoViewerPage::SetLoading(BOOL loading)
{
    m_bLoading = loading;
    // The background button is disabled for as long as loading lasts.
    if (IxElement* button = FindElement(IXFIND_ID, PHV_USERBACKGROUND, nullptr, this, this))
        button->Enable(!loading, 0);
    SetChildVisible(this, PHV_WAIT, loading, TRUE);
    // Starting restarts the animation at frame 0 with a tick every kWaitStepMs; ending leaves the
    // element on its last frame, kWaitFrames - 1.
    if (loading) {
        m_nWaitFrame = 0;
        SetElementTimer(this, PHV_TIMER_WAIT, kWaitStepMs);
    } else {
        KillElementTimer(this, PHV_TIMER_WAIT);
        m_nWaitFrame = kWaitFrames - 1;
    }
    if (IxElement* wait = FindElement(IXFIND_ID, PHV_WAIT, nullptr, this, this))
        wait->SetProperty(IXP_FRAME, m_nWaitFrame);
}

void CPhotoViewerPage::StepWait()
{
    // The helper returns the next frame, kept for the next tick.
    m_nWaitFrame = StepWaitPicture(this, m_nWaitFrame);
}

void CPhotoViewerPage::PictureChanged()
{
    if (MMediaModel* model = GetModel())
        if (IxElement* title = FindElement(IXFIND_ID, MVC_TITLE, nullptr, this, this)) {
            const IxString path = model->Targets().GetCurrentTargetName();
            const WCHAR* name = path.Text();
            // Keeps only the part after the last backslash: "\\a\\b.jpg" gives "b.jpg"; a name
            // without a backslash is shown whole.
            for (const WCHAR* p = name; *p; ++p)
                if (*p == u'\\')
                    name = p + 1;
            IxString text(name);
            title->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
        }
}

// ---------------------------------------------------------------------------
// The slide show

int CPhotoViewerPage::IconOfInterval(int intervalMs)
{
    // Linear search of the cycle; any interval not in it, e.g. 4000, gives 0, the same icon as
    // off.
    for (int i = 0; i < PHV_SLIDEICONS; ++i)
        if (kSlideCycle[i] == intervalMs)
            return i;
    return 0;
}

void CPhotoViewerPage::SetSlide(int intervalMs)
{
    m_nSlideMs = intervalMs;
    const int icon = IconOfInterval(intervalMs);
    // The button picture is replaced only when the icon changes, so a repeated interval does not
    // decode a new image.
    if (icon != m_nSlideIcon)
        if (IxElement* button = FindElement(IXFIND_ID, SSV_SLIDESHOW, nullptr, this, this))
            button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(PhotoViewerMM(kSlidePictures[icon], 2)));
    m_nSlideIcon = icon;
}

void CPhotoViewerPage::StoreInterval() const
{
    CMediaRecord* record = FacesOf(GetModel()).record;
    // Nothing is written without a record or payload.
    if (BYTE* payload = record ? record->GetPayload() : nullptr)
        PutRecordWord(payload, PHREC_SLIDEMS, static_cast<DWORD>(m_nSlideMs));
}

int CPhotoViewerPage::StoredInterval() const
{
    CMediaRecord* record = FacesOf(GetModel()).record;
    const BYTE* payload = record ? record->GetPayload() : nullptr;
    // Without a payload the page's current interval stands in.
    return payload ? static_cast<int>(RecordWord(payload, PHREC_SLIDEMS)) : m_nSlideMs;
}

void CPhotoViewerPage::CycleSlideShow()
{
    // The entry after the current one, wrapping: 3000 (index 3) gives 5000, 10000 (index 5) gives
    // 0 and stops the show; an interval outside the cycle counts as index 0, so the next is 1000.
    const int next = kSlideCycle[(IconOfInterval(m_nSlideMs) + 1) % PHV_SLIDEICONS];
    if (next == 0)
        StopSlideShow();
    else
        StartSlideShow(TRUE, next, 1);
    SetSlide(next);
    // Stored on every press, so the record follows the button.
    StoreInterval();
}

void CPhotoViewerPage::ResumeSlideShow(int intervalMs)
{
    // Rejects off, negative and over-long intervals before anything changes.
    if (intervalMs <= 0 || intervalMs > kLongestSlideMs)
        return;
    // The panel hides first so the show starts over the whole picture; the interval is not stored
    // again.
    ShowPanel(FALSE);
    StartSlideShow(TRUE, intervalMs, 1);
    SetSlide(intervalMs);
}

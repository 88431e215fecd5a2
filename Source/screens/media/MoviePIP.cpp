/*
 * Runs the movie picture-in-picture screen and its single control page. CMoviePIP takes the movie
 * model if the base left none, builds a CMoviePIPPage and makes it active. It drives the wait
 * animation, the large-video warning and the skip past a failed file from model states and events.
 * The page builds the video window, drive cover, subtitles, info panel and control bar, and keeps
 * the window and subtitles in step with the model's video reports, the park brake and the panel's
 * idle hiding. The cover, the video window and the subtitle view are looked up by id on each use,
 * not stored.
 */
#include "Source/screens/media/MoviePIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/screens/media/MediaFileSheet.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MovieSubtitleView.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

// Idle time in milliseconds handed to the control page's CMovieVideoPanel base.
constexpr int kMoviePipIdleMs = 5000;
// kVideoKey fills PIP_VIDEOWINDOW and kVideoOff fills PIP_VIDEOOFF; both areas take the same
// middle box.
constexpr COLORREF kVideoKey = 0xF800F8;
constexpr COLORREF kVideoOff = 0x080000;
// The subtitles: bottom-aligned and centred, wrapped, hidden and without
// touch until the panel hides; their font and outline.
constexpr DWORD kSubtitleFlags = IXF_STRETCH | IXF_VEND | IXF_HCENTER | IXF_DISABLED | IXF_HIDDEN;
// Passed to MediaFont as the subtitle view's font slot.
constexpr int kSubtitleFont = 86;
// The gap, the inset used on all four sides, and the outline width handed to CMovieSubtitleView.
constexpr int kSubtitleGap = 4;
constexpr int kSubtitleInset = 6;
constexpr int kSubtitleOutline = 2;
// The warning shows for a second, as the top layer of level 10.
constexpr int kWarningShowMs = 1000;
constexpr int kWarningLevel = 10;
constexpr const WCHAR* kMoviePipWarningPicture = u"pip_hd_warning.bmp";

} // namespace

// Built once from the PIP middle area; ShowVideo passes its address to the model's video.
const RECT CMoviePIP::kVideoRect = PipBox(PIP_X, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT);

// ---------------------------------------------------------------------------
// The screen

CMoviePIP::CMoviePIP() : CMediaFilePIP(PIPF_WHITEPLAIN, PIPF_REDPLAIN, PIPF_YELLOW)
{
    // Subscribes to the warning popup's code, so its close reaches ActionIsInvoked.
    ListenAlso(MOV_WARNINGPOPUP);
}

CMoviePIP::~CMoviePIP() = default;

int CMoviePIP::OnCreate(const IxElementParams* params)
{
    // The base is created first and may already have set m_pModel; the movie model is taken only
    // when it has not.
    const int r = CMediaFilePIP::OnCreate(params);
    if (!m_pModel)
        TakeModel(GetMovieModel());
    // If the page cannot be allocated, the screen has no control page and the base result is still
    // returned.
    if (auto* page = new (std::nothrow) CMoviePIPPage(m_pModel, kMoviePipIdleMs)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, PIP_CONTROLPAGE, IXF_CLICKONPRESS);
        page->Create(&place);
        AddPage(page);
        // The page is added before it is made active by its id.
        SetActivePageById(PIP_CONTROLPAGE, 0, 0);
    }
    return r;
}

void CMoviePIP::ShowVideo()
{
    // Nothing is shown without a model, or when the model reports no video display mode.
    if (!m_pModel || m_pModel->Video().GetDisplayMode() == kMediaNoVideo)
        return;
    // Mode and rectangle are set before the window is shown, so it opens at the PIP position.
    m_pModel->Video().SetMode(kVideoWindowMode, &kVideoRect);
    m_pModel->ShowVideoWindow();
}

void CMoviePIP::ShowParkNotice(BOOL on)
{
    // dynamic_cast gives null when the child is missing or of another type, and the notice is then
    // dropped.
    if (auto* page = dynamic_cast<CMoviePIPPage*>(Child(PIP_CONTROLPAGE)))
        page->ShowDriving(on);
}

LRESULT CMoviePIP::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_DETACHED) {
        // A file that could not be played is left behind at once.
        if (IsFailureShown() && m_pModel)
            m_pModel->Targets().SkipTarget(FALSE);
        // The wait timer is killed on detach so no tick arrives while detached; m_bWaiting is
        // cleared with it.
        KillElementTimer(this, MFS_TIMER_WAIT);
        m_bWaiting = FALSE;
    } else if (code == IXEV_TIMER && param == MFS_TIMER_WAIT) {
        // Each tick advances the frame kept in m_nWaitFrame; the tick is consumed, so the base
        // never sees it.
        m_nWaitFrame = StepWaitPicture(this, m_nWaitFrame);
        return 1;
    }
    return CMediaFilePIP::OnEvent(code, param);
}

int CMoviePIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == MOV_WARNINGPOPUP) {
        // Closed by its time-out or by a touch: the film plays on, once.
        if ((kind == PPN_CLOSED || kind == PPN_OK) && m_pModel) {
            NKDbgPrintfW(u"FID_RESOLUTION_POPUP : m_lpModel->Play()\r\n");
            m_pModel->Play();
        }
        return 1;
    }
    return CMediaFilePIP::ActionIsInvoked(code, kind, param);
}

void CMoviePIP::ChangeMode(int message, LPARAM parameter)
{
    // Any message other than connection, keep or empty counts as a failure: the wait stops before
    // the base shows the message, and the page's idle timer restarts after it.
    const BOOL failure = message != MVG_CONNECTION && message != MVG_KEEP && message != MVG_EMPTY;
    if (failure)
        StopWait();
    CMediaFilePIP::ChangeMode(message, parameter);
    if (failure)
        if (auto* page = dynamic_cast<CMoviePIPPage*>(Child(PIP_CONTROLPAGE)))
            page->RestartTimer();
}

void CMoviePIP::ShowModelState(int kind, LPARAM param)
{
    // Preparing with param -1 neither starts the wait nor reaches the base. Any other param starts
    // the wait and is passed on.
    if (kind == MME_PREPARING && param != -1) {
        StartWait();
    } else if (kind == MMN_PLAYING || kind == MMN_PAUSED) {
        StopWait();
    } else if (kind == MVN_LARGEVIDEO) {
        // A large video ends the wait and raises the warning; the base is not told.
        StopWait();
        ShowLargeVideoWarning();
        return;
    }
    if (kind == MME_PREPARING && param == -1)
        return;
    CMediaFilePIP::ShowModelState(kind, param);
}

void CMoviePIP::StartWait()
{
    m_bWaiting = TRUE;
    // The frame resets to 0, so each wait starts at its first picture.
    m_nWaitFrame = 0;
    ShowWaitPicture(this, MFS_TIMER_WAIT);
}

void CMoviePIP::StopWait()
{
    m_bWaiting = FALSE;
    HideWaitPicture(this, MFS_TIMER_WAIT);
}

void CMoviePIP::StorageMessageShown(BOOL)
{
    StopWait();
    // The subtitle text is cleared so no line is left behind with the message.
    SetText(MOV_SUBTITLE, IxString(u""));
}

void CMoviePIP::ShowLargeVideoWarning()
{
    // A warning already shown is not raised a second time.
    if (IsLayerShown(MOV_WARNINGPOPUP))
        return;
    // Inside the PIP half of the screen, on a window of its own over the
    // film (the map beside it stays as it is).
    auto* popup = new (std::nothrow) CWindowedMessagePopup(u"", PipPicturePath(kMoviePipWarningPicture).Text(),
                                                           MPS_CUSTOM, 0, MPB_NONE, kWarningShowMs);
    // On allocation failure no warning is shown. Otherwise the popup's close comes back as
    // MOV_WARNINGPOPUP.
    if (popup)
        popup->Show(this, MOV_WARNINGPOPUP,
                    PipBox(MOVPIP_WARNINGX, MOVPIP_WARNINGY, MOVPIP_WARNINGWIDTH, MOVPIP_WARNINGHEIGHT), kWarningLevel);
}

// ---------------------------------------------------------------------------
// The control page

CMoviePIPPage::CMoviePIPPage(MMediaModel* model, int idleMs) : CMovieVideoPanel(model, idleMs), m_pMovie(model)
{
    // The page hears the seek, switch, next and previous key and button codes; ActionIsInvoked
    // restarts the idle timer on their presses.
    for (int code : {static_cast<int>(PIPK_SEEKUP), static_cast<int>(PIPK_SEEKDOWN), static_cast<int>(PIPK_SWNEXT),
                     static_cast<int>(PIPK_SWPREVIOUS), static_cast<int>(PIPK_NEXT), static_cast<int>(PIPK_PREVIOUS),
                     static_cast<int>(PIP_NEXT), static_cast<int>(PIP_PREVIOUS)})
        m_keys.Hear(code, 0);
}

int CMoviePIPPage::OnCreate(const IxElementParams* params)
{
    const int r = CMovieVideoPanel::OnCreate(params);
    // Children are built only after the base view has been created.
    BuildChildren();
    return r;
}

void CMoviePIPPage::BuildChildren()
{
    // The dark area and the video window share this box. The window is created hidden, so the dark
    // area shows until ShowVideoState finds video allowed.
    const RECT middle = PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT);
    AddPipColour(this, PIP_VIDEOOFF, middle, kVideoOff);
    PlaceMediaElement(this, new (std::nothrow) CPIPDrivePanel(FALSE), PIP_DRIVECOVER,
                      PipBox(0, 0, PIP_WIDTH, PIP_HEIGHT));
    if (IxElement* window = AddPipColour(this, PIP_VIDEOWINDOW, middle, kVideoKey))
        window->Show(FALSE, FALSE);
    // kSubtitleFlags create the view hidden and disabled; ShowSubtitles shows it once the panel
    // and the cover are both gone. The font is set only if placing succeeded.
    if (auto* subtitle = PlaceMediaElement(
            this,
            new (std::nothrow) CMovieSubtitleView(m_pMovie, 0, kSubtitleGap, kSubtitleInset, kSubtitleInset,
                                                  kSubtitleInset, kSubtitleInset, kSubtitleOutline, RGB(0, 0, 0)),
            MOV_SUBTITLE, PipBox(1, 301, 399, 88), kSubtitleFlags))
        subtitle->SetProperty(IXP_FONT, MediaFont(kSubtitleFont));
    AddPipTitleBar(this, u"pip_title_video.bmp", 62);
    PlaceMediaElement(this, new (std::nothrow) CMovieInfoPanel(m_pMovie), PIP_INFOPANEL, PipBox(11, 262, 379, 123));
    AddPipMediaMessages(this);
    AddPipControlBar(this, TRUE);
    AddWaitPicture(this, 163, 183);
}

CPIPDrivePanel* CMoviePIPPage::Cover()
{
    return dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this));
}

LRESULT CMoviePIPPage::OnEvent(int code, LPARAM param)
{
    // m_keys is told of every event code before the base sees it.
    m_keys.Follow(this, code);
    const LRESULT r = CMovieVideoPanel::OnEvent(code, param);
    if (code == IXEV_ATTACHED) {
        // The video may be on already: the cover follows it from here.
        const DWORD status = m_pMovie ? m_pMovie->GetStatus() : 0;
        if (CPIPDrivePanel* cover = Cover())
            cover->VideoReported((status & MMSB_VIDEOSHOWN) && !(status & (MMSB_HOLD | MMSB_OVERLAY)));
        ShowVideoState();
    }
    return r;
}

int CMoviePIPPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Shown or overlay-off notices report video to the cover, overlay-on reports none, and other
    // kinds leave the cover alone. The base then acts, and the video window is brought into line
    // after it.
    if (m_pMovie && code == IxActionId(static_cast<DWORD>(m_pMovie->GetModelId()))) {
        CPIPDrivePanel* cover = Cover();
        if (cover && (kind == MMN_VIDEOSHOWN || kind == MMN_OVERLAYOFF))
            cover->VideoReported(TRUE);
        else if (cover && kind == MMN_OVERLAYON)
            cover->VideoReported(FALSE);
        const int r = CMovieVideoPanel::ActionIsInvoked(code, kind, param);
        ShowVideoState();
        return r;
    }
    if (code == ACMD_PARKBRAKE) {
        // The cover goes with the screen's park notice.
        CMovieVideoPanel::ActionIsInvoked(code, kind, param);
        ShowVideoState();
        return 0; // every screen hears the park brake
    }
    // Only short, long and hold-repeat presses of the heard codes restart the timer; other kinds
    // go to the base.
    if (m_keys.Hears(code, kind) && (kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT)) {
        RestartTimer();
        // The screen acts on them too.
        return 0;
    }
    return CMovieVideoPanel::ActionIsInvoked(code, kind, param);
}

void CMoviePIPPage::ShowDriving(BOOL driving)
{
    if (CPIPDrivePanel* cover = Cover())
        cover->ShowCover(driving);
    ShowVideoState();
}

int CMoviePIPPage::ShowPanel(BOOL show)
{
    const int r = CMovieVideoPanel::ShowPanel(show);
    // The subtitles are rechecked after each panel change, since they show only while the panel is
    // hidden.
    ShowSubtitles();
    return r;
}

void CMoviePIPPage::ShowVideoState()
{
    if (IxElement* window = FindElement(IXFIND_ID, PIP_VIDEOWINDOW, nullptr, this, this)) {
        // Show is called only when visibility must change, so repeated calls cause no repaint.
        const BOOL shown = !window->HasFlag(IXF_HIDDEN);
        if (shown != VideoAllowed())
            window->Show(VideoAllowed(), TRUE);
    }
    ShowSubtitles();
}

void CMoviePIPPage::ShowSubtitles()
{
    IxElement* subtitle = FindElement(IXFIND_ID, MOV_SUBTITLE, nullptr, this, this);
    if (!subtitle)
        return;
    // Not under the panel, nor over the cover while the car moves.
    CPIPDrivePanel* cover = Cover();
    // For example, panel hidden and no cover shown gives TRUE; a missing cover counts as not
    // shown.
    const BOOL show = !IsPanelShown() && !(cover && cover->IsCoverShown());
    if (show != !subtitle->HasFlag(IXF_HIDDEN))
        subtitle->Show(show, TRUE);
}

// ---------------------------------------------------------------------------
// The information panel

CMovieInfoPanel::CMovieInfoPanel(MMediaModel* model) : m_pModel(IxRef<MMediaModel>::Share(model)) {}

int CMovieInfoPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    AddPipPicture(this, 0, PipBox(0, 0, 379, 123), u"pip_video_info_bg.bmp");
    // The elapsed time runs into the total's leading space: "00:00:00" is
    // wider than 77 px in the 19 px font.
    AddPipText(this, MVC_POSITION, PipBox(55, 11, 88, 24), PIPF_WHITEPLAIN);
    // The length text starts at x 143, where the position box ends.
    AddPipText(this, MVC_LENGTH, PipBox(143, 11, 100, 24), PIPF_WHITEPLAIN);
    AddPipText(this, MVC_FOLDER, PipBox(55, 48, 312, 24), PIPF_WHITEPLAIN);
    AddPipMarquee(this, MVC_TITLE, PipBox(55, 85, 312, 24), PIPF_WHITEPLAIN);
    return r;
}

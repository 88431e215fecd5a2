/*
 * Runs the movie screen on top of CMediaFileSheet. On first attach it takes a reference to the
 * movie model, starts it once, builds the video and play-list pages and shows the page kept in the
 * movie record. Picture-mode switches, captures and subtitle looks go through the model's picture
 * face and the record's words. Two timers, one keyed by the address of the mode-delay field,
 * finish the capture and the mode settling. Storage and failure notices become panel keys and
 * message lines; on detach it stores the active page, skips a failed file and stops its timers.
 */
#include "Source/screens/media/Movie.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/MessagePopup.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/ui/Window.h"

#include <initializer_list>
#include <new>

namespace {

using namespace mediafont;

constexpr int kRefreshMs = 500;
constexpr int kScanWatchMs = 500;
constexpr int kIdleMs = 5000;
// After a switch, new picture-mode requests are refused for this long, and the video is marked off
// for the same time.
constexpr int kModeDelayMs = 700;
// The frame is taken this long after the capture popup is shown.
constexpr int kCaptureDelayMs = 100;
constexpr int kPopupShowMs = 1000;
// The picture modes: the whole screen, the picture's own shape.
constexpr int kMoviePictureFull = -1;
// GetVideoMode values other than these two make SwitchPictureMode refuse.
constexpr int kPictureShaped = 0;
// The words of the movie record the screen keeps.
constexpr DWORD kKeptPage = MREC_KEPT;
// Subtitle size and colour live in the record's reset words; 0 is what SetSubtitleSize(TRUE) and
// SetSubtitleColour(TRUE) write, 1 the other choice.
constexpr DWORD kKeptSize = MREC_RESETA;
constexpr DWORD kKeptColour = MREC_RESETB;
// The popups' places.
constexpr RECT kCapturePopupBox = MediaBox(138, 175, 524, 129);
constexpr RECT kWarningPopupBox = MediaBox(150, 110, 524, 129);

const WCHAR kMovieCapturePicture[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";
const WCHAR kWarningPicture[] = u"\\NAND\\Wren\\Images\\Bluetooth\\HD_Warning.bmp";

} // namespace

// Hands the file sheet its watch and refresh intervals, the movie voice data and two code lists in
// which the movie's MOV_ codes join the shared MUS_ codes.
CMovieSheet::CMovieSheet()
    : CMediaFileSheet(kScanWatchMs, kRefreshMs, kMovieVoiceData,
                      {MUS_KEY_SEEKUP, MUS_KEY_SEEKDOWN, MUS_KEY_SWNEXT, MUS_KEY_SWPREVIOUS, MUS_KEY_PLAYPAUSE,
                       MUS_KEY_SCAN, MUS_KEY_REPEAT, MOV_KEY_PICTUREMODE, MUS_KEY_RANDOM, MUS_KEY_NEXT,
                       MUS_KEY_PREVIOUS, MOV_PICTUREMODE, MOV_SUBTITLESIZE, MOV_SUBTITLECOLOUR, MOV_WARNINGPOPUP,
                       static_cast<int>(IXA_DEVICEEVENT)},
                      {static_cast<int>(MUS_STORAGEBUTTON), MOV_CAPTURE, MUS_VOICELIST, MUS_VOICEPLAY, MUS_AUDIOTAKEN,
                       MUS_PLAYCOMMAND})
{
}

// ---------------------------------------------------------------------------
// Building

void CMovieSheet::BuildOnce()
{
    // The flag is set before anything is built, so a later attach never builds the pages again.
    if (m_bBuilt)
        return;
    m_bBuilt = TRUE;
    if (!m_pModel) {
        // The screen's reference, released when the screen goes.
        m_pModel = IxRef<MMediaModel>::Adopt(GetMovieModel());
        if (m_pModel) {
            m_pServices = FacesOf(m_pModel).services;
            // The one-time start resets the record's start-up words before
            // the screen reads what it keeps there.
            m_pModel->SystemStart();
        }
    }
    BuildPages();
    // Only the list page is restored by id; any other kept value opens the video page.
    SetActivePageById(GetKept().page == MOV_LISTPAGE ? MOV_LISTPAGE : MOV_VIDEOPAGE, 0, 0);
}

void CMovieSheet::BuildPages()
{
    const CMovieKept kept = GetKept();
    // Each page fills 800 by 480 at the origin and is left out when allocation fails; the video
    // page starts with the kept subtitle size and colour.
    if (auto* video = new (std::nothrow) CMovieVideoPage(m_pModel, kIdleMs, kept.subtitleSize, kept.subtitleColour)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, 800, 480, MOV_VIDEOPAGE, 0);
        video->Create(&place);
        AddPage(video);
    }
    // The list page gets a pointer to m_strBrowsed, which lives as long as the sheet.
    if (auto* list = new (std::nothrow) CPlayListPage(m_pModel, &m_strBrowsed)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, 800, 480, MOV_LISTPAGE, 0);
        list->Create(&place);
        AddPage(list);
    }
}

CMovieKept CMovieSheet::GetKept() const
{
    CMediaRecord* record = FacesOf(m_pModel).record;
    const BYTE* payload = record ? record->GetPayload() : nullptr;
    // Without a record or payload the defaults are the video page with size and colour 0.
    if (!payload)
        return {MOV_VIDEOPAGE, 0, 0};
    return {RecordWord(payload, kKeptPage), RecordWord(payload, kKeptSize), RecordWord(payload, kKeptColour)};
}

void CMovieSheet::PutKept(DWORD offset, DWORD value) const
{
    CMediaRecord* record = FacesOf(m_pModel).record;
    // Writes are dropped when the model has no record payload.
    if (BYTE* payload = record ? record->GetPayload() : nullptr)
        PutRecordWord(payload, offset, value);
}

CMovieVideoPage* CMovieSheet::VideoPage()
{
    // Null when no element has that id or it is not a CMovieVideoPage.
    return dynamic_cast<CMovieVideoPage*>(FindElement(IXFIND_ID, MOV_VIDEOPAGE, nullptr, this, this));
}

// ---------------------------------------------------------------------------
// Events

LRESULT CMovieSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        BuildOnce();
    } else if (code == IXEV_DETACHED) {
        // The active page is stored here so the next BuildOnce reopens it.
        PutKept(kKeptPage, static_cast<DWORD>(GetActivePageId()));
        // A file that could not be played is left behind for the next.
        if (m_bFailure && m_pModel)
            m_pModel->Targets().SkipTarget(FALSE);
        m_bFailure = FALSE;
        // Both the capture timer and the mode timer keyed by m_nModeDelay's address are stopped,
        // so no settling outlives the screen.
        for (UINT_PTR timer : {static_cast<UINT_PTR>(MOV_TIMER_CAPTURE), IxTimerId(&m_nModeDelay)})
            KillElementTimer(this, timer);
        m_nModeDelay = 0;
    } else if (code == IXEV_TIMER) {
        const auto id = static_cast<UINT_PTR>(param);
        // These two sheet timers are only logged here and then handled by the base class.
        if (id == MFS_TIMER_WAIT)
            NKDbgPrintfW(u"[CMovie] TM_VIDEOLOAD  \n\r");
        if (id == MFS_TIMER_SKIP)
            NKDbgPrintfW(u"[CMovie] TM_RESOLUTION  \n\r");
        // The capture and mode timers are consumed here and never reach the base.
        if (id == MOV_TIMER_CAPTURE) {
            KillElementTimer(this, MOV_TIMER_CAPTURE);
            CaptureNow();
            return 1;
        }
        if (id == IxTimerId(&m_nModeDelay)) {
            KillElementTimer(this, id);
            // Zeroing the delay ends settling, so SwitchPictureMode accepts requests again.
            m_nModeDelay = 0;
            return 1;
        }
    }
    const LRESULT r = CMediaFileSheet::OnEvent(code, param);
    // The view's first show sets the picture mode the key shows.
    if (code == IXEV_CHILDRENATTACHED)
        ShowPictureMode();
    return r;
}

void CMovieSheet::OnPageChanged()
{
    BindChildren();
    RefreshModes();
    ShowPictureMode();
}

void CMovieSheet::ShowParkNotice(BOOL on)
{
    CMediaFileSheet::ShowParkNotice(on);
    if (IxElement* subtitle = Child(MOV_SUBTITLE))
        subtitle->Show(!on, TRUE);
}

void CMovieSheet::ShowPictureMode()
{
    IxMoviePicture* movie = FacesOf(m_pModel).picture;
    if (IxElement* key = Child(MOV_PICTUREMODE); key && movie)
        key->SetProperty(IXP_FRAME, movie->GetVideoMode() == kMoviePictureFull ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The wait animation, the failure message and the storage messages

void CMovieSheet::ChangeMode(int message, LPARAM parameter)
{
    // The messages that keep the play list go to the sheet; every other
    // is a file that cannot be played.
    if (message == MVG_CONNECTION || message == MVG_KEEP || message == MVG_EMPTY) {
        CMediaSheet::ChangeMode(message, parameter);
        return;
    }
    ShowPlayFailure();
    // The two lines that say so are the play panel's: it comes up over the
    // dark video page, or the driver sees only black until the next file.
    if (CMovieVideoPage* page = VideoPage())
        page->ShowPanel(TRUE);
}

void CMovieSheet::ShowPanel(int key, BOOL on)
{
    // Maps the two storage panel keys to their operations so UpdateOperation also sets the message
    // lines; e.g. MVP_EMPTY becomes operation 26 and back to MVP_EMPTY.
    if (key == MVP_STORAGECHOICE)
        UpdateOperation(MOV_UPDATE_REMOVED, on);
    else if (key == MVP_EMPTY)
        UpdateOperation(MOV_UPDATE_NOFILES, on);
    else
        CMediaSheet::ShowPanel(key, on);
}

void CMovieSheet::UpdateOperation(int operation, BOOL on)
{
    NKDbgPrintfW(u"[CMovieSheet] UpdateOperation(oper: %d , on: %d )", operation, on);
    // Operations 1 and 26 map to their panel keys; any other operation number is used as the key
    // itself.
    const int key = operation == MOV_UPDATE_REMOVED ? static_cast<int>(MVP_STORAGECHOICE)
        : operation == MOV_UPDATE_NOFILES           ? static_cast<int>(MVP_EMPTY)
                                                    : operation;
    if (operation == MOV_UPDATE_REMOVED || operation == MOV_UPDATE_NOFILES) {
        // For both storage cases the wait animation stops, the list page gives way to page B, the
        // subtitle is emptied and the message lines show the text of the case.
        StopWait();
        if (GetActivePageId() == MOV_LISTPAGE)
            ShowPageB();
        SetText(MOV_SUBTITLE, IxString(u""));
        ShowStorageMessageLines(this, StorageMessageText(operation == MOV_UPDATE_REMOVED), on);
    }
    CMediaSheet::ShowPanel(key, on);
}

void CMovieSheet::ShowLargeVideoWarning()
{
    NKDbgPrintfW(u"[CMovie] FID_HIGH_RESOLUTION  \n\r");
    // A capture popup is closed first; a warning already on screen is not stacked again.
    if (IsLayerShown(MOV_CAPTUREPOPUP))
        PopLayer(MOV_CAPTUREPOPUP);
    if (IsLayerShown(MOV_WARNINGPOPUP))
        return;
    if (auto* popup = new (std::nothrow) CMessagePopup(u"", kWarningPicture, MPS_CUSTOM, 0, MPB_NONE, kPopupShowMs))
        popup->Show(this, MOV_WARNINGPOPUP, kWarningPopupBox, -1);
}

// ---------------------------------------------------------------------------
// Picture mode, capture and subtitles

BOOL CMovieSheet::IsModeSettling() const
{
    // m_nModeDelay stays nonzero from a switch until its timer fires or the screen detaches.
    return m_nModeDelay > 0;
}

BOOL CMovieSheet::SwitchPictureMode()
{
    IxMoviePicture* movie = FacesOf(m_pModel).picture;
    // Refused without a picture face, while settling, or when the mode is neither full nor shaped.
    if (!movie || IsModeSettling())
        return FALSE;
    const int mode = movie->GetVideoMode();
    if (mode != kMoviePictureFull && mode != kPictureShaped)
        return FALSE;
    // The video is marked off for the settling time and the overlay cancelled before the mode
    // flips; e.g. mode -1 becomes 0 and 0 becomes -1.
    movie->MarkVideoOff(kModeDelayMs);
    m_pModel->Overlay().Cancel();
    m_nModeDelay = kModeDelayMs;
    // The field's address serves as the timer id, matched again in OnEvent.
    SetElementTimer(this, IxTimerId(&m_nModeDelay), kModeDelayMs);
    m_nVideoLayout = mode == kMoviePictureFull ? kPictureShaped : kMoviePictureFull;
    movie->SetPictureMode(m_nVideoLayout);
    return TRUE;
}

BOOL CMovieSheet::StartCapture()
{
    // The PIP layer is closed even when the capture then fails for lack of space.
    if (IsLayerShown(MOV_PIPLAYER))
        PopLayer(MOV_PIPLAYER);
    if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
        return FALSE;
    // The folder may be there already.
    CreateDirectoryW(kCaptureFolder, nullptr);
    // A popup that cannot be allocated does not stop the capture; the timer still starts.
    if (auto* popup = new (std::nothrow) CCapturePopup(kMovieCapturePicture, kPopupShowMs))
        popup->Show(this, MOV_CAPTUREPOPUP, kCapturePopupBox, -1);
    SetElementTimer(this, MOV_TIMER_CAPTURE, kCaptureDelayMs);
    return TRUE;
}

BOOL CMovieSheet::CaptureNow()
{
    IxMoviePicture* movie = FacesOf(m_pModel).picture;
    IxString name;
    // Nothing is captured without the picture face or a new file name.
    if (!movie || !MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name))
        return FALSE;
    if (!movie->CaptureFrame(name.Text()))
        return FALSE;
    // The name is remembered and the captured photo list reset only after the frame is written.
    m_strCapture = name;
    ResetCapturedPhotoList();
    return TRUE;
}

void CMovieSheet::SetSubtitleSize(BOOL small)
{
    // small writes 0, otherwise 1; the record is read back so the page gets both words as stored.
    PutKept(kKeptSize, small ? 0 : 1);
    const CMovieKept kept = GetKept();
    if (CMovieVideoPage* page = VideoPage())
        page->SetSubtitleLook(kept.subtitleSize, kept.subtitleColour);
}

void CMovieSheet::SetSubtitleColour(BOOL white)
{
    // white writes 0, otherwise 1, then the video page takes both kept words again.
    PutKept(kKeptColour, white ? 0 : 1);
    const CMovieKept kept = GetKept();
    if (CMovieVideoPage* page = VideoPage())
        page->SetSubtitleLook(kept.subtitleSize, kept.subtitleColour);
}

// ---------------------------------------------------------------------------
// The voice list

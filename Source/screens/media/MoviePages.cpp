/*
 * Builds the full-screen movie video page and its play panel, and turns the subtitle size and
 * colour words into a look. CMovieVideoPage paints its picture where video is allowed and the dark
 * surround otherwise. It holds the park picture, the subtitle view, the play panel, the mute
 * indicator, the wait picture and the storage message lines, and refuses to hide its panel unless
 * the target storage is present. CMovieControlPanel lays out the backing, names, indicators,
 * toggles and transport buttons. It shows its capture key only while the capture volume has free
 * space, and hides it on a USB detach. MovieSubtitleLook is the one place the two words become a
 * height, colour and font slot.
 */
#include "Source/screens/media/MoviePages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/MediaProgressBar.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/MovieSubtitleView.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

// The colour key lets the video plane show; the surround is the dark
// around (and, while driving, over) the video.
constexpr COLORREF kMovieVideoKey = RGB(0xF8, 0x00, 0xF8);
constexpr COLORREF kSurround = RGB(0x08, 0x00, 0x00);
// Repeat time in milliseconds for the skip and search buttons.
constexpr int kMovieButtonRepeatMs = 800;
constexpr int kMovieBarLeft = 27; // the progress bar's left edge
// The title marquee's start delay and step time, in milliseconds.
constexpr int kMovieTitleDelayMs = 10000;
constexpr int kMovieMarqueeStepMs = 100;
// The playing storage's device state from which the panel may hide: present
// (2, on its way in or out) or mounted (3).
constexpr int kStoragePresent = 2;
// The subtitle's fonts: small white, small cyan, large white, large cyan.
constexpr int kSmallHeight = 26;
constexpr int kLargeHeight = 30;
constexpr COLORREF kWhiteText = RGB(255, 255, 255);
constexpr COLORREF kCyanText = RGB(0, 255, 255);
// Indexed [large][cyan]. For example, a nonzero size word with a zero colour word picks row 1,
// column 0.
constexpr int kSubtitleFonts[2][2] = {{87, 88}, {70, 89}};
constexpr int kMovieSubtitleGap = 4;
constexpr int kMovieSubtitleOutline = 2;
// The subtitle view's element flags: centred lines, no touch of its own.
constexpr DWORD kMovieSubtitleFlags = IXF_HCENTER | IXF_VCENTER;

const WCHAR kParkPicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";

// Loads a picture with the given frame count from the multimedia path.
IxImage* MovieMM(const WCHAR* file, int frames)
{
    return MediaPicture(MultiMediaPath(file).Text(), frames);
}

// A key that flips its selected state with each click and reports it.
void AddToggle(IxView* view, int id, const RECT& box, IxImage* image, BOOL selected)
{
    static constexpr int kToggleStates[6] = {0, 1, -1, 2, 3, -1};
    auto* toggle = new (std::nothrow) IxToggleImage(kToggleStates);
    // On allocation failure the picture's reference is released here, since no toggle will take
    // it.
    if (!toggle) {
        if (image)
            image->Release();
        return;
    }
    IxElementParams place{};
    place.Clear();
    place.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, IXF_HITCLIENT);
    place.nContentKind = IXCONTENT_IMAGE;
    place.lContentValue = reinterpret_cast<LPARAM>(image);
    // The toggle takes the picture's reference.
    toggle->Create(&place);
    view->AddChild(toggle);
    // Frame 1 marks the selected state and frame 0 the unselected one; it is set after Create so
    // the starting state matches the setting.
    toggle->SetProperty(IXP_FRAME, selected ? 1 : 0);
}

} // namespace

// Any nonzero word counts as on. For example, size 0 and colour 5 give kSmallHeight, kCyanText and
// kSubtitleFonts[0][1].
CMovieSubtitleLook MovieSubtitleLook(DWORD sizeWord, DWORD colourWord)
{
    const int large = sizeWord != 0 ? 1 : 0;
    const int cyan = colourWord != 0 ? 1 : 0;
    return {large ? kLargeHeight : kSmallHeight, cyan ? kCyanText : kWhiteText, kSubtitleFonts[large][cyan]};
}

// ---------------------------------------------------------------------------
// The video page

CMovieVideoPage::CMovieVideoPage(MMediaModel* model, int idleMs, DWORD sizeWord, DWORD colourWord)
    : CMovieVideoPanel(model, idleMs), m_pMovie(model), m_dwSize(sizeWord), m_dwColour(colourWord)
{
    // Two 8 x 8 colour images, the key and the surround, are handed to the base.
    SetPictures(new (std::nothrow) IxColorImage(kMovieVideoKey, 8, 8),
                new (std::nothrow) IxColorImage(kSurround, 8, 8));
}

int CMovieVideoPage::OnCreate(const IxElementParams* params)
{
    const int r = CMovieVideoPanel::OnCreate(params);
    BuildChildren();
    return r;
}

void CMovieVideoPage::BuildChildren()
{
    // The park picture is added and then hidden at once.
    AddMediaPicture(this, MVC_PARK, MediaBox(75, 111, 524, 129), MediaPicture(kParkPicture, 1));
    if (IxElement* park = FindElement(IXFIND_ID, MVC_PARK, nullptr, this, this))
        park->Show(FALSE, FALSE);
    // Only the look's font slot is used here; its height and colour are not applied on this page.
    const CMovieSubtitleLook look = MovieSubtitleLook(m_dwSize, m_dwColour);
    if (auto* subtitle
        = PlaceMediaElement(this,
                            new (std::nothrow) CMovieSubtitleView(m_pMovie, 0, kMovieSubtitleGap, 6, 6, 6, 6,
                                                                  kMovieSubtitleOutline, RGB(0, 0, 0)),
                            MOV_SUBTITLE, MediaBox(0, 351, 800, 88), kMovieSubtitleFlags))
        subtitle->SetProperty(IXP_FONT, MediaFont(look.fontSlot));
    // The play panel gets the same words, so its toggles start in step with the subtitle font.
    PlaceMediaElement(this, new (std::nothrow) CMovieControlPanel(m_pMovie, m_dwSize, m_dwColour), MOV_PANEL,
                      MediaBox(0, 0, 800, 480));
    PlaceMediaElement(this, new (std::nothrow) CMuteIndicator, 0, MediaBox(260, 10, 58, 54));
    AddWaitPicture(this);
    AddStorageMessageLines(this);
}

void CMovieVideoPage::SetSubtitleLook(DWORD sizeWord, DWORD colourWord)
{
    m_dwSize = sizeWord;
    m_dwColour = colourWord;
    // The view is restarted and repainted so the new font shows at once. Without the element, only
    // the words are stored.
    if (IxElement* subtitle = FindElement(IXFIND_ID, MOV_SUBTITLE, nullptr, this, this)) {
        subtitle->SetProperty(IXP_FONT, MediaFont(MovieSubtitleLook(sizeWord, colourWord).fontSlot));
        if (auto* view = dynamic_cast<CMovieSubtitleView*>(subtitle))
            view->Restart();
        subtitle->InvalidateArea(nullptr, IXINV_UPDATE);
    }
}

void CMovieVideoPage::Draw(IxPaintRecord* record)
{
    // With a null record, or with video allowed, the base draws. Otherwise the page paints itself
    // dark and calls IxIdleTimerView::Draw directly, skipping CMovieVideoPanel's own drawing.
    if (!record || VideoAllowed()) {
        CMovieVideoPanel::Draw(record);
        return;
    }
    // Without video to show (stopped, held, under the overlay, or while
    // driving) no pixel of the page lets the video plane through.
    IxColorImage dark(kSurround, Width(), Height());
    const RECT whole{0, 0, Width(), Height()};
    dark.Draw(record->dc, whole, &record->clip);
    IxIdleTimerView::Draw(record);
}

int CMovieVideoPage::ShowPanel(BOOL show)
{
    // Showing always goes through. Hiding needs a nonzero target storage whose device state is at
    // least kStoragePresent; for example, state 1 returns 0 and the panel stays up.
    if (!show) {
        // The device itself is read: the first card's number is also the
        // navigation card's alias, which stays unbound without one.
        IxMediaViewServices* services = FacesOf(m_pMovie).services;
        const int storage = services ? services->GetTargetStorageId() : 0;
        IxModelCenter* center = IxModelCenter::GetInstance();
        if (!storage || !center || center->Devices().GetState(storage) < kStoragePresent)
            return 0;
    }
    return CMovieVideoPanel::ShowPanel(show);
}

// ---------------------------------------------------------------------------
// The play panel

CMovieControlPanel::CMovieControlPanel(MMediaModel* model, DWORD sizeWord, DWORD colourWord)
    : m_pModel(IxRef<MMediaModel>::Share(model)), m_dwSize(sizeWord),
      m_dwColour(colourWord), m_listen{{IXA_DEVICEEVENT, 0}}
{
}

CMovieControlPanel::~CMovieControlPanel() = default;

int CMovieControlPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    BuildChildren();
    return r;
}

void CMovieControlPanel::BuildChildren()
{
    AddMediaPicture(this, 0, MediaBox(0, 284, 661, 129),
                    MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_multi_Trans_BG.bmp", 1, TRUE));
    AddMarquee(this, MVC_TITLE, MediaBox(59, 332, 337, 19), FONT_TITLE, kMovieTitleDelayMs, kMovieMarqueeStepMs);
    AddMediaText(this, MVC_FOLDER, MediaBox(59, 298, 432, 20), FONT_TITLE);
    AddMediaText(this, MVC_NUMBER, MediaBox(407, 332, 87, 20), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    AddMediaPicture(this, 0, MediaBox(24, 295, 27, 22),
                    MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_multi_folder.bmp", 1, TRUE));
    AddMediaPicture(this, 0, MediaBox(24, 327, 27, 33),
                    MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_multi_video.bmp", 1, TRUE));
    PlaceMediaElement(this, new (std::nothrow) CIndicatorBar, 0,
                      MediaBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MovieMM(u"video_title_bg.bmp", 1));
    // The picture-mode toggle starts selected when the video mode is -1; with no picture interface
    // it starts unselected.
    IxMoviePicture* movie = FacesOf(m_pModel).picture;
    AddToggle(this, MOV_PICTUREMODE, MediaBox(535, 11, 125, 54), MovieMM(u"title_screenmode_all.bmp", 4),
              movie && movie->GetVideoMode() == -1);
    AddMediaButton(this, MSC_PREVIOUS, MediaBox(0, 413, 98, 67), MovieMM(u"video_rere_btn_all.bmp", 2),
                   kMovieButtonRepeatMs);
    AddMediaButton(this, MVC_SEARCHBACKRUN, MediaBox(98, 413, 93, 67), MovieMM(u"video_re_btn_all.bmp", 2),
                   kMovieButtonRepeatMs);
    // Play and pause are placed in the same box.
    AddMediaButton(this, MSC_PLAY, MediaBox(191, 413, 93, 67), MovieMM(u"video_play_btn_all.bmp", 2));
    AddMediaButton(this, MSC_PAUSE, MediaBox(191, 413, 93, 67), MovieMM(u"video_pause_btn_all.bmp", 2));
    AddMediaButton(this, MSC_NEXT, MediaBox(377, 413, 93, 67), MovieMM(u"video_ffff_btn_all.bmp", 2),
                   kMovieButtonRepeatMs);
    AddMediaButton(this, MVC_SEARCHBACKSTEP, MediaBox(284, 413, 93, 67), MovieMM(u"video_ff_btn_all.bmp", 2),
                   kMovieButtonRepeatMs);
    // These toggles start selected when their word is 0, the opposite sense of MovieSubtitleLook,
    // where nonzero means large or cyan.
    AddToggle(this, MOV_SUBTITLESIZE, MediaBox(470, 413, 93, 67), MovieMM(u"video_font_all.bmp", 4), m_dwSize == 0);
    AddToggle(this, MOV_SUBTITLECOLOUR, MediaBox(563, 413, 98, 67), MovieMM(u"video_fcolor_all.bmp", 4),
              m_dwColour == 0);
    AddMediaButton(this, MSC_SHOWPAGEC, MediaBox(661, 209, 139, 68), MovieMM(u"list_all.bmp", 2));
    AddMediaButton(this, MVC_REPEAT, MediaBox(661, 277, 139, 68), MovieMM(u"rpt_all.bmp", 2));
    AddMediaButton(this, MVC_RANDOM, MediaBox(661, 413, 139, 67), MovieMM(u"rdm_all.bmp", 2));
    AddMediaButton(this, MUS_TITLEMODE, MediaBox(669, 11, 125, 54), MovieMM(u"title_mode_all.bmp", 2));
    AddMediaButton(this, MOV_PIP, MediaBox(661, 75, 139, 66), MovieMM(u"pip_all.bmp", 2));
    AddMediaButton(this, MUS_STORAGEBUTTON, MediaBox(661, 141, 139, 68), MovieMM(u"device_all.bmp", 2));
    AddMediaButton(this, MVC_AUTOSTEPBACK, MediaBox(661, 345, 139, 68), MovieMM(u"scan_all.bmp", 2));
    AddMediaButton(this, MOV_CAPTURE, MediaBox(5, 80, 67, 67),
                   MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_capture_all.BMP", 2, TRUE));
    AddFileInfo(this, m_pModel, kMovieBarLeft);
}

void CMovieControlPanel::UpdateCaptureKey()
{
    // Shown only while HasFreeDiskSpace reports kCaptureFreeMegabytes free on kCaptureVolume. This
    // is rechecked on attach and on USB attach or default events.
    if (IxElement* capture = FindElement(IXFIND_ID, MOV_CAPTURE, nullptr, this, this))
        capture->Show(HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes), TRUE);
}

LRESULT CMovieControlPanel::OnEvent(int code, LPARAM param)
{
    // m_listen, set up for IXA_DEVICEEVENT, is told of every event code so the panel hears device
    // events.
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED)
        UpdateCaptureKey();
    return IxView::OnEvent(code, param);
}

int CMovieControlPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only USB device events are handled here. Default and attach recheck the free space, and
    // detach hides the key with no check. All return 0 so others hear the event too; events from
    // other devices go to IxView.
    if (code == IXA_DEVICEEVENT && param == DEVNO_USB) {
        if (kind == AEV_DEFAULT || kind == AEV_ATTACH) {
            UpdateCaptureKey();
        } else if (kind == AEV_DETACH) {
            if (IxElement* capture = FindElement(IXFIND_ID, MOV_CAPTURE, nullptr, this, this))
                capture->Show(FALSE, TRUE);
        }
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

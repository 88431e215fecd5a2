/*
 * Builds the music screen's play and album pages and starts or stops the level meter. The
 * constructor takes a shared model reference; only the play page subscribes to the model's events.
 * OnCreate builds one of the two layouts from the page id. The play page's OnEvent keeps the
 * subscription active from attach to detach and pushes a meter start or stop on those edges.
 * ActionIsInvoked turns the model's prepare, play, pause and stop notices into meter start and
 * stop actions. NewMusicListPage builds the full-screen play list over the browsed folder.
 */
#include "Source/screens/media/MusicPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/FileInfoParts.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/Music.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/MediaProgressBar.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/Spectrum.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

// The meter has 14 columns updated every 100 ms, each drawn from the 20 box pictures of
// MeterSegments.
constexpr int kMeterColumns = 14;
constexpr int kMeterIntervalMs = 100;
constexpr int kMeterSegments = 20;
// Held skip and search buttons repeat every 200 ms.
constexpr int kButtonRepeatMs = 200;
constexpr int kBarLeft = 25; // the progress bar's left edge
// Marquee periods: start delay and step of the play page's title, of the
// album page's names.
constexpr int kMusicTitleDelayMs = 10000;
// The album page's names start scrolling after 10 ms, and the play page's title after 10 s; both
// step every 100 ms.
constexpr int kAlbumDelayMs = 10;
constexpr int kMusicMarqueeStepMs = 100;

// Loads a picture from the multimedia image folder with the given frame count (2 for the pressed
// and released looks).
IxImage* MM(const WCHAR* file, int frames)
{
    return MediaPicture(MultiMediaPath(file).Text(), frames);
}

// Every page gets the status indicators in its top-left corner, sized by CIndicatorBar's own width
// and height.
void AddIndicatorBar(IxView* view)
{
    auto* bar = new (std::nothrow) CIndicatorBar;
    if (!bar)
        return;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight, 0, 0);
    bar->Create(&place);
    view->AddChild(bar);
}

// The box is given as left, top, right and bottom and turned into a position and size. The index
// and files are passed as they stand to CMusicTagPanel.
void AddTag(IxView* view, int id, const RECT& box, int index, const WCHAR* picture, const WCHAR* fallback)
{
    auto* tag = new (std::nothrow) CMusicTagPanel(index, picture, fallback);
    if (!tag)
        return;
    IxElementParams place{};
    place.Clear();
    place.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, id, 0);
    tag->Create(&place);
    view->AddChild(tag);
}

// Builds the 20 segment picture paths with a two-digit number: i = 1 gives Radio_box_01.bmp, and i
// = 20 gives Radio_box_20.bmp.
IxStringArray MeterSegments()
{
    IxStringArray names{kMeterSegments};
    for (int i = 1; i <= kMeterSegments; ++i) {
        char number[12]; // room for any int: the checked build's -O1 cannot see i stays below 100
        std::snprintf(number, sizeof number, "%02d", i);
        std::u16string path(u"\\NAND\\Wren\\Images\\Radio\\box\\Radio_box_");
        // Only the two digits are appended, and they are widened one char at a time into the
        // UTF-16 path.
        path.append(number, number + 2);
        path += u".bmp";
        names.AddText(path.c_str());
    }
    return names;
}

} // namespace

// The page shares the model, so it holds its own reference. Only the play page subscribes to the
// model's events.
CMusicPage::CMusicPage(MMediaModel* model, int page) : m_pModel(IxRef<MMediaModel>::Share(model)), m_nPage(page)
{
    // The play page follows the model (and the level meter with it).
    if (m_nPage == MUS_PLAYPAGE && m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CMusicPage::~CMusicPage() {}

int CMusicPage::OnCreate(const IxElementParams* params)
{
    // The base view is created before any children are added. Every page id other than 3301 gets
    // the play layout.
    const int r = IxView::OnCreate(params);
    if (m_nPage == MUS_ALBUMPAGE)
        BuildAlbumPage();
    else
        BuildPlayPage();
    return r;
}

void CMusicPage::BuildPlayPage()
{
    AddMediaPicture(this, 0, MediaBox(0, 75, 661, 338), MM(u"audio_basic_album_bg.bmp", 1));
    PlaceMediaElement(this, new (std::nothrow) CSpectrum(MeterSegments(), kMeterColumns, kMeterIntervalMs), MUS_METER,
                      MediaBox(53, 127, 388, 118));
    AddTag(this, MVC_TAG, MediaBox(522, 127, 118, 118), 1, u"__CurrentTag.tmg_", u"audio_basic_albimg.bmp");
    AddMediaPicture(this, 0, MediaBox(24, 295, 27, 22),
                    MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_multi_folder.bmp", 1, TRUE));
    AddMediaPicture(this, 0, MediaBox(24, 327, 27, 33),
                    MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_multi_music.bmp", 1, TRUE));
    AddMediaText(this, MVC_FOLDER, MediaBox(59, 298, 432, 20), FONT_TITLE);
    AddMarquee(this, MVC_TITLE, MediaBox(59, 332, 337, 19), FONT_TITLE, kMusicTitleDelayMs, kMusicMarqueeStepMs);
    AddMediaText(this, MVC_NUMBER, MediaBox(394, 332, 100, 20), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    AddStorageMessageLines(this);
    AddIndicatorBar(this);
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MM(u"audio_title_bg.bmp", 1));
    AddMediaPicture(this, 0, MediaBox(0, 413, 98, 67), MM(u"audio_none_btn.bmp", 1));
    AddMediaButton(this, MSC_PREVIOUS, MediaBox(98, 413, 93, 67), MM(u"audio_rere_btn_all.bmp", 2), kButtonRepeatMs);
    AddMediaButton(this, MVC_SEARCHBACKRUN, MediaBox(191, 413, 93, 67), MM(u"audio_re_btn_all.bmp", 2),
                   kButtonRepeatMs);
    // Play and pause share one box, at (284,413).
    AddMediaButton(this, MSC_PLAY, MediaBox(284, 413, 93, 67), MM(u"video_play_btn_all.bmp", 2));
    AddMediaButton(this, MSC_PAUSE, MediaBox(284, 413, 93, 67), MM(u"video_pause_btn_all.bmp", 2));
    AddMediaButton(this, MVC_SEARCHBACKSTEP, MediaBox(377, 413, 93, 67), MM(u"video_ff_btn_all.bmp", 2),
                   kButtonRepeatMs);
    AddMediaButton(this, MSC_NEXT, MediaBox(470, 413, 93, 67), MM(u"video_ffff_btn_all.bmp", 2), kButtonRepeatMs);
    AddMediaPicture(this, 0, MediaBox(563, 413, 98, 67), MM(u"audio_none2_btn.bmp", 1));
    AddMediaButton(this, MUS_PIP, MediaBox(661, 75, 139, 66), MM(u"pip_all.bmp", 2));
    AddMediaButton(this, MUS_STORAGEBUTTON, MediaBox(661, 141, 139, 68), MM(u"device_all.bmp", 2));
    AddMediaButton(this, MSC_SHOWPAGEC, MediaBox(661, 209, 139, 68), MM(u"list_all.bmp", 2));
    AddMediaButton(this, MVC_REPEAT, MediaBox(661, 277, 139, 68), MM(u"rpt_all.bmp", 2));
    AddMediaButton(this, MVC_AUTOSTEPBACK, MediaBox(661, 345, 139, 68), MM(u"scan_all.bmp", 2));
    AddMediaButton(this, MVC_RANDOM, MediaBox(661, 413, 139, 67), MM(u"rdm_all.bmp", 2));
    AddMediaButton(this, MUS_TITLEMODE, MediaBox(669, 11, 125, 54), MM(u"title_mode_all.bmp", 2));
    // The file info (times and progress) starts at the bar's left edge, 25 px.
    AddFileInfo(this, m_pModel, kBarLeft);
    AddWaitPicture(this);
}

void CMusicPage::BuildAlbumPage()
{
    AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405), MM(u"audio_big_album_bg.bmp", 1));
    // The album page's tag boxes are the resting positions that MoveChild and ShowSkipHeld shift
    // by 2 px and restore.
    AddTag(this, MVC_TAG, MediaBox(282, 142, 237, 237), 1, u"__CurrentTag.tmg_", u"audio_big_now_album.bmp");
    AddTag(this, MVC_PREVTAG, MediaBox(55, 181, 171, 171), 0, u"__PrevTag.tmg_", u"audio_big_removal_album.bmp");
    AddTag(this, MVC_NEXTTAG, MediaBox(576, 181, 171, 171), 0, u"__NextTag.tmg_", u"audio_big_next_album.bmp");
    AddMarquee(this, MVC_PREVNAME, MediaBox(39, 370, 203, 20), FONT_SMALL, kAlbumDelayMs, kMusicMarqueeStepMs);
    AddMarquee(this, MVC_TITLE, MediaBox(230, 403, 341, 24), FONT_ALBUMTITLE, kAlbumDelayMs, kMusicMarqueeStepMs);
    AddMarquee(this, MVC_NEXTNAME, MediaBox(560, 370, 203, 20), FONT_SMALL, kAlbumDelayMs, kMusicMarqueeStepMs);
    // The storage message shares the title's box and starts hidden.
    AddMediaText(this, MUS_STORAGEMESSAGE, MediaBox(230, 403, 341, 24), FONT_MESSAGE,
                 IXF_VCENTER | IXF_HCENTER | IXF_HIDDEN);
    AddIndicatorBar(this);
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MM(u"audio_title_bg.bmp", 1));
    AddMediaButton(this, MSC_PLAY, MediaBox(382, 243, 37, 42),
                   MediaPicture(MultiMediaPath(u"audio_album_play.bmp").Text(), 1, TRUE));
    AddMediaButton(this, MSC_PAUSE, MediaBox(382, 243, 37, 42),
                   MediaPicture(MultiMediaPath(u"audio_album_pause.bmp").Text(), 1, TRUE));
    AddMediaButton(this, MSC_PREVIOUS, MediaBox(127, 244, 26, 40),
                   MediaPicture(MultiMediaPath(u"audio_album_pre.bmp").Text(), 1, TRUE));
    AddMediaButton(this, MSC_NEXT, MediaBox(648, 244, 26, 40),
                   MediaPicture(MultiMediaPath(u"audio_album_next.bmp").Text(), 1, TRUE));
    AddMediaButton(this, MUS_TITLEMODE, MediaBox(669, 11, 125, 54), MM(u"title_mode_all.bmp", 2));
    AddMediaButton(this, MSC_STEPPAGEA, MediaBox(535, 11, 125, 54), MM(u"back_all.bmp", 2));
    // The album page shows the elapsed time centred above the art.
    AddMediaText(this, MVC_POSITION, MediaBox(300, 111, 200, 20), FONT_SMALL, IXF_VCENTER | IXF_HCENTER);
}

LRESULT CMusicPage::OnEvent(int code, LPARAM param)
{
    if (m_nPage == MUS_PLAYPAGE && m_pModel) {
        // The listening state is sampled before Follow updates it, so the meter start and stop
        // fire only on a change at attach or detach.
        const BOOL was = m_listen.IsListening();
        m_listen.Follow(this, code);
        // The meter starts at attach only if listening just began and the model has already
        // started. A later start comes from the model's events in ActionIsInvoked.
        if (code == IXEV_ATTACHED && !was && m_listen.IsListening() && m_pModel->IsStarted())
            PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
        else if (code == IXEV_DETACHED && was)
            PushGlobalAction(ACMD_METERSTOP, AEV_DEFAULT, 0);
    }
    return IxView::OnEvent(code, param);
}

int CMusicPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Preparing, prepared and playing start the meter; stopped and paused stop it. Returning 0
    // leaves the model's action for the other handlers.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        if (kind == MME_PREPARING || kind == MMN_PREPARED || kind == MMN_PLAYING)
            PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
        else if (kind == MME_STOPPED || kind == MMN_PAUSED)
            PushGlobalAction(ACMD_METERSTOP, AEV_DEFAULT, 0);
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

IxElement* NewMusicListPage(MMediaModel* model, IxString* browsed)
{
    // On allocation failure no list page is added, and the caller skips it.
    auto* page = new (std::nothrow) CPlayListPage(model, browsed);
    if (!page)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    // The list page fills the screen with id 4000 and gets the browsed-folder string to read and
    // write.
    place.Set(0, 0, 800, 480, MUS_LISTPAGE, 0);
    page->Create(&place);
    return page;
}

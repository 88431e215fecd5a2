/*
 * Builds the data-disc pages' panels: an info bar showing track, deck number and time, and the
 * music, movie, file and photo panels. CMultiPanel holds the shared model, and its AddPlayParts
 * lays out the common transport from kDvdMultiButtons, filtered by the music flag, plus the hidden
 * speed, repeat and scan icons, the equalizer, the texts, the marquee and the progress bar. Each
 * panel runs CMultiPanel::OnCreate first and then adds its own background and parts; ShowScan and
 * ShowSpeed later switch the hidden icons on and off. DvdPath builds image paths under the DVD
 * image folder.
 */
#include "Source/screens/media/dvd/DVDMultiPanels.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDCDPanels.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDProgressBar.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"

#include <new>
#include <string>

namespace {

// Font slot of the movie page's texts: 19 px white.
constexpr int kVideoTextFont = 41;

// One key of the transport table. music true keeps the key off the movie panel, except the random
// key, which moves there instead of being dropped.
struct MultiButton {
    int x, y, width, height;
    const WCHAR* file; // under "\NAND\Wren\Images\DVD\", two frames
    int id;
    bool music; // on the music page only
};

// The right column, then the transport row.
constexpr MultiButton kDvdMultiButtons[] = {
    {669, 11, 125, 54, u"Mode_all.bmp", DVDV_MODE, false},
    {661, 75, 139, 68, u"DVD_R_PIP_all.bmp", DVDV_PIP, false},
    {661, 141, 139, 68, u"DVD_multi_list_all.bmp", DMP_LIST, false},
    {661, 209, 139, 68, u"DVD_CD_R_RPT_all.bmp", DMP_REPEAT, false},
    {661, 277, 139, 68, u"DVD_CD_R_SCAN_all.bmp", DMP_SCAN, true},
    {661, 345, 139, 68, u"DVD_CD_R_RDM_all.bmp", DMP_RANDOM, true},
    {661, 413, 139, 68, u"DVD_multi_info_all.bmp", DMP_INFO, true},
    {98, 413, 93, 67, u"DVD_control_CD_all.bmp", BTN_PREV, false},
    {191, 413, 93, 67, u"DVD_control_FB_all.bmp", BTN_LEFTDOWN, false},
    {284, 413, 93, 67, u"DVD_control_play_all.bmp", BTN_PLAYPAUSE, false},
    {284, 413, 93, 67, u"DVD_control_pause_all.bmp", BTN_PAUSE, false},
    {377, 413, 93, 67, u"DVD_control_FF_all.bmp", BTN_LEFTUP, false},
    {470, 413, 93, 67, u"DVD_control_CU_all.bmp", BTN_NEXT, false},
};
// The movie page's random key stands where the music page's scan does.
constexpr RECT kVideoRandom = MediaBox(661, 277, 139, 68);

// These icons are created hidden and shown later by ShowScan or by other code through their ids.
const WCHAR* const kDvdMultiScanFrame[] = {u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_re_SCAN.BMP"};
const WCHAR* const kDvdMultiRepeatFrames[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_re_one.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_re_RDM.BMP",
};
// Indexed by the deck's search step. ShowSpeed uses frames 1 to 4 only; frame 0 never shows.
const WCHAR* const kSpeedFrames[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_ff4.bmp",  u"\\NAND\\Wren\\Images\\DVD\\DVD_fb4.bmp",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_fb32.bmp", u"\\NAND\\Wren\\Images\\DVD\\DVD_ff4.bmp",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_ff32.bmp",
};
// Must equal the number of entries in kSpeedFrames; it bounds both the icon's frame list and the
// steps ShowSpeed accepts.
constexpr int kSpeedFrameCount = 5;
constexpr int kSearchStatus = static_cast<int>(devices::DvdInfo::Search);
constexpr WCHAR kDvdMultiRightColumn[] = u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_5.bmp";

IxString DvdPath(const WCHAR* file)
{
    // Example: "Back_all.bmp" becomes "\NAND\Wren\Images\DVD\Back_all.bmp".
    std::u16string path = u"\\NAND\\Wren\\Images\\DVD\\";
    path += file;
    return IxString(path.c_str());
}

IxImage* DvdPicture(const WCHAR* file, int frames = 1, BOOL keyed = FALSE)
{
    return MediaPicture(DvdPath(file).Text(), frames, keyed);
}

} // namespace

int CMultiInfoBar::OnCreate(const IxElementParams* params)
{
    // The base status bar is built first, so the background and texts below replace or sit over
    // its parts.
    const int r = CDVDStatusBar::OnCreate(params);
    SetBackground(DvdPicture(u"DVD_VCD_basic_BG.BMP"));
    // The data discs' title over the DVD one.
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 63), DvdPicture(u"DVD_title_multi.bmp"));
    const int font = unitfont::_fidDVDInfo;
    const DWORD centred = IXF_HCENTER | IXF_VCENTER;
    AddMediaText(this, MSC_TRACKNUMBER, MediaBox(334, 29, 86, 19), font, centred);
    AddMediaText(this, DMP_DECKNUMBER, MediaBox(427, 29, 51, 19), font, centred);
    AddMediaText(this, DMP_TIME, MediaBox(568, 29, 86, 19), font, centred);
    // Shown until an attach finds a positive deck-number status.
    SetChildText(this, DMP_DECKNUMBER, IxString(u"128"), FALSE);
    return r;
}

LRESULT CMultiInfoBar::OnEvent(int code, LPARAM param)
{
    const LRESULT r = CDVDStatusBar::OnEvent(code, param);
    // Only a positive status replaces the text; 0 or a negative value leaves the text as it was.
    if (code == IXEV_ATTACHED && m_pModel && m_pModel->GetBridgeStatus(kDeckNumberStatus, 0) > 0)
        SetChildText(this, DMP_DECKNUMBER, DeckNumberText(m_pModel), TRUE);
    return r;
}

IxString CMultiInfoBar::DeckNumberText(CDVDModel* model)
{
    // A null model gives "0".
    const std::string number = std::to_string(model ? model->GetBridgeStatus(kDeckNumberStatus, 0) : 0);
    return IxString(std::u16string(number.begin(), number.end()).c_str());
}

// The panel keeps its own IxRef to the caller's model, which Model() hands to the parts built
// below.
CMultiPanel::CMultiPanel(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model)) {}

CMultiPanel::~CMultiPanel() = default;

void CMultiPanel::AddPlayParts(BOOL music, int fontSlot)
{
    // The CD panel's end pieces are reused, so both pages share the same edges.
    CCDControlPanel::AddEndPieces(this);
    for (const MultiButton& b : kDvdMultiButtons) {
        // Example: on the movie page (music FALSE), scan and info are skipped, but random,
        // although a music key, is still added at kVideoRandom, the spot scan takes on the music
        // page.
        if (b.music && !music && b.id != DMP_RANDOM)
            continue;
        const RECT box = !music && b.id == DMP_RANDOM ? kVideoRandom : MediaBox(b.x, b.y, b.width, b.height);
        // Play and pause come from two rows with the same box, 284,413, so they are stacked in one
        // place.
        AddMediaButton(this, b.id, box, DvdPicture(b.file, 2));
    }
    // The scan icon exists only on the music page; the repeat icon uses the same box, 540,370.
    if (music)
        AddIconElement(this, DMP_SCANICON, MediaBox(540, 370, 111, 30), kDvdMultiScanFrame, 1, IXF_HIDDEN);
    AddIconElement(this, DMP_SPEEDICON, MediaBox(540, 273, 111, 30), kSpeedFrames, kSpeedFrameCount, IXF_HIDDEN);
    AddIconElement(this, DMP_REPEATICON, MediaBox(540, 370, 111, 30), kDvdMultiRepeatFrames, 2, IXF_HIDDEN);
    PlaceMediaElement(this, new (std::nothrow) CEqPresetPanel(0), 0, MediaBox(540, 313, 111, 47));
    AddMediaText(this, MSC_INFO1, MediaBox(59, 298, 432, 19), fontSlot);
    AddMarquee(this, MSC_INFO2, MediaBox(59, 332, 432, 19), fontSlot, 10000, 100);
    AddMediaPicture(this, 0, MediaBox(24, 295, 27, 22), DvdPicture(u"DVD_multi_folder.bmp", 1, TRUE));
    AddMediaPicture(this, 0, MediaBox(24, 327, 27, 33),
                    DvdPicture(music ? u"DVD_multi_music.bmp" : u"DVD_multi_video.bmp", 1, TRUE));
    AddMediaText(this, MSC_POSITION, MediaBox(26, 382, 100, 19), fontSlot, IXF_VCENTER);
    AddMediaText(this, MSC_LENGTH, MediaBox(394, 382, 100, 19), fontSlot, IXF_VCENTER | IXF_HEND);
    // Model() may be null here; only the ShowSpeed call below checks it.
    PlaceMediaElement(this, new (std::nothrow) CDVDProgressBar(Model()), 0, MediaBox(25, 362, 467, 20));
    if (Model())
        ShowSpeed(Model()->GetBridgeStatus(kSearchStatus, 0));
}

void CMultiPanel::ShowScan(BOOL on)
{
    SetChildVisibleInside(this, DMP_SCANICON, on, TRUE);
}

void CMultiPanel::ShowSpeed(int step)
{
    // Example: step 2 sets frame 2 and shows the icon; step 0 or 5 hides it and leaves the frame
    // unchanged.
    const BOOL shown = step > 0 && step < kSpeedFrameCount;
    if (shown)
        SetChildProperty(this, DMP_SPEEDICON, IXP_FRAME, step);
    SetChildVisibleInside(this, DMP_SPEEDICON, shown, TRUE);
}

int CMultiMusicPanel::OnCreate(const IxElementParams* params)
{
    const int r = CMultiPanel::OnCreate(params);
    SetBackground(DvdPicture(u"DVD_multi_bg.bmp"));
    // The right column's backdrop lies under the keys from y 75 to 480.
    AddMediaPicture(this, 0, MediaBox(661, 75, 139, 405), MediaPicture(kDvdMultiRightColumn, 1));
    AddDvdTopBar(this, new (std::nothrow) CMultiInfoBar(Model()));
    AddMediaPicture(this, 0, MediaBox(0, 75, 661, 338),
                    MediaPicture(MultiMediaPath(u"audio_basic_album_bg.bmp").Text(), 1));
    CCDControlPanel::AddMeter(this);
    AddMediaPicture(this, 0, MediaBox(522, 127, 127, 128), DvdPicture(u"DVD_CD_album.bmp"));
    AddPlayParts(TRUE, unitfont::_fidDVDInfo);
    return r;
}

int CMultiVideoPanel::OnCreate(const IxElementParams* params)
{
    const int r = CMultiPanel::OnCreate(params);
    AddDvdTopBar(this, new (std::nothrow) CMultiInfoBar(Model()));
    AddMediaPicture(this, 0, MediaBox(0, 284, 661, 129), DvdPicture(u"DVD_multi_Trans_BG.bmp", 1, TRUE));
    // The capture key starts hidden when the capture volume lacks the required free megabytes; the
    // main sheet shows or hides it later on USB attach and detach.
    if (IxElement* capture
        = AddMediaButton(this, DVDC_CAPTURE, MediaBox(5, 80, 67, 67), DvdPicture(u"DVD_capture_all.BMP", 2, TRUE))) {
        if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
            capture->Show(FALSE, FALSE);
    }
    // The movie page uses font slot 41 and no music-only keys.
    AddPlayParts(FALSE, kVideoTextFont);
    return r;
}

int CMultiFilePanel::OnCreate(const IxElementParams* params)
{
    const int r = CMultiPanel::OnCreate(params);
    SetBackground(DvdPicture(u"DVD_multi_bg.bmp"));
    AddDvdTopBar(this, new (std::nothrow) CMultiInfoBar(Model()));
    AddMediaButton(this, DMP_INFOBACK, MediaBox(669, 11, 125, 54), DvdPicture(u"Back_all.bmp", 2));
    AddMediaText(this, MSC_INFO2, MediaBox(38, 106, 582, 34), unitfont::_fidDVDPopup);
    // One row per name, each at its kNameY position with its kNameIds id, filled again on each
    // attach by ShowNames.
    for (int i = 0; i < kNames; ++i)
        AddMediaText(this, kNameIds[i], MediaBox(164, kNameY[i], 448, 32), unitfont::_fidDVDPopup);
    return r;
}

LRESULT CMultiFilePanel::OnEvent(int code, LPARAM param)
{
    const LRESULT r = CMultiPanel::OnEvent(code, param);
    if (code == IXEV_ATTACHED)
        ShowNames();
    return r;
}

void CMultiFilePanel::ShowNames()
{
    for (int i = 0; i < kNames; ++i)
        SetChildText(this, kNameIds[i], Model() ? Model()->FileName(i) : IxString(), TRUE);
}

int CMultiPhotoPanel::OnCreate(const IxElementParams* params)
{
    const int r = CMultiPanel::OnCreate(params);
    // The photo panel adds only a keyed full-screen cursor background over the base panel.
    AddMediaPicture(this, 0, MediaBox(0, 0, 800, 480), DvdPicture(u"DVD_multi_photo_cursor_BG.bmp", 1, TRUE));
    return r;
}

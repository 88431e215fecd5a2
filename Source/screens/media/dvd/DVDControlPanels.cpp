/*
 * Helpers and panels for the DVD video control pages. Tables of DvdButton rows become two-frame
 * media buttons through AddDvdButtons and DvdImagePath. CDVDControlBar holds a shared, possibly
 * null model reference and offers AddTop, AddCaptureKey and AddIndicators; derived panels call
 * these from OnCreate after the base OnCreate. ShowCounter, ShowSpeed and ShowRepeat later update
 * those children, finding them by id. CDVDControlPanel2 takes the two repeat keys and switches
 * play modes on the model. CDVDPlayPanel keeps its bar until OnCreate hands it to the element
 * tree, then hides it each time the panel shows.
 */
#include "Source/screens/media/dvd/DVDControlPanels.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"

#include <new>
#include <string>

namespace {

constexpr DWORD kDvdControlCentred = IXF_HCENTER | IXF_VCENTER;

// The first page's right-column keys, plus the cursor-page key at the left end of the bottom
// strip.
constexpr DvdButton kDvdControlFirstPage[] = {
    {669, 11, 125, 54, u"mode_all.BMP", DVDV_MODE},
    {661, 75, 139, 68, u"DVD_R_PIP_all.bmp", DVDV_PIP},
    {661, 141, 139, 68, u"DVD_R_Tmenu_all.bmp", DVDV_TITLEMENU},
    {661, 209, 139, 68, u"DVD_R_Menu_all.bmp", DVDV_ROOTMENU},
    {661, 277, 139, 68, u"DVD_R_info_all.bmp", DVDV_INFO},
    {0, 413, 98, 67, u"DVD_control_cursor_all.bmp", DVDV_CURSORPAGE},
};

// Previous, search backward, pause, play, search forward, next.
constexpr DvdButton kTransport[] = {
    {98, 413, 93, 67, u"DVD_control_CD_all.bmp", BTN_PREV},
    {191, 413, 93, 67, u"DVD_control_FB_all.bmp", BTN_LEFTDOWN},
    {284, 413, 93, 67, u"DVD_control_pause_all.bmp", BTN_PAUSE},
    {284, 413, 93, 67, u"DVD_control_play_all.bmp", BTN_PLAYPAUSE},
    {377, 413, 93, 67, u"DVD_control_FF_all.bmp", BTN_LEFTUP},
    {470, 413, 93, 67, u"DVD_control_CU_all.bmp", BTN_NEXT},
};

// The second-page key sits in the right end of the bottom strip, after the transport.
constexpr DvdButton kSecondPageKey[] = {
    {563, 413, 93, 67, u"DVD_control_next_all.bmp", DVDV_SECONDPAGE},
};

// The second page's bottom row uses the transport's boxes from x 0 to 377; OnCreate fills the rest
// with an empty strip.
constexpr DvdButton kDvdControlSecondPage[] = {
    {669, 11, 125, 54, u"Back_all.bmp", DVDV_BACK},
    {661, 75, 139, 68, u"DVD_R_Track_all.bmp", DVDV_ENTRYPAGE},
    {661, 209, 139, 68, u"DVD_R_CRPT_all.bmp", DVDV_CHAPTERREPEAT},
    {661, 141, 139, 68, u"DVD_R_TRPT_all.bmp", DVDV_TITLEREPEAT},
    {0, 413, 98, 67, u"DVD_control_voice_all.bmp", DVDV_AUDIO},
    {98, 413, 93, 67, u"DVD_control_caption_all.bmp", DVDV_SUBTITLE},
    {191, 413, 93, 67, u"DVD_control_return_all.bmp", DVDV_RETURN},
    {284, 413, 93, 67, u"DVD_control_angle_all.bmp", DVDV_ANGLE},
};

// The speed indicator's frames by the deck's search step (step 0, normal
// play, hides it).
const WCHAR* const kDvdControlSpeedFrames[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_ff4.bmp",  u"\\NAND\\Wren\\Images\\DVD\\DVD_fb4.bmp",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_fb32.bmp", u"\\NAND\\Wren\\Images\\DVD\\DVD_ff4.bmp",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_ff32.bmp",
};
// Must match kDvdControlSpeedFrames; ShowSpeed selects only frames 1 to 4, so frame 0 is never
// chosen by it.
constexpr int kDvdControlSpeedFrameCount = 5;
const WCHAR* const kDvdControlRepeatFrames[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_RE_chap.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_RE_Title.BMP",
};
const WCHAR* const kShowAll[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_show_all.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_show_touch.BMP",
};

constexpr WCHAR kInfoBarBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_basic_bg.bmp";
constexpr WCHAR kDvdControlRightColumn[] = u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_5.bmp";
constexpr WCHAR kEmptyStrip[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_control_empty_BG.bmp";
constexpr WCHAR kCaptureKey[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_capture_all.BMP";

// The deck's title/chapter counter: count and current number.
constexpr int kCounterStatus = static_cast<int>(devices::DvdInfo::Titles);
// Read once in AddIndicators so that a page opened during a search shows the speed right away.
constexpr int kDvdControlSearchStatus = static_cast<int>(devices::DvdInfo::Search);

} // namespace

// Prefixes the DVD image folder; file must be a terminated wide string.
IxString DvdImagePath(const WCHAR* file)
{
    std::u16string path = u"\\NAND\\Wren\\Images\\DVD\\";
    path += file;
    return IxString(path.c_str());
}

void AddDvdButtons(IxView* view, const DvdButton* rows, int count)
{
    // rows must hold count entries; the template overload passes the array's length.
    for (int i = 0; i < count; ++i) {
        const DvdButton& row = rows[i];
        AddMediaButton(view, row.id, MediaBox(row.x, row.y, row.width, row.height),
                       MediaPicture(DvdImagePath(row.file).Text(), 2));
    }
}

void AddDvdTransport(IxView* view)
{
    AddDvdButtons(view, kTransport);
}

IxString DvdCounterText(int current, int count)
{
    // Negative values clamp to 0: for example, (3, 5) gives "3/5", (7, 5) gives "0/5" and (-1, -2)
    // gives "0/0".
    if (count < 0)
        count = 0;
    if (current < 0 || current > count)
        current = 0;
    const std::string text = std::to_string(current) + "/" + std::to_string(count);
    return IxString(std::u16string(text.begin(), text.end()).c_str());
}

// MSC_PROGRESS gets an empty box, so it holds "00:00:00" without taking any room.
int CDVDInfoBar::OnCreate(const IxElementParams* params)
{
    const int r = CDVDStatusBar::OnCreate(params);
    SetBackground(MediaPicture(kInfoBarBackground, 1));
    const int font = unitfont::_fidDVDInfo;
    AddMediaText(this, DVDV_COUNTER, MediaBox(334, 29, 86, 19), font, kDvdControlCentred);
    AddMediaText(this, MSC_TRACKNUMBER, MediaBox(434, 29, 86, 19), font, kDvdControlCentred);
    AddMediaText(this, MSC_POSITION, MediaBox(568, 29, 86, 19), font, kDvdControlCentred);
    AddMediaText(this, MSC_PROGRESS, MediaBox(0, 0, 0, 0), font, 0);
    SetChildText(this, DVDV_COUNTER, IxString(u"0/0"), FALSE);
    SetChildText(this, MSC_TRACKNUMBER, IxString(u"0/0"), FALSE);
    SetChildText(this, MSC_PROGRESS, IxString(u"00:00:00"), FALSE);
    return r;
}

// The model may be null; every use below checks m_pModel first.
CDVDControlBar::CDVDControlBar(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model)) {}

CDVDControlBar::~CDVDControlBar() = default;

void CDVDControlBar::AddTop()
{
    // The default top bar, with the counter then filled from the model.
    AddTop(new (std::nothrow) CDVDInfoBar);
    ShowCounter();
}

void CDVDControlBar::AddTop(IxView* bar)
{
    AddDvdTopBar(this, bar);
    AddMediaPicture(this, 0, MediaBox(661, 75, 139, 405), MediaPicture(kDvdControlRightColumn, 1));
}

void CDVDControlBar::AddCaptureKey()
{
    // Free space is checked only once, at creation; when room is lacking, the key stays hidden
    // until the page is built again.
    if (IxElement* capture
        = AddMediaButton(this, DVDC_CAPTURE, MediaBox(5, 80, 67, 67), MediaPicture(kCaptureKey, 2, TRUE))) {
        if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
            capture->Show(FALSE, FALSE);
    }
}

void CDVDControlBar::AddIndicators()
{
    AddIndicators(kDvdControlRepeatFrames, 2);
}

void CDVDControlBar::AddIndicators(const WCHAR* const* repeatFrames, int repeatCount)
{
    // Both indicators start hidden and appear only through ShowSpeed and ShowRepeat.
    AddIconElement(this, DVDV_SPEED, MediaBox(540, 273, 111, 30), kDvdControlSpeedFrames, kDvdControlSpeedFrameCount,
                   IXF_HIDDEN);
    AddIconElement(this, DVDV_REPEATICON, MediaBox(540, 370, 111, 30), repeatFrames, repeatCount, IXF_HIDDEN);
    PlaceMediaElement(this, new (std::nothrow) CEqPresetPanel(0), 0, MediaBox(540, 313, 111, 47));
    if (m_pModel)
        ShowSpeed(m_pModel->GetBridgeStatus(kDvdControlSearchStatus, 0));
}

void CDVDControlBar::ShowCounter()
{
    // Without the model the counter keeps its "0/0".
    if (m_pModel)
        SetCounter(
            DvdCounterText(m_pModel->GetBridgeStatus(kCounterStatus, 1), m_pModel->GetBridgeStatus(kCounterStatus, 0)));
}

void CDVDControlBar::SetCounter(const IxString& text)
{
    SetChildText(this, DVDV_COUNTER, text, TRUE);
}

void CDVDControlBar::ShowSpeed(int step)
{
    // Only steps 1 to 4 show the indicator; 0 or any other value hides it and leaves its frame
    // unchanged.
    const BOOL shown = step > 0 && step < kDvdControlSpeedFrameCount;
    if (shown)
        SetChildProperty(this, DVDV_SPEED, IXP_FRAME, step);
    SetChildVisibleInside(this, DVDV_SPEED, shown, TRUE);
}

void CDVDControlBar::ShowRepeat(int frame)
{
    // A negative frame hides the indicator but keeps its last frame.
    if (frame >= 0)
        SetChildProperty(this, DVDV_REPEATICON, IXP_FRAME, frame);
    SetChildVisibleInside(this, DVDV_REPEATICON, frame >= 0, TRUE);
}

int CDVDControlPanel::OnCreate(const IxElementParams* params)
{
    const int r = CDVDControlBar::OnCreate(params);
    // AddTop comes first so the counter exists before anything else is added.
    AddTop();
    AddCaptureKey();
    AddDvdButtons(this, kDvdControlFirstPage);
    AddDvdTransport(this);
    AddDvdButtons(this, kSecondPageKey);
    AddIndicators();
    return r;
}

CDVDControlPanel2::CDVDControlPanel2(CDVDModel* model) : CDVDControlBar(model)
{
    // Puts both repeat codes on m_heard, the codes that ActionIsInvoked below handles.
    m_heard.Hear({{DVDV_CHAPTERREPEAT, AEV_DEFAULT}, {DVDV_TITLEREPEAT, AEV_DEFAULT}});
}

int CDVDControlPanel2::OnCreate(const IxElementParams* params)
{
    const int r = CDVDControlBar::OnCreate(params);
    AddTop();
    // Covers the bottom boxes from x 377 to 661, which no second-page key uses.
    AddMediaPicture(this, 0, MediaBox(377, 413, 284, 67), MediaPicture(kEmptyStrip, 1));
    AddDvdButtons(this, kDvdControlSecondPage);
    AddIndicators();
    return r;
}

int CDVDControlPanel2::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* model = Model();
    // Other codes, and every code when there is no model, go to the base.
    if ((code != DVDV_TITLEREPEAT && code != DVDV_CHAPTERREPEAT) || !model)
        return CDVDControlBar::ActionIsInvoked(code, kind, param);
    // A repeat key turns its repeat on, or off when it is on.
    const BOOL title = code == DVDV_TITLEREPEAT;
    // The title key checks SPM_REPEATFOLDER and the chapter key SPM_REPEATONE; for example, the
    // chapter key while repeat-one is on calls RequestPlayMode25, and while it is off calls
    // RequestPlayMode27.
    if (model->IsPlayMode(title ? SPM_REPEATFOLDER : SPM_REPEATONE))
        model->RequestPlayMode25();
    else if (title)
        model->RequestPlayMode26();
    else
        model->RequestPlayMode27();
    // Handled here, so the base never sees the repeat keys.
    return 1;
}

CDVDPlayPanel::~CDVDPlayPanel()
{
    // The bar is deleted here only if OnCreate never handed it to the tree; after the hand-off
    // m_pBar is null.
    if (m_pBar && !m_pBar->GetParent())
        delete m_pBar;
}

int CDVDPlayPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    IxStringArray frames{2};
    for (const WCHAR* path : kShowAll)
        frames.AddText(path);
    // The two show-all frames are loaded immediately.
    AddMediaButton(this, DVDV_SHOWALL, MediaBox(6, 10, 145, 53), IxImageRef::CreateFromList(nullptr, frames, IXLM_NOW));
    if (m_pBar) {
        // The bar fills the panel and starts hidden; clearing m_pBar passes ownership so the
        // destructor does not delete it.
        PlaceMediaElement(this, m_pBar, DVDV_CONTROLBAR, MediaBox(0, 0, Width(), Height()), IXF_HIDDEN);
        m_pBar = nullptr;
    }
    return r;
}

LRESULT CDVDPlayPanel::OnEvent(int code, LPARAM param)
{
    // Every time the panel shows, the bar is hidden again.
    if (code == IXEV_SHOWN)
        SetChildVisibleInside(this, DVDV_CONTROLBAR, FALSE, FALSE);
    return IxView::OnEvent(code, param);
}

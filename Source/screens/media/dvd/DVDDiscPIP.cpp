#include "Source/screens/media/dvd/DVDDiscPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPControlPage.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

constexpr COLORREF kDvdDiscPipColourKey = 0xF800F8;
constexpr RECT kPage = PipBox(0, 0, PIP_WIDTH, PIP_HEIGHT);
constexpr RECT kMiddle = PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT);
// The total time after the elapsed time.
constexpr WCHAR kDvdDiscPipLengthPattern[] = u" / <hour%02d>:<min%02d>:<sec%02d>";

// The fonts of the panels (slots of the unit's font table).
constexpr int kFontTime = 49;     // 20 px white, plain
constexpr int kFontName = 55;     // 22 px white, plain
constexpr int kFontCounter = 61;  // 24 px white
constexpr int kFontDiscTime = 52; // 22 px white
// The times are wider than their 77 and 100 px in the 20 px font: the
// elapsed time runs into the total's leading space, the total into the
// panel's free width.
constexpr int kDvdDiscPipElapsedWidth = 88;
constexpr int kTotalWidth = 140;

// The panels of a disc (DVD video, video CD, audio CD): their picture at
// (11, 296), the elapsed time and the number centred over it.
constexpr RECT kDiscPanel = PipBox(11, 296, 379, 89);
// The panels of a data disc: their picture at (11, 262).
constexpr RECT kFilePanel = PipBox(11, 262, 379, 123);

IxStaticText* AddCentred(IxView* view, int id, const RECT& box, int font)
{
    return AddPopupRow(view, id, box, IXF_HCENTER | IXF_VCENTER, PopupFont(font), u"");
}

// The disc panel's fields in the panel's own place (x, y from its corner).
void AddDiscFields(IxView* view, int x, int y, int timeFont, int numberFont)
{
    AddCentred(view, MSC_POSITION, PipBox(x + 175, y + 10, 152, 28), timeFont);
    AddCentred(view, MSC_TRACKNUMBER, PipBox(x + 175, y + 50, 152, 28), numberFont);
}

// The two name lines of a data disc's panel.
void AddNameLines(IxView* view, int x, int y)
{
    AddPipText(view, MSC_INFO1, PipBox(x + 55, y + 48, 312, 24), kFontName);
    AddPipMarquee(view, MSC_INFO2, PipBox(x + 55, y + 85, 312, 24), kFontName);
}

// The two times of a data disc's panel.
void AddTimes(IxView* view, int x, int y)
{
    AddPipText(view, MSC_POSITION, PipBox(x + 55, y + 11, kDvdDiscPipElapsedWidth, 24), kFontTime);
    AddPipText(view, MSC_LENGTH, PipBox(x + 132, y + 11, kTotalWidth, 24), kFontTime);
}

void DvdVideoPanel(IxView* panel)
{
    AddPipPicture(panel, 0, PipBox(0, 0, 379, 89), u"pip_dvd_videoinfo.bmp");
    AddDiscFields(panel, 0, 0, kFontName, kFontName);
}

void VcdPanel(IxView* panel)
{
    AddPipPicture(panel, 0, PipBox(0, 0, 379, 89), u"pip_dvd_vcdinfo.bmp");
    AddDiscFields(panel, 0, 0, kFontName, kFontCounter);
}

void MoviePanel(IxView* panel)
{
    AddPipPicture(panel, 0, PipBox(0, 0, 379, 123), u"pip_video_info_bg.bmp");
    AddTimes(panel, 0, 0);
    AddNameLines(panel, 0, 0);
}

void PhotoPanel(IxView* panel)
{
    AddPipPicture(panel, 0, PipBox(0, 0, 379, 123), u"pip_photo_info_bg.bmp");
    AddPopupRow(panel, MSC_TRACKNUMBER, PipBox(175, 11, 152, 28), IXF_VCENTER, PopupFont(kFontTime), u"");
    AddNameLines(panel, 0, 0);
}

} // namespace

CDVDDiscPIP::CDVDDiscPIP(BOOL unmute, const WCHAR* lengthPattern, const WCHAR* scanLog)
    : CPIPSourceView(kMessageTime, kRefreshMs, nullptr), m_bUnmute(unmute), m_pScanLog(scanLog)
{
    if (lengthPattern)
        m_strLengthPattern = IxString(lengthPattern);
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

CDVDDiscPIP::~CDVDDiscPIP() = default;

CDVDModel* CDVDDiscPIP::Dvd() const
{
    return m_pDvd;
}

int CDVDDiscPIP::OnCreate(const IxElementParams* params)
{
    if (!m_pModel) {
        m_pDvd = IxRef<CDVDModel>::Adopt(GetDVDModel());
        m_pModel = m_pDvd;
    }
    return CPIPSourceView::OnCreate(params);
}

void CDVDDiscPIP::BuildVideoPage(const WCHAR* title, void (*panel)(IxView*))
{
    SetBackground(new (std::nothrow) IxColorImage(kDvdDiscPipColourKey, PIP_WIDTH, PIP_HEIGHT));
    auto* page = new (std::nothrow) CPIPControlPage;
    if (!page)
        return;
    IxElementParams place = PlaceElement(PIP_CONTROLPAGE, kPage, IXF_CLICKONPRESS);
    page->Create(&place);
    AddPipColour(page, PIP_VIDEOWINDOW, kMiddle, kDvdDiscPipColourKey);
    if (auto* info = new (std::nothrow) IxView) {
        const RECT box = panel == MoviePanel || panel == PhotoPanel ? kFilePanel : kDiscPanel;
        IxElementParams at = PlaceElement(PIP_INFOPANEL, box, 0);
        info->Create(&at);
        panel(info);
        page->AddChild(info);
    }
    // The cover over the picture and its panel, under the bars and the
    // buttons (its dark page-wide face is hidden by them there).
    if (auto* cover = new (std::nothrow) CPIPDrivePanel(FALSE)) {
        IxElementParams at = PlaceElement(PIP_DRIVECOVER, kPage, IXF_HIDDEN | IXF_DISABLED);
        cover->Create(&at);
        page->AddChild(cover);
    }
    AddPipTitleBar(page, title, 62);
    AddPipControlBar(page, FALSE);
    AddPage(page);
    SetActivePageById(PIP_CONTROLPAGE, 0, 0);
}

LRESULT CDVDDiscPIP::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED && m_bUnmute)
        ModelCenterDevMute(FALSE);
    const LRESULT result = CPIPSourceView::OnEvent(code, param);
    // The base hands the model the whole screen when it resumes: the
    // picture goes into the window after.
    if (code == IXEV_RESUMED) {
        PlaceVideo();
        ShowVideoState(m_pModel && m_pModel->ShowsVideo());
    }
    return result;
}

int CDVDDiscPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    const int result = CPIPSourceView::ActionIsInvoked(code, kind, param);
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == SMN_VIDEOSHOWN || kind == SMN_VIDEOHIDDEN || kind == SMN_VIDEOVISIBLE))
        ShowVideoState(m_pModel->ShowsVideo());
    return result;
}

void CDVDDiscPIP::PlaceVideo()
{
    if (CDVDModel* dvd = Dvd())
        dvd->Video().SetVideoRect(&kVideoRect, TRUE);
}

CPIPDrivePanel* CDVDDiscPIP::GetCover()
{
    return dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this));
}

void CDVDDiscPIP::ShowVideoState(BOOL)
{
    // The model's state decides, not the notice that asks.
    if (CPIPDrivePanel* cover = GetCover()) {
        const BOOL on = m_pModel && m_pModel->ShowsVideo();
        cover->VideoReported(on);
        cover->ShowCover(on && cover->IsDriving());
    }
}

void CDVDDiscPIP::ShowParkBrake(BOOL)
{
    ShowVideoState(m_pModel && m_pModel->ShowsVideo());
}

BOOL CDVDDiscPIP::InitialScanTarget()
{
    if (!m_pScanLog)
        return FALSE;
    NKDbgPrintfW(m_pScanLog);
    return ScanDeckFolder(Dvd());
}

void CDVDDiscPIP::CurrentNodeChanged()
{
    if (!InitialScanTarget())
        CPIPSourceView::CurrentNodeChanged();
}

// ---------------------------------------------------------------------------
// The video pages

CDVDVideoPIP::CDVDVideoPIP() : CDVDDiscPIP(TRUE, nullptr, nullptr) {}

void CDVDVideoPIP::BuildChildren()
{
    BuildVideoPage(u"pip_title_dvd.bmp", DvdVideoPanel);
}

CVCDPIP::CVCDPIP() : CDVDDiscPIP(TRUE, nullptr, nullptr) {}

void CVCDPIP::BuildChildren()
{
    BuildVideoPage(u"pip_title_dvdvcd.bmp", VcdPanel);
}

CMultiMoviePIP::CMultiMoviePIP()
    : CDVDDiscPIP(TRUE, kDvdDiscPipLengthPattern, u"[CMultiMoviePIP] InitialScanTarget \n\r")
{
}

void CMultiMoviePIP::BuildChildren()
{
    BuildVideoPage(u"pip_title_dvdmulti.bmp", MoviePanel);
}

CMultiPhotoPIP::CMultiPhotoPIP() : CDVDDiscPIP(FALSE, nullptr, u"[CMultiPhotoPIP] InitialScanTarget \n\r") {}

void CMultiPhotoPIP::BuildChildren()
{
    BuildVideoPage(u"pip_title_dvdmulti.bmp", PhotoPanel);
}

// ---------------------------------------------------------------------------
// The audio pages

CCDPIP::CCDPIP() : CDVDDiscPIP(TRUE, kDvdDiscPipLengthPattern, nullptr) {}

void CCDPIP::BuildChildren()
{
    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(this, 0, kMiddle, u"pip_dvd_cd_bg.bmp");
    AddPipPicture(this, 0, PipBox(0, 14, 146, 62), u"pip_title_dvdcd.bmp");
    AddPipPicture(this, 0, kDiscPanel, u"pip_dvd_cdicon.bmp");
    AddDiscFields(this, kDiscPanel.left, kDiscPanel.top, kFontDiscTime, kFontCounter);
    AddPipControlBar(this, FALSE);
}

CMultiMusicPIP::CMultiMusicPIP()
    : CDVDDiscPIP(TRUE, kDvdDiscPipLengthPattern, u"[CMultiMusicPIP] InitialScanTarget \n\r")
{
}

void CMultiMusicPIP::BuildChildren()
{
    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(this, 0, kMiddle, u"pip_dvd_cd_bg.bmp");
    AddPipPicture(this, 0, PipBox(0, 14, 146, 62), u"pip_title_dvdmulti.bmp");
    AddPipPicture(this, 0, PipBox(24, 269, 32, 109), u"pip_audio_icon3.bmp");
    AddTimes(this, kFilePanel.left, kFilePanel.top);
    AddNameLines(this, kFilePanel.left, kFilePanel.top);
    AddPipControlBar(this, FALSE);
}

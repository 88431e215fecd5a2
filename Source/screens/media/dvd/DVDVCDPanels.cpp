/*
 * Builds the VCD page's top bar and its three panels. CDiscInfoBar lays the track, bit rate and
 * position texts over the VCD bar background, with placeholder values; CVCDInfoBar adds a progress
 * text. The two control panels differ only in their button tables and in the end pieces and
 * capture key that the first one has. CVCDNumberPanel hears its move key and the digits
 * HearDvdDigits adds. It sends digits and enter straight to the model, and flips its layout
 * between the two rows of kNumberLayouts.
 */
#include "Source/screens/media/dvd/DVDVCDPanels.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDCDPanels.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDEntryPanels.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"

#include <new>

namespace {

constexpr DWORD kCentred = IXF_HCENTER | IXF_VCENTER;
// Digits go out raw, with the digit as the value; enter goes out on SelectKey as the cursor's
// select value, 4.
constexpr int kDigitCommand = static_cast<int>(devices::DvdOperation::RawControl);
constexpr int kCursorCommand = static_cast<int>(devices::DvdOperation::SelectKey);
constexpr int kCursorSelect = 4;

constexpr DvdButton kFirstPage[] = {
    {669, 11, 125, 54, u"Mode_all.bmp", DVDV_MODE},
    {661, 75, 139, 68, u"DVD_R_PIP_all.bmp", DVDV_PIP},
    {661, 141, 139, 68, u"DVD_VCD_PBC_all.bmp", DVDD_PBC},
    {661, 209, 139, 68, u"DVD_VCD_RPT_all.bmp", BTN_REPEAT},
};

constexpr DvdButton kSecondPage[] = {
    {669, 11, 125, 54, u"Back_all.bmp", DVDV_BACK},
    {661, 75, 139, 66, u"DVD_R_PIP_all.bmp", DVDV_PIP},
    {661, 141, 139, 68, u"DVD_VCD_PBC_all.bmp", DVDD_PBC},
    {0, 413, 98, 67, u"DVD_VCD_control_return_all.bmp", DVDV_RETURN},
    {563, 413, 93, 67, u"DVD_VCD_control_num_all.bmp", DVDD_NUMBERPAGE},
};

const WCHAR* const kRepeatOne[] = {u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_re_one.BMP"};
constexpr WCHAR kDvdVcdBarBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_basic_BG.BMP";

// The number page's places: back, the move key, the pad (x, y each).
struct NumberLayout {
    POINT back, move, pad;
};
// Row 0 is the normal layout and row 1 the moved one. Back and the move key go from y 11 to y 416,
// while the pad goes from y 323 up to y 11, so the keys and the pad trade sides.
constexpr NumberLayout kNumberLayouts[] = {
    {{669, 11}, {535, 11}, {109, 323}},
    {{669, 416}, {535, 416}, {109, 11}},
};

} // namespace

int CDiscInfoBar::OnCreate(const IxElementParams* params)
{
    // The base bar is created first, so the background and the texts are added after its own
    // children.
    const int r = CDVDStatusBar::OnCreate(params);
    SetBackground(MediaPicture(kDvdVcdBarBackground, 1));
    const int font = unitfont::_fidDVDInfo;
    AddMediaText(this, MSC_TRACKNUMBER, MediaBox(334, 29, 86, 19), font, kCentred);
    AddMediaText(this, DVDD_BITRATE, MediaBox(427, 29, 51, 19), font, kCentred);
    AddMediaText(this, m_nTimeId, MediaBox(568, 29, 86, 19), font, kCentred);
    // Until the deck's reports say more. The bit rate's place stays empty:
    // no report of the deck tells one.
    SetChildText(this, MSC_TRACKNUMBER, IxString(u"1/10"), FALSE);
    SetChildText(this, m_nTimeId, IxString(u"01:32:17"), FALSE);
    return r;
}

CVCDInfoBar::CVCDInfoBar() : CDiscInfoBar(u"\\NAND\\Wren\\Images\\DVD\\DVD_Title_VCD.BMP", MSC_POSITION) {}

int CVCDInfoBar::OnCreate(const IxElementParams* params)
{
    const int r = CDiscInfoBar::OnCreate(params);
    // A zero box, so the progress text takes no room on the bar.
    AddMediaText(this, MSC_PROGRESS, MediaBox(0, 0, 0, 0), unitfont::_fidDVDInfo, 0);
    return r;
}

int CVCDControlPanel::OnCreate(const IxElementParams* params)
{
    const int r = CDVDControlBar::OnCreate(params);
    AddTop(new (std::nothrow) CVCDInfoBar);
    // Only the play page takes the end pieces and the capture key.
    CCDControlPanel::AddEndPieces(this);
    AddCaptureKey();
    AddDvdButtons(this, kFirstPage);
    AddDvdTransport(this);
    AddIndicators(kRepeatOne, 1);
    return r;
}

int CVCDControlPanel2::OnCreate(const IxElementParams* params)
{
    const int r = CDVDControlBar::OnCreate(params);
    AddTop(new (std::nothrow) CVCDInfoBar);
    AddDvdButtons(this, kSecondPage);
    AddDvdTransport(this);
    AddIndicators(kRepeatOne, 1);
    return r;
}

CVCDNumberPanel::CVCDNumberPanel(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model))
{
    m_heard.Hear(DVDD_PADMOVE, AEV_DEFAULT);
    HearDvdDigits(m_heard);
}

int CVCDNumberPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    // Every part is made at 0,0; PlaceParts then moves each one for the current layout.
    AddMediaButton(this, DVDV_BACKTOSECOND, MediaBox(0, 0, 125, 53),
                   MediaPicture(DvdImagePath(u"Back_all.bmp").Text(), 2));
    // The VCD's move key has no picture of its own: the DVD cursor page's.
    AddMediaButton(this, DVDD_PADMOVE, MediaBox(0, 0, 125, 53),
                   MediaPicture(DvdImagePath(u"DVD_cursor_move_all.bmp").Text(), 2));
    PlaceMediaElement(this, new (std::nothrow) CDVDNumberPad, DVDV_PAD,
                      MediaBox(0, 0, CDVDNumberPad::kWidth, CDVDNumberPad::kHeight));
    PlaceParts();
    return r;
}

void CVCDNumberPanel::PlaceParts()
{
    const NumberLayout& at = kNumberLayouts[m_bMoved ? 1 : 0];
    MoveChildTo(this, DVDV_BACKTOSECOND, at.back.x, at.back.y, FALSE);
    MoveChildTo(this, DVDD_PADMOVE, at.move.x, at.move.y, FALSE);
    MoveChildTo(this, DVDV_PAD, at.pad.x, at.pad.y, FALSE);
}

int CVCDNumberPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // A digit's value is its offset from DVDV_DIGIT0, so DVDV_DIGIT0 + 7 sends 7. The action
    // counts as handled (1) even without a model.
    if (code >= DVDV_DIGIT0 && code <= DVDV_DIGIT9) {
        if (m_pModel)
            m_pModel->SendCommand(kDigitCommand, code - DVDV_DIGIT0);
        return 1;
    }
    switch (code) {
    case DVDV_ENTER:
        if (m_pModel)
            m_pModel->SendCommand(kCursorCommand, kCursorSelect);
        return 1;
    case DVDD_PADMOVE:
        // Each press flips between the two layouts; a new panel starts unmoved.
        m_bMoved = !m_bMoved;
        PlaceParts();
        Redraw();
        return 1;
    default:
        return IxListening<IxView>::ActionIsInvoked(code, kind, param);
    }
}

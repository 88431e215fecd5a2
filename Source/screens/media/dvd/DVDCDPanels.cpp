/*
 * Builds the audio CD pages of the DVD screen. The play panel reuses CDVDControlBar's model, top
 * bar, transport and indicator helpers, and adds a level meter, an album picture and a scan
 * indicator. Its static AddMeter and AddEndPieces let other disc pages place the same parts. The
 * track entry panel collects two digits from a number pad and, on enter, asks the model to play
 * that track. Its m_bFresh flag links its calls: an attach or an enter sets it, and the next digit
 * clears the field before it is used.
 */
#include "Source/screens/media/dvd/DVDCDPanels.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDEntryPanels.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDProgressBar.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/Spectrum.h"
#include "Source/ui/UnitFonts.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

// The operation sent with the typed track number when enter is pressed.
constexpr int kPlayRequest = static_cast<int>(devices::DvdOperation::PlayRequest);
constexpr int kDvdCdMeterSegments = 20;

// Rows for AddDvdButtons: each becomes a button with a two-frame picture from the DVD image
// folder.
constexpr DvdButton kButtons[] = {
    {669, 11, 125, 54, u"Mode_all.bmp", DVDV_MODE},
    {661, 75, 139, 68, u"DVD_R_PIP_all.bmp", DVDV_PIP},
    {661, 141, 139, 68, u"DVD_CD_R_Track_all.bmp", DVDV_ENTRYPAGE},
    {661, 209, 139, 68, u"DVD_CD_R_RPT_all.bmp", BTN_REPEAT},
    {661, 277, 139, 68, u"DVD_CD_R_SCAN_all.bmp", FID_EXT_DVDSCAN},
    {661, 345, 139, 68, u"DVD_CD_R_RDM_all.bmp", BTN_RANDOM},
};

const WCHAR* const kScanFrame[] = {u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_re_SCAN.BMP"};
// The CD's repeat indicator frames, used here instead of the video page's chapter and title
// frames; ShowRepeat picks one by index.
const WCHAR* const kRepeatFrames[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_re_one.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_re_RDM.BMP",
};
constexpr WCHAR kPageBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_basic_BG1.BMP";
constexpr WCHAR kEntryBox[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_popup_BG01.bmp";
constexpr WCHAR kAlbumArea[] = u"\\NAND\\Wren\\Images\\Multi media\\audio_basic_album_bg.bmp";
constexpr WCHAR kAlbum[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_album.bmp";
constexpr WCHAR kLeftEnd[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_control_L-empty.BMP";
constexpr WCHAR kRightEnd[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_control_R-empty.BMP";
constexpr WCHAR kRightColumn[] = u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_5.bmp";
// The pad's size comes from the pad's own constants, so only its corner is fixed here.
constexpr RECT kEntryPadBox = MediaBox(123, 300, CDVDNumberPad::kWidth, CDVDNumberPad::kHeight);

// Builds 20 segment file names, "Radio_box_01.bmp" up to "Radio_box_20.bmp", in order.
IxStringArray DvdCdMeterSegments()
{
    IxStringArray names{kDvdCdMeterSegments};
    for (int i = 1; i <= kDvdCdMeterSegments; ++i) {
        char number[12];
        // i % 100 keeps the number to two digits, so appending exactly two characters below never
        // cuts it short; for example, 7 gives "07".
        std::snprintf(number, sizeof number, "%02d", i % 100);
        std::u16string path(u"\\NAND\\Wren\\Images\\Radio\\box\\Radio_box_");
        path.append(number, number + 2);
        path += u".bmp";
        names.AddText(path.c_str());
    }
    return names;
}

} // namespace

CCDInfoBar::CCDInfoBar() : CDiscInfoBar(u"\\NAND\\Wren\\Images\\DVD\\DVD_Title_CD.BMP", DVDD_TIME) {}

int CCDControlPanel::OnCreate(const IxElementParams* params)
{
    // The base is created first so the children below have a parent; its result is returned
    // whatever happens to the children.
    const int r = CDVDControlBar::OnCreate(params);
    SetBackground(MediaPicture(kPageBackground, 1));
    AddMediaPicture(this, 0, MediaBox(661, 75, 139, 405), MediaPicture(kRightColumn, 1));
    AddDvdTopBar(this, new (std::nothrow) CCDInfoBar);
    AddMediaPicture(this, 0, MediaBox(0, 75, 661, 338), MediaPicture(kAlbumArea, 1));
    AddMeter(this);
    AddMediaPicture(this, 0, MediaBox(522, 127, 127, 128), MediaPicture(kAlbum, 1));
    AddEndPieces(this);
    AddDvdButtons(this, kButtons);
    AddDvdTransport(this);
    AddIconElement(this, DVDD_SCANICON, MediaBox(540, 370, 111, 30), kScanFrame, 1, IXF_HIDDEN);
    // Adds the speed indicator, this repeat indicator and the equaliser presets, and shows the
    // deck's current search step when a model is present.
    AddIndicators(kRepeatFrames, 2);
    const int font = unitfont::_fidDVDInfo;
    AddMediaText(this, MSC_POSITION, MediaBox(26, 382, 100, 19), font);
    AddMediaText(this, MSC_LENGTH, MediaBox(394, 382, 100, 19), font, IXF_HEND | IXF_VCENTER);
    // The progress bar is bound to the same model this panel shares.
    PlaceMediaElement(this, new (std::nothrow) CDVDProgressBar(Model()), 0, MediaBox(25, 362, 467, 20));
    return r;
}

void CCDControlPanel::AddMeter(IxView* page)
{
    // The meter gets the 20 segment pictures, kMeterColumns columns and a kMeterIntervalMs
    // interval.
    PlaceMediaElement(page, new (std::nothrow) CSpectrum(DvdCdMeterSegments(), kMeterColumns, kMeterIntervalMs),
                      DVDD_METER, MediaBox(53, 127, 388, 118));
}

void CCDControlPanel::AddEndPieces(IxView* page)
{
    AddMediaPicture(page, 0, MediaBox(0, 413, 98, 67), MediaPicture(kLeftEnd, 1));
    AddMediaPicture(page, 0, MediaBox(563, 413, 98, 67), MediaPicture(kRightEnd, 1));
}

void CCDControlPanel::ShowScan(BOOL on)
{
    SetChildVisibleInside(this, DVDD_SCANICON, on, TRUE);
}

CCDTrackEntryPanel::CCDTrackEntryPanel(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model))
{
    // The digit codes are set up on m_heard here, before OnCreate adds the pad that produces them.
    HearDvdDigits(m_heard);
}

int CCDTrackEntryPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    SetBackground(MediaPicture(kPageBackground, 1));
    AddMediaPicture(this, 0, MediaBox(159, 110, 482, 236), MediaPicture(kEntryBox, 1));
    AddDvdTopBar(this, new (std::nothrow) CCDInfoBar);
    AddMediaButton(this, DVDV_BACK, MediaBox(669, 11, 125, 54), MediaPicture(DvdImagePath(u"Back_all.bmp").Text(), 2));
    AddMediaText(this, DVDD_TRACKTEXT, MediaBox(159, 150, 482, 80), unitfont::_fidDVDPopup, IXF_HCENTER | IXF_VCENTER);
    // Shows "01" at first because m_nValue starts at 1.
    ShowField();
    PlaceMediaElement(this, new (std::nothrow) CDVDNumberPad(CDVDNumberPad::DIGITS_TRACK), DVDV_PAD, kEntryPadBox);
    return r;
}

LRESULT CCDTrackEntryPanel::OnEvent(int code, LPARAM param)
{
    // Each attach marks the field fresh, so the first digit after it replaces the value still
    // shown.
    if (code == IXEV_ATTACHED)
        m_bFresh = TRUE;
    return IxListening<IxView>::OnEvent(code, param);
}

void CCDTrackEntryPanel::ShowField()
{
    char text[16];
    // For example, 7 shows as "07" and 37 as "37"; % 100 keeps the text to two digits.
    std::snprintf(text, sizeof text, "%02d", m_nValue % 100);
    const std::string s = text;
    // Each ASCII digit is widened one-to-one into a UTF-16 character.
    SetChildText(this, DVDD_TRACKTEXT, IxString(std::u16string(s.begin(), s.end()).c_str()), TRUE);
}

int CCDTrackEntryPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code >= DVDV_DIGIT0 && code <= DVDV_DIGIT9) {
        // The first digit after an attach or an enter starts from 0 instead of extending the old
        // number.
        if (m_bFresh) {
            m_nValue = 0;
            m_bFresh = FALSE;
        }
        // The field keeps its last digit and appends the new one.
        m_nValue = (m_nValue % 10) * 10 + (code - DVDV_DIGIT0);
        // Tracing it: fresh, then 3 gives 3 ("03"), 7 gives 37, and 5 gives 75, dropping the 3.
        ShowField();
        return 1;
    }
    if (code == DVDV_ENTER) {
        // The value is sent exactly as typed; without a model nothing is sent, but the field is
        // still marked fresh.
        if (m_pModel)
            m_pModel->SendCommand(kPlayRequest, m_nValue);
        // The sent number stays on screen until the next digit starts a new one.
        m_bFresh = TRUE;
        return 1;
    }
    // Codes other than digits and enter go to the listening base.
    return IxListening<IxView>::ActionIsInvoked(code, kind, param);
}

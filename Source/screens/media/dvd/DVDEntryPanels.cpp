/*
 * Builds the DVD entry panels: the cursor pad and number pad, the cursor page that sends menu
 * cursor moves to the deck, and the title and chapter entry page. Remote keys and on-screen
 * buttons meet at one path. A pad turns each key press into a global click on a button id,
 * followed by a DVDV_TAP, and the panel that hears that id acts on it. The cursor page sends
 * SelectKey with a cursor index. The entry page gathers two-digit title and chapter values and
 * sends them packed in one PlayRequest.
 */
#include "Source/screens/media/dvd/DVDEntryPanels.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDControlPanels.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr int kDvdEntryCursorCommand = static_cast<int>(devices::DvdOperation::SelectKey);
constexpr int kDvdEntryPlayRequest = static_cast<int>(devices::DvdOperation::PlayRequest);
// The deck's menu cursor: left, right, up, down, select.
enum : int { CURSOR_LEFT, CURSOR_RIGHT, CURSOR_UP, CURSOR_DOWN, CURSOR_SELECT };

// Joins the DVD images folder and a file name.
IxString EntryDvdPath(const char16_t* file)
{
    std::u16string path = u"\\NAND\\Wren\\Images\\DVD\\";
    path += file;
    return IxString(path.c_str());
}

IxString EntryDvdPath(const std::string& file)
{
    // Each byte of the name is widened to one char16_t, which keeps ASCII file names exact.
    return EntryDvdPath(std::u16string(file.begin(), file.end()).c_str());
}

BOOL DvdEntryIsPress(int kind)
{
    // A press counts when it ends: a short press, or the release of a long one.
    return kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE;
}

// A key's click, then the tap that keeps the control bars up.
void Click(int id)
{
    PushGlobalAction(id, AEV_DEFAULT, 0);
    PushGlobalAction(DVDV_TAP, AEV_DEFAULT, 0);
}

// Remote keys held or pressed long bring the whole screen up to date.
void MarkUpdateOnHeldKeys(IxElement* element, int code, int kind)
{
    // Only codes in the KEY_ACTION range mark the update, and only on hold start, long press or a
    // plain action.
    if (code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(element);
}

struct PadKey {
    int x, y, width, height;
    const char16_t* file;
    int id;
};

constexpr PadKey kCursorKeys[] = {
    {76, 0, 75, 75, u"DVD_cursor_up_all.bmp", DVDV_PADUP},
    {0, 76, 75, 75, u"DVD_cursor_left_all.bmp", DVDV_PADLEFT},
    {76, 76, 75, 75, u"DVD_cursor_select_all.bmp", DVDV_PADSELECT},
    {152, 76, 75, 75, u"DVD_cursor_right_all.bmp", DVDV_PADRIGHT},
    {76, 152, 75, 75, u"DVD_cursor_down_all.bmp", DVDV_PADDOWN},
};

// The cursor page's places: back, the move key, the pad (x, y each).
struct CursorLayout {
    // Each layout's points are the top-left corners that PlaceParts moves the children to.
    POINT back, move, pad;
};
// Entry 0 is the start layout, with back and move along the bottom left and the pad on the left.
// Entry 1, used after a move, has them along the top right and the pad on the right.
constexpr CursorLayout kCursorLayouts[] = {
    {{6, 416}, {140, 416}, {22, 127}},
    {{669, 11}, {535, 11}, {551, 127}},
};

constexpr WCHAR kCursorBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_cursor_BG.BMP";
constexpr WCHAR kNumberBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_VCD_num_BG.bmp";
constexpr WCHAR kEntryBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_track_BG.bmp";
const WCHAR* const kTitleKey[]
    = {u"\\NAND\\Wren\\Images\\DVD\\DVD_track_title_all.bmp", u"\\NAND\\Wren\\Images\\DVD\\DVD_track_title_touch.bmp"};
const WCHAR* const kChapterKey[] = {u"\\NAND\\Wren\\Images\\DVD\\DVD_track_chapter_all.bmp",
                                    u"\\NAND\\Wren\\Images\\DVD\\DVD_track_chapter_touch.bmp"};

constexpr int kDigitWidth = 89;
constexpr int kDigitHeight = 58;
constexpr int kDigitStep = 93;
constexpr int kDvdEntryRowStep = 62;
constexpr int kDigitsPerRow = 5;
constexpr RECT kNumberPadBox = MediaBox(123, 323, CDVDNumberPad::kWidth, CDVDNumberPad::kHeight);
constexpr RECT kFieldBoxes[] = {MediaBox(146, 150, 254, 50), MediaBox(400, 150, 254, 50)};
constexpr int kFieldKeys[] = {DVDV_TITLEKEY, DVDV_CHAPTERKEY};
constexpr int kFieldTexts[] = {DVDV_TITLETEXT, DVDV_CHAPTERTEXT};

// A field key's picture: its "touch" frame while pressed, and held while
// the key's field takes the digits, so the driver sees where they go.
IxImage* FieldKeyPicture(const WCHAR* const (&paths)[2])
{
    // Frames by state: normal, pressed, disabled, selected, selected and
    // pressed, current.
    static constexpr int kStateFrames[IXI_STATE_COUNT] = {0, 1, -1, 1, 1, 1};
    IxStringArray frames{2};
    for (const WCHAR* path : paths)
        frames.AddText(path);
    // A disabled key has no frame (-1). Selected and current both use the touch frame, so the key
    // MarkField chooses stays highlighted.
    return IxImageRef::CreateFromList(kStateFrames, frames, IXLM_NOW);
}

} // namespace

// ---------------------------------------------------------------------------
// The pads

CDVDCursorPad::CDVDCursorPad()
{
    // The pad hears the five navigation codes and turns each into a click on the matching
    // on-screen pad button.
    m_heard.Hear({{FID_EXT_ROWUP, 0}, {FID_EXT_ROWDOWN, 0}, {FID_EXT_LEFT, 0}, {FID_EXT_RIGHT, 0}, {FID_EXT_ENTER, 0}});
}

int CDVDCursorPad::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    SetBackground(MediaPicture(kCursorBackground, 1));
    for (const PadKey& key : kCursorKeys)
        AddMediaButton(this, key.id, MediaBox(key.x, key.y, key.width, key.height),
                       MediaPicture(EntryDvdPath(key.file).Text(), 2));
    return r;
}

int CDVDCursorPad::ActionIsInvoked(int code, int kind, LPARAM param)
{
    MarkUpdateOnHeldKeys(this, code, kind);
    // Holds and other kinds that are not presses go to the base unchanged.
    if (!DvdEntryIsPress(kind))
        return IxListening<IxView>::ActionIsInvoked(code, kind, param);
    switch (code) {
    case FID_EXT_ROWUP:
        Click(DVDV_PADUP);
        return 1;
    case FID_EXT_ROWDOWN:
        Click(DVDV_PADDOWN);
        return 1;
    case FID_EXT_LEFT:
        Click(DVDV_PADLEFT);
        return 1;
    case FID_EXT_RIGHT:
        Click(DVDV_PADRIGHT);
        return 1;
    case FID_EXT_ENTER:
        Click(DVDV_PADSELECT);
        return 1;
    default:
        return IxListening<IxView>::ActionIsInvoked(code, kind, param);
    }
}

CDVDNumberPad::CDVDNumberPad(int digits) : m_nDigits(digits)
{
    m_heard.Hear({{KEY_REMOTE_ZOOMHELD, 0},
                  {KEY_REMOTE_DISPLAYHELD, 0},
                  {KEY_REMOTE_SEARCHHELD, 0},
                  {KEY_REMOTE_RANDOMHELD, 0},
                  {KEY_REMOTE_MENUHELD, 0},
                  {KEY_REMOTE_ABREPEATHELD, 0},
                  {KEY_REMOTE_TITLEHELD, 0},
                  {KEY_REMOTE_AUDIOHELD, 0},
                  {KEY_REMOTE_SUBTITLEHELD, 0},
                  {KEY_REMOTE_ANGLEHELD, 0},
                  {FID_EXT_ENTER, 0}});
}

int CDVDNumberPad::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    SetBackground(MediaPicture(kNumberBackground, 1));
    // 1 to 9 and 0 in two rows of five, enter beside them over both rows.
    for (int i = 0; i < 10; ++i) {
        // Buttons 0 to 8 carry digits 1 to 9 and button 9 carries 0. For example, i = 6 gives
        // digit 7 at x = 93, y = 62.
        const int digit = (i + 1) % 10;
        AddMediaButton(this, DVDV_DIGIT0 + digit,
                       MediaBox((i % kDigitsPerRow) * kDigitStep, (i / kDigitsPerRow) * kDvdEntryRowStep, kDigitWidth,
                                kDigitHeight),
                       MediaPicture(EntryDvdPath("DVD_track_" + std::to_string(digit) + "_all.bmp").Text(), 2));
    }
    // Enter sits at x = 5 × 93 = 465 and is 62 + 58 = 120 high, so it spans both rows.
    AddMediaButton(this, DVDV_ENTER,
                   MediaBox(kDigitsPerRow * kDigitStep, 0, kDigitWidth, kDvdEntryRowStep + kDigitHeight),
                   MediaPicture(EntryDvdPath(u"DVD_track_enter_all.bmp").Text(), 2));
    return r;
}

int CDVDNumberPad::ActionIsInvoked(int code, int kind, LPARAM param)
{
    MarkUpdateOnHeldKeys(this, code, kind);
    // On a track pad every code in the remote range is taken (returns 1), even a kind that clicks
    // nothing. The digit is the code's offset from KEY_REMOTE_ZOOMHELD. The first and last codes
    // of the range click only on a short press; the others also click on a long release.
    if (code >= KEY_REMOTE_ZOOMHELD && code <= KEY_REMOTE_ANGLEHELD && m_nDigits == DIGITS_TRACK) {
        const BOOL end = code == KEY_REMOTE_ZOOMHELD || code == KEY_REMOTE_ANGLEHELD;
        if (kind == AEV_SHORTPRESS || (!end && kind == AEV_LONGRELEASE))
            Click(DVDV_DIGIT0 + (code - KEY_REMOTE_ZOOMHELD));
        return 1;
    }
    // Other pads click a digit only on a short press and let the remaining kinds fall through to
    // the base.
    if (code >= KEY_REMOTE_ZOOMHELD && code <= KEY_REMOTE_ANGLEHELD && kind == AEV_SHORTPRESS) {
        Click(DVDV_DIGIT0 + (code - KEY_REMOTE_ZOOMHELD));
        return 1;
    }
    if (code == FID_EXT_ENTER && DvdEntryIsPress(kind)) {
        Click(DVDV_ENTER);
        return 1;
    }
    return IxListening<IxView>::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// The cursor page

CDVDCursorPanel::CDVDCursorPanel(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model))
{
    m_heard.Hear({{DVDV_CURSORMOVE, AEV_DEFAULT},
                  {DVDV_PADUP, AEV_DEFAULT},
                  {DVDV_PADDOWN, AEV_DEFAULT},
                  {DVDV_PADLEFT, AEV_DEFAULT},
                  {DVDV_PADRIGHT, AEV_DEFAULT},
                  {DVDV_PADSELECT, AEV_DEFAULT}});
}

int CDVDCursorPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    AddMediaButton(this, DVDV_CURSORBACK, MediaBox(0, 0, 125, 53),
                   MediaPicture(EntryDvdPath(u"Back_all.bmp").Text(), 2));
    AddMediaButton(this, DVDV_CURSORMOVE, MediaBox(0, 0, 125, 53),
                   MediaPicture(EntryDvdPath(u"DVD_cursor_move_all.bmp").Text(), 2));
    PlaceMediaElement(this, new (std::nothrow) CDVDCursorPad, DVDV_PAD,
                      MediaBox(0, 0, CDVDCursorPad::kWidth, CDVDCursorPad::kHeight));
    // The three children are first placed at 0, 0 and only get their real places here, from the
    // current layout.
    PlaceParts();
    return r;
}

void CDVDCursorPanel::PlaceParts()
{
    const CursorLayout& at = kCursorLayouts[m_bMoved ? 1 : 0];
    MoveChildTo(this, DVDV_CURSORBACK, at.back.x, at.back.y, FALSE);
    MoveChildTo(this, DVDV_CURSORMOVE, at.move.x, at.move.y, FALSE);
    MoveChildTo(this, DVDV_PAD, at.pad.x, at.pad.y, FALSE);
}

int CDVDCursorPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    int cursor = -1;
    switch (code) {
    case DVDV_CURSORMOVE:
        // Move swaps between the two layouts and redraws, so each press sends the back key, move
        // key and pad to the opposite side.
        m_bMoved = !m_bMoved;
        PlaceParts();
        Redraw();
        return 1;
    case DVDV_PADLEFT:
        cursor = CURSOR_LEFT;
        break;
    case DVDV_PADRIGHT:
        cursor = CURSOR_RIGHT;
        break;
    case DVDV_PADUP:
        cursor = CURSOR_UP;
        break;
    case DVDV_PADDOWN:
        cursor = CURSOR_DOWN;
        break;
    case DVDV_PADSELECT:
        cursor = CURSOR_SELECT;
        break;
    default:
        return IxListening<IxView>::ActionIsInvoked(code, kind, param);
    }
    // The cursor index (0 to 4) goes to the deck as the SelectKey argument; without a model
    // nothing is sent.
    if (m_pModel)
        m_pModel->SendCommand(kDvdEntryCursorCommand, cursor);
    // Only a select also asks for the video controls.
    if (cursor == CURSOR_SELECT)
        PushGlobalAction(MSC_VIDEOCONTROLS, AEV_DEFAULT, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// The title and chapter entry

CDVDTitleEntryPanel::CDVDTitleEntryPanel(CDVDModel* model) : m_pModel(IxRef<CDVDModel>::Share(model))
{
    m_heard.Hear({{DVDV_TITLEKEY, AEV_DEFAULT}, {DVDV_CHAPTERKEY, AEV_DEFAULT}});
    HearDvdDigits(m_heard);
}

int CDVDTitleEntryPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxListening<IxView>::OnCreate(params);
    AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405), MediaPicture(kEntryBackground, 1));
    AddDvdTopBar(this, new (std::nothrow) CDVDInfoBar);
    AddMediaButton(this, DVDV_BACK, MediaBox(669, 11, 125, 54), MediaPicture(EntryDvdPath(u"Back_all.bmp").Text(), 2));
    AddMediaButton(this, DVDV_TITLEKEY, MediaBox(146, 212, 254, 71), FieldKeyPicture(kTitleKey));
    AddMediaButton(this, DVDV_CHAPTERKEY, MediaBox(400, 212, 254, 71), FieldKeyPicture(kChapterKey));
    for (int field = 0; field < 2; ++field) {
        AddMediaText(this, kFieldTexts[field], kFieldBoxes[field], unitfont::_fidDVDPopup, IXF_HCENTER | IXF_VCENTER);
        ShowField(field);
    }
    PlaceMediaElement(this, new (std::nothrow) CDVDNumberPad, DVDV_PAD, kNumberPadBox);
    MarkField(FALSE);
    return r;
}

LRESULT CDVDTitleEntryPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        m_bFresh[0] = m_bFresh[1] = TRUE;
    else if (code == IXEV_PAUSED)
        MarkField(TRUE);
    return IxListening<IxView>::OnEvent(code, param);
}

void CDVDTitleEntryPanel::ShowField(int field)
{
    char text[16];
    // The value is shown with at least two digits plus trailing spaces: 7 shows as "07   ". Digit
    // keeps each value at two digits.
    std::snprintf(text, sizeof text, "%02d   ", m_value[field]);
    const std::string s = text;
    SetChildText(this, kFieldTexts[field], IxString(std::u16string(s.begin(), s.end()).c_str()), TRUE);
}

void CDVDTitleEntryPanel::Digit(int digit)
{
    int& value = m_value[m_nField];
    // The first digit after attach, a field change or enter clears the field.
    if (m_bFresh[m_nField]) {
        value = 0;
        m_bFresh[m_nField] = FALSE;
    }
    // The field keeps its last digit and appends the new one.
    value = (value % 10) * 10 + digit;
    ShowField(m_nField);
}

void CDVDTitleEntryPanel::Select(int field)
{
    m_nField = field;
    // Choosing a field, even the one already chosen, makes its next digit start a new value.
    m_bFresh[field] = TRUE;
    MarkField(TRUE);
}

void CDVDTitleEntryPanel::MarkField(BOOL repaint)
{
    for (int field = 0; field < 2; ++field) {
        // The chosen key is both current and selected, which shows its touch frame.
        const BOOL chosen = field == m_nField;
        SetChildCurrent(this, kFieldKeys[field], chosen, repaint);
        SetChildSelected(this, kFieldKeys[field], chosen, repaint);
    }
}

int CDVDTitleEntryPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code >= DVDV_DIGIT0 && code <= DVDV_DIGIT9) {
        Digit(code - DVDV_DIGIT0);
        return 1;
    }
    switch (code) {
    case DVDV_TITLEKEY:
        Select(0);
        return 1;
    case DVDV_CHAPTERKEY:
        Select(1);
        return 1;
    case DVDV_ENTER:
        if (m_pModel)
            m_pModel->SendCommand(kDvdEntryPlayRequest, static_cast<LPARAM>((m_value[0] << 16) | m_value[1]));
        // After an enter both fields start over on their next digit, but they still show the
        // values sent.
        m_bFresh[0] = m_bFresh[1] = TRUE;
        return 1;
    default:
        return IxListening<IxView>::ActionIsInvoked(code, kind, param);
    }
}

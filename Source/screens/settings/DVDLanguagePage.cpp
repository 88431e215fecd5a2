/*
 * Lets the user pick a DVD language of one kind (audio, subtitle or menu) on a page of eight
 * buttons, or by a four-digit code on a second page. The language page listens for its buttons and
 * for the DVD model's language report of its kind. On attach it clears every button and asks the
 * model to begin the selection; the deck's report then selects the matching button unless the user
 * has already chosen one. A language button sends its deck index through the model, and "other"
 * opens the code page as a layer owned by this page. The code page collects up to four digits and,
 * on confirm, sends every table row whose code equals them.
 */
#include "Source/screens/settings/DVDLanguagePage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/settings/SettingParts.h"

#include <new>

namespace {

// A row of the language code table: the four-digit code and the deck's
// language index (its low byte is sent).
struct DVDLanguageCode {
    DWORD code;
    int index;
};
// The 29 rows in table order; some codes stand twice.
constexpr DVDLanguageCode DVDLanguageCodeTable[] = {
    {6978, 0},  {7082, 1},  {6983, 2},  {9072, 3},  {7465, 4},  {6869, 6},  {8386, 7},  {6865, 8},
    {7879, 9},  {7073, 10}, {7876, 11}, {7876, 12}, {8084, 13}, {7387, 14}, {6976, 15}, {7282, 16},
    {8482, 17}, {7384, 18}, {7387, 19}, {6976, 20}, {7879, 21}, {6783, 22}, {7579, 23}, {8285, 24},
    {8472, 25}, {7378, 26}, {7783, 27}, {7165, 28}, {8279, 29},
};

// The seven language buttons in id order: their pictures and the deck's
// language indices; the eighth is "other".
struct LanguageButton {
    const WCHAR* picture;
    int index;
    int x;
    int y;
};
// Index -1 marks the eighth button, other, which has no language of its own. The buttons stand on
// two rows, at y 116 and 277.
constexpr LanguageButton kDvdLanguageButtons[DVDL_BUTTON_COUNT] = {
    {u"korean_btn_all.bmp", 23, 46, 116}, {u"english_btn_all.bmp", 0, 223, 116}, {u"japanese_btn_all.bmp", 4, 400, 116},
    {u"french_btn_all.bmp", 1, 577, 116}, {u"chinese_btn_all.bmp", 3, 46, 277},  {u"spanish_btn_all.bmp", 2, 223, 277},
    {u"german_btn_all.bmp", 6, 400, 277}, {u"beside_btn_all.bmp", -1, 577, 277},
};
constexpr int kDvdLanguageButtonWidth = 177;
constexpr int kDvdLanguageButtonHeight = 161;
constexpr int kDvdLanguageButtonFrames = 4; // normal, pressed, disabled, selected

// The digit keys: 1-5 on the upper row, 6-9 and 0 on the lower.
constexpr int kDvdLanguageKeyWidth = 89;
constexpr int kDvdLanguageKeyHeight = 58;
constexpr int kKeyX[] = {123, 216, 309, 402, 495};
constexpr int kKeyRowY[] = {288, 349};
constexpr int kFieldX[DVDL_FIELD_COUNT] = {162, 247, 332, 417};
constexpr int kFieldY = 162;
constexpr int kFieldWidth = 74;
constexpr int kFieldHeight = 75;

const WCHAR* TitleOf(DvdLanguageKind kind)
{
    switch (kind) {
    case DvdLanguageKind::Audio:
        return u"voicelang_title_bg.bmp";
    case DvdLanguageKind::Subtitle:
        return u"captionlang_title_bg.bmp";
    case DvdLanguageKind::Menu:
        break;
    }
    return u"menulang_title_bg.bmp";
}

int Selector(DvdLanguageKind kind)
{
    // The kind's enum value is both the model's selector and, in ReportOf, the offset from
    // Language0.
    return static_cast<int>(kind);
}

// The model's report that the deck's language of the kind is known.
int ReportOf(DvdLanguageKind kind)
{
    return static_cast<int>(devices::DvdReport::Language0) + Selector(kind);
}

// The code page of a kind: menu 11373, subtitle 11374, audio 11375.
int CodePageOf(DvdLanguageKind kind)
{
    switch (kind) {
    case DvdLanguageKind::Audio:
        return DVDL_CODE_AUDIO;
    case DvdLanguageKind::Subtitle:
        return DVDL_CODE_SUBTITLE;
    case DvdLanguageKind::Menu:
        break;
    }
    return DVDL_CODE_MENU;
}

std::vector<DWORD> Heard(int first, int last, DvdLanguageKind kind, BOOL report)
{
    std::vector<DWORD> heard;
    // Ids from first to last inclusive, each with the default kind. The model's report is added
    // only when asked for, which only the language page does.
    for (int id = first; id <= last; ++id)
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    if (report)
        heard.push_back(IxActionWord(MODELID_DVD, ReportOf(kind)));
    return heard;
}

// The frame of a language or code page: the background, the indicator
// bar, the kind's title, back to the menu page and, on a language page,
// close.
void AddLanguageFrame(IxView* page, const WCHAR* background, DvdLanguageKind kind, BOOL close)
{
    PageFrame frame{background, TitleOf(kind), SID_PAGEBACK};
    // The code page passes FALSE, so its frame's closeId is 0.
    if (!close)
        frame.closeId = 0;
    AddPageFrame(page, frame);
}

} // namespace

DvdLanguageKind LanguageKindOfPage(int pageId)
{
    switch (pageId) {
    case DVDL_PAGE_AUDIO:
        return DvdLanguageKind::Audio;
    case DVDL_PAGE_SUBTITLE:
        return DvdLanguageKind::Subtitle;
    default:
        return DvdLanguageKind::Menu;
    }
}

// ---------------------------------------------------------------------------
// The language page

CDVDLanguagePage::CDVDLanguagePage(DvdLanguageKind kind, CDVDModel* model)
    : m_kind(kind), m_pModel(model), m_link(Heard(DVDL_BUTTON_FIRST, DVDL_BUTTON_OTHER, kind, TRUE))
{
}

int CDVDLanguagePage::ButtonOfIndex(int index)
{
    // Only the seven language buttons are searched; an index none of them has falls to the last
    // button, other. Index 23 gives 0, and index 9 gives 7.
    for (int i = 0; i < DVDL_BUTTON_COUNT - 1; ++i)
        if (kDvdLanguageButtons[i].index == index)
            return i;
    return DVDL_BUTTON_COUNT - 1;
}

int CDVDLanguagePage::IndexOfButton(int button)
{
    // The other button yields -1, as does any button outside 0 to 7.
    return button >= 0 && button < DVDL_BUTTON_COUNT ? kDvdLanguageButtons[button].index : -1;
}

int CDVDLanguagePage::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    FillPage(this);
    AddLanguageFrame(this, u"dvdlang_sub_bg.bmp", m_kind, TRUE);
    for (int i = 0; i < DVDL_BUTTON_COUNT; ++i)
        AddStateButton(
            this, DVDL_BUTTON_FIRST + i,
            Box(kDvdLanguageButtons[i].x, kDvdLanguageButtons[i].y, kDvdLanguageButtonWidth, kDvdLanguageButtonHeight),
            SettingPicture(kDvdLanguageButtons[i].picture, kDvdLanguageButtonFrames));
    return result;
}

LRESULT CDVDLanguagePage::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        m_link.Listen(this);
        // Every selection must be cleared first: the deck's report below is shown only while no
        // button is selected.
        for (int i = 0; i < DVDL_BUTTON_COUNT; ++i) {
            SetChildSelected(this, DVDL_BUTTON_FIRST + i, FALSE, TRUE);
            SetChildPressed(this, DVDL_BUTTON_FIRST + i, FALSE, TRUE);
        }
        if (m_pModel)
            m_pModel->BeginLanguageSelect(Selector(m_kind));
    } else if (code == IXEV_DETACHED) {
        m_link.StopListening();
    }
    return IxView::OnEvent(code, param);
}

int CDVDLanguagePage::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (code == MODELID_DVD) {
        // The deck told its language: shown only while the user has chosen
        // none on this page.
        if (kind != ReportOf(m_kind) || !m_pModel)
            return 0;
        // A button the user has selected on this visit keeps the report from moving the selection.
        for (int i = 0; i < DVDL_BUTTON_COUNT; ++i)
            if (ChildHasFlags(this, DVDL_BUTTON_FIRST + i, IXF_SELECTED))
                return 0;
        SelectOneOf(this, DVDL_BUTTON_FIRST, DVDL_BUTTON_COUNT,
                    ButtonOfIndex(m_pModel->GetLanguageCode(Selector(m_kind))));
        return 0;
    }
    // Buttons act only on the default kind; other kinds with the same ids are ignored.
    if (kind != AEV_DEFAULT)
        return 0;
    if (code == DVDL_BUTTON_OTHER) {
        // The code page opens first; then other is shown selected on this page beneath it.
        OpenCodePage();
        SelectOneOf(this, DVDL_BUTTON_FIRST, DVDL_BUTTON_COUNT, DVDL_BUTTON_COUNT - 1);
    } else if (code >= DVDL_BUTTON_FIRST && code < DVDL_BUTTON_OTHER) {
        const int button = code - DVDL_BUTTON_FIRST;
        SelectOneOf(this, DVDL_BUTTON_FIRST, DVDL_BUTTON_COUNT, button);
        if (m_pModel)
            m_pModel->SetLanguageCode(Selector(m_kind), IndexOfButton(button));
    }
    return 0;
}

void CDVDLanguagePage::OpenCodePage()
{
    // If allocation fails, nothing opens, but the caller still selects the other button.
    auto* page = new (std::nothrow) CDVDLanguageCodePage(m_kind, m_pModel);
    if (!page)
        return;
    IxElementParams params{};
    params.Clear();
    // The layer covers the whole page and takes its kind's code page id.
    params.Set(0, 0, kPageWidth, kPageHeight, CodePageOf(m_kind), 0);
    page->Create(&params);
    // Owned by this page: it goes when the page does.
    PushLayer(this, page, -1, FALSE);
}

// ---------------------------------------------------------------------------
// The code page

CDVDLanguageCodePage::CDVDLanguageCodePage(DvdLanguageKind kind, CDVDModel* model)
    : m_kind(kind), m_pModel(model), m_link(Heard(DVDL_DIGIT_FIRST, DVDL_REENTER, kind, FALSE))
{
}

int CDVDLanguageCodePage::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    FillPage(this);
    AddLanguageFrame(this, u"dvdlang_code_sub_bg.bmp", m_kind, FALSE);
    for (int i = 0; i < DVDL_FIELD_COUNT; ++i)
        AddText(this, DVDL_FIELD_FIRST + i, Box(kFieldX[i], kFieldY, kFieldWidth, kFieldHeight),
                IXF_HCENTER | IXF_VCENTER, settingfont::FONT_CALHEADER, u"");
    for (int digit = 0; digit <= 9; ++digit) {
        // Key n of the ten stands at place n - 1; the 0 key last.
        const int place = digit == 0 ? 9 : digit - 1;
        // The key pictures are numbered 1 to 10, and the 0 key uses 10.
        const std::u16string picture
            = u"dvdset_code" + std::u16string(digit == 0 ? u"10" : std::u16string(1, u'0' + digit)) + u"_all.bmp";
        AddStateButton(this, DVDL_DIGIT_FIRST + digit,
                       Box(kKeyX[place % 5], kKeyRowY[place / 5], kDvdLanguageKeyWidth, kDvdLanguageKeyHeight),
                       SettingPicture(picture.c_str(), 2));
    }
    AddStateButton(this, DVDL_REENTER, Box(512, 173, 125, 54), SettingPicture(u"dvdset_reinput_all.bmp", 2));
    AddStateButton(this, DVDL_CONFIRM, Box(588, 288, 89, 119), SettingPicture(u"codesel_all.bmp", 2));
    return result;
}

LRESULT CDVDLanguageCodePage::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        m_link.Listen(this);
    else if (code == IXEV_DETACHED)
        m_link.StopListening();
    return IxView::OnEvent(code, param);
}

int CDVDLanguageCodePage::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (kind != AEV_DEFAULT)
        return 0;
    if (code >= DVDL_DIGIT_FIRST && code < DVDL_DIGIT_FIRST + 10) {
        // A fifth digit is dropped; REENTER is the only way to empty the fields.
        if (m_digits.size() < DVDL_FIELD_COUNT) {
            m_digits.push_back(static_cast<char16_t>(u'0' + (code - DVDL_DIGIT_FIRST)));
            ShowDigits();
        }
    } else if (code == DVDL_REENTER) {
        m_digits.clear();
        ShowDigits();
    } else if (code == DVDL_CONFIRM) {
        Confirm();
    }
    return 0;
}

void CDVDLanguageCodePage::ShowDigits()
{
    for (int i = 0; i < DVDL_FIELD_COUNT; ++i) {
        // Field i shows the i-th digit, or nothing once the digits run out.
        const std::u16string digit = i < static_cast<int>(m_digits.size()) ? m_digits.substr(i, 1) : u"";
        SetTextField(this, DVDL_FIELD_FIRST + i, digit.c_str());
    }
}

void CDVDLanguageCodePage::Confirm()
{
    // The fields read as one decimal number (fewer than four digits read
    // the shorter number); every row of that code is sent, in table order.
    DWORD number = 0;
    // For example, the digits 7, 3, 8 and 7 give 7387. With no digits the number is 0, which
    // matches no row.
    for (char16_t digit : m_digits)
        number = number * 10 + static_cast<DWORD>(digit - u'0');
    if (!m_pModel)
        return;
    // A code that stands twice sends both indices in table order, the later row last: 7387 sends
    // 14, then 19.
    for (const DVDLanguageCode& row : DVDLanguageCodeTable)
        if (row.code == number)
            m_pModel->SetLanguageCode(Selector(m_kind), row.index);
}

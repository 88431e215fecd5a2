/*
 * Builds the name-search page's three keyboard pages inside one box and turns their key ids into
 * the characters typed. OnCreate adds the shared search children, then the Korean page (shown) and
 * the upper- and lower-case Latin pages (hidden), then the row of buttons beneath. A click reaches
 * OnPageButton, which handles the two switch keys itself and otherwise maps the id through
 * KeyCharacter to TypeCharacter. At most one keyboard page is visible at a time, and m_nCase
 * decides which Latin page the language key brings back.
 */
#include "Source/screens/bluetooth/BluetoothNameSearch.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/View.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"

#include <iterator>
#include <new>
#include <string>

namespace {

// Every keyboard key gets this flag, and BtAddButton adds IXF_HITCLIENT to it; the bottom-row
// buttons get no flags of their own.
constexpr DWORD kKeyFlags = IXF_INVALIDATEALL;
// KeyCharacter returns this for either page's space key and the backspace code 8 for the erase
// button, so both reach TypeCharacter like letters.
constexpr WCHAR kSpace = 32;
constexpr WCHAR kBackspace = 8;

// The Korean page's keys: the consonants, the double consonants, the vowels.
constexpr WCHAR kKoreanCharacters[] = {
    u'ㄱ', u'ㄴ', u'ㄷ', u'ㄹ', u'ㅁ', u'ㅂ', u'ㅅ', u'ㅇ', u'ㅈ', u'ㅊ', u'ㅋ',
    u'ㅌ', u'ㅍ', u'ㅎ', u'ㄲ', u'ㄸ', u'ㅃ', u'ㅆ', u'ㅉ', u'ㅏ', u'ㅑ', u'ㅓ',
    u'ㅕ', u'ㅗ', u'ㅛ', u'ㅜ', u'ㅠ', u'ㅡ', u'ㅣ', u'ㅐ', u'ㅒ', u'ㅔ', u'ㅖ',
};
// The table holds the 19 consonants (14 plain, 5 double) first and then the 14 vowels; the
// static_assert ties these counts to its length, since KeyCharacter indexes it by them.
constexpr int kConsonants = 19;
constexpr int kVowels = 14;
constexpr int kLetters = 26;
static_assert(std::size(kKoreanCharacters) == kConsonants + kVowels);

// Where the keyboard pages stand, and their keys' places within them.
constexpr RECT kKeyboardBox = BtBox(312, 84, 479, 308);
// Korean keys are 64 by 60 and stand 67 apart across and 62 down; consonants fill four columns
// from x 0 and vowels three from x 281, relative to the keyboard page.
constexpr int kKoreanKeyWidth = 64;
constexpr int kKoreanKeyHeight = 60;
constexpr int kConsonantColumns[] = {0, 67, 134, 201};
constexpr int kVowelColumns[] = {281, 348, 415};
constexpr int kKoreanRows[] = {0, 62, 124, 186, 248};
// The Korean space key runs from x 201 to 345 on the fifth row, covering the slot where that row's
// first vowel (x 281) would go.
constexpr RECT kKoreanSpace = BtBox(201, 248, 144, 60);
// Eight 58-wide letters to a row, 60 apart: the 26 letters fill the rows at y 0, 77 and 154, and
// the last two start the fourth row at x 0 and 60.
constexpr int kLetterWidth = 58;
constexpr int kLetterHeight = 75;
constexpr int kLetterStep = 60;
constexpr int kLettersPerRow = 8;
constexpr int kLatinRows[] = {0, 77, 154, 232};
// On the fourth row the case key (x 121 to 209) and the space key (x 211 to 479) follow the last
// two letters; 479 is the keyboard box's width.
constexpr RECT kCaseKey = BtBox(121, 232, 88, 75);
constexpr RECT kLatinSpace = BtBox(211, 232, 268, 75);
// The row of buttons under the keyboard.
constexpr int kButtonRow = 400;
// The five bottom buttons stand 92 apart from x 312; the last one, the call button, is 119 wide
// and ends at x 799.
constexpr int kButtonHeight = 66;

// Korean pictures are numbered in layout order: consonants 1 to 19, the space key 20, vowels 21 to
// 34; number 5 gives "bt_namesearch_k_5_all.bmp".
std::u16string KoreanImage(int number)
{
    const std::string name = "bt_namesearch_k_" + std::to_string(number) + "_all.bmp";
    return std::u16string(name.begin(), name.end());
}

// Both Latin pages pass lower-case letters, so the upper page's A key loads
// "bt_namesearch_eb_a_all.bmp" and the lower page's "bt_namesearch_es_a_all.bmp".
std::u16string LatinImage(char letter, bool upper)
{
    const std::string name = std::string("bt_namesearch_") + (upper ? "eb_" : "es_") + letter + "_all.bmp";
    return std::u16string(name.begin(), name.end());
}

} // namespace

CBluetoothNameSearch::CBluetoothNameSearch(CBluetoothModel* model)
    : CBluetoothSearchView(model, BtSearchKind::Names, BTSR_NAMEFIELD)
{
    HearClicks(BTSR_KOREANSWITCH, BTSR_CASESWITCH);
    HearClicks(BTSR_CONSONANTFIRST, BTSR_LOWERLAST);
}

// The 33 ids from the first consonant index kKoreanCharacters in order, consonants then vowels;
// the Latin spans add their offset to 'A' or 'a', so BTSR_UPPERFIRST + 2 gives 'C'.
WCHAR CBluetoothNameSearch::KeyCharacter(int id)
{
    if (id >= BTSR_CONSONANTFIRST && id < BTSR_CONSONANTFIRST + kConsonants + kVowels)
        return kKoreanCharacters[id - BTSR_CONSONANTFIRST];
    if (id >= BTSR_UPPERFIRST && id < BTSR_UPPERFIRST + kLetters)
        return static_cast<WCHAR>(u'A' + (id - BTSR_UPPERFIRST));
    if (id >= BTSR_LOWERFIRST && id <= BTSR_LOWERLAST)
        return static_cast<WCHAR>(u'a' + (id - BTSR_LOWERFIRST));
    if (id == BTSR_SPACE)
        return kSpace;
    if (id == BTSR_ERASE)
        return kBackspace;
    return 0;
}

int CBluetoothNameSearch::OnCreate(const IxElementParams* params)
{
    const int result = CBluetoothSearchView::OnCreate(params);
    AddCommonChildren(Layout{u"bt_name search_bg.bmp", u"bluetooth_tel_subbg_6.bmp", u"bluetooth_tel_screen_4.bmp",
                             BtBox(5, 78, 300, 46), BtBox(196, 91, 96, 24), BtBox(73, 135, 232, 336)});
    // A page that cannot be allocated is skipped along with its keys; both Latin pages are built
    // now, so switching later only changes which page is visible.
    if (IxView* korean = AddKeyboardPage(BTSR_KOREANPAGE, TRUE))
        AddKoreanKeys(korean);
    if (IxView* upper = AddKeyboardPage(BTSR_UPPERPAGE, FALSE))
        AddLatinKeys(upper, BTSR_UPPERFIRST, 'a');
    if (IxView* lower = AddKeyboardPage(BTSR_LOWERPAGE, FALSE))
        AddLatinKeys(lower, BTSR_LOWERFIRST, 'a');
    BtAddButton(this, BTSR_KOREANSWITCH, BtBox(312, kButtonRow, 90, kButtonHeight), u"bt_dial_ke_all.bmp");
    BtAddButton(this, BTSR_ERASE, BtBox(404, kButtonRow, 90, kButtonHeight), u"bt_dial_enerase_all.bmp");
    BtAddButton(this, BTSR_DELETE, BtBox(496, kButtonRow, 90, kButtonHeight), u"bt_dial_endel_all.bmp");
    BtAddButton(this, BTSR_DETAILS, BtBox(588, kButtonRow, 90, kButtonHeight), u"bt_dial_enreport_all.bmp");
    BtAddButton(this, BTSR_CALL, BtBox(680, kButtonRow, 119, kButtonHeight), u"bt_dial_smallcall_all.bmp");
    return result;
}

IxView* CBluetoothNameSearch::AddKeyboardPage(int id, BOOL shown)
{
    // Returns null when allocation fails; otherwise the page is placed at kKeyboardBox, 479 by
    // 308, and the keys added to it are positioned from its corner.
    auto* page = new (std::nothrow) IxView;
    if (!page)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    params.Set(kKeyboardBox.left, kKeyboardBox.top, kKeyboardBox.right - kKeyboardBox.left,
               kKeyboardBox.bottom - kKeyboardBox.top, id, shown ? DWORD(0) : DWORD(IXF_HIDDEN));
    page->Create(&params);
    AddChild(page);
    return page;
}

void CBluetoothNameSearch::AddKoreanKeys(IxView* page)
{
    for (int i = 0; i < kConsonants; ++i) {
        const RECT box = BtBox(kConsonantColumns[i % 4], kKoreanRows[i / 4], kKoreanKeyWidth, kKoreanKeyHeight);
        BtAddButton(page, BTSR_CONSONANTFIRST + i, box, KoreanImage(i + 1).c_str(), kKeyFlags);
    }
    BtAddButton(page, BTSR_SPACE, kKoreanSpace, KoreanImage(kConsonants + 1).c_str(), kKeyFlags);
    for (int i = 0; i < kVowels; ++i) {
        // Three to a row; the last two beside the space key.
        const int place = i < 12 ? i : i + 1;
        // Vowels 12 and 13 move to places 13 and 14, at x 348 and 415 on row y 248, because place
        // 12 (x 281) lies under the space key.
        const RECT box = BtBox(kVowelColumns[place % 3], kKoreanRows[place / 3], kKoreanKeyWidth, kKoreanKeyHeight);
        BtAddButton(page, BTSR_VOWELFIRST + i, box, KoreanImage(kConsonants + 2 + i).c_str(), kKeyFlags);
    }
}

void CBluetoothNameSearch::AddLatinKeys(IxView* page, int firstId, char first)
{
    // The case of the pictures follows the page's first id, not the letter passed.
    const bool upper = firstId == BTSR_UPPERFIRST;
    for (int i = 0; i < kLetters; ++i) {
        const RECT box
            = BtBox((i % kLettersPerRow) * kLetterStep, kLatinRows[i / kLettersPerRow], kLetterWidth, kLetterHeight);
        BtAddButton(page, firstId + i, box, LatinImage(static_cast<char>(first + i), upper).c_str(), kKeyFlags);
    }
    // Both Latin pages carry a case key and a space key under the same ids, so the clicks are the
    // same whichever page is visible.
    BtAddButton(page, BTSR_CASESWITCH, kCaseKey, u"bt_namesearch_eb_bs_all.bmp", kKeyFlags);
    BtAddButton(page, BTSR_SPACE, kLatinSpace, u"bt_namesearch_eb_sp_all.bmp", kKeyFlags);
}

// ---------------------------------------------------------------------------
// The keyboards

void CBluetoothNameSearch::ShowKeyboard(int id)
{
    for (int page : {int(BTSR_KOREANPAGE), int(BTSR_UPPERPAGE), int(BTSR_LOWERPAGE)})
        SetChildVisibleInside(this, page, page == id, TRUE);
}

void CBluetoothNameSearch::SwitchLanguage()
{
    // A Korean page that is not hidden means the user is on it, so the Latin page of the
    // remembered case comes up; from either Latin page the Korean one returns.
    if (ChildLacksFlags(this, BTSR_KOREANPAGE, IXF_HIDDEN))
        ShowKeyboard(m_nCase ? BTSR_UPPERPAGE : BTSR_LOWERPAGE);
    else
        ShowKeyboard(BTSR_KOREANPAGE);
}

void CBluetoothNameSearch::SwitchCase()
{
    // Flips between 0 and 1 and shows the matching Latin page, even when the Korean page was the
    // one visible.
    m_nCase = m_nCase ? 0 : 1;
    ShowKeyboard(m_nCase ? BTSR_UPPERPAGE : BTSR_LOWERPAGE);
}

BOOL CBluetoothNameSearch::OnPageButton(int code)
{
    if (code == BTSR_KOREANSWITCH) {
        SwitchLanguage();
        return TRUE;
    }
    if (code == BTSR_CASESWITCH) {
        SwitchCase();
        return TRUE;
    }
    // Ids that KeyCharacter does not map, such as the delete, details and call buttons, return
    // FALSE, which leaves them to the caller.
    const WCHAR character = KeyCharacter(code);
    if (!character)
        return FALSE;
    TypeCharacter(character);
    return TRUE;
}

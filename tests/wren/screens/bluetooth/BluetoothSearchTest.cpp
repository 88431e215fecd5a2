// The phonebook's search pages on a frame window whose soft keyboard
// composes Hangul through the automaton, as the unit's main window does:
// the way from the phonebook to the search menu and the two searches;
// keys typed into the search field and the results listed as they are
// typed (number and name searches, Korean syllables and initials, both
// Latin cases, an emptied field); the keyboards switched; the selected
// result dialled, shown in the contact details or taken off the list;
// leaving and coming back; exact screenshots of each page.
#include "Source/screens/bluetooth/BluetoothDialView.h"
#include "Source/screens/bluetooth/BluetoothNameSearch.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "Source/screens/bluetooth/BluetoothSearchEdit.h"
#include "Source/screens/bluetooth/BluetoothSearchMenu.h"
#include "Source/screens/bluetooth/BluetoothSearchView.h"

#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/frame/FrameWnd.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/SoftKeyComposer.h"
#include "Source/ui/HangulAutomaton.h"
#include "Source/ui/SoftKeyboardLink.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;
using Texts = std::vector<std::u16string>;

// The unit's soft keyboard: jamo composed by a Hangul automaton of its own.
class ComposingFrameWnd : public IxFrameWnd {
public:
    // The composer is given the window's own automaton. The soft keyboard's reset calls the
    // composer's Reset through the window passed as owner. The destructor unregisters with that
    // same owner.
    ComposingFrameWnd()
    {
        composer.SetHangulInput(&automaton);
        SetSoftKeyboardReset([](void* owner) { static_cast<ComposingFrameWnd*>(owner)->composer.Reset(); }, this);
    }
    ~ComposingFrameWnd() override { ClearSoftKeyboardReset(this); }
    // Taken means the composer used the key, and Refused rejects it. Plain hands the key to the
    // frame window's default handling.
    BOOL InvokeSoftKey(WCHAR ch, IxTextInput* first, IxTextInput* second) override
    {
        switch (composer.Compose(ch, first, second)) {
        case SoftKeyResult::Taken:
            return TRUE;
        case SoftKeyResult::Refused:
            return FALSE;
        case SoftKeyResult::Plain:
            break;
        }
        return IxFrameWnd::InvokeSoftKey(ch, first, second);
    }

    // automaton is declared before composer, so it is built before the composer that is given its
    // address and destroyed after it.
    HangulAutomaton automaton;
    CSoftKeyComposer composer;
};

// Row r's centre lies at y = 135 + r * 56 + 28, so row 1 is at 219, and every row is at x = 173.
constexpr int kListX = 73 + 100;
constexpr int kListY = 135;
constexpr int kRowHeight = 56;

// The three added contacts join the fixture's two. One has a Korean name and only a home number,
// "Anna Kim" has mobile 1234, and "anna" has no numbers.
class BtSearchPageTest : public BluetoothScreenTest {
protected:
    IxFrameWnd* OpenWindow() override { return frametest::OpenFrameWindow<ComposingFrameWnd>(u"FrameWindowTestClass"); }
    void SetUp() override
    {
        BluetoothScreenTest::SetUp();
        AddContact(u"박김치", u"", u"031-1234-9999");
        AddContact(u"Anna Kim", u"1234", u"");
        AddContact(u"anna", u"", u"");
    }
    void TearDown() override
    {
        // The shared contacts are forgotten before the base TearDown frees the tree they point
        // into.
        BtForgetSharedContacts();
        BluetoothScreenTest::TearDown();
    }
    // All screen layers are popped, so at most one page is up. The new page is stored as a
    // CBluetoothSearchView pointer, so Page must derive from it.
    template <class Page> Page* Open()
    {
        while (frame->IsLayerShown(kScreenId))
            frame->PopLayer(kScreenId);
        auto* opened = new Page(model);
        page = opened;
        ShowScreen(opened);
        return opened;
    }
    // Taps the element with the id, inside the child container when given.
    void TapId(int id, int container = 0)
    {
        // A container is looked up anywhere under the page and must be an IxView. The element's
        // own box is turned into screen coordinates and its centre tapped, so taps follow the
        // layout.
        IxElement* in = container ? page->FindChildDeep(container) : page;
        auto* view = dynamic_cast<IxView*>(in);
        ASSERT_NE(nullptr, view);
        IxElement* element = view->FindChildDeep(id);
        ASSERT_NE(nullptr, element) << id;
        RECT box{0, 0, element->Width(), element->Height()};
        element->LocalToScreenRect(&box);
        Tap((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    void TypeNumber(const std::u16string& keys)
    {
        // Every dial key whose character matches is tapped, with no break after the first. A
        // character no key matches types nothing.
        for (char16_t key : keys) {
            for (int id = BTDV_KEY0; id <= BTDV_STAR; ++id) {
                if (CBluetoothDialView::KeyCharacter(id) == key)
                    TapId(id);
            }
        }
    }
    // Jamo on the Korean page, letters on the Latin page shown, " " on the
    // page shown.
    void TypeName(const std::u16string& keys)
    {
        // Capitals go to the upper page and small letters to the lower page. Jamo and the space go
        // to whichever keyboard is shown. If none is shown, ShownKeyboard gives 0 and TapId
        // searches the whole page.
        for (char16_t key : keys) {
            const int keyboard = key >= u'A' && key <= u'Z' ? int(BTSR_UPPERPAGE)
                : key >= u'a' && key <= u'z'                ? int(BTSR_LOWERPAGE)
                                                            : ShownKeyboard();
            for (int id = BTSR_SPACE; id <= BTSR_LOWERLAST; ++id) {
                if (CBluetoothNameSearch::KeyCharacter(id) == key) {
                    TapId(id, keyboard);
                    break;
                }
            }
        }
    }
    // The result is the first of the three keyboard pages that is not hidden, or 0 when all three
    // are.
    int ShownKeyboard()
    {
        for (int id : {BTSR_KOREANPAGE, BTSR_UPPERPAGE, BTSR_LOWERPAGE}) {
            if (Shown(page, id))
                return id;
        }
        return 0;
    }
    void TapCall() { TapId(BTSR_CALL); }
    void TapRow(int row) { Tap(kListX, kListY + row * kRowHeight + kRowHeight / 2); }
    // Rows are read from the page's list node, so a page with no list node gives an empty result.
    Texts Results()
    {
        Texts out;
        for (CDataNode* row = page->GetListNode() ? page->GetListNode()->FirstChild() : nullptr; row; row = row->Next())
            out.emplace_back(row->GetName().Text());
        return out;
    }
    std::u16string Field(int id) { return Text(page, id); }
    std::u16string Position() { return Text(page, BTSR_POSITION); }

    CBluetoothSearchView* page = nullptr;
};

// Each step taps and then reads the active page. The search button is the first menu entry's
// centre, 75 + 33. The two searches sit side by side on the menu, and the title button returns to
// the phonebook.
TEST_F(BtSearchPageTest, ThePhonebooksSearchButtonLeadsToTheSearchPages)
{
    auto* frameView = new CBluetoothPhonebookFrame(model);
    ShowScreen(frameView);
    const struct {
        int x, y; // the button tapped
        int shown;
    } steps[] = {
        {661 + 69, 75 + 33, BTPB_SEARCHMENU},    // the phonebook's search button
        {130 + 125, 170 + 110, BTPB_NAMESEARCH}, // the menu's name search
        {669 + 62, 11 + 27, BTPB_MAIN},          // back to the phonebook
        {661 + 69, 75 + 33, BTPB_SEARCHMENU},    {420 + 125, 170 + 110, BTPB_NUMBERSEARCH},
        {669 + 62, 11 + 27, BTPB_MAIN},
    };
    for (const auto& step : steps) {
        Tap(step.x, step.y);
        ASSERT_NE(nullptr, frameView->GetActivePage());
        EXPECT_EQ(step.shown, frameView->GetActivePage()->GetId());
    }
}

// Each case opens a fresh page. A number is listed once for each place the typed digits occur in
// it. The position starts at 0 because nothing is selected.
TEST_F(BtSearchPageTest, TheNumberSearchListsAsItIsTyped)
{
    const struct {
        std::u16string typed;
        Texts found;
        std::u16string position;
    } cases[] = {
        {u"1234", {u"1234", u"010-1234-5678", u"031-1234-9999"}, u"0/3"},
        {u"010", {u"010-1234-5678", u"010-9876", u"02-555-0100"}, u"0/3"},
        // "5" three times in one number, each place listed.
        {u"5", {u"02-555-0100", u"02-555-0100", u"02-555-0100", u"010-1234-5678"}, u"0/4"},
        // "99" at 9 and at 10: the second is past the limit.
        {u"99", {u"031-1234-9999"}, u"0/1"},
        {u"#77", {}, u"0/0"},
    };
    for (const auto& c : cases) {
        Open<CBluetoothNumberSearch>();
        TypeNumber(c.typed);
        EXPECT_EQ(c.typed, Field(BTSR_NUMBERFIELD));
        EXPECT_EQ(c.found, Results()) << c.found.size();
        EXPECT_EQ(c.position, Position());
        // The shared results hold exactly one entry for each listed row.
        EXPECT_EQ(c.found.size(), BtPhonebookShare().results.size());
    }
}

TEST_F(BtSearchPageTest, AnEmptiedFieldLeavesTheLastResults)
{
    Open<CBluetoothNumberSearch>();
    TypeNumber(u"12");
    EXPECT_EQ((Texts{u"1234", u"010-1234-5678", u"031-1234-9999"}), Results());
    TapId(BTSR_ERASE);
    EXPECT_EQ(u"1", Field(BTSR_NUMBERFIELD));
    const Texts withOne = Results();
    // "1" occurs once in 1234, twice each in 010-1234-5678 and 031-1234-9999, and once each in
    // 010-9876 and 02-555-0100. That makes seven rows.
    EXPECT_EQ(7u, withOne.size());
    TapId(BTSR_ERASE);
    EXPECT_EQ(u"", Field(BTSR_NUMBERFIELD));
    // Emptying the field does not search, so the seven rows found for "1" stay listed.
    EXPECT_EQ(withOne, Results());
}

// An initial consonant matches a syllable that begins with it. With ㄱ, 김 matches in both 김철수 and
// 박김치, and with 김ㅊ both 철 and 치 match. An unfinished syllable such as 기 or 처 matches nothing.
TEST_F(BtSearchPageTest, KoreanTypedThroughTheAutomatonSearchesSyllablesAndInitials)
{
    Open<CBluetoothNameSearch>();
    const struct {
        std::u16string typed; // added to what stands in the field
        std::u16string field;
        Texts found;
    } steps[] = {
        {u"ㄱ", u"ㄱ", {u"김철수", u"박김치"}},
        {u"ㅣ", u"기", {}},
        {u"ㅁ", u"김", {u"김철수", u"박김치"}},
        {u"ㅊ", u"김ㅊ", {u"김철수", u"박김치"}},
        {u"ㅓ", u"김처", {}},
        {u"ㄹ", u"김철", {u"김철수"}},
        {u" ", u"김철 ", {}},
    };
    for (const auto& step : steps) {
        TypeName(step.typed);
        EXPECT_EQ(step.field, Field(BTSR_NAMEFIELD));
        EXPECT_EQ(step.found, Results()) << step.found.size();
    }
    // The space finished the syllable: deleting takes the space, then the
    // whole syllable.
    TapId(BTSR_ERASE);
    EXPECT_EQ(u"김철", Field(BTSR_NAMEFIELD));
    TapId(BTSR_ERASE);
    EXPECT_EQ(u"김", Field(BTSR_NAMEFIELD));
}

// Plain and insert input each ask for one search. Committing empty or null text asks for none.
// Committing 김 asks for one but leaves the field as it was.
TEST_F(BtSearchPageTest, TheFieldAsksForASearchAfterEveryInputButAnEmptyCommit)
{
    Open<CBluetoothNameSearch>();
    auto* field = dynamic_cast<CBluetoothSearchEdit*>(page->FindChildDeep(BTSR_NAMEFIELD));
    ASSERT_NE(nullptr, field);
    frametest::ActionListener heard(BTSR_SEARCH);
    const struct {
        IxTextInput input;
        std::size_t searches;
        std::u16string text;
    } cases[] = {
        {{IxTextInput::Plain, u"a", 1, 0}, 1, u"a"},
        {{IxTextInput::Insert, u"김", 1, 0}, 2, u"a김"},
        {{IxTextInput::CommitComposing, u"", 0, 1}, 2, u"a김"},
        {{IxTextInput::CommitComposing, nullptr, 0, 1}, 2, u"a김"},
        {{IxTextInput::CommitComposing, u"김", 1, 1}, 3, u"a김"},
    };
    for (const auto& c : cases) {
        field->TakeTextInput(&c.input);
        Settle();
        EXPECT_EQ(c.searches, heard.heard.size());
        EXPECT_EQ(c.text, Field(BTSR_NAMEFIELD));
    }
    // Backspace asks for a fourth search. In "a" the name "anna" is listed twice, once for each
    // small a, while the capital A in "Anna Kim" does not match.
    field->OnKey(IXNAV_BACKSPACE);
    Settle();
    EXPECT_EQ(4u, heard.heard.size());
    EXPECT_EQ(u"a", Field(BTSR_NAMEFIELD));
    EXPECT_EQ((Texts{u"anna", u"Anna Kim", u"anna"}), Results());
    IxGetKernel()->RemoveListener(heard.filter, &heard);
}

// The Korean switch goes from the Korean page to a Latin page and back. The case set by the case
// switch survives the Korean page, so the next Latin page is the upper one.
TEST_F(BtSearchPageTest, TheKeyboardsSwitchAndLatinMatchesByCase)
{
    auto* search = Open<CBluetoothNameSearch>();
    const struct {
        int key;
        int shown;
        int letterCase;
    } switches[] = {
        {BTSR_KOREANSWITCH, BTSR_LOWERPAGE, 0},
        {BTSR_CASESWITCH, BTSR_UPPERPAGE, 1},
        {BTSR_KOREANSWITCH, BTSR_KOREANPAGE, 1},
        {BTSR_KOREANSWITCH, BTSR_UPPERPAGE, 1},
    };
    EXPECT_EQ(BTSR_KOREANPAGE, ShownKeyboard());
    for (const auto& s : switches) {
        // The case switch belongs to each Latin page, so it is tapped inside the keyboard shown.
        // The Korean switch is found anywhere on the page.
        if (s.key == BTSR_CASESWITCH)
            TapId(s.key, ShownKeyboard());
        else
            TapId(s.key);
        EXPECT_EQ(s.shown, ShownKeyboard());
        EXPECT_EQ(s.letterCase, search->GetCase());
    }
    // A capital A matches only "Anna Kim". Later, a lowercase "anna" on a fresh page matches only
    // the contact "anna".
    TypeName(u"A");
    EXPECT_EQ((Texts{u"Anna Kim"}), Results());
    TapId(BTSR_CASESWITCH, BTSR_UPPERPAGE);
    TypeName(u"nna");
    EXPECT_EQ(u"Anna", Field(BTSR_NAMEFIELD));
    EXPECT_EQ((Texts{u"Anna Kim"}), Results());
    Open<CBluetoothNameSearch>();
    TapId(BTSR_KOREANSWITCH);
    TypeName(u"anna");
    EXPECT_EQ((Texts{u"anna"}), Results());
}

TEST_F(BtSearchPageTest, TheSelectedResultIsDialledOrTakenOffTheList)
{
    Open<CBluetoothNumberSearch>();
    TypeNumber(u"1234");
    TapCall();
    // With nothing selected, the call button sends nothing.
    EXPECT_TRUE(Sent().empty()); // nothing selected
    TapRow(1);
    EXPECT_EQ(u"2/3", Position());
    TapCall();
    // The phone-off key's short end dials the selected row again, the same as the call button.
    Key(FID_EXT_PHONEOFFHELD, AEV_SHORTEND);
    EXPECT_EQ((Log{"play 010-1234-5678", "op 99", "play 010-1234-5678", "op 99"}), Sent());
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    TapCall();
    info[BTQ_CALLSTATE] = CALLSTATE_NONE;
    // An idle summary, like a call in progress, keeps the call button from sending.
    info[BTV_SUMMARY] = BTSUM_IDLE;
    TapCall();
    EXPECT_TRUE(Sent().empty());
    info[BTV_SUMMARY] = BTSUM_HANDSFREE;
    // Delete takes the selected row off both the list and the shared results and clears the
    // selection, which gives 0/2.
    TapId(BTSR_DELETE);
    EXPECT_EQ((Texts{u"1234", u"031-1234-9999"}), Results());
    EXPECT_EQ(u"0/2", Position());
    TapRow(1);
    TapCall();
    EXPECT_EQ((Log{"play 031-1234-9999", "op 99"}), Sent());
    ASSERT_EQ(2u, BtPhonebookShare().results.size());
    EXPECT_EQ(u"031-1234-9999", std::u16string(BtPhonebookShare().results[1]->GetName().Text()));
    // A name result dials the contact's first number.
    Open<CBluetoothNameSearch>();
    // Row 1 of the ㄱ search is 박김치. Its mobile is empty, so the home number is what gets dialled.
    TypeName(u"ㄱ");
    TapRow(1);
    TapCall();
    EXPECT_EQ((Log{"play 031-1234-9999", "op 99"}), Sent());
}

TEST_F(BtSearchPageTest, DetailsShowTheResultsContactAndLeavingEmptiesTheResults)
{
    auto* frameView = new CBluetoothPhonebookFrame(model);
    ShowScreen(frameView);
    Key(BTPB_SHOWNUMBERSEARCH, AEV_DEFAULT);
    page = dynamic_cast<CBluetoothSearchView*>(frameView->GetActivePage());
    ASSERT_NE(nullptr, page);
    TypeNumber(u"1234");
    // Row 2 of the "1234" search is 031-1234-9999. Details opens the contact that owns the number,
    // 박김치, rather than the number row.
    TapRow(2);
    TapId(BTSR_DETAILS);
    EXPECT_EQ(BTPB_DETAILS, frameView->GetActivePage()->GetId());
    EXPECT_EQ(u"박김치", std::u16string(BtPhonebookShare().pSelected->GetName().Text()));
    EXPECT_TRUE(Results().empty());
    EXPECT_TRUE(BtPhonebookShare().results.empty());
    // Back to the search: an empty field and nothing listed.
    Key(BTPB_SHOWNUMBERSEARCH, AEV_DEFAULT);
    EXPECT_EQ(u"", Field(BTSR_NUMBERFIELD));
    EXPECT_EQ(u"0/0", Position());
    TypeNumber(u"9876");
    EXPECT_EQ((Texts{u"010-9876"}), Results());
    Key(BTPB_SHOWNAMESEARCH, AEV_DEFAULT);
    // Switching to the name search empties the shared results as well.
    EXPECT_TRUE(BtPhonebookShare().results.empty());
    page = dynamic_cast<CBluetoothSearchView*>(frameView->GetActivePage());
    ASSERT_NE(nullptr, page);
    TypeName(u"ㅇ");
    TapRow(0);
    TapId(BTSR_DETAILS);
    EXPECT_EQ(u"이영희", std::u16string(BtPhonebookShare().pSelected->GetName().Text()));
}

TEST_F(BtSearchPageTest, TheListButtonsAndTheSeekKeysScrollTheResults)
{
    Open<CBluetoothNumberSearch>();
    TypeNumber(u"0");
    // "0" occurs twice in 010-1234-5678, once in 031-1234-9999, twice in 010-9876, and at places
    // 0, 7 and 9 in 02-555-0100, whose place 10 is past the limit. That makes eight rows.
    ASSERT_EQ(8u, Results().size()); // two rows more than the six shown
    auto* list = dynamic_cast<IxListView*>(page->FindChildDeep(BTL_LIST));
    ASSERT_NE(nullptr, list);
    // One step of the paged list is its six rows.
    const struct {
        // Seek and remote keys page the list by six rows. The first hold start and the remote left
        // key leave it where it is, and the line buttons move it by the same six.
        int key; // a button when kind is 0
        int kind;
        int top;
    } steps[] = {
        {FID_EXT_SEEKDOWNHELD, AEV_SHORTEND, 6},
        {FID_EXT_SEEKDOWNHELD, AEV_HOLDSTART, 6},
        {KEY_REMOTE_LEFTDOWNHELD, AEV_SHORTEND, 6},
        {FID_EXT_SEEKUPHELD, AEV_SHORTEND, 0},
        {BTPM_LINEDOWN, 0, 6},
        {BTPM_LINEUP, 0, 0},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDREPEAT, 6},
        {KEY_REMOTE_RIGHTUPHELD, AEV_HOLDREPEAT, 0},
    };
    for (const auto& step : steps) {
        if (step.kind)
            Key(step.key, step.kind);
        else
            TapId(step.key);
        Repaint();
        EXPECT_EQ(step.top, list->GetTopIndex()) << step.key << " " << step.kind;
    }
}

TEST_F(BtSearchPageTest, Screenshots)
{
    auto* frameView = new CBluetoothPhonebookFrame(model);
    ShowScreen(frameView);
    Key(BTPB_SHOWSEARCHMENU, AEV_DEFAULT);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SearchMenu"));
    Open<CBluetoothNumberSearch>();
    TypeNumber(u"1234");
    TapRow(1);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NumberSearch"));
    Open<CBluetoothNameSearch>();
    // The three jamo compose 김 in the field. Row 0 is then selected so the capture shows a
    // selected result.
    TypeName(u"ㄱㅣㅁ");
    TapRow(0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NameSearchKorean"));
    TapId(BTSR_KOREANSWITCH);
    // The Korean switch leads to the lower page, and the case switch on it leads to the upper
    // page, where A is typed.
    TapId(BTSR_CASESWITCH, BTSR_LOWERPAGE);
    TypeName(u"A");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NameSearchUpperCase"));
}

} // namespace

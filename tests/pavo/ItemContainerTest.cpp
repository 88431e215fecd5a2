// The item container and the string list: the click and selection rules,
// moving by items and pages with the companions following, and the string
// list's data, with a screenshot of a string list.
#include "Lib_cpp/controls/ItemContainerView.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/image/Image.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace frametest;

// Id given to every test list. ActionListener filters on it, and PopLayer uses it to take the list
// off the frame between cases.
constexpr int kListId = 310;

// An element that keeps the last value of each property it was given.
class ContainerProbe : public ColorBox {
public:
    ContainerProbe() : ColorBox(0, RECT{0, 0, 10, 10}, kRed) {}
    // Stores each value under its property id, so a later value for the same id replaces the
    // earlier one, and always reports 1. Tests read `properties` to see what the container pushed
    // to its companions, such as IXP_INDICATORRANGE.
    int SetProperty(int id, LPARAM value) override
    {
        properties[id] = value;
        return 1;
    }
    std::map<int, LPARAM> properties;
};

// Five rows of 60 px; the rows report their clicks to the list directly.
class TestList : public IxItemContainerView {
public:
    // The rectangle is 400 by 300, so the five 60 px rows fill it exactly. Row i spans y from i*60
    // to i*60+60; row 2, for example, covers 120 to 180.
    explicit TestList(DWORD style) : IxItemContainerView(style)
    {
        m_nId = kListId;
        SetRectNow(RECT{100, 40, 500, 340});
        for (int i = 0; i < 5; ++i) {
            auto* row = new ColorBox(0, RECT{0, i * 60, 400, i * 60 + 60}, kGreen);
            row->SetFlags(IXF_DIRECTNOTIFY, 0);
            AddItemElement(row);
        }
    }
    // Sets the item count first and relays out after it. Show calls this only once the list is
    // already pushed onto the frame.
    void Fill(int count)
    {
        SetCount(count);
        Relayout(FALSE);
    }
    // Remembers the last item index bound to each row element. The moving test expects -1 here for
    // rows past the count.
    void BindItem(IxElement* element, int index) override { bound[element] = index; }
    // Records selection-changed and reselected events with their parameters. Reselect returns 1,
    // and selection-changed returns takeSelection. As ASelectionTheListTakesItselfIsNotPosted
    // shows, a TRUE return keeps AEV_SELECTIONCHANGED from reaching listeners. Every other event
    // goes to the base class.
    LRESULT OnEvent(int code, LPARAM param) override
    {
        if (code == IXEV_SELECTIONCHANGED || code == IXEV_RESELECTED) {
            events.emplace_back(code, param);
            return code == IXEV_SELECTIONCHANGED ? takeSelection : 1;
        }
        return IxItemContainerView::OnEvent(code, param);
    }
    // position is the slot of the row element within the view, counted from the top; it is not an
    // item index.
    IxElement* Row(int position) const { return ElementAt(position); }
    // The item at position reports code as its own notice.
    void Report(int position, int code) { PostElementNotify(Row(position), 0, code, 0); }

    // Row element mapped to the item index it was last bound to, as filled in by BindItem.
    std::map<IxElement*, int> bound;
    // Selection events seen by OnEvent as (code, param). Tests clear it before the action under
    // test.
    std::vector<std::pair<int, LPARAM>> events;
    // Return value for selection-changed events; FALSE unless a test sets it.
    BOOL takeSelection = FALSE;
};

using Notices = std::vector<std::pair<int, LPARAM>>;

class ItemContainerTest : public FrameScreenshotTest {
protected:
    // Builds a fresh list and pushes it as a screen layer with no owner. Fill runs only after the
    // push, and a repaint follows. Tests never delete the list; PopLayer(kListId) takes it off.
    TestList* Show(DWORD style, int count)
    {
        auto* list = new TestList(style);
        EXPECT_TRUE(frame->PushLayer(list, nullptr, IXLAYER_SCREEN));
        list->Fill(count);
        Repaint();
        return list;
    }
    // The queue is drained first so that posted notices reach the listener. The record is cleared
    // afterwards, so each call returns only the notices since the previous one.
    Notices Heard(ActionListener& listener)
    {
        frame->DrainEventQueue();
        Notices notices;
        for (const auto& heard : listener.heard)
            notices.emplace_back(heard.kind, heard.value);
        listener.heard.clear();
        return notices;
    }
};

TEST_F(ItemContainerTest, ClickAndSelectionRules)
{
    constexpr DWORD kMulti = IXICS_MULTISELECT, kNoSelect = IXICS_NOSELECT, kSelectedOnly = IXICS_CLICKSELECTED;
    constexpr int kClick = AEV_CLICK, kItem = AEV_ITEMNOTICE, kSel = AEV_SELECTIONCHANGED;
    struct Case {
        const char* name;
        DWORD style;
        int selected; // selected before (single), or clicked once before (multiple)
        int clicked;  // position; top is 0
        // The notice the clicked row reports, usually AEV_CLICK.
        int code;
        // Expected listener notices in order, as (kind, value); the item notice carries the
        // clicked position.
        Notices notices;
        // Expected GetSelectedIndex afterwards. In multiple selection it is -1 in both cases, so
        // the row's own flag is checked instead.
        int selectedAfter;
        // Expected OnEvent records; empty when no selection event should fire.
        std::vector<std::pair<int, LPARAM>> events;
    };
    // Worked cases. In "select", with nothing selected, clicking row 2 yields the item notice,
    // then a selection change, then the click itself. In "reselect" the click is kept back. With
    // kSelectedOnly the click passes only on the row already selected. Under kNoSelect the
    // selection never moves, and adding kSelectedOnly reverses which click passes.
    const std::vector<Case> cases = {
        {"select", 0, -1, 2, kClick, {{kItem, 2}, {kSel, 6}, {kClick, 2}}, 2, {{32, 2}}},
        {"reselect", 0, 2, 2, kClick, {{kItem, 2}}, 2, {{33, 2}}},
        {"short press", 0, -1, 1, AEV_SHORTPRESS, {{kItem, 1}, {kSel, 6}, {AEV_SHORTPRESS, 1}}, 1, {{32, 1}}},
        {"selected only: new", kSelectedOnly, -1, 2, kClick, {{kItem, 2}, {kSel, 6}}, 2, {{32, 2}}},
        {"selected only: again", kSelectedOnly, 2, 2, kClick, {{kItem, 2}, {kClick, 2}}, 2, {{33, 2}}},
        {"no select: other", kNoSelect, -1, 3, kClick, {{kItem, 3}, {kClick, 3}}, -1, {}},
        {"no select: selected", kNoSelect, 3, 3, kClick, {{kItem, 3}}, 3, {}},
        {"no select, selected only: selected",
         kNoSelect | kSelectedOnly,
         3,
         3,
         kClick,
         {{kItem, 3}, {kClick, 3}},
         3,
         {}},
        {"no select, selected only: other", kNoSelect | kSelectedOnly, 3, 1, kClick, {{kItem, 1}}, 3, {}},
        {"multiple: add", kMulti, -1, 4, kClick, {{kItem, 4}, {kSel, 6}, {kClick, 4}}, -1, {{32, -1}}},
        {"multiple: remove", kMulti, 4, 4, kClick, {{kItem, 4}, {kSel, 6}, {kClick, 4}}, -1, {{32, -1}}},
        {"beyond the count", 0, -1, 4, kClick, {{kItem, 4}}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only "beyond the count" uses 4 items, so row 4 shows no item. Clicking it gives just the
        // item notice and selects nothing.
        TestList* list = Show(c.style, std::string(c.name) == "beyond the count" ? 4 : 12);
        // A single selection is set directly by property. In multiple selection a click toggles,
        // so "multiple: remove" clicks row 4 once beforehand and the case's click then takes it
        // away again.
        if (c.selected >= 0) {
            if (c.style & kMulti)
                list->Report(c.selected, kClick);
            else
                list->SetProperty(IXP_ITEMSELECT, c.selected);
        }
        // The listener starts after setup. Draining and clearing here keep notices and events from
        // setup out of the comparison.
        ActionListener listener(kListId);
        frame->DrainEventQueue();
        listener.heard.clear();
        list->events.clear();

        list->Report(c.clicked, c.code);
        EXPECT_EQ(Heard(listener), c.notices);
        EXPECT_EQ(list->GetSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(list->events, c.events);
        // In multiple selection the row flag must match IsSelected. In single selection a row
        // shows as selected only when it is the one selected afterwards.
        const bool shownSelected = (c.style & kMulti) ? list->IsSelected(c.clicked) : c.selectedAfter == c.clicked;
        EXPECT_EQ(list->Row(c.clicked)->HasFlag(IXF_SELECTED), shownSelected);
        // Removes the list so the next case starts from a fresh one.
        frame->PopLayer(kListId);
    }
}

// takeSelection makes OnEvent return TRUE for the selection change, so the item notice and the
// click are heard but no AEV_SELECTIONCHANGED.
TEST_F(ItemContainerTest, ASelectionTheListTakesItselfIsNotPosted)
{
    TestList* list = Show(0, 12);
    list->takeSelection = TRUE;
    ActionListener listener(kListId);
    list->Report(1, AEV_CLICK);
    EXPECT_EQ(Heard(listener), (Notices{{AEV_ITEMNOTICE, 1}, {AEV_CLICK, 1}}));
}

TEST_F(ItemContainerTest, MovingByItemsAndPagesWithTheCompanions)
{
    struct Case {
        DWORD style;
        int property;
        int value;
        // Expected top index. Unpaged, with 12 items in five rows, it clamps to 0..7: 9 gives 7
        // and -4 gives 0. Under IXICS_PAGED it lands on a multiple of five: 9 gives 5, and 14,
        // past the end, gives 10.
        int top;
        // Expected IXP_INDICATORRANGE value, packed into a low and a high 16-bit half. For
        // example, 3 | 1 << 16 when paged at top 5.
        LPARAM indicator;
        // Whether the up and down companions are expected to be enabled; up is off at top 0 and
        // down at the last top.
        bool up, down;
    };
    const Case cases[] = {
        {0, IXP_ITEMTOTOP, 9, 7, 7 | 7 << 16, true, false},
        {0, IXP_ITEMTOTOP, -4, 0, 7, false, true},
        {IXICS_PAGED, IXP_ITEMTOTOP, 9, 5, 3 | 1 << 16, true, true},
        {IXICS_PAGED, IXP_ITEMTOTOP, 14, 10, 3 | 2 << 16, true, false},
        {0, IXP_ITEMBYITEMS, 3, 3, 7 | 3 << 16, true, true},
        {IXICS_WRAP, IXP_ITEMBYITEMS, -1, 7, 7 | 7 << 16, true, false},
    };
    for (const Case& c : cases) {
        // Case has no name, so the trace is built from its style, property and value.
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.property) + " " + std::to_string(c.value));
        TestList* list = Show(c.style, 12);
        auto* indicator = new ContainerProbe;
        auto* up = new ContainerProbe;
        auto* down = new ContainerProbe;
        // The second companion slot is left null; only the indicator and the two step buttons are
        // probed.
        list->SetCompanions(indicator, nullptr, up, down);
        list->SetProperty(c.property, c.value);
        EXPECT_EQ(list->GetTopIndex(), c.top);
        // The query has to agree with GetTopIndex.
        EXPECT_EQ(list->Query(IXQ_ITEMTOP, nullptr), c.top);
        EXPECT_EQ(indicator->properties[IXP_INDICATORRANGE], c.indicator);
        EXPECT_EQ(!up->HasFlag(IXF_DISABLED), c.up);
        EXPECT_EQ(!down->HasFlag(IXF_DISABLED), c.down);
        // Element k shows top + k; rows past the count are empty and disabled.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(list->bound[list->Row(k)], c.top + k < 12 ? c.top + k : -1);
        frame->PopLayer(kListId);
    }
}

TEST_F(ItemContainerTest, StepsStopAtTheEndsAndTheButtonsStep)
{
    TestList* list = Show(0, 12);
    auto* up = new ContainerProbe;
    auto* down = new ContainerProbe;
    // The buttons are given IXF_DIRECTNOTIFY like the rows, so their notices posted below reach
    // the list.
    down->SetFlags(IXF_DIRECTNOTIFY, 0);
    up->SetFlags(IXF_DIRECTNOTIFY, 0);
    list->SetCompanions(nullptr, nullptr, up, down);
    // From top 0, StepDown succeeds seven times, up to top 7 = 12 - 5, and then returns false.
    int steps = 0;
    while (list->StepDown())
        ++steps;
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(list->GetTopIndex(), 7);
    // A click on the up companion steps one item back, from 7 to 6.
    PostElementNotify(up, 0, AEV_CLICK, 0);
    EXPECT_EQ(list->GetTopIndex(), 6);
    // A long press on the down companion also steps, back to the last top, 7.
    PostElementNotify(down, 0, AEV_LONGPRESS, 0);
    EXPECT_EQ(list->GetTopIndex(), 7);
    EXPECT_FALSE(list->StepDown());
}

TEST_F(ItemContainerTest, CurrentAndSelectionStepAndKeepInView)
{
    TestList* list = Show(IXICS_KEEPINVIEW | IXICS_WRAP, 12);
    ActionListener listener(kListId);
    // With IXICS_KEEPINVIEW, selecting 6 scrolls so that item 6 sits in the bottom slot: top 6 - 4
    // = 2, which is why Row(4) carries the flag.
    list->SetProperty(IXP_ITEMSELECT, 6);
    EXPECT_EQ(list->GetSelectedIndex(), 6);
    EXPECT_EQ(list->GetTopIndex(), 2); // the selected row is the last one shown
    EXPECT_TRUE(list->Row(4)->HasFlag(IXF_SELECTED));
    // The current index steps back one from the selected 6, to 5.
    list->SetProperty(IXP_ITEMCURRENT, IXLI_PREVIOUS);
    EXPECT_EQ(list->GetCurrentIndex(), 5);
    list->SetProperty(IXP_ITEMSELECT, -9); // below -3: none
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    list->SetProperty(IXP_ITEMSELECT, IXLI_PREVIOUS); // from none: the last
    EXPECT_EQ(list->GetSelectedIndex(), 11);
    list->SetProperty(IXP_ITEMSELECT, IXLI_NEXT); // wraps
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // Wrapping to item 0 scrolls back to top 0 to keep it in view.
    EXPECT_EQ(list->GetTopIndex(), 0);
    // Each of the four IXP_ITEMSELECT calls posts one selection-changed notice, and the single
    // current move posts one current-changed notice.
    const Notices heard = Heard(listener);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), std::make_pair(int(AEV_SELECTIONCHANGED), LPARAM(7))), 4);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), std::make_pair(int(AEV_CURRENTCHANGED), LPARAM(7))), 1);
}

TEST_F(ItemContainerTest, MultipleSelectionAllAndNone)
{
    TestList* list = Show(IXICS_MULTISELECT, 7);
    list->SetProperty(IXP_ITEMSELECT, IXLI_SELECTALL);
    IxArray<int> selection;
    // With all 7 items selected, the query fills the array and returns the count.
    EXPECT_EQ(list->Query(IXQ_ITEMSELECTION, reinterpret_cast<LPARAM*>(&selection)), 7);
    EXPECT_TRUE(list->Row(4)->HasFlag(IXF_SELECTED));
    list->SetProperty(IXP_ITEMSELECT, IXLI_CLEARALL);
    // A null buffer still returns the count, here 0 after clearing.
    EXPECT_EQ(list->Query(IXQ_ITEMSELECTION, nullptr), 0);
    EXPECT_FALSE(list->Row(4)->HasFlag(IXF_SELECTED));
}

// ---------------------------------------------------------------------------
// The string list

class StringListTest : public ItemContainerTest {
protected:
    // The base setup has to run first so that the frame exists. The two font entries become
    // indices 0 and 1, used below for plain and selected text.
    void SetUp() override
    {
        ItemContainerTest::SetUp();
        // Static, and its address goes into both font entries.
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -24, &kFace, RGB(255, 255, 255), nullptr});
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -24, &kFace, RGB(255, 210, 0), nullptr});
    }
    IxStringListView* ShowStrings(std::initializer_list<const char16_t*> texts, DWORD style = 0x30)
    {
        auto* list = new IxStringListView(5, 1, 0, 0, style, 0);
        list->SetId(kListId);
        // The list is 400 px high and starts at y 40. The tap in
        // RowsShowTheirStringsAndTheSelection assumes rows of 80 px from there, matching the 80 px
        // text rectangle.
        list->SetRectNow(RECT{150, 40, 650, 440});
        // IXF_HITCLIENT is set before CreateItems, so the rows are built with it already in place.
        list->SetFlags(IXF_HITCLIENT, 0); // passed on to the rows: the whole row takes the press
        IxStringArray strings;
        for (const char16_t* text : texts)
            strings.AddText(text);
        EXPECT_TRUE(list->CreateItems(&strings));
        // Text area inside each row: 24 px in from the left, the full 80 px height.
        RECT text{24, 0, 480, 80};
        list->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
        list->SetProperty(IXP_FONT, 0);
        list->SetProperty(IXP_FONTSELECTED, 1);
        // The list is pushed only after its rows, text area and fonts are set.
        EXPECT_TRUE(frame->PushLayer(list, nullptr, IXLAYER_SCREEN));
        Repaint();
        return list;
    }
    // Reads the list's strings back in order, for comparison with expected vectors.
    static std::vector<std::u16string> Shown(IxStringListView* list)
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < list->GetStringCount(); ++i)
            texts.emplace_back(list->GetString(i).Text());
        return texts;
    }
};

TEST_F(StringListTest, RemovingTheLastAndEverything)
{
    IxStringListView* list = ShowStrings({u"하나", u"둘", u"셋", u"넷"});
    EXPECT_EQ(list->GetCount(), 4);
    // -1 removes the last string.
    list->SetProperty(IXP_STRINGLISTREMOVE, -1);
    EXPECT_EQ(Shown(list), (std::vector<std::u16string>{u"하나", u"둘", u"셋"}));
    list->SetProperty(IXP_ITEMSELECT, 1);
    list->SetProperty(IXP_STRINGLISTREMOVE, -2); // the selected one
    EXPECT_EQ(Shown(list), (std::vector<std::u16string>{u"하나", u"셋"}));
    // Removing the selected string leaves nothing selected.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    // Clearing resets the count, the top, the selection and the current index.
    list->SetProperty(IXP_STRINGLISTCLEAR, 0);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetCurrentIndex(), -1);
}

TEST_F(StringListTest, InsertingKeepsTheSelectionOnItsItem)
{
    IxStringListView* list = ShowStrings({u"a", u"b", u"c"});
    // "b" is selected at index 1.
    list->SetProperty(IXP_ITEMSELECT, 1);
    IxStringListEntry entry{0, IxString(u"first")};
    // Inserting at 0 shifts "b" to index 2, and the selection follows it.
    list->SetProperty(IXP_STRINGLISTINSERT, reinterpret_cast<LPARAM>(&entry));
    IxStringListEntry last{99, IxString(u"last")};
    // An index past the end, 99, appends the string.
    list->SetProperty(IXP_STRINGLISTINSERT, reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(Shown(list), (std::vector<std::u16string>{u"first", u"a", u"b", u"c", u"last"}));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // Replacing changes only the text at index 2, here "b" into "B".
    IxStringListEntry replace{2, IxString(u"B")};
    list->SetProperty(IXP_STRINGLISTREPLACE, reinterpret_cast<LPARAM>(&replace));
    EXPECT_EQ(Shown(list)[2], u"B");
}

TEST_F(StringListTest, RowsShowTheirStringsAndTheSelection)
{
    IxStringListView* list = ShowStrings({u"라디오", u"USB 음악", u"블루투스 오디오", u"DMB", u"설정", u"전화"});
    list->SetProperty(IXP_ITEMSELECT, 2);
    // A tap on the fourth row selects it.
    Down(300, 40 + 3 * 80 + 40);
    Up(300, 40 + 3 * 80 + 40);
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    // The reference screenshot is taken after scrolling down by one item.
    list->SetProperty(IXP_ITEMBYITEMS, 1);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace

namespace {

// A picture that counts how often it goes.
class ContainerImage : public IxImage {
public:
    // destroyed points at a counter owned by the test, which Destroy increments.
    explicit ContainerImage(int* destroyed) : m_pDestroyed(destroyed) {}
    // Draws nothing, and the query and control hooks answer with 0 or FALSE; only its lifetime
    // matters.
    BOOL Draw(IxDC*, const RECT&, const RECT*) override { return FALSE; }
    INT_PTR Query(int, INT_PTR) override { return 0; }
    BOOL Control(int, INT_PTR) override { return FALSE; }
    // Counts first, then lets the base class finish destroying.
    void Destroy() override
    {
        ++*m_pDestroyed;
        IxImage::Destroy();
    }

private:
    int* m_pDestroyed;
};

TEST_F(StringListTest, EveryRowHoldsTheSharedPictureUntilTheListGoes)
{
    int destroyed = 0;
    IxStringListView* list = ShowStrings({u"a", u"b", u"c"});
    // The picture goes to the list as a raw pointer; no row lets it go while the list is shown.
    list->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(new ContainerImage(&destroyed)));
    EXPECT_EQ(destroyed, 0);
    // Popping the list releases the rows; the counter shows exactly one destroy.
    frame->PopLayer(kListId);
    EXPECT_EQ(destroyed, 1); // once, when the last row lets it go

    // A list without rows releases the picture at once.
    auto* empty = new IxStringListView(5, 1, 0, 0, 0x30, 0);
    empty->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(new ContainerImage(&destroyed)));
    // With no row to hold it, the picture is destroyed during SetProperty itself.
    EXPECT_EQ(destroyed, 2);
    // The empty list was never pushed, so the test deletes it.
    delete empty;
}

} // namespace

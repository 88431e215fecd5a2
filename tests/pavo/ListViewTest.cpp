// The list and grid view: recycled binding, paging and wrap, the current
// item and the selection, the notices, pixel scrolling and settling, and a
// screenshot of a list of rows.
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"
#include "platform/base/Clock.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace frametest;

// Every RowList takes this id; listeners and PopLayer find it by this id.
constexpr int kViewListId = 300;

// "항목 N · Track N" for data index N.
IxString RowText(int index)
{
    // Digits are put in front one at a time: 305 gives "5", "05", "305". The empty check makes
    // index 0 give "0".
    std::u16string number;
    for (int n = index; number.empty() || n > 0; n /= 10)
        number.insert(number.begin(), static_cast<char16_t>(u'0' + n % 10));
    std::u16string text(u"항목 ");
    text.append(number).append(u" · Track ").append(number);
    return IxString(text.c_str());
}

// A recycled list of rows 700 x 70 whose items show the row text of their
// data index.
class RowList : public IxDataListView {
public:
    // Each line is 70 px, so six rows make the list 420 px tall; ShowList passes seven elements,
    // one more than the visible rows.
    RowList(DWORD style, int elements, int rows = 6) : IxDataListView(rows, 1, 0, 0, style, 0, 0, 0, 0, 1000, 20, 20)
    {
        m_nId = kViewListId;
        SetRectNow(RECT{50, 20, 750, 20 + 70 * rows});
        for (int i = 0; i < elements; ++i) {
            auto* row = new IxItemButton(1, 1);
            row->SetRectNow(RECT{0, 0, 700, 70});
            row->SetFlags(IXF_VCENTER, 0);
            RECT text{24, 0, 660, 70};
            // Text is drawn with font entry 0 and, when selected, entry 1, which are the white and
            // yellow entries the fixture adds.
            row->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
            row->SetProperty(IXP_FONT, 0);
            row->SetProperty(IXP_FONTSELECTED, 1);
            AddItemElement(row);
        }
    }
    // Releases the reference the list holds on each stripe image.
    ~RowList() override
    {
        for (IxImage* image : stripes)
            image->Release();
    }
    // Everything a row shows follows its data index, its stripe included.
    void BindItem(IxElement* element, int index) override
    {
        // The bind history and each element's current index are both kept, for the binding checks.
        bound.push_back(index);
        shows[element] = index;
        // A negative index means nothing to show: empty text, stripe 0 and a hidden element.
        IxString text = index < 0 ? IxString(u"") : RowText(index);
        element->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
        // The stripe follows the parity of the data index, not the element, so stripes stay with
        // rows as elements are recycled. A reference is added before each hand-over.
        IxImage* stripe = stripes[index < 0 ? 0 : index % 2];
        stripe->AddRef();
        element->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(stripe));
        element->Show(index >= 0, FALSE);
    }
    void Draw(IxPaintRecord* record) override
    {
        // Every paint's clip is recorded so a test can see how much was redrawn.
        clips.push_back(record->clip);
        IxDataListView::Draw(record);
    }
    using IxListView::MaxOffset;
    // Every element shows top + its position, nothing at or past the count.
    ::testing::AssertionResult BoundRight()
    {
        // With top 18 and count 20, elements 0 and 1 must show 18 and 19 and the rest -1; an
        // element never bound reads as 0 from the map.
        int k = 0;
        for (IxListNode* node = Children().Head(); node; node = node->m_pNext, ++k) {
            const int expected = GetTopIndex() + k < GetCount() ? GetTopIndex() + k : -1;
            if (shows[FromNode(node)] != expected)
                return ::testing::AssertionFailure()
                    << "element " << k << " shows " << shows[FromNode(node)] << " instead of " << expected;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<int> bound;
    std::map<IxElement*, int> shows;
    std::vector<RECT> clips;
    IxImage* stripes[2] = {new IxImageRef(new IxColorImage(RGB(40, 50, 70), 700, 70), nullptr),
                           new IxImageRef(new IxColorImage(RGB(50, 50, 70), 700, 70), nullptr)};
};

class ListViewTest : public FrameScreenshotTest {
protected:
    void SetUp() override
    {
        // Font entries 0 and 1 differ only in colour, white and yellow.
        FrameScreenshotTest::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -24, &kFace, RGB(255, 255, 255), nullptr});
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -24, &kFace, RGB(255, 210, 0), nullptr});
    }
    RowList* ShowList(DWORD style, int count, int elements = 7)
    {
        auto* list = new RowList(style, elements);
        EXPECT_TRUE(frame->PushLayer(list, nullptr, IXLAYER_SCREEN));
        // The count is set after the push and before the first repaint.
        list->SetCount(count, TRUE);
        Repaint();
        return list;
    }
    // Runs the kernel's scroll animation of the list to its end.
    void Animate(IxElement* list)
    {
        // Steps 10 ms at a time while IXF_GESTURE is set, at most 1000 steps (10 s), and fails if
        // it is still set.
        for (int i = 0; i < 1000 && list->HasFlag(IXF_GESTURE); ++i) {
            clock.Advance(10);
            Pump();
        }
        EXPECT_FALSE(list->HasFlag(IXF_GESTURE));
    }
    platform::ManualClock clock{100000};
    static std::vector<LPARAM> Values(const ActionListener& listener, int kind)
    {
        std::vector<LPARAM> values;
        for (const auto& heard : listener.heard)
            if (heard.kind == kind)
                values.push_back(heard.value);
        return values;
    }
};

TEST_F(ListViewTest, RecycledRowsShowOnePageAndStepByLinesOrPages)
{
    RowList* list = ShowList(0x250, 20);
    // 20 rows, six of them visible, so the top can go no further than 20 - 6 = 14.
    EXPECT_EQ(list->GetVisibleCount(), 6);
    EXPECT_TRUE(screenshot::MatchesReference(screenshot::CaptureScreen()));
    // Without wrap the top stops at the last full page, 14.
    for (int i = 0; i < 20; ++i)
        list->SetProperty(IXP_LISTBYLINES, 1);
    EXPECT_EQ(list->GetTopIndex(), 14);
    list->SetProperty(IXP_LISTBYLINES, -100);
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Paged: 0, 6, 12, 18 (rounded count 24), then with wrap back to 0.
    RowList* paged = ShowList(0x256, 20);
    std::vector<int> tops;
    for (int i = 0; i < 4; ++i) {
        paged->SetProperty(IXP_LISTTOLINE, -1);
        tops.push_back(paged->GetTopIndex());
    }
    // Three pages forward reach 18; the fourth wraps to 0.
    EXPECT_EQ(tops, (std::vector<int>{6, 12, 18, 0}));
    // Past the end the elements are bound to nothing.
    paged->SetProperty(IXP_LISTBYLINES, -1);
    // From 0, one line back wraps to the last page, 18.
    EXPECT_EQ(paged->GetTopIndex(), 18);
    paged->bound.clear();
    paged->SetCount(20, FALSE);
    // Rebinding at top 18 gives rows 18 and 19 to the first two of the seven elements and nothing
    // to the other five.
    EXPECT_EQ(paged->bound, (std::vector<int>{18, 19, -1, -1, -1, -1, -1}));
}

TEST_F(ListViewTest, CurrentItemStepsWrapOrStopAndStayInView)
{
    struct Case {
        DWORD style;
        int from, value, expected, top;
    } cases[] = {
        {0x254, 19, IXLI_NEXT, 0, 0},
        {0x250, 19, IXLI_NEXT, 19, 14},
        {0x254, 0, IXLI_PREVIOUS, 19, 14},
        {0x250, -1, IXLI_NEXT, -1, 0},
        {0x250, -1, IXLI_PREVIOUS, -1, 0},
        {0x250, 3, 9, 9, 4},
        {0x252, 3, 13, 13, 12},
        {0x250, 3, 20, -1, 0},
    };
    // Trace of {0x250, 3, 9, 9, 4}: current 9 comes into view as the last of six lines, so top 9 -
    // 5 = 4; in the 0x252 case 13 brings the top to 12.
    for (const Case& c : cases) {
        RowList* list = ShowList(c.style, 20);
        if (c.from >= 0)
            list->SetProperty(IXP_LISTCURRENT, c.from);
        // Setting the start item may scroll; the top goes back to 0 so each expected top is
        // reached from 0.
        list->SetProperty(IXP_LISTBYLINES, -100);
        list->SetProperty(IXP_LISTCURRENT, c.value);
        EXPECT_EQ(list->GetCurrentIndex(), c.expected) << std::hex << c.style << " " << c.from << " " << c.value;
        // With no current item the top is not checked.
        if (c.expected >= 0) {
            EXPECT_EQ(list->GetTopIndex(), c.top) << c.from << " " << c.value;
        }
        frame->PopLayer(kViewListId);
    }
}

TEST_F(ListViewTest, ClicksReportDataIndicesAndTheScrollNoticeThePosition)
{
    RowList* list = ShowList(0x250, 20);
    ActionListener listener(kViewListId);
    for (int i = 0; i < 10; ++i)
        list->SetProperty(IXP_LISTBYLINES, 1);
    EXPECT_EQ(list->GetTopIndex(), 10);
    // The element shown at position 2 is data index 12.
    Down(300, 20 + 2 * 70 + 30);
    Up(300, 20 + 2 * 70 + 30);
    EXPECT_EQ(Values(listener, AEV_CLICK), (std::vector<LPARAM>{12}));
    list->SetProperty(IXP_LISTSELECT, 12);

    listener.heard.clear();
    list->SetProperty(IXP_LISTBYLINES, -6);
    frame->DrainEventQueue();
    // After six lines back the top is 4; the notice packs the top (4) in the low word and the
    // range (14) in the high word.
    EXPECT_EQ(Values(listener, AEV_LISTSCROLL), (std::vector<LPARAM>{4 | 14 << 16}));
    // Index 12 at top 4 sits at position 8.
    EXPECT_EQ(list->Query(IXQ_LISTSELECTED, nullptr), 8); // position of index 12
    EXPECT_EQ(list->Query(IXQ_LISTLINECOUNT, nullptr), 20);
    EXPECT_EQ(list->Query(IXQ_LISTFIRSTLINE, nullptr), 4);
}

TEST_F(ListViewTest, SelectionSingleOrMultiple)
{
    RowList* single = ShowList(0x250, 20);
    single->SetProperty(IXP_LISTSELECT, 3);
    // In single selection IXLS_NEXT moves the selection from 3 to 4.
    single->SetProperty(IXP_LISTSELECT, IXLI_NEXT);
    EXPECT_EQ(single->GetSelectedIndex(), 4);
    frame->PopLayer(kViewListId);

    RowList* multi = ShowList(0x1250, 20);
    // Selecting 3 a second time removes it, leaving 1 and 5.
    for (int index : {1, 3, 5, 3})
        multi->SetProperty(IXP_LISTSELECT, index);
    IxArray<int> positions;
    EXPECT_EQ(multi->Query(IXQ_LISTSELECTED, reinterpret_cast<LPARAM*>(&positions)), 2);
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[1], 5);
    multi->SetProperty(IXP_LISTSELECT, IXLI_SELECTALL);
    EXPECT_EQ(multi->Query(IXQ_LISTSELECTED, nullptr), 20);
    multi->SetProperty(IXP_LISTSELECT, IXLI_CLEARALL);
    EXPECT_EQ(multi->Query(IXQ_LISTSELECTED, nullptr), 0);
    // A count below the selection drops what lies beyond it.
    for (int index : {2, 15})
        multi->SetProperty(IXP_LISTSELECT, index);
    // Index 15 is past the new count of 10 and is dropped; index 2 remains.
    multi->SetCount(10, FALSE);
    EXPECT_EQ(multi->Query(IXQ_LISTSELECTED, nullptr), 1);
}

// A grid of 3 x 3 items 200 x 60 with gaps 12 and 4 (pitch 64 down) that
// scrolls by pixels.
class Grid : public IxListView {
public:
    Grid() : IxListView(3, 3, 12, 10, IXLS_HIDEOUTSIDE, 12, 2, 12, 2, 1000, 20, 20)
    {
        SetRectNow(RECT{0, 0, 648, 214});
        // Thirty items at three per row make ten rows.
        for (int i = 0; i < 30; ++i) {
            auto* item = new ColorBox(0, RECT{0, 0, 200, 60}, RGB(30 * (i % 8), 80, 160));
            AddItemElement(item);
        }
    }
    using IxListView::MaxOffset;
};

TEST_F(ListViewTest, PixelScrollingStepsSettlesAndResets)
{
    auto* grid = new Grid;
    ASSERT_TRUE(frame->PushLayer(grid, nullptr, IXLAYER_SCREEN));
    Repaint();
    // Ten rows of 70 px pitch (690 px), three of them visible (200 px).
    EXPECT_EQ(grid->MaxOffset(1), 490);
    EXPECT_EQ(grid->ScrollByLines(1, 2, FALSE, FALSE, TRUE), 1);
    // Two lines of 70 px from offset 0 give 140.
    EXPECT_EQ(grid->GetScrollOffset().y, 140);
    // Rows 2 to 4 are in view, the others marked.
    int position = 0;
    // position / 3 is the row; at offset 140 the 200 px view covers rows 2 to 4.
    for (IxListNode* node = grid->Children().Head(); node; node = node->m_pNext, ++position)
        EXPECT_EQ(IxElement::FromNode(node)->HasFlag(IXF_MARKED), position / 3 < 2 || position / 3 > 4) << position;
    // {offset, direction, settled}
    const int cases[][3] = {{30, 0, 0}, {40, 0, 70}, {40, 1, 0}, {100, -1, 140}, {-20, 0, 0}, {900, 0, 490}};
    for (const auto& c : cases) {
        grid->ScrollTo(0, 0, FALSE, FALSE);
        // A negative delta scrolls forwards: -30 leaves the offset at 30.
        grid->ScrollByDelta(0, -c[0]);
        grid->Settle(0, c[1]);
        Animate(grid);
        EXPECT_EQ(grid->GetScrollOffset().y, c[2]) << c[0] << " " << c[1];
    }
    // With kIxListReset the offset goes to 0 even though 5 is asked for.
    grid->ScrollTo(IxListView::kIxListReset, 5, FALSE, TRUE);
    EXPECT_EQ(grid->GetScrollOffset().y, 0);
    // Forwards from inside a gap goes one line more.
    grid->ScrollTo(-1, 65, FALSE, FALSE);
    grid->ScrollByLines(1, 1, FALSE, FALSE, FALSE);
    EXPECT_EQ(grid->GetScrollOffset().y, 140);
}

} // namespace

namespace {

TEST_F(ListViewTest, BindingFollowsScrollingByLinesPagesAndPixels)
{
    using Scroll = void (*)(RowList*);
    struct Case {
        const char* what;
        DWORD style;
        Scroll scroll;
        int top, offset;
    } cases[] = {
        {"three lines", 0x250, [](RowList* l) { l->SetProperty(IXP_LISTBYLINES, 3); }, 3, 0},
        {"a page", 0x252, [](RowList* l) { l->SetProperty(IXP_LISTTOLINE, -1); }, 6, 0},
        {"pixels forward", 0x250, [](RowList* l) { l->ScrollByDelta(0, -175); }, 2, 35},
        {"pixels back", 0x250,
         [](RowList* l) {
             l->ScrollByDelta(0, -175);
             l->ScrollByDelta(0, 140);
         },
         0, 35},
        {"past the start", 0x250, [](RowList* l) { l->ScrollByDelta(0, 40); }, 0, -40},
        {"far past the end", 0x250, [](RowList* l) { l->ScrollByDelta(0, -5000); }, 14, 5000 - 14 * 70},
        {"the last line", 0x250, [](RowList* l) { l->SetProperty(IXP_LISTCURRENT, 19); }, 14, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh list of 20 rows and pops it at the end.
        RowList* list = ShowList(c.style, 20);
        c.scroll(list);
        EXPECT_EQ(list->GetTopIndex(), c.top) << c.what;
        EXPECT_EQ(list->GetScrollOffset().y, c.offset) << c.what;
        EXPECT_TRUE(list->BoundRight()) << c.what;
        frame->PopLayer(kViewListId);
    }
}

TEST_F(ListViewTest, FlingSettlesOnARowBoundary)
{
    RowList* list = ShowList(IXLS_SCROLLANYWHERE | 0x250, 1000);
    // A quick upward swipe, then the fling and the settle run out.
    Down(300, 400);
    // Eight moves of 40 px, 10 ms apart, from y 380 to 100, make a fast swipe.
    for (int y = 380; y >= 100; y -= 40) {
        clock.Advance(10);
        Move(300, y);
    }
    clock.Advance(10);
    Up(300, 100);
    Animate(list);
    EXPECT_GT(list->GetTopIndex(), 0);
    // An offset of 0 means the fling stopped exactly on a row boundary.
    EXPECT_EQ(list->GetScrollOffset().y, 0);
    EXPECT_TRUE(list->BoundRight());
    // Dragged back past the start, it springs back to the first row.
    list->SetProperty(IXP_LISTBYLINES, -1000);
    Down(300, 100);
    // A slower drag, 30 px each 50 ms, then a 400 ms pause before the release.
    for (int y = 130; y <= 250; y += 30) {
        clock.Advance(50);
        Move(300, y);
    }
    clock.Advance(400);
    Up(300, 250);
    Animate(list);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(list->GetScrollOffset().y, 0);
}

TEST_F(ListViewTest, ScrollNoticeKeepsItsProportionBeyondSixteenBits)
{
    // In the last case the top reaches the range (99994), so the notice is 0xFFFFFFFF.
    struct Case {
        int count, top;
        LPARAM notice;
        int range;
    } cases[] = {
        {20, 4, 0xE0004, 14},
        {65541, 65535, 0xFFFFFFFF, 65535},
        {100000, 49997, 0xFFFF7FFF, 99994},
        {100000, 99994, 0xFFFFFFFF, 99994},
    };
    for (const Case& c : cases) {
        RowList* list = ShowList(0x250, c.count);
        list->SetProperty(IXP_LISTCURRENT, c.top);
        // Setting the current item scrolls the view; the line step then brings the top exactly to
        // c.top.
        list->SetProperty(IXP_LISTBYLINES, c.top - list->GetTopIndex());
        ASSERT_EQ(list->GetTopIndex(), c.top);
        // The queue is drained before the listener exists, so it hears only the notice sent below.
        frame->DrainEventQueue();
        ActionListener listener(kViewListId);
        list->SendScrollNotice();
        frame->DrainEventQueue();
        EXPECT_EQ(Values(listener, AEV_LISTSCROLL), (std::vector<LPARAM>{c.notice})) << c.count;
        int position = 0, range = 0;
        // The range query still gives the exact values: the top and count minus six visible rows.
        list->GetScrollRange(&position, &range);
        EXPECT_EQ(position, c.top);
        EXPECT_EQ(range, c.range);
        frame->PopLayer(kViewListId);
    }
}

TEST_F(ListViewTest, TenThousandRowsScrolledToTheMiddle)
{
    RowList* list = ShowList(0x250, 10000);
    // The current item 5002 brings the top to 4997; the selection is on 5001.
    list->SetProperty(IXP_LISTCURRENT, 5002);
    list->SetProperty(IXP_LISTSELECT, 5001);
    // Half a row (35 px) forward leaves the top at 4997, as checked below.
    list->ScrollByDelta(0, -35);
    Repaint();
    EXPECT_EQ(list->GetTopIndex(), 4997);
    EXPECT_TRUE(screenshot::MatchesReference(screenshot::CaptureScreen()));
}

TEST_F(ListViewTest, MovingPixelsDrawsWhatAFullRepaintDraws)
{
    // 200 rows leave room for every step in the list, forwards and back.
    RowList* list = ShowList(IXLS_MOVEPIXELS | 0x250, 200);
    for (int dy : {-35, -50, 20, -140, -3}) {
        list->clips.clear();
        list->ScrollByDelta(0, dy);
        Pump();
        // Only the uncovered strip was drawn.
        ASSERT_EQ(list->clips.size(), 1u) << dy;
        // The strip that is redrawn is exactly as tall as the step, for example 35 px for -35.
        EXPECT_EQ(list->clips[0].bottom - list->clips[0].top, std::abs(dy)) << dy;
        const auto moved = screenshot::CaptureScreen();
        // A full repaint of the same position gives the screen that the moved pixels must match.
        Repaint();
        const auto full = screenshot::CaptureScreen();
        const auto diff = screenshot::Compare(moved, full);
        EXPECT_TRUE(diff.Empty()) << dy << " " << diff.count << " at " << diff.firstX << "," << diff.firstY << " box "
                                  << diff.box.left << "," << diff.box.top << "," << diff.box.right << ","
                                  << diff.box.bottom;
    }
}

} // namespace

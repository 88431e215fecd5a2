// The subtitle view: the current caption with its lines timed by their
// lengths (mode 0), the caption list from the current caption on (mode 1),
// the window that follows the line of the moment, and screenshots of both
// modes over a dark picture.
#include "Source/ui/SubtitleView.h"
#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "tests/common/FrameScreenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace frametest;

enum : int { kSubtitleViewWhite };

class SubtitleViewTest : public FrameScreenshotTest {
protected:
    void SetUp() override
    {
        FrameScreenshotTest::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -22, &kFace, RGB(255, 255, 255), nullptr});
        sheet = new Sheet(100, RECT{0, 0, 800, 480});
        sheet->SetFlags(IXF_LAYOUTPENDING, 0);
        sheet->Add(1, RECT{0, 0, 800, 480}, RGB(20, 24, 40));
    }
    void TearDown() override
    {
        if (!frame->IsLayerShown(sheet->GetId()))
            delete sheet;
        FrameScreenshotTest::TearDown();
    }
    // A view of the given height (margins 6 all round) showing the track.
    IxSubtitleView* MakeView(RECT rc, int mode, const IxCaptionTrack& track)
    {
        auto* view = new IxSubtitleView(4, 6, 6, 6, 6, 2, RGB(0, 0, 0));
        IxElementParams params;
        params.Clear();
        params.lContentValue = 0;
        params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 2, IXF_HCENTER);
        view->Create(&params);
        sheet->AddChild(view);
        view->SetProperty(IXP_FONT, kSubtitleViewWhite);
        view->SetMode(mode);
        view->SetTrack(&track);
        return view;
    }
    static std::vector<std::u16string> Lines(const IxSubtitleView* view)
    {
        std::vector<std::u16string> lines;
        for (int i = 0; i < view->LineCount(); ++i) {
            const auto& line = view->GetLine(i);
            lines.emplace_back(line.chars.Data() ? line.chars.Data() : u"", static_cast<size_t>(line.chars.Count()));
        }
        return lines;
    }
    // Height of a view that shows exactly the given number of lines.
    int HeightFor(int lines)
    {
        // An empty probe of no size measures the font's line height.
        IxSubtitleView* probe = MakeView(RECT{0, 0, 0, 0}, 0, m_none);
        probe->Show(0);
        return 12 + probe->GetLineHeight() * lines - 4;
    }

    Sheet* sheet = nullptr;
    IxCaptionTrack m_none;
    using Strings = std::vector<std::u16string>;
};

// Three captions; the second has lines of 2, 4 and 8 characters and lasts
// from 10 to 30: the 20 seconds go 20*3/17 -> 4, 20*5/17 -> 6, the rest.
IxCaptionTrack ThreeCaptions()
{
    IxCaptionTrack track;
    track.className = u"KRCC";
    track.cues = {{5, u"Opening"}, {10, u"ab\nabcd\nabcdefgh"}, {31, u"The end"}};
    return track;
}

TEST_F(SubtitleViewTest, LinesOfACaptionAreTimedByTheirLengths)
{
    const IxCaptionTrack track = ThreeCaptions();
    IxSubtitleView* view = MakeView(RECT{0, 300, 800, 480}, IxSubtitleView::MODE_CAPTION, track);
    view->SetEndSecond(40);
    struct Row {
        int second;
        Strings lines;
        int caption;
        int line;
    };
    const Row rows[] = {
        {0, {}, -1, -1},
        {4, {}, -1, -1},
        {5, {u"Opening"}, 0, 0},
        {9, {u"Opening"}, 0, 0},
        {10, {u"ab", u"abcd", u"abcdefgh"}, 1, 0},
        {13, {u"ab", u"abcd", u"abcdefgh"}, 1, 0},
        {14, {u"ab", u"abcd", u"abcdefgh"}, 1, 1},
        {19, {u"ab", u"abcd", u"abcdefgh"}, 1, 1},
        {20, {u"ab", u"abcd", u"abcdefgh"}, 1, 2},
        {30, {u"ab", u"abcd", u"abcdefgh"}, 1, 2},
        {31, {u"The end"}, 2, 0},
        {500, {u"The end"}, 2, 0},
        {12, {u"ab", u"abcd", u"abcdefgh"}, 1, 0},
        // A seek back before the first caption clears the view.
        {3, {}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second);
        view->Show(row.second);
        EXPECT_EQ(Lines(view), row.lines);
        EXPECT_EQ(view->CurrentCaption(), row.caption);
        EXPECT_EQ(view->CurrentLine(), row.line);
    }
    view->Show(10);
    EXPECT_EQ(view->LineStart(0), 10);
    EXPECT_EQ(view->LineStart(1), 14);
    EXPECT_EQ(view->LineStart(2), 20);
    EXPECT_TRUE(view->LineBeginsCaption(0));
    EXPECT_FALSE(view->LineBeginsCaption(2));
}

TEST_F(SubtitleViewTest, FirstCaptionIsTimedFromZeroAndNoTrackShowsNothing)
{
    IxCaptionTrack track;
    track.cues = {{8, u"aaaa\naaaa"}, {18, u"b"}};
    IxSubtitleView* view = MakeView(RECT{0, 300, 800, 480}, IxSubtitleView::MODE_CAPTION, track);
    view->Show(8);
    // From 0 to 17: 17 * 5 / 10 -> 9 (8.5 rounded up).
    EXPECT_EQ(view->LineStart(1), 9);
    EXPECT_EQ(view->CurrentLine(), 0);
    view->Show(9);
    EXPECT_EQ(view->CurrentLine(), 1);
    view->SetTrack(nullptr);
    view->Show(9);
    EXPECT_EQ(view->LineCount(), 0);
    EXPECT_EQ(view->CurrentCaption(), -1);
}

TEST_F(SubtitleViewTest, WindowFollowsTheCurrentLineOfATallCaption)
{
    IxCaptionTrack track;
    track.cues = {{0, u"one\ntwo\nthree\nfour\nfive"}, {50, u"next"}};
    IxSubtitleView* view = MakeView(RECT{0, 300, 800, 300 + HeightFor(2)}, IxSubtitleView::MODE_CAPTION, track);
    ASSERT_EQ(view->VisibleLines(), 2);
    // 49 seconds over lines of 3, 3, 5, 4 and 4 characters plus one: the
    // lines become current at 0, 8, 16, 29 and 39.
    struct Row {
        int second;
        int line;
        int first;
    };
    const Row rows[] = {{0, 0, 0}, {8, 1, 0}, {16, 2, 1}, {29, 3, 2}, {39, 4, 3}, {49, 4, 3}, {10, 1, 1}, {0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second);
        view->Show(row.second);
        EXPECT_EQ(view->CurrentLine(), row.line);
        EXPECT_EQ(view->FirstVisibleLine(), row.first);
        EXPECT_EQ(view->GetVerticalOffset(), row.first * view->GetLineHeight());
    }
}

TEST_F(SubtitleViewTest, ListModeLaysOutCaptionsFromTheCurrentOneUntilTheViewIsFull)
{
    IxCaptionTrack track;
    track.cues = {{0, u"a"}, {5, u"b1\nb2"}, {9, u"c"}, {12, u"d"}, {20, u"e"}};
    IxSubtitleView* view = MakeView(RECT{0, 200, 800, 200 + HeightFor(3)}, IxSubtitleView::MODE_LIST, track);
    view->Show(6);
    EXPECT_EQ(Lines(view), (Strings{u"b1", u"b2", u"c"}));
    EXPECT_EQ(view->LineCaption(0), 1);
    EXPECT_EQ(view->LineCaption(2), 2);
    EXPECT_TRUE(view->LineBeginsCaption(2));
    EXPECT_FALSE(view->LineBeginsCaption(1));
    EXPECT_EQ(view->FirstVisibleLine(), 0);
    view->Show(12);
    EXPECT_EQ(Lines(view), (Strings{u"d", u"e"}));
    view->Show(25);
    EXPECT_EQ(Lines(view), (Strings{u"e"}));
    // Switching modes lays out afresh.
    view->SetMode(IxSubtitleView::MODE_CAPTION);
    EXPECT_EQ(view->LineCount(), 0);
    view->Show(6);
    EXPECT_EQ(Lines(view), (Strings{u"b1", u"b2"}));
}

TEST_F(SubtitleViewTest, ListModeFollowsTheLineOfACaptionTallerThanTheView)
{
    IxCaptionTrack track;
    track.cues = {{0, u"l1\nl2\nl3\nl4"}, {40, u"x"}};
    IxSubtitleView* view = MakeView(RECT{0, 200, 800, 200 + HeightFor(2)}, IxSubtitleView::MODE_LIST, track);
    view->Show(0);
    EXPECT_EQ(view->FirstVisibleLine(), 0);
    // 39 seconds over four lines of 2 + 1: ends at 10, 20, 29 and 39.
    view->Show(25);
    EXPECT_EQ(view->CurrentLine(), 2);
    EXPECT_EQ(view->FirstVisibleLine(), 1);
    view->Show(35);
    EXPECT_EQ(view->FirstVisibleLine(), 2);
}

// The scroll bar's range is the last line laid out and its value the
// current line; moved, it shows the caption of the line it is moved to.
TEST_F(SubtitleViewTest, ScrollBarFollowsTheCurrentLineAndShowsTheCaptionItIsMovedTo)
{
    IxCaptionTrack track;
    track.cues = {{0, u"a"}, {5, u"b1\nb2"}, {9, u"c"}, {12, u"d"}, {20, u"e"}, {30, u"l1\nl2\nl3\nl4"}};
    IxSubtitleView* view = MakeView(RECT{0, 200, 800, 200 + HeightFor(3)}, IxSubtitleView::MODE_LIST, track);
    auto* bar = new IxSliderBar(TRUE, 1, 100, -1, 1);
    bar->SetRectNow(RECT{780, 0, 800, HeightFor(3)});
    view->SetProperty(IXP_SCROLLBARV, reinterpret_cast<LPARAM>(bar));
    const auto moveBar = [&](int value) {
        bar->SetProperty(IXP_SLIDERVALUE, value);
        IxNoticeRecord notice{IxActionWord(0, AEV_CLICK), 0};
        view->OnChildNotify(IXCN_NOTICE, reinterpret_cast<LPARAM>(&notice), bar, bar);
    };

    view->Show(6); // b1 holds 5-6, b2 7-8
    EXPECT_EQ(Lines(view), (Strings{u"b1", u"b2", u"c"}));
    EXPECT_EQ(bar->GetRange(), 2);
    EXPECT_EQ(bar->GetValue(), 0);
    view->Show(8);
    EXPECT_EQ(bar->GetValue(), 1);
    moveBar(2);
    EXPECT_EQ(Lines(view), (Strings{u"c", u"d", u"e"}));
    EXPECT_EQ(view->CurrentCaption(), 2);
    EXPECT_EQ(bar->GetValue(), 0);

    // One caption taller than the view: the bar walks its lines.
    view->SetMode(IxSubtitleView::MODE_CAPTION);
    EXPECT_EQ(bar->GetRange(), 0);
    view->SetEndSecond(69); // four lines ending at 40, 50, 59 and 69
    view->Show(55);
    EXPECT_EQ(bar->GetRange(), 3);
    EXPECT_EQ(view->CurrentLine(), 2);
    EXPECT_EQ(bar->GetValue(), 2);
    moveBar(0);
    EXPECT_EQ(view->CurrentLine(), 0);
    EXPECT_EQ(view->FirstVisibleLine(), 0);
    EXPECT_EQ(bar->GetValue(), 0);
    // A position past the lines laid out shows nothing new.
    moveBar(9);
    EXPECT_EQ(view->CurrentLine(), 0);
}

// ---------------------------------------------------------------------------
// Screenshots

using SubtitleViewScreenshot = SubtitleViewTest;

IxCaptionTrack MovieCaptions()
{
    IxCaptionTrack track;
    track.className = u"KRCC";
    track.cues = {{2, u"지금 출발하면 늦지 않을 거야.\nWe can still make it if we leave now."},
                  {6, u"서두르자!"},
                  {8, u"Take the coast road; it is faster at this hour."},
                  {12, u"알았어. 안전벨트 매."}};
    return track;
}

TEST_F(SubtitleViewScreenshot, CurrentCaptionCentredAtTheBottom)
{
    const IxCaptionTrack track = MovieCaptions();
    IxSubtitleView* view = MakeView(RECT{40, 360, 760, 470}, IxSubtitleView::MODE_CAPTION, track);
    view->Show(3);
    EXPECT_TRUE(screenshot::MatchesReference(Render(sheet)));
}

TEST_F(SubtitleViewScreenshot, CaptionListWithTheCurrentCaptionHighlighted)
{
    const IxCaptionTrack track = MovieCaptions();
    IxSubtitleView* view = MakeView(RECT{40, 40, 760, 300}, IxSubtitleView::MODE_LIST, track);
    view->SetCurrentColour(RGB(255, 220, 0));
    view->Show(6);
    EXPECT_TRUE(screenshot::MatchesReference(Render(sheet)));
}

} // namespace

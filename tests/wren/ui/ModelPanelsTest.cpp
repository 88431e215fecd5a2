// The parts bound to a model beside the sheet: the progress bar (range,
// thumb, drag), the video panel (current panel, the hold of its controls by
// the model's notifications) and the overlay layer (shown and hidden with
// the shell's broadcasts, auto-hide and holds on the manual clock).
#include "Source/base/ShellIds.h"
#include "Source/ui/ColorPanel.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/VideoPanel.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/SourceSheetFixture.h"

#include <memory>

namespace {

using namespace sheettest;

using ModelProgressBarTest = SourceSheetFixture;

// The bar maps the model's position onto a track that starts at pixel 8. Half of a length of 100
// puts the thumb 242 pixels in (8 + 242), and a quarter puts it 121 pixels in. With no thumb, the
// pixel reads one before the track start.
TEST_F(ModelProgressBarTest, ThumbFollowsThePositionAndNoneBeyondTheLength)
{
    struct Row {
        int length;
        int position;
        int range;
        int pixel; // -1 + track start: no thumb
    };
    const Row rows[] = {
        {100, 50, 100, 8 + 242}, {100, 0, 100, 8}, {100, -1, 100, 7}, // unknown position: no thumb
        {60, 65, 0, 7},                                               // beyond the length: no range, no thumb
        {0, -1, 0, 7},
    };
    // One sheet serves every row, so each row's length notification must reset both the range and
    // the thumb by itself.
    MakeSheet();
    Push();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        // Only the length is posted, yet the expected pixel depends on the position too. The
        // length notification therefore makes the bar read both values from the model's state.
        model->s.length = row.length;
        model->s.position = row.position;
        Post(SMN_LENGTH, row.length);
        EXPECT_EQ(bar->GetRange(), row.range);
        EXPECT_EQ(bar->GetPixel(), row.pixel);
    }
    // A position notification moves the thumb by its value.
    model->s.length = 100;
    // The last row left the range at 0, so the length is posted again before the position
    // notification is tried.
    Post(SMN_LENGTH, 100);
    Post(SMN_POSITION, 25);
    EXPECT_EQ(bar->GetPixel(), 8 + 121);
}

// Moving the pointer 50 pixels right from the thumb moves the position from 50 to 60. The drag
// pauses first and plays again only after release; both seeks name 60.
TEST_F(ModelProgressBarTest, DraggingTheThumbPausesSeeksAndPlaysOn)
{
    model->s.length = 100;
    model->s.position = 50;
    MakeSheet();
    Push();
    // Empties the call log so that only the calls made by the drag are compared.
    Take();
    // The thumb stands at 150 + 250 on screen.
    Down(400, 341);
    Move(450, 341);
    Up(450, 341);
    EXPECT_EQ(Take(), (Log{"pause", "seek 60", "seek 60", "play"}));
}

class VideoPanelTest : public SourceSheetFixture {
protected:
    CVideoPanel* AddPanel()
    {
        // The video panel fills the sheet from y 100 to 320, and a 40-pixel red box under
        // kIxIdlePanelId sits at its top.
        auto* panel = Place(sheet, new CVideoPanel(3000, model, nullptr, nullptr), 3500, RECT{0, 100, 800, 320});
        Place(panel, new frametest::ColorBox(0, RECT{}, frametest::kRed), kIxIdlePanelId, RECT{0, 0, 800, 40});
        return panel;
    }
};

TEST_F(VideoPanelTest, IsTheCurrentPanelWhileAttached)
{
    MakeSheet();
    CVideoPanel* panel = AddPanel();
    // A panel that is made but not yet pushed is not current. It becomes current only while its
    // layer is attached.
    EXPECT_EQ(CVideoPanel::GetCurrent(), nullptr);
    Push();
    EXPECT_EQ(CVideoPanel::GetCurrent(), panel);
    frame->PopLayer(kSheetId);
    Pump();
    // The pop took the sheet down, so the fixture stops holding it.
    sheet = nullptr;
    EXPECT_EQ(CVideoPanel::GetCurrent(), nullptr);
}

// Rows run in order and the hold carries over from row to row, so each expectation depends on the
// row before it. For example, SMN_PANELHOLDIF with 0 after a release leaves the controls free,
// while the same notification with 1 holds them.
TEST_F(VideoPanelTest, TheModelsNotificationsHoldAndReleaseTheControls)
{
    struct Row {
        int kind;
        LPARAM value;
        BOOL showsVideo;
        bool held;
    };
    const Row rows[] = {
        {SMN_VIDEOSUSPENDED, 1, TRUE, true}, {SMN_VIDEOVISIBLE, 0, TRUE, false},   {SMN_PANELHOLD, 0, TRUE, true},
        {SMN_PANELRELEASE, 0, FALSE, true}, // no video: stays held
        {SMN_PANELRELEASE, 0, TRUE, false},  {SMN_PANELHOLDIF, 0, TRUE, false},    {SMN_PANELHOLDIF, 1, TRUE, true},
        {SMN_PANELRELEASEIF, 0, TRUE, true}, {SMN_PANELRELEASEIF, 1, TRUE, false}, {SMN_PANELHOLD2, 0, TRUE, true},
        {SMN_PANELRELEASE2, 0, TRUE, false}, {SMN_PANELHOLD, 0, TRUE, true},       {SMN_PANELRELEASE3, 0, TRUE, false},
    };
    MakeSheet();
    CVideoPanel* panel = AddPanel();
    Push();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The video status is set before each post because a release with no video shown leaves
        // the controls held.
        model->SetStatusBits(row.showsVideo ? DWORD{SMS_VIDEOON} : DWORD{0});
        Post(row.kind, row.value);
        EXPECT_EQ(panel->GetHolder() != 0, row.held);
    }
    // Released, the controls go after the idle time; held, they stay.
    Post(SMN_PANELHOLD, 0);
    Tick(3000);
    EXPECT_TRUE(panel->IsPanelShown());
    model->SetStatusBits(SMS_VIDEOON);
    Post(SMN_PANELRELEASE, 0);
    Tick(3000);
    EXPECT_FALSE(panel->IsPanelShown());
    // Clears the video bit so that no status set here outlives the test.
    model->SetStatusBits(0);
}

class OverlaySheetTest : public frametest::FrameScreenshotTest {
protected:
    static constexpr int kOverlayId = FID_OSD;
    static constexpr int kPage = 3031;
    // The overlay with one page holding one child (hidden when asked).
    COverlaySheet* Make(int autoHide, bool childVisible)
    {
        // autoHide is the time in milliseconds the overlay stays shown once it has a visible page.
        overlay = new COverlaySheet(autoHide);
        overlay->SetId(kOverlayId);
        overlay->SetRectNow(RECT{0, 380, 800, 480});
        // The overlay starts hidden with its pending flag cleared; the first argument sets flags
        // and the second clears them.
        overlay->SetFlags(IXF_HIDDEN, IXF_PENDING);
        auto* page = new frametest::Sheet(kPage, RECT{0, 0, 800, 100});
        page->Add(1, RECT{100, 20, 300, 80}, frametest::kGreen)
            ->SetFlags(childVisible ? DWORD{0} : DWORD{IXF_HIDDEN}, 0);
        overlay->AddPage(page);
        EXPECT_TRUE(frame->PushLayer(overlay, nullptr, IXLAYER_OVERLAY));
        Pump();
        return overlay;
    }
    void Tick(int ms)
    {
        // The manual clock starts at 100000 and moves only here. Pump lets timers that are now due
        // fire before the test checks anything.
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
    }
    // The shell's broadcasts heard, as "330 331 ...".
    std::string Heard()
    {
        std::string out;
        for (auto* l : {shown.get(), hidden.get()})
            for (const auto& h : l->heard) {
                EXPECT_EQ(h.kind, AEV_DEFAULT);
                EXPECT_EQ(h.value, kOverlayId);
            }
        for (std::size_t i = 0; i < shown->heard.size(); ++i)
            out += "330 ";
        for (std::size_t i = 0; i < hidden->heard.size(); ++i)
            out += "331 ";
        shown->heard.clear();
        hidden->heard.clear();
        return out;
    }
    // Each TRUE adds a hold and each FALSE drops one.
    void Hold(BOOL on) { Queue(IXA_INDICATOREVENT, on); }
    // Queues the action and delivers it, with the timers it set.
    void Queue(int id, LPARAM value)
    {
        PushGlobalAction(id, AEV_DEFAULT, value);
        // Draining the queue delivers the action at once. Syncing the timers registers any timer
        // it set, so that the next Tick can fire that timer.
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
    }
    void SetPage(int at, int page)
    {
        // The page change is handled at once and its auto-hide timer is synced, just as in Queue.
        overlay->SetPage(at, page, 0);
        frame->SyncTimers();
    }

    platform::ManualClock clock{100000};
    void SetUp() override
    {
        FrameScreenshotTest::SetUp();
        // The listeners are made after the base set-up and dropped before its tear-down, so they
        // exist only while the frame does.
        shown = std::make_unique<frametest::ActionListener>(ACMD_OSDSHOWN);
        hidden = std::make_unique<frametest::ActionListener>(ACMD_OSDHIDDEN);
    }
    void TearDown() override
    {
        shown.reset();
        hidden.reset();
        FrameScreenshotTest::TearDown();
    }

    std::unique_ptr<frametest::ActionListener> shown;
    std::unique_ptr<frametest::ActionListener> hidden;
    COverlaySheet* overlay = nullptr;
};

TEST_F(OverlaySheetTest, ShowsItsPageAndHidesAfterItsTime)
{
    Make(5000, true);
    SetPage(2, kPage);
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_EQ(Heard(), "330 ");
    // The visible area is the shown child's rectangle, x 100 to 300, and not the whole overlay.
    EXPECT_EQ(overlay->GetVisibleArea().left, 100);
    EXPECT_EQ(overlay->GetVisibleArea().right, 300);
    // Hiding needs the full 5000 ms. At 4999 ms the overlay is still shown, and one more
    // millisecond hides it.
    Tick(4999);
    EXPECT_TRUE(overlay->IsShown());
    Tick(1);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(Heard(), "331 ");
    // Shown again by the shell's show action.
    Queue(ACMD_OVERLAYSHOW, 0);
    EXPECT_EQ(Heard(), "330 ");
}

TEST_F(OverlaySheetTest, WithNothingVisibleItNeverShowsNorBroadcasts)
{
    // The page's only child is hidden, so neither setting the page nor clearing it to 0 may show
    // the overlay.
    Make(5000, false);
    SetPage(2, kPage);
    SetPage(2, 0);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(Heard(), "");
}

TEST_F(OverlaySheetTest, HoldsKeepItPastItsTimeUntilTheLastIsReleased)
{
    Make(5000, true);
    SetPage(2, kPage);
    Heard();
    // Two holds need two releases. After the first release the overlay is still held past a
    // further 6000 ms.
    Hold(TRUE);
    Hold(TRUE);
    Tick(6000);
    EXPECT_TRUE(overlay->IsShown());
    Hold(FALSE);
    Tick(6000);
    EXPECT_TRUE(overlay->IsShown());
    // The 5000 ms count restarts at this release, not at the page change.
    Hold(FALSE); // the last: the time starts again
    Tick(4999);
    EXPECT_TRUE(overlay->IsShown());
    Tick(1);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(Heard(), "331 ");
}

TEST_F(OverlaySheetTest, AHoldShowsAHiddenOverlayAndDisableDropsTheHolds)
{
    Make(5000, true);
    SetPage(2, kPage);
    Tick(5000);
    Heard();
    Hold(TRUE);
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_EQ(Heard(), "330 ");
    // Disable hides the overlay and drops both holds at once. After that, the shell's show action
    // brings nothing back.
    overlay->Disable();
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(overlay->GetHoldCount(), 0);
    EXPECT_EQ(Heard(), "331 ");
    Queue(ACMD_OVERLAYSHOW, 0);
    EXPECT_EQ(Heard(), "");
}

TEST_F(OverlaySheetTest, HiddenForNavigationFirstItStaysHidden)
{
    Make(5000, true);
    // Set before the page arrives, this flag keeps the overlay hidden, so neither a show nor a
    // broadcast happens.
    overlay->SetHiddenForNaviFirst(TRUE);
    SetPage(2, kPage);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(Heard(), "");
}

TEST(OverlayBarPageTest, EveryPageButAtStartBackOrFromTheMovieScreen)
{
    struct Row {
        int at, page, extra;
        BOOL shown;
    };
    // Only the first row is accepted. The start and back positions refuse the page, page 0 is
    // refused, and so is any page that comes from the movie screen.
    const Row rows[] = {
        {2, 3031, 0, TRUE}, {OVC_START, 3031, 0, FALSE},     {OVC_BACK, 3031, 0, FALSE},
        {2, 0, 0, FALSE},   {2, 3031, OVC_MOVIEVIEW, FALSE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(COverlaySheet::OsdBarAcceptsPage(row.at, row.page, row.extra), row.shown)
            << row.at << " " << row.extra;
}

// A colour panel with hooks that count.
class CountingPanel : public CColorPanel {
public:
    using CColorPanel::CColorPanel;
    // Each hook appends its name to log, so the test can check both which hooks ran and in what
    // order.
    void PanelAttached() override { log += "attached "; }
    void PanelResumed() override { log += "resumed "; }
    void PanelDetached() override { log += "detached "; }
    std::string log;
};

using ColorPanelTest = frametest::FrameScreenshotTest;

TEST_F(ColorPanelTest, MakesItsBackgroundOnceAndRunsItsHooks)
{
    // The same checks run once with a colour and once with kNoBackground, which must give no
    // background image.
    for (COLORREF colour : {RGB(40, 120, 200), CColorPanel::kNoBackground}) {
        auto* panel = new CountingPanel(colour);
        panel->SetId(600);
        panel->SetRectNow(RECT{100, 100, 300, 200});
        panel->SetFlags(0, IXF_PENDING);
        ASSERT_TRUE(frame->PushLayer(panel, nullptr, IXLAYER_SCREEN));
        Repaint();
        // The background is made once, at the panel's size.
        IxImage* background = panel->GetBackground();
        EXPECT_EQ(background != nullptr, colour != CColorPanel::kNoBackground);
        if (background) {
            SIZE size{0, 0};
            // The image writes its size into the SIZE through the pointer. The panel's rectangle
            // of 200 by 100 must come back unchanged.
            background->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
            EXPECT_EQ(size.cx, 200);
            EXPECT_EQ(size.cy, 100);
        }
        // A push followed by one repaint runs attach and resume once each.
        EXPECT_EQ(panel->log, "attached resumed ");
        frame->PopLayer(600);
        Pump();
    }
}

} // namespace

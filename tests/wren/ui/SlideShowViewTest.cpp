// The slide-show view: the zoom kept between 1 and the maximum with its
// buttons, the panning of a zoomed picture kept without gaps, and the
// slide show's limit (a limit of 1 ends at the first tick).
#include "Source/ui/SlideShowView.h"

#include "Lib_cpp/controls/StateButton.h"
#include "platform/media/MediaWriter.h"
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

namespace {

// Layer id given to the view; TearDown pops the layer by this id.
constexpr int kViewId = 9302;
// Maximum zoom handed to the view; SetZoom clamps every request into 1 to this value.
constexpr int kMaxZoom = 3;

class PhotoModel : public mediatest::TestMediaModel {
public:
    PhotoModel() : TestMediaModel(nullptr, nullptr, 0) {}
};

// Counts the slides and the ends instead of moving the model.
class CountingView : public CSlideShowView {
public:
    using CSlideShowView::CSlideShowView;
    // Counters read by the tests; nextAnswer is what every NextSlide call returns until a test
    // changes it.
    int slides = 0;
    int ends = 0;
    BOOL nextAnswer = TRUE;

protected:
    // Counts the call and reports nextAnswer; a FALSE return is what ends the show in the last
    // limit case.
    BOOL NextSlide(BOOL) override
    {
        ++slides;
        return nextAnswer;
    }
    void SlideShowEnded(BOOL) override { ++ends; }
};

class SlideShowViewTest : public mediatest::MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        // Writes a one-frame 64x48 MJPEG file under the unit's host folder, so the model has a
        // real picture to target.
        const std::filesystem::path host = unit.Host("NAND/photo.jpg");
        std::filesystem::create_directories(host.parent_path());
        platform::media::MediaWriteSpec picture;
        picture.container = "mjpeg";
        picture.videoCodec = "mjpeg";
        picture.width = 64;
        picture.height = 48;
        picture.frames = picture.fps = 1;
        ASSERT_TRUE(platform::media::WriteMedia(host.string(), picture));
        photos = new PhotoModel;
        IxStringArray list;
        // The device-side path of the file just written, in the backslash form the model's list
        // takes.
        list.AddText(u"\\NAND\\photo.jpg");
        photos->Targets().RebuildFromFolder(list, FALSE);
        photos->Targets().SetTarget(nullptr);
        view = new CountingView(photos, kMaxZoom, 50, 40, 3000);
        view->SetId(kViewId);
        view->SetRectNow(RECT{0, 0, 400, 300});
        // One state button for each id from SSV_ZOOMOUT to SSV_ZOOMRESET, laid out 30 px apart;
        // the loop relies on those ids being consecutive.
        for (int id = SSV_ZOOMOUT; id <= SSV_ZOOMRESET; ++id) {
            auto* button = new IxStateButton(0, 0);
            button->SetId(id);
            button->SetRectNow(RECT{10 + 30 * (id - SSV_ZOOMOUT), 10, 30 + 30 * (id - SSV_ZOOMOUT), 30});
            view->AddChild(button);
        }
        // Pushed and settled in SetUp, so every test starts with a laid-out view at zoom 1.
        ASSERT_TRUE(frame->PushLayer(view, nullptr, IXLAYER_SCREEN));
        Settle();
    }
    void TearDown() override
    {
        // Popped only if still shown, then settled before the model's reference is released.
        if (frame->IsLayerShown(kViewId))
            frame->PopLayer(kViewId);
        Settle();
        photos->Release();
        MediaFixture::TearDown();
    }
    IxElement* Button(int id) { return view->FindElement(IXFIND_ID, id, nullptr, view, view); }

    PhotoModel* photos = nullptr;
    CountingView* view = nullptr;
};

TEST_F(SlideShowViewTest, ZoomStaysBetweenOneAndTheMaximum)
{
    // Each case gives the requested zoom, the zoom kept, whether zoom-out and zoom-in are enabled,
    // and whether reset is visible. A request of 5 keeps 3 and disables zoom-in; 0 and -4 keep 1,
    // disable zoom-out and hide reset.
    const struct {
        int asked, zoom;
        bool out, in, reset;
    } cases[] = {
        {2, 2, true, true, true},    {5, 3, true, false, true}, {0, 1, false, true, false},
        {-4, 1, false, true, false}, {3, 3, true, false, true}, {1, 1, false, true, false},
    };
    for (const auto& c : cases) {
        view->SetZoom(c.asked);
        EXPECT_EQ(view->GetZoom(), c.zoom) << c.asked;
        EXPECT_EQ(!Button(SSV_ZOOMOUT)->HasFlag(IXF_DISABLED), c.out) << c.asked;
        EXPECT_EQ(!Button(SSV_ZOOMIN)->HasFlag(IXF_DISABLED), c.in) << c.asked;
        EXPECT_EQ(!Button(SSV_ZOOMRESET)->HasFlag(IXF_HIDDEN), c.reset) << c.asked;
    }
}

TEST_F(SlideShowViewTest, AZoomedPictureKeepsItsCentreAndPansWithoutGaps)
{
    // At zoom 1 the picture rectangle fills the whole 400x300 view.
    EXPECT_EQ(view->GetPictureRect().right - view->GetPictureRect().left, 400);
    EXPECT_EQ(view->GetPictureRect().bottom - view->GetPictureRect().top, 300);
    // Zoom 2 makes the picture 800x600, centred at (400-800)/2 = -200 and (300-600)/2 = -150. A
    // pan of (50,40) gives -150 and -110. Left is clamped at 0, and the far edges at 400-800 =
    // -400 and 300-600 = -300.
    view->SetZoom(2);
    const struct {
        int dx, dy;
        LONG left, top;
    } steps[] = {
        {0, 0, -200, -150},         // zoomed about the centre
        {50, 40, -150, -110},       // a step right and down
        {1000, 0, 0, -110},         // never a gap on the left
        {-5000, -5000, -400, -300}, // nor on the right or below
    };
    for (const auto& s : steps) {
        view->Pan(s.dx, s.dy);
        EXPECT_EQ(view->GetPictureRect().left, s.left) << s.dx << "," << s.dy;
        EXPECT_EQ(view->GetPictureRect().top, s.top) << s.dx << "," << s.dy;
    }
    // Returning to zoom 1 puts the picture back at the view's origin.
    view->SetZoom(1);
    EXPECT_EQ(view->GetPictureRect().left, 0);
}

TEST_F(SlideShowViewTest, TheSlideShowEndsAtItsLimit)
{
    // Limit 1 ends on the first tick with no slide shown; a limit of 3 shows two slides and ends
    // on the third tick; a limit of 0 acts as 1; a failed NextSlide ends the show on the same
    // tick.
    const struct {
        int limit;
        BOOL next;
        int ticks, slides, ends;
    } cases[] = {
        {1, TRUE, 1, 0, 1},  // a limit of 1 ends at the first tick
        {3, TRUE, 2, 2, 0},  // two slides, no end yet
        {3, TRUE, 3, 2, 1},  // the third tick ends it
        {0, TRUE, 1, 0, 1},  // no limit below 1
        {5, FALSE, 1, 1, 1}, // a slide that fails ends it
    };
    for (const auto& c : cases) {
        // The same view is reused across the cases, so the counters are reset and the show is
        // stopped after each case.
        view->slides = view->ends = 0;
        view->nextAnswer = c.next;
        view->StartSlideShow(TRUE, 1000, c.limit);
        EXPECT_TRUE(view->IsSlideShowRunning());
        for (int i = 0; i < c.ticks; ++i)
            view->SlideTick();
        EXPECT_EQ(view->slides, c.slides) << c.limit << " " << c.ticks;
        EXPECT_EQ(view->ends, c.ends) << c.limit << " " << c.ticks;
        view->StopSlideShow();
    }
}

TEST_F(SlideShowViewTest, TheSlideShowButtonStartsTheDefaultShowAndStopsIt)
{
    // Zoomed first, so the test can check that starting the show from the button resets the zoom
    // to 1.
    view->SetZoom(2);
    view->ActionIsInvoked(SSV_SLIDESHOW, AEV_DEFAULT, 0);
    EXPECT_TRUE(view->IsSlideShowRunning());
    EXPECT_EQ(view->GetZoom(), 1);
    // The button starts the show with the default limit, which the view reports as kSlideLimit -
    // 1.
    EXPECT_EQ(view->GetSlideLimit(), kSlideLimit - 1);
    // A second press of the same button stops the running show.
    view->ActionIsInvoked(SSV_SLIDESHOW, AEV_DEFAULT, 0);
    EXPECT_FALSE(view->IsSlideShowRunning());
}

} // namespace

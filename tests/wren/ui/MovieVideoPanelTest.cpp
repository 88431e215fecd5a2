// The movie video panel: what it draws where (the surround around the
// video's rectangle and the inner picture in it, the surround alone, the
// inner picture alone) and when its control panel is held up or let go.
#include "Source/ui/MovieVideoPanel.h"

#include "Lib_cpp/image/Image.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

namespace {

// Paints a CMovieVideoPanel on the frame's screen layer and reads captured pixels to learn which
// of its two pictures covers a point, then drives the model's notices to check when the panel's
// holder is set. SetUp builds a PanelModel and the panel with a fixed id, rectangle and a
// one-colour picture for each role. Each case calls PanelModel::Set before sampling or notifying,
// so the panel always reads the case's status, video rectangle and trick bits. At forces a repaint
// before every capture, and TearDown pops the layer if it is still shown and then releases the
// model.
constexpr int kPanelId = 9301;
// The panel spans x 100 to 700 and y 50 to 450, and every sample point in the cases, (150, 80)
// through (400, 300), lies inside it, so an answer of '?' means neither picture was painted there.
constexpr RECT kPanel{100, 50, 700, 450};
// These two colours must stay in step with the pixel values At compares a capture against; change
// one and At answers '?' everywhere.
constexpr COLORREF kInner = RGB(0, 255, 0);
constexpr COLORREF kSurround = RGB(255, 0, 0);

class PanelModel : public mediatest::TestMediaModel {
public:
    PanelModel() : TestMediaModel(nullptr, nullptr, 0) {}
    // The model plays with the status bits, the video's rectangle on the
    // screen and the trick bits.
    void Set(DWORD status, RECT video, DWORD trick)
    {
        m_dwStatus = status;
        // The state is forced to MMS_PLAYING on every call, so between cases only the status bits,
        // the rectangle and the trick bits vary.
        m_nState = MMS_PLAYING;
        // The rectangle is in screen coordinates, like kPanel; RECT{} gives an empty one, which
        // the first test's third case shows leaves the whole panel painted with the surround.
        Video().SetRectangle(0, video.left, video.top, video.right, video.bottom);
        TrickPlay().SetBits(trick);
    }
    using IxModel::Notify;
};

class MovieVideoPanelTest : public mediatest::MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        panelModel = new PanelModel;
        panel = new CMovieVideoPanel(panelModel, 3000);
        panel->SetId(kPanelId);
        panel->SetRectNow(kPanel);
        panel->SetPictures(new IxColorImage(kInner, 10, 10), new IxColorImage(kSurround, 10, 10));
    }
    void TearDown() override
    {
        // Guarded because Show's ASSERT returns early when the push fails, and then there is no
        // layer to pop.
        if (frame->IsLayerShown(kPanelId))
            frame->PopLayer(kPanelId);
        // Runs Settle before the model is released.
        Settle();
        panelModel->Release();
        MediaFixture::TearDown();
    }
    void Show()
    {
        // A failing ASSERT here ends only this helper, not the test that called it, so the test
        // goes on and its later checks fail.
        ASSERT_TRUE(frame->PushLayer(panel, nullptr, IXLAYER_SCREEN));
        Settle();
    }
    // The colour drawn at a screen point: 'i' inner, 's' surround, '?' else.
    char At(int x, int y)
    {
        // Invalidates the whole window without erasing and pumps, so the capture shows the model's
        // current case rather than the previous case's paint.
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        const std::uint32_t pixel = screenshot::CaptureScreen().At(x, y);
        if (pixel == 0x00FF00)
            return 'i';
        if (pixel == 0xFF0000)
            return 's';
        return '?';
    }

    PanelModel* panelModel = nullptr;
    CMovieVideoPanel* panel = nullptr;
};

TEST_F(MovieVideoPanelTest, DrawsTheVideoFramedTheSurroundOrTheInnerPicture)
{
    Show();
    const RECT video{200, 100, 400, 300};
    const struct {
        const char* what;
        DWORD status;
        RECT video;
        POINT outside, inside;
        char outsideShows, insideShows;
    } cases[] = {
        {"video in its rectangle", MMSB_VIDEOSHOWN, video, {150, 80}, {300, 200}, 's', 'i'},
        {"the rectangle's right and bottom edges", MMSB_VIDEOSHOWN, video, {400, 300}, {399, 299}, 's', 'i'},
        {"video without a rectangle", MMSB_VIDEOSHOWN, RECT{}, {150, 80}, {300, 200}, 's', 's'},
        {"no video", 0, video, {150, 80}, {300, 200}, 'i', 'i'},
        {"video held", MMSB_VIDEOSHOWN | MMSB_HOLD, video, {150, 80}, {300, 200}, 'i', 'i'},
        {"video under the overlay", MMSB_VIDEOSHOWN | MMSB_OVERLAY, video, {150, 80}, {300, 200}, 'i', 'i'},
    };
    // Every case reuses the one shown panel; only the model changes, and At repaints before each
    // sample. In the edge case, (400, 300) lies just past the rectangle's right and bottom edges
    // and is surround, while (399, 299) lies inside and is inner, so the rectangle's right and
    // bottom edges are exclusive.
    for (const auto& c : cases) {
        panelModel->Set(c.status, c.video, 0);
        EXPECT_EQ(At(c.outside.x, c.outside.y), c.outsideShows) << c.what;
        EXPECT_EQ(At(c.inside.x, c.inside.y), c.insideShows) << c.what;
    }
}

TEST_F(MovieVideoPanelTest, ThePanelIsHeldUntilTheVideoShows)
{
    // Set before Show so that, at attach, the panel sees no video and takes its holder, as the
    // first check expects.
    panelModel->Set(0, RECT{}, 0);
    Show();
    EXPECT_NE(panel->GetHolder(), 0) << "no video at attach: held";
    const struct {
        const char* what;
        DWORD status;
        DWORD trick;
        int notice;
        LPARAM value;
        bool held;
    } steps[] = {
        {"the video shows", MMSB_VIDEOSHOWN, 0, MMN_VIDEOSHOWN, 0, false},
        {"a file is prepared", MMSB_VIDEOSHOWN, 0, MME_PREPARING, 3, true},
        {"the overlay goes with the video shown", MMSB_VIDEOSHOWN, 0, MMN_OVERLAYOFF, 0, false},
        {"a skip begins", MMSB_VIDEOSHOWN, MTB_SKIP, MMN_SKIPBEGIN, 3, true},
        {"a skip ends while skipping still", MMSB_VIDEOSHOWN, MTB_SKIP, MMN_SKIPEND, 3, true},
        {"the skip is over", MMSB_VIDEOSHOWN, 0, MMN_SKIPEND, 3, false},
        {"a step search begins: not held", MMSB_VIDEOSHOWN, 0, MMN_SEARCHBEGIN, 0, false},
        {"a continuous search begins", MMSB_VIDEOSHOWN, MTB_FASTSEARCH, MMN_SEARCHBEGIN, 1, true},
        {"it ends", MMSB_VIDEOSHOWN, 0, MMN_SEARCHEND, 1, false},
        {"automatic stepping", MMSB_VIDEOSHOWN, MTB_AUTOSTEP, MMN_AUTOSTEPBEGIN, 3, true},
        {"its end with the video hidden", 0, 0, MMN_AUTOSTEPEND, 0, true},
    };
    // The steps run in order on one panel, so each starts from the previous step's holder. The
    // trick bit decides the skip: MMN_SKIPEND with MTB_SKIP still set keeps the holder, and only
    // the later MMN_SKIPEND without it lets go. The last step ends automatic stepping with the
    // video hidden, and the panel stays held.
    for (const auto& s : steps) {
        panelModel->Set(s.status, RECT{}, s.trick);
        // The notice goes straight to the panel through Notify; Settle then runs whatever the
        // panel queued before GetHolder is read.
        panelModel->Notify(s.notice, s.value);
        Settle();
        EXPECT_EQ(panel->GetHolder() != 0, s.held) << s.what;
    }
}

} // namespace

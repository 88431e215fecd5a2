// The shared popups on a frame window with the manual clock: which rows,
// buttons and background each style and button set shows, what the owner
// hears for OK, Cancel, a touch, the time-out and the popup being taken
// away, the windowed popup's step over the navigation map, the OK and
// capture popups' closing, the capture file names, and screenshots with the
// unit's pictures and fonts (and without the pictures).
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/OkPopup.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/WindowedMessagePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/App.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Clock.h"
#include "platform/io/File.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
using frametest::ActionListener;

using popuptest::kPopupId;

// Tests the message, windowed, OK and capture popups and the capture-file helpers. PopupTest opens
// a temporary unit and, unless told otherwise, copies the popups' pictures into it before the
// frame starts; it then fills the unit fonts and listens both for the popup id's notices and for
// FID_EXT_VC_SHOWVIEW. Open shows a popup at a box and repaints it, Tap presses, releases and
// settles, and Child and Place find a child by id and give its top-left corner. Layout tests read
// child positions, notice tests compare Notices with a table, screenshot tests compare captures
// with references, and CaptureFileTest works on files in its own unit with no frame.
std::string Narrow(const IxString& text)
{
    std::string out;
    for (LPCWSTR p = text.Text(); *p; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

// The popups' pictures as the build drew them, copied into the test's unit.
void CopyPopupPictures(const std::string& root)
{
    // The pictures come from the build's asset unit and land in the same relative folder under the
    // test unit's root, where the popups look for them.
    const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
    const fs::path to = fs::path(root) / "NAND" / "Wren" / "Images";
    for (const char* file :
         {"Bluetooth/biginfo_popup.bmp", "Bluetooth/popup_ok_btn_nor.bmp", "Bluetooth/popup_ok_btn_sel.bmp",
          "Setting/question_popup.bmp", "Setting/popup_two_ok_btn_all.bmp", "Setting/popup_two_cancel_btn_all.bmp",
          "PIP/HD_Warning.bmp", "DVD/dvd_capture_popup.bmp"}) {
        // Each picture sits in its own subfolder, so the folder is made first; copy_file does not
        // create folders.
        fs::create_directories((to / file).parent_path());
        // Overwriting lets a second run into the same unit go through; a picture missing from the
        // assets makes copy_file throw and fails SetUp.
        fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
    }
}

// Keeps a popup whose layer it owned when the layer goes, so that the test
// can look at what the popup left behind.
class Keeper : public IxElement {
public:
    ~Keeper() override { delete kept; }
    LRESULT OnEvent(int code, LPARAM param) override
    {
        // On either event the param is the popup whose layer went. The keeper drops its
        // IXF_OWNSLAYER flag, deletes anything it kept before and keeps the new popup, so it holds
        // at most one and deletes it with itself.
        if (code == IXEV_LAYERCLOSED || code == IXEV_HANDBACK) {
            m_dwFlags &= ~IXF_OWNSLAYER;
            delete kept;
            kept = reinterpret_cast<IxElement*>(param);
            return 0;
        }
        return IxElement::OnEvent(code, param);
    }
    void Draw(IxPaintRecord*) override {}
    IxElement* kept = nullptr;
};

class TestWindowedPopup : public CWindowedMessagePopup {
public:
    using CWindowedMessagePopup::CWindowedMessagePopup;
    int naviState = 0;

protected:
    // The rows set naviState before the popup is shown, which chooses what the popup does with the
    // navigation map when its layer goes.
    int NaviState() const override { return naviState; }
};

// The OK popup with its children open to the test.
class TestOkPopup : public COkPopup {
public:
    using COkPopup::COkPopup;
    using IxView::EachChild;
};

// Makes the frame window the application's main window, which the windowed
// popup's own window hands its paint and input to.
class PopupApp : public IxApp {
public:
    PopupApp() : IxApp(kFrameClass) {}
    // Returns no window; the frame window the fixture makes is the one the application takes as
    // its main window.
    HWND InitInstance() override { return nullptr; }
    static constexpr LPCWSTR kFrameClass = u"FrameWindowTestClass";
};

class PopupTest : public popuptest::PopupFrameTest {
protected:
    // Only WindowedPopupTest asks for the main window, and only PopupWithoutPicturesTest turns the
    // pictures off.
    explicit PopupTest(bool pictures = true, bool mainWindow = false) : m_bPictures(pictures)
    {
        if (mainWindow)
            app = std::make_unique<PopupApp>();
    }
    void SetUp() override
    {
        // The unit must be open before the pictures are copied into it and before the frame starts
        // on it.
        ASSERT_TRUE(unit.IsOpen());
        if (m_bPictures)
            CopyPopupPictures(unit.Root());
        PopupFrameTest::SetUp();
        // Runs after the base SetUp, because the frame's font table exists only once the frame
        // does.
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        heard = std::make_unique<ActionListener>(kPopupId);
        // Hears the request for the navigation program to show itself, which the windowed popup
        // sends in one navigation state.
        shows = std::make_unique<ActionListener>(FID_EXT_VC_SHOWVIEW);
        Repaint();
    }
    void TearDown() override
    {
        while (frame->IsLayerShown(kPopupId))
            frame->PopLayer(kPopupId);
        Pump();
        heard.reset();
        shows.reset();
        // The keeper goes after the listeners and is deleted together with any popup it kept.
        keeper.reset();
        // Without a main window the base tears the frame down; with one, the frame window is
        // closed here by its class instead.
        if (!app) {
            PopupFrameTest::TearDown();
            return;
        }
        // The main window's object goes with the window.
        ReleaseCapture();
        frametest::CloseFrameWindow(hwnd, PopupApp::kFrameClass);
    }
    // Shows the popup at the standard box and paints it (which starts its
    // time-out).
    // (A windowed popup takes the level of a top layer: 1.)
    template <class P> P* Open(P* popup, const RECT& rect = kMessageBox, IxElement* owner = nullptr)
    {
        // The level is chosen at compile time from the popup's type: 1 for a child-window view, -1
        // for any other.
        EXPECT_TRUE(popup->Show(owner, kPopupId, rect, std::is_base_of_v<IxChildWindowView, P> ? 1 : -1));
        Repaint();
        return popup;
    }
    bool IsOpen() const { return frame->IsLayerShown(kPopupId) != nullptr; }
    void Tap(int x, int y)
    {
        Down(x, y);
        Up(x, y);
        Settle();
    }
    static IxElement* Child(IxElement* popup, int id)
    {
        return popup->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
    }
    // A child's left edge and top in the popup, or {-1, -1} when missing.
    static POINT Place(IxElement* popup, int id)
    {
        // A missing child gives {-1, -1}, which the button table uses for a button the set does
        // not have.
        IxElement* child = Child(popup, id);
        if (!child)
            return POINT{-1, -1};
        RECT rc;
        child->GetRect(&rc);
        return POINT{rc.left, rc.top};
    }

    std::unique_ptr<PopupApp> app;
    TempUnit unit{"wren-popups"};
    std::unique_ptr<ActionListener> shows;
    std::unique_ptr<Keeper> keeper;

private:
    bool m_bPictures;
};

// ---------------------------------------------------------------------------
// What shows

TEST(PopupLinesTest, TextIsCutIntoRowsAtEveryKindOfBreak)
{
    // SplitPopupLines returns every line, even those past the third, and PopupRowCount caps the
    // rows at three: "A\nB\nC\nD" gives four lines and three rows. A trailing break adds no empty
    // line ("A\n" gives one), and empty text gives no line but still one row. A given count of 1
    // to 3 is kept even above the line count (3 with two lines gives 3); 7 and -2 fall back to the
    // text's count, so -2 with four lines gives 3.
    const struct {
        const char16_t* text;
        int given;
        std::vector<std::string> lines;
        int rows;
    } cases[] = {
        {u"", 0, {}, 1},
        {u"A", 0, {"A"}, 1},
        {u"A\r\nB", 0, {"A", "B"}, 2},
        {u"A\rB", 0, {"A", "B"}, 2},
        {u"A\n\nB", 0, {"A", "", "B"}, 3},
        {u"A\nB\nC\nD", 0, {"A", "B", "C", "D"}, 3}, // the fourth line is not shown
        {u"A\n", 0, {"A"}, 1},
        {u"A\nB", 3, {"A", "B"}, 3}, // the third row stays empty
        {u"A\nB", 1, {"A", "B"}, 1},
        // Counts the popup has no rows for fall back to the text's.
        {u"A\nB", 7, {"A", "B"}, 2},
        {u"A\nB\nC\nD", -2, {"A", "B", "C", "D"}, 3},
    };
    for (const auto& c : cases) {
        IxStringArray lines;
        const int count = SplitPopupLines(c.text, &lines);
        std::vector<std::string> got;
        for (int i = 0; i < lines.Count(); ++i)
            got.push_back(Narrow(lines.At(i)));
        EXPECT_EQ(got, c.lines) << Narrow(IxString(c.text));
        EXPECT_EQ(count, static_cast<int>(c.lines.size()));
        EXPECT_EQ(PopupRowCount(c.given, count), c.rows) << Narrow(IxString(c.text)) << " given " << c.given;
    }
}

TEST_F(PopupTest, ButtonSetsAndStylesPickButtonsRowsAndBackground)
{
    // Positions are inside the popup: a single button at x 140, a pair at 10 and 270, all at y
    // 255. The one row stands at y 116 with buttons and at y 127 without. The background is
    // checked through BackgroundFor, not read from the shown popup, and the unknown style 9 with
    // set 8 gives neither a button nor a picture.
    const POINT none{-1, -1};
    const struct {
        int style;
        int buttons;
        POINT ok;
        POINT cancel;
        int firstRowY; // one row
        const WCHAR* background;
    } cases[] = {
        {MPS_INFORMATION, MPB_NONE, none, none, 127, CMessagePopup::kInformationImage},
        {MPS_INFORMATION, MPB_OK, {140, 255}, none, 116, CMessagePopup::kInformationImage},
        {MPS_QUESTION, MPB_OK2, {140, 255}, none, 116, CMessagePopup::kQuestionImage},
        {MPS_QUESTION, MPB_CANCEL, none, {140, 255}, 116, CMessagePopup::kQuestionImage},
        {MPS_QUESTION, MPB_CANCEL2, none, {140, 255}, 116, CMessagePopup::kQuestionImage},
        {MPS_QUESTION, MPB_OKCANCEL, {10, 255}, {270, 255}, 116, CMessagePopup::kQuestionImage},
        {MPS_INFORMATION, MPB_OKCANCEL2, {10, 255}, {270, 255}, 116, CMessagePopup::kInformationImage},
        {MPS_INFORMATION, MPB_OKCANCEL3, {10, 255}, {270, 255}, 116, CMessagePopup::kInformationImage},
        {9, 8, none, none, 127, nullptr}, // unknown style and set: no picture, no button
    };
    for (const auto& c : cases) {
        auto* popup = Open(new CMessagePopup(u"하나", c.style, 0, c.buttons, 0));
        const std::string what = "style " + std::to_string(c.style) + " set " + std::to_string(c.buttons);
        EXPECT_EQ(Place(popup, BTN_POPUP_OK).x, c.ok.x) << what;
        EXPECT_EQ(Place(popup, BTN_POPUP_OK).y, c.ok.y) << what;
        EXPECT_EQ(Place(popup, BTN_POPUP_CANCEL).x, c.cancel.x) << what;
        EXPECT_EQ(Place(popup, BTN_POPUP_CANCEL).y, c.cancel.y) << what;
        EXPECT_EQ(Place(popup, FID_POPUP_LINE1).y, c.firstRowY) << what;
        // The two-syllable text is a single line, so no second row is built.
        EXPECT_EQ(Child(popup, FID_POPUP_LINE2), nullptr) << what;
        const LPCWSTR background = CMessagePopup::BackgroundFor(c.style, nullptr);
        EXPECT_EQ(background ? Narrow(IxString(background)) : "", c.background ? Narrow(IxString(c.background)) : "")
            << what;
        // Popped and pumped so that the next case can show its popup under the same id.
        frame->PopLayer(kPopupId);
        Pump();
    }
    // The custom style's picture is the second text.
    EXPECT_EQ(Narrow(IxString(CMessagePopup::BackgroundFor(MPS_CUSTOM, u"\\x.bmp"))), "\\x.bmp");
    // An empty custom text gives no picture rather than an empty path.
    EXPECT_EQ(CMessagePopup::BackgroundFor(MPS_CUSTOM, u""), nullptr);
}

TEST_F(PopupTest, RowsStandAboveTheButtonsAndTakeTheirLines)
{
    // Rows stand 28 apart, and where the first row begins depends on the buttons and the row
    // count: two rows with OK start at 107, three without buttons at 109, three with OK and Cancel
    // at 98. A line count of 3 with one line fills the extra rows with empty text; a count of 9
    // falls back to the text's two rows.
    const struct {
        const char16_t* text;
        int lineCount;
        int buttons;
        std::vector<int> rowY;
        std::vector<std::string> texts;
    } cases[] = {
        {u"A\r\nB", 0, MPB_OK, {107, 135}, {"A", "B"}},
        {u"A\n\nB", 0, MPB_NONE, {109, 137, 165}, {"A", "", "B"}},
        {u"A\nB\nC\nD", 0, MPB_OKCANCEL, {98, 126, 154}, {"A", "B", "C"}},
        {u"A", 3, MPB_NONE, {109, 137, 165}, {"A", "", ""}},
        {u"A\nB", 9, MPB_OK, {107, 135}, {"A", "B"}}, // no row past the third id
    };
    for (const auto& c : cases) {
        auto* popup = Open(new CMessagePopup(c.text, MPS_INFORMATION, c.lineCount, c.buttons, 0));
        std::vector<int> ys;
        std::vector<std::string> texts;
        for (int id = FID_POPUP_LINE1; id <= FID_POPUP_LINE3; ++id) {
            // Only rows that exist and are static texts are collected, so the lists' length is the
            // number of rows built, which GetRowCount must match.
            if (auto* row = dynamic_cast<IxStaticText*>(Child(popup, id))) {
                ys.push_back(Place(popup, id).y);
                texts.push_back(Narrow(row->GetText()));
            }
        }
        EXPECT_EQ(ys, c.rowY) << Narrow(IxString(c.text));
        EXPECT_EQ(texts, c.texts) << Narrow(IxString(c.text));
        EXPECT_EQ(popup->GetRowCount(), static_cast<int>(c.rowY.size()));
        frame->PopLayer(kPopupId);
        Pump();
    }
}

// ---------------------------------------------------------------------------
// What the owner hears

// Screen points of the buttons of the standard box.
constexpr POINT kOkOfTwo{138 + 10 + 122, 83 + 255 + 26};
// Each point is the box's corner (138, 83) plus a button's place from the layout test plus 122, 26
// into the button; e.g. Cancel of two is 138 + 270 + 122 = 530 across and 83 + 255 + 26 = 364
// down. kText lies within the box, above the buttons.
constexpr POINT kCancelOfTwo{138 + 270 + 122, 83 + 255 + 26};
constexpr POINT kSingle{138 + 140 + 122, 83 + 255 + 26};
constexpr POINT kText{138 + 262, 83 + 120};

TEST_F(PopupTest, TheOwnerHearsOneAnswerAndThePopupGoes)
{
    enum class Do { Tap, PopByOwner, Wait };
    // By the table, a touch on the text is ignored when the popup has buttons, and with no buttons
    // it answers PPN_OK even while a time-out runs; a popup with neither buttons nor a time-out
    // stays shown for the whole ten minutes.
    const struct {
        const char* what;
        int buttons;
        int timeout;
        Do action;
        POINT at;
        std::vector<int> notices;
        bool open;
    } cases[] = {
        {"OK alone", MPB_OK, 0, Do::Tap, kSingle, {PPN_OK}, false},
        {"Cancel alone", MPB_CANCEL, 0, Do::Tap, kSingle, {PPN_CANCEL}, false},
        {"OK of two", MPB_OKCANCEL, 0, Do::Tap, kOkOfTwo, {PPN_OK}, false},
        {"Cancel of two", MPB_OKCANCEL, 0, Do::Tap, kCancelOfTwo, {PPN_CANCEL}, false},
        {"the text of a popup with buttons", MPB_OKCANCEL, 0, Do::Tap, kText, {}, true},
        {"a touch without buttons", MPB_NONE, 0, Do::Tap, kText, {PPN_OK}, false},
        {"a touch with a time-out running", MPB_NONE, 3000, Do::Tap, kText, {PPN_OK}, false},
        {"taken away by its screen", MPB_OK, 0, Do::PopByOwner, {}, {PPN_CLOSED}, false},
        {"the time-out, once", MPB_OK, 3000, Do::Wait, {}, {PPN_CLOSED}, false},
        {"no time-out, no buttons: it stays", MPB_NONE, 0, Do::Wait, {}, {}, true},
    };
    for (const auto& c : cases) {
        Open(new CMessagePopup(u"물음", MPS_QUESTION, 0, c.buttons, c.timeout));
        switch (c.action) {
        case Do::Tap:
            Tap(c.at.x, c.at.y);
            break;
        case Do::PopByOwner:
            frame->PopLayer(kPopupId);
            Settle();
            break;
        case Do::Wait:
            // 600000 ms is ten minutes, far past the 3000 ms time-out, so a popup with a time-out
            // closes and one without stays.
            Tick(600000);
            break;
        }
        // A further ten seconds must bring no second notice and no change in whether the popup is
        // shown.
        Tick(10000); // nothing more comes
        EXPECT_EQ(Notices(), c.notices) << c.what;
        EXPECT_EQ(IsOpen(), c.open) << c.what;
        // Pops whatever the case left shown, so that the next case starts with no layer under the
        // id.
        while (frame->IsLayerShown(kPopupId))
            frame->PopLayer(kPopupId);
        Settle();
        heard->heard.clear();
    }
}

TEST_F(PopupTest, TheTimeOutStartsWhenThePopupIsFirstShownAndClosesItOnTheMillisecond)
{
    // Open's paint has started the timer, so the count runs from there: at 2999 ms the popup is
    // still shown, and the next millisecond closes it with a single PPN_CLOSED.
    auto* popup = Open(new CMessagePopup(u"잠시", MPS_INFORMATION, 1, MPB_NONE, 3000));
    EXPECT_TRUE(IxGetKernel()->IsTimerSet(popup, ToTimerId(TM_POPUPTIMEOUT)));
    Tick(2999);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(Notices().empty());
    Tick(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Notices(), std::vector<int>{PPN_CLOSED});
}

TEST_F(PopupTest, AClosingPopupDoesNotTakeANewerOneOfTheSameIdWithIt)
{
    // The screen drops the popup and shows another under the same id at once.
    Open(new CMessagePopup(u"처음", MPS_INFORMATION, 0, MPB_OK, 0));
    // The first popup's layer is popped and its closing is still pending when the second popup is
    // shown under the same id; Settle and Tick then let that closing run.
    frame->PopLayer(kPopupId);
    auto* second = new CMessagePopup(u"다음", MPS_INFORMATION, 0, MPB_OK, 0);
    ASSERT_TRUE(second->Show(nullptr, kPopupId, kMessageBox, -1));
    Settle();
    Tick(1000);
    // The second popup must still hold the id's layer, and the one PPN_CLOSED heard is the first
    // popup's.
    EXPECT_EQ(frame->IsLayerShown(kPopupId), second);
    EXPECT_EQ(Notices(), std::vector<int>{PPN_CLOSED});
}

TEST_F(PopupTest, AModalPopupEndsTheLoopWithItsButton)
{
    // The press is queued before the loop runs; the loop hands it on.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCancelOfTwo.x, kCancelOfTwo.y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(kCancelOfTwo.x, kCancelOfTwo.y));
    auto* popup = new CMessagePopup(u"모달", MPS_QUESTION, 0, MPB_OKCANCEL, 0);
    // Cancel ends the loop with 2, the same result the core test expects for Cancel.
    EXPECT_EQ(popup->ShowModal(nullptr, kPopupId, kMessageBox), 2);
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Notices().empty()); // the loop's result is the answer
}

class WindowedPopupTest : public PopupTest {
protected:
    // Both the pictures and the main window, which the windowed popup's own window needs.
    WindowedPopupTest() : PopupTest(true, true) {}
};

TEST_F(WindowedPopupTest, AnswersAsTheOtherAndLeavesTheNavigationBehind)
{
    // Its buttons and time-out.
    Open(new TestWindowedPopup(u"카드", MPS_INFORMATION, 0, MPB_CANCEL, 0));
    Tap(kSingle.x, kSingle.y);
    EXPECT_EQ(Notices(), std::vector<int>{PPN_CANCEL});
    EXPECT_FALSE(IsOpen());
    heard->heard.clear();
    Open(new TestWindowedPopup(u"카드", MPS_INFORMATION, 0, MPB_CANCEL, 5000));
    // The time-out counts from the popup's paint: 4999 ms keeps it, and 1 ms more closes it with
    // PPN_CLOSED.
    Tick(4999);
    EXPECT_TRUE(IsOpen());
    Tick(1);
    EXPECT_EQ(Notices(), std::vector<int>{PPN_CLOSED});
    heard->heard.clear();

    // Taken away: no notice; over the full map the colour key stays where it
    // was, beside the map the navigation program is asked to show itself.
    const struct {
        int naviState;
        bool colourKey;
        bool showView;
    } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, false, true}};
    for (const auto& c : cases) {
        keeper = std::make_unique<Keeper>();
        auto* popup = new TestWindowedPopup(u"경고", MPS_HDDWARNING, 0, MPB_OK, 0);
        popup->naviState = c.naviState;
        // The keeper is the owner, so it receives the popup when the layer goes and keeps it alive
        // for the checks below.
        Open(popup, kMessageBox, keeper.get());
        frame->PopLayer(kPopupId);
        Settle();
        // The popup must be the object the keeper received, or the checks that follow would read a
        // deleted popup.
        ASSERT_EQ(keeper->kept, popup);
        EXPECT_TRUE(Notices().empty()) << c.naviState;
        EXPECT_EQ(!shows->heard.empty(), c.showView) << c.naviState;
        const bool rowHidden = ChildHasFlags(popup, FID_POPUP_LINE1, IXF_HIDDEN) != FALSE;
        const bool okHidden = ChildHasFlags(popup, BTN_POPUP_OK, IXF_HIDDEN) != FALSE;
        EXPECT_EQ(rowHidden, c.colourKey) << c.naviState;
        EXPECT_EQ(okHidden, c.colourKey) << c.naviState;
        // In state 2 the background is no longer a CPopupBackdrop; in every other state it still
        // is.
        EXPECT_EQ(dynamic_cast<CPopupBackdrop*>(popup->GetBackground()) == nullptr, c.colourKey) << c.naviState;
        shows->heard.clear();
        keeper.reset();
    }
}

TEST_F(PopupTest, TheOkPopupClosesOnOkOrItsTimeOutAndTellsNoOne)
{
    // With a time-out of 0 the popup stays shown through ten minutes; the tap at 278 + 122, 338 +
    // 26 hits its OK button and closes it.
    Open(new COkPopup({u"디스크가 없습니다."}, 0), RECT{0, 0, 800, 480});
    Tick(600000);
    EXPECT_TRUE(IsOpen());
    Tap(278 + 122, 338 + 26);
    EXPECT_FALSE(IsOpen());

    auto* timed = Open(new COkPopup({u"하나", u"둘"}, 5000), RECT{0, 0, 800, 480});
    // With 5000 ms the timer is already set after Open's paint, and the popup closes at exactly
    // 5000 ms without any notice to the listener.
    EXPECT_TRUE(IxGetKernel()->IsTimerSet(timed, timed->TimerId()));
    Tick(4999);
    EXPECT_TRUE(IsOpen());
    Tick(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(PopupTest, TheOkPopupSharesItsRowsHeightByTheLinesAndBuildsWithoutLines)
{
    // The rows share 180 pixels: the height is 180 divided by the line count, rounded down, and
    // each row starts one height below the last from y 140. Two lines give 90 each, at 140 and
    // 230; seven give 180 / 7 = 25, at 140, 165 and so on up to 290.
    const struct {
        std::vector<const char16_t*> lines;
        std::vector<int> rowY;
        int rowHeight;
    } cases[] = {
        {{u"하나"}, {140}, 180},
        {{u"하나", u"둘"}, {140, 230}, 90},
        {{u"하나", u"둘", u"셋", u"넷", u"다섯", u"여섯", u"일곱"}, {140, 165, 190, 215, 240, 265, 290}, 25},
        {{}, {}, 0}, // no rows to divide the height among
    };
    for (const auto& c : cases) {
        IxStringArray lines;
        for (const char16_t* line : c.lines)
            lines.AddText(line);
        // TestOkPopup exposes EachChild, so every static text can be read in order whatever its
        // id.
        auto* popup = Open(new TestOkPopup(lines, 0), RECT{0, 0, 800, 480});
        std::vector<int> ys;
        int height = 0;
        popup->EachChild([&](IxElement* child) {
            if (dynamic_cast<IxStaticText*>(child)) {
                RECT rc;
                child->GetRect(&rc);
                ys.push_back(rc.top);
                height = rc.bottom - rc.top;
            }
        });
        EXPECT_EQ(ys, c.rowY);
        EXPECT_EQ(height, c.rowHeight);
        // The OK button is built even when there are no lines, so the popup can still be closed.
        EXPECT_NE(Child(popup, BTN_POPUP_OK), nullptr);
        frame->PopLayer(kPopupId);
        Pump();
    }
}

TEST_F(PopupTest, TheCapturePopupGoesAfterItsDisplayTime)
{
    // With no path the popup uses its default image, and its 1000 ms display time ends it on the
    // millisecond.
    auto* popup = Open(new CCapturePopup(nullptr, 1000), RECT{138, 175, 138 + 524, 175 + 129});
    EXPECT_EQ(Narrow(popup->GetImagePath()), Narrow(IxString(CCapturePopup::kDefaultImage)));
    Tick(999);
    EXPECT_TRUE(IsOpen());
    Tick(1);
    EXPECT_FALSE(IsOpen());

    // A display time of 0 keeps it shown for the whole ten minutes.
    Open(new CCapturePopup(u"\\NAND\\Wren\\Images\\etc\\camview_savepop.bmp", 0), RECT{138, 175, 662, 304});
    Tick(600000);
    EXPECT_TRUE(IsOpen());
}

// ---------------------------------------------------------------------------
// Screenshots

TEST_F(PopupTest, InformationWithOk)
{
    // Each screenshot test compares the painted frame, drawn with the copied pictures and the unit
    // fonts, against its stored reference.
    Open(new CMessagePopup(u"입력이 바르지 않습니다.", MPS_INFORMATION, 1, MPB_OK, 0));
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(PopupTest, QuestionWithOkAndCancel)
{
    Open(new CMessagePopup(u"SD 1번 슬롯이 비어 있습니다.\n음성인식 프로그램은\nSD 1번 슬롯에서만 실행될수 있습니다.",
                           MPS_QUESTION, 0, MPB_OKCANCEL, 0));
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(WindowedPopupTest, Warning)
{
    Open(new TestWindowedPopup(u"음성인식 실행 준비중에 있습니다.\n잠시 후에 시도를 해주십시오.", MPS_INFORMATION, 0,
                               MPB_CANCEL, 0));
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(PopupTest, OkPopup)
{
    Open(new COkPopup({u"AVN의 멀티미디어 모드가 다른 모드로", u"변경되면 듀얼죤 화면이 오프로 됩니다."}, 0),
         RECT{0, 0, 800, 480});
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

class PopupWithoutPicturesTest : public PopupTest {
protected:
    // Skips copying the pictures, so the popup must draw without them.
    PopupWithoutPicturesTest() : PopupTest(false) {}
};

TEST_F(PopupWithoutPicturesTest, PlainFillsAndWrittenCaptions)
{
    // The reference for this test is the drawing made without the pictures.
    Open(new CMessagePopup(u"그림이 없어도\n읽을 수 있습니다.", MPS_QUESTION, 0, MPB_OKCANCEL, 0));
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

// ---------------------------------------------------------------------------
// Capture files

class CaptureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        // The capture folder must exist before Touch can create files in it.
        fs::create_directories(unit.Host("HDD/CAPTURE"));
    }
    // Creates, or overwrites, a one-byte file holding "x", which the overwrite check later reads
    // back.
    void Touch(const std::string& name) { std::ofstream(unit.Host("HDD/CAPTURE/" + name)) << "x"; }
    std::string Name(const SYSTEMTIME& t)
    {
        IxString name;
        // Fails the test if the name cannot be made, but still returns whatever the name holds.
        EXPECT_TRUE(MakeCaptureFileNameAt(t, kCapturePrefix, kCaptureExtension, &name));
        return Narrow(name);
    }
    TempUnit unit{"wren-capture"};
};

TEST_F(CaptureFileTest, NamesCarryTheTimeAndTheFirstFreeSuffix)
{
    // SYSTEMTIME holds year, month, day of week, day, hour, minute, second and milliseconds. The
    // name carries year, month and day, an underscore, then hour, minute and second, each padded
    // to two digits (hour 9 gives "09"); the day of week and the milliseconds do not appear.
    const SYSTEMTIME march{2010, 3, 5, 5, 14, 15, 22, 0};
    const SYSTEMTIME december{2026, 12, 5, 31, 9, 5, 7, 0};
    EXPECT_EQ(Name(march), "\\HDD\\CAPTURE\\CAPTURE_20100305_141522.jpg");
    EXPECT_EQ(Name(december), "\\HDD\\CAPTURE\\CAPTURE_20261231_090507.jpg");
    const struct {
        std::vector<std::string> existing; // added before the name is made
        std::string name;
    } cases[] = {
        {{"CAPTURE_20100305_141522.jpg"}, "CAPTURE_20100305_141522_1.jpg"},
        {{"CAPTURE_20100305_141522_1.jpg", "CAPTURE_20100305_141522_2.jpg"}, "CAPTURE_20100305_141522_3.jpg"},
    };
    // The files add up from case to case: once the plain name is taken the first suffix is _1, and
    // with _1 and _2 taken too the name gets _3.
    for (const auto& c : cases) {
        for (const std::string& file : c.existing)
            Touch(file);
        EXPECT_EQ(Name(march), "\\HDD\\CAPTURE\\" + c.name);
    }
    // A file of another second does not count.
    EXPECT_EQ(Name(december), "\\HDD\\CAPTURE\\CAPTURE_20261231_090507.jpg");
}

TEST_F(CaptureFileTest, TheNinetyNinthSuffixIsTheLastAndATakenOneFailsWithoutOverwriting)
{
    const SYSTEMTIME t{2010, 3, 5, 5, 14, 15, 22, 0};
    Touch("CAPTURE_20100305_141522.jpg");
    // The plain name and suffixes 1 to 98 are taken, so 99 is the first free one.
    for (int n = 1; n <= 98; ++n)
        Touch("CAPTURE_20100305_141522_" + std::to_string(n) + ".jpg");
    EXPECT_EQ(Name(t), "\\HDD\\CAPTURE\\CAPTURE_20100305_141522_99.jpg");
    Touch("CAPTURE_20100305_141522_99.jpg");
    // Every name of the second is taken: the name fails and is empty, and
    // the 99th capture is left as it was.
    IxString name(u"stale");
    // The call fails and empties the name it was given, which held "stale".
    EXPECT_FALSE(MakeCaptureFileNameAt(t, kCapturePrefix, kCaptureExtension, &name));
    EXPECT_EQ(Narrow(name), "");
    std::ifstream kept(unit.Host("HDD/CAPTURE/CAPTURE_20100305_141522_99.jpg"));
    // The file is still the one byte Touch wrote, so the failing call did not overwrite it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
    // The next second starts over.
    const SYSTEMTIME later{2010, 3, 5, 5, 14, 15, 23, 0};
    IxString next;
    EXPECT_TRUE(MakeCaptureFileNameAt(later, kCapturePrefix, kCaptureExtension, &next));
    EXPECT_EQ(Narrow(next), "\\HDD\\CAPTURE\\CAPTURE_20100305_141523.jpg");
}

TEST_F(CaptureFileTest, TheNameOfNowHasTheShapeOfATimeStamp)
{
    IxString name;
    EXPECT_TRUE(MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name));
    const std::string text = Narrow(name);
    const std::string prefix = "\\HDD\\CAPTURE\\CAPTURE_";
    // The stamp is 15 characters, eight date digits, an underscore and six time digits, followed
    // by the four characters ".jpg".
    ASSERT_EQ(text.size(), prefix.size() + 15 + 4) << text;
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    EXPECT_EQ(text[prefix.size() + 8], '_');
    EXPECT_EQ(text.substr(text.size() - 4), ".jpg");
}

TEST_F(CaptureFileTest, FreeSpaceIsCountedInWholeMegabytes)
{
    // One megabyte is 2^20 bytes, and free space counts only whole megabytes: 101 * kMb - 1 bytes
    // is 100 whole megabytes and meets a request for 100, while 100 * kMb - 1 is 99 and does not.
    // A request for 0 passes even with nothing free.
    constexpr ULONGLONG kMb = 1ull << 20;
    const struct {
        ULONGLONG free;
        int megabytes;
        BOOL enough;
    } cases[] = {
        {100 * kMb, 100, TRUE}, // exactly the request passes
        {100 * kMb - 1, 100, FALSE}, {101 * kMb - 1, 100, TRUE}, {0, 0, TRUE}, {0, 1, FALSE}, {5000 * kMb, 100, TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFreeSpaceEnough(c.free, c.megabytes), c.enough) << c.free << " " << c.megabytes;

    // On the capture volume a request for 0 passes and INT_MAX megabytes fails; a missing folder
    // and a null path both fail even for 0.
    EXPECT_TRUE(HasFreeDiskSpace(kCaptureVolume, 0));
    EXPECT_FALSE(HasFreeDiskSpace(kCaptureVolume, INT_MAX));
    EXPECT_FALSE(HasFreeDiskSpace(u"\\HDD\\MISSING\\", 0));
    EXPECT_FALSE(HasFreeDiskSpace(nullptr, 0));
}

} // namespace

// The mode popup on a frame window with the manual clock: the first
// highlight from the last view, the highlight moves of the remote's keys,
// the 5000 ms auto close, what the close hands on for each navigation
// state, and a screenshot with one source highlighted.
#include "Source/shell/ModePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Clock.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Letters of the source names, 5 x 7, a row per string.
const char* const* Glyph(char c)
{
    // Each glyph is seven strings of five columns, '#' a lit dot and '.' an unlit one; the arrays
    // are static, so the pointer returned stays valid after the call.
    static const char* const kA[] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    static const char* const kB[] = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
    static const char* const kD[] = {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};
    static const char* const kE[] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
    static const char* const kF[] = {"#####", "#....", "#....", "####.", "#....", "#....", "#...."};
    static const char* const kI[] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"};
    static const char* const kM[] = {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"};
    static const char* const kO[] = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const char* const kP[] = {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
    static const char* const kT[] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
    static const char* const kU[] = {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
    static const char* const kV[] = {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."};
    static const char* const kX[] = {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"};
    switch (c) {
    case 'A':
        return kA;
    case 'B':
        return kB;
    case 'D':
        return kD;
    case 'E':
        return kE;
    case 'F':
        return kF;
    case 'I':
        return kI;
    case 'M':
        return kM;
    case 'O':
        return kO;
    case 'P':
        return kP;
    case 'T':
        return kT;
    case 'U':
        return kU;
    case 'V':
        return kV;
    // Any character with no table of its own, a digit or a lowercase letter say, draws kX, so
    // every name byte finds seven rows to read.
    default:
        return kX;
    }
}

// One frame of a picture: a fill, a border and an optional name in the
// middle, drawn 4 pixels to a glyph dot.
struct Frame {
    // The colour of the frame's inside, away from its border and its letters.
    COLORREF fill;
    // Drawn over the outer 6 pixels of the frame on all four sides, and over any letter that
    // reaches them.
    COLORREF border;
    // Used only where a name is given; the background picture passes 0 with no name.
    COLORREF text;
};

// A 24-bit bitmap of frames side by side, each a filled box with a border
// of its own colour and the name centred.
void WriteFramesBmp(const std::string& host, int width, int height, const std::vector<Frame>& frames,
                    const std::string& name = {})
{
    // One glyph dot is drawn as a 4 x 4 pixel square.
    constexpr int kDot = 4;
    const int count = static_cast<int>(frames.size());
    const int total = width * count;
    // BMP rows are padded to a multiple of 4 bytes: three frames 101 pixels wide give 303 * 3 =
    // 909 bytes, rounded up to 912.
    const int stride = (total * 3 + 3) / 4 * 4;
    // Each letter takes 6 dots, 5 drawn and 1 gap, and the last gap is dropped: "FM" is 2 * 24 - 4
    // = 44 pixels wide.
    const int textWidth = static_cast<int>(name.size()) * 6 * kDot - kDot;
    // The text is centred in one frame, in coordinates from that frame's left edge, so every frame
    // shows it at the same place.
    const int textLeft = (width - textWidth) / 2;
    // Seven dot rows, 28 pixels, centred from the top of the picture.
    const int textTop = (height - 7 * kDot) / 2;
    // A 14-byte file header and a 40-byte info header come before the pixels; the zero fill leaves
    // every field not set below, such as compression, at 0.
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride) * height, 0);
    // Writes v little-endian, lowest byte first, as the BMP headers hold their numbers.
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The whole file's size; the pixel data starts at byte 54 and the info header is 40 bytes
    // long.
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(total));
    // A positive height means the rows are stored bottom up, which the pixel loop below follows.
    put32(22, static_cast<std::uint32_t>(height));
    // One plane, and 24 bits per pixel.
    b[26] = 1;
    b[28] = 24;
    auto inText = [&](int fx, int y) {
        const int tx = fx - textLeft;
        const int ty = y - textTop;
        // Outside the text box, or with no name, the pixel shows the fill.
        if (name.empty() || tx < 0 || ty < 0 || tx >= textWidth || ty >= 7 * kDot)
            return false;
        // Example: tx = 27 is letter 27 / 24 = 1, dot column (27 % 24) / 4 = 0; column 5 is the
        // gap and is never lit.
        const int letter = tx / (6 * kDot);
        const int column = tx % (6 * kDot) / kDot;
        return column < 5 && Glyph(name[static_cast<std::size_t>(letter)])[ty / kDot][column] == '#';
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < total; ++x) {
            // Frames sit side by side, so x / width picks the frame and the picture is count times
            // one frame's width.
            const Frame& f = frames[static_cast<std::size_t>(x / width)];
            const int fx = x % width;
            const bool edge = fx < 6 || fx >= width - 6 || y < 6 || y >= height - 6;
            // The border is tested first, so it covers text that reaches the edge.
            const COLORREF c = edge ? f.border : inText(fx, y) ? f.text : f.fill;
            // Rows go bottom up, pixels as blue, green, red.
            std::uint8_t* p
                = &b[54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3];
            // A COLORREF keeps red in its low byte, so blue comes from bits 16 to 23.
            p[0] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            p[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            p[2] = static_cast<std::uint8_t>(c & 0xFF);
        }
    // The unit's image folders may not exist yet in the temporary unit.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    // The temporary stream is closed at the end of the statement; write errors are not checked.
    std::ofstream(host, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Drops the first character, the leading backslash, turns each backslash into '/' and narrows each
// WCHAR to char, so only ASCII paths map right: "\\Res\\a.bmp" gives "Res/a.bmp".
std::string HostName(const WCHAR* unitPath)
{
    std::string out;
    for (const WCHAR* p = unitPath + 1; *p; ++p)
        out.push_back(*p == u'\\' ? '/' : static_cast<char>(*p));
    return out;
}

// A popup whose view center answers are the test's.
class TestPopup : public CModePopup {
public:
    // The answers the overrides below give; each test sets them before or just after opening the
    // popup.
    int lastView = FID_FM;
    int shownView = 0; // 0: the last view
    int naviState = 0;
    BOOL tilt = FALSE;

protected:
    int LastView() const override { return lastView; }
    // 0 stands for "the same as the last view", so most tests set only lastView.
    int ShownView() const override { return shownView ? shownView : lastView; }
    int NaviState() const override { return naviState; }
    BOOL IsTiltShown() const override { return tilt; }
};

// Hears every plain action the popup queues.
class ModeRecorder : public IxElement {
public:
    // Listens from construction, so every action queued after the recorder exists is heard.
    ModeRecorder() { IxGetKernel()->AddListener(filter, this); }
    ~ModeRecorder() override
    {
        // The kernel may already be gone when the recorder is destroyed, so it is looked up again
        // and checked.
        if (IxKernel* kernel = IxGetKernel())
            kernel->RemoveListener(filter, this);
    }
    // Keeps every code and value heard, in order, and returns 0.
    int ActionIsInvoked(int code, int, LPARAM value) override
    {
        heard.push_back({code, value});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

    struct Heard {
        int code;
        LPARAM value;
        // The defaulted comparison lets EXPECT_EQ compare vectors of Heard whole.
        bool operator==(const Heard&) const = default;
    };
    DWORD filter[2]{IxActionWord(0, AEV_DEFAULT), 0};
    std::vector<Heard> heard;
};

class ModePopupTest : public frametest::FrameScreenshotTest {
protected:
    void SetUp() override
    {
        // The bitmaps below are written under the unit's host folder, so the unit must be open
        // first.
        ASSERT_TRUE(unit.IsOpen());
        // The source's name on each picture. Normal: light text on slate;
        // pressed: dark text on amber with a white edge; disabled: grey.
        static const char* const kNames[] = {"FM", "DMB", "VIDEO", "DVD", "BT", "AM", "DAB", "AUDIO", "IPOD", "AUX"};
        const std::vector<Frame> frames{{RGB(52, 60, 74), RGB(120, 130, 150), RGB(230, 234, 240)},
                                        {RGB(255, 170, 0), RGB(255, 255, 255), RGB(20, 20, 20)},
                                        {RGB(40, 40, 40), RGB(60, 60, 60), RGB(90, 90, 90)}};
        // One bitmap per button, with three frames (normal, pressed, disabled) each kButtonWidth
        // wide, written before the base SetUp starts the frame.
        for (int i = 0; i < CModePopup::kButtonCount; ++i)
            WriteFramesBmp(unit.Host(HostName(CModePopup::kButtons[i].image)), CModePopup::kButtonWidth,
                           CModePopup::kButtonHeight, frames, kNames[i]);
        WriteFramesBmp(unit.Host(HostName(CModePopup::kFrameImage)), 697, 294,
                       {{RGB(22, 26, 34), RGB(90, 100, 120), 0}});
        FrameScreenshotTest::SetUp();
        // Made after the base SetUp, since its constructor registers with the kernel.
        recorder = std::make_unique<ModeRecorder>();
    }
    void TearDown() override
    {
        // A test may leave the popup open; it is popped before the frame is torn down.
        if (frame->IsLayerShown(FID_MODEPOPUP))
            frame->PopLayer(FID_MODEPOPUP);
        Pump();
        // The recorder goes before the base TearDown so it still finds the kernel to remove itself
        // from.
        recorder.reset();
        FrameScreenshotTest::TearDown();
    }
    TestPopup* Open(int lastView, int naviState = 0, int shownView = 0)
    {
        // The test keeps this raw pointer only to read and set the popup after it is pushed.
        popup = new TestPopup;
        popup->lastView = lastView;
        popup->shownView = shownView;
        popup->naviState = naviState;
        popup->SetRectNow(RECT{0, 0, 800, 480});
        EXPECT_TRUE(frame->PushLayer(popup, nullptr, IXLAYER_SCREEN));
        Repaint();
        return popup;
    }
    bool IsOpen() { return frame->IsLayerShown(FID_MODEPOPUP) != FALSE; }
    // Queues the action, delivers it, runs any timers it set and pumps, so whatever the popup
    // queued in turn is heard before the test looks.
    void Send(int id, int kind)
    {
        PushGlobalAction(id, kind, 0);
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
        Pump();
    }
    // Pumps before and after SyncTimers, so a timer that fell due with the advance fires and the
    // actions it queued are delivered.
    void Tick(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        frame->SyncTimers();
        Pump();
    }
    // The indices of the buttons drawn pressed.
    std::vector<int> Pressed()
    {
        std::vector<int> out;
        for (int i = 0; i < CModePopup::kButtonCount; ++i)
            if (ChildHasFlags(popup, CModePopup::kButtons[i].id, IXF_PRESSED))
                out.push_back(i);
        return out;
    }
    // The mode key reaches the popup from the kernel object, not as a
    // listener.
    void ModeKey(int kind)
    {
        // Called straight on the popup, as the kernel object would, then the same delivery as
        // Send.
        popup->ActionIsInvoked(FID_EXT_MODEKEY, kind, 0);
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
        Pump();
    }
    // What the popup handed on: a source view, or the navigation update.
    std::vector<ModeRecorder::Heard> HandedOn()
    {
        std::vector<ModeRecorder::Heard> out;
        // Keeps only source views and the navigation show-view, dropping the key actions the test
        // sent itself.
        for (const ModeRecorder::Heard& h : recorder->heard)
            if ((h.code > FID_SOURCE_BASE && h.code <= FID_BLUETOOTH_LAST) || h.code == FID_EXT_VC_SHOWVIEW)
                out.push_back(h);
        return out;
    }

    TempUnit unit{"wren-modepopup"};
    // The clock moves only by Advance, which makes the 5000 ms close exact.
    platform::ManualClock clock{100000};
    std::unique_ptr<ModeRecorder> recorder;
    TestPopup* popup = nullptr;
};

TEST_F(ModePopupTest, TheLastViewPicksTheFirstHighlight)
{
    // Views with no button of their own, such as the photos or FID_GATE, highlight the first
    // button.
    const struct {
        ViewId view;
        int index;
    } cases[] = {
        {FID_FM, 0},  {FID_DMB, 1},   {FID_MOVIE, 2}, {FID_DVD, 3}, {FID_BLUETOOTH, 4}, {FID_AM, 5},
        {FID_DAB, 6}, {FID_MUSIC, 7}, {FID_IPOD, 8},  {FID_AUX, 9}, {FID_PHOTO, 0},     {FID_GATE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CModePopup::IndexForView(c.view), c.index) << c.view;
    }
    Open(FID_DAB);
    EXPECT_EQ(popup->GetHighlight(), 6);
    EXPECT_EQ(Pressed(), std::vector<int>{6});
}

TEST_F(ModePopupTest, KeysMoveTheHighlight)
{
    const struct {
        int lastView;
        int action;
        int kind;
        int highlight;
    } cases[] = {
        {FID_AUX, FID_EXT_RIGHT, AEV_SHORTPRESS, 0}, // 9 wraps to 0
        {FID_FM, FID_EXT_LEFT, AEV_LONGRELEASE, 9},  // 0 wraps to 9
        {FID_DAB, FID_EXT_RIGHT, AEV_LONGRELEASE, 7},   {FID_DAB, FID_EXT_LEFT, AEV_SHORTPRESS, 5},
        {FID_MUSIC, FID_EXT_ROWUP, AEV_SHORTPRESS, 2}, // row key from 7 to 2
        {FID_DMB, FID_EXT_ROWDOWN, AEV_LONGRELEASE, 6}, {FID_AUX, FID_EXT_MODENEXT, AEV_DEFAULT, 0},
        {FID_DVD, FID_EXT_MODEKEY, AEV_SHORTPRESS, 4}, // the mode key asks for the next
        {FID_DVD, FID_EXT_LEFT, AEV_DEFAULT, 3},       // not a key kind: stays
        {FID_DVD, FID_EXT_ROWUP, AEV_HOLDSTART, 3},
    };
    for (const auto& c : cases) {
        Open(c.lastView);
        // Kept only for the failure messages.
        const int before = popup->GetHighlight();
        if (c.action == FID_EXT_MODEKEY)
            ModeKey(c.kind);
        else
            Send(c.action, c.kind);
        EXPECT_EQ(popup->GetHighlight(), c.highlight) << c.action << " from " << before;
        EXPECT_EQ(Pressed(), std::vector<int>{c.highlight}) << c.action << " from " << before;
        EXPECT_TRUE(IsOpen());
        // Each case closes its popup so the next Open starts with a fresh one.
        frame->PopLayer(FID_MODEPOPUP);
        Pump();
        EXPECT_TRUE(HandedOn().empty()) << c.action; // a move changes no source
        recorder->heard.clear();
    }
}

TEST_F(ModePopupTest, ClosesAfterFiveSecondsWithoutInput)
{
    Open(FID_AM);
    // Traced: 4000 ms pass, the key restarts the count, 4999 ms later it is still open and 1 ms
    // more reaches 5000 and closes it.
    Tick(4000);
    Send(FID_EXT_RIGHT, AEV_SHORTPRESS); // input starts the 5000 ms again
    Tick(4999);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(IxGetKernel()->IsTimerSet(popup, popup->CloseTimerId()));
    Tick(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(HandedOn().empty()); // the move alone switches nothing
}

TEST_F(ModePopupTest, TakingASourceHandsItOnAsTheNavigationStateAsks)
{
    const struct {
        const char* what;
        int lastView;
        int naviState;
        BOOL tilt;
        int action;
        int kind;
        std::vector<ModeRecorder::Heard> handedOn;
    } cases[] = {
        {"touch another source", FID_FM, 0, FALSE, 13908, AEV_DEFAULT, {{FID_MUSIC, 0}}},
        {"touch the current source", FID_MUSIC, 0, FALSE, 13908, AEV_DEFAULT, {}},
        {"enter on the highlight", FID_DMB, 0, FALSE, FID_EXT_ENTER, AEV_SHORTPRESS, {}},
        {"mode key held takes the next", FID_DMB, 1, FALSE, FID_EXT_MODEKEY, AEV_LONGPRESS, {}},
        {"close without a change", FID_FM, 0, FALSE, FID_EXT_MODECLOSE, AEV_DEFAULT, {}},
        {"map beside: the program first",
         FID_FM,
         3,
         FALSE,
         BTN_MODE_LAST,
         AEV_DEFAULT,
         {{FID_EXT_VC_SHOWVIEW, FID_AUX}}},
        {"map beside, no change", FID_AUX, 3, FALSE, BTN_MODE_LAST, AEV_DEFAULT, {{FID_EXT_VC_SHOWVIEW, 0}}},
        {"map full: the colour key, the program, then the source",
         FID_FM,
         2,
         FALSE,
         13903,
         AEV_DEFAULT,
         {{FID_EXT_VC_SHOWVIEW, FID_MOVIE}}},
        {"map full, no change: the colour key only", FID_MOVIE, 2, FALSE, 13903, AEV_DEFAULT, {}},
        {"tilt screen up: nothing", FID_FM, 0, TRUE, 13903, AEV_DEFAULT, {}},
    };
    for (const auto& c : cases) {
        Open(c.lastView, c.naviState);
        // Set after the popup is open and before the action, which is when the tilt answer is
        // asked for.
        popup->tilt = c.tilt;
        if (c.action == FID_EXT_MODEKEY)
            ModeKey(c.kind);
        else
            Send(c.action, c.kind);
        Pump();
        EXPECT_FALSE(IsOpen()) << c.what;
        EXPECT_EQ(HandedOn(), c.handedOn) << c.what;
        recorder->heard.clear();
        // Closed here only if a case left it open, so the next Open does not push a second popup.
        if (IsOpen())
            frame->PopLayer(FID_MODEPOPUP);
        Pump();
    }
}

TEST_F(ModePopupTest, OverASettingsScreenTheSourceThatPlaysBringsItsScreen)
{
    // The last view passes over the settings screens: it is the radio.
    for (int shown : {FID_SET_DISPLAY, FID_SET_AUDIO}) {
        Open(FID_FM, 0, shown);
        EXPECT_EQ(popup->GetHighlight(), 0);
        Send(BTN_MODE_FIRST, AEV_DEFAULT);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(HandedOn(), (std::vector<ModeRecorder::Heard>{{FID_FM, 0}})) << shown;
        recorder->heard.clear();
    }
}

TEST_F(ModePopupTest, OverThePhotosTheFilmThatPlaysBringsItsScreen)
{
    // The photo screen is not kept in the history: the last view is the
    // film's, whose button shows its screen.
    Open(FID_MOVIE, 0, FID_PHOTO);
    // The highlight follows the last view (the film, index 2), not the photo screen shown.
    EXPECT_EQ(popup->GetHighlight(), 2);
    Send(13903, AEV_DEFAULT);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(HandedOn(), (std::vector<ModeRecorder::Heard>{{FID_MOVIE, 0}}));
}

TEST_F(ModePopupTest, EnterOnAnotherSourceSwitchesToIt)
{
    // From FM (0) right gives 1, and a row down gives 6, DAB, the button Enter takes.
    Open(FID_FM);
    Send(FID_EXT_RIGHT, AEV_SHORTPRESS);
    Send(FID_EXT_ROWDOWN, AEV_SHORTPRESS);
    Send(FID_EXT_ENTER, AEV_SHORTPRESS);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(HandedOn(), (std::vector<ModeRecorder::Heard>{{FID_DAB, 0}}));
}

TEST_F(ModePopupTest, OneSourceHighlighted)
{
    Open(FID_MUSIC);
    Send(FID_EXT_RIGHT, AEV_SHORTPRESS);
    // The music button is 7, so one step right highlights 8 alone.
    EXPECT_EQ(Pressed(), std::vector<int>{8});
    // Only the picture with the 8th button pressed is compared with the saved reference.
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

} // namespace

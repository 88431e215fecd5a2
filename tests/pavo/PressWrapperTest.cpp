// Element wrappers through the frame window on the manual clock: the
// notices a press wrapper reports, with their times, for each press
// pattern; the key-bound wrapper driven by hardware keys; the plain and the
// text-list wrappers.
#include "tests/common/FrameWindow.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/KeyPressWrapper.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/TextListWrapper.h"
#include "platform/base/Clock.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace frametest;

// Key codes 501 to 503 are bound to F1, F2 and F3 by MapKey in SetUp, and the key-bound wrapper
// uses these codes rather than the virtual keys.
constexpr int kWrapperId = 40;
constexpr int kKeyWrapperId = 41;
constexpr int kFirstKey = 501;
constexpr int kSecondKey = 502;
constexpr int kThirdKey = 503;
constexpr UINT kFirstVk = VK_F1;
constexpr UINT kSecondVk = VK_F1 + 1;
constexpr UINT kThirdVk = VK_F1 + 2;

// The pressable content: press tracking over its whole area.
class Pad : public IxControl {
public:
    // IXF_HITCLIENT makes the whole rectangle take presses, and Draw does nothing, so the pad is
    // purely a hit area.
    explicit Pad(RECT rc)
    {
        SetRectNow(rc);
        SetFlags(IXF_HITCLIENT, 0);
    }
    void Draw(IxPaintRecord*) override {}
};

// One notice as heard: its kind, value and ms since the script started.
struct PressNotice {
    int kind;
    LPARAM value;
    int at;
    // The defaulted == and the stream operator below let whole notice vectors be compared with
    // EXPECT_EQ and printed when a comparison fails.
    bool operator==(const PressNotice&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PressNotice& n)
{
    return os << "{" << n.kind << ", " << n.value << ", " << n.at << "}";
}

// Hears every action of one id.
class PressListener : public IxElement {
public:
    // The listener registers itself with the kernel for every action of the given id. It reads the
    // start time through a pointer, so each Run can reset the origin without building a new
    // listener.
    PressListener(int id, const DWORD* start) : filter{IxActionWord(id, 0), 0}, start(start)
    {
        IxGetKernel()->AddListener(filter, this);
    }
    int ActionIsInvoked(int, int kind, LPARAM value) override
    {
        // Each notice's time is GetTickCount minus the script start. The expected values, which
        // equal the summed Wait and Busy lengths, show this tick count following the manual clock.
        heard.push_back({kind, value, static_cast<int>(GetTickCount() - *start)});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    DWORD filter[2];
    const DWORD* start;
    std::vector<PressNotice> heard;
};

// A step of a script: press, move and release at a point; wait; cancel
// (property 58); a key down or up.
struct Step {
    // For Down, Move and Up, a and b are the point. For Wait and Busy, a is a length in ms, and
    // for KeyDown and KeyUp, a is the virtual key. Cancel uses neither.
    enum Op { Down, Move, Up, Wait, Busy, Cancel, KeyDown, KeyUp } op;
    int a = 0;
    int b = 0;
};

class PressWrapperTest : public FrameWindowTest {
protected:
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        // The sheet covers the whole 800x480 client area, so the pad and every scripted point lie
        // on it.
        sheet = new Sheet(100, RECT{0, 0, 800, 480});
        ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        Pump();
        frame->GetKernel()->MapKey(kFirstVk, kFirstKey);
        frame->GetKernel()->MapKey(kSecondVk, kSecondKey);
        frame->GetKernel()->MapKey(kThirdVk, kThirdKey);
    }
    void TearDown() override
    {
        // Releases any capture a script left behind with the button still down, and deletes the
        // last listener. Per-case loops set listener to null after deleting it, so this delete
        // does not repeat theirs.
        ReleaseCapture();
        delete listener;
        FrameWindowTest::TearDown();
    }
    // A wrapper of a pad at {100, 100, 200, 160}, and a listener for it.
    IxPressWrapper* AddWrapper(int hold, int early, int repeat, int window)
    {
        // The press point (150,130) used by PressAt is the centre of this rectangle, and (300,300)
        // lies outside it.
        auto* pad = new Pad(RECT{100, 100, 200, 160});
        pad->SetId(kWrapperId);
        // No overlay is given, with zero offset, so these wrappers show nothing extra while
        // pressed.
        auto* wrapper = new IxPressWrapper(pad, hold, early, repeat, window, nullptr, 0, 0);
        Add(wrapper);
        listener = new PressListener(kWrapperId, &start);
        return wrapper;
    }
    IxKeyPressWrapper* AddKeyWrapper(int second, int third, int hold, int repeat, int window, DWORD flags = IXF_HIDDEN)
    {
        // The first key is always kFirstKey. second and third may be 0 for a one-key wrapper, and
        // the hidden flag by default gives the wrapper no visible part.
        auto* wrapper = new IxKeyPressWrapper(kFirstKey, second, hold, repeat, window);
        wrapper->SetId(kKeyWrapperId);
        wrapper->SetThirdCode(third);
        wrapper->SetFlags(flags, 0);
        Add(wrapper);
        listener = new PressListener(kKeyWrapperId, &start);
        return wrapper;
    }
    template <class T> T* Add(T* element)
    {
        sheet->AddChild(element);
        // IXF_PENDING is cleared as soon as the element joins the sheet.
        element->SetFlags(0, IXF_PENDING);
        return element;
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Each posted input is pumped at once, so it is handled before the next step's clock
        // advance.
        PostMessageW(hwnd, message, wParam, lParam);
        Pump();
    }
    // Runs the script; waits go one ms at a time so that every timer fires
    // at its due time.
    std::vector<PressNotice> Run(IxElement* wrapper, const std::vector<Step>& script)
    {
        // The start is taken when the script begins, so the first notice is at 0. Each Run resets
        // it.
        start = GetTickCount();
        for (const Step& s : script) {
            LPARAM point = MAKELPARAM(static_cast<WORD>(s.a), static_cast<WORD>(s.b));
            switch (s.op) {
            case Step::Down:
                Post(WM_LBUTTONDOWN, MK_LBUTTON, point);
                break;
            case Step::Move:
                Post(WM_MOUSEMOVE, MK_LBUTTON, point);
                break;
            case Step::Up:
                Post(WM_LBUTTONUP, 0, point);
                break;
            case Step::Wait:
                // Stepping one ms per pump means Wait(200) is 200 advances and 200 pumps, so a
                // timer due at 150 is handled at exactly 150.
                for (int i = 0; i < s.a; ++i) {
                    clock.Advance(1);
                    Pump();
                }
                break;
            case Step::Busy:
                // The thread does other work meanwhile: nothing is taken.
                clock.Advance(static_cast<std::uint64_t>(s.a));
                break;
            case Step::Cancel: {
                // The cancel is applied inside an IxBusyScope on the frame. Other tests cancel or
                // deactivate under the same scope.
                IxBusyScope busy(frame);
                wrapper->SetProperty(IXP_CANCELGESTURE, 0);
                break;
            }
            case Step::KeyDown:
                Post(WM_KEYDOWN, static_cast<WPARAM>(s.a), 0);
                break;
            case Step::KeyUp:
                Post(WM_KEYUP, static_cast<WPARAM>(s.a), 0);
                break;
            }
        }
        // Returns everything the listener has heard, including notices from earlier Runs with the
        // same listener. DetachWhileHeld relies on this, and the disabled-key test clears the list
        // between runs.
        return listener->heard;
    }

    platform::ManualClock clock{100000};
    Sheet* sheet = nullptr;
    PressListener* listener = nullptr;
    DWORD start = 0;
};

Step PressAt(int x = 150, int y = 130)
{
    return {Step::Down, x, y};
}
Step MoveTo(int x, int y)
{
    return {Step::Move, x, y};
}
Step ReleaseAt(int x = 150, int y = 130)
{
    return {Step::Up, x, y};
}
Step Wait(int ms)
{
    return {Step::Wait, ms};
}
Step Busy(int ms)
{
    return {Step::Busy, ms};
}
Step KeyDown(UINT vk)
{
    return {Step::KeyDown, static_cast<int>(vk)};
}
Step KeyUp(UINT vk)
{
    return {Step::KeyUp, static_cast<int>(vk)};
}
const Step kCancel{Step::Cancel};

// The content's own press notices are passed on with its value (0); the
// gesture's carry whether the pointer is over the content.
TEST_F(PressWrapperTest, EachPressPatternGivesItsNoticesAtTheirTimes)
{
    struct Case {
        const char* name;
        int hold, early, repeat, window;
        std::vector<Step> script;
        std::vector<PressNotice> expected;
    };
    // Expected times follow from the intervals. With hold 800 and repeat 150, repeats land at 950
    // and 1100, and the next would be 1250, after the release at 1200. With early 300, early
    // repeats land at 300 and 600, before the 700 release. In "double press", with window 300, the
    // last notice is at 600, 300 after the second release at 300.
    const Case cases[] = {
        {"short press",
         800,
         0,
         0,
         0,
         {PressAt(), Wait(200), ReleaseAt()},
         {{4130, 0, 0}, {4108, 1, 0}, {4111, 1, 200}, {4112, 1, 200}}},
        {"hold",
         800,
         0,
         0,
         0,
         {PressAt(), Wait(1000), ReleaseAt()},
         {{4130, 0, 0}, {4108, 1, 0}, {4113, 1, 800}, {4116, 1, 1000}, {4117, 1, 1000}}},
        {"hold with repeats",
         800,
         0,
         150,
         0,
         {PressAt(), Wait(1200), ReleaseAt()},
         {{4130, 0, 0},
          {4108, 1, 0},
          {4113, 1, 800},
          {4115, 1, 950},
          {4115, 1, 1100},
          {4116, 1, 1200},
          {4117, 1, 1200}}},
        {"early repeats before the hold delay",
         800,
         0 + 300,
         0,
         0,
         {PressAt(), Wait(700), ReleaseAt()},
         {{4130, 0, 0}, {4108, 1, 0}, {4110, 1, 300}, {4110, 1, 600}, {4111, 1, 700}, {4112, 1, 700}}},
        {"repeat without hold delay",
         0,
         0,
         100,
         0,
         {PressAt(), Wait(250), ReleaseAt()},
         {{4130, 0, 0}, {4113, 1, 0}, {4115, 1, 100}, {4115, 1, 200}, {4116, 1, 250}, {4117, 1, 250}}},
        {"double press",
         800,
         0,
         0,
         300,
         {PressAt(), Wait(100), ReleaseAt(), Wait(100), PressAt(), Wait(100), ReleaseAt(), Wait(400)},
         {{4130, 0, 0}, {4108, 1, 0}, {4111, 1, 100}, {4130, 0, 200}, {4109, 1, 200}, {4111, 1, 300}, {4112, 1, 600}}},
        {"second press after a long press",
         800,
         0,
         150,
         300,
         {PressAt(), Wait(900), ReleaseAt(), Wait(100), PressAt(), Wait(100), ReleaseAt(), Wait(400)},
         {{4130, 0, 0},
          {4108, 1, 0},
          {4113, 1, 800},
          {4116, 1, 900},
          {4130, 0, 1000},
          {4114, 1, 1000},
          {4116, 1, 1100},
          {4117, 1, 1400}}},
        {"press then move out",
         800,
         0,
         0,
         0,
         {PressAt(), Wait(100), MoveTo(300, 300), Wait(100), ReleaseAt(300, 300)},
         {{4130, 0, 0}, {4108, 1, 0}, {4131, 0, 100}, {4134, 0, 200}, {4111, 0, 200}, {4112, 0, 200}}},
        {"out and back in",
         800,
         0,
         0,
         0,
         {PressAt(), MoveTo(300, 300), MoveTo(160, 130), Wait(100), ReleaseAt(160, 130)},
         {{4130, 0, 0}, {4108, 1, 0}, {4131, 0, 0}, {4132, 0, 0}, {4133, 0, 100}, {4111, 1, 100}, {4112, 1, 100}}},
        {"cancel while held",
         800,
         0,
         150,
         0,
         {PressAt(), Wait(900), kCancel, Wait(300), ReleaseAt(), Wait(500)},
         {{4130, 0, 0}, {4108, 1, 0}, {4113, 1, 800}, {4099, 0, 900}}},
        {"no intervals: a plain wrapper",
         0,
         0,
         0,
         300,
         {PressAt(), Wait(100), ReleaseAt()},
         {{4130, 0, 0}, {4096, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IxPressWrapper* wrapper = AddWrapper(c.hold, c.early, c.repeat, c.window);
        EXPECT_EQ(Run(wrapper, c.script), c.expected);
        // After every script the wrapper must have stopped tracking and no longer be armed, so
        // nothing is left over for the next case.
        EXPECT_FALSE(wrapper->IsTracking());
        EXPECT_FALSE(wrapper->IsArmed());
        // Each case builds a fresh wrapper and listener, so notices and state from one case never
        // reach the next.
        sheet->RemoveChild(wrapper, FALSE);
        delete listener;
        listener = nullptr;
    }
}

TEST_F(PressWrapperTest, DetachWhileHeldCancelsOnceAndForgetsThePress)
{
    IxPressWrapper* wrapper = AddWrapper(800, 0, 150, 0);
    // The press is left held at 100 ms, with the hold delay of 800 not yet reached.
    Run(wrapper, {PressAt(), Wait(100)});
    ASSERT_TRUE(wrapper->IsTracking());
    {
        IxBusyScope busy(frame);
        // Deactivated while held, the wrapper gives one notice at 100. No notice follows, either
        // when the 800 delay passes or at the later release.
        wrapper->SetActive(FALSE, 0);
    }
    Run(wrapper, {Wait(1000), ReleaseAt()});
    EXPECT_EQ(listener->heard, (std::vector<PressNotice>{{4130, 0, 0}, {4108, 1, 0}, {4099, 0, 100}}));
    EXPECT_FALSE(wrapper->IsTracking());
}

TEST_F(PressWrapperTest, DisabledOrMarkedWrapperFollowsNoPress)
{
    for (DWORD flag : {IXF_DISABLED, IXF_MARKED}) {
        IxPressWrapper* wrapper = AddWrapper(800, 0, 0, 0);
        // Disabled through Enable(FALSE), marked through SetUnmarked(FALSE); either way a full
        // press yields no notice at all. The flag is streamed so a failure shows which one.
        if (flag == IXF_DISABLED)
            wrapper->Enable(FALSE, 0);
        else
            wrapper->SetUnmarked(FALSE, 0);
        Run(wrapper, {PressAt(), Wait(1000), ReleaseAt()});
        EXPECT_TRUE(listener->heard.empty()) << flag;
        sheet->RemoveChild(wrapper, FALSE);
        delete listener;
        listener = nullptr;
    }
}

TEST_F(PressWrapperTest, WrapperStandsInForItsContent)
{
    auto* pad = new Pad(RECT{10, 20, 60, 50});
    pad->SetId(7);
    // The wrapper takes over the pad's id and rectangle. The pad's rectangle becomes relative:
    // {10,20,60,50} turns into a width of 50 from origin 0, and the pad's own id becomes 0.
    auto* wrapper = new IxElementWrapper(pad);
    EXPECT_EQ(wrapper->GetId(), 7);
    RECT rc;
    wrapper->GetRect(&rc);
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.bottom, 50);
    pad->GetRect(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 50);
    EXPECT_EQ(pad->GetId(), 0);
    Add(wrapper);
    EXPECT_TRUE(pad->HasFlag(IXF_ACTIVE));

    // State changes reach the content.
    struct Change {
        void (*apply)(IxElement*);
        DWORD flag;
    };
    const Change changes[] = {
        {[](IxElement* e) { e->Enable(FALSE, 0); }, IXF_DISABLED},
        {[](IxElement* e) { e->SetInputAllowed(FALSE, 0); }, IXF_NOINPUT},
        {[](IxElement* e) { e->SetSelected(TRUE, 0); }, IXF_SELECTED},
        {[](IxElement* e) { e->SetCurrent(TRUE, 0); }, IXF_CURRENT},
        {[](IxElement* e) { e->SetPressed(TRUE, 0); }, IXF_PRESSED},
        {[](IxElement* e) { e->SetUnmarked(FALSE, 0); }, IXF_MARKED},
        {[](IxElement* e) { e->Show(FALSE, FALSE); }, IXF_HIDDEN},
    };
    for (const Change& change : changes) {
        // Each change is applied to the wrapper only, and the pad must show the matching flag.
        change.apply(wrapper);
        EXPECT_TRUE(pad->HasFlag(change.flag)) << change.flag;
    }
    // The new size reaches the pad as relative extents: 110 minus 10 gives right 100, and 70 minus
    // 20 gives bottom 50.
    wrapper->SetRect(10, 20, 0, 110, 70, 0, FALSE);
    pad->GetRect(&rc);
    EXPECT_EQ(rc.right, 100);
    EXPECT_EQ(rc.bottom, 50);

    // The search finds the wrapper by its id, and the content's subtree.
    EXPECT_EQ(sheet->FindElement(IXFIND_ID, 7, nullptr, sheet, nullptr), wrapper);
    // Searching inside the wrapper for id 0 finds the pad, whose id the wrapper took.
    EXPECT_EQ(wrapper->FindElement(IXFIND_ID, 0, nullptr, nullptr, wrapper), pad);
}

TEST_F(PressWrapperTest, PlainWrapperPostsTheContentsClickUnderItsOwnId)
{
    auto* pad = new Pad(RECT{100, 100, 200, 160});
    pad->SetId(kWrapperId);
    Add(new IxElementWrapper(pad));
    listener = new PressListener(kWrapperId, &start);
    // No cancel step appears, so passing no wrapper is allowed. Press and release with no wait put
    // both notices at 0.
    Run(nullptr, {PressAt(), ReleaseAt()});
    EXPECT_EQ(listener->heard, (std::vector<PressNotice>{{4130, 0, 0}, {4096, 0, 0}}));
}

TEST_F(PressWrapperTest, OverlayShowsPressedAndShiftedWhileHeld)
{
    auto* pad = new Pad(RECT{100, 100, 200, 160});
    pad->SetId(kWrapperId);
    auto* overlay = new Pad(RECT{5, 5, 25, 25});
    // The overlay is shifted by (2,3) while pressed, so its corner (5,5) becomes (7,8). It returns
    // to (5,5) when the pointer leaves the pad or is released.
    auto* wrapper = new IxPressWrapper(pad, 800, 0, 0, 0, overlay, 2, 3);
    Add(wrapper);
    listener = new PressListener(kWrapperId, &start);
    RECT rc;
    Run(wrapper, {PressAt()});
    overlay->GetRect(&rc);
    EXPECT_TRUE(overlay->HasFlag(IXF_PRESSED));
    EXPECT_EQ(rc.left, 7);
    EXPECT_EQ(rc.top, 8);
    Run(wrapper, {MoveTo(400, 400)});
    overlay->GetRect(&rc);
    EXPECT_FALSE(overlay->HasFlag(IXF_PRESSED));
    EXPECT_EQ(rc.left, 5);
    Run(wrapper, {MoveTo(150, 130)});
    EXPECT_TRUE(overlay->HasFlag(IXF_PRESSED));
    Run(wrapper, {ReleaseAt()});
    overlay->GetRect(&rc);
    EXPECT_FALSE(overlay->HasFlag(IXF_PRESSED));
    EXPECT_EQ(rc.left, 5);
    EXPECT_EQ(rc.top, 5);

    // Disabled and enabled again, the overlay follows both ways.
    wrapper->Enable(FALSE, 0);
    EXPECT_TRUE(overlay->HasFlag(IXF_DISABLED));
    wrapper->Enable(TRUE, 0);
    EXPECT_FALSE(overlay->HasFlag(IXF_DISABLED));
}

TEST_F(PressWrapperTest, TextListWrapperHandsOutSharedStrings)
{
    IxStringArray strings;
    strings.AddText(u"FM");
    strings.AddText(u"AM");
    IxTextListWrapper wrapper(new Pad(RECT{0, 0, 10, 10}), &strings);
    IxStringArray out;
    // A return of 1 means the wrapper answered. The copy shares each string's data with the source
    // array, as the pointer check below shows.
    EXPECT_EQ(wrapper.Query(IXQ_STRINGS, reinterpret_cast<LPARAM*>(&out)), 1);
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(std::u16string(out.TextAt(1)), u"AM");
    EXPECT_EQ(out.At(0).Data(), strings.At(0).Data()); // shared, not copied
    EXPECT_EQ(wrapper.Query(3, nullptr), -1);          // other queries: the content's
}

// ---------------------------------------------------------------------------
// The key-bound wrapper

TEST_F(PressWrapperTest, HardKeysDriveTheGestureOfTheKeyBoundWrapper)
{
    struct Case {
        const char* name;
        int second;
        std::vector<Step> script;
        std::vector<PressNotice> expected;
    };
    // The key wrapper uses hold 800, repeat 100 and window 0, so holding for 1000 gives repeats at
    // 900 and 1000. With a second key bound, releasing the first key ends nothing: the press lasts
    // until the second key's press at 850.
    const Case cases[] = {
        {"one key, short",
         0,
         {KeyDown(kFirstVk), Wait(300), KeyUp(kFirstVk)},
         {{4130, 0, 0}, {4108, 1, 0}, {4133, 0, 300}, {4111, 1, 300}, {4112, 1, 300}}},
        {"one key, held",
         0,
         {KeyDown(kFirstVk), Wait(1000), KeyUp(kFirstVk)},
         {{4130, 0, 0},
          {4108, 1, 0},
          {4113, 1, 800},
          {4115, 1, 900},
          {4115, 1, 1000},
          {4133, 0, 1000},
          {4116, 1, 1000},
          {4117, 1, 1000}}},
        {"two keys: the second releases",
         kSecondKey,
         {KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(850), KeyDown(kSecondVk), KeyUp(kSecondVk)},
         {{4130, 0, 0}, {4108, 1, 0}, {4113, 1, 800}, {4133, 0, 850}, {4116, 1, 850}, {4117, 1, 850}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IxKeyPressWrapper* wrapper = AddKeyWrapper(c.second, 0, 800, 100, 0);
        // An enabled key wrapper subscribes to its key as soon as it is added.
        EXPECT_TRUE(wrapper->IsSubscribed());
        EXPECT_EQ(Run(wrapper, c.script), c.expected);
        sheet->RemoveChild(wrapper, FALSE);
        delete listener;
        listener = nullptr;
    }
}

// A press held past the hold delay while the thread is busy: its release is
// taken before the delay's timer, and it is still a long press (a short one
// within the delay stays short).
TEST_F(PressWrapperTest, APressHeldPastItsDelayWhileTheThreadIsBusyIsALongPress)
{
    struct Case {
        const char* name;
        bool key;
        int window;
        std::vector<Step> script;
        std::vector<PressNotice> expected;
    };
    // A Busy span moves the clock without pumping, so the release is the first thing handled. A
    // press over the 800 delay still gives its notices at 1200. With a 300 window, the last notice
    // waits until 1500. A 500 ms press stays short.
    const Case cases[] = {
        {"touch held",
         false,
         0,
         {PressAt(), Busy(1200), ReleaseAt(), Wait(1000)},
         {{4130, 0, 0}, {4108, 1, 0}, {4113, 1, 1200}, {4116, 1, 1200}, {4117, 1, 1200}}},
        {"touch held, with a double-press window",
         false,
         300,
         {PressAt(), Busy(1200), ReleaseAt(), Wait(400)},
         {{4130, 0, 0}, {4108, 1, 0}, {4113, 1, 1200}, {4116, 1, 1200}, {4117, 1, 1500}}},
        {"touch within the delay",
         false,
         0,
         {PressAt(), Busy(500), ReleaseAt(), Wait(1000)},
         {{4130, 0, 0}, {4108, 1, 0}, {4111, 1, 500}, {4112, 1, 500}}},
        {"key held",
         true,
         0,
         {KeyDown(kFirstVk), Busy(1200), KeyUp(kFirstVk), Wait(1000)},
         {{4130, 0, 0}, {4108, 1, 0}, {4133, 0, 1200}, {4113, 1, 1200}, {4116, 1, 1200}, {4117, 1, 1200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Key cases get no repeat interval, so no repeat notices come between the delay and the
        // release.
        IxPressWrapper* wrapper = c.key ? AddKeyWrapper(0, 0, 800, 0, c.window) : AddWrapper(800, 0, 0, c.window);
        EXPECT_EQ(Run(wrapper, c.script), c.expected);
        EXPECT_FALSE(wrapper->IsArmed());
        sheet->RemoveChild(wrapper, FALSE);
        delete listener;
        listener = nullptr;
    }
}

TEST_F(PressWrapperTest, HardKeysStepTheKeyBoundWrapperWithAThirdKey)
{
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::vector<PressNotice> expected;
    };
    // With window 400, presses at 0, 100 and 200 end the series at 600, which is 400 after the
    // last press. A series ending at 400 lets a press at 450 start anew, ending at 850. The third
    // key alone, with no series running, produces nothing.
    const Case cases[] = {
        {"three steps forward, then the time-out",
         {KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(100), KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(100),
          KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(500)},
         {{4120, 0, 0}, {4122, 0, 0}, {4122, 0, 100}, {4122, 0, 200}, {4124, 0, 600}}},
        {"back, then stopped",
         {KeyDown(kSecondVk), KeyUp(kSecondVk), Wait(100), KeyDown(kThirdVk), KeyUp(kThirdVk), Wait(500)},
         {{4120, 0, 0}, {4121, 0, 0}, {4123, 0, 100}}},
        {"a series after the time-out begins anew",
         {KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(450), KeyDown(kSecondVk), KeyUp(kSecondVk), Wait(400)},
         {{4120, 0, 0}, {4122, 0, 0}, {4124, 0, 400}, {4120, 0, 450}, {4121, 0, 450}, {4124, 0, 850}}},
        {"stop without a series", {KeyDown(kThirdVk), KeyUp(kThirdVk), Wait(500)}, {}},
        {"cancelled series",
         {KeyDown(kFirstVk), KeyUp(kFirstVk), Wait(100), kCancel, Wait(500)},
         {{4120, 0, 0}, {4122, 0, 0}, {4099, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hold and repeat are 0, so only the three keys and the 400 window shape these series.
        IxKeyPressWrapper* wrapper = AddKeyWrapper(kSecondKey, kThirdKey, 0, 0, 400);
        EXPECT_EQ(Run(wrapper, c.script), c.expected);
        sheet->RemoveChild(wrapper, FALSE);
        delete listener;
        listener = nullptr;
    }
}

TEST_F(PressWrapperTest, DisabledKeyWrapperNeitherListensNorActsUntilEnabled)
{
    // Created disabled, the wrapper is not subscribed, and the kernel holds no subscription for
    // its key.
    IxKeyPressWrapper* wrapper = AddKeyWrapper(0, 0, 800, 0, 0, IXF_HIDDEN | IXF_DISABLED);
    EXPECT_FALSE(wrapper->IsSubscribed());
    EXPECT_EQ(frame->GetKernel()->FindSubscription(kFirstKey), nullptr);
    EXPECT_TRUE(Run(wrapper, {KeyDown(kFirstVk), Wait(100), KeyUp(kFirstVk)}).empty());

    wrapper->Enable(TRUE, 0);
    EXPECT_TRUE(wrapper->IsSubscribed());
    EXPECT_EQ(Run(wrapper, {KeyDown(kFirstVk), Wait(100), KeyUp(kFirstVk)}),
              (std::vector<PressNotice>{{4130, 0, 0}, {4108, 1, 0}, {4133, 0, 100}, {4111, 1, 100}, {4112, 1, 100}}));

    // Disabled while the key is held: the press is dropped for good.
    listener->heard.clear();
    Run(wrapper, {KeyDown(kFirstVk), Wait(100)});
    // Disabling while the key is down drops the subscription. The cancel then ends tracking, and
    // the later key-up adds just one notice at 100, with none at the hold delay.
    wrapper->Enable(FALSE, 0);
    EXPECT_FALSE(wrapper->IsSubscribed());
    {
        IxBusyScope busy(frame);
        wrapper->SetProperty(IXP_CANCELGESTURE, 0);
    }
    EXPECT_FALSE(wrapper->IsTracking());
    EXPECT_TRUE(wrapper->HasFlag(IXF_DISABLED));
    Run(wrapper, {KeyUp(kFirstVk), Wait(1000)});
    EXPECT_EQ(listener->heard, (std::vector<PressNotice>{{4130, 0, 0}, {4108, 1, 0}, {4099, 0, 100}, {4133, 0, 100}}));

    // Detached, it listens no more.
    sheet->RemoveChild(wrapper, FALSE);
    IxKernel* kernel = frame->GetKernel();
    IxSubscription* left = kernel->FindSubscription(kFirstKey);
    // Once the wrapper is removed, any subscription still present for the key may have slots, but
    // each of them must be empty.
    for (int i = 0; left && i < left->receivers.Count(); ++i)
        EXPECT_EQ(left->receivers[i], nullptr);
}

} // namespace

/*
 * Tests how the platform layer turns injected pointer and key input into queued window messages,
 * and how its capture, hit-testing and coordinate calls behave. The fixture registers one window
 * class whose procedure records WM_CAPTURECHANGED sends into g_sent, creates windows on the test
 * thread, and reads the posted queue with Drain. The pointer tests check which window each press,
 * move and release reaches and its client coordinates. The key test checks message order, wParam
 * and the lParam flag bits for held, repeated and released keys.
 */
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One sent message as the window procedure received it, kept so a test can check order, target and
// arguments after the call returns.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages sent to the test windows (WM_CAPTURECHANGED) land here.
std::vector<Seen> g_sent;

// Records only WM_CAPTURECHANGED and passes every message, recorded or not, to the default
// procedure.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CAPTURECHANGED)
        g_sent.push_back({hwnd, message, wParam, lParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr LPCWSTR kInputClass = u"InputTest";

// Windows on the test thread; every posted message is taken off the queue
// and checked, so delivery is seen exactly as a message loop would see it.
class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = kInputClass;
        // The class is registered again for each test and unregistered in TearDown, so a failed
        // registration stops the test before any window is made.
        ASSERT_NE(RegisterClassW(&wc), 0);
        // Clears messages left from earlier tests so that counts start from zero.
        Drain();
        g_sent.clear();
    }

    void TearDown() override
    {
        // A release at the origin ends a press a failed test left open, so the next test does not
        // start mid-drag.
        platform::DeliverPointer(platform::kPointerUp, 0, 0); // ends a press a failed test left
        ReleaseCapture();
        // Windows are destroyed newest first; children are not listed because they go with their
        // parent.
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            DestroyWindow(*it);
        // Takes off the queue any messages that destruction posted.
        Drain();
        UnregisterClassW(kInputClass, nullptr);
    }

    HWND Make(int x, int y, int w, int h, HWND parent = nullptr, DWORD style = WS_VISIBLE)
    {
        // WS_CHILD is added only when a parent is given; x and y are then relative to the parent's
        // client area.
        HWND hwnd = CreateWindowExW(0, kInputClass, u"", style | (parent ? WS_CHILD : 0), x, y, w, h, parent, nullptr,
                                    nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        if (!parent)
            m_windows.push_back(hwnd);
        return hwnd;
    }

    // The posted messages waiting on this thread; paint requests are served.
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG msg;
        // Returns every posted message except WM_PAINT, in queue order.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_PAINT)
                DispatchMessageW(&msg); // validates; otherwise it comes back at once
            else
                out.push_back(msg);
        }
        return out;
    }

    static void ExpectMessage(const MSG& m, HWND hwnd, UINT message, WPARAM wParam, int x, int y)
    {
        EXPECT_EQ(m.hwnd, hwnd);
        EXPECT_EQ(m.message, message);
        EXPECT_EQ(m.wParam, wParam);
        // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so points left of or above the window compare
        // as negative numbers.
        EXPECT_EQ(GET_X_LPARAM(m.lParam), x);
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), y);
    }

    std::vector<HWND> m_windows;
};

TEST_F(Input, PressKeepsThePointerWhenItLeavesTheWindow)
{
    HWND top = Make(100, 50, 300, 200);
    HWND child = Make(20, 30, 100, 60, top);

    EXPECT_TRUE(platform::DeliverPointer(platform::kPointerDown, 130, 90));
    EXPECT_TRUE(platform::DeliverPointer(platform::kPointerMove, 50, 20)); // left of and above the top window
    EXPECT_TRUE(platform::DeliverPointer(platform::kPointerUp, 600, 400));
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 4u);
    // The press activated the top window first.
    EXPECT_EQ(got[0].hwnd, top);
    EXPECT_EQ(got[0].message, WM_ACTIVATE);
    // The child's screen origin is 100+20, 50+30 = 120, 80, so the press at 130, 90 lands at 10,
    // 10; the move to 50, 20 gives -70, -60 and the release at 600, 400 gives 480, 320, all still
    // sent to the child.
    ExpectMessage(got[1], child, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    ExpectMessage(got[2], child, WM_MOUSEMOVE, MK_LBUTTON, -70, -60);
    ExpectMessage(got[3], child, WM_LBUTTONUP, 0, 480, 320);

    // Untouched, the screen reports no movement; a press on no window goes
    // nowhere.
    EXPECT_FALSE(platform::DeliverPointer(platform::kPointerMove, 130, 90));
    EXPECT_FALSE(platform::DeliverPointer(platform::kPointerDown, 10, 10));
    EXPECT_FALSE(platform::DeliverPointer(platform::kPointerUp, 10, 10));
    // The three refused deliveries queued nothing.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Input, CaptureTakesThePointerAndHearsWhenItLosesIt)
{
    HWND a = Make(0, 0, 200, 200);
    HWND b = Make(400, 100, 100, 100);

    // SetCapture returns the previous holder, and nothing holds capture at the start.
    EXPECT_EQ(SetCapture(b), nullptr);
    EXPECT_EQ(GetCapture(), b);
    platform::DeliverPointer(platform::kPointerDown, 50, 60); // over a
    platform::DeliverPointer(platform::kPointerMove, 700, 470);
    platform::DeliverPointer(platform::kPointerUp, 390, 95);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    // Capture overrides hit testing: b sits at 400, 100, so 50, 60 becomes -350, -40, 700, 470
    // becomes 300, 370 and 390, 95 becomes -10, -5.
    ExpectMessage(got[0], b, WM_LBUTTONDOWN, MK_LBUTTON, -350, -40);
    ExpectMessage(got[1], b, WM_MOUSEMOVE, MK_LBUTTON, 300, 370);
    ExpectMessage(got[2], b, WM_LBUTTONUP, 0, -10, -5);

    EXPECT_EQ(SetCapture(a), b);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Moving capture tells b that a took it (lParam a), and releasing it tells a with lParam 0.
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].hwnd, b);
    EXPECT_EQ(g_sent[0].lParam, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(g_sent[1].hwnd, a);
    EXPECT_EQ(g_sent[1].lParam, 0);

    // A destroyed capturing window holds nothing.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, HitTestingFollowsZOrderVisibilityAndState)
{
    HWND back = Make(0, 0, 400, 300);
    HWND front = Make(200, 100, 400, 300); // made later: in front
    HWND hidden = Make(0, 0, 800, 480, nullptr, 0);
    HWND child = Make(10, 10, 50, 50, front);
    HWND grandchild = Make(5, 5, 10, 10, child);
    HWND disabled = Make(100, 100, 50, 50, front, WS_VISIBLE | WS_DISABLED);
    HWND hiddenChild = Make(200, 200, 50, 50, front, 0);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(hiddenChild, nullptr);

    struct Case {
        POINT point;
        HWND expected;
    };
    // front spans 200..599 by 100..399 and its right and bottom edges are exclusive. 310, 210
    // falls on the disabled child and 410, 310 on the hidden child, and both resolve to front.
    // 700, 450 lies only in the hidden top-level window and finds nothing.
    const Case cases[] = {
        {{100, 100}, back},  {{500, 150}, front},   {{212, 112}, child}, {{216, 116}, grandchild}, {{310, 210}, front},
        {{410, 310}, front}, {{700, 450}, nullptr}, {{599, 399}, front}, {{600, 400}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.point), c.expected) << c.point.x << "," << c.point.y;

    ASSERT_TRUE(SetForegroundWindow(back));
    EXPECT_EQ(WindowFromPoint(POINT{250, 150}), back);
    // Raised to the foreground, back now covers front's grandchild at 215, 115.
    EXPECT_EQ(WindowFromPoint(POINT{215, 115}), back);

    // The immediate child at a client point, whatever its state.
    EXPECT_EQ(ChildWindowFromPoint(front, POINT{105, 105}), disabled);
    // Unlike WindowFromPoint, a hidden or disabled child is still returned; a client point on no
    // child gives the parent, and one outside the client area gives nullptr.
    EXPECT_EQ(ChildWindowFromPoint(front, POINT{205, 205}), hiddenChild);
    EXPECT_EQ(ChildWindowFromPoint(front, POINT{16, 16}), child);
    EXPECT_EQ(ChildWindowFromPoint(front, POINT{300, 5}), front);
    EXPECT_EQ(ChildWindowFromPoint(front, POINT{-1, 5}), nullptr);

    POINT p{216, 116};
    ASSERT_TRUE(ScreenToClient(grandchild, &p));
    // grandchild's screen origin is 200+10+5, 100+10+5 = 215, 115, so 216, 116 is client 1, 1.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    ASSERT_TRUE(ClientToScreen(grandchild, &p));
    EXPECT_EQ(p.x, 216);
    EXPECT_EQ(p.y, 116);
}

TEST_F(Input, KeysGoToTheForegroundWindowWithTheirCharacters)
{
    HWND main = Make(0, 0, 800, 480);
    HWND other = Make(0, 0, 800, 480);
    ASSERT_TRUE(SetForegroundWindow(main));

    struct Step {
        UINT vk;
        bool down;
        WCHAR ch;
    };
    const Step steps[] = {
        {'A', true, u'a'},        {'A', true, u'a'},     {'A', false, 0}, // held, then released
        {VK_RETURN, true, u'\r'}, {VK_RETURN, false, 0},                  // a control character is no WM_CHAR
        {0, true, u'한'},                                                 // typed text alone
    };
    for (const Step& s : steps)
        EXPECT_TRUE(platform::DeliverKey(s.vk, s.down, s.ch));

    struct Expected {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The low word is a repeat count of 1. Bit 30 (0x40000000) marks a key that was already down,
    // so it is set on the repeat and the release. Bit 31 is also set on key up. Each WM_CHAR
    // copies the lParam of its key down.
    const Expected expected[] = {
        {WM_KEYDOWN, 'A', 0x00000001},     {WM_CHAR, u'a', 0x00000001},  {WM_KEYDOWN, 'A', 0x40000001},
        {WM_CHAR, u'a', 0x40000001},       {WM_KEYUP, 'A', 0xC0000001},  {WM_KEYDOWN, VK_RETURN, 0x00000001},
        {WM_KEYUP, VK_RETURN, 0xC0000001}, {WM_CHAR, u'한', 0x00000001},
    };
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].hwnd, main) << i;
        EXPECT_EQ(got[i].message, expected[i].message) << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(got[i].lParam, expected[i].lParam) << i;
    }

    // Without a foreground window, the front-most visible one takes keys and
    // the close request.
    DestroyWindow(main);
    // With main destroyed and no foreground window, other is the only visible top-level window
    // left.
    EXPECT_TRUE(platform::DeliverKey(VK_ESCAPE, true, 0));
    EXPECT_TRUE(platform::DeliverClose());
    got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, other);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[1].hwnd, other);
    EXPECT_EQ(got[1].message, WM_CLOSE);
}

} // namespace

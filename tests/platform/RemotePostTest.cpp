// "post" on the unit's control socket: another process may post only
// messages whose parameters are plain numbers - the registered messages, by
// name, and WM_CLOSE - and every other request is refused with an error
// line and reaches no window (a WM_NOTIFY with a number for its NMHDR
// pointer once crashed the unit; a WM_QUIT ended it under its threads).
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UINT> g_seen;

LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RemotePost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = u"RemotePostProbe";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"RemotePostProbe", u"probe", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        registered = RegisterWindowMessageW(u"WrenTestRegistered");
        g_seen.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        UnregisterClassW(u"RemotePostProbe", nullptr);
    }
    // The request as another process sends it; the owner's reply.
    std::string Post(const std::string& message, const std::string& w = "0", const std::string& l = "0")
    {
        std::string reply;
        EXPECT_TRUE(platform::UnitRequest(
            {"post", std::to_string(reinterpret_cast<std::uintptr_t>(window)), message, w, l}, &reply));
        return reply;
    }
    std::vector<UINT> Delivered()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        std::vector<UINT> seen;
        seen.swap(g_seen);
        return seen;
    }

    TempUnit unit{"wren-remote-post"};
    HWND window = nullptr;
    UINT registered = 0;
};

TEST_F(RemotePost, RegisteredMessagesTravelByNameWithTheirNumbers)
{
    EXPECT_EQ(Post("name:wrentestregistered", "7", "-3"), "1");
    EXPECT_EQ(Delivered(), std::vector<UINT>{registered});
    // The updater's request to end: the window hears it as posted.
    EXPECT_EQ(Post(std::to_string(WM_DESTROY)), "1");
    EXPECT_EQ(Delivered(), std::vector<UINT>{WM_DESTROY});
    EXPECT_EQ(Post(std::to_string(WM_CLOSE)), "1");
    EXPECT_EQ(Delivered(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    window = nullptr;
}

TEST_F(RemotePost, EverythingElseIsRefusedWithAnErrorLineAndReachesNoWindow)
{
    const struct {
        std::string message, w, l;
    } refused[] = {
        {"78", "0", "1234"},                                      // WM_NOTIFY: lParam is an NMHDR pointer
        {"74", "0", "1234"},                                      // WM_COPYDATA
        {"12", "0", "1234"},                                      // WM_SETTEXT
        {std::to_string(WM_QUIT), "0", "0"},                      // ends the loop under the unit's threads
        {std::to_string(WM_CLOSE), "0", "5"},                     // WM_CLOSE has no parameters
        {std::to_string(WM_DESTROY), "1", "0"},                   // nor has WM_DESTROY
        {std::to_string(registered), "0", "0"},                   // a registered id: it differs between processes
        {"name:NeverRegisteredHere", "0", "0"},                   // nothing of the unit's
        {"name:WrenTestRegistered", "0x10", "0"},                 // not a plain number
        {"name:WrenTestRegistered", "1", "99999999999999999999"}, // beyond 64 bits
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message + " " + r.w + " " + r.l);
        EXPECT_EQ(Post(r.message, r.w, r.l).rfind("ERR ", 0), 0u);
    }
    EXPECT_TRUE(Delivered().empty());
    // A name it did not know is not registered by the request.
    EXPECT_EQ(platform::FindRegisteredMessage(u"NeverRegisteredHere"), 0u);
    std::string reply;
    ASSERT_TRUE(platform::UnitRequest({"post", "1"}, &reply));
    EXPECT_EQ(reply.rfind("ERR ", 0), 0u);
}

} // namespace

// The engineering screen's access gesture: its six touches, matched by
// the kernel, post the engineering screen's view id.
#include "tests/common/FrameWindow.h"

#include "Source/ui/EngineeringAccess.h"

#include <vector>

namespace {

using namespace frametest;

// Listens on the kernel for the engineering press action and records each one it hears, so the
// test can see whether the gesture posted it.
class ViewRequests : public IxElement {
public:
    ViewRequests() { IxGetKernel()->AddListener(filter, this); }
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        heard.push_back({code, kind});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    // The filter list ends with 0.
    const DWORD filter[2] = {IxActionWord(FID_ENGINEERING, AEV_PRESS), 0};
    std::vector<std::pair<int, int>> heard;
};

class EngineeringAccessTest : public FrameWindowTest {
protected:
    void Touch(POINT p)
    {
        // MAKELPARAM puts x in the low word and y in the high word.
        LPARAM at = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
        // Both messages are posted, so nothing happens until the pump runs them.
        Pump();
    }
};

TEST_F(EngineeringAccessTest, SixTouchesInOrderOpenTheEngineeringScreen)
{
    ViewRequests requests;
    ASSERT_TRUE(RegisterEngineeringAccessGesture());
    // A touch in the middle of each place.
    std::vector<POINT> places;
    // The gesture table ends at the entry whose left is kIxAccessEnd.
    for (const IxAccessRect* r = g_EngineeringAccessGesture; r->left != kIxAccessEnd; ++r)
        places.push_back(POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2});
    ASSERT_EQ(places.size(), 6u);
    // Five of the six touches: nothing may be posted yet.
    for (size_t i = 0; i + 1 < places.size(); ++i)
        Touch(places[i]);
    EXPECT_TRUE(requests.heard.empty());
    Touch(places.back());
    EXPECT_EQ(requests.heard, (std::vector<std::pair<int, int>>{{FID_ENGINEERING, AEV_PRESS}}));

    // Out of order: the sequence starts over.
    for (POINT p : {places[0], places[2], places[1], places[2], places[3], places[4], places[5]})
        Touch(p);
    // The wrong second touch resets the sequence. Touches 1 to 5 that follow do not begin with
    // place 0, so no second post comes.
    EXPECT_EQ(requests.heard.size(), 1u);

    RemoveEngineeringAccessGesture();
    EXPECT_EQ(IxGetKernel()->AccessGestures().Count(), 0);
}

} // namespace

// The suites' main: every test, then the program's end as the unit's own
// main ends it (no module unload beside exit's finalizers).
#include "platform/gfx/Screen.h"
#include "platform/os/LoadableModule.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The screen is the process's, not a test's: a video plane a test's unit
// left on it would show through the colour key of every later screenshot
// when the suites run in one process. Each test ends with none, and one
// left is named so its owner can be found.
class VideoPlaneSweeper : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        platform::Screen& screen = platform::Screen::Get();
        for (int plane = 0; plane < kPlanes; ++plane) {
            if (!screen.HasVideoPlane(plane))
                continue;
            std::fprintf(stderr, "[video plane %d left by %s.%s]\n", plane, test.test_suite_name(), test.name());
            screen.RemoveVideoPlane(plane);
        }
    }
    static constexpr int kPlanes = 1024; // every number the unit and the board use
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new VideoPlaneSweeper);
    const int result = RUN_ALL_TESTS();
    platform::EndModuleUnloads();
    return result;
}

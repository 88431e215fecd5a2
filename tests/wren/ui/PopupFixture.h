// What the popup tests share: a frame window on the manual clock, an ear
// for the notices of the popup id, and the steps that let what a popup
// queued run.
#pragma once

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Clock.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace popuptest {

inline constexpr int kPopupId = FID_SDSLOTPOPUP;

class PopupFrameTest : public frametest::FrameScreenshotTest {
protected:
    // Runs the queued actions and the timers they set.
    void Settle()
    {
        IxGetKernel()->DrainQueue();
        frame->SyncTimers();
        Pump();
    }
    // Moves the clock on and runs what falls due.
    void Tick(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        frame->SyncTimers();
        Pump();
        Settle();
    }
    // The notices the owner heard, in order.
    std::vector<int> Notices() const
    {
        std::vector<int> out;
        for (const auto& h : heard->heard)
            out.push_back(h.kind);
        return out;
    }

    platform::ManualClock clock{50000};
    std::unique_ptr<frametest::ActionListener> heard;
};

} // namespace popuptest

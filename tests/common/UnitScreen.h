// The screen of a unit running in another process, as the tests that drive
// it through its control socket see it: its picture's bytes, and a wait for
// the screen to change and come to rest (what a touch or a key asked for is
// drawn and any animation is over) in place of a guess at how long that
// takes.
#pragma once

#include "platform/unit/Unit.h"
#include "sim/kit/ScreenTransfer.h"
#include "tests/common/WaitUntil.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace unitscreen {

// The screen's PNG bytes, taken part by part as the console takes them;
// empty when the unit did not answer or its picture came garbled.
inline std::vector<std::uint8_t> Png(const std::string& root)
{
    std::vector<std::uint8_t> png;
    long shot = 0;
    std::size_t total = 0;
    do {
        std::string reply;
        if (!platform::UnitRequestAt(
                root, {"board", "screenshot-part", std::to_string(shot), std::to_string(png.size())}, &reply, 5000)
            || reply.rfind("OK\n", 0) != 0)
            return {};
        std::istringstream fields(reply.substr(3));
        std::string encoded;
        std::vector<std::uint8_t> part;
        long number = 0;
        if (!(fields >> number >> total >> encoded) || !sim::FromBase64(encoded, &part) || part.empty()
            || (shot != 0 && number != shot) || png.size() + part.size() > total)
            return {};
        shot = number;
        png.insert(png.end(), part.begin(), part.end());
    } while (png.size() < total);
    return png;
}

// Waits until the screen differs from `before` and then shows the same
// picture for 700 ms (a pressed button's picture, held until the press
// ends, does not pass for the screen it leads to); the screen then, or
// empty when that did not come within the suites' limit.
inline std::vector<std::uint8_t> WaitForStill(const std::string& root, const std::vector<std::uint8_t>& before)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::uint8_t> last;
    auto since = Clock::now();
    const bool still = WaitUntil(
        [&] {
            std::vector<std::uint8_t> now = Png(root);
            if (now.empty() || now == before || now != last) {
                since = Clock::now();
                last = std::move(now);
                return false;
            }
            return Clock::now() - since >= std::chrono::milliseconds(700);
        },
        testwait::kLimit, std::chrono::milliseconds(30));
    return still ? last : std::vector<std::uint8_t>{};
}

// Touches the screen at (x, y) and waits until the unit's window took the
// touch: it logs a user event for each touch it takes, in the unit's
// output the test keeps in `log`. A test that touches again only after
// that never leaves a second touch waiting in the queue, to land on the
// screen the first one opens. False when the touch was not taken within the
// suites' limit.
inline bool TouchTaken(const std::string& root, const std::string& log, int x, int y)
{
    const auto taken = [&log] {
        std::ifstream file(log, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        const std::string line = "[CMainWnd] : OccurUserEvent()";
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    };
    const std::size_t before = taken();
    std::string reply;
    if (!platform::UnitRequestAt(root, {"board", "tap", std::to_string(x), std::to_string(y)}, &reply, 2000))
        return false;
    return WaitUntil([&] { return taken() > before; }, testwait::kLimit, std::chrono::milliseconds(50));
}

} // namespace unitscreen

// The screen of a unit running in another process, as the tests that drive
// it through its control socket see it: its picture's bytes, and a wait for
// the screen to change and come to rest (what a touch or a key asked for is
// drawn and any animation is over) in place of a guess at how long that
// takes. A step the unit does not answer stops the case at once when the
// unit has ended (tests/common/DrivenProgram.h).
#pragma once

#include "platform/unit/Unit.h"
#include "sim/kit/ScreenTransfer.h"
#include "tests/common/DrivenProgram.h"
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
            || reply.rfind("OK\n", 0) != 0) {
            driven::Program::CheckEvery();
            return {};
        }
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

// How often the unit's output (the file `log`) holds the text.
inline std::size_t CountIn(const std::string& log, const std::string& text)
{
    std::ifstream file(log, std::ios::binary);
    const std::string output{std::istreambuf_iterator<char>(file), {}};
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

// Touches the screen at (x, y) until the unit's window took the touch: it
// logs a user event for each touch that reached it, in the unit's output
// the test keeps in `log`, after its frame has handled the press. The frame
// drops a press that waited in the queue past its busy limit, or came
// before the last press's change was drawn (a loaded machine), and logs the
// drop first: only such a touch is touched again, never one still on its
// way. A test that touches again only after that never leaves a second
// touch waiting in the queue, to land on the screen the first one opens.
// False when no touch was taken within the suites' limit.
inline bool TouchTaken(const std::string& root, const std::string& log, int x, int y)
{
    const std::string event = "[CMainWnd] : OccurUserEvent()";
    const std::string dropped = "[BUSY] DoLButtonDown() : return by";
    const auto end = std::chrono::steady_clock::now() + testwait::kLimit;
    while (std::chrono::steady_clock::now() < end) {
        const std::size_t events = CountIn(log, event);
        const std::size_t drops = CountIn(log, dropped);
        // The unit answers the touch once it has queued it: late on a
        // loaded machine, but a touch given up on might still come.
        std::string reply;
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(testwait::kLimit);
        if (!platform::UnitRequestAt(root, {"board", "tap", std::to_string(x), std::to_string(y)}, &reply,
                                     static_cast<DWORD>(limit.count()))) {
            driven::Program::CheckEvery();
            return false;
        }
        const auto taken = [&] {
            if (CountIn(log, event) > events)
                return true;
            driven::Program::CheckEvery();
            return false;
        };
        if (!WaitUntil(taken, end - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)))
            return false;
        if (CountIn(log, dropped) == drops)
            return true;
    }
    return false;
}

} // namespace unitscreen

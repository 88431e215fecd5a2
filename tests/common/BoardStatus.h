// The answer of a new board's `status`, written once for the tests that
// read all of it: the car's four lines (acc, gear, tail, park) as the test
// set them, then every other peer's lines as a new board has them, in the
// board's order.
#pragma once

#include <string>

namespace testboard {

inline std::string NewBoardStatus(const std::string& car)
{
    return "OK\n" + car
        + "tilt angle 0 still, basic 15, last 15, memo 15, memory 15\n"
          "swkey type p, learned none\nview none\nvolume unset mute off\n"
          "volume box down, opened 0 times\nstorage none\nnavi off\nvoice off\n"
          "mic voice\nsecond zone input none, volume none\n"
          "phone Wren Phone disconnected paired 0 call none audio stopped\nradio sound off\nphone sound off\n"
          "aux off, file none\ncamera front off, scene parking\ncamera rear on, scene parking\n"
          "dmb picture black\n"
          "dvd output nothing, sound off\n"
          "ipod picture black\n"
          "ipod none\n"
          "ipod sound off\n"
          "dmb region none, tuned to nothing, level 0, not scanning\ndmb sound off\n"
          "disc tray closed, loader empty, disc none, power off, mode 2, settings none, audio language none, "
          "subtitle language none, menu language none, start-up language none, line off\n";
}

} // namespace testboard

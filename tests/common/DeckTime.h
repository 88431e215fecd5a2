// The time the simulated disc deck tells in its state (the board's "disc"
// answer: "..., track 2, 0:01:05, playing, ..."), for the cases that compare
// it with what the unit shows or wait for it to move.
#pragma once

#include <cstdio>
#include <string>

namespace decktime {

// The seconds the deck's track (a DVD: its title, `unit` "chapter") has
// played, read from its state; -1 when the state tells none.
inline int Seconds(const std::string& disc, const std::string& unit = "track")
{
    const std::size_t at = disc.find(", " + unit + " ");
    int number = 0, hours = 0, minutes = 0, seconds = 0;
    if (at == std::string::npos
        || std::sscanf(disc.c_str() + at + unit.size() + 2, " %d, %d:%d:%d", &number, &hours, &minutes, &seconds) != 4)
        return -1;
    return hours * 3600 + minutes * 60 + seconds;
}

} // namespace decktime
